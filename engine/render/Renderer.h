#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rr {

struct QuadVertex {
    float x, y; // world (design) coordinates
    float u, v; // texture coordinates, v = 0 at the top of the image
};

// Four corners: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex corners[4];
    Color4B color;
};

enum class BlendMode { Alpha, Additive };

// A draw callback queued at a global z-order; it runs when the renderer reaches it, in order with the
// sprite batches. The callback is set once by its owner; only the transform changes per frame, so
// queueing it allocates nothing.
//
// Frames are compared to find what changed (FrameDamage). A command whose callback draws the same
// whenever its transform is the same sets `comparable`, and its owner bumps `revision` when what it
// draws changes otherwise; a frame with a command that is not comparable is drawn whole.
struct CustomCommand {
    float globalZOrder = 0;
    AffineTransform transform;
    std::function<void(const AffineTransform&)> callback;
    bool comparable = false;
    uint32_t revision = 0;
};

// The shader for textured positions with a uniform colour, for custom drawing code (the terrain).
// Positions and texture coordinates are read straight from the caller's arrays.
class TexturedPositionShader {
public:
    virtual ~TexturedPositionShader() = default;
    virtual void use(const AffineTransform& modelToWorld) = 0;
    virtual void setColor(const Color4B& color) = 0;
    virtual void bindTexture(Texture* texture) = 0;
    virtual void drawTriangleStrip(const Vec2* positions, const Vec2* texCoords, int count) = 0;
};

// A renderer that can cut drawing to a rectangle (clipping panels). The calls are made while the frame's
// commands run, from custom commands queued around the clipped children, so they fall between the
// batches. Clips nest: each push intersects with the current clip. A renderer without pixels need not
// implement it; the commands around the children split batches the same way either way.
class ClipTarget {
public:
    virtual ~ClipTarget() = default;
    // The rectangle is in world (design) coordinates.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
};

// Draws a frame from commands. Commands are ordered by global z-order, then by submission; adjacent
// quads with the same texture and blend mode go out in one draw call.
class Renderer {
public:
    virtual ~Renderer() = default;

    // The visible part of the design area, in design units. Whoever draws hands it over before every
    // frame and whenever it changes; culling, the projection and the resolution of text follow it.
    virtual void setView(const Rect& visibleArea) = 0;
    virtual void beginFrame() = 0;
    virtual void submitQuad(Texture* texture, const Quad& quad, float globalZOrder, BlendMode blend) = 0;
    virtual void addCommand(CustomCommand* command) = 0;
    // Quads submitted between beginPicture and endPicture are one picture: where they overlap only the
    // one submitted last (the front-most) shows, and the picture is faded once by their opacity (one for
    // all of them, as a node's opacity reaches its children), rather than each quad faded on its own
    // letting those behind it show through. A texel less than half opaque leaves its pixel to the quads
    // behind. A picture batches apart from the quads around it. A renderer that cannot draws the quads
    // one by one, each faded on its own.
    virtual void beginPicture() {}
    virtual void endPicture() {}
    // Says that from this point of the frame on, the area (world coordinates) will be painted over by
    // something opaque, so whatever is drawn before it there need not be (see RenderQueue).
    virtual void addOccluder(const Rect& area, float globalZOrder) { (void)area, (void)globalZOrder; }
    virtual void endFrame() = 0;

    // Draw calls of the last finished frame.
    virtual int drawCallCount() const = 0;
    // The fill of the last finished frame, in screens: the area its quads and strips cover inside the
    // visible area over that area, overlaps counted each time (1: as if every pixel were drawn once).
    // 0 unless counting is on.
    virtual double coveredScreens() const { return 0; }
    // Counting the fill measures every quad and triangle of the frame, so it is off until someone who
    // reads it (a test, a benchmark) turns it on.
    virtual void setCountsFill(bool counts) { (void)counts; }
    // The pixels of the last frame are gone or stale (window exposed or resized, GL context restored):
    // the next frame is drawn whole.
    virtual void invalidate() {}
    // Frames that changed pixels (a backend without pixels: frames it was handed).
    virtual uint64_t drawnFrameCount() const { return 0; }
    virtual TexturedPositionShader* texturedPositionShader() = 0;

    // Makes the texture usable: decodes the image file's bytes (a backend without pixels only reads the
    // size). False when the bytes are not an image it can read.
    virtual bool loadTexture(Texture& texture, const std::vector<unsigned char>& fileBytes) = 0;
    // Drawable pixels per design unit that texts are rasterised at now. A label rasterised at another (in a
    // window since resized, or before the surface's pixel size was known) is rendered again, so that text
    // is drawn at the screen's own resolution rather than stretched.
    virtual float textResolution() const { return 1; }
    // A texture holding rendered text; null when text cannot be rendered.
    virtual RefPtr<Texture> renderText(const std::string& text, const std::string& fontPath,
                                       int fontSize) = 0;
    // The outline of the same text, `outline` design units thick around every glyph: a texture that
    // much larger on every side, to be drawn under the text `outline` units down and left of it. Null
    // where outlines cannot be rendered (the label then draws none).
    virtual RefPtr<Texture> renderTextOutline(const std::string& text, const std::string& fontPath,
                                              int fontSize, int outline) {
        (void)text, (void)fontPath, (void)fontSize, (void)outline;
        return nullptr;
    }

    // A label's next text, given the texture this renderer made for its last one. A texture nobody else
    // holds is drawn over in place where the new text fits it, so a label that keeps changing (a counter)
    // neither allocates nor uses up texture space; otherwise as renderText.
    virtual RefPtr<Texture> updateText(RefPtr<Texture> previous, const std::string& text,
                                       const std::string& fontPath, int fontSize) {
        previous = nullptr;
        return renderText(text, fontPath, fontSize);
    }
    // The same for a label's outline, given the outline texture of its last text.
    virtual RefPtr<Texture> updateTextOutline(RefPtr<Texture> previous, const std::string& text,
                                              const std::string& fontPath, int fontSize, int outline) {
        previous = nullptr;
        return renderTextOutline(text, fontPath, fontSize, outline);
    }

    // Writes the last frame as a PNG; false where there are no pixels (headless without a context).
    virtual bool saveScreenshot(const std::string& path) = 0;
};

} // namespace rr
