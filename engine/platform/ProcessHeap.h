#pragma once

namespace rr {

// Sets the C library's heap up for this program, before its threads start: one heap for every thread,
// grown in large steps, large buffers kept in it and reused, and its first part backed by large pages
// where the system offers them. The start touches some 30 MB of fresh memory on several threads (the
// GL library's compiler, decoded pictures, textures, the screenshot): page by page, the faults and the
// heaps' growth were a fifth of it. Nothing is touched here: memory only becomes resident once used.
void prepareProcessHeap();

} // namespace rr
