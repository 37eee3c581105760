#pragma once

#include <box2d/box2d.h>

#include <vector>

// A pair of fixtures touching each other, as Box2D reported it. Equal when both fields are equal in the
// same order.
struct Box2dContact {
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    bool operator==(const Box2dContact& other) const = default;
};

// Records the fixture pairs touching now, in the order in which they began to touch. Called from
// inside b2World::Step and when a body with touching contacts is destroyed.
class ContactListener : public b2ContactListener {
public:
    ContactListener();
    ~ContactListener() override;

    void BeginContact(b2Contact* contact) override;
    // Removes the first equal record, keeping the order of the others; an unknown pair is ignored.
    void EndContact(b2Contact* contact) override;

    std::vector<Box2dContact> m_vecContacts;
};
