#pragma once

#include "engine/io/SettingsStore.h"
#include "support/TempDirectory.h"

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

} // namespace state_test
