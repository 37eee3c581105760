#pragma once

#include <memory>

class b2World;

// The same bodies, fixtures and joints in a world of their own, with no listener and no game around it:
// what raw Box2D steps of a game's world cost.
std::unique_ptr<b2World> cloneWorld(b2World* source);
