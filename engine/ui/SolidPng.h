#pragma once

#include "engine/base/Geometry.h"

#include <vector>

namespace rr::ui {

// A complete PNG file (RGBA, uncompressed deflate blocks) of one colour. Solid fills load it through the
// renderer like any image, so every backend gets real pixels; tests use it to write small images.
std::vector<unsigned char> encodeSolidPng(int width, int height, const Color4B& color);

} // namespace rr::ui
