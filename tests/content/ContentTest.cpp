// Checks the assembled content tree: every file, frame, sound and language key the game names, the body
// shapes the physics library will be given, and the terrain files.
#include "engine/base/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FallbackFont.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/PictureDecodes.h"
#include "engine/render/gl/TextRasterizer.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "game/BodyShapeCache.h"
#include "game/GroundPicture.h"
#include "state/DesignTables.h"
#include "state/GameLanguage.h"
#include "state/ReadFileUtil.h"

#include "tools/soundcheck/SoundFigures.h"

#include <SDL.h>
#include <box2d/box2d.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Root of the content tree, fixed by the build; the paths in the tables below are relative to it.
const std::string kContent = RIDGERUN_CONTENT_DIR;

// Puts one integer into a printf pattern: numbered("res/bg%d.png", 3) gives "res/bg3.png". The
// buffer cuts a result off after 127 characters.
std::string numbered(const char* pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// Reads at most the first n bytes of a content file. A shorter file gives fewer bytes and one that
// cannot be opened gives none, so callers check the size before they index.
std::vector<unsigned char> head(const std::string& path, size_t n) {
    std::ifstream in(kContent + "/" + path, std::ios::binary);
    std::vector<unsigned char> bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    // gcount is what the last read really delivered; without the trim a short file would look
    // padded with zeros.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The caller makes sure that at + 3 lies inside the vector. Each byte is widened before its shift,
// so a high top byte does not overflow a signed int. The bytes 00 00 03 C0 give 960.
uint32_t bigEndian(const std::vector<unsigned char>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Width and height from the PNG header, or (0, 0) when the file is no PNG.
std::pair<int, int> pngSize(const std::string& path) {
    // These 24 bytes are the 8-byte signature, the length and type of the IHDR chunk, and then the
    // width at offset 16 and the height at offset 20.
    std::vector<unsigned char> b = head(path, 24);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 24 || !std::equal(signature, signature + 8, b.begin())) {
        return {0, 0};
    }
    return {static_cast<int>(bigEndian(b, 16)), static_cast<int>(bigEndian(b, 20))};
}

// A picture that is a file of its own rather than a frame in an atlas, with the exact pixel size
// it must have.
struct PlainPicture {
    std::string path;
    int width, height;
};

// Three fixed pictures and three more for each of the six maps, 21 in all.
std::vector<PlainPicture> plainPictures() {
    std::vector<PlainPicture> out{
        {"res/menu_bg.png", 960, 540}, {"res/select_dot.png", 25, 25}, {"res/unselect_dot.png", 25, 25}};
    for (int n = 1; n <= 6; ++n) {
        out.push_back({numbered("res/bg%d.png", n), 960, 540});
        out.push_back({numbered("scence/terrain%d.png", n), 512, 512});
        out.push_back({numbered("scence/surface%d.png", n), 128, 32});
    }
    return out;
}

// Files that are only checked for being readable and not empty; other tests look into some of
// them.
std::vector<std::string> otherFiles() {
    std::vector<std::string> out{"physics/physics.plist",
                                 "physics/car_images.plist",
                                 "physics/car_images.png",
                                 "res/ui.plist",
                                 "res/ui.png",
                                 "res/game.plist",
                                 "res/game.png",
                                 "fonts/DejaVuSans.ttf",
                                 "fonts/DejaVuSans-Bold.ttf",
                                 "fonts/wqy-microhei.ttc",
                                 "fonts/Comfortaa-Bold.ttf",
                                 "fonts/Comfortaa-OFL.txt",
                                 "fonts/NotoSansCJK-copyright.txt"};
    for (int n = 1; n <= 6; ++n) {
        out.push_back(numbered("scence/scence%d.json", n));
    }
    // Taken from the game's own language table, so a language added there is covered here without
    // an edit. A font shared by two languages is just checked twice.
    for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd(); ++language) {
        out.push_back(language->file);
        out.push_back(language->fallbackFont);
    }
    return out;
}

// A frame the game asks for by name, and the sheet meant to supply it.
struct Frame {
    std::string sheet, name;
    int width, height; // 0: any size
};

// The frame test also takes the sheets it loads from this list, so a new sheet is covered there
// once a frame here names it.
std::vector<Frame> frames() {
    const std::string ui = "res/ui.plist", game = "res/game.plist", cars = "physics/car_images.plist",
                      carEffects = "physics/car_effects.plist";
    std::vector<Frame> out{
        {ui, "btn_green.png", 220, 80},        {ui, "btn_orange.png", 220, 80},
        {ui, "btn_blue.png", 220, 80},         {ui, "btn_red.png", 220, 80},
        {ui, "btn_grey.png", 220, 80},         {ui, "btn_reward.png", 220, 80},
        {ui, "btn_round.png", 84, 84},         {ui, "btn_back.png", 84, 84},
        {game, "btn_pause.png", 84, 84},       {ui, "sound_on.png", 84, 84},
        {ui, "sound_off.png", 84, 84},         {ui, "btn_rate.png", 84, 84},
        {ui, "panel_coin.png", 220, 60},       {ui, "coin_icon.png", 48, 48},
        {ui, "panel_dialog.png", 620, 380},    {ui, "panel_page.png", 420, 280},
        {ui, "lock_cover.png", 420, 280},      {ui, "title_bar.png", 520, 84},
        {ui, "upgrade_engine.png", 130, 130},  {ui, "upgrade_tires.png", 130, 130},
        {ui, "upgrade_tank.png", 130, 130},    {ui, "upgrade_suspension.png", 130, 130},
        {ui, "level_on.png", 24, 24},          {ui, "level_off.png", 24, 24},
        {ui, "panel_upgrade.png", 300, 360},   {ui, "panel_result.png", 640, 420},
        {game, "fuel_canister.png", 48, 56},   {cars, "station_start.png", 0, 0},
        {cars, "station_end.png", 0, 0},       {carEffects, "car_puff.png", 32, 32},
        {carEffects, "car_spark.png", 24, 24}, {game, "btn_gas.png", 150, 190},
        {game, "btn_brake.png", 150, 190},     {game, "fuel_bar_bg.png", 300, 34},
        {game, "fuel_bar.png", 292, 26},       {game, "fuel_warning.png", 64, 64},
        {game, "fuel_icon.png", 0, 0},         {game, "hud_panel.png", 260, 56},
        {game, "fx_puff.png", 32, 32},         {game, "fx_spark.png", 24, 24},
        {game, "fx_confetti.png", 14, 9},      {cars, "driver_body.png", 0, 0},
        {cars, "driver_head.png", 0, 0},
    };
    for (int n = 1; n <= 4; ++n) {
        out.push_back({game, numbered("coin_%d.png", n), 44, 44});
    }
    for (int n = 1; n <= 5; ++n) {
        out.push_back({game, numbered("anim_coin_%d.png", n), 0, 0});
    }
    for (int n = 1; n <= 6; ++n) {
        out.push_back({game, numbered("map%d.png", n), 400, 220});
    }
    // Sizes are left open for the cars: the wheel and car picture tests below work with whatever
    // size the sheet gives.
    for (int n = 1; n <= 3; ++n) {
        out.push_back({cars, numbered("car%d.png", n), 0, 0});
        out.push_back({cars, numbered("box2d_car%d.png", n), 0, 0});
        out.push_back({cars, numbered("wheel%d.png", n), 0, 0});
    }
    return out;
}

// The engine sound is the one loop among these, and the decoding test holds it to limits of its
// own.
const char* const kSounds[] = {"sound/button.mp3", "sound/engine.mp3",    "sound/warning.mp3",
                               "sound/crack.mp3",  "sound/pick_fuel.mp3", "sound/coin.mp3",
                               "sound/task.mp3",   "sound/unlock.mp3",    "sound/finish.mp3"};

// The keys are compared letter by letter with those in the language files, so a key renamed in one
// place has to be renamed in the other.
std::vector<std::string> languageKeys() {
    std::vector<std::string> keys{"go",
                                  "colon",
                                  "replay",
                                  "replay_matches",
                                  "replay_differs",
                                  "tap_to_leave",
                                  "select_map",
                                  "select_car",
                                  "upgrade_car",
                                  "paused",
                                  "turn_your_phone",
                                  "best",
                                  "cost",
                                  "coin",
                                  "m",
                                  "unlock_map",
                                  "unlock",
                                  "reach",
                                  "reward",
                                  "distance",
                                  "best_distance",
                                  "touch_continue",
                                  "out_of_fule",
                                  "complete_map",
                                  "driver_down",
                                  "upgrade_engine",
                                  "upgrade_engine_desc",
                                  "upgrade_tires",
                                  "upgrade_tires_desc",
                                  "upgrade_tank",
                                  "upgrade_tank_desc",
                                  "upgrade_suspension",
                                  "upgrade_suspension_desc",
                                  "level",
                                  "ok",
                                  "cancel",
                                  "exit_title",
                                  "not_enough_coin",
                                  "rate_title",
                                  "rate_content",
                                  "reward_title",
                                  "reward_content1",
                                  "reward_content2",
                                  "reward_rate",
                                  "reward_icon"};
    for (int n = 1; n <= 6; ++n) {
        keys.push_back(numbered("map%d", n));
    }
    for (int n = 1; n <= 3; ++n) {
        keys.push_back(numbered("car%d", n));
    }
    return keys;
}

// Points the engine's singletons at the content tree for each test. They outlive the fixture, so
// whatever a test loads into them has to be cleared again, or the next test could pass on
// leftovers.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        rr::FileUtils::getInstance()->setResourceRoot(kContent);
        rr::FileUtils::getInstance()->setSearchPaths({"res", "physics"});
        // the texture cache learns atlas sizes through the renderer
        rr::Director::getInstance()->setRenderer(&m_renderer);
    }
    void TearDown() override {
        // The frames go while the renderer is still set. The director then gives up its pointer,
        // which would dangle once the fixture and its m_renderer are destroyed.
        rr::SpriteFrameCache::getInstance()->removeAll();
        rr::Director::getInstance()->setRenderer(nullptr);
    }

    rr::NullRenderer m_renderer;
};

