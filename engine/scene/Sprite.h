#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace rr {

// A textured rectangle: a whole image file or a named frame of a loaded sheet. Anchored at its centre.
class Sprite : public Node {
public:
    // Null (with a log line) when the file or frame does not exist.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    // An empty sprite (draws nothing until it gets a frame).
    static RefPtr<Sprite> create();

    bool setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    bool setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return m_frame ? m_frame->getTexture() : nullptr; }
    void setBlendMode(BlendMode blend) { assignDrawn(m_blend, blend); }
    void setFlippedX(bool flipped) { assignDrawn(m_flippedX, flipped); }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Sprite();

private:
    RefPtr<SpriteFrame> m_frame;
    BlendMode m_blend = BlendMode::Alpha;
    bool m_flippedX = false;
};

} // namespace rr
