#include "game/ContactListener.h"

#include <algorithm>

namespace {

// A car on the road touches a few dozen pairs at most; reserving keeps steady frames free of allocations.
constexpr size_t kExpectedContacts = 64;

} // namespace

ContactListener::ContactListener() {
    m_vecContacts.reserve(kExpectedContacts);
}

ContactListener::~ContactListener() = default;

void ContactListener::BeginContact(b2Contact* contact) {
    m_vecContacts.push_back({contact->GetFixtureA(), contact->GetFixtureB()});
}

void ContactListener::EndContact(b2Contact* contact) {
    const Box2dContact record{contact->GetFixtureA(), contact->GetFixtureB()};
    auto it = std::find(m_vecContacts.begin(), m_vecContacts.end(), record);
    if (it != m_vecContacts.end()) {
        m_vecContacts.erase(it);
    }
}