TEST_F(ContentTest, EveryPlainPictureIsAPngOfItsSize) {
    for (const PlainPicture& p : plainPictures()) {
        // pngSize gives (0, 0) for an unreadable file or one that is no PNG, so those fail in the
        // same comparison as a wrong size.
        EXPECT_EQ(pngSize(p.path), std::make_pair(p.width, p.height)) << p.path;
    }
}

TEST_F(ContentTest, EveryOtherFileExists) {
    for (const std::string& path : otherFiles()) {
        EXPECT_FALSE(head(path, 16).empty()) << path;
    }
}

TEST_F(ContentTest, EveryNamedFrameIsInItsSheetWithItsSize) {
    rr::SpriteFrameCache* cache = rr::SpriteFrameCache::getInstance();
    // Starts from an empty cache, so a frame can only come from the sheets loaded below.
    cache->removeAll();
    for (const Frame& f : frames()) {
        // A sheet comes up once for each of its frames, so loading it again has to succeed as
        // well.
        ASSERT_TRUE(cache->addSpriteFramesWithFile(f.sheet)) << f.sheet;
    }
    for (const Frame& f : frames()) {
        rr::SpriteFrame* frame = cache->getSpriteFrameByName(f.name);
        ASSERT_NE(frame, nullptr) << f.name << " in " << f.sheet;
        // A width of 0 in the table leaves only the frame's presence to be checked.
        if (f.width > 0) {
            EXPECT_EQ(frame->getRect().size.width, f.width) << f.name;
            EXPECT_EQ(frame->getRect().size.height, f.height) << f.name;
        }
    }
    cache->removeAll();
}

