// Sheet frames come from a property list anyone can edit: a frame the atlas cannot hold is skipped, and
// NaN must fail the check as surely as a negative size (the wheel's radius comes from a frame's width).
#include "UiFixture.h"

namespace ui_test {
namespace {

class SheetFrameLimitsTest : public UiFixture {};

// Every case goes into one sheet, so the test also shows that bad frames do not take the good ones
// beside them down.
TEST_F(SheetFrameLimitsTest, FramesOutsideTheAtlasOrNotANumberAreSkipped) {
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        const char* width;
        const char* height;
        bool kept;
    };
    // The atlas is 64 x 32. "corner.png" ends exactly on both far edges (60 + 4 = 64, 28 + 4 = 32)
    // and is kept, while "too_wide.png" ends at 32 + 33 = 65, one pixel too far.
    const Case cases[] = {
        {"fits.png", "0", "0", "64", "32", true},
        {"corner.png", "60", "28", "4", "4", true},
        {"nan_width.png", "0", "0", "nan", "32", false},
        {"nan_height.png", "0", "0", "16", "nan", false},
        {"nan_x.png", "nan", "0", "16", "16", false},
        {"negative_x.png", "-8", "0", "16", "16", false},
        {"negative_y.png", "0", "-8", "16", "16", false},
        {"infinite.png", "0", "0", "inf", "16", false},
        {"negative_size.png", "10", "10", "-4", "4", false},
        {"under_a_pixel.png", "0", "0", "0.001", "0.001", false},
        {"too_wide.png", "32", "0", "33", "16", false},
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    // Values stay text so that "nan" and "inf" reach the reader as written; the fixture's
    // writeSheet takes whole numbers and could not express them.
    auto real = [](const char* key, const char* v) {
        return std::string("<key>") + key + "</key><real>" + v + "</real>";
    };
    for (const Case& c : cases) {
        xml += std::string("<key>") + c.name + "</key><dict>" + real("x", c.x) + real("y", c.y) +
               real("width", c.width) + real("height", c.height) + "</dict>";
    }
    xml += "</dict><key>metadata</key><dict><key>texture</key><string>atlas.png</string></dict></dict></"
           "plist>\n";
    writePng("res/atlas.png", 64, 32);
    writeFile("res/limits.plist", xml);

    // Capturing has to start before the sheet is loaded, since the messages looked for below are
    // logged by that call.
    rr::test::LogCapture log;
    // Loading succeeds as a whole although nine of the eleven frames are dropped.
    ASSERT_TRUE(rr::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/limits.plist"));
    for (const Case& c : cases) {
        EXPECT_EQ(rr::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.name) != nullptr, c.kept)
            << c.name;
        if (!c.kept) {
            EXPECT_TRUE(log.contains(c.name)) << c.name;
        }
    }
}

} // namespace
} // namespace ui_test
