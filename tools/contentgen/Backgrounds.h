#pragma once

#include <string>

namespace contentgen {

// Plain pictures: the six backgrounds, the menu background, the page dots and the terrain textures.
bool writeBackgrounds(const std::string& root);

} // namespace contentgen