// Works on the raw rectangles of the plist instead of the frame cache: first each one against the
// size of the atlas, then each pair within the sheet against each other.
TEST_F(ContentTest, FramesLieInsideTheirAtlasWithoutOverlapping) {
    for (const char* sheet :
         {"res/ui.plist", "res/game.plist", "physics/car_images.plist", "physics/car_effects.plist"}) {
        rr::ValueMap plist = rr::FileUtils::getInstance()->getValueMapFromFile(sheet);
        // Keeps the slash, so "res/ui.plist" gives "res/"; the texture is expected in the same
        // folder as its plist.
        const std::string folder = std::string(sheet).substr(0, std::string(sheet).rfind('/') + 1);
        const std::string texture = plist["metadata"].asValueMap().count("texture")
                                        ? plist["metadata"].asValueMap().at("texture").asString()
                                        : "";
        auto [atlasW, atlasH] = pngSize(folder + texture);
        // Stops here when the atlas is unreadable, as every frame would then be reported as lying
        // outside it.
        ASSERT_GT(atlasW, 0) << sheet;
        std::vector<std::pair<std::string, std::array<int, 4>>> rects;
        for (const auto& [name, value] : plist["frames"].asValueMap()) {
            const rr::ValueMap& r = value.asValueMap();
            std::array<int, 4> box{r.at("x").asInt(), r.at("y").asInt(), r.at("width").asInt(),
                                   r.at("height").asInt()};
            // A frame may touch the border: x 28 with width 100 just fits an atlas 128 wide, while
            // x 29 does not. Empty frames fail.
            EXPECT_TRUE(box[0] >= 0 && box[1] >= 0 && box[2] > 0 && box[3] > 0 && box[0] + box[2] <= atlasW &&
                        box[1] + box[3] <= atlasH)
                << name << " in " << sheet;
            rects.emplace_back(name, box);
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            // Starting after i compares each pair once and no rectangle with itself.
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const auto& a = rects[i].second;
                const auto& b = rects[j].second;
                // Two rectangles are apart when, on either axis, one ends at or before the start
                // of the other. Shared edges are fine: a frame at x 0 with width 84 and another at
                // x 84 do not overlap.
                bool apart =
                    a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1];
                EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first << " in " << sheet;
            }
        }
    }
}

TEST_F(ContentTest, EverySoundIsAnMp3) {
    for (const char* sound : kSounds) {
        std::vector<unsigned char> b = head(sound, 4);
        // Has to be fatal, because the lines below index the first three bytes.
        ASSERT_EQ(b.size(), 4u) << sound;
        bool id3 = b[0] == 'I' && b[1] == 'D' && b[2] == '3';
        // Without an ID3 tag the file must begin with a frame header, whose sync is eleven set
        // bits: the whole first byte and the top three bits of the second. FF FB passes, since FB
        // & E0 is E0.
        bool frameSync = b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || frameSync) << sound;
    }
}

