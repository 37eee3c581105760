/*
 * Draws small scenes through the GL renderer offscreen and checks what comes out: pixel colours,
 * draw call counts, filled area and text sizes. A test adds nodes to the fixture's m_scene, calls
 * drawFrame() for an Image, and maps design points to pixels with designToScreen(). Design y grows
 * upwards and image rows grow downwards, so pixels are looked up through that mapping. Tests that
 * draw an unchanged scene twice call invalidate() and FrameDirty::mark() in between. Those that
 * compare with the headless renderer lend it to the director for one step and then put m_renderer
 * back.
 */
#include "OffscreenFixture.h"

#include "engine/render/null/NullRenderer.h"
#include "engine/scene/PictureGroup.h"
#include "support/LogCapture.h"

#include <array>

namespace rr::test {
namespace {

// A point in design units and the colour expected there. Points are chosen a few units away from a
// sprite's edge, so that rounding at the edge cannot decide the result.
struct Probe {
    const char* what;
    Vec2 design;
    Color4B expected;
};

class GlRendererTest : public OffscreenFixture {
protected:
    // Maps a design point to a pixel by cutting off the fraction: on the 960 x 540 screen design
    // (200, 300) is column 200, row 240. Mismatches are reported with EXPECT, so one wrong probe
    // does not hide the ones after it.
    void expectProbes(const Image& image, const std::vector<Probe>& probes) {
        for (const Probe& probe : probes) {
            Vec2 screen = director()->designToScreen(probe.design);
            Color4B seen = image.at(static_cast<int>(screen.x), static_cast<int>(screen.y));
            EXPECT_TRUE(near(seen, probe.expected))
                << probe.what << ": " << describe(seen) << " instead of " << describe(probe.expected);
        }
    }
    // Pixels at the middles of design columns [x0, x1) on design row y that pass `test(x, colour)`.
    int countAlongRow(const Image& image, int x0, int x1, float y,
                      const std::function<bool(int, const Color4B&)>& test) {
        // The half unit puts the point in the middle of its pixel, so cutting off the fraction
        // gives column x itself and not a neighbour when the mapping is slightly inexact.
        int count = 0;
        for (int x = x0; x < x1; ++x) {
            Vec2 screen = director()->designToScreen({float(x) + 0.5f, y});
            count += test(x, image.at(int(screen.x), int(screen.y))) ? 1 : 0;
        }
        return count;
    }
    // For pictures striped in pure red and pure blue: a pixel showing one texel has just one of
    // the two channels, so both being above 10 means that two texels were mixed.
    static bool blends(int, const Color4B& seen) { return seen.r > 10 && seen.b > 10; }
};

// The pictures are 40 units square, so a sprite at x = 200 spans 180 to 220: 181 is inside and 178
// outside. Under the parent's scale of 2 the half width is 40, hence the probes at 38 and 42. The
// red and blue sprites at 800 and 810 overlap from 790 to 820. Blue has the lower local order
// there but the higher global one, and the global one has to win at 805.
TEST_F(GlRendererTest, SpritesAppearWhereTheyStandAndHiddenOnesDoNot) {
    addSprite(solidPng("red.png", kRed), {200, 300});
    RefPtr<Sprite> hidden = addSprite(solidPng("blue.png", kBlue), {400, 300});
    hidden->setVisible(false);
    RefPtr<Node> parent = Node::create();
    parent->setPosition(600, 300);
    parent->setScale(2);
    m_scene->addChild(parent.get());
    addSprite(solidPng("green.png", kGreen), {0, 0}, parent.get());
    RefPtr<Sprite> faded = addSprite("red.png", {100, 100});
    faded->setOpacity(128);
    RefPtr<Sprite> under = addSprite("red.png", {800, 100});
    RefPtr<Sprite> over = addSprite("blue.png", {810, 100});
    over->setLocalZOrder(-1);
    over->setGlobalZOrder(1);

    Image image = drawFrame();

    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 540);
    expectProbes(image, {
                            {"sprite centre", {200, 300}, kRed},
                            {"sprite corner inside", {181, 281}, kRed},
                            {"just outside the sprite", {178, 300}, kBlack},
                            {"hidden sprite", {400, 300}, kBlack},
                            {"child scaled by its parent", {600 + 38, 300 - 38}, kGreen},
                            {"beyond the unscaled size", {600 + 42, 300}, kBlack},
                            {"half opacity", {100, 100}, {128, 0, 0, 255}},
                            {"global z-order above a later sibling", {805, 100}, kBlue},
                            {"lower global z-order shows beside", {785, 100}, kRed},
                        });
}

// Pictures without transparency are drawn without blending; whatever can show what is under it still mixes.
TEST_F(GlRendererTest, OpaquePicturesCoverAndAnythingSeeThroughStillMixes) {
    RefPtr<Sprite> ground = addSprite(solidPng("blue-ground.png", kBlue, 800, 200), {480, 300});
    // Alpha 128 over the blue ground gives red 255 * 128 / 255 = 128 and leaves blue 255 * 127 /
    // 255 = 127. The plain picture at opacity 128 must give the same mix, although its texture is
    // opaque. The tint darkens red to 128 but lets no blue through.
    RefPtr<Sprite> glass = addSprite(solidPng("glass.png", {255, 0, 0, 128}), {200, 300});
    RefPtr<Sprite> plain = addSprite(solidPng("plain.png", kRed), {300, 300});
    RefPtr<Sprite> faded = addSprite("plain.png", {400, 300});
    faded->setOpacity(128);
    RefPtr<Sprite> tinted = addSprite("plain.png", {500, 300});
    tinted->setColor({128, 128, 128});

    drawFrame();
    // Pictures are decoded when first drawn; from then on their opacity is known. The frame is drawn whole.
    m_renderer->invalidate();
    FrameDirty::mark();
    Image image = drawFrame();
    // Makes sure that the second frame was drawn and not skipped as unchanged; otherwise the
    // probes would say nothing about drawing with the opacity known.
    ASSERT_EQ(m_renderer->drawnFrameCount(), 2u);

    EXPECT_TRUE(ground->getTexture()->isOpaque());
    EXPECT_FALSE(glass->getTexture()->isOpaque());
    expectProbes(image, {
                            {"opaque picture", {300, 300}, kRed},
                            {"half-transparent picture over the ground", {200, 300}, {128, 0, 127, 255}},
                            {"opaque picture at half opacity", {400, 300}, {128, 0, 127, 255}},
                            {"opaque picture tinted", {500, 300}, {128, 0, 0, 255}},
                            {"the ground beside", {700, 300}, kBlue},
                        });
}

// A picture shown at its own size lands texel for pixel, which is drawn point-sampled; shown scaled, the
// same picture is still filtered smoothly.
TEST_F(GlRendererTest, APictureAtItsOwnSizeShowsItsTexelsAndScaledItStaysSmooth) {
    std::string path = m_dir->file("stripes.png");
    writePng(path, 40, 40, [](int x, int) { return x % 2 ? kRed : kBlue; });
    RefPtr<Sprite> own = addSprite(path, {200, 300});
    RefPtr<Sprite> scaled = addSprite(path, {600, 300});
    scaled->setScale(1.5f);

    // The first frame gets the picture decoded; the one checked below is a whole second frame,
    // drawn with the picture already loaded.
    drawFrame();
    m_renderer->invalidate();
    FrameDirty::mark();
    Image image = drawFrame();

    // The sprite spans columns 180 to 219, so texel t stands at column 180 + t and odd ones are
    // red. The loop leaves out the outermost column on either side, which gives 219 - 181 = 38
    // columns. The tolerance is 0, so even a slight blend with a neighbour fails.
    const int exact = countAlongRow(image, 181, 219, 300, [](int x, const Color4B& seen) {
        return near(seen, (x - 180) % 2 ? kRed : kBlue, 0);
    });
    // At 1.5 times its size the picture spans 570 to 630; the 50 columns looked at stay 5 units
    // inside, so that blending with the black background plays no part.
    const int mixed = countAlongRow(image, 575, 625, 300, blends);
    EXPECT_EQ(exact, 38) << "at its own size every pixel is one texel";
    EXPECT_GT(mixed, 20) << "scaled, neighbouring texels blend";
}

// Anchored at the middle of its left edge, the unturned bar would reach from x = 480 to 560. A
// clockwise quarter turn swings it downwards, to y = 190 at x = 480. A turn the other way would
// light the probe above the anchor, and a turn about the centre would leave the one 60 units below
// it black.
TEST_F(GlRendererTest, RotationTurnsClockwiseAboutTheAnchor) {
    std::string path = m_dir->file("bar.png");
    writePng(path, 80, 10, [](int, int) { return kGreen; });
    RefPtr<Sprite> bar = addSprite(path, {480, 270});
    bar->setAnchorPoint({0, 0.5f});
    bar->setRotation(90);

    Image image = drawFrame();

    expectProbes(image, {
                            {"below the anchor after a quarter turn", {480, 270 - 60}, kGreen},
                            {"where the bar lay unturned", {480 + 60, 270}, kBlack},
                            {"above the anchor", {480, 270 + 20}, kBlack},
                        });
}

// Row 0 of a picture is its top. Design y grows upwards, so the red rows 0 to 9 must appear above
// y = 300. A picture uploaded or mapped upside down would swap the two colours.
TEST_F(GlRendererTest, ImageRowsKeepTheirOrder) {
    std::string path = m_dir->file("halves.png");
    writePng(path, 20, 20, [](int, int y) { return y < 10 ? kRed : kBlue; });
    addSprite(path, {300, 300});

    Image image = drawFrame();

    expectProbes(image, {{"top half of the image on top", {300, 305}, kRed},
                         {"bottom half below", {300, 295}, kBlue}});
}

TEST_F(GlRendererTest, TextRendersPixels) {
    RefPtr<Texture> text = m_renderer->renderText("Ridgerun 123", "fonts/DejaVuSans.ttf", 32);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->getPixelsWide(), 100);
    RefPtr<Sprite> label = Sprite::createWithTexture(text.get());
    label->setPosition(480, 100);
    m_scene->addChild(label.get());

