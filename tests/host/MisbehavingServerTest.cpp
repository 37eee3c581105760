// The configuration chain against a server that misbehaves on purpose, on 127.0.0.1. Whatever it sends,
// the earlier good copies stay, memory stays bounded and the frame loop keeps turning: no response is
// handled anywhere but between frames, and none may stall one.
#include "host/HttpClientUtil.h"

#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/SettingsStore.h"
#include "host/ConfigChainBytes.h"
#include "state/SettingsKeys.h"
#include "support/LogCapture.h"
#include "support/RunRidgerun.h"
#include "support/TempDirectory.h"
#include "support/TestHttpServer.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

namespace {

using rr::FileUtils;
using rr::HttpClient;
using rr::SettingsStore;
using rr::test::kAdPath;
using rr::test::kBasePath;
using rr::test::kUrlPath;
using rr::test::pngHeader;
using rr::test::TestHttpServer;
using rr::test::TestRoute;
using testsupport::readFile;
using Clock = std::chrono::steady_clock;

// The highest resident size the process has reached so far, in kilobytes on Linux. It never falls,
// so the difference of two readings shows only growth beyond the earlier peak.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One kind of bad answer: arrange replaces a single route of the working chain that SetUp has laid
// out.
struct Misbehaviour {
    const char* name;
    std::function<void(TestHttpServer&)> arrange;
    // The saved file the answer must not replace.
    const char* kept;
};

void PrintTo(const Misbehaviour& m, std::ostream* out) {
    *out << m.name;
}

// Builds an ad list with ids from 1 up to count; manyIds(2) gives [0, [1, 0], [2, 0]].
std::string manyIds(int count) {
    std::string list = "[0";
    for (int id = 1; id <= count; ++id) {
        list += ", [" + std::to_string(id) + ", 0]";
    }
    return list + "]";
}

class MisbehavingServerTest : public testing::TestWithParam<Misbehaviour> {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(dir.path());
        ASSERT_TRUE(SettingsStore::getInstance()->open(dir.file("settings.db")));
        ASSERT_TRUE(HttpClientUtil::setBaseUrl(server.baseUrl()));
        HttpClient::getInstance()->setTimeouts(1000, 1500);
        // The earlier copies go to disk and the routes below serve the same contents. Whatever a
        // case leaves untouched thus stays equal to the earlier set, and a changed file can only
        // come from the bad answer.
        for (const auto& [name, bytes] : earlier) {
            ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(bytes, dir.file(name)));
        }
        server.setRoute(kBasePath, TestRoute(200, "[[0, 0, 3, 1]]"));
        server.setRoute(kAdPath, TestRoute(200, earlier.at("ad_conf.json")));
        server.setRoute("/icon/7.png", TestRoute(200, earlier.at("7.png")));
        server.setRoute(kUrlPath, TestRoute(200, earlier.at("game_url.json")));
    }
    // Stopping the client first keeps a slow or broken transfer from outliving the store and
    // directory it would write to.
    void TearDown() override {
        HttpClient::getInstance()->shutdown();
        HttpClient::getInstance()->resetLimits();
        SettingsStore::getInstance()->close();
        FileUtils::getInstance()->setWritablePath("");
        HttpClientUtil::setBaseUrl(RIDGERUN_CONFIG_URL);
    }

    // The frame loop's share of the chain: one dispatch per 16 ms frame until it settles. Returns the
    // longest a single frame's dispatch took.
    double runFrames() {
        HttpClientUtil::getInstance()->GetHttpFile("base_conf.json");
        HttpClient* client = HttpClient::getInstance();
        double longest = 0;
        auto giveUp = Clock::now() + std::chrono::seconds(20);
        while (client->pendingCount() > 0 && Clock::now() < giveUp) {
            auto start = Clock::now();
            client->dispatchCompleted();
            // Only the dispatch is timed, not the sleep, so a slow network does not count; parsing
            // and saving a response do.
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a double.
        EXPECT_EQ(client->pendingCount(), 0u);
        return longest;
    }

    rr::test::TempDirectory dir;
    TestHttpServer server;
    // Keyed by local file name, so a case's kept name finds both the saved file and the bytes it
    // must still hold.
    const std::map<std::string, std::string> earlier = {
        {"base_conf.json", "[[0, 0, 3, 1]]"},
        {"ad_conf.json", "[0, [7, 1]]"},
        {"game_url.json", "[0, [7, \"org.example.seven\"]]"},
        {"7.png", pngHeader(96, 96) + "icon"},
    };
};