// Every sound as the game decodes it (SDL_mixer, libmpg123 behind it): it starts at once and ends without
// a click; the engine loop is exactly its 4.8 s, with neither silence nor a step where it joins itself.
TEST_F(ContentTest, EverySoundDecodesCleanAsTheGameHearsIt) {
    for (const char* sound : kSounds) {
        const toolsound::Decoded decoded = toolsound::decodeWithMixer(std::string(kContent) + "/" + sound);
        // The figures below mean nothing for a sound that did not decode, so the test stops with
        // the decoder's message.
        ASSERT_TRUE(decoded.ok) << sound << ": " << decoded.error;
        const toolsound::SoundFigures f = toolsound::measure(decoded);
        EXPECT_LE(f.leadMs, 5.0) << sound;
        if (std::string(sound) != "sound/engine.mp3") {
            // In amplitude, -40 dB is a hundredth.
            EXPECT_LE(f.endPeakDb, -40.0) << sound << ": ends with a click";
        } else {
            // A loop does not end: its tail runs on into its head.
            EXPECT_EQ(f.frames, static_cast<size_t>(4.8 * decoded.rate)) << "the loop is sample-exact";
            // Silence at either end would be heard as a gap on each pass, so the loop gets none of
            // the 5 ms allowed above.
            EXPECT_EQ(f.leadMs, 0.0);
            EXPECT_EQ(f.trailMs, 0.0);
            EXPECT_LT(f.seamStep, 0.5) << "the seam is no sharper than half the sound's sharpest edge";
            EXPECT_GT(f.highShare, 0.5) << "most of the engine above 500 Hz, where a phone plays it";
        }
    }
}

// Bare names: the glyph test puts "res/" before and ".csb" after each.
const char* const kLayouts[] = {"CarNode",        "DialogScene",    "GameScene",   "MapNode",
                                "OverScene",      "PauseScene",     "RewardScene", "SelectCarScene",
                                "SelectMapScene", "UpgradeCarScene"};
// The language texts are tried in these faces only, so a face newly used by a layout has to be
// added here to be covered.
const char* const kFaces[] = {"fonts/Comfortaa-Bold.ttf", "fonts/DejaVuSans.ttf",
                              "fonts/DejaVuSans-Bold.ttf"};

// Every text a layout names with the font it names ("" for the default one).
void collectLayoutTexts(const rapidjson::Value& widget,
                        std::vector<std::pair<std::string, std::string>>& out) {
    // A key that is absent or holds no string reads as empty, so widgets without text are passed
    // over. The widget itself must be a JSON object, since rapidjson asserts on HasMember for any
    // other type.
    auto member = [&widget](const char* key) {
        return widget.HasMember(key) && widget[key].IsString() ? std::string(widget[key].GetString()) : "";
    };
    if (!member("text").empty()) {
        out.emplace_back(member("text"), member("fontName"));
    }
    if (!member("title").empty()) {
        out.emplace_back(member("title"), member("titleFontName"));
    }
    // Children follow their parent, depth first, so out keeps the order of the layout.
    if (widget.HasMember("children") && widget["children"].IsArray()) {
        for (const rapidjson::Value& child : widget["children"].GetArray()) {
            collectLayoutTexts(child, out);
        }
    }
}

// Turns the missing characters into readable text for the failure message: 0x20AC and 0x41 give "
// U+20AC U+0041". No codes give an empty string, which is what the glyph test compares with.
std::string codepoints(const std::vector<uint32_t>& codes) {
    std::string out;
    for (uint32_t code : codes) {
        out += numbered(" U+%04X", static_cast<int>(code));
    }
    return out;
}

// Each language's texts may go to any label, so each must render in every face the layouts use, with
// that language's fallback font filling in per glyph; a layout's own texts must render in the face it
// names, whatever the language.
TEST_F(ContentTest, EveryTextRendersWithoutAMissingGlyph) {
    rr::TextRasterizer rasterizer;
    for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd(); ++language) {
        // The fallback is global, so it has to be set before any glyph of this language is looked
        // up, and it stays in force for the layouts below.
        rr::FallbackFont::set(language->fallbackFont);
        for (const auto& [key, value] : rr::FileUtils::getInstance()->getValueMapFromFile(language->file)) {
            for (const char* face : kFaces) {
                EXPECT_EQ(codepoints(rasterizer.missingGlyphs(value.asString(), face)), "")
                    << key << " in " << language->file << " with " << face;
            }
        }
        // The layouts are gone through again for each language, because the fallback font that
        // fills their gaps changes with it.
        for (const char* layout : kLayouts) {
            std::string path = std::string("res/") + layout + ".csb";
            rapidjson::Document doc;
            // Despite its extension the layout is read as JSON text. Parse copies the strings into
            // the document, so the temporary string may go away after this line.
            doc.Parse(rr::FileUtils::getInstance()->getStringFromFile(path).c_str());
            // Fatal, because the root of a document that failed to parse cannot be read.
            ASSERT_FALSE(doc.HasParseError()) << path;
            std::vector<std::pair<std::string, std::string>> texts;
            collectLayoutTexts(doc["root"], texts);
            for (const auto& [text, face] : texts) {
                EXPECT_EQ(codepoints(rasterizer.missingGlyphs(text, face)), "")
                    << text << " in " << path << " with [" << face << "] in " << language->code;
            }
        }
    }
    // Takes back the last language's font, which would otherwise stay set for later tests.
    rr::FallbackFont::set("");
}

