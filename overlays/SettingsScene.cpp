/*
 * Runs the settings overlay: three tabs on one card for sound, keys and display. The wire methods
 * connect the buttons once in init; a tap then changes PlayerSettings or KeyBindings, and
 * showValues reads them back, so the overlay keeps no copy of the settings. Rebinding a key takes
 * two steps, as startBinding arms a capture in the shared KeyTable and takeKey receives the key
 * later. That capture calls back into this object, so switching tabs, closing and leaving the
 * scene all cancel it. The Close button and the back key both end in close, which acts once.
 */
#include "overlays/SettingsScene.h"

#include "engine/input/KeyTable.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "overlays/ModalTouchBlocker.h"
#include "screenkit/MenuHelpers.h"
#include "screens/ScreenTable.h"
#include "state/DataUtil.h"
#include "state/PlayerSettings.h"

#include <functional>
#include <string>

using rr::ui::Button;
using rr::ui::Text;
using TouchType = rr::ui::Widget::TouchEventType;

namespace {

const char* const kLayoutFile = "res/SettingsScene.csb";
// This table and the two below it are indexed by the Tab value, so their order has to match that
// enum; a new tab needs an entry in each, and the loops that count to 3 need raising.
const char* const kTabNodes[] = {"Node_Sound", "Node_Keys", "Node_Display"};
const char* const kTabButtons[] = {"Button_TabSound", "Button_TabKeys", "Button_TabDisplay"};
const char* const kTabLabels[] = {"tab_sound", "tab_keys", "tab_display"};
// Indexed by the KeyAction value, as are the labels below. Reordering that enum without these
// tables would attach a button to the wrong action.
const char* const kKeyButtons[] = {"Button_KeyGas", "Button_KeyBrake", "Button_KeyPause", "Button_KeyBack"};
const char* const kKeyLabels[] = {"Text_KeyGas", "Text_KeyBrake", "Text_KeyPause", "Text_KeyBack"};

// A tap on the button (its release) runs `action` with the menus' click; the overlay stays alive through
// the call even when the action closes it.
void onTap(Button* button, rr::Node* owner, std::function<void()> action) {
    if (!button) {
        return;
    }
    // The listener stores the owner as a plain pointer and takes a reference just for the call. A
    // stored reference would form a cycle, with the overlay holding the button, the button its
    // listener and the listener the overlay.
    button->addTouchEventListener([owner, action = std::move(action)](rr::Ref*, TouchType type) {
        if (type != TouchType::ENDED) {
            return;
        }
        rr::RefPtr<rr::Node> keepAlive(owner);
        playButtonSound();
        action();
    });
}

void setText(rr::Node* parent, const char* name, const std::string& text) {
    if (auto* label = findWidget<Text>(parent, name)) {
        label->setString(text);
    }
}

void setTitle(rr::Node* parent, const char* name, const std::string& text) {
    if (auto* button = findWidget<Button>(parent, name)) {
        button->setTitleText(text);
    }
}

// An on/off button: green and "On", or grey and "Off".
void showSwitch(rr::Node* parent, const char* name, bool on) {
    if (auto* button = findWidget<Button>(parent, name)) {
        button->loadTextureNormal(on ? "btn_green.png" : "btn_grey.png", rr::ui::TextureResType::PLIST);
        button->setTitleText(localized(on ? "on" : "off"));
    }
}

std::string percent(int value) {
    return std::to_string(value) + "%";
}

} // namespace

bool SettingsScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    blockTouchesBelow(this);
    initWithFile(kLayoutFile);
    // The card and its two texts are looked up first, because the title, wiring and value steps
    // below work through these pointers.
    m_pCard = findWidget<rr::Node>(m_pMenuPanel, "Panel_Settings");
    m_pTitle = findWidget<Text>(m_pCard, "Text_Title");
    m_pMessage = findWidget<Text>(m_pCard, "Text_Message");
    showTitle();
    onTap(findWidget<Button>(m_pCard, "Button_Close"), this, [this] { close(); });
    wireTabs();
    wireSound();
    wireKeys();
    wireDisplay();
    // All the pages are filled before one is chosen, so the first tab appears with its values in
    // place.
    showValues();
    showTab(Tab::Sound);
    listenForKeyReleases([this](rr::KeyCode code, rr::Event* event) { onKeyReleased(code, event); });
    return true;
}

// Also covers the ways out that do not pass through close, such as the scene below being replaced.
void SettingsScene::onExit() {
    // A key pressed after the overlay went must not reach a binding it started.
    rr::KeyTable::shared().cancelCapture();
    BaseScene::onExit();
}

