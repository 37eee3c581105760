#pragma once

#include "engine/platform/Application.h"

// The game's application object: configures the view and starts the first scene at launch, and pauses
// and resumes the frame loop and the run's music with the app.
class GameApplication : public rr::Application {
public:
    GameApplication() = default;
    ~GameApplication() override;

    std::string productName() const override { return "ridgerun"; }
    std::string productVersion() const override { return RIDGERUN_VERSION; }
    // The generated sheets, body shapes and a sound: a content folder without them is the source tree's.
    std::vector<std::string> requiredContent() const override;

    // Always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};
