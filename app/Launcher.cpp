/*
 * Turns the command line into checked values, then wires those values into the runner. parse has
 * to run first, since readRun and applySettings look only at the options it filled. readRun keeps
 * the map and car that bindPlay uses, and setHost passes on the host options that parse read. A
 * failed check ends in refuse, which keeps the reason for refusal() as well as printing it.
 */
#include "app/Launcher.h"
#include "app/FirstScene.h"

#include "game/RunStarter.h"
#include "host/HttpClientUtil.h"
#include "host/desktop/DesktopHost.h"
#include "state/DataUtil.h"
#include "state/KeyBindings.h"
#include "state/TextFormat.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Accepts text only if strtol consumes all of it and the value lies within low to high; out is
// untouched on failure. With limits 1 and 6, "3" passes while "3x" and "7" fail. Empty text needs
// its own test, because strtol then stops at the terminator just as it does after a complete
// number.
bool parseId(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

// The result is false in every case, so a check can record, print and fail in a single return
// statement.
bool Launcher::refuse(const std::string& reason) {
    m_refusal = reason;
    std::fprintf(stderr, "ridgerun: %s\n", reason.c_str());
    return false;
}

bool Launcher::parse(int argc, char** argv, const std::vector<std::pair<std::string, int>>& moreOptions) {
    // The number beside a name is how many values the option takes: two for run, the map and the
    // car.
    std::vector<std::pair<std::string, int>> extraOptions = {{"run", 2}, {"config-url", 1}};
    extraOptions.insert(extraOptions.end(), moreOptions.begin(), moreOptions.end());
    extraOptions.insert(extraOptions.end(), rr::kDesktopHostOptionNames.begin(),
                        rr::kDesktopHostOptionNames.end());
    std::string error;
    // The host options are read only once the general parse has succeeded, and whichever step
    // fails leaves its reason in error.
    if (!rr::parseRunOptions(argc, argv, extraOptions, options, error) ||
        !rr::readDesktopHostOptions(options, m_hostOptions, error)) {
        return refuse(error);
    }
    return true;
}

bool Launcher::readRun() {
    if (const auto* run = options.findExtra("run")) {
        // The map is stored before the car is checked: --run 4 9 leaves map 4 behind and is
        // refused, so the two members count only after a true result. Without --run both stay 0.
        if (!parseId((*run)[0], 1, 6, m_nRunMap) || !parseId((*run)[1], 1, 3, m_nRunCar)) {
            return refuse("--run takes a map 1 to 6 and a car 1 to 3");
        }
    }
    return true;
}

bool Launcher::applySettings() {
    if (!options.language.empty()) {
        DataUtil::setDeviceLanguage(options.language);
    }
    if (const auto* url = options.findExtra("config-url")) {
        if (!HttpClientUtil::setBaseUrl((*url)[0])) {
            return refuse("--config-url takes an http(s) URL ending with / (or \"\" for none)");
        }
    }
    return true;
}

void Launcher::setHost(rr::AppRunner& runner) const {
    // The factory owns a copy of the host options, so it does not depend on this launcher staying
    // alive. It is mutable because the settings path, known only when the factory is called, is
    // written into that copy.
    runner.setHostFactory([hostOptions = m_hostOptions](const std::string& settingsPath) mutable {
        hostOptions.settingsPath = settingsPath;
        return std::make_unique<rr::DesktopHost>(hostOptions);
    });
}

void Launcher::bindGamepad(rr::AppRunner& runner) {
    runner.bindKeyToWidget(rr::KeyCode::PadRightTrigger, "Panel_Menu/Button_Gas");
    runner.bindKeyToWidget(rr::KeyCode::PadA, "Panel_Menu/Button_Gas");
    runner.bindKeyToWidget(rr::KeyCode::PadLeftTrigger, "Panel_Menu/Button_Brake");
    runner.bindKeyToWidget(rr::KeyCode::PadB, "Panel_Menu/Button_Brake");
    runner.bindKeyToWidget(rr::KeyCode::PadStart, "Panel_Menu/Button_Pause");
    runner.bindKeyToKey(rr::KeyCode::PadBack, rr::KeyCode::Back);
    // Off the run's pedals A presses the focused button; the D-pad and the stick move the focus.
    runner.bindKeyToFocusPress(rr::KeyCode::PadA);
    runner.bindKeyToFocusMove(rr::KeyCode::PadUp, rr::ui::FocusMove::Up);
    runner.bindKeyToFocusMove(rr::KeyCode::PadDown, rr::ui::FocusMove::Down);
    runner.bindKeyToFocusMove(rr::KeyCode::PadLeft, rr::ui::FocusMove::Left);
    runner.bindKeyToFocusMove(rr::KeyCode::PadRight, rr::ui::FocusMove::Right);
}

void Launcher::bindPlay(rr::AppRunner& runner) const {
    // The codes the player's keys for gas, brake and pause deliver (state/KeyBindings.h); back is the
    // screens' own back key.
    runner.bindKeyToWidget(KeyBindings::codeOf(KeyAction::Gas), "Panel_Menu/Button_Gas");
    runner.bindKeyToWidget(KeyBindings::codeOf(KeyAction::Brake), "Panel_Menu/Button_Brake");
    runner.bindKeyToWidget(KeyBindings::codeOf(KeyAction::Pause), "Panel_Menu/Button_Pause");
    bindGamepad(runner);
    // Map ids start at 1, so 0 means that no run was asked for.
    if (m_nRunMap > 0) {
        runner.setAfterLaunch([map = m_nRunMap, car = m_nRunCar] { startRun(map, car); });
        // The run's first frame: its map's background and ground, the car, the HUD's sheet.
        runner.setFirstFramePictures({textWithNumber("res/bg%d.png", m_nRunMap), "physics/car_images.png",
                                      "res/game.png", textWithNumber("scence/terrain%d.png", m_nRunMap),
                                      textWithNumber("scence/surface%d.png", m_nRunMap)});
    } else {
        runner.setFirstFramePictures(firstScenePictures());
    }
}
