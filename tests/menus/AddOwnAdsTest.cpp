/*
 * Builds the promotion panel with addOwnAds() from files the test writes, then inspects the
 * "Menu_Ads" menu it leaves on the layer. A test writes the ad list, the link list and the icons,
 * sets which apps the recording host reports as installed, and calls showLayer(). The files must
 * exist before that call, since the panel is built inside it. Items are recognised by their width
 * and a pulse by a running action, while the host's recorded calls show which apps were asked
 * about and what a tap sends.
 */
#include "MenuTestSupport.h"

#include "engine/base/Random.h"
#include "engine/platform/NativeBridge.h"
#include "engine/ui/Menu.h"
#include "engine/ui/SolidPng.h"
#include "screenkit/BaseScene.h"
#include "state/SettingsKeys.h"
#include "support/LogCapture.h"
#include "support/RecordingBridge.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using menus_test::MenuFixture;

using RecordingHost = rr::test::RecordingBridge;

// Adds nothing to BaseScene, so what the tests find on the layer comes from addOwnAds().
class AdsLayer : public BaseScene {
public:
    static rr::RefPtr<AdsLayer> create() {
        rr::RefPtr<AdsLayer> layer(new AdsLayer);
        return layer->init() ? layer : nullptr;
    }
};

// One entry of the ad list. The id counts from 1 and selects the entry at position id - 1 of the
// link list; featured is 1 for an icon that should be preferred and pulse.
struct Ad {
    int id;
    int featured;
};

// Icons are square and (40 + id) pixels wide, so an item's width tells which app it shows.
constexpr int kIconBase = 40;

std::string packageOf(int id) {
    return "org.example.app" + std::to_string(id);
}

class AddOwnAdsTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        auto host = std::make_unique<RecordingHost>();
        // The bridge takes ownership, so only a plain pointer is kept for setting answers and
        // reading calls.
        m_host = host.get();
        m_previousHost = rr::NativeBridge::set(std::move(host));
        // A fixed seed makes the draws repeatable in tests that do not choose their own.
        rr::Random::seed(7);
    }
    void TearDown() override {
        // The recording host comes back from set() and is destroyed here, so m_host must not be
        // used afterwards.
        rr::NativeBridge::set(std::move(m_previousHost));
        MenuFixture::TearDown();
    }

    void writeFile(const std::string& name, const std::string& text) {
        // A failed ASSERT leaves only this helper; the test itself carries on and will probably
        // fail again later.
        ASSERT_TRUE(rr::FileUtils::getInstance()->writeStringToFile(text, dir().file(name)));
    }
    void writeAds(const std::vector<Ad>& ads) {
        // The leading 0 fills the first array element, so entries start at the second and each can
        // be added with a comma in front. {{1, 1}, {2, 0}} becomes [0, [1, 1], [2, 0]].
        std::string text = "[0";
        for (const Ad& ad : ads) {
            text += ", [" + std::to_string(ad.id) + ", " + std::to_string(ad.featured) + "]";
        }
        writeFile("ad_conf.json", text + "]");
    }
    // Link entries for the apps 1..count, at list positions 0..count-1.
    void writeUrls(int count) {
        std::string text = "[0";
        for (int id = 1; id <= count; ++id) {
            text += ", [" + std::to_string(id) + ", \"" + packageOf(id) + "\"]";
        }
        writeFile("game_url.json", text + "]");
    }
    // App 3 gets a 43 by 43 picture, which idOf() turns back into 3.
    void writeIcon(int id) {
        int side = kIconBase + id;
        ASSERT_TRUE(rr::FileUtils::getInstance()->writeDataToFile(
            rr::ui::encodeSolidPng(side, side, rr::Color4B{200, 80, 40, 255}),
            dir().file(std::to_string(id) + ".png")));
    }
    // The number of links is separate from the ads, so a test can list ids beyond the link list.
    // Those ids get icons too, so a missing picture cannot be the reason they are not shown.
    void writeAdsWithIcons(const std::vector<Ad>& ads, int urlCount) {
        writeAds(ads);
        writeUrls(urlCount);
        for (const Ad& ad : ads) {
            writeIcon(ad.id);
        }
    }
    void installAll(int count) {
        for (int id = 1; id <= count; ++id) {
            m_host->installed.insert(packageOf(id));
        }
    }

    // A running screen whose layer has built its panel.
    AdsLayer* showLayer() {
        rr::RefPtr<rr::Scene> scene = rr::Scene::create();
        rr::RefPtr<AdsLayer> layer = AdsLayer::create();
        EXPECT_TRUE(layer);
        // The panel is built here, before the layer joins a scene; later changes to files or
        // settings do not affect it.
        layer->addOwnAds();
        scene->addChild(layer.get());
        // Tests may call this repeatedly: the first scene is started and later ones replace it.
        if (director()->getRunningScene()) {
            director()->replaceScene(scene);
        } else {
            director()->runWithScene(scene);
        }
        frames(1);
        // The scene keeps the layer alive, so use this pointer before the next showLayer()
        // replaces that scene.
        return layer.get();
    }

    // Null when there is no panel, which is how the tests detect that none was built.
    static rr::ui::Menu* panelOf(rr::Node* layer) {
        return dynamic_cast<rr::ui::Menu*>(layer->getChildByName("Menu_Ads"));
    }
    // Items come in child order, which the tests read as slot order. Without a panel the list is
    // empty.
    static std::vector<rr::Node*> itemsOf(rr::Node* layer) {
        std::vector<rr::Node*> items;
        if (rr::ui::Menu* menu = panelOf(layer)) {
            for (const rr::RefPtr<rr::Node>& child : menu->getChildren()) {
                items.push_back(child.get());
            }
        }
        return items;
    }
    static int idOf(const rr::Node* item) {
        return static_cast<int>(item->getContentSize().width) - kIconBase;
    }
    static std::vector<int> idsOf(rr::Node* layer) {
        std::vector<int> ids;
        for (rr::Node* item : itemsOf(layer)) {
            ids.push_back(idOf(item));
        }
        return ids;
    }
    static std::vector<int> pulsingIds(rr::Node* layer) {
        std::vector<int> ids;
        for (rr::Node* item : itemsOf(layer)) {
            if (item->getNumberOfRunningActions() > 0) {
                ids.push_back(idOf(item));
            }
        }
        return ids;
    }
    // Packages in the order they were asked about, with repeats kept.
    std::vector<std::string> askedPackages() const {
        std::vector<std::string> packages;
        for (const RecordingHost::Call& call : m_host->calls) {
            if (call.method == "isAppInstalled") {
                packages.push_back(call.args.at(0).asString());
            }
        }
        return packages;
    }

    RecordingHost* m_host = nullptr;

