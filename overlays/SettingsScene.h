#pragma once

#include "engine/ui/Widget.h"
#include "screenkit/BaseScene.h"
#include "state/KeyBindings.h"

namespace rr::ui {
class Button;
class Text;
} // namespace rr::ui

// The player's settings over the map selection, on three tabs: sound (effects and engine volume, the
// pad's rumble), keys (gas, brake, pause and back: tap one, then press the key for it; a key another
// action has is refused with a message in the header) and display (text size, reduced motion, the
// colour-safe fuel gauge). Every change is stored at once. Closing after a change of text size rebuilds
// the map selection, so the new size shows.
class SettingsScene : public BaseScene {
public:
    enum class Tab { Sound, Keys, Display };

    SettingsScene() = default;

    bool init() override;
    void onExit() override;

    void showTab(Tab tab);
    Tab currentTab() const { return m_tab; }
    // Waits for the next key for the action (what tapping its button does).
    void startBinding(KeyAction action);
    // The key the capture took: bound, or refused with a message.
    void takeKey(KeyAction action, const std::string& name);
    // Closes the overlay (the close button and the back key).
    void close();

private:
    void wireSound();
    void wireKeys();
    void wireDisplay();
    void wireTabs();
    void showValues();
    void showMessage(const std::string& text);
    void showTitle();
    void onKeyReleased(rr::KeyCode code, rr::Event* event);

    rr::Node* m_pCard = nullptr;
    rr::ui::Text* m_pTitle = nullptr;
    rr::ui::Text* m_pMessage = nullptr;
    Tab m_tab = Tab::Sound;
    bool m_bTextSizeChanged = false;
    bool m_bClosed = false;
};
