/*
 * Adds the world board's part to the result card: a rank line and a smaller second button, both
 * styled after widgets the card already has. showWorldStanding builds them once and remembers the
 * map and car, then refreshWorldStanding polls the board on a timer, because the rank can arrive
 * after the card is shown. When the board is offline or the card lacks an expected widget, nothing
 * is built and no polling starts. The name dialog opens either by itself, when the board asks for
 * a name, or from the button.
 */
#include "overlays/OverScene.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "overlays/OverlayButtons.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"

using rr::ui::Button;
using rr::ui::Text;

namespace {

constexpr float kStandingPollSeconds = 0.5f;
constexpr float kNameButtonScale = 0.62f;
constexpr int kNameDialogZOrder = 2; // above the rating dialog

// A button drawn like `model` (its normal image), smaller, for a second action on the card.
rr::RefPtr<Button> smallButtonLike(Button* model) {
    std::string image;
    rr::ui::TextureResType type = rr::ui::TextureResType::LOCAL;
    // The first picture with a name wins and later ones are passed over. Its type is taken along
    // with the name, since the two together say where the image is found.
    model->forEachImage([&](rr::ui::WidgetImage& picture) {
        if (image.empty()) {
            image = picture.getName();
            type = picture.getType();
        }
    });
    rr::RefPtr<Button> button = Button::create(image, "", "", type);
    if (Text* title = model->getTitleRenderer()) {
        button->setTitleFontName(title->getFontName());
        button->setTitleFontSize(title->getFontSize());
        button->setTitleColor(model->getTitleColor());
    }
    button->setScale(kNameButtonScale);
    return button;
}

} // namespace

void OverScene::showWorldStanding(const RunOutcome& outcome) {
    WorldBoardView& board = ScreenTable::worldBoard();
    rr::Node* message = m_pMenuPanel ? m_pMenuPanel->getChildByName("Panel_Message") : nullptr;
    auto* best = message ? dynamic_cast<Text*>(message->getChildByName("Text_Best")) : nullptr;
    auto* coins = message ? dynamic_cast<Text*>(message->getChildByName("Text_Coin")) : nullptr;
    auto* proceed = message ? dynamic_cast<Button*>(message->getChildByName("Button_Continue")) : nullptr;
    // Leaving here keeps both widget pointers null and the timer unset, so the card simply stays
    // without a world line.
    if (!board.isOnline() || !best || !coins || !proceed) {
        return;
    }
    m_iMapId = outcome.mapId;
    m_iCarId = outcome.carId;
    // Between the coins and the map's best, in the best's lettering.
    rr::RefPtr<Text> rank = Text::create("", best->getFontName(), best->getFontSize());
    rank->setTextColor(best->getTextColor());
    rank->setName("Text_WorldRank");
    // Halfway in height: with the coins at 120 and the best at 80, the rank sits at 100.
    rank->setPosition(rr::Vec2(best->getPositionX(), (best->getPositionY() + coins->getPositionY()) / 2));
    message->addChild(rank);
    // The card's child list keeps the text alive once the local reference goes, so a plain pointer
    // is enough.
    m_pRankText = rank.get();

    rr::RefPtr<Button> name = smallButtonLike(proceed);
    name->setName("Button_Name");
    // The distance from the continue button to the card's right edge; the new button goes 72
    // percent of the way along it. On a card 600 wide with the continue button at 300, right is
    // 300 and the new button lands at 516.
    const float right = message->getContentSize().width - proceed->getPositionX();
    name->setPosition(rr::Vec2(proceed->getPositionX() + right * 0.72f, proceed->getPositionY()));
    message->addChild(name);
    m_pNameButton = name.get();
    bindHandler(m_pNameButton, this, &OverScene::nameCallBack);

    // The first refresh runs at once, so the line and the button's title do not wait half a second
    // for the timer.
    refreshWorldStanding();
    schedule([this](float) { refreshWorldStanding(); }, kStandingPollSeconds, "worldStanding");
    if (board.shouldAskName()) {
        if (rr::RefPtr<rr::Node> dialog = ScreenTable::make(OverlayId::Name)) {
            addChild(dialog, kNameDialogZOrder);
        }
    }
}

void OverScene::refreshWorldStanding() {
    WorldBoardView& board = ScreenTable::worldBoard();
    const WorldBoardView::Standing standing = board.standing(m_iMapId, m_iCarId);
    if (m_pRankText) {
        // Stays empty when nothing is pending and the rank is 0, which blanks the line instead of
        // showing a rank of zero.
        std::string text;
        // While this run is on its way the rank known is the one before it.
        if (standing.pending) {
            text = localized("world_rank_checking");
        } else if (standing.rank > 0) {
            text = localized("world_rank") + std::to_string(standing.rank);
        }
        m_pRankText->setString(text);
        // The poll comes round twice a second, so the last logged rank is kept and a line is
        // written when a settled rank differs from it.
        if (standing.rank > 0 && standing.rank != m_iShownRank && !standing.pending) {
            m_iShownRank = standing.rank;
            rr::Log::info("run", "world rank %d on map %d with car %d", standing.rank, m_iMapId, m_iCarId);
        }
    }
    if (m_pNameButton) {
        // The button is created with an empty title, so its label comes from here.
        m_pNameButton->setTitleText(localized("name_button"));
    }
}

void OverScene::nameCallBack(rr::Ref*, rr::ui::Widget::TouchEventType type) {
    if (type != rr::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    playButtonSound();
    if (rr::RefPtr<rr::Node> dialog = ScreenTable::make(OverlayId::Name)) {
        addChild(dialog, kNameDialogZOrder);
    }
}