    Image image = drawFrame();

    // The label's upper left corner: half its height is added because design y grows upwards,
    // while the box counted below runs from there downwards in image rows.
    Vec2 topLeft =
        director()->designToScreen({480 - text->getPixelsWide() / 2.0f, 100 + text->getPixelsHigh() / 2.0f});
    int lit = image.countNot(kBlack, int(topLeft.x), int(topLeft.y), int(topLeft.x) + text->getPixelsWide(),
                             int(topLeft.y) + text->getPixelsHigh());
    EXPECT_GT(lit, 200);
    EXPECT_EQ(image.countNot(kBlack, 0, 0, 960, int(topLeft.y)), 0) << "nothing drawn above the label";
}

TEST_F(GlRendererTest, TextOffThePixelGridIsDrawnAsOnIt) {
    RefPtr<Texture> text = m_renderer->renderText("Ridgerun 0123", "fonts/DejaVuSans.ttf", 27);
    ASSERT_NE(text, nullptr);
    RefPtr<Sprite> label = Sprite::createWithTexture(text.get());
    m_scene->addChild(label.get());
    // The whole frame is drawn again for each placement, so that two images can differ only by the
    // label's position and scale and not by how much of the frame was redrawn.
    auto drawnAt = [&](Vec2 position, float scale) {
        label->setPosition(position);
        label->setScale(scale);
        m_renderer->invalidate();
        FrameDirty::mark();
        return drawFrame();
    };
    // Compares pixel by pixel with no tolerance: unscaled text must come out identical, not merely
    // similar, when its position has a fraction. It relies on both images having the same size.
    auto differing = [](const Image& a, const Image& b) {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            count += a.pixels[i] == b.pixels[i] ? 0 : 1;
        }
        return count;
    };

    Image onGrid = drawnAt({480, 270}, 1);
    Image offGrid = drawnAt({480.3f, 270.4f}, 1);
    Image scaled = drawnAt({480, 270}, 1.3f);
    Image scaledOffGrid = drawnAt({480.3f, 270.4f}, 1.3f);

    EXPECT_GT(onGrid.countNot(kBlack, 0, 0, 960, 540), 300);
    EXPECT_EQ(differing(onGrid, offGrid), 0) << "glyphs land on the pixels they were rasterised for";
    EXPECT_GT(differing(scaled, scaledOffGrid), 100) << "a scaled text keeps its place and is filtered";
}

