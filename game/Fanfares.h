#pragma once

#include <string>

// The short fanfares of a run: a task reached, the next map unlocked, the end of the map. Each path is one
// kept string, so playing one builds nothing.
namespace Fanfares {

const std::string& task();
const std::string& unlock();
const std::string& finish();
// Decodes all three before the run needs them, so the moment a task is reached neither waits for a
// decoder nor allocates. Called at the run's first press.
void preload();

} // namespace Fanfares