void SettingsScene::wireTabs() {
    for (int i = 0; i < 3; ++i) {
        setTitle(m_pCard, kTabButtons[i], localized(kTabLabels[i]));
        // Each listener captures its own copy of the tab, so it still names the right page after
        // the loop has moved on.
        const Tab tab = static_cast<Tab>(i);
        onTap(findWidget<Button>(m_pCard, kTabButtons[i]), this, [this, tab] { showTab(tab); });
    }
}

void SettingsScene::wireSound() {
    rr::Node* page = findWidget<rr::Node>(m_pCard, "Node_Sound");
    setText(page, "Text_Effects", localized("effects_volume"));
    setText(page, "Text_Engine", localized("engine_volume"));
    setText(page, "Text_Haptics", localized("haptics"));
    // Captured by copy in the listeners below, since this local is gone once wireSound returns.
    // The argument is a signed number of steps, -1 for down and 1 for up, and steppedVolume turns
    // it into the new volume.
    auto stepEffects = [this](int steps) {
        PlayerSettings::setEffectsVolume(
            PlayerSettings::steppedVolume(PlayerSettings::effectsVolume(), steps));
        showValues();
    };
    auto stepEngine = [this](int steps) {
        PlayerSettings::setEngineVolume(PlayerSettings::steppedVolume(PlayerSettings::engineVolume(), steps));
        showValues();
    };
    onTap(findWidget<Button>(page, "Button_EffectsDown"), this, [stepEffects] { stepEffects(-1); });
    onTap(findWidget<Button>(page, "Button_EffectsUp"), this, [stepEffects] { stepEffects(1); });
    onTap(findWidget<Button>(page, "Button_EngineDown"), this, [stepEngine] { stepEngine(-1); });
    onTap(findWidget<Button>(page, "Button_EngineUp"), this, [stepEngine] { stepEngine(1); });
    onTap(findWidget<Button>(page, "Button_Haptics"), this, [this] {
        PlayerSettings::setHaptics(!PlayerSettings::haptics());
        showValues();
    });
}

void SettingsScene::wireKeys() {
    rr::Node* page = findWidget<rr::Node>(m_pCard, "Node_Keys");
    // The button's title is left to showValues, because it shows the bound keys and changes with
    // them; the label beside it is fixed and set here.
    for (KeyAction action : KeyBindings::kActions) {
        const int i = static_cast<int>(action);
        setText(page, kKeyLabels[i], localized(KeyBindings::labelKeyOf(action)));
        onTap(findWidget<Button>(page, kKeyButtons[i]), this, [this, action] { startBinding(action); });
    }
}

void SettingsScene::wireDisplay() {
    rr::Node* page = findWidget<rr::Node>(m_pCard, "Node_Display");
    setText(page, "Text_TextSize", localized("text_size"));
    setText(page, "Text_ReducedMotion", localized("reduced_motion"));
    setText(page, "Text_ColourSafeFuel", localized("colour_safe_fuel"));
    onTap(findWidget<Button>(page, "Button_TextSize"), this, [this] {
        const bool large = PlayerSettings::textSize() == PlayerSettings::TextSize::Large;
        PlayerSettings::setTextSize(large ? PlayerSettings::TextSize::Normal
                                          : PlayerSettings::TextSize::Large);
        // Flips instead of being set to true, so it tells whether the size differs from the one at
        // opening. Normal to Large makes it true, and a second tap back to Normal makes it false
        // again, which spares close a needless scene change.
        m_bTextSizeChanged = !m_bTextSizeChanged;
        showValues();
    });
    onTap(findWidget<Button>(page, "Button_ReducedMotion"), this, [this] {
        PlayerSettings::setReducedMotion(!PlayerSettings::reducedMotion());
        showValues();
    });
    onTap(findWidget<Button>(page, "Button_ColourSafeFuel"), this, [this] {
        PlayerSettings::setColourSafeFuel(!PlayerSettings::colourSafeFuel());
        showValues();
    });
}

