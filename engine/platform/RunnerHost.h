#pragma once

#include "engine/platform/NativeBridge.h"

#include <string>

namespace rr {

// The host bridge an application brings to a desktop run: it answers the bridge's calls in place of the
// device's host, follows the game clock, and carries out the script's "host-set" lines.
class RunnerHost : public NativeBridge {
public:
    // `gameTime`: the game clock's reading in seconds (Director::getGameTime()), not a frame delta.
    virtual void tick(double gameTime) = 0;
    // The host writing KEY VALUE on its own side; false when the write failed.
    virtual bool hostSet(const std::string& key, const std::string& value) = 0;
};

} // namespace rr
