#include "engine/render/OffscreenFixture.h"
#include "game/GhostCar.h"
#include "game/MapLayer.h"

using namespace rr;
using namespace rr::test;

namespace {

constexpr Color4B kGrey{200, 200, 200, 255};
constexpr Color4B kYellow{255, 255, 0, 255};

// A colour faded once by the ghost's opacity over the grey behind it.
Color4B fadedOnce(const Color4B& c) {
    const int fade = GhostCar::kOpacity;
    auto mix = [fade](int a, int b) {
        return static_cast<uint8_t>((a * fade + b * (255 - fade) + 127) / 255);
    };
    return {mix(c.r, kGrey.r), mix(c.g, kGrey.g), mix(c.b, kGrey.b), 255};
}

} // namespace

// The ghost drawn through GL from a one-pose recording of flat-coloured parts over a grey ground: where
// the car's body covers the driver, and a wheel the body, the pixel is the front part's colour faded once,
// not a mix of both (the X-ray look of parts faded each on its own).
class GlGhostCarTest : public OffscreenFixture {};

TEST_F(GlGhostCarTest, ThePartInFrontIsAllThatShowsWhereTheGhostsPartsOverlap) {
    addSprite(solidPng("grey.png", kGrey, 8, 8), {480, 270})->setScale(130);
    // In pose order: the car's body, the rear and front wheels, the driver's body and head.
    const struct {
        const char* file;
        Color4B colour;
        Size size;
        Vec2 at;
    } parts[kPosePartCount] = {{"body.png", kRed, {80, 30}, {480, 270}},
                               {"rear.png", kBlue, {24, 24}, {450, 255}},
                               {"front.png", kBlue, {24, 24}, {510, 255}},
                               {"driver.png", kGreen, {20, 30}, {480, 290}},
                               {"head.png", kYellow, {16, 16}, {480, 310}}};
    RefPtr<Sprite> live[kPosePartCount];
    Sprite* partSprites[kPosePartCount] = {};
    RunRecording best;
    CarPose pose;
    for (int part = 0; part < kPosePartCount; ++part) {
        live[part] = Sprite::create(solidPng(parts[part].file, parts[part].colour,
                                             int(parts[part].size.width), int(parts[part].size.height)));
        ASSERT_NE(live[part], nullptr);
        partSprites[part] = live[part].get();
        pose.x[part] = parts[part].at.x / kPixelsPerMetre;
        pose.y[part] = parts[part].at.y / kPixelsPerMetre;
    }
    best.poses.push_back(pose);
    RefPtr<GhostCar> ghost = GhostCar::create(best, partSprites);
    ASSERT_NE(ghost, nullptr);
    m_scene->addChild(ghost.get());

    const Image image = drawFrame();

    const struct {
        const char* what;
        Vec2 at;
        Color4B expected;
    } probes[] = {{"the body alone", {480, 262}, fadedOnce(kRed)},
                  {"a wheel over the body", {452, 262}, fadedOnce(kBlue)},
                  {"a wheel alone", {510, 246}, fadedOnce(kBlue)},
                  {"the body over the driver", {480, 280}, fadedOnce(kRed)},
                  {"the driver over the head", {480, 303.5f}, fadedOnce(kGreen)},
                  {"the head alone", {480, 314}, fadedOnce(kYellow)},
                  {"beside the ghost", {560, 270}, kGrey}};
    for (const auto& probe : probes) {
        const Vec2 screen = director()->designToScreen(probe.at);
        const Color4B seen = image.at(static_cast<int>(screen.x), static_cast<int>(screen.y));
        EXPECT_TRUE(near(seen, probe.expected, 2))
            << probe.what << ": " << describe(seen) << " instead of " << describe(probe.expected);
    }
}
