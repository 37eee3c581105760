#pragma once

#include "engine/io/SettingsStore.h"
#include "support/TempDirectory.h"

#include <cstdlib>
#include <string>

namespace state_test {

// A real settings file in a fresh directory for the length of one test.
class StoreFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store()->open(m_dir.file("settings.db"))); }
    void TearDown() override { store()->close(); }

    static rr::SettingsStore* store() { return rr::SettingsStore::getInstance(); }
    const rr::test::TempDirectory& dir() const { return m_dir; }

private:
    rr::test::TempDirectory m_dir;
};

// Sets (or with null clears) an environment variable and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_hadOld = true;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_hadOld ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_hadOld = false;
};

} // namespace state_test
