#pragma once

#include <string>

namespace contentgen {

// Writes the body-shape file of the cars and the driver; false (with a message) when a polygon would be
// refused by the physics library or the file cannot be written.
bool writeBodyShapes(const std::string& path);

} // namespace contentgen
