/*
 * Loads a widget's image as a sprite frame and turns it into textured quads for the renderer.
 * WidgetImage::draw chooses between a single quad and nine slices; both paths end in
 * drawTextureRect, the one place where node rectangles are transformed and pixel rectangles become
 * texture coordinates. Changes to an image mark the frame dirty so that it is drawn again. The
 * helpers at the end serve solid fills and tinted looks.
 */
#include "engine/ui/WidgetImage.h"

#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/SolidPng.h"

namespace rr::ui {

bool WidgetImage::load(const std::string& name, TextureResType type) {
    FrameDirty::mark();
    // Name and type are kept even when loading fails, so getName still tells what was asked for.
    m_name = name;
    m_type = type;
    // Cleared first, so a failed load does not go on showing the previous image.
    m_frame = nullptr;
    // An empty name is a valid way to ask for no image and counts as success.
    if (name.empty()) {
        return true;
    }
    if (type == TextureResType::PLIST) {
        m_frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!m_frame) {
            Log::error("ui", "sprite frame not found [%s]", name.c_str());
        }
    } else if (RefPtr<Texture> texture = TextureCache::getInstance()->addImage(name)) {
        // A plain file is wrapped in a frame covering its whole texture, so draw treats both
        // sources alike.
        Rect whole(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
        m_frame = SpriteFrame::create(texture, whole);
    }
    return m_frame != nullptr;
}

void WidgetImage::setFrame(SpriteFrame* frame) {
    FrameDirty::mark();
    m_frame = frame;
    m_name.clear();
}

void WidgetImage::clear() {
    FrameDirty::mark();
    m_frame = nullptr;
    m_name.clear();
}

void WidgetImage::draw(Renderer* renderer, const AffineTransform& transform, const Rect& rect,
                       const Color4B& color, float globalZOrder, float from, float to) const {
    if (!m_frame || to <= from) {
        return;
    }
    const Rect& frameRect = m_frame->getRect();
    const bool whole = from <= 0 && to >= 1;
    // At its natural size the whole image looks the same with or without slices, so one quad
    // replaces nine.
    const bool natural = rect.size.width == frameRect.size.width && rect.size.height == frameRect.size.height;
    if (!m_insets.isZero() && !(whole && natural)) {
        // Only the target is cut, not the source: half of a 200 wide rect is a 100 wide target
        // that still shows both end caps.
        Rect target(rect.getMinX() + from * rect.size.width, rect.getMinY(), (to - from) * rect.size.width,
                    rect.size.height);
        drawNineSlice(renderer, transform, m_frame->getTexture(), frameRect, m_insets, target, color,
                      globalZOrder);
        return;
    }
    // Here image and rect are cut by the same fractions, so the part keeps its scale: 0 to 0.25 of
    // an 80 pixel frame over a 200 wide rect puts 20 pixels on 50 units.
    Rect part(frameRect.getMinX() + from * frameRect.size.width, frameRect.getMinY(),
              (to - from) * frameRect.size.width, frameRect.size.height);
    Rect target(rect.getMinX() + from * rect.size.width, rect.getMinY(), (to - from) * rect.size.width,
                rect.size.height);
    drawTextureRect(renderer, transform, m_frame->getTexture(), part, target, color, globalZOrder);
}

void drawTextureRect(Renderer* renderer, const AffineTransform& transform, Texture* texture,
                     const Rect& texRect, const Rect& rect, const Color4B& color, float globalZOrder) {
    // An empty texture would divide by zero below, and a fully transparent quad would show
    // nothing.
    if (!renderer || !texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0 ||
        color.a == 0) {
        return;
    }
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float u0 = texRect.getMinX() / tw, u1 = texRect.getMaxX() / tw;
    // Texture rows run downwards, so the smaller y is the upper edge and goes to the two upper
    // corners.
    float vTop = texRect.getMinY() / th, vBottom = texRect.getMaxY() / th;
    // Each corner is transformed by itself, so rotation and skew come out right.
    Vec2 bl = transform.apply({rect.getMinX(), rect.getMinY()});
    Vec2 br = transform.apply({rect.getMaxX(), rect.getMinY()});
    Vec2 tl = transform.apply({rect.getMinX(), rect.getMaxY()});
    Vec2 tr = transform.apply({rect.getMaxX(), rect.getMaxY()});
    Quad quad;
    quad.corners[0] = {bl.x, bl.y, u0, vBottom};
    quad.corners[1] = {br.x, br.y, u1, vBottom};
    quad.corners[2] = {tl.x, tl.y, u0, vTop};
    quad.corners[3] = {tr.x, tr.y, u1, vTop};
    quad.color = color;
    renderer->submitQuad(texture, quad, globalZOrder, BlendMode::Alpha);
}

void drawNineSlice(Renderer* renderer, const AffineTransform& transform, Texture* texture,
                   const Rect& texRect, const CapInsets& insets, const Rect& rect, const Color4B& color,
                   float globalZOrder) {
    // Scales two opposite borders to fit: caps of 20 + 20 in a room of 30 give 30 / 40 = 0.75, so
    // each is 15 wide and the middle vanishes. The test for caps > 0 keeps the division from
    // meeting zero.
    auto shrink = [](float room, float caps) { return caps > room && caps > 0 ? room / caps : 1.0f; };
    const float sx = shrink(rect.size.width, insets.left + insets.right);
    const float sy = shrink(rect.size.height, insets.top + insets.bottom);
    // Node coordinates run upwards, texture rows downwards: row 0 of both is the bottom border.
    const float xs[4] = {rect.getMinX(), rect.getMinX() + insets.left * sx,
                         rect.getMaxX() - insets.right * sx, rect.getMaxX()};
    const float ys[4] = {rect.getMinY(), rect.getMinY() + insets.bottom * sy,
                         rect.getMaxY() - insets.top * sy, rect.getMaxY()};
    // The source borders are not shrunk: a squeezed cap still shows all its pixels, only smaller.
    const float us[4] = {texRect.getMinX(), texRect.getMinX() + insets.left, texRect.getMaxX() - insets.right,
                         texRect.getMaxX()};
    const float vs[4] = {texRect.getMaxY(), texRect.getMaxY() - insets.bottom, texRect.getMinY() + insets.top,
                         texRect.getMinY()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect target(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
            // vs falls as the row rises, so vs[row + 1] is the upper edge of the cell in the
            // texture.
            Rect source(us[column], vs[row + 1], us[column + 1] - us[column], vs[row] - vs[row + 1]);
            // Cells are empty where an inset is zero or the middle has been squeezed out.
            if (target.size.width > 0 && target.size.height > 0 && source.size.width > 0 &&
                source.size.height > 0) {
                drawTextureRect(renderer, transform, texture, source, target, color, globalZOrder);
            }
        }
    }
}

Texture* whiteTexture(Renderer* renderer) {
    // One per renderer, as a backend keeps its own pixels in the texture. Never destroyed: the backend
    // may be gone by the end of the process.
    static RefPtr<Texture>* texture = new RefPtr<Texture>;
    static Renderer* loadedWith = nullptr;
    if (!renderer) {
        return nullptr;
    }
    if (loadedWith != renderer) {
        // Noted before loading, so a failure is logged once and not tried again at every call;
        // until the renderer changes, callers then get null, which drawTextureRect skips.
        loadedWith = renderer;
        *texture = Texture::create("<white>", 1, 1);
        if (!renderer->loadTexture(**texture, encodeSolidPng(1, 1, Color4B{255, 255, 255, 255}))) {
            Log::error("ui", "renderer cannot load the solid fill texture");
            texture->reset();
        }
    }
    // The static reference owns the texture and a call with another renderer replaces it, so
    // callers should ask again rather than keep the plain pointer.
    return texture->get();
}

Color3B shade(const Color3B& color, unsigned factor) {
    // The factor must not exceed 255, or the result may not fit the channel. 255 leaves a colour
    // as it is; 128 turns 200 into 100.
    auto channel = [factor](unsigned char c) { return static_cast<unsigned char>(c * factor / 255); };
    return {channel(color.r), channel(color.g), channel(color.b)};
}

} // namespace rr::ui
