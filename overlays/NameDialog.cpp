/*
 * Asks the player for a name and claims it from the world board, using the dialog layout's message
 * text as the input line. typed and keyReleased edit m_name, and show redraws it with the current
 * note. claim sends the name and sets m_waiting, which holds off typing, keys and further claims
 * until the board replies. An empty reply closes the dialog; a refusal becomes the new note and
 * editing goes on.
 */
#include "overlays/NameDialog.h"

#include "board/PlayerName.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "overlays/ModalTouchBlocker.h"
#include "overlays/OverlayButtons.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"

using rr::ui::Button;
using rr::ui::Text;
using TouchType = rr::ui::Widget::TouchEventType;

namespace {

// The start of the last UTF-8 character of `text` (0 for an empty text).
size_t lastCharacterStart(const std::string& text) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte. For "aé", bytes 61 C3 A9, at
    // falls from 3 to 2 and 1 is returned, so the erase in keyReleased leaves "a".
    size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) {
        --at;
    }
    return at > 0 ? at - 1 : 0;
}

// What the board's refusal means to the player, in the player's language where it is one we know.
std::string refusalText(const std::string& refusal) {
    // Tests for a fragment of the board's message; a change in that wording would send it to the
    // untranslated return at the end.
    if (refusal.find("belongs to another player") != std::string::npos) {
        return localized("name_taken");
    }
    if (refusal == "offline") {
        return localized("board_offline");
    }
    return refusal;
}

} // namespace

bool NameDialog::init() {
    if (!BaseScene::init()) {
        return false;
    }
    blockTouchesBelow(this);
    initWithFile("res/DialogScene.csb");
    rr::Node* message = findWidget<rr::Node>(m_pMenuPanel, "Panel_Message");
    if (auto* title = findWidget<Text>(message, "Text_Title")) {
        title->setString(localized("name_title"));
    }
    m_pText = findWidget<Text>(message, "Text_Message");
    auto* ok = findWidget<Button>(message, "Button_Ok");
    auto* cancel = findWidget<Button>(message, "Button_Cancel");
    if (ok) {
        ok->setTitleText(localized("ok"));
    }
    if (cancel) {
        cancel->setTitleText(localized("cancel"));
    }
    bindHandler(ok, this, &NameDialog::okCallBack);
    bindHandler(cancel, this, &NameDialog::cancelCallBack);

    WorldBoardView& board = ScreenTable::worldBoard();
    board.nameAsked();
    m_name = board.playerName();
    m_note = localized("name_rule");
    rr::RefPtr<rr::EventListenerKeyboard> keys = rr::EventListenerKeyboard::create();
    keys->onTextEntered = [this](const std::string& text, rr::Event* event) {
        typed(text);
        event->stopPropagation();
    };
    keys->onKeyReleased = [this](rr::KeyCode code, rr::Event* event) { keyReleased(code, event); };
    // Backspace and Return are keys the screens below take as "back": the dialog keeps them while open.
    keys->onKeyPressed = [](rr::KeyCode, rr::Event* event) { event->stopPropagation(); };
    rr::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    show();
    return true;
}

void NameDialog::typed(const std::string& text) {
    if (m_waiting) {
        return;
    }
    // A character at a time, so a pasted text stops at the longest name that is still allowed to grow.
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
            ++length;
        }
        // If check reports Spaces for "Ann ", the space is still taken while "Ann" is valid; a
        // second space is not, as the name then already ends in one. claim checks the whole name
        // again, so a space left at the end is caught there.
        const std::string longer = m_name + text.substr(at, length);
        const PlayerName::Problem problem = PlayerName::check(longer);
        // A space at the end is allowed while typing: the next letter may follow it.
        if (problem == PlayerName::Problem::None ||
            (problem == PlayerName::Problem::Spaces && PlayerName::isValid(m_name) && text[at] == ' ' &&
             m_name.back() != ' ')) {
            m_name = longer;
            m_note = localized("name_rule");
        } else {
            // A refused character is dropped and the loop goes on, so the note tells of the last
            // character tried.
            m_note = localized(problem == PlayerName::Problem::TooLong        ? "name_too_long"
                               : problem == PlayerName::Problem::MixedScripts ? "name_one_script"
                                                                              : "name_rule");
        }
        at += length;
    }
    show();
}

void NameDialog::keyReleased(rr::KeyCode code, rr::Event* event) {
    // Stopped before the waiting test, so the screens below do not act on Back during a claim
    // either.
    event->stopPropagation();
    if (m_waiting) {
        return;
    }
    if (code == rr::KeyCode::Backspace && !m_name.empty()) {
        m_name.erase(lastCharacterStart(m_name));
        show();
    } else if (code == rr::KeyCode::Return) {
        claim();
    } else if (code == rr::KeyCode::Back) {
        removeFromParent();
    }
}

void NameDialog::okCallBack(rr::Ref*, TouchType type) {
    if (type == TouchType::ENDED) {
        playButtonSound();
        claim();
    }
}

// Works during a claim, unlike the Back key, so the reply can come after the dialog has left the
// scene.
void NameDialog::cancelCallBack(rr::Ref*, TouchType type) {
    if (type == TouchType::ENDED) {
        playButtonSound();
        removeFromParent();
    }
}

void NameDialog::claim() {
    if (m_waiting) {
        return;
    }
    if (!PlayerName::isValid(m_name)) {
        m_note = localized("name_rule");
        show();
        return;
    }
    // Set before claimName in case the reply comes within the call: set afterwards, it would undo
    // the callback's reset and lock the dialog.
    m_waiting = true;
    m_note = localized("name_checking");
    show();
    // The callback keeps this reference, so the object outlives its removal until the reply has
    // been handled.
    rr::RefPtr<NameDialog> self(this);
    ScreenTable::worldBoard().claimName(m_name, [self](const std::string& refusal) {
        self->m_waiting = false;
        if (refusal.empty()) {
            self->removeFromParent();
            return;
        }
        self->m_note = refusalText(refusal);
        self->show();
    });
}

void NameDialog::show() {
    if (m_pText) {
        // The bar marks where typing continues: "Ann|" on the first line, the note on the second.
        m_pText->setString(m_name + "|\n" + m_note);
    }
}
