#pragma once

#include "AllocCount.h"

// Heap allocations of every thread between startCounting() and stopCounting(), counted by the benchmark
// program's own allocation counter.
inline long& allocationsAtStart() {
    static long count = 0;
    return count;
}
inline void startCounting() {
    alloc_count_enable(1);
    allocationsAtStart() = alloc_count_read().all;
}
inline long stopCounting() {
    alloc_count_enable(0);
    return alloc_count_read().all - allocationsAtStart();
}