// Every language has every key the game asks for, and no key English lacks (a misspelt key would be a
// text that never shows).
TEST_F(ContentTest, EveryLanguageHasEveryKey) {
    const rr::ValueMap english = rr::FileUtils::getInstance()->getValueMapFromFile("lg/en.plist");
    for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd(); ++language) {
        const char* file = language->file;
        rr::ValueMap dict = rr::FileUtils::getInstance()->getValueMapFromFile(file);
        for (const std::string& key : languageKeys()) {
            auto it = dict.find(key);
            // Fatal, because the next line dereferences the iterator.
            ASSERT_NE(it, dict.end()) << key << " in " << file;
            EXPECT_FALSE(it->second.asString().empty()) << key << " in " << file;
        }
        // With the loop above, this bounds each file from both sides: it holds at least the keys
        // of languageKeys() and at most those of English.
        for (const auto& [key, value] : dict) {
            EXPECT_EQ(english.count(key), 1u) << key << " in " << file << " is not in lg/en.plist";
        }
    }
}

// A half-width colon in a text is always followed by a space (or ends a line), so a label and the number
// after it never run together; the full-width colon of Chinese and Japanese carries its own room.
TEST_F(ContentTest, EveryColonInALanguageFileHasASpaceAfterIt) {
    for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd(); ++language) {
        for (const auto& [key, value] : rr::FileUtils::getInstance()->getValueMapFromFile(language->file)) {
            const std::string text = value.asString();
            // The search for a single ASCII byte does not hit the full-width colon, whose UTF-8
            // form EF BC 9A contains no 3A byte.
            for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) {
                // "Coin: 5" passes and "Coin:5" fails. A colon as the very last character fails
                // too: a line end here means a newline that follows it.
                EXPECT_TRUE(at + 1 < text.size() && (text[at + 1] == ' ' || text[at + 1] == '\n'))
                    << key << " in " << language->file << ": \"" << text << "\"";
            }
        }
    }
}

// The reward text is used as a printf format with three integers: exactly three %d and no other
// conversion, or the formatting reads arguments that are not there.
TEST_F(ContentTest, RewardFormatHoldsExactlyThreeIntegers) {
    for (const GameLanguage* language = gameLanguagesBegin(); language != gameLanguagesEnd(); ++language) {
        const char* file = language->file;
        std::string text =
            rr::FileUtils::getInstance()->getValueMapFromFile(file)["reward_content1"].asString();
        int integers = 0, others = 0;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            // Only a bare %d counts as an integer. A conversion with a width, such as %2d, lands
            // in others, and so does %%.
            if (text[i] == '%') {
                (text[i + 1] == 'd' ? integers : others)++;
                // Skips the character just judged, so the second sign of a %% does not start
                // another conversion.
                ++i;
            }
        }
        EXPECT_EQ(integers, 3) << file;
        EXPECT_EQ(others, 0) << file;
    }
}

// One polygon of a body's fixtures. A body made of several gives several entries with the same
// shape name.
struct Polygon {
    std::string shape;
    std::vector<b2Vec2> points; // pixels
};

// Reads the plist's notation for a point: "{12.5,-3}" gives x 12.5 and y -3. It is true only when
// both numbers were read.
bool parsePoint(const std::string& text, b2Vec2& p) {
    return std::sscanf(text.c_str(), "{%f,%f}", &p.x, &p.y) == 2;
}

// Flattens bodies, their fixtures and the polygons of those into one list. The points keep their
// order in the file, which the test for counter-clockwise winding depends on.
std::vector<Polygon> polygonsOf(const rr::ValueMap& bodies) {
    std::vector<Polygon> out;
    for (const auto& [name, body] : bodies) {
        for (const rr::Value& fixture : body.asValueMap().at("fixtures").asValueVector()) {
            const rr::ValueMap& f = fixture.asValueMap();
            // A fixture without polygons has nothing to add here and is no error.
            if (!f.count("polygons")) {
                continue;
            }
            for (const rr::Value& polygon : f.at("polygons").asValueVector()) {
                Polygon p{name, {}};
                for (const rr::Value& point : polygon.asValueVector()) {
                    b2Vec2 v;
                    EXPECT_TRUE(parsePoint(point.asString(), v)) << name << ": " << point.asString();
                    p.points.push_back(v);
                }
                out.push_back(p);
            }
        }
    }
    return out;
}

