#include "engine/platform/ProcessHeap.h"

#include "engine/base/Sanitizers.h"

// First: it says whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__) && !defined(RR_SANITIZED)
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#endif

namespace rr {

#if defined(__GLIBC__) && !defined(RR_SANITIZED)
namespace {

constexpr size_t kLargePage = size_t(2) << 20;
// What a start to the first frame carves from the heap, with room; below the mapping threshold, so that
// it comes from the heap itself.
constexpr size_t kReserved = size_t(48) << 20;

// Grows the heap by the reserve and gives it back, with the pages asked to be large: the heap keeps the
// range (the trim threshold is above it) and later allocations are carved from it.
void reserveLargePages() {
    void* block = std::malloc(kReserved);
    if (!block) {
        return;
    }
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (start + kReserved) & ~(kLargePage - 1);
    if (end > first) {
        // Only advice: where large pages are off, nothing changes.
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
    std::free(block);
}

} // namespace
#endif

void prepareProcessHeap() {
#if defined(__GLIBC__) && !defined(RR_SANITIZED)
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, 16 << 20);
    // Sheets and textures stay in the heap (reused as they come and go) instead of being mapped and
    // unmapped each time; the heap is not given back below the reserve.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    reserveLargePages();
#endif
}

} // namespace rr
