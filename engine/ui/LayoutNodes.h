#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/RelativePlacement.h"

namespace rr::ui {

// The plain node types of layout files, carrying a relative placement for the layout pass.

// A grouping node ("Node" in a layout file). Anchored at its origin.
class LayoutNode : public Node, public Placeable {
public:
    static RefPtr<LayoutNode> create();
    RelativePlacement& getPlacement() override { return m_placement; }

protected:
    LayoutNode() = default;

private:
    RelativePlacement m_placement;
};

// A full-screen layer ("Layer"): its content size starts as the design size.
class LayerNode : public Layer, public Placeable {
public:
    static RefPtr<LayerNode> create();
    RelativePlacement& getPlacement() override { return m_placement; }

protected:
    LayerNode() = default;

private:
    RelativePlacement m_placement;
};

// A sprite ("Sprite") from an image file or a sheet frame; game code sees a plain rr::Sprite.
class SpriteNode : public Sprite, public Placeable {
public:
    // An empty sprite (with a log line) when the image is missing, so the layout still loads.
    static RefPtr<SpriteNode> create(const std::string& image, bool fromFrame);
    RelativePlacement& getPlacement() override { return m_placement; }

protected:
    SpriteNode() = default;

private:
    RelativePlacement m_placement;
};

} // namespace rr::ui