private:
    std::unique_ptr<rr::NativeBridge> m_previousHost;
};

struct VersionCase {
    int adVersion;
    bool shown;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << "ad_version " << c.adVersion;
}

class AdVersionTest : public AddOwnAdsTest, public ::testing::WithParamInterface<VersionCase> {};

// The -2 case shows that only the exact value -1 switches the panel off, not every negative
// number. When it is off, the host must not be asked either.
TEST_P(AdVersionTest, OnlyMinusOneSwitchesThePanelOff) {
    writeAdsWithIcons({{1, 1}, {2, 0}, {3, 0}}, 3);
    store()->setIntegerForKey(kKeyAdVersion, GetParam().adVersion);

    AdsLayer* layer = showLayer();

    EXPECT_EQ(panelOf(layer) != nullptr, GetParam().shown);
    if (!GetParam().shown) {
        EXPECT_TRUE(m_host->calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, AdVersionTest,
                         ::testing::Values(VersionCase{-1, false}, VersionCase{0, true}, VersionCase{1, true},
                                           VersionCase{-2, true}),
                         [](const auto& info) {
                             // Test names cannot contain a minus sign, so -1 becomes "minus1" and
                             // 0 becomes "plus0".
                             int version = info.param.adVersion;
                             return (version < 0 ? "minus" : "plus") + std::to_string(std::abs(version));
                         });

TEST_F(AddOwnAdsTest, NoSavedAdListGivesNoPanelAndAsksTheHostNothing) {
    // Links and an icon are present, so the absent ad list alone is the reason for having no
    // panel.
    writeUrls(3);
    writeIcon(1);

    AdsLayer* layer = showLayer();

    EXPECT_EQ(panelOf(layer), nullptr);
    EXPECT_TRUE(m_host->calls.empty());
}

TEST_F(AddOwnAdsTest, NoSavedFilesAtAllGivesNoPanel) {
    EXPECT_EQ(panelOf(showLayer()), nullptr);
}

TEST_F(AddOwnAdsTest, FeaturedFirstEntryIsFirstAndPulses) {
    // The featured app has the highest id, so finding it first cannot come from sorting by id.
    writeAdsWithIcons({{3, 1}, {1, 0}, {2, 0}}, 3);

    AdsLayer* layer = showLayer();

    std::vector<int> ids = idsOf(layer);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(pulsingIds(layer), std::vector<int>{3});
}

TEST_F(AddOwnAdsTest, PulseScalesToOnePointTwoAndBackEachSecondForever) {
    writeAdsWithIcons({{1, 1}}, 1);
    rr::Node* item = itemsOf(showLayer()).at(0);
    // showLayer ran one frame; line the checks up with whole seconds after the panel was built.
    frames(59);
    // One frame from showLayer() plus 59 make one second, the top of the pulse. The checks that
    // follow are at 2, 2.5 and 4 seconds: back to 1.0, halfway up at 1.1, and 1.0 again after the
    // second full cycle.
    EXPECT_NEAR(item->getScale(), 1.2f, 1e-3);
    seconds(1);
    EXPECT_NEAR(item->getScale(), 1.0f, 1e-3);
    seconds(0.5);
    EXPECT_NEAR(item->getScale(), 1.1f, 1e-3);
    seconds(1.5);
    EXPECT_NEAR(item->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(item->getNumberOfRunningActions(), 1u);
}

// Slot 0 draws at random; slot 1 first tries entry 1 (featured) and takes it unless slot 0 did.
TEST_F(AddOwnAdsTest, FeaturedSecondEntryIsInSlotZeroOrOneAndIsTheOnlyOneThatPulses) {
    writeAdsWithIcons({{5, 0}, {6, 1}, {7, 0}}, 7);
    std::set<int> firstIcons;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        rr::Random::seed(seed);
        AdsLayer* layer = showLayer();
        std::vector<int> ids = idsOf(layer);
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), (std::set<int>{5, 6, 7}));
        EXPECT_TRUE(ids[0] == 6 || ids[1] == 6);
        EXPECT_EQ(pulsingIds(layer), std::vector<int>{6});
        firstIcons.insert(ids[0]);
    }
    // Across the 24 seeds every app must reach slot 0 at least once, which shows that the slot
    // really draws. A change to the random generator or to the number of draws may call for other
    // seeds.
    EXPECT_EQ(firstIcons, (std::set<int>{5, 6, 7}));
}

