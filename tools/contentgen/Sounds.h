#pragma once

#include <string>

namespace contentgen {

// Synthesises the six sound effects and encodes them as MP3 with the lame encoder.
bool writeSounds(const std::string& dir);

} // namespace contentgen
