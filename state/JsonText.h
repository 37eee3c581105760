#pragma once

#include <cstddef>
#include <rapidjson/document.h>

// The game's own JSON files (terrain, configuration) are two or three levels deep. Deeper text is refused
// before it is parsed: even the heap-stack parser needs time and memory in proportion to the depth (4 MiB
// of "[" took 0.8 s and 400 MB), all of it on the frame loop.
constexpr int kMaxJsonDepth = 16;

// Parses text into document with a heap stack (no recursion). False when the text is broken, or nested
// deeper than kMaxJsonDepth (the document then holds nothing).
bool parseJsonText(rapidjson::Document& document, const char* text, size_t size);
