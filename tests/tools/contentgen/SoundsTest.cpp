// The generated sounds' loudness as the game decodes them (EBU R128 momentary maximum): every effect and
// fanfare alike, the low-fuel warning softer, and a coin clearly over the engine as the game plays them.
#include "tools/contentgen/Sounds.h"
#include "game/EngineSound.h"
#include "tools/soundcheck/SoundFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The effects' playback volume (AudioUtil's 0.5) against the engine's at full throttle.
constexpr double kEffectVolume = 0.5;

double loudnessOf(const std::string& name) {
    const toolsound::Decoded d =
        toolsound::decodeWithMixer(std::string(RIDGERUN_CONTENT_DIR) + "/sound/" + name + ".mp3");
    EXPECT_TRUE(d.ok) << name << ": " << d.error;
    return d.ok ? toolsound::measure(d).loudness : -100;
}

TEST(GeneratedSoundsTest, EveryEffectAtACommonLoudness) {
    const double reference = loudnessOf("coin");
    for (const char* name : {"button", "crack", "pick_fuel", "coin", "task", "unlock", "finish"}) {
        EXPECT_NEAR(loudnessOf(name), reference, 1.0) << name;
    }
    const double warning = loudnessOf("warning");
    EXPECT_LT(warning, reference - 2.0) << "the low-fuel warning is softer";
    EXPECT_GT(warning, reference - 5.0) << "and still heard";
}

TEST(GeneratedSoundsTest, ACoinIsHeardOverTheEngine) {
    const double coin = loudnessOf("coin") + 20 * std::log10(kEffectVolume);
    const double engine = loudnessOf("engine") + 20 * std::log10(EngineSound::kVolumeOnThrottle);
    EXPECT_GE(coin - engine, 6.0) << "coin " << coin << " LUFS, engine " << engine << " LUFS as played";
}

} // namespace
