#pragma once

#include <cstdint>

namespace rr {

// One xorshift64* stream: small, fast and identical on every platform (rand() is not). next() behaves
// like rand(): 0 to maxValue(). The state is a plain value, so a stream can be copied, stored and resumed.
class RandomStream {
public:
    static constexpr uint64_t kDefaultState = 0x9E3779B97F4A7C15ull;

    explicit RandomStream(uint64_t state = kDefaultState) : m_state(state) {}
    int next();
    uint64_t state() const { return m_state; }

private:
    uint64_t m_state;
};

// The one seeded pseudo-random source of the process, so that a scripted session with the same seed
// repeats exactly. A run of the driving game copies it into a stream of its own (the terrain's pick-ups),
// so what else draws during the run (a promotion row on the pause overlay) does not move the terrain.
class Random {
public:
    static void seed(uint32_t value);
    static int next();
    static constexpr int maxValue() { return 0x7fffffff; }
    static uint64_t state();
    static void setState(uint64_t state);
};

} // namespace rr
