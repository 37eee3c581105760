/*
 * Builds one scene twice, on two backends opened one after the other, and compares the two
 * screenshots. In the first pass the scene is built between beginOpen and finishOpen; in the
 * second, open completes before anything is built. Both passes go through startDirector,
 * buildScene and drawFrame in that order, sharing the backend and scene held by the fixture, and
 * closeBackend separates them.
 */
#include "OffscreenFixture.h"

#include "engine/ui/SolidPng.h"

namespace rr::test {
namespace {

// The first scene is built while the surface is still being made (beginOpen to finishOpen): its texts
// and pictures go to GL only once the surface is there. Drawn then, it must look exactly like the same
// scene built on a surface that was ready.
class SurfaceMadeMeanwhileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Overwrites any value already in the environment, and has to come before SDL starts its
        // video driver, which reads it then.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FileUtils::getInstance()->setResourceRoot(m_dir.path());
        FileUtils::getInstance()->setSearchPaths({});
        writePng(m_dir.file("red.png"), 40, 40, [](int, int) { return kRed; });
        m_options.headless = true;
        m_options.screenWidth = 960;
        m_options.screenHeight = 540;
        m_options.windowTitle = "ridgerun";
    }

    void TearDown() override {
        closeBackend();
        FileUtils::getInstance()->setResourceRoot("");
    }

    void startDirector() {
        director()->reset();
        director()->setRenderer(m_backend->renderer());
        director()->setFrameSize(960, 540);
        director()->setDesignResolutionSize(960, 540);
        m_scene = Scene::create();
        director()->runWithScene(m_scene);
    }

    // Scene, director and texture cache let go of their objects while the backend is still open,
    // and the backend goes last. Emptying the cache also keeps the first pass's textures out of
    // the second. TearDown calls this too, even when a test stopped before making a backend, hence
    // the null check.
    void closeBackend() {
        m_scene.reset();
        director()->reset();
        director()->setRenderer(nullptr);
        TextureCache::getInstance()->removeAllTextures();
        if (m_backend) {
            m_backend->close();
        }
        m_backend.reset();
    }

    RefPtr<ui::Text> addLabel(const std::string& text, int fontSize, Vec2 bottomLeft) {
        // The qualifier is needed: unqualified, the name would find this member instead of the
        // free function.
        return test::addLabel(m_scene.get(), text, fontSize, bottomLeft);
    }

    // Texts new, outlined, changed and gone, a picture file and a picture given as bytes.
    void buildScene() {
        addLabel("Distance 1234 m", 30, {100, 400});
        RefPtr<ui::Text> outlined = addLabel("Outlined", 36, {100, 300});
        outlined->enableOutline({0, 0, 255, 255}, 2);
        RefPtr<ui::Text> counter = addLabel("1", 28, {500, 400});
        counter->setString("12");
        counter->setString("12345");
        RefPtr<ui::Text> gone = addLabel("Gone before the surface came", 28, {500, 300});
        gone->removeFromParent();
        // The scene's reference went with removeFromParent and this drops the local one, in the
        // first pass before finishOpen has run.
        gone.reset();
        addLabel("Drawn where another text was", 28, {500, 200});
        RefPtr<Sprite> picture = Sprite::create("red.png");
        picture->setPosition(800, 100);
        m_scene->addChild(picture.get());
        RefPtr<Texture> made = Texture::create("<made>", 1, 1);
        // ASSERT_TRUE returns from the enclosing function, so buildScene must stay void; drawFrame
        // returns an Image and uses EXPECT_TRUE.
        ASSERT_TRUE(m_backend->renderer()->loadTexture(*made, ui::encodeSolidPng(16, 16, kGreen)));
        RefPtr<Sprite> fromBytes = Sprite::createWithTexture(made.get());
        fromBytes->setPosition(200, 100);
        m_scene->addChild(fromBytes.get());
    }

    Image drawFrame(const std::string& name) {
        director()->mainLoop(1.0 / 60.0);
        Image image;
        std::string path = m_dir.file(name);
        EXPECT_TRUE(m_backend->renderer()->saveScreenshot(path));
        EXPECT_TRUE(readPng(path, image));
        return image;
    }

    static Director* director() { return Director::getInstance(); }

    TempDirectory m_dir;
    RunOptions m_options;
    std::unique_ptr<PlatformBackend> m_backend;
    RefPtr<Scene> m_scene;
};

TEST_F(SurfaceMadeMeanwhileTest, SceneBuiltMeanwhileDrawsAsOneBuiltOnAReadySurface) {
    std::string error;
    m_backend = createSdlBackend(true);
    ASSERT_TRUE(m_backend->beginOpen(m_options, error)) << error;
    ASSERT_NE(m_backend->renderer(), nullptr);
    startDirector();
    buildScene();
    ASSERT_TRUE(m_backend->finishOpen(error)) << error;
    Image meanwhile = drawFrame("meanwhile.png");
    closeBackend();

    m_backend = createSdlBackend(true);
    ASSERT_TRUE(m_backend->open(m_options, error)) << error;
    startDirector();
    buildScene();
    Image ready = drawFrame("ready.png");

    // Equal sizes come first because the loop indexes both images by the length of one.
    ASSERT_EQ(meanwhile.width, ready.width);
    ASSERT_EQ(meanwhile.height, ready.height);
    int differing = 0;
    for (size_t i = 0; i < ready.pixels.size(); ++i) {
        differing += meanwhile.pixels[i] == ready.pixels[i] ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    // Something of every part was drawn: the texts, the red picture, the green one from bytes.
    EXPECT_GT(ready.countNot(kBlack, 100, 100, 400, 160), 100) << "the first text";
    // Design y runs up and image rows run down: a sprite at y 100 in a height of 540 is found at
    // row 540 - 100 = 440.
    EXPECT_TRUE(near(ready.at(800, 440), kRed)) << describe(ready.at(800, 440));
    EXPECT_TRUE(near(ready.at(200, 440), kGreen)) << describe(ready.at(200, 440));
}

} // namespace
} // namespace rr::test
