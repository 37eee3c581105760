/*
 * Steps a 64-bit state by xorshift and multiplies it to give 31-bit numbers; the process-wide
 * source is one such stream, replaced whole on seeding or restoring.
 */
#include "engine/base/Random.h"

namespace rr {
namespace {

RandomStream& process() {
    static RandomStream stream;
    return stream;
}

} // namespace

int RandomStream::next() {
    // Shifts and XORs never leave zero, so a zero state would repeat 0 forever.
    if (m_state == 0) {
        m_state = kDefaultState;
    }
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return static_cast<int>((m_state * 0x2545F4914F6CDD1Dull) >> 33);
}

void Random::seed(uint32_t value) {
    // Multiplying by an odd constant keeps different seeds apart.
    process() = RandomStream(RandomStream::kDefaultState ^ (uint64_t(value) * 0xBF58476D1CE4E5B9ull));
}

int Random::next() {
    return process().next();
}

uint64_t Random::state() {
    return process().state();
}

void Random::setState(uint64_t state) {
    process() = RandomStream(state);
}

} // namespace rr