// Refreshes the hidden pages along with the visible one, which is why showTab has no values to
// update. Anything that changes a setting has to call this for the card to follow.
void SettingsScene::showValues() {
    rr::Node* sound = findWidget<rr::Node>(m_pCard, "Node_Sound");
    setText(sound, "Text_EffectsValue", percent(PlayerSettings::effectsVolume()));
    setText(sound, "Text_EngineValue", percent(PlayerSettings::engineVolume()));
    showSwitch(sound, "Button_Haptics", PlayerSettings::haptics());
    rr::Node* keys = findWidget<rr::Node>(m_pCard, "Node_Keys");
    for (KeyAction action : KeyBindings::kActions) {
        setTitle(keys, kKeyButtons[static_cast<int>(action)], KeyBindings::shownKeysOf(action));
    }
    rr::Node* display = findWidget<rr::Node>(m_pCard, "Node_Display");
    const bool large = PlayerSettings::textSize() == PlayerSettings::TextSize::Large;
    setTitle(display, "Button_TextSize", localized(large ? "text_large" : "text_normal"));
    showSwitch(display, "Button_ReducedMotion", PlayerSettings::reducedMotion());
    showSwitch(display, "Button_ColourSafeFuel", PlayerSettings::colourSafeFuel());
}

void SettingsScene::showTab(Tab tab) {
    m_tab = tab;
    // A capture started on the keys page must not take a key once the player has moved to another
    // tab. The title returns with it, so the prompt for a key does not linger.
    rr::KeyTable::shared().cancelCapture();
    showTitle();
    for (int i = 0; i < 3; ++i) {
        const bool shown = static_cast<int>(tab) == i;
        if (rr::Node* page = findWidget<rr::Node>(m_pCard, kTabNodes[i])) {
            page->setVisible(shown);
        }
        if (auto* button = findWidget<Button>(m_pCard, kTabButtons[i])) {
            button->loadTextureNormal(shown ? "btn_orange.png" : "btn_blue.png",
                                      rr::ui::TextureResType::PLIST);
        }
    }
}

// Returns at once with the prompt showing; the binding itself happens in takeKey when a key name
// arrives. The callback holds a plain pointer to this overlay, so the capture must be cancelled
// before the overlay goes away.
void SettingsScene::startBinding(KeyAction action) {
    showMessage(localized("press_a_key") + localized(KeyBindings::labelKeyOf(action)));
    rr::KeyTable::shared().captureNext([this, action](const std::string& name) { takeKey(action, name); });
}

// Runs when the capture delivers a key. A successful binding brings the title back, while a
// refusal leaves its reason in the title's place. No new capture is armed here, so another try
// starts with another tap on the button.
void SettingsScene::takeKey(KeyAction action, const std::string& name) {
    const KeyBindings::Outcome outcome = KeyBindings::bind(action, name);
    switch (outcome.kind) {
    case KeyBindings::Outcome::Kind::Bound:
        showTitle();
        break;
    case KeyBindings::Outcome::Kind::TakenByAnother:
        // The other action is named so that the player knows which binding holds the key.
        showMessage(localized("key_taken") + localized(KeyBindings::labelKeyOf(outcome.other)));
        break;
    case KeyBindings::Outcome::Kind::KeptForTheGame:
        showMessage(localized("key_kept"));
        break;
    }
    // Done for every outcome, so the buttons show what KeyBindings holds now, whether or not the
    // key was accepted.
    showValues();
}

// The message and the title take turns: showing one hides the other, and showTitle is the reverse.
// A message therefore stays until a binding succeeds, the tab changes or another message replaces
// it.
void SettingsScene::showMessage(const std::string& text) {
    if (m_pMessage) {
        m_pMessage->setString(text);
        m_pMessage->setVisible(true);
    }
    if (m_pTitle) {
        m_pTitle->setVisible(false);
    }
}

void SettingsScene::showTitle() {
    if (m_pTitle) {
        m_pTitle->setString(localized("settings"));
        m_pTitle->setVisible(true);
    }
    if (m_pMessage) {
        m_pMessage->setVisible(false);
    }
}

// The guard makes a second call harmless, so a tap and a back key arriving together cannot replace
// the scene twice. Both callers hold a reference to the overlay, which removeFromParent at the end
// relies on.
void SettingsScene::close() {
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    rr::KeyTable::shared().cancelCapture();
    DataUtil::bIsShowExitDialog = false;
    if (m_bTextSizeChanged) {
        // The screens below were built at the old size: a new map selection shows the new one.
        rr::Director::getInstance()->replaceScene(ScreenTable::make(ScreenId::SelectMap));
    }
    removeFromParent();
}

void SettingsScene::onKeyReleased(rr::KeyCode code, rr::Event* event) {
    // Other keys pass through untouched, and so does a back key once the overlay has closed,
    // because the event is stopped only after this check.
    if (!isMenuBackKey(code) || m_bClosed) {
        return;
    }
    // The map selection under this overlay must not take the same key for its exit dialog.
    event->stopPropagation();
    // This path does not come through onTap, so it has to take its own reference before close
    // removes the overlay.
    rr::RefPtr<rr::Node> keepAlive(this);
    close();
}