// The featured pick is tried once, by the first slot whose entry is featured; later featured entries
// are drawn like any other and do not pulse.
TEST_F(AddOwnAdsTest, OnlyTheFirstFeaturedIconPulsesAndLaterSlotsDrawAtRandom) {
    writeAdsWithIcons({{1, 1}, {2, 1}, {3, 0}}, 3);
    std::set<int> secondIcons;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        rr::Random::seed(seed);
        AdsLayer* layer = showLayer();
        std::vector<int> ids = idsOf(layer);
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(ids[0], 1);
        EXPECT_EQ(pulsingIds(layer), std::vector<int>{1});
        secondIcons.insert(ids[1]);
    }
    // App 2 is featured as well, yet app 3 also turns up second for some seeds, so slot 1 gives
    // app 2 no preference.
    EXPECT_EQ(secondIcons, (std::set<int>{2, 3}));
}

TEST_F(AddOwnAdsTest, AllAppsInstalledGivesNoPanelAfterFortyTestsInSlotZero) {
    writeAdsWithIcons({{1, 0}, {2, 1}, {3, 0}}, 3);
    installAll(3);

    AdsLayer* layer = showLayer();

    EXPECT_EQ(panelOf(layer), nullptr);
    // Forty calls in total mean that the first slot gives up at its limit and no further slot is
    // tried.
    EXPECT_EQ(m_host->count("isAppInstalled"), 40);
}

