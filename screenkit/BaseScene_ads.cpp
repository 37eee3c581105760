// The cross-promotion row: up to three icons of promoted apps that are not installed, built from the
// saved remote configuration.
#include "screenkit/BaseScene.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Menu.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "state/PlayerSettings.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kTag = "BaseScene";
constexpr const char* kMenuName = "Menu_Ads";
constexpr int kAdsSwitchedOff = -1;
constexpr size_t kMaxIcons = 3;
constexpr int kTestsPerSlot = 40;
constexpr float kPulseScale = 1.2f;
constexpr double kPulseHalfSeconds = 1.0;
constexpr float kIconGap = 30;
// Icons come in any size; larger ones are shown this tall, so that with the row's centre 50 units above
// the bottom edge even the pulsing icon (1.2 times as large, 84) keeps 8 units from that edge and from
// the selectors' page dots 100 units up.
constexpr float kIconSide = 70;
constexpr float kRowAboveBottom = 50;
constexpr float kDesignHeight = 540;
constexpr int kMenuZOrder = 10;

// One build of the row. Candidates are positions in the ad list; an app's package name is the link
// list entry at its id - 1.
class OwnAdsBuild {
public:
    OwnAdsBuild(std::vector<AdConfStruct> ads, std::vector<HttpUrlStruct> urls)
        : m_ads(std::move(ads)), m_urls(std::move(urls)) {}

    std::vector<rr::RefPtr<rr::ui::MenuItemImage>> build() {
        size_t slots = std::min(m_ads.size(), kMaxIcons);
        for (size_t slot = 0; slot < slots; ++slot) {
            // A slot that uses up its tests ends the row: the later slots are not tried.
            if (!fillSlot(slot)) {
                break;
            }
        }
        return m_items;
    }

private:
    bool fillSlot(size_t slot) {
        size_t candidate = firstCandidate(slot);
        for (int test = 1; isRejected(candidate); ++test) {
            if (test == kTestsPerSlot) {
                return false;
            }
            candidate = randomCandidate();
        }
        m_used.push_back(candidate);
        addItem(m_ads[candidate]);
        return true;
    }

    size_t firstCandidate(size_t slot) {
        if (!m_featuredPicked && m_ads[slot].featured != 0) {
            m_featuredPicked = true;
            return slot;
        }
        return randomCandidate();
    }

    size_t randomCandidate() const { return static_cast<size_t>(rr::Random::next()) % m_ads.size(); }

    bool isRejected(size_t candidate) const {
        int id = m_ads[candidate].id;
        if (id < 1 || static_cast<size_t>(id) > m_urls.size()) {
            return true;
        }
        if (PlatfromUtil::isAppInstalled(packageOf(id))) {
            return true;
        }
        return std::find(m_used.begin(), m_used.end(), candidate) != m_used.end();
    }

    const std::string& packageOf(int id) const { return m_urls[static_cast<size_t>(id) - 1].packageName; }

    // A missing or unreadable icon leaves the slot empty; the slot is not tried again.
    void addItem(const AdConfStruct& ad) {
        rr::FileUtils* files = rr::FileUtils::getInstance();
        std::string icon = files->getWritablePath() + std::to_string(ad.id) + ".png";
        if (!files->isFileExist(icon)) {
            rr::Log::warning(kTag, "promotion icon not found [%s]; slot left empty", icon.c_str());
            return;
        }
        std::string package = packageOf(ad.id);
        // Each build shows the icon as saved now: a download may have replaced it since the last one.
        rr::TextureCache::getInstance()->removeTexture(icon);
        auto item = rr::ui::MenuItemImage::create(
            icon, icon, [package](rr::Ref*) { PlatfromUtil::goAppStore(kStoreCodePromotedApp, package); });
        if (!item) {
            rr::Log::error(kTag, "promotion icon is not a readable image [%s]; slot left empty",
                           icon.c_str());
            return;
        }
        if (m_pulseAvailable && ad.featured != 0 && !PlayerSettings::reducedMotion()) {
            item->runAction(pulse());
            m_pulseAvailable = false;
        }
        m_items.push_back(item);
    }

    static rr::RefPtr<rr::Action> pulse() {
        return rr::RepeatForever::create(
            rr::Sequence::create({rr::ScaleTo::create(kPulseHalfSeconds, kPulseScale),
                                  rr::ScaleTo::create(kPulseHalfSeconds, 1.0f)}));
    }

    std::vector<AdConfStruct> m_ads;
    std::vector<HttpUrlStruct> m_urls;
    std::vector<size_t> m_used;
    bool m_featuredPicked = false;
    bool m_pulseAvailable = true;
    std::vector<rr::RefPtr<rr::ui::MenuItemImage>> m_items;
};

} // namespace

void BaseScene::addOwnAds() {
    if (rr::SettingsStore::getInstance()->getIntegerForKey(kKeyAdVersion) == kAdsSwitchedOff) {
        return;
    }
    std::vector<AdConfStruct> ads = ReadFileUtil::readAdConfData();
    if (ads.empty()) {
        return;
    }
    std::vector<rr::RefPtr<rr::ui::MenuItemImage>> items =
        OwnAdsBuild(std::move(ads), ReadFileUtil::readUrlData()).build();
    if (items.empty()) {
        return;
    }
    rr::RefPtr<rr::ui::Menu> menu = rr::ui::Menu::createWithArray(items);
    if (!menu) {
        return;
    }
    float side = 0;
    for (const auto& item : items) {
        side = std::max({side, item->getContentSize().width, item->getContentSize().height});
    }
    // The whole row is scaled, so that the pulse (which sets the icon's own scale) keeps working.
    const float scale = side > kIconSide ? kIconSide / side : 1.0f;
    menu->setScale(scale);
    menu->alignItemsHorizontallyWithPadding(kIconGap / scale);
    addChild(menu.get(), kMenuZOrder, kMenuName);
    placeOwnAds();
}

void BaseScene::placeOwnAds() {
    // The row sits a fixed height above the bottom of the visible area, which is centred in the design.
    if (rr::Node* menu = getChildByName(kMenuName)) {
        menu->setPosition(m_winSize.width * 0.5f,
                          (kDesignHeight - m_visibleSize.height) * 0.5f + kRowAboveBottom);
    }
}
