/*
 * Implements SQLite's allocator interface on top of malloc, with free lists of reusable blocks in
 * front of it. Each block follows a Header that records its size class, so release() can tell
 * where it belongs and sizeOf() can answer without a lookup. allocate() takes a block from the
 * list of its class or asks malloc; release() puts it back until that list is full. The lists are
 * shared by all callers under one mutex.
 */
#include "engine/io/SqliteBlockPool.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace rr {
namespace {

// Blocks of 16 bytes to 4 KiB in powers of two; larger ones (page-cache buffers, rare) go to malloc.
constexpr int kClasses = 9;
constexpr size_t kSmallest = 16;
// Enough for every block a settings read frees, without holding on to a burst's worth for ever.
constexpr int kKeptPerClass = 64;

// In front of every block: its class (-1: from malloc directly) and its usable size. 16 bytes keep the
// block as aligned as malloc's.
struct alignas(16) Header {
    int sizeClass;
    int capacity;
    Header* nextFree;
};
static_assert(sizeof(Header) == 16);

struct Pool {
    std::mutex mutex;
    Header* freeLists[kClasses] = {};
    int kept[kClasses] = {};
};

Pool& pool() {
    static Pool instance;
    return instance;
}

// Finds the smallest class that holds size: 100 passes 16, 32 and 64 and lands in class 3 (128
// bytes). Above 4096 no class fits and the result is -1.
int classFor(int size) {
    size_t capacity = kSmallest;
    for (int c = 0; c < kClasses; ++c, capacity *= 2) {
        if (size_t(size) <= capacity) {
            return c;
        }
    }
    return -1;
}

int capacityOf(int sizeClass) {
    return int(kSmallest << sizeClass);
}

void* blockOf(Header* header) {
    return header + 1;
}
Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

void* allocate(int size) {
    const int sizeClass = classFor(size);
    if (sizeClass >= 0) {
        Pool& p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (Header* header = p.freeLists[sizeClass]) {
            p.freeLists[sizeClass] = header->nextFree;
            --p.kept[sizeClass];
            return blockOf(header);
        }
    }
    // A pooled block gets the full size of its class, not the requested size, so that a later
    // request of the same class can reuse it.
    const int capacity = sizeClass >= 0 ? capacityOf(sizeClass) : size;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size_t(capacity)));
    if (!header) {
        return nullptr;
    }
    header->sizeClass = sizeClass;
    header->capacity = capacity;
    header->nextFree = nullptr;
    return blockOf(header);
}

void release(void* block) {
    if (!block) {
        return;
    }
    Header* header = headerOf(block);
    if (header->sizeClass >= 0) {
        Pool& p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.kept[header->sizeClass] < kKeptPerClass) {
            header->nextFree = p.freeLists[header->sizeClass];
            p.freeLists[header->sizeClass] = header;
            ++p.kept[header->sizeClass];
            return;
        }
    }
    std::free(header);
}

void* reallocate(void* block, int size) {
    if (!block) {
        return allocate(size);
    }
    const int capacity = headerOf(block)->capacity;
    if (size <= capacity) {
        return block;
    }
    // As with realloc, a failed allocation returns null and leaves the old block valid. Copying
    // the whole old capacity fits, since the new block is larger.
    void* grown = allocate(size);
    if (grown) {
        std::memcpy(grown, block, size_t(capacity));
        release(block);
    }
    return grown;
}

int sizeOf(void* block) {
    return block ? headerOf(block)->capacity : 0;
}

int roundUp(int size) {
    const int sizeClass = classFor(size);
    // Sizes within a class round up to its capacity, matching what allocate() gives; larger ones
    // go up to a multiple of 8, so 5001 becomes 5008.
    return sizeClass >= 0 ? capacityOf(sizeClass) : (size + 7) & ~7;
}

int start(void*) {
    return SQLITE_OK;
}
void stop(void*) {}

} // namespace

bool installSqliteBlockPool() {
    static const sqlite3_mem_methods methods = {allocate, release, reallocate, sizeOf,
                                                roundUp,  start,   stop,       nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

} // namespace rr
