/*
 * Runs particle systems under the director with a recording renderer, and checks how many
 * particles live, how they are drawn and that they repeat from a seed. Emitting fills a pool of
 * fixed capacity; each mainLoop call then ages the particles by one sixtieth of a second and
 * submits a quad for each live one. Tests read the live count from the system, and the quads and
 * draw calls of the latest frame from the renderer.
 */
#include "engine/scene/ParticleSystem.h"
#include "engine/base/Random.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <limits>

#include <vector>

using namespace rr;

namespace {

// Records the quads a frame hands the renderer, besides counting its draw calls.
class QuadRecorder : public NullRenderer {
public:
    void beginFrame() override {
        NullRenderer::beginFrame();
        // Keeps only the latest frame's quads; without this a test's count would add up over
        // frames.
        quads.clear();
    }
    void submitQuad(Texture* texture, const Quad& quad, float z, BlendMode blend) override {
        quads.push_back(quad);
        // Passes the quad on so that the base class goes on counting draw calls.
        NullRenderer::submitQuad(texture, quad, z, blend);
    }
    std::vector<Quad> quads;
};

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is a singleton shared by the tests in this process, so state from an
        // earlier test is cleared first.
        m_director->reset();
        m_director->setRenderer(&m_renderer);
        m_director->setFrameSize(960, 540);
        m_director->setDesignResolutionSize(960, 540);
        m_scene = Scene::create();
        m_director->runWithScene(m_scene);
        m_director->mainLoop(kFrame);
    }
    void TearDown() override {
        m_scene.reset();
        m_director->reset();
        // The renderer is a member of the fixture and dies with it, while the director lives on;
        // it must not keep the pointer.
        m_director->setRenderer(nullptr);
    }
    RefPtr<ParticleSystem> make(int capacity, uint64_t seed = 7) {
        RefPtr<ParticleSystem> system = ParticleSystem::create(m_frame.get(), capacity);
        system->seed(seed);
        // Without this the particles would not age, as the director's frame drives the system
        // through its update.
        system->scheduleUpdate();
        m_scene->addChild(system);
        return system;
    }
    static ParticleSystem::Emission burst() {
        ParticleSystem::Emission e;
        e.position = {480, 270};
        e.positionSpread = {100, 60};
        e.velocitySpread = {80, 80};
        // Half a second is 30 frames at kFrame, and there is no spread in it, so a burst dies as
        // one. The tests count frames against this.
        e.life = 0.5f;
        e.startSize = 10;
        e.endSize = 30;
        e.spin = 90;
        return e;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_director->mainLoop(kFrame);
        }
    }

    static constexpr double kFrame = 1.0 / 60.0;
    Director* m_director = Director::getInstance();
    QuadRecorder m_renderer;
    RefPtr<Scene> m_scene;
    // Must stay above m_frame, whose initialiser uses it: members are initialised in the order
    // they are declared.
    RefPtr<Texture> m_texture = Texture::create("<sheet>", 64, 64);
    RefPtr<SpriteFrame> m_frame = SpriteFrame::create(m_texture, Rect(0, 0, 32, 32));
};

TEST_F(ParticleSystemTest, AllLiveParticlesDrawInOneCall) {
    RefPtr<ParticleSystem> system = make(100);
    system->emit(burst(), 60);
    frames(1);
    EXPECT_EQ(system->liveCount(), 60);
    EXPECT_EQ(m_renderer.quads.size(), 60u);
    EXPECT_EQ(m_renderer.drawCallCount(), 1);
}

TEST_F(ParticleSystemTest, ParticlesDieAfterTheirLifeOnTheGameClock) {
    RefPtr<ParticleSystem> system = make(100);
    system->emit(burst(), 20);
    frames(29); // 0.48 s of a 0.5 s life
    EXPECT_EQ(system->liveCount(), 20);
    // Goes to frame 31 (0.517 s) rather than 30, where rounding of the summed time could decide
    // either way.
    frames(2);
    EXPECT_EQ(system->liveCount(), 0);
    frames(1);
    EXPECT_EQ(m_renderer.drawCallCount(), 0) << "an empty system draws nothing";
}

TEST_F(ParticleSystemTest, APoolOfFixedCapacityIsReusedBeyondIt) {
    RefPtr<ParticleSystem> system = make(16);
    // 70 particles in 10 frames (0.17 s), too short for any to die, so the pool of 16 is full from
    // the third burst and later ones must reuse slots.
    for (int i = 0; i < 10; ++i) {
        system->emit(burst(), 7);
        frames(1);
    }
    EXPECT_EQ(system->liveCount(), 16);
    EXPECT_EQ(system->capacity(), 16);
    float carry = 0;
    // 90 per second for half a frame is 90 * 0.5 / 60 = 0.75. The fraction is handed back in the
    // caller's carry for the next call.
    system->emitOverTime(burst(), 90, 0.5f / 60, carry); // 0.75 of a particle: none yet
    EXPECT_FLOAT_EQ(carry, 0.75f);
}

// A frame length from a damaged recording (not finite, negative, huge) emits nothing and leaves no carry;
// a huge rate fills the pool once rather than overwriting it millions of times.
TEST_F(ParticleSystemTest, AnInsaneFrameLengthOrRateEmitsNothingOrOnePoolFull) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float dt : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1.0f, 1e30f}) {
        RefPtr<ParticleSystem> system = make(16);
        // Starts above zero so that the check below shows the carry being cleared, not merely left
        // alone.
        float carry = 0.5f;
        system->emitOverTime(burst(), 90, dt, carry);
        EXPECT_EQ(system->liveCount(), 0) << dt;
        EXPECT_EQ(carry, 0.0f) << dt;
    }
    RefPtr<ParticleSystem> system = make(16);
    float carry = 0;
    // The product, 1.5e38, is far beyond the range of an int, so the count has to be limited
    // before it is converted.
    system->emitOverTime(burst(), 3e38f, 0.5f, carry);
    EXPECT_EQ(system->liveCount(), 16);
    EXPECT_EQ(carry, 0.0f);
}

// Two systems seeded alike move alike, and neither draws on the game's seeded generator.
TEST_F(ParticleSystemTest, EffectsRepeatAndLeaveTheGamesRandomSourceAlone) {
    Random::seed(42);
    // The first number the game's generator gives after seed 42, taken before any particles exist.
    const int expected = [] {
        Random::seed(42);
        return Random::next();
    }();
    // Back to the same start: if the particles drew even one number from this generator, the last
    // check would get a later one.
    Random::seed(42);
    std::vector<std::vector<Quad>> runs;
    for (int run = 0; run < 2; ++run) {
        RefPtr<ParticleSystem> system = make(50, 99);
        system->emit(burst(), 30);
        frames(10);
        // A copy, since the next frame clears the recorder. After 10 frames all 30 particles are
        // still alive.
        runs.push_back(m_renderer.quads);
        // Otherwise the second run would record the first system's quads as well.
        system->removeFromParent();
    }
    ASSERT_EQ(runs[0].size(), 30u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            // Exact comparison on purpose: equal seeds and equal frame steps give the same
            // arithmetic, so no tolerance is needed.
            EXPECT_EQ(runs[0][i].corners[k].x, runs[1][i].corners[k].x);
            EXPECT_EQ(runs[0][i].corners[k].y, runs[1][i].corners[k].y);
        }
    }
    EXPECT_EQ(Random::next(), expected);
}

} // namespace
