// How pictures (Renderer::beginPicture) batch, as the headless renderer counts them through the queue
// the GL renderer shares: a picture is its own batch even beside quads of its texture.
#include "engine/render/null/NullRenderer.h"
#include "support/TestQuads.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rr;

namespace {

using test::rectQuad;

// One frame drawn by `submit`, which is handed a way to add a quad of one shared texture; its draw calls.
int drawCallsOf(const std::function<void(NullRenderer&, const std::function<void(const Quad&)>&)>& submit) {
    NullRenderer renderer;
    RefPtr<Texture> texture = Texture::create("a.png", 64, 64);
    renderer.setView(Rect(0, 0, 960, 540));
    renderer.beginFrame();
    submit(renderer,
           [&](const Quad& quad) { renderer.submitQuad(texture.get(), quad, 0, BlendMode::Alpha); });
    renderer.endFrame();
    return renderer.drawCallCount();
}

TEST(RenderQueuePictureTest, APictureBatchesApartFromTheQuadsAroundIt) {
    const Quad left = rectQuad(0, 0, 100, 100), right = rectQuad(500, 0, 100, 100);
    const struct {
        const char* what;
        std::function<void(NullRenderer&, const std::function<void(const Quad&)>&)> submit;
        int calls;
    } cases[] = {
        {"no picture", [&](NullRenderer&, auto add) { add(left), add(left), add(right); }, 1},
        {"a picture between quads of its texture",
         [&](NullRenderer& r, auto add) {
             add(left);
             r.beginPicture();
             add(left), add(right);
             r.endPicture();
             add(right);
         },
         3},
        {"two pictures in a row",
         [&](NullRenderer& r, auto add) {
             for (int i = 0; i < 2; ++i) {
                 r.beginPicture();
                 add(left), add(right);
                 r.endPicture();
             }
         },
         2},
        {"a picture inside a picture joins it",
         [&](NullRenderer& r, auto add) {
             r.beginPicture();
             add(left);
             r.beginPicture();
             add(right);
             r.endPicture();
             add(left);
             r.endPicture();
         },
         1},
        // The picture's first quad is hidden under the ground drawn later; its second still belongs to the
        // picture, not to the quad before it.
        {"a picture whose first quad is hidden",
         [&](NullRenderer& r, auto add) {
             add(right);
             r.beginPicture();
             add(left), add(right);
             r.endPicture();
             r.addOccluder(Rect(0, 0, 200, 200), 0);
         },
         2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawCallsOf(c.submit), c.calls) << c.what;
    }
}

} // namespace