TEST_F(GlRendererTest, ChineseTextUsesTheCjkFont) {
    // DejaVu has no Chinese glyphs: its placeholder boxes are about half an em wide, CJK glyphs a full em.
    RefPtr<Texture> chinese = m_renderer->renderText("你好世界", "fonts/DejaVuSans.ttf", 32);
    RefPtr<Texture> latin = m_renderer->renderText("abcd", "fonts/DejaVuSans.ttf", 32);
    ASSERT_NE(chinese, nullptr);
    ASSERT_NE(latin, nullptr);
    // Four glyphs a full em wide make about 4 * 32 = 128 pixels, and placeholder boxes of half an
    // em would make about 64. The limit of 120 tells them apart with room for narrower side
    // bearings. The Latin text must stay below 100, which shows that not everything is set a full
    // em wide.
    EXPECT_GE(chinese->getPixelsWide(), 4 * 30);
    EXPECT_LT(latin->getPixelsWide(), 4 * 25);
    RefPtr<Sprite> label = Sprite::createWithTexture(chinese.get());
    label->setPosition(480, 270);
    m_scene->addChild(label.get());

    Image image = drawFrame();

    EXPECT_GT(image.countNot(kBlack, 480 - 64, 270 - 20, 480 + 64, 270 + 20), 300);
}

TEST_F(GlRendererTest, MixedTextKeepsItsFaceAndFallsBackPerGlyph) {
    // The Latin part keeps the display face: the mixed text is as wide as its two parts rendered apart,
    // each in the face that has it (give or take the kerning at the seam).
    const char* face = "fonts/Comfortaa-Bold.ttf";
    RefPtr<Texture> mixed = m_renderer->renderText("Best:100\u7c73", face, 32);
    RefPtr<Texture> latin = m_renderer->renderText("Best:100", face, 32);
    RefPtr<Texture> chinese = m_renderer->renderText("\u7c73", face, 32);
    // The counter-check: were the whole string moved to the fallback font because of its one
    // Chinese glyph, the mixed text would be exactly as wide as this one.
    RefPtr<Texture> wholeInFallback = m_renderer->renderText("Best:100\u7c73", "fonts/wqy-microhei.ttc", 32);
    ASSERT_TRUE(mixed && latin && chinese && wholeInFallback);
    EXPECT_NEAR(mixed->getPixelsWide(), latin->getPixelsWide() + chinese->getPixelsWide(), 3);
    EXPECT_NE(mixed->getPixelsWide(), wholeInFallback->getPixelsWide());
}

// A thickness of 3 adds 3 pixels on the left, right, top and bottom, hence 6 to the width and to
// the height. The second string mixes Chinese and Latin, so the rule must also hold where two
// fonts meet. Empty text gives no outline texture at all, unlike renderText(), which returns one
// of zero width.
TEST_F(GlRendererTest, OutlineIsLargerByItsThicknessOnEverySide) {
    for (const char* text : {"GO", "\u7ee7\u7eed Go"}) {
        RefPtr<Texture> fill = m_renderer->renderText(text, "fonts/Comfortaa-Bold.ttf", 36);
        RefPtr<Texture> outline = m_renderer->renderTextOutline(text, "fonts/Comfortaa-Bold.ttf", 36, 3);
        ASSERT_TRUE(fill && outline) << text;
        EXPECT_EQ(outline->getPixelsWide(), fill->getPixelsWide() + 6) << text;
        EXPECT_EQ(outline->getPixelsHigh(), fill->getPixelsHigh() + 6) << text;
    }
    EXPECT_EQ(m_renderer->renderTextOutline("", "", 36, 3), nullptr);
}

// A counter label's first change gives it a texture of its own; as its number grows from one digit to
// six (a run's coins), every later change is drawn over that texture, filled or outlined.
TEST_F(GlRendererTest, ACounterGrowingFromOneDigitKeepsItsOwnTexture) {
    const std::string font = "fonts/Comfortaa-Bold.ttf";
    for (int outline : {0, 3}) {
        // Takes the old texture by value: a caller can pass a copy and keep its own reference, as
        // with the cached one, or hand it over with std::move. An outline of 0 selects the plain
        // text calls.
        auto update = [&](RefPtr<Texture> previous, const std::string& text) {
            return outline ? m_renderer->updateTextOutline(std::move(previous), text, font, 30, outline)
                           : m_renderer->updateText(std::move(previous), text, font, 30);
        };
        // Shared with the cache, as a label's first text is.
        RefPtr<Texture> cached = outline ? m_renderer->renderTextOutline("0", font, 30, outline)
                                         : m_renderer->renderText("0", font, 30);
        RefPtr<Texture> own = update(cached, "1");
        ASSERT_NE(own, nullptr);
        // A raw pointer, to recognise the object later without adding a reference to it.
        Texture* const kept = own.get();
        for (const char* text : {"25", "100", "4525", "17475", "123456"}) {
            const int before = own->getPixelsWide();
            // The texture is moved in, so this test keeps no second reference while the new text
            // is drawn over it. Getting the same object back with a larger width shows that it was
            // reused and resized, not replaced. The ASSERT ends the test at the first replacement,
            // since the later steps would then compare with a texture that is no longer in use.
            own = update(std::move(own), text);
            ASSERT_EQ(own.get(), kept) << text << " outline " << outline;
            EXPECT_GT(own->getPixelsWide(), before) << text;
        }
    }
}

// A label whose text is empty still needs a height for layout, so the result is a texture of zero
// width, not null. The empty font name has to be accepted too.
TEST_F(GlRendererTest, EmptyTextHasALineHeightAndNoWidth) {
    RefPtr<Texture> empty = m_renderer->renderText("", "", 24);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPixelsWide(), 0);
    EXPECT_GT(empty->getPixelsHigh(), 20);
}

