#pragma once

#include "engine/platform/PlatformBackend.h"
#include "engine/render/null/NullRenderer.h"

namespace rr {

// No window, no sound card, no events: frames run as fast as they can on the virtual clock.
class HeadlessBackend : public PlatformBackend {
public:
    bool open(const RunOptions&, std::string&) override { return true; }
    Renderer* renderer() override { return &m_renderer; }
    std::unique_ptr<AudioEngine> createAudio() override;
    void pollEvents(InputSink&) override {}
    void presentFrame() override {}
    bool isRealTime() const override { return false; }
    void close() override {}

private:
    NullRenderer m_renderer;
};

} // namespace rr
