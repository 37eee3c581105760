#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

#include <string>

namespace rr::ui {

// Where a widget's image comes from: a plain image file, or a frame of a loaded sprite sheet.
enum class TextureResType { LOCAL, PLIST };

// Widths of an image's fixed borders, in image pixels. A stretched image with insets keeps its corners
// as they are, stretches its edges along one axis and its middle along both (nine slices); where the
// target is smaller than two opposite borders, both shrink alike.
struct CapInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// One image drawn by a widget without being a child node (so widgets keep their children to themselves).
class WidgetImage {
public:
    // False (with a log line naming the image) when the file or frame is missing; the image is then empty.
    bool load(const std::string& name, TextureResType type);
    void setFrame(SpriteFrame* frame);
    void clear();

    bool isLoaded() const { return m_frame != nullptr; }
    SpriteFrame* getFrame() const { return m_frame.get(); }
    Size getSize() const { return m_frame ? m_frame->getOriginalSize() : Size(); }
    const std::string& getName() const { return m_name; }
    TextureResType getType() const { return m_type; }
    void setCapInsets(const CapInsets& insets) {
        m_insets = insets;
        FrameDirty::mark();
    }
    const CapInsets& getCapInsets() const { return m_insets; }

    // Draws the image stretched over rect (node coordinates). The horizontal fractions [from, to] pick a
    // part of the image (and of rect): a loading bar draws its left part. With cap insets the image is
    // drawn as nine quads of its texture, one after another, so they join one batch; a part of the
    // rect is then filled by the whole image in nine slices (a loading bar keeps its rounded ends).
    void draw(Renderer* renderer, const AffineTransform& transform, const Rect& rect, const Color4B& color,
              float globalZOrder, float from = 0, float to = 1) const;

private:
    RefPtr<SpriteFrame> m_frame;
    std::string m_name;
    TextureResType m_type = TextureResType::LOCAL;
    CapInsets m_insets;
};

// Draws the texRect part (pixels, y from the top) of a texture over rect (node coordinates) in nine
// slices with the given borders.
void drawNineSlice(Renderer* renderer, const AffineTransform& transform, Texture* texture,
                   const Rect& texRect, const CapInsets& insets, const Rect& rect, const Color4B& color,
                   float globalZOrder);

// Draws the texRect part (pixels, y from the top) of a texture stretched over rect (node coordinates).
void drawTextureRect(Renderer* renderer, const AffineTransform& transform, Texture* texture,
                     const Rect& texRect, const Rect& rect, const Color4B& color, float globalZOrder);

// A 1x1 white texture for solid fills, loaded through the given renderer (tinted when drawn).
Texture* whiteTexture(Renderer* renderer);

// Multiplies a colour's channels by factor/255 (pressed and disabled looks).
Color3B shade(const Color3B& color, unsigned factor);

} // namespace rr::ui
