#pragma once

#include <cstdint>

namespace rr {

// The one seeded pseudo-random source of the process (terrain pick-ups, the promotion panel), so that a
// scripted session with the same seed repeats exactly. next() behaves like rand(): 0 to maxValue().
class Random {
public:
    static void seed(uint32_t value);
    static int next();
    static constexpr int maxValue() { return 0x7fffffff; }
};

} // namespace rr
