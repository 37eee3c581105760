#include "host/desktop/StoreLinks.h"

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

// Without the browser helper nothing would happen and nobody would know: it is reported instead.
TEST(OpenLinksTest, AMissingBrowserHelperIsReported) {
    rr::test::TempDirectory empty;
    rr::test::ScopedEnv path("PATH", empty.path().c_str());
    rr::test::LogCapture log;
    EXPECT_FALSE(rr::openInBrowser("https://play.google.com/store/apps/details?id=org.example"));
    EXPECT_TRUE(log.contains("xdg-open is not installed"));
}

} // namespace
