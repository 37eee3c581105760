#pragma once

#include "engine/input/KeyCode.h"
#include "engine/ui/Widget.h"
#include "screenkit/BaseScene.h"

#include <string>

namespace rr::ui {
class Text;
}

// The player's name on the world board, typed in the two-button dialog's card: the name under the title
// with a cursor, the rule or the board's refusal below it. OK claims the name with the player's key (the
// dialog stays open, saying why, when the board refuses it); Cancel keeps the name there is.
class NameDialog : public BaseScene {
public:
    NameDialog() = default;

    bool init() override;

    const std::string& typedName() const { return m_name; }

private:
    void typed(const std::string& text);
    void keyReleased(rr::KeyCode code, rr::Event* event);
    void okCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void cancelCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void claim();
    void show();

    std::string m_name;
    std::string m_note; // the rule, a refusal, or "checking"
    bool m_waiting = false;
    rr::ui::Text* m_pText = nullptr;
};