// Reads the plist anew at each call and returns the map by value, so nothing is shared between
// tests.
rr::ValueMap bodies() {
    return rr::FileUtils::getInstance()->getValueMapFromFile("physics/physics.plist")["bodies"].asValueMap();
}

// The bodies that must exist by name; physics.plist may hold others, and the polygon test covers
// those as well.
std::vector<std::string> shapeNames() {
    return {"box2d_car1", "box2d_car2", "box2d_car3", "driver_body", "driver_head"};
}

TEST_F(ContentTest, PolygonsAreConvexCounterClockwiseAndSmallEnough) {
    std::vector<Polygon> polygons = polygonsOf(bodies());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(polygons.empty());
    for (const Polygon& p : polygons) {
        const size_t n = p.points.size();
        ASSERT_GE(n, 3u) << p.shape;
        // Eight is Box2D's default limit for the vertices of one polygon.
        ASSERT_LE(n, 8u) << p.shape;
        for (size_t i = 0; i < n; ++i) {
            // Three points in a row, wrapping round at the end: with n = 4, i = 3 takes points 3,
            // 0 and 1, so each corner and each edge is checked once.
            b2Vec2 a = p.points[i], b = p.points[(i + 1) % n], c = p.points[(i + 2) % n];
            EXPECT_GT((b - a).Length(), 1.0f) << p.shape << ": near-coincident points";
            // The cross product of two successive edges is positive for a left turn: (10, 0)
            // followed by (0, 10) gives 100. Asking for more than 1 also rules out three points in
            // a line, which give 0.
            EXPECT_GT(b2Cross(b - a, c - b), 1.0f) << p.shape << ": not strictly convex counter-clockwise";
        }
        std::vector<b2Vec2> metres;
        for (b2Vec2 v : p.points) {
            // 32 pixels make a metre, so an edge of 64 pixels becomes 2. The game's own check runs
            // on these scaled points, since its answer may depend on their size.
            metres.push_back(b2Vec2(v.x / 32, v.y / 32));
        }
        EXPECT_TRUE(BodyShapeCache::isValidPolygon(metres)) << p.shape;
    }
}

TEST_F(ContentTest, EveryShapeLoadsIntoABodyWithMass) {
    for (const std::string& name : shapeNames()) {
        // Looks in the plist first, so a body that is absent is reported by name before anything
        // is loaded.
        ASSERT_TRUE(bodies().count(name)) << name;
    }
    BodyShapeCache* cache = BodyShapeCache::getInstance();
    // The shape cache is a singleton, so shapes left by an earlier test could hide a failed load.
    cache->removeAllShapes();
    ASSERT_TRUE(cache->addShapesWithFile("physics/physics.plist"));
    b2World world(b2Vec2(0, -14));
    for (const std::string& name : shapeNames()) {
        b2BodyDef def;
        // In Box2D only a dynamic body takes mass from its fixtures; a static one reports 0 and
        // would fail the check below.
        def.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&def);
        ASSERT_TRUE(cache->addFixturesToBody(body, name)) << name;
        EXPECT_GT(body->GetMass(), 0.0f) << name;
        rr::Vec2 anchor = cache->anchorPointForShape(name);
        // The anchor is a fraction of the picture's size, so both parts must lie between 0 and 1.
        EXPECT_TRUE(anchor.x >= 0 && anchor.x <= 1 && anchor.y >= 0 && anchor.y <= 1) << name;
    }
    cache->removeAllShapes();
}

// The largest y over all polygons of the shape, in pixels, with y pointing up. A shape without
// polygons gives -1e9.
float highestPoint(const std::string& shape) {
    float top = -1e9f;
    for (const Polygon& p : polygonsOf(bodies())) {
        if (p.shape == shape) {
            for (b2Vec2 v : p.points) {
                top = std::max(top, v.y);
            }
        }
    }
    return top;
}

// The counterpart of highestPoint: the smallest y, or 1e9 when the shape has no polygons.
float lowestPoint(const std::string& shape) {
    float bottom = 1e9f;
    for (const Polygon& p : polygonsOf(bodies())) {
        if (p.shape == shape) {
            for (b2Vec2 v : p.points) {
                bottom = std::min(bottom, v.y);
            }
        }
    }
    return bottom;
}