TEST_P(MisbehavingServerTest, KeepsTheEarlierCopyBoundedMemoryAndFramesComing) {
    GetParam().arrange(server);
    // Read before the chain starts, so that memory already used by earlier cases is not charged to
    // this one.
    long rssBefore = peakResidentKb();
    rr::test::LogCapture log;
    double longestFrame = runFrames();
    // Generous for a loaded machine under ASan; the stalls this guards against took seconds.
    EXPECT_LT(longestFrame, 1.0) << "a response stalled the frame loop";
    EXPECT_LT(peakResidentKb() - rssBefore, 200 * 1024) << "peak memory grew by more than 200 MB";
    EXPECT_EQ(readFile(dir.file(GetParam().kept)), earlier.at(GetParam().kept));
    // The three are the base file, the ad list and the link file; the rest is the cap on icons,
    // which the list of 5000 ids puts to the test.
    EXPECT_LE(server.accessLog().size(), 3 + HttpClientUtil::kMaxIconsFetched);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MisbehavingServerTest,
    testing::Values(
        Misbehaviour{
            "DeeplyNestedBase",
            [](TestHttpServer& s) { s.setRoute(kBasePath, TestRoute(200, std::string(4u << 20, '['))); },
            "base_conf.json"},
        Misbehaviour{
            "DeeplyNestedAdList",
            [](TestHttpServer& s) { s.setRoute(kAdPath, TestRoute(200, std::string(1u << 20, '['))); },
            "ad_conf.json"},
        Misbehaviour{"DeeplyNestedLinks",
                     [](TestHttpServer& s) {
                         // The text starts like a proper link file, and the deep nesting begins
                         // only at its second element.
                         s.setRoute(kUrlPath, TestRoute(200, "[0, " + std::string(200000, '[')));
                     },
                     "game_url.json"},
        Misbehaviour{"HugeIconDimensions",
                     [](TestHttpServer& s) {
                         // The signature and header are well formed; only the size is absurd. At
                         // four bytes a pixel, 50000 x 50000 would take 10 GB to decode.
                         s.setRoute("/icon/7.png", TestRoute(200, pngHeader(50000, 50000) + "x"));
                     },
                     "7.png"},
        Misbehaviour{"ThousandsOfIds",
                     [](TestHttpServer& s) { s.setRoute(kAdPath, TestRoute(200, manyIds(5000))); }, "7.png"},
        Misbehaviour{"AByteAtATime",
                     [](TestHttpServer& s) {
                         // The whole body would be a valid JSON array, 5000 spaces and then an
                         // empty list, so what is tested is its slow arrival and not its content.
                         s.setRoute(kUrlPath, TestRoute(200, std::string(5000, ' ') + "[]").trickled(1));
                     },
                     "game_url.json"},
        Misbehaviour{"ResetMidBody",
                     [](TestHttpServer& s) {
                         // Six bytes are [0, [7, so the connection breaks inside the first entry.
                         s.setRoute(kAdPath, TestRoute(200, "[0, [7, 1], [8, 0]]").resetAfter(6));
                     },
                     "ad_conf.json"},
        Misbehaviour{"RedirectLoop",
                     [](TestHttpServer& s) {
                         // The target is this route's own address, so each redirect followed leads
                         // to the same 302 again.
                         s.setRoute(kUrlPath,
                                    TestRoute(302, "").redirectingTo(s.baseUrl() + "android/game_url.json"));
                     },
                     "game_url.json"}),
    [](const testing::TestParamInfo<Misbehaviour>& info) { return std::string(info.param.name); });

} // namespace
