#pragma once

#include "engine/platform/AppRunner.h"
#include "engine/platform/RunOptions.h"
#include "host/desktop/HostOptions.h"

#include <string>
#include <utility>
#include <vector>

// The start-up the desktop program and the web page share: the game's options beside the engine's
// (--run, --config-url and the host stand-in's), their checks, and the runner's set-up for play. Each
// check prints its reason after "ridgerun: " and returns false; the program then exits with code 2.
class Launcher {
public:
    // Reads the command line with the shared options and the program's own `moreOptions`.
    bool parse(int argc, char** argv, const std::vector<std::pair<std::string, int>>& moreOptions);
    // --run MAP CAR: a map 1 to 6 and a car 1 to 3.
    bool readRun();
    // The language of the texts and the base URL of the remote configuration.
    bool applySettings();

    // The host stand-in: a page has no store or video player either.
    void setHost(rr::AppRunner& runner) const;
    // The pedal keys and the gamepad's buttons, and --run's start once the game is up.
    void bindPlay(rr::AppRunner& runner) const;
    // A gamepad's buttons: triggers, A and B for the pedals, Start for pause, Back for back, the D-pad
    // and the stick for the focus in menus (part of bindPlay).
    static void bindGamepad(rr::AppRunner& runner);

    // The reason the last check refused, as printed.
    const std::string& refusal() const { return m_refusal; }

    rr::RunOptions options;

private:
    bool refuse(const std::string& reason);

    std::string m_refusal;
    rr::DesktopHostOptions m_hostOptions;
    int m_nRunMap = 0;
    int m_nRunCar = 0;
};
