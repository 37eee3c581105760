#pragma once

#include "engine/platform/PlatformBackend.h"

namespace rr::test {

// Drops every platform event; a test or benchmark overrides the one it watches.
class IgnoringInputSink : public InputSink {
public:
    void touchBegan(int, float, float) override {}
    void touchMoved(int, float, float) override {}
    void touchEnded(int, float, float) override {}
    void keyPressed(KeyCode) override {}
    void keyReleased(KeyCode) override {}
    void enteredBackground() override {}
    void enteredForeground() override {}
    void screenResized(int, int) override {}
    void quitRequested() override {}
};

} // namespace rr::test
