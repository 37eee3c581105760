#pragma once

#include <string>

namespace rr {

// Writes a frame read back from GL (RGBA rows, bottom row first) as an opaque RGB PNG at path, through a
// file beside it that is renamed over path once whole. Built for speed over size: rows are Sub-filtered
// and deflated at the fastest level, in bands on several threads for a large frame. Returns false, with
// the reason in error, when the file cannot be written.
bool writeScreenshotPng(const std::string& path, const unsigned char* rgbaBottomUp, int width, int height,
                        std::string& error);

} // namespace rr
