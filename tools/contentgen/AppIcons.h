#pragma once

#include <string>

// The installed web app's icons (web/icon-192.png, web/icon-512.png): a gold coin over a hill under the
// sky, in the game's palette, drawn to fill the whole square (launchers cut their own shape from it).
namespace contentgen {

bool writeAppIcons(const std::string& dir);

} // namespace contentgen
