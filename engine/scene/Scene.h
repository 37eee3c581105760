#pragma once

#include "engine/scene/Node.h"

namespace rr {

// The root of a screen's tree; its content size is the design size.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;

protected:
    Scene() = default;
};

// A full-screen node that screens and overlays derive from.
class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override;

protected:
    Layer() = default;
};

} // namespace rr
