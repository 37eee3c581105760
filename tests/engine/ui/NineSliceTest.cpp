#include "UiFixture.h"
#include "engine/ui/LayoutReader.h"

#include <set>

using namespace rr;

namespace {

class NineSliceTest : public ui_test::UiFixture {
protected:
    // A 100 x 60 frame at (50, 40) of a 256 x 128 sheet, with borders left 20, top 10, right 30,
    // bottom 15; an image view of the given size at the origin shows it.
    RefPtr<Node> loadView(const std::string& size, const std::string& insets = R"([20, 10, 30, 15])") {
        writeSheet("res/s.plist", "s.png", 256, 128, {{"card.png", 50, 40, 100, 60}});
        RefPtr<Node> root = ui::LayoutReader::createNodeFromString(
            R"({"sheets": ["res/s.plist"], "capInsets": {"card.png": )" + insets +
                R"(}, "root": {"type": "Node", "name": "Root", "children": [
                 {"type": "ImageView", "name": "Image_Card", "image": "card.png", "anchor": [0, 0])" +
                size + "}]}}",
            "res/Nine.csb");
        if (root) {
            m_scene->addChild(root);
            frames(1);
        }
        return root;
    }
    // The quads' distinct edges, rounded: x edges from left to right, y edges from bottom to top.
    std::set<int> edges(bool x) const {
        std::set<int> out;
        for (const auto& q : m_renderer.quads) {
            for (const QuadVertex& v : q.quad.corners) {
                out.insert(static_cast<int>(std::lround(x ? v.x : v.y)));
            }
        }
        return out;
    }
    std::set<int> texels(bool u) const {
        std::set<int> out;
        for (const auto& q : m_renderer.quads) {
            for (const QuadVertex& v : q.quad.corners) {
                out.insert(static_cast<int>(std::lround(u ? v.u * 256 : v.v * 128)));
            }
        }
        return out;
    }
};

TEST_F(NineSliceTest, AStretchedImageKeepsItsBordersInNineQuadsOfOneBatch) {
    ASSERT_NE(loadView(R"(, "size": [300, 200])"), nullptr);
    ASSERT_EQ(m_renderer.quads.size(), 9u);
    EXPECT_EQ(m_renderer.drawCallCount(), 1);
    EXPECT_EQ(edges(true), (std::set<int>{0, 20, 270, 300}));
    EXPECT_EQ(edges(false), (std::set<int>{0, 15, 190, 200}));
    // Texture columns 50, 70, 120, 150 and rows (from the top) 40, 50, 85, 100.
    EXPECT_EQ(texels(true), (std::set<int>{50, 70, 120, 150}));
    EXPECT_EQ(texels(false), (std::set<int>{40, 50, 85, 100}));
}

TEST_F(NineSliceTest, BordersShrinkAlikeWhereTheTargetIsSmallerThanBoth) {
    // 25 wide for borders of 20 + 30: both at half; 50 high leaves the vertical borders whole.
    ASSERT_NE(loadView(R"(, "size": [25, 50])"), nullptr);
    EXPECT_EQ(edges(true), (std::set<int>{0, 10, 25}));
    EXPECT_EQ(edges(false), (std::set<int>{0, 15, 40, 50}));
}

TEST_F(NineSliceTest, AnImageAtItsOwnSizeIsOneQuad) {
    ASSERT_NE(loadView(""), nullptr);
    EXPECT_EQ(m_renderer.quads.size(), 1u);
}

TEST_F(NineSliceTest, InsetsOfTheWrongShapeRejectTheLayout) {
    for (const char* insets : {R"([1, 2, 3])", R"([1, 2, 3, -4])", R"("wide")", R"([1, 2, 3, "4"])"}) {
        EXPECT_EQ(loadView(R"(, "size": [300, 200])", insets), nullptr) << insets;
    }
}

} // namespace