// Draws one textured quad through the shader for custom drawing, as the terrain does.
class StripNode : public Node {
public:
    static RefPtr<StripNode> create(Texture* texture) {
        RefPtr<StripNode> node(new StripNode);
        node->m_texture = texture;
        // Captures a raw pointer: the callback lives in the node's own command, so a RefPtr here
        // would make the node keep itself alive for ever. The pointer stays good because the
        // command goes when the node does.
        node->m_command.callback = [raw = node.get()](const AffineTransform& t) { raw->onDraw(t); };
        return node;
    }
    // Only queues the command; the drawing happens when the renderer runs the callback. That must
    // be after this method has returned, since onDraw() reads m_renderer, which is set last. The
    // queue gets the command's address, which is why the command is a member and not a local.
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t) override {
        m_command.transform = transform;
        renderer->addCommand(&m_command);
        m_renderer = renderer;
    }

    // The corners run bottom left, bottom right, top left, top right, so that the strip's
    // triangles 0-1-2 and 1-2-3 fill the rectangle. In the texture coordinates v is 1 at the
    // bottom, because v = 0 is the picture's top row. Both arrays must keep four entries in the
    // same order.
    std::array<Vec2, 4> positions{Vec2{0, 0}, Vec2{200, 0}, Vec2{0, 100}, Vec2{200, 100}};
    std::array<Vec2, 4> texCoords{Vec2{0, 1}, Vec2{2, 1}, Vec2{0, 0}, Vec2{2, 0}};

private:
    void onDraw(const AffineTransform& transform) {
        TexturedPositionShader* shader = m_renderer->texturedPositionShader();
        shader->use(transform);
        shader->bindTexture(m_texture);
        shader->setColor({255, 255, 255, 255});
        shader->drawTriangleStrip(positions.data(), texCoords.data(), 4);
    }
    // Not owned: whoever creates the node must hold the texture for as long as the node may be
    // drawn.
    Texture* m_texture = nullptr;
    Renderer* m_renderer = nullptr;
    CustomCommand m_command;
};

TEST_F(GlRendererTest, CustomStripFollowsTheTextureWrapParameters) {
    std::string path = m_dir->file("split.png");
    writePng(path, 2, 2, [](int x, int) { return x == 0 ? kRed : kGreen; });
    RefPtr<Texture> texture = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(texture, nullptr);
    // Nearest filtering keeps the two texels from blending into each other, so a probe sees pure
    // red or pure green.
    TexParams params{TextureFilter::Nearest, TextureFilter::Nearest, TextureWrap::Repeat,
                     TextureWrap::Repeat};
    texture->setTexParameters(params);
    // A sprite first, so that the sprites' vertex buffer is bound when the strip's arrays come.
    addSprite(solidPng("blue.png", kBlue), {600, 400});
    RefPtr<StripNode> strip = StripNode::create(texture.get());
    strip->setPosition(100, 100);
    m_scene->addChild(strip.get());

    // u runs 0..2 over 200 pixels: at x = 225 (u = 1.25) a repeating texture is back on its left (red)
    // half, a clamped one stays on its last (green) column.
    Image repeated = drawFrame();
    EXPECT_EQ(m_renderer->drawCallCount(), 2);
    params.wrapS = TextureWrap::ClampToEdge;
    // The new wrap mode has to show in the next frame although the test calls neither invalidate()
    // nor FrameDirty::mark() here.
    texture->setTexParameters(params);
    Image clamped = drawFrame();

    Vec2 probe = director()->designToScreen({225, 150});
    Vec2 start = director()->designToScreen({125, 150});
    EXPECT_TRUE(near(repeated.at(int(probe.x), int(probe.y)), kRed))
        << describe(repeated.at(int(probe.x), int(probe.y)));
    EXPECT_TRUE(near(clamped.at(int(probe.x), int(probe.y)), kGreen))
        << describe(clamped.at(int(probe.x), int(probe.y)));
    // At x = 125, u is 0.25, inside the picture's red half. Clamping must leave this part alone
    // and change only what lies beyond u = 1.
    EXPECT_TRUE(near(clamped.at(int(start.x), int(start.y)), kRed));
}

// Once its picture is read, an upright sprite leaves out the parts of its picture that are wholly see-through
// (a software rasteriser shades every pixel a quad covers): less is filled, and the frame looks as the first
// one did, drawn before the pictures were read, with every quad whole. A turned sprite is drawn whole.
TEST_F(GlRendererTest, SeeThroughPartsOfAnUprightSpriteAreLeftOutUnseen) {
    std::string path = m_dir->file("arch.png");
    writePng(path, 64, 64, [](int x, int y) {
        const bool shows = y < 8 || x < 8 || (x >= 40 && x < 47); // lopsided, so a mirror shows
        return shows ? Color4B{255, 0, 0, 200} : Color4B{0, 0, 0, 0};
    });
    // Must be on before the first frame, because the fill stays 0 while counting is off.
    m_renderer->setCountsFill(true);
    RefPtr<Sprite> ground = addSprite(solidPng("ground.png", kBlue, 400, 300), {480, 270});
    RefPtr<Sprite> upright = addSprite(path, {300, 270});
    upright->setScale(1.5f);
    upright->setFlippedX(true);
    RefPtr<Sprite> turned = addSprite(path, {600, 270});
    turned->setRotation(30);

    Image whole = drawFrame();
    // The count belongs to the frame just drawn, so it is taken before the next one.
    const double wholeFill = m_renderer->coveredScreens();
    m_renderer->invalidate();
    FrameDirty::mark();
    Image trimmed = drawFrame();
    const double trimmedFill = m_renderer->coveredScreens();

    // Under the bar, the cells beside each leg: two of 16 x 16 texels in each of three rows, at 1.5 x.
    const double opening = 1.5 * 1.5 * 32 * 48 / (960.0 * 540.0);
    // The picture divides into 16 x 16 cells. Below the top row of cells, columns 16 to 31 and 48
    // to 63 are empty, which makes 32 x 48 texels. At 1.5 times the size that is 3456 of 518400
    // pixels, or about 0.0067 screens. The turned sprite must add nothing to the difference; if it
    // were trimmed as well, the saving would be about twice as large and the check would fail.
    EXPECT_NEAR(wholeFill - trimmedFill, opening, opening * 0.05);
    int differing = 0;
    for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
            differing += near(whole.at(x, y), trimmed.at(x, y), 1) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
    // Mirrored: texel column t stands at x = 300 + 1.5 * (32 - t).
    Vec2 inOpening = director()->designToScreen({300 + 1.5f * (32 - 24), 270});
    Vec2 onLeg = director()->designToScreen({300 + 1.5f * (32 - 4), 270});
    // Texel column 24 lies in an empty cell and appears at x = 312; column 4 lies in the left leg
    // and appears at x = 342, right of centre because the sprite is mirrored. Had the cells been
    // left out unmirrored, one of the two probes would show the wrong colour.
    EXPECT_TRUE(near(trimmed.at(int(inOpening.x), int(inOpening.y)), kBlue));
    EXPECT_FALSE(near(trimmed.at(int(onLeg.x), int(onLeg.y)), kBlue));
}