TEST_F(AddOwnAdsTest, ASlotThatUsesUpItsTestsEndsTheRowWithTheIconsBeforeIt) {
    writeAdsWithIcons({{1, 0}, {2, 0}, {3, 0}}, 3);
    // Only app 1 can be shown. Once slot 0 has taken it, slot 1 finds nothing and the row ends
    // there.
    m_host->installed = {packageOf(2), packageOf(3)};

    AdsLayer* layer = showLayer();

    EXPECT_EQ(idsOf(layer), std::vector<int>{1});
    // Slot 0 needs at most 40 tests and slot 1 uses exactly 40; slot 2 is never tried.
    EXPECT_GT(m_host->count("isAppInstalled"), 40);
    EXPECT_LE(m_host->count("isAppInstalled"), 80);
}

TEST_F(AddOwnAdsTest, AtMostThreeIconsAndNoAppTwice) {
    writeAdsWithIcons({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 5);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        rr::Random::seed(seed);
        std::vector<int> ids = idsOf(showLayer());
        EXPECT_EQ(ids.size(), 3u);
        // A repeated id would make the set smaller than the list.
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    }
}

TEST_F(AddOwnAdsTest, TwoEntriesGiveTwoSlots) {
    writeAdsWithIcons({{2, 0}, {1, 0}}, 2);
    std::vector<int> ids = idsOf(showLayer());
    // Both slots draw at random, so the ids are sorted before comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST_F(AddOwnAdsTest, IdsOutsideTheLinkListAreNeverShownNorAskedAbout) {
    // With three links the valid ids are 1 to 3, so 0 and 4 lie just outside at either end. The
    // entry with id 0 is also featured and first, which must not help it.
    writeAdsWithIcons({{0, 1}, {4, 0}, {2, 0}}, 3);
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        rr::Random::seed(seed);
        // Drops the previous round's calls so that each seed is judged by its own.
        m_host->calls.clear();
        EXPECT_EQ(idsOf(showLayer()), std::vector<int>{2});
        for (const std::string& package : askedPackages()) {
            EXPECT_EQ(package, packageOf(2));
        }
    }
}

TEST_F(AddOwnAdsTest, OnlyOutOfRangeIdsGiveNoPanelWithoutHostCalls) {
    writeAdsWithIcons({{0, 1}, {4, 0}}, 3);

    EXPECT_EQ(panelOf(showLayer()), nullptr);
    // An id out of range is rejected before the host is asked, unlike an installed app, which
    // costs a call for each test.
    EXPECT_TRUE(m_host->calls.empty());
}

TEST_F(AddOwnAdsTest, PackageComesFromTheLinkListPositionOfTheId) {
    writeAdsWithIcons({{2, 1}}, 3);
    showLayer();
    // The single entry is featured and not installed, so it is accepted at the first test and one
    // question is enough.
    EXPECT_EQ(askedPackages(), std::vector<std::string>{packageOf(2)});
}

struct BadIconCase {
    const char* name; // test name
    bool writeJunk;
    // Text that the program's log must contain for this kind of failure.
    const char* logPart;
};

void PrintTo(const BadIconCase& c, std::ostream* out) {
    *out << c.name;
}

class BadIconTest : public AddOwnAdsTest, public ::testing::WithParamInterface<BadIconCase> {};