// A car on its roof must rest on the driver's head (that ends the run), and a car on its wheels must
// rest on its wheels, not on its body.
TEST_F(ContentTest, CarShapesLeaveTheHeadOnTopAndTheWheelsBelow) {
    rr::SpriteFrameCache* frames = rr::SpriteFrameCache::getInstance();
    frames->removeAll();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("physics/car_images.plist"));
    rr::SpriteFrame* head = frames->getSpriteFrameByName("driver_head.png");
    ASSERT_NE(head, nullptr);
    for (int car = 1; car <= 3; ++car) {
        const std::string shape = numbered("box2d_car%d", car);
        // Cars are numbered from 1 in the file names, while the design tables count from 0, hence
        // car - 1 below.
        rr::SpriteFrame* wheel = frames->getSpriteFrameByName(numbered("wheel%d.png", car));
        ASSERT_NE(wheel, nullptr);
        // The wheel counts as a circle as wide as its picture.
        float wheelRadius = wheel->getRect().size.width / 2;
        // The table gives the head's centre, so half the picture's height leads to its top, less a
        // margin of 2 pixels. A centre at 60 and a picture 40 high give 78. The comparison holds
        // only while the tables and the polygon points share one origin.
        float headTop = arrDriverHead[car - 1].y + head->getRect().size.height / 2 - 2;
        EXPECT_GT(headTop, highestPoint(shape)) << shape;
        // The lower of the two wheels decides; its centre less the radius is where the wheel meets
        // the ground.
        float wheelBottom = std::min(arrCarWheelRear[car - 1].y, arrCarWheelFront[car - 1].y) - wheelRadius;
        // Keeps more than 10 pixels between the lowest point of the body and the bottom of the
        // wheels.
        EXPECT_GT(lowestPoint(shape), wheelBottom + 10) << shape;
    }
    frames->removeAll();
}

// The car picture is the sprite that the anchor places at the car's position: the wheel centres of the
// design tables must fall inside it, near its bottom.
TEST_F(ContentTest, WheelCentresFallInsideTheCarPicture) {
    rr::SpriteFrameCache* frames = rr::SpriteFrameCache::getInstance();
    frames->removeAll();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("physics/car_images.plist"));
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    ASSERT_TRUE(shapes->addShapesWithFile("physics/physics.plist"));
    for (int car = 1; car <= 3; ++car) {
        rr::SpriteFrame* picture = frames->getSpriteFrameByName(numbered("box2d_car%d.png", car));
        ASSERT_NE(picture, nullptr);
        rr::Size size = picture->getRect().size;
        rr::Vec2 anchor = shapes->anchorPointForShape(numbered("box2d_car%d", car));
        for (rr::Vec2 wheel : {arrCarWheelRear[car - 1], arrCarWheelFront[car - 1]}) {
            // Anchor times size is the car's position measured from the picture's lower left
            // corner, and the table's wheel offset is added to it. With a picture 200 wide, an
            // anchor of 0.5 and a wheel at -60, x is 40.
            float x = anchor.x * size.width + wheel.x, y = anchor.y * size.height + wheel.y;
            EXPECT_TRUE(x > 0 && x < size.width) << "car " << car;
            // Looser than for x: the centre may lie up to a fifth of the height below the picture,
            // but has to stay under its middle.
            EXPECT_TRUE(y > -size.height * 0.2f && y < size.height * 0.5f) << "car " << car;
        }
    }
    frames->removeAll();
    shapes->removeAllShapes();
}

// The steepest slope a map may have, in degrees.
struct TerrainLimits {
    int map;
    double maxSlopeDegrees;
};

// The steepest angle along the curve through the key points, uphill or downhill. It divides by the
// distance in x, so x must grow from point to point; fewer than two points give 0.
double steepest(const std::vector<std::pair<int, int>>& points) {
    double worst = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        // A half-cosine rising dy over dx has a greatest slope of pi / 2 times dy / dx. A rise of
        // 100 over 400 gives 0.39, about 21.4 degrees, where a straight line would have 14.
        double dx = points[i].first - points[i - 1].first, dy = points[i].second - points[i - 1].second;
        // the half-cosine between key points is steepest in its middle
        worst = std::max(worst, std::atan(M_PI / 2 * std::fabs(dy) / dx) * 180 / M_PI);
    }
    return worst;
}

