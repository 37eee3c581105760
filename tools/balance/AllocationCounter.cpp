/*
 * Replaces the global operator new and delete with versions over malloc and free that count each
 * request, failed ones included, in one running total that allocationsSoFar() reads.
 */
#include "tools/balance/AllocationCounter.h"

#include <cstdlib>
#include <new>

// The tool's processes are single-threaded (the workers are processes), so a plain counter is exact.
namespace {
uint64_t s_allocations = 0;

void* allocate(std::size_t size) {
    ++s_allocations;
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

uint64_t allocationsSoFar() {
    return s_allocations;
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Counts for itself because allocate() throws on failure, which would end the program inside a
    // noexcept function.
    ++s_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++s_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
