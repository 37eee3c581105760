#pragma once

// Counts every heap allocation of the process at the C level (malloc, calloc, realloc, posix_memalign,
// memalign, aligned_alloc, valloc), so that operator new, SQLite, SDL, FreeType and the GL driver are all
// seen. Built into the benchmark program, and as a library to preload into the game
// (LD_PRELOAD=libridgerun_alloc_count.so): then the totals are written to stderr at exit when
// RIDGERUN_ALLOC_REPORT is set. With RIDGERUN_ALLOC_TRACE=1 (preloaded or built in) every counted
// allocation's call stack is recorded and the stacks, added up, are written to stderr at exit.

#ifdef __cplusplus
extern "C" {
#endif

struct AllocCounts {
    long all;        // every thread
    long mainThread; // the thread that first allocated (the game's)
    long driver;     // called from the GL driver or the window system's libraries (any thread)
};

// The counts so far; they only grow while counting is on (on from the start in the preloaded library).
struct AllocCounts alloc_count_read(void);
void alloc_count_enable(int on);
// 1: sanitizer builds count through the sanitizer's hook (no driver classification there).
int alloc_count_available(void);
// Whether the caller classification (driver or not) is worked out; it costs a lookup per allocation.
void alloc_count_classify(int on);

#ifdef __cplusplus
}
#endif
