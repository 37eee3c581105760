#pragma once

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose allocators stand in for the
// C library's (and behave differently across fork and towards allocator settings).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RR_SANITIZED 1
#endif
#endif

namespace rr {
#ifdef RR_SANITIZED
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
} // namespace rr
