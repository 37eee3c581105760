#pragma once

#include "engine/platform/AppRunner.h"
#include "engine/platform/PlatformBackend.h"

#include <memory>

namespace rr {

// The web platform: SDL on the page's canvas (WebGL), paced by the browser's animation frames.
std::unique_ptr<PlatformBackend> createBrowserBackend();

// Starts the runner and returns at once: from then on the browser calls one frame per animation frame
// (nothing blocks the page). The runner lives until the game ends, then shuts down and is deleted.
void runInBrowser(std::unique_ptr<AppRunner> runner);

} // namespace rr
