#pragma once

#include "engine/platform/Application.h"

// The game's application object: configures the view and starts the first scene at launch, and pauses
// and resumes the frame loop and the run's music with the app.
class GameApplication : public rr::Application {
public:
    GameApplication() = default;
    ~GameApplication() override;

    std::string productName() const override { return "ridgerun"; }

    // Always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};
