// Replaces the C allocator's entry points with counting ones that hand on to glibc's own functions.
// glibc lets a program (or a preloaded library) define these names; every library of the process then
// calls them. Sanitizer builds replace the same names themselves: there the sanitizer's allocation hook
// counts instead (every allocation it serves, from any library), without telling the driver's apart.
#include "AllocCount.h"

#if defined(__SANITIZE_ADDRESS__)
#define RIDGERUN_ALLOC_COUNT_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGERUN_ALLOC_COUNT_OFF 1
#endif
#endif

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<bool> g_classify{false};
std::atomic<long> g_all{0};
std::atomic<long> g_main{0};
std::atomic<long> g_driver{0};
std::atomic<pthread_t> g_mainThread{};
std::atomic<bool> g_mainKnown{false};

// Mesa, its LLVM, and the X libraries it talks through: the driver side of a GL call.
bool isDriverLibrary(const char* path) {
    static const char* const kNames[] = {"dri",  "gallium", "libGL",  "libEGL", "libglapi",  "libLLVM",
                                         "libX", "libxcb",  "libgbm", "libdrm", "libwayland"};
    if (!path) {
        return false;
    }
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    for (const char* known : kNames) {
        if (std::strstr(name, known)) {
            return true;
        }
    }
    return false;
}

// With RIDGERUN_ALLOC_TRACE set, every counted allocation's call stack is recorded, the same stacks added
// up, and the table written to stderr at exit, most frequent first (symbolise the "path(+offset)" frames
// with addr2line). Comparing two runs of different length shows which stacks grow with the frames.
constexpr int kTraceDepth = 20;
constexpr int kTraceStacks = 1 << 16; // untouched (and not resident) until traced
constexpr int kTraceSkip = 2;         // record() and the allocator entry point

struct TracedStack {
    unsigned long hash;
    long count;
    int depth;
    void* frames[kTraceDepth];
};

std::atomic<bool> g_tracing{false};
TracedStack g_stacks[kTraceStacks];
long g_untraced = 0; // allocations made while a stack was being taken, or with the table full
pthread_mutex_t g_traceLock = PTHREAD_MUTEX_INITIALIZER;
__attribute__((tls_model("initial-exec"))) thread_local bool t_inTrace = false;

__attribute__((noinline)) void record() {
    if (t_inTrace) {
        return; // backtrace() itself allocating once, when it loads the unwinder
    }
    t_inTrace = true;
    void* frames[kTraceDepth + kTraceSkip];
    const int taken = backtrace(frames, kTraceDepth + kTraceSkip);
    const int depth = taken > kTraceSkip ? taken - kTraceSkip : 0;
    unsigned long hash = 1469598103934665603ul;
    for (int i = 0; i < depth; ++i) {
        hash = (hash ^ reinterpret_cast<unsigned long>(frames[kTraceSkip + i])) * 1099511628211ul;
    }
    pthread_mutex_lock(&g_traceLock);
    bool stored = false;
    for (int probe = 0; probe < kTraceStacks && !stored; ++probe) {
        TracedStack& slot = g_stacks[(hash + static_cast<unsigned long>(probe)) % kTraceStacks];
        if (slot.count == 0) {
            slot.hash = hash;
            slot.depth = depth;
            std::memcpy(slot.frames, frames + kTraceSkip, sizeof(void*) * static_cast<size_t>(depth));
        }
        if (slot.hash == hash && slot.depth == depth &&
            std::memcmp(slot.frames, frames + kTraceSkip, sizeof(void*) * static_cast<size_t>(depth)) == 0) {
            ++slot.count;
            stored = true;
        }
    }
    if (!stored) {
        ++g_untraced;
    }
    pthread_mutex_unlock(&g_traceLock);
    t_inTrace = false;
}

void startTracing() {
#ifdef RIDGERUN_ALLOC_COUNT_OFF
    return; // the sanitizer's hook is no place to unwind from
#endif
    const char* trace = std::getenv("RIDGERUN_ALLOC_TRACE");
    if (!trace || !*trace || *trace == '0') {
        return;
    }
    void* warm[4];
    t_inTrace = true;
    backtrace(warm, 4); // loads the unwinder before anything is traced
    t_inTrace = false;
    g_tracing = true;
}