TEST_F(ContentTest, TerrainRunsFromLeftOfZeroBeyondTheRightWall) {
    double previousSlope = 0;
    for (TerrainLimits limits : {TerrainLimits{1, 25}, {2, 30}, {3, 34}, {4, 37}, {5, 40}, {6, 42}}) {
        std::vector<std::pair<int, int>> points = ReadFileUtil::readMapPointsData(limits.map);
        ASSERT_GE(points.size(), 20u) << "map " << limits.map;
        // Both are in pixels. Map 1 has its wall at 1580 * 32 = 50560 and its station at 50100;
        // the formulas keep the station 460 pixels before the wall on every map.
        const int wall = (500 * limits.map + 1080) * 32, station = 16000 * limits.map + 34100;
        EXPECT_LT(points.front().first, -120) << "map " << limits.map;
        // The ground has to go on for over 2000 pixels past the wall, so on map 1 the last key
        // point lies beyond 52560.
        EXPECT_GT(points.back().first, wall + 2000) << "map " << limits.map;
        for (size_t i = 0; i < points.size(); ++i) {
            auto [x, y] = points[i];
            EXPECT_TRUE(y >= 40 && y <= 700) << "map " << limits.map << " y " << y;
            if (i > 0) {
                int dx = x - points[i - 1].first;
                // The lower bound also keeps dx positive, which steepest() needs for its division.
                EXPECT_TRUE(dx >= 200 && dx <= 800) << "map " << limits.map << " x " << x;
            }
            // Covers everything up to x 700 and 800 pixels on both sides of the station, which on
            // map 1 is 49300 to 50900.
            if (x <= 700 || std::abs(x - station) <= 800) {
                EXPECT_EQ(y, 100) << "map " << limits.map << ": start and finish areas are flat, x " << x;
            }
        }
        double slope = steepest(points);
        EXPECT_LE(slope, limits.maxSlopeDegrees) << "map " << limits.map;
        // Compares the slopes actually measured, not the limits, so a map edited to be gentler
        // than the one before it fails even though it keeps its own limit. The first map is
        // compared with 0.
        EXPECT_GE(slope, previousSlope) << "map " << limits.map << " must not be gentler than the one before";
        previousSlope = slope;
    }
}

// A texture coordinate as the texture's wrap mode resolves it, in [0, 1].
float wrapped(float t, rr::TextureWrap wrap) {
    // Repeat keeps only the fraction, so 1.25 gives 0.25 and -0.25 gives 0.75. Any other mode is
    // treated as clamping, where these give 1 and 0.
    return wrap == rr::TextureWrap::Repeat ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
}

// The ground picture's texel at a layer point, laid out and wrapped as the ground draws it (nearest texel).
uint32_t groundTexel(const SDL_Surface* picture, const rr::Vec2& layerPoint) {
    const rr::Vec2 uv = GroundPicture::texCoord(layerPoint);
    const rr::TexParams params = GroundPicture::texParams();
    // A coordinate clamped to exactly 1 would land one past the end, at 512 in a picture 512 wide,
    // so the index is held to the last texel.
    const int x = std::min(picture->w - 1, static_cast<int>(wrapped(uv.x, params.wrapS) * picture->w));
    const int y = std::min(picture->h - 1, static_cast<int>(wrapped(uv.y, params.wrapT) * picture->h));
    // Rows are pitch bytes apart, which can be more than the width times 4.
    const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
    uint32_t texel;
    // Copying the bytes avoids reading a uint32_t through a pointer of another type.
    std::memcpy(&texel, row + x * 4, 4);
    return texel;
}

// At each map's highest key point the ground under the curve shows the picture's grain and stones: down a
// column and along a row, many colours, not one stretched edge row.
TEST_F(ContentTest, GroundShowsItsDetailAtTheHighestKeyPointOfEachMap) {
    // Sampling starts this far below the key point, so the texels come from the ground under the
    // curve and not from its edge.
    constexpr float kGroundBelowCurve = 16.0f;
    for (int map = 1; map <= 6; ++map) {
        std::ifstream in(kContent + numbered("/scence/terrain%d.png", map), std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        const rr::DecodedPicture picture = rr::decodePicture(bytes.data(), bytes.size());
        ASSERT_NE(picture.surface, nullptr) << "map " << map;
        // groundTexel reads four bytes per texel, so any other layout would give wrong colours or
        // run past a row.
        ASSERT_EQ(picture.surface->format->format, SDL_PIXELFORMAT_RGBA32) << "map " << map;
        const std::vector<std::pair<int, int>> points = ReadFileUtil::readMapPointsData(map);
        ASSERT_FALSE(points.empty()) << "map " << map;
        // The highest point lies furthest up the texture's vertical axis, where a picture that did
        // not repeat would be stuck on its edge row.
        auto highest = std::max_element(points.begin(), points.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
        const float x = static_cast<float>(highest->first);
        const float top = static_cast<float>(highest->second) - kGroundBelowCurve;
        // Sets keep each colour once, so their sizes count distinct colours.
        std::set<uint32_t> column, row;
        // 80 samples, from the top down to 158 below it. With a stretched edge row they would all
        // be the same colour.
        for (float depth = 0; depth < 160; depth += 2) {
            column.insert(groundTexel(picture.surface, {x, top - depth}));
        }
        // 160 samples across, at a fixed 40 below the top, from 160 left of the key point to 158
        // right of it.
        for (float dx = -160; dx < 160; dx += 2) {
            row.insert(groundTexel(picture.surface, {x + dx, top - 40}));
        }
        EXPECT_GE(column.size(), 12u) << "map " << map << ": the column under x " << x << ", y " << top;
        EXPECT_GE(row.size(), 12u) << "map " << map << ": the row at y " << top - 40;
        // The decoded surface belongs to this loop, so it is freed for each map.
        SDL_FreeSurface(picture.surface);
    }
}

} // namespace