// A strip laying a picture texel for pixel is point-sampled even off the pixel grid (the ground under a
// camera that moves by fractions of a pixel): each pixel shows one texel, none a blend of two. Stretched,
// the same strip is filtered smoothly.
TEST_F(GlRendererTest, CustomStripAtThePicturesOwnSizeShowsItsTexelsOffThePixelGridToo) {
    std::string path = m_dir->file("stripes.png");
    writePng(path, 40, 40, [](int x, int) { return x % 2 ? kRed : kBlue; });
    RefPtr<Texture> texture = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(texture, nullptr);
    auto addStrip = [&](Vec2 at, float scale) {
        RefPtr<StripNode> strip = StripNode::create(texture.get());
        // A rectangle of 40 x 40 units with texture coordinates from 0 to 1 shows the 40 x 40
        // picture at one texel per pixel on this screen, until the node's scale changes that.
        strip->positions = {Vec2{0, 0}, Vec2{40, 0}, Vec2{0, 40}, Vec2{40, 40}};
        strip->texCoords = {Vec2{0, 1}, Vec2{1, 1}, Vec2{0, 0}, Vec2{1, 0}};
        strip->setPosition(at.x, at.y);
        strip->setScale(scale);
        m_scene->addChild(strip.get());
    };
    addStrip({100.4f, 100.3f}, 1);
    addStrip({600, 100}, 1.5f);
    Image image = drawFrame();

    // The strip reaches from 100.4 to 140.4, and the 37 columns from 102 to 138 lie well inside.
    // Either pure colour is accepted: which texel a pixel shows depends on how the fraction
    // rounds, and the rule tested is just that it shows a single one.
    const int pure = countAlongRow(image, 102, 139, 120, [](int, const Color4B& seen) {
        return near(seen, kRed, 0) || near(seen, kBlue, 0);
    });
    const int mixed = countAlongRow(image, 605, 655, 130, blends);
    EXPECT_EQ(pure, 37) << "texel for pixel, every pixel shows one texel";
    EXPECT_GT(mixed, 20) << "stretched, neighbouring texels blend";
}

// Cuts its children to a rectangle through the renderer's ClipTarget, from commands around them.
class ClipNode : public Node {
public:
    static RefPtr<ClipNode> create(const Rect& rect) {
        RefPtr<ClipNode> node(new ClipNode);
        // The rectangle is copied into the callback because it runs long after create() has
        // returned. The node is captured as a raw pointer so that it does not own itself through
        // its command. A renderer that is no ClipTarget fails the cast, and the children are then
        // drawn uncut.
        node->m_begin.callback = [rect, raw = node.get()](const AffineTransform&) {
            if (auto* target = dynamic_cast<ClipTarget*>(raw->m_renderer)) {
                target->pushClip(rect);
            }
        };
        node->m_end.callback = [raw = node.get()](const AffineTransform&) {
            if (auto* target = dynamic_cast<ClipTarget*>(raw->m_renderer)) {
                target->popClip();
            }
        };
        return node;
    }
    // The cut works by order in the queue: the begin command, then whatever the children queue,
    // then the end command. Both commands are queued on each visit, so pushes and pops stay
    // paired, also when one ClipNode sits inside another. m_renderer is set first because both
    // callbacks read it.
    void visit(Renderer* renderer, const AffineTransform& parent, uint8_t opacity) override {
        m_renderer = renderer;
        renderer->addCommand(&m_begin);
        Node::visit(renderer, parent, opacity);
        renderer->addCommand(&m_end);
    }

private:
    Renderer* m_renderer = nullptr;
    CustomCommand m_begin;
    CustomCommand m_end;
};

// The outer clip covers x from 100 to 300 and the inner one 250 to 450, so green may show only
// from 250 to 300. At x = 320 the inner clip alone would let green through, and black there proves
// that nested clips intersect. The blue sprite comes after both and must not be cut.
TEST_F(GlRendererTest, ClipsNestAndEndWithTheirCommands) {
    RefPtr<ClipNode> outer = ClipNode::create(Rect(100, 100, 200, 200));
    RefPtr<ClipNode> inner = ClipNode::create(Rect(250, 100, 200, 200));
    m_scene->addChild(outer.get());
    RefPtr<Sprite> clipped = addSprite(solidPng("red.png", kRed, 400, 400), {200, 200}, outer.get());
    outer->addChild(inner.get());
    RefPtr<Sprite> nested = addSprite(solidPng("green.png", kGreen, 400, 400), {300, 200}, inner.get());
    addSprite(solidPng("blue.png", kBlue), {700, 200});

    Image image = drawFrame();

    expectProbes(image, {
                            {"inside the clip", {150, 150}, kRed},
                            {"left of the clip", {90, 150}, kBlack},
                            {"above the clip", {150, 310}, kBlack},
                            {"inside both clips", {275, 150}, kGreen},
                            {"inside the inner clip only", {320, 150}, kBlack},
                            {"after the clip ended", {700, 200}, kBlue},
                        });
}

