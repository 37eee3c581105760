/*
 * Shows the world record for one map and the current car, with a button that steps through the
 * ghosts to race. init borrows the Go button's image and font, builds both children, places them
 * and schedules refresh. refresh runs on that timer, from setMap and after a press, and reads what
 * it shows from the board that ScreenTable supplies. nextGhost writes the choice back to the
 * board, so no copy of it is kept here.
 */
#include "menus/WorldRecordLine.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"

#include <algorithm>

using rr::ui::Button;
using rr::ui::Text;
using Ghost = WorldBoardView::Ghost;

namespace {

constexpr float kRecordGap = 16;
constexpr int kRecordFontSize = 20;
constexpr float kSelectorScale = 0.55f;
constexpr float kRefreshSeconds = 0.5f;

const char* ghostKey(Ghost ghost) {
    return ghost == Ghost::WorldRecord ? "ghost_world" : ghost == Ghost::Pro ? "ghost_pro" : "ghost_own";
}

} // namespace

rr::RefPtr<WorldRecordLine> WorldRecordLine::create(Button* go, const rr::Size& visibleSize) {
    rr::RefPtr<WorldRecordLine> line(new WorldRecordLine);
    return line->init(go, visibleSize) ? line : nullptr;
}

bool WorldRecordLine::init(Button* go, const rr::Size& visibleSize) {
    if (!rr::Node::init() || !go) {
        return false;
    }
    // Held as a plain pointer and used again by place, so the Go button must still exist whenever
    // place is called.
    m_pGo = go;
    setName("Node_WorldBoard");
    Text* title = go->getTitleRenderer();
    const std::string font = title ? title->getFontName() : "";
    rr::RefPtr<Text> record = Text::create("", font, kRecordFontSize);
    record->setName("Text_WorldRecord");
    record->setTextColor(rr::Color3B{255, 255, 255});
    addChild(record);
    m_pRecord = record.get();

    std::string image;
    rr::ui::TextureResType type = rr::ui::TextureResType::LOCAL;
    go->forEachImage([&](rr::ui::WidgetImage& picture) {
        // The first image with a name wins, and its type is taken along with it, since the name
        // has to be looked up under the same resource type.
        if (image.empty()) {
            image = picture.getName();
            type = picture.getType();
        }
    });
    rr::RefPtr<Button> selector = Button::create(image, "", "", type);
    selector->setName("Button_Ghost");
    if (title) {
        selector->setTitleFontName(font);
        // This comes on top of kSelectorScale: a Go title of size 40 gives 30 here, drawn at 16.5.
        selector->setTitleFontSize(title->getFontSize() * 3 / 4);
        selector->setTitleColor(go->getTitleColor());
    }
    selector->setScale(kSelectorScale);
    selector->addTouchEventListener(
        [this](rr::Ref* sender, rr::ui::Widget::TouchEventType event) { nextGhost(sender, event); });
    addChild(selector);
    m_pSelector = selector.get();

    place(visibleSize);
    refresh();
    schedule([this](float) { refresh(); }, kRefreshSeconds, "worldRecord");
    return true;
}

void WorldRecordLine::setMap(int map) {
    m_iMapId = map;
    refresh();
}

void WorldRecordLine::place(const rr::Size& visibleSize) {
    // Mirrors the Go button across the visible width: with Go at x 800 of 960, the selector goes
    // to x 160 at the same height.
    const rr::Vec2 corner(visibleSize.width - m_pGo->getPositionX(), m_pGo->getPositionY());
    m_pSelector->setPosition(corner);
    // Over the selector, from its left edge: a short screen leaves no room between the card and the dots.
    const rr::Size size = m_pSelector->getContentSize();
    // The content size leaves the scale out, so it is applied here. A 200 by 80 button at (160,
    // 60) measures 110 by 44, and the record starts at x 105, y 98.
    const float width = size.width * kSelectorScale, height = size.height * kSelectorScale;
    m_pRecord->setAnchorPoint(rr::Vec2(0, 0.5f));
    m_pRecord->setPosition(rr::Vec2(corner.x - width * 0.5f, corner.y + height * 0.5f + kRecordGap));
}

void WorldRecordLine::refresh() {
    WorldBoardView& board = ScreenTable::worldBoard();
    const int car = DataUtil::iCurrentCarId;
    const WorldBoardView::Standing standing = board.standing(m_iMapId, car);
    m_pRecord->setString(standing.recordName.empty()
                             ? std::string()
                             : localized("world_record") + standing.recordName + " " +
                                   std::to_string(standing.recordDistance) + localized("m"));
    const std::vector<Ghost> choices = board.ghostChoices(m_iMapId, car);
    // The board's choice is left as it is when this map and car lack it, so it counts again once
    // they have it.
    const Ghost chosen = board.ghostChoice();
    // A choice this map and car do not have races the own best, and says so.
    const bool available = std::find(choices.begin(), choices.end(), chosen) != choices.end();
    m_pSelector->setTitleText(localized(ghostKey(available ? chosen : Ghost::OwnBest)));
    // With only the own best to race there is nothing to choose.
    m_pSelector->setVisible(choices.size() > 1 || chosen != Ghost::OwnBest);
}

void WorldRecordLine::nextGhost(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    WorldBoardView& board = ScreenTable::worldBoard();
    const std::vector<Ghost> choices = board.ghostChoices(m_iMapId, DataUtil::iCurrentCarId);
    // Steps to the next choice and wraps: from the last one, or from one not in the list, it goes
    // to the first. front() needs the list to be non-empty.
    auto at = std::find(choices.begin(), choices.end(), board.ghostChoice());
    board.setGhostChoice(at == choices.end() || at + 1 == choices.end() ? choices.front() : *(at + 1));
    refresh();
}
