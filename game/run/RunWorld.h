#pragma once

#include <memory>

class b2World;
class ContactListener;

// The world a run drives in: the map's gravity, sleeping allowed, contacts recorded by `contacts`, and
// two walls from below the ground to the top of the visible area, at the start and past the map's end.
namespace RunWorld {

// `visibleHeight` in layer pixels; a map id outside the maps takes map 1's gravity. The listener must
// outlive the world.
std::unique_ptr<b2World> create(int mapId, float visibleHeight, ContactListener& contacts);

} // namespace RunWorld