TEST_F(GlRendererTest, TextureLoadedWithoutPixelsIsUploadedWhenDrawn) {
    std::string path = solidPng("red.png", kRed);
    NullRenderer headless;
    // With the headless renderer in charge, the picture is loaded without its pixels reaching GL.
    // The director must get m_renderer back before the frame is drawn, and before the local
    // renderer goes out of scope.
    director()->setRenderer(&headless);
    RefPtr<Sprite> sprite = addSprite(path, {480, 270});
    director()->setRenderer(m_renderer);

    Image image = drawFrame();

    expectProbes(image, {{"uploaded on first use", {480, 270}, kRed}});
}

TEST_F(GlRendererTest, TextureWithoutAnImageDrawsAsItsTint) {
    RefPtr<Texture> blank = Texture::create("<solid>", 1, 1);
    RefPtr<Sprite> panel = Sprite::createWithTexture(blank.get());
    // The texture is 1 x 1, so the scale turns it into a panel of 50 x 50 units. White multiplied
    // by the tint gives the tint itself.
    panel->setScale(50);
    panel->setColor({0, 0, 255});
    panel->setPosition(480, 270);
    m_scene->addChild(panel.get());

    Image image = drawFrame();

    expectProbes(image, {{"tinted white stand-in", {480, 270}, kBlue}});
}

TEST_F(GlRendererTest, BrokenImageIsRefusedWithALogLine) {
    std::string path = m_dir->file("broken.png");
    // The file starts with the PNG signature but goes on with plain text, so it looks like a PNG
    // and fails only when decoded. The result must be null and not a half-made texture.
    FileUtils::getInstance()->writeStringToFile("\x89PNG\r\n\x1a\n not really", path);
    LogCapture log;
    EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
    EXPECT_TRUE(log.contains("cannot decode image"));
}

TEST_F(GlRendererTest, ScreenshotIntoAMissingDirectoryFailsCleanly) {
    drawFrame();
    LogCapture log;
    std::string path = m_dir->file("no/such/dir/shot.png");
    EXPECT_FALSE(m_renderer->saveScreenshot(path));
    EXPECT_TRUE(log.contains("cannot save screenshot"));
    // A failed save must not leave its temporary file behind either.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// A translucent group drawn as one picture: where its parts overlap only the front one shows, faded once
// over what is behind the group (drawn part by part, the back part would show through the front one).
// The front part's left half is see-through, so the back part shows there.
class GlPictureTest : public OffscreenFixture {
protected:
    static constexpr uint8_t kFade = 110;
    static constexpr Color4B kGrey{200, 200, 200, 255};

    void SetUp() override {
        OffscreenFixture::SetUp();
        // A fatal failure or a skip in the base SetUp() ends only that function, so it has to be
        // asked about here before the scene is used.
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        // An 8 x 8 picture at 130 times its size is 1040 units square and covers the whole 960 x
        // 540 screen, so the group has a known colour behind it everywhere.
        addSprite(solidPng("grey.png", kGrey, 8, 8), {480, 270})->setScale(130);
        m_group = PictureGroup::create();
        m_group->setOpacity(kFade);
        m_scene->addChild(m_group.get());
        // The back part spans x from 370 to 430. The front one spans 400 to 440 and shows blue
        // from 420 on. That gives red alone, red through the see-through half, blue over red from
        // 420 to 430, and blue alone.
        m_back = addSprite(solidPng("red.png", kRed, 60, 40), {400, 270}, m_group.get());
        std::string front = m_dir->file("half-blue.png");
        writePng(front, 40, 40, [](int x, int) { return x < 20 ? Color4B{0, 0, 255, 0} : kBlue; });
        m_front = addSprite(front, {420, 270}, m_group.get());
    }
    // A colour faded once over the grey.
    static Color4B fadedOnce(const Color4B& c) {
        auto mix = [](int a, int b) {
            return static_cast<uint8_t>((a * kFade + b * (255 - kFade) + 127) / 255);
        };
        return {mix(c.r, kGrey.r), mix(c.g, kGrey.g), mix(c.b, kGrey.b), 255};
    }
    // The shift is how far the front part has moved right from x = 420; the back part stays. It
    // must stay below 5, or the probe at 425 + shift leaves the overlap, which ends at 430.
    void expectOnePicture(const Image& image, float shift) {
        const struct {
            const char* what;
            float x;
            Color4B expected;
        } probes[] = {
            {"the back part alone", 385, fadedOnce(kRed)},
            {"the back part through the front one's see-through half", 410 + shift, fadedOnce(kRed)},
            {"the front part over the back one", 425 + shift, fadedOnce(kBlue)},
            {"the front part alone", 436 + shift, fadedOnce(kBlue)},
            {"beside the group", 460, kGrey}};
        for (const auto& probe : probes) {
            Vec2 screen = director()->designToScreen({probe.x, 270});
            Color4B seen = image.at(static_cast<int>(screen.x), static_cast<int>(screen.y));
            EXPECT_TRUE(near(seen, probe.expected, 2))
                << probe.what << ": " << describe(seen) << " instead of " << describe(probe.expected);
        }
    }

    RefPtr<PictureGroup> m_group;
    RefPtr<Sprite> m_back;
    RefPtr<Sprite> m_front;
};

TEST_F(GlPictureTest, OverlappingPartsShowOnlyTheFrontOneFadedOnce) {
    expectOnePicture(drawFrame(), 0);
    // The frame leaves every pixel opaque, as a compositor or a page under the canvas would see it.
    m_renderer->invalidate();
    director()->mainLoop(1.0 / 60.0);
    const Vec2 overlap = director()->designToScreen({425, 270});
    GLubyte pixel[4] = {};
    // GL counts rows from the bottom and designToScreen() from the top, hence the flip: row 270
    // becomes 540 - 1 - 270 = 269. The pixel is read before presentFrame(), while the frame just
    // drawn is still there to be read.
    glReadPixels(int(overlap.x), 540 - 1 - int(overlap.y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[3], 255);
    m_backend->presentFrame();
}

TEST_F(GlPictureTest, AFrameRedrawnInABoxKeepsThePictureWhole) {
    drawFrame();
    // The frames after the first are drawn whole until the kept picture holds the last one.
    Image image;
    for (float x : {421.0f, 422.0f, 423.0f}) {
        m_front->setPositionX(x);
        image = drawFrame();
    }
    // Only the front part moved, yet the box redrawn must show the group as one picture again,
    // with the back part that stood still under it. The last position, 423, is 3 units from the
    // start, hence the shift of 3.
    EXPECT_TRUE(m_renderer->lastFrameWasPartial());
    expectOnePicture(image, 3);
}

TEST_F(GlPictureTest, APictureIsADrawCallOfItsOwnAndTheHeadlessRendererCountsTheSame) {
    // Both parts from one texture, and sprites of that texture drawn right before and after the group.
    m_back->setSpriteFrame(m_front->getSpriteFrame());
    // Order 1 puts the group between the sprite added next, at order 0, and the one after it, at
    // order 2. They share the group's texture, so a renderer that did not treat the picture as a
    // call of its own could merge them.
    m_scene->reorderChild(m_group.get(), 1);
    addSprite(m_dir->file("half-blue.png"), {200, 100});
    m_scene->addChild(Sprite::create(m_dir->file("half-blue.png")).get(), 2);

    drawFrame();
    const int glCalls = m_renderer->drawCallCount();
    NullRenderer headless;
    director()->setRenderer(&headless);
    // One step draws the same scene through the headless renderer. It is a local, so the director
    // is given m_renderer back before the test ends.
    director()->mainLoop(1.0 / 60.0);
    director()->setRenderer(m_renderer);

    // The grey, the sprite before, the picture, the sprite after.
    EXPECT_EQ(glCalls, 4);
    EXPECT_EQ(headless.drawCallCount(), glCalls);
}

// Sprites of one sheet share a texture; how many draw calls a frame takes depends only on the order of
// textures and blend modes, and the headless renderer counts the same.
struct BatchCase {
    const char* name;
    int sprites;
    int expectedCalls;
    // Called once per sprite, after it has a sheet frame and a position and before it joins the
    // scene. The index lets a case change chosen sprites; `other` is a frame of a second texture.
    std::function<void(Sprite&, int index, RefPtr<SpriteFrame> sheetFrames[4], RefPtr<SpriteFrame>& other)>
        arrange;
};

class BatchingTest : public OffscreenFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchingTest, DrawCallsMatchTheHeadlessCount) {
    const BatchCase& c = GetParam();
    std::string sheet = m_dir->file("sheet.png");
    writePng(sheet, 64, 64,
             [](int x, int y) { return x < 32 ? (y < 32 ? kRed : kGreen) : (y < 32 ? kBlue : kBlack); });
    RefPtr<Texture> atlas = TextureCache::getInstance()->addImage(sheet);
    RefPtr<Texture> single = TextureCache::getInstance()->addImage(solidPng("single.png", kGreen, 8, 8));
    ASSERT_NE(atlas, nullptr);
    RefPtr<SpriteFrame> frames[4] = {
        SpriteFrame::create(atlas, Rect(0, 0, 32, 32)), SpriteFrame::create(atlas, Rect(32, 0, 32, 32)),
        SpriteFrame::create(atlas, Rect(0, 32, 32, 32)), SpriteFrame::create(atlas, Rect(32, 32, 32, 32))};
    RefPtr<SpriteFrame> other = SpriteFrame::create(single, Rect(0, 0, 8, 8));
    for (int i = 0; i < c.sprites; ++i) {
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frames[i % 4].get());
        // Spreads the sprites over the screen in a repeatable way: the remainders keep the centres
        // within 20 to 939 across and 20 to 519 up. Sprite 25 stands at x = 20 + 925 % 920 = 25.
        sprite->setPosition(float(20 + (i * 37) % 920), float(20 + (i * 53) % 500));
        c.arrange(*sprite, i, frames, other);
        m_scene->addChild(sprite.get());
    }

    drawFrame();
    int glCalls = m_renderer->drawCallCount();
    NullRenderer headless;
    director()->setRenderer(&headless);
    director()->mainLoop(1.0 / 60.0);
    director()->setRenderer(m_renderer);

    EXPECT_EQ(glCalls, c.expectedCalls);
    EXPECT_EQ(headless.drawCallCount(), glCalls);
}

