#pragma once

#include "engine/platform/RunnerHost.h"
#include "host/desktop/HostLog.h"
#include "host/desktop/HostOptions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace rr {

// "a,b,,c" -> {"a", "b", "c"}.
std::vector<std::string> parsePackageList(const std::string& commaList);

// The stand-in for the Android host activity on a computer. It answers the host class's four static
// methods, records every call in the host log, and plays the part of the ad service: a requested
// rewarded video "plays" for videoSeconds of game time, then the reward flags are written into the
// settings file through a connection of its own, as the real host writes them from its own process.
// Construct it after the game's settings store is open; the runner calls tick() every frame.
class DesktopHost : public RunnerHost {
public:
    explicit DesktopHost(DesktopHostOptions options);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool callStaticBoolean(const std::string& classPath, const std::string& method,
                           const std::string& signature, const std::vector<BridgeArg>& args) override;
    void callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        const std::vector<BridgeArg>& args) override;

    // `gameTime`: the game clock's reading in seconds (Director::getGameTime()), not a frame delta.
    void tick(double gameTime) override;

    // The host writing KEY VALUE into the store (the script's host-set line): "true"/"false" are stored
    // as 1/0, decimal integer text as an integer, anything else as text. False when the write failed.
    bool hostSet(const std::string& key, const std::string& value) override;

    bool isVideoPlaying() const { return m_videoEndTime.has_value(); }

private:
    using SettingValue = std::variant<int64_t, std::string>;

    bool dispatch(const std::string& classPath, const std::string& method, const std::string& signature,
                  const std::vector<BridgeArg>& args, bool& answer);
    bool isAppInstalled(const std::string& packageName);
    void umengEvent(int type, const std::string& id, const std::string& value);
    void goAppStore(int code, const std::string& packageName);
    void androidPlatfrom(int code);

    void startVideo();
    void openStorePage(const std::string& packageName, const char* what);
    bool writeSetting(const std::string& key, const SettingValue& value);

    DesktopHostOptions m_options;
    std::set<std::string> m_installed;
    HostLog m_log;
    double m_gameTime = 0.0;
    std::optional<double> m_videoEndTime;
};

} // namespace rr
