/*
 * Draws the replay's label at the top of the screen and a hidden verdict panel in the middle, and
 * records a tap once the verdict is up. All nodes are built once during creation; later calls only
 * change texts and visibility. The same flag that marks the verdict as shown decides whether
 * touches are claimed, so before that they are left to the listeners below. The badge does not
 * leave the replay itself: its owner has to poll for the tap.
 */
#include "game/ReplayBadge.h"

#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "state/DataUtil.h"

namespace {

constexpr const char* kFont = "fonts/Comfortaa-Bold.ttf";
constexpr rr::Color4B kNavy{34, 48, 86, 255};

std::string localized(const char* key) {
    return DataUtil::getInstance()->getStringByKey(key);
}

rr::RefPtr<rr::ui::Text> makeText(const std::string& text, int size, const rr::Color4B& colour) {
    rr::RefPtr<rr::ui::Text> label = rr::ui::Text::create(text, kFont, size);
    label->setTextColor(colour);
    label->enableOutline(kNavy, 2);
    return label;
}

} // namespace

// The only way to get a badge: the constructor is protected, and a failed init gives null instead
// of a half-built node whose text pointers are unset.
rr::RefPtr<ReplayBadge> ReplayBadge::create() {
    rr::RefPtr<ReplayBadge> badge(new ReplayBadge);
    return badge->initBadge() ? badge : nullptr;
}

bool ReplayBadge::initBadge() {
    if (!rr::Node::init()) {
        return false;
    }
    const rr::Director* director = rr::Director::getInstance();
    const rr::Vec2 origin = director->getVisibleOrigin();
    const rr::Size size = director->getVisibleSize();
    // Top centre, clear of the HUD's pills on either side.
    const rr::Vec2 badgeAt{origin.x + size.width * 0.5f, origin.y + size.height - 44};
    // The pill is only decoration: when its sprite frame is missing, the text is still shown
    // without it.
    if (rr::RefPtr<rr::Sprite> pill = rr::Sprite::createWithSpriteFrameName("hud_panel.png")) {
        pill->setPosition(badgeAt);
        pill->setScale(0.7f);
        addChild(pill);
    }
    rr::RefPtr<rr::ui::Text> badge = makeText(localized("replay"), 24, {255, 206, 58, 255});
    badge->setPosition(badgeAt);
    addChild(badge);
    // A plain pointer that owns nothing, valid as long as the label stays a child of this badge.
    // The same goes for the verdict's two pointers below.
    m_pBadgeText = badge.get();

    const rr::Vec2 centre{origin.x + size.width * 0.5f, origin.y + size.height * 0.5f};
    rr::RefPtr<rr::Node> panel = rr::Node::create();
    panel->setVisible(false);
    if (rr::RefPtr<rr::Sprite> backdrop = rr::Sprite::createWithSpriteFrameName("hud_panel.png")) {
        backdrop->setPosition(centre);
        backdrop->setScaleX(2.4f);
        backdrop->setScaleY(2.2f);
        panel->addChild(backdrop);
    }
    rr::RefPtr<rr::ui::Text> verdict = makeText("", 30, {255, 255, 255, 255});
    // The verdict sits above the centre and the hint below it: with a visible area 480 high from
    // origin 0, at 258 and 214.
    verdict->setPosition({centre.x, centre.y + 18});
    panel->addChild(verdict);
    rr::RefPtr<rr::ui::Text> leave = makeText(localized("tap_to_leave"), 22, {255, 206, 58, 255});
    leave->setPosition({centre.x, centre.y - 26});
    panel->addChild(leave);
    m_pVerdictText = verdict.get();
    m_pVerdictPanel = panel.get();
    addChild(panel);

    rr::RefPtr<rr::EventListenerTouchOneByOne> taps = rr::EventListenerTouchOneByOne::create();
    taps->setSwallowTouches(true);
    // A touch is claimed, and so swallowed, only if it begins while the verdict is shown. One that
    // began earlier and is lifted afterwards does not count as the tap to leave.
    taps->onTouchBegan = [this](rr::Touch*, rr::Event*) { return m_bVerdictShown; };
    // Nothing here clears the flag again, so the owner may look at it at any later time.
    taps->onTouchEnded = [this](rr::Touch*, rr::Event*) { m_bTapped = true; };
    rr::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(taps, this);
    return true;
}

// The pause takes precedence: paused at double speed shows only the bars.
void ReplayBadge::showState(bool paused, bool fast) {
    // Plain signs after the localised word: the pause bars, or the double speed.
    m_pBadgeText->setString(localized("replay") + (paused ? "  II" : fast ? "  x2" : ""));
}

// Nothing in this class hides the panel again; a second call just replaces the text.
void ReplayBadge::showVerdict(bool matched) {
    m_pVerdictText->setString(localized(matched ? "replay_matches" : "replay_differs"));
    m_pVerdictPanel->setVisible(true);
    m_bVerdictShown = true;
}