// A draw call lasts as long as consecutive sprites share texture and blend mode, so the expected
// number is the count of such runs in drawing order.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BatchingTest,
    ::testing::Values(BatchCase{"OneSheet", 300, 1,
                                [](Sprite&, int, RefPtr<SpriteFrame>*, RefPtr<SpriteFrame>&) {}},
                      BatchCase{"RotatedScaledAndFaded", 300, 1,
                                [](Sprite& s, int i, RefPtr<SpriteFrame>*, RefPtr<SpriteFrame>&) {
                                    // Rotation, scale and opacity differ from sprite to sprite,
                                    // but none of them may split the batch.
                                    s.setRotation(float(i * 7));
                                    s.setScale(0.5f + float(i % 3));
                                    s.setOpacity(static_cast<uint8_t>(i % 256));
                                }},
                      BatchCase{"OtherTextureInTheMiddle", 9, 3,
                                [](Sprite& s, int i, RefPtr<SpriteFrame>*, RefPtr<SpriteFrame>& other) {
                                    // Sprite 4 of 0 to 8 interrupts the sheet: four sprites, one,
                                    // then four again, which makes three runs.
                                    if (i == 4) {
                                        s.setSpriteFrame(other.get());
                                    }
                                }},
                      BatchCase{"AdditiveInTheMiddle", 9, 3,
                                [](Sprite& s, int i, RefPtr<SpriteFrame>*, RefPtr<SpriteFrame>&) {
                                    // The texture stays the same; the change of blend mode alone
                                    // must break the batch before and after sprite 4.
                                    if (i == 4) {
                                        s.setBlendMode(BlendMode::Additive);
                                    }
                                }},
                      BatchCase{"AlternatingTexturesSortedApartByGlobalZ", 10, 2,
                                [](Sprite& s, int i, RefPtr<SpriteFrame>*, RefPtr<SpriteFrame>& other) {
                                    // In the order added, the textures alternate and would take
                                    // ten calls. Global order 1 moves the five odd sprites behind
                                    // the five even ones, leaving two runs.
                                    if (i % 2) {
                                        s.setSpriteFrame(other.get());
                                        s.setGlobalZOrder(1);
                                    }
                                }}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// A 16-bit index reaches 65536 vertices, or 16384 quads, so 20000 quads need at least two calls.
// The last quad begins at vertex 79996. An index that wrapped round would land on 14460, one of
// the red quads at (100, 100), and the green probe would stay black.
TEST_F(GlRendererTest, BatchLongerThanSixteenBitIndicesReachIsDrawnWhole) {
    std::string path = solidPng("white.png", {255, 255, 255, 255}, 4, 4);
    for (int i = 0; i < 19999; ++i) {
        addSprite(path, {100, 100})->setColor({255, 0, 0});
    }
    addSprite(path, {700, 400})->setColor({0, 255, 0});

    Image image = drawFrame();

    expectProbes(image, {{"first quads", {100, 100}, kRed}, {"the batch's last quad", {700, 400}, kGreen}});
    EXPECT_EQ(m_renderer->drawCallCount(), 2);
}

// The no-border transform: one scale covers the screen, the overflow is cut equally on two sides.
struct ScreenCase {
    const char* name;
    Size screen;
    // Where the visible area starts in design units. On 1024 x 768 the scale is the larger of 1024
    // / 960 and 768 / 540, about 1.42; 720 of the 960 units fit across, so 120 are cut on either
    // side. On 1440 x 720 the scale is 1.5 and 480 of 540 units fit in height, which cuts 30 at
    // the bottom and at the top.
    Vec2 visibleOrigin;
};

class NoBorderTest : public OffscreenFixture, public ::testing::WithParamInterface<ScreenCase> {
protected:
    Size screenSize() const override { return GetParam().screen; }
};

TEST_P(NoBorderTest, VisibleOriginLandsOnTheBottomLeftCorner) {
    const ScreenCase& c = GetParam();
    ASSERT_EQ(director()->getVisibleOrigin(), c.visibleOrigin);
    std::string path = solidPng("red.png", kRed, 20, 20);
    RefPtr<Sprite> corner = addSprite(path, c.visibleOrigin + Vec2(10, 10));
    Vec2 far =
        c.visibleOrigin + Vec2(director()->getVisibleSize().width, director()->getVisibleSize().height);
    RefPtr<Sprite> opposite = addSprite(path, far - Vec2(10, 10));
    // The green sprite is 20 wide and centred 11 units left of the visible area, so its right edge
    // ends 1 unit short of it.
    RefPtr<Sprite> cutOff = addSprite(solidPng("green.png", kGreen, 20, 20), c.visibleOrigin - Vec2(11, 0));

    Image image = drawFrame();

    ASSERT_EQ(image.width, int(c.screen.width));
    ASSERT_EQ(image.height, int(c.screen.height));
    // Image rows count from the top, so height - 2 is near the bottom: this is the lower left
    // corner, and the next check takes the upper right one.
    EXPECT_TRUE(near(image.at(1, image.height - 2), kRed)) << describe(image.at(1, image.height - 2));
    EXPECT_TRUE(near(image.at(image.width - 2, 1), kRed)) << describe(image.at(image.width - 2, 1));
    float scale = director()->getContentScale();
    // The sprite's width in pixels: about 28 at the 4:3 screen's scale and 10 on the small one.
    // Two pixels inside that must be red and two beyond it black, which a sprite drawn without the
    // content scale would fail.
    int sprite = int(20 * scale);
    EXPECT_TRUE(near(image.at(sprite + 2, image.height - 2), kBlack)) << "sprite scaled by the content scale";
    EXPECT_TRUE(near(image.at(sprite - 2, image.height - 2), kRed)) << "sprite scaled by the content scale";
    EXPECT_EQ(image.countNot(kGreen, 0, 0, image.width, image.height), image.width * image.height)
        << "a sprite left of the visible area is cut off";
}

TEST_P(NoBorderTest, TextIsMeasuredInDesignUnitsOnEveryScreen) {
    RefPtr<Texture> text = m_renderer->renderText("Ridgerun", "fonts/DejaVuSans.ttf", 32);
    ASSERT_NE(text, nullptr);
    // DejaVu Sans at 32 pixels sets "Ridgerun" about 150 wide and 38 high.
    EXPECT_NEAR(text->getPixelsWide(), 150, 12);
    EXPECT_NEAR(text->getPixelsHigh(), 38, 3);
    RefPtr<Sprite> label = Sprite::createWithTexture(text.get());
    Vec2 centre = director()->getVisibleOrigin() +
                  Vec2(director()->getVisibleSize().width / 2, director()->getVisibleSize().height / 2);
    label->setPosition(centre);
    m_scene->addChild(label.get());

    Image image = drawFrame();

    float scale = director()->getContentScale();
    Vec2 screen = director()->designToScreen(centre);
    int halfWidth = int(text->getPixelsWide() * scale / 2),
        halfHeight = int(text->getPixelsHigh() * scale / 2);
    int inside = image.countNot(kBlack, int(screen.x) - halfWidth, int(screen.y) - halfHeight,
                                int(screen.x) + halfWidth, int(screen.y) + halfHeight);
    // Equal counts for the whole image and for the label's box mean that no lit pixel lies outside
    // the box, so the size in design units times the content scale is the size drawn.
    EXPECT_EQ(image.countNot(kBlack, 0, 0, image.width, image.height), inside)
        << "all of the text inside its box";
    // The number of lit pixels grows with the square of the scale: at least 900 on the design
    // screen, 225 at half its size and 2025 at 1.5 times.
    EXPECT_GT(inside, int(900 * scale * scale));
}

INSTANTIATE_TEST_SUITE_P(Screens, NoBorderTest,
                         ::testing::Values(ScreenCase{"Design", {960, 540}, {0, 0}},
                                           ScreenCase{"FourByThree", {1024, 768}, {120, 0}},
                                           ScreenCase{"Wide", {1440, 720}, {0, 30}},
                                           ScreenCase{"Small", {480, 270}, {0, 0}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace rr::test
