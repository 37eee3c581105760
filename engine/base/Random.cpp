#include "engine/base/Random.h"

namespace rr {
namespace {

// xorshift64*: small, fast, and identical on every platform (rand() is not).
uint64_t& state() {
    static uint64_t s = 0x9E3779B97F4A7C15ull;
    return s;
}

} // namespace

void Random::seed(uint32_t value) {
    state() = 0x9E3779B97F4A7C15ull ^ (uint64_t(value) * 0xBF58476D1CE4E5B9ull);
}

int Random::next() {
    uint64_t& s = state();
    if (s == 0) {
        s = 0x9E3779B97F4A7C15ull;
    }
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return static_cast<int>((s * 0x2545F4914F6CDD1Dull) >> 33);
}

} // namespace rr