TEST_P(BadIconTest, LeavesItsSlotEmptyAndTheRowGoesOn) {
    // Two entries give two slots. App 1 uses up the first without an icon, and app 2 still gets
    // the second.
    writeAds({{1, 1}, {2, 0}});
    writeUrls(2);
    writeIcon(2);
    if (GetParam().writeJunk) {
        writeFile("1.png", "this is not a picture");
    }
    rr::test::LogCapture log;

    AdsLayer* layer = showLayer();

    // Entry 0 is tried first as the featured pick; its slot stays empty and it is not tried again.
    EXPECT_EQ(idsOf(layer), std::vector<int>{2});
    // The featured pick was spent on the broken icon, and app 2 is an ordinary entry, so nothing
    // pulses.
    EXPECT_TRUE(pulsingIds(layer).empty());
    EXPECT_TRUE(log.contains(GetParam().logPart)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Icons, BadIconTest,
                         ::testing::Values(BadIconCase{"missing", false, "promotion icon not found"},
                                           BadIconCase{"notPng", true, "not a readable image"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddOwnAdsTest, TapOpensTheStorePageWithCodeEightThenSendsTheAdEvent) {
    writeAdsWithIcons({{2, 1}}, 2);
    rr::Node* item = itemsOf(showLayer()).at(0);
    // Building the panel already asked about the app; clearing leaves only the calls made by the
    // tap.
    m_host->calls.clear();

    // The item's position is relative to the menu, while tap() needs world coordinates.
    tap(item->getParent()->convertToWorldSpace(item->getPosition()));

    // The store request must come first and the event second, both with the package of the tapped
    // app.
    ASSERT_EQ(m_host->calls.size(), 2u);
    const RecordingHost::Call& store = m_host->calls[0];
    EXPECT_EQ(store.method, "goAppStore");
    ASSERT_EQ(store.args.size(), 2u);
    EXPECT_EQ(store.args[0].asInt(), 8);
    EXPECT_EQ(store.args[1].asString(), packageOf(2));
    const RecordingHost::Call& event = m_host->calls[1];
    EXPECT_EQ(event.method, "umengEvent");
    ASSERT_EQ(event.args.size(), 3u);
    EXPECT_EQ(event.args[0].asInt(), 10);
    EXPECT_EQ(event.args[1].asString(), "ad");
    EXPECT_EQ(event.args[2].asString(), packageOf(2));
}

TEST_F(AddOwnAdsTest, EachBuildReadsTheSavedFilesAfresh) {
    writeAdsWithIcons({{1, 0}}, 2);
    AdsLayer* first = showLayer();
    EXPECT_EQ(idsOf(first), std::vector<int>{1});

    // Replaces the saved ad list with one naming only app 2; a list kept from the first build
    // would still show app 1.
    writeAdsWithIcons({{2, 0}}, 2);
    AdsLayer* second = showLayer();
    EXPECT_EQ(idsOf(second), std::vector<int>{2});
}

struct PlacementCase {
    float frameWidth, frameHeight;
    float y;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.frameWidth << "x" << c.frameHeight;
}

class AdsPlacementTest : public AddOwnAdsTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(AdsPlacementTest, RowIsCentredFiftyAboveTheVisibleBottomWithThirtyBetweenIcons) {
    // Must come before showLayer(), because the row is placed when the panel is built.
    director()->setFrameSize(GetParam().frameWidth, GetParam().frameHeight);
    writeAdsWithIcons({{1, 0}, {2, 0}, {3, 0}}, 3);

    AdsLayer* layer = showLayer();

    rr::ui::Menu* menu = panelOf(layer);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), layer);
    EXPECT_EQ(menu->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(menu->getPositionX(), 480);
    EXPECT_FLOAT_EQ(menu->getPositionY(), GetParam().y);
    std::vector<rr::Node*> items = itemsOf(layer);
    ASSERT_EQ(items.size(), 3u);
    // Slot order need not be the order on screen, so neighbours are found by sorting from left to
    // right.
    std::sort(items.begin(), items.end(),
              [](rr::Node* a, rr::Node* b) { return a->getPositionX() < b->getPositionX(); });
    for (size_t i = 1; i < items.size(); ++i) {
        // The gap is measured between icon edges, not centres, since the icons differ in width.
        // Widths 41, 42 and 43 plus two gaps of 30 give a row of 186, from -93 to 93 around the
        // menu's origin.
        EXPECT_FLOAT_EQ(items[i]->getBoundingBox().getMinX() - items[i - 1]->getBoundingBox().getMaxX(), 30);
    }
    EXPECT_FLOAT_EQ(items.front()->getBoundingBox().getMinX(), -items.back()->getBoundingBox().getMaxX());
    for (rr::Node* item : items) {
        EXPECT_FLOAT_EQ(item->getBoundingBox().getMidY(), 0);
    }
}

// 960x540 shows the full height, so the row sits at 50. At 2160x1080 the 960 wide view is only 480
// high; centred in 540 it starts at 30, and 30 + 50 = 80.
INSTANTIATE_TEST_SUITE_P(Screens, AdsPlacementTest,
                         ::testing::Values(PlacementCase{960, 540, 50}, PlacementCase{2160, 1080, 80}),
                         [](const auto& info) {
                             // The cast to int keeps the decimal point of a printed float out of
                             // the test name.
                             return std::to_string(static_cast<int>(info.param.frameWidth)) + "x" +
                                    std::to_string(static_cast<int>(info.param.frameHeight));
                         });

} // namespace
