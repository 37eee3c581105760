/*
 * Checks that player settings come back valid from the store and reach the code that acts on them.
 * The text size sets the scale in LayoutReader, and the volumes set the levels that AudioUtil
 * hands to the audio backend. PlayerSettings keeps its values in memory beside the store, so a
 * change made directly in the store shows only after load().
 */
#include "state/PlayerSettings.h"

#include "StateTestSupport.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/ui/LayoutReader.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/SettingsKeys.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using Call = rr::RecordingAudio::Call;

class PlayerSettingsTest : public state_test::StoreFixture {
protected:
    void TearDown() override {
        DataUtil::resetStateForTesting();
        StoreFixture::TearDown();
    }
};

TEST_F(PlayerSettingsTest, VolumesStepByTenWithinNoneAndFull) {
    struct Case {
        int from;
        int steps;
        int expected;
    };
    // The start value is brought into range and down to a step before the steps are added: 55
    // counts as 50 and gives 60, -30 counts as 0 and gives 10, and 250 counts as 100 and gives 90.
    const Case cases[] = {{100, 1, 100}, {100, -1, 90}, {0, -1, 0},   {10, -1, 0},
                          {55, 1, 60},   {-30, 1, 10},  {250, -1, 90}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerSettings::steppedVolume(c.from, c.steps), c.expected) << c.from << " " << c.steps;
    }
}

// The settings go into the store under their keys and come back from a reopened file; stored values a
// hand could have written (out of range, not a step) come back as valid ones.
TEST_F(PlayerSettingsTest, SettingsSurviveAReopenedStoreAndBadValuesComeBackValid) {
    PlayerSettings::setEffectsVolume(30);
    PlayerSettings::setEngineVolume(0);
    PlayerSettings::setTextSize(PlayerSettings::TextSize::Large);
    PlayerSettings::setReducedMotion(true);
    PlayerSettings::setColourSafeFuel(true);
    PlayerSettings::setHaptics(false);
    const std::string path = store()->getPath();
    store()->close();
    PlayerSettings::resetForTesting();
    // The reset reaches LayoutReader too, so the large scale checked below must come from load().
    EXPECT_FLOAT_EQ(rr::ui::LayoutReader::textScale(), 1.0f);
    ASSERT_TRUE(store()->open(path));
    PlayerSettings::load();
    EXPECT_EQ(PlayerSettings::effectsVolume(), 30);
    EXPECT_EQ(PlayerSettings::engineVolume(), 0);
    EXPECT_EQ(PlayerSettings::textSize(), PlayerSettings::TextSize::Large);
    EXPECT_FLOAT_EQ(rr::ui::LayoutReader::textScale(), PlayerSettings::kLargeTextScale);
    // Enlarging stops at a ceiling: 16 grows to 20, 24 is held at the ceiling, and 36 keeps its
    // size instead of shrinking to it.
    EXPECT_EQ(rr::ui::LayoutReader::scaledFontSize(16), 20);
    EXPECT_EQ(rr::ui::LayoutReader::scaledFontSize(24), PlayerSettings::kLargeTextCeiling);
    EXPECT_EQ(rr::ui::LayoutReader::scaledFontSize(36), 36);
    EXPECT_TRUE(PlayerSettings::reducedMotion());
    EXPECT_TRUE(PlayerSettings::colourSafeFuel());
    EXPECT_FALSE(PlayerSettings::haptics());
    // The fallback passed here is true, so false proves that the value was really stored.
    EXPECT_FALSE(store()->getBoolForKey(kKeyHaptics, true));

    // Written past the setters, so load() has to repair them: 1000 is held to 100, 47 drops to the
    // step below it, and 7 names no text size and becomes Normal.
    store()->setIntegerForKey(kKeyEffectsVolume, 1000);
    store()->setIntegerForKey(kKeyEngineVolume, 47);
    store()->setIntegerForKey(kKeyTextSize, 7);
    PlayerSettings::load();
    EXPECT_EQ(PlayerSettings::effectsVolume(), 100);
    EXPECT_EQ(PlayerSettings::engineVolume(), 40);
    EXPECT_EQ(PlayerSettings::textSize(), PlayerSettings::TextSize::Normal);
}

// The sound switch stays "all off"; below it, the effects and the engine follow their own volumes.
TEST_F(PlayerSettingsTest, EffectsAndEngineFollowTheirVolumes) {
    auto owned = std::make_unique<rr::RecordingAudio>();
    // Audio::set() takes the ownership, so this plain pointer is good only until the backend is
    // replaced at the end of the test.
    rr::RecordingAudio* audio = owned.get();
    rr::Audio::set(std::move(owned));
    PlayerSettings::setEffectsVolume(40);
    PlayerSettings::setEngineVolume(50);
    AudioUtil::playSound("sound/button.mp3", false);
    AudioUtil::setLoopSound(1.0f, 0.4f);
    // The loop asks for 0.4 and the engine volume is 50, which gives 0.4 x 0.5 = 0.2. With the
    // effects volume of 40 it would be 0.16, so the check tells the two apart.
    EXPECT_EQ(audio->calls().back(), (Call{"effectVolume", "", 0.2f}));
    EXPECT_FLOAT_EQ(audio->loopVolume(), 0.2f);
    // True in this setting means sound off: the next effect must not reach the backend at all, not
    // even at volume 0.
    store()->setBoolForKey(kKeySoundSwitch, true);
    const size_t before = audio->calls().size();
    AudioUtil::playSound("sound/button.mp3", false);
    EXPECT_EQ(audio->calls().size(), before);
    rr::Audio::set(nullptr);
}

} // namespace