void writeText(const char* text) {
    if (write(STDERR_FILENO, text, std::strlen(text)) < 0) {
        return;
    }
}

__attribute__((destructor)) void reportTrace() {
    if (!g_tracing.exchange(false)) {
        return;
    }
    t_inTrace = true;
    pthread_mutex_lock(&g_traceLock);
    long total = 0, stacks = 0;
    for (const TracedStack& slot : g_stacks) {
        total += slot.count;
        stacks += slot.count > 0;
    }
    char line[160];
    std::snprintf(line, sizeof line, "alloc-trace: %ld allocations in %ld stacks, %ld untraced\n", total,
                  stacks, g_untraced);
    writeText(line);
    // Most frequent first.
    static TracedStack* order[kTraceStacks];
    long used = 0;
    for (TracedStack& slot : g_stacks) {
        if (slot.count > 0) {
            order[used++] = &slot;
        }
    }
    std::sort(order, order + used,
              [](const TracedStack* a, const TracedStack* b) { return a->count > b->count; });
    for (long written = 0; written < used; ++written) {
        std::snprintf(line, sizeof line, "alloc-trace: stack %ld count %ld\n", written + 1,
                      order[written]->count);
        writeText(line);
        backtrace_symbols_fd(order[written]->frames, order[written]->depth, STDERR_FILENO);
    }
    pthread_mutex_unlock(&g_traceLock);
}

inline void count(void* caller) {
    if (!g_counting.load(std::memory_order_relaxed)) {
        return;
    }
    if (g_tracing.load(std::memory_order_relaxed)) {
        record();
    }
    g_all.fetch_add(1, std::memory_order_relaxed);
    if (!g_mainKnown.load(std::memory_order_acquire)) {
        g_mainThread.store(pthread_self());
        g_mainKnown.store(true, std::memory_order_release);
    }
    if (pthread_equal(pthread_self(), g_mainThread.load(std::memory_order_relaxed))) {
        g_main.fetch_add(1, std::memory_order_relaxed);
    }
    if (g_classify.load(std::memory_order_relaxed)) {
        Dl_info info;
        if (dladdr(caller, &info) && isDriverLibrary(info.dli_fname)) {
            g_driver.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

#ifdef RIDGERUN_ALLOC_COUNT_PRELOAD
// Preloaded: count from the start, report at the end.
__attribute__((constructor)) void startCounting() {
    const char* classify = std::getenv("RIDGERUN_ALLOC_CLASSIFY");
    g_classify = classify && *classify == '1';
    g_mainThread.store(pthread_self());
    g_mainKnown.store(true);
    startTracing();
    g_counting = true;
}

__attribute__((destructor)) void report() {
    if (!std::getenv("RIDGERUN_ALLOC_REPORT")) {
        return;
    }
    char line[160];
    int length = std::snprintf(line, sizeof line, "alloc-count: all %ld main %ld driver %ld\n", g_all.load(),
                               g_main.load(), g_driver.load());
    if (length > 0 && write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
        return;
    }
}
#endif

} // namespace

extern "C" {

AllocCounts alloc_count_read(void) {
    return {g_all.load(), g_main.load(), g_driver.load()};
}

void alloc_count_enable(int on) {
#ifndef RIDGERUN_ALLOC_COUNT_PRELOAD
    static const bool traceChecked = (startTracing(), true);
    (void)traceChecked;
#endif
    g_counting = on != 0;
}

void alloc_count_classify(int on) {
    g_classify = on != 0;
}

int alloc_count_available(void) {
    return 1;
}

#ifdef RIDGERUN_ALLOC_COUNT_OFF
// The sanitizer runtime calls this for every allocation it serves, when a program defines it.
void __sanitizer_malloc_hook(const volatile void*, size_t) {
    count(nullptr);
}
#else
void* malloc(size_t size) {
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* valloc(size_t size) {
    count(__builtin_return_address(0));
    return __libc_valloc(size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    count(__builtin_return_address(0));
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* p = __libc_memalign(alignment, size);
    if (!p && size) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
#endif

} // extern "C"
