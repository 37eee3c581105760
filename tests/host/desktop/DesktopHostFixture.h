#pragma once

#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "host/desktop/DesktopHost.h"
#include "support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace rr::test {

// A desktop host installed as the bridge over a fresh settings store that the game side has open, as
// the runner sets them up. Links "opened" are recorded instead of reaching a browser.
class DesktopHostFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SettingsStore::getInstance()->open(settingsPath())); }
    void TearDown() override {
        NativeBridge::set(std::move(m_previous));
        SettingsStore::getInstance()->close();
    }

    DesktopHost& installHost(DesktopHostOptions options = {}) {
        options.hostLogPath = hostLogPath();
        options.settingsPath = settingsPath();
        options.openUrl = [this](const std::string& url) {
            m_openedUrls.push_back(url);
            return true;
        };
        auto host = std::make_unique<DesktopHost>(std::move(options));
        m_host = host.get();
        m_previous = NativeBridge::set(std::move(host));
        return *m_host;
    }

    std::vector<std::string> hostLogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(hostLogPath());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string settingsPath() const { return m_dir.file("settings.db"); }
    std::string hostLogPath() const { return m_dir.file("host.log"); }

    TempDirectory m_dir;
    DesktopHost* m_host = nullptr;
    std::vector<std::string> m_openedUrls;
    std::unique_ptr<NativeBridge> m_previous;
};

} // namespace rr::test
