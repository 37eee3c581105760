/*
 * Runs the configuration download chain against a local HTTP server and checks which paths were
 * requested, which files were saved and which settings changed. The base file comes first and sets
 * the ad version and the show rate; a version other than zero leads on to the ad list, then one
 * icon per entry, then the link file. Each test sets its routes, runs the chain to its end and
 * compares the server's access log and the saved files. The file utilities, settings store and
 * HTTP client are singletons, so the fixture points them at its own directory and server and puts
 * them back afterwards.
 */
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
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using rr::FileUtils;
using rr::HttpClient;
using rr::SettingsStore;
using rr::test::kAdPath;
using rr::test::kBasePath;
using rr::test::kUrlPath;
using rr::test::LogCapture;
using rr::test::pngHeader;
using rr::test::TempDirectory;
using rr::test::TestHttpServer;
using rr::test::TestRoute;
using testsupport::readFile;

namespace {

// A real PNG start followed by plain text: enough to pass the icon check, and easy to compare byte
// for byte once saved.
const std::string kPng = pngHeader(96, 96) + "icon bytes";

using Paths = std::vector<std::string>;

class HttpClientUtilTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(dir.path());
        ASSERT_TRUE(SettingsStore::getInstance()->open(dir.file("settings.db")));
        ASSERT_TRUE(HttpClientUtil::setBaseUrl(server.baseUrl()));
        // Both limits must stay well below the delay of 5000 in answerLate, or the TimedOut case
        // would receive its answer.
        HttpClient::getInstance()->setTimeouts(2000, 1000);
    }
    // The client shuts down first, so that no response is still under way when the store closes
    // and the writable path is cleared. The base URL goes back to the build's default because it
    // outlives the fixture, and the last test in this file reads it.
    void TearDown() override {
        HttpClient::getInstance()->shutdown();
        HttpClient::getInstance()->resetLimits();
        SettingsStore::getInstance()->close();
        FileUtils::getInstance()->setWritablePath("");
        HttpClientUtil::setBaseUrl(RIDGERUN_CONFIG_URL);
    }

    // What the frame loop does each frame, until the chain has settled; the bound only stops a hang.
    void runChain(const std::string& first = "base_conf.json") {
        HttpClientUtil::getInstance()->GetHttpFile(first);
        HttpClient* client = HttpClient::getInstance();
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Responses are handled inside dispatchCompleted, on this thread, and handling one may
        // request the next file. The count therefore reaches zero only when no further step has
        // been started.
        while (client->pendingCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
            client->dispatchCompleted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(client->pendingCount(), 0u);
    }

    void route(const char* path, const std::string& body) { server.setRoute(path, TestRoute(200, body)); }
    void saveEarlier(const char* name, const std::string& bytes) {
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(bytes, dir.file(name)));
    }
    std::string saved(const char* name) const { return readFile(dir.file(name)); }
    bool isSaved(const char* name) const { return fs::exists(dir.file(name)); }
    // The default of -99 tells a key that was never written from a stored 0, which several tests
    // expect.
    int setting(const char* key) { return SettingsStore::getInstance()->getIntegerForKey(key, -99); }

    TempDirectory dir;
    TestHttpServer server;
};

// The base and ad files carry a 10_ prefix on the server but not in their local names; the link
// file has none. Icons live in a folder of their own.
TEST_F(HttpClientUtilTest, AddressesFollowTheFileName) {
    std::string base = server.baseUrl();
    EXPECT_EQ(HttpClientUtil::urlForFile("base_conf.json"), base + "android/10_base_conf.json");
    EXPECT_EQ(HttpClientUtil::urlForFile("ad_conf.json"), base + "android/10_ad_conf.json");
    EXPECT_EQ(HttpClientUtil::urlForFile("game_url.json"), base + "android/game_url.json");
    EXPECT_EQ(HttpClientUtil::urlForFile("7.png"), base + "icon/7.png");
}

// Eight requests in a fixed order: the base file, the ad list, five icons and the link file. The
// copies are compared with the samples on disk, under their local names without the prefix.
TEST_F(HttpClientUtilTest, TheSampleTreeIsDownloadedWhole) {
    server.serveDirectory(std::string(RIDGERUN_SOURCE_DIR) + "/samples/config");
    runChain();
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath, "/icon/1.png", "/icon/2.png", "/icon/3.png",
                                         "/icon/4.png", "/icon/5.png", kUrlPath}));
    std::string sample = std::string(RIDGERUN_SOURCE_DIR) + "/samples/config/";
    EXPECT_EQ(saved("base_conf.json"), readFile(sample + "android/10_base_conf.json"));
    EXPECT_EQ(saved("ad_conf.json"), readFile(sample + "android/10_ad_conf.json"));
    EXPECT_EQ(saved("game_url.json"), readFile(sample + "android/game_url.json"));
    EXPECT_EQ(saved("3.png"), readFile(sample + "icon/3.png"));
    EXPECT_EQ(setting(kKeyAdVersion), 1);
    EXPECT_EQ(setting(kKeyShowRate), 1);
}

TEST_F(HttpClientUtilTest, AnAdVersionOfZeroEndsTheChainAfterTheBaseFile) {
    // The row of nines must be ignored: the values come from the last row, where the third number,
    // 0, is the ad version and the fourth, 1, is the show rate.
    route(kBasePath, "[[9, 9, 9, 9], [5, 3, 0, 1]]");
    runChain();
    EXPECT_EQ(server.accessLog(), Paths{kBasePath});
    EXPECT_EQ(setting(kKeyAdVersion), 0);
    EXPECT_EQ(setting(kKeyShowRate), 1);
    EXPECT_EQ(saved("base_conf.json"), "[[9, 9, 9, 9], [5, 3, 0, 1]]");
}

// The body arrives but cannot be parsed, so the settings become 1 and 0. They do not come from the
// earlier copy, which holds 2 and 1. As version 1 is not zero, the chain goes on to the ad list.
TEST_F(HttpClientUtilTest, ABaseFileThatIsNotJsonFallsBackAndGoesOn) {
    saveEarlier("base_conf.json", "[[0,0,2,1]]");
    route(kBasePath, "<html>maintenance</html>");
    route(kAdPath, "[0]");
    LogCapture log;
    runChain();
    EXPECT_EQ(setting(kKeyAdVersion), 1);
    EXPECT_EQ(setting(kKeyShowRate), 0);
    EXPECT_EQ(log.countExact("get json data err!"), 1);
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath, kUrlPath}));
    EXPECT_EQ(saved("base_conf.json"), "[[0,0,2,1]]") << "an unusable body does not replace the earlier copy";
}

TEST_F(HttpClientUtilTest, EveryAdEntryGetsItsIconInListOrderThenTheLinkFile) {
    route(kBasePath, "[[0, 0, 2, 1]]");
    // The leading 0 is not an entry. The first number of each entry names its icon, and the ids
    // are unsorted so that a chain that sorted them would fail.
    route(kAdPath, "[0, [7, 1], [3, 0], [12, 0], [4, 0]]");
    for (const char* icon : {"/icon/7.png", "/icon/3.png", "/icon/12.png", "/icon/4.png"}) {
        // Each icon gets a different ending, so a body saved under the wrong name would show.
        route(icon, kPng + icon);
    }
    route(kUrlPath, "[0, [1, \"org.example.one\"]]");
    runChain();
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath, "/icon/7.png", "/icon/3.png", "/icon/12.png",
                                         "/icon/4.png", kUrlPath}));
    EXPECT_EQ(saved("7.png"), kPng + "/icon/7.png");
    EXPECT_EQ(saved("4.png"), kPng + "/icon/4.png");
    EXPECT_EQ(saved("game_url.json"), "[0, [1, \"org.example.one\"]]");
    EXPECT_EQ(setting(kKeyAdVersion), 2);
}

TEST_F(HttpClientUtilTest, AnAdFileWithoutEntriesStillFetchesTheLinkFile) {
    route(kBasePath, "[[0, 0, 1, 0]]");
    route(kAdPath, "[0]");
    route(kUrlPath, "[0]");
    runChain();
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath, kUrlPath}));
}

// An empty body with status 200 counts as a valid answer, unlike a broken one: it replaces the
// earlier ad list. The old list's entry for icon 1 is not used either, so no icon is requested.
TEST_F(HttpClientUtilTest, AnEmptyBodyLeavesAnEmptySavedFile) {
    saveEarlier("ad_conf.json", "[0, [1, 0]]");
    route(kBasePath, "[[0, 0, 1, 0]]");
    route(kAdPath, "");
    route(kUrlPath, "");
    runChain();
    EXPECT_TRUE(isSaved("ad_conf.json"));
    EXPECT_EQ(saved("ad_conf.json"), "");
    EXPECT_TRUE(isSaved("game_url.json"));
    EXPECT_EQ(saved("game_url.json"), "");
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath, kUrlPath}));
}

// One way for a download to fail. The tests below run once for each case and aim it at a different
// step of the chain.
struct FailureCase {
    const char* name;
    // Arranges the server so that fetching path fails.
    void (*arrange)(TestHttpServer& server, const char* path);
};

void answer404(TestHttpServer& server, const char* path) {
    server.setRoute(path, TestRoute(404, "gone"));
}
// Nine bytes arrive where the header promises 500, so the connection ends before the body is
// complete.
void answerTruncated(TestHttpServer& server, const char* path) {
    server.setRoute(path, TestRoute(200, "[[0, 0, 1").claimingLength(500));
}
// Ten bytes over the limit, sent without a length header, so the excess can only be noticed while
// the body is coming in.
void answerTooLong(TestHttpServer& server, const char* path) {
    server.setRoute(path,
                    TestRoute(200, std::string(HttpClient::kDefaultMaxBodySize + 10, ' ')).withoutLength());
}
// The answer itself would be valid; only its lateness makes it fail.
void answerLate(TestHttpServer& server, const char* path) {
    server.setRoute(path, TestRoute(200, "[[0, 0, 1, 1]]").delayed(5000));
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ChainFailureTest : public HttpClientUtilTest, public testing::WithParamInterface<FailureCase> {
protected:
    // Files and settings agree with each other, as after an earlier complete run: the base file's
    // 3 and 1 are also the stored ad version and show rate.
    void saveEarlierSet() {
        saveEarlier("base_conf.json", "[[0, 0, 3, 1]]");
        saveEarlier("ad_conf.json", "[0, [7, 1]]");
        saveEarlier("game_url.json", "[0, [7, \"org.example.seven\"]]");
        saveEarlier("7.png", kPng);
        SettingsStore::getInstance()->setIntegerForKey(kKeyAdVersion, 3);
        SettingsStore::getInstance()->setIntegerForKey(kKeyShowRate, 1);
    }
    void expectEarlierSetKept() {
        EXPECT_EQ(saved("base_conf.json"), "[[0, 0, 3, 1]]");
        EXPECT_EQ(saved("ad_conf.json"), "[0, [7, 1]]");
        EXPECT_EQ(saved("game_url.json"), "[0, [7, \"org.example.seven\"]]");
        EXPECT_EQ(saved("7.png"), kPng);
    }
};

// A base file that never arrives ends the chain at once and leaves the settings alone. One that
// arrives but is not JSON resets them and goes on instead.
TEST_P(ChainFailureTest, AFailedBaseFileChangesNothing) {
    saveEarlierSet();
    GetParam().arrange(server, kBasePath);
    LogCapture log;
    runChain();
    EXPECT_EQ(log.countExact("response failed"), 1);
    EXPECT_TRUE(log.contains("error buffer: "));
    EXPECT_EQ(server.accessLog(), Paths{kBasePath});
    EXPECT_EQ(setting(kKeyAdVersion), 3);
    EXPECT_EQ(setting(kKeyShowRate), 1);
    expectEarlierSetKept();
}

// The base file is saved and its settings applied before the ad list is requested, so 4 and 0
// remain although the next step fails. The failure ends the chain: neither the icon nor the link
// file is asked for, and the earlier list stays.
TEST_P(ChainFailureTest, AFailedAdFileKeepsTheEarlierListsAndRequestsNoIcons) {
    saveEarlierSet();
    route(kBasePath, "[[0, 0, 4, 0]]");
    GetParam().arrange(server, kAdPath);
    LogCapture log;
    runChain();
    EXPECT_EQ(log.countExact("response failed"), 1);
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath}));
    EXPECT_EQ(setting(kKeyAdVersion), 4);
    EXPECT_EQ(setting(kKeyShowRate), 0);
    EXPECT_EQ(saved("base_conf.json"), "[[0, 0, 4, 0]]");
    EXPECT_EQ(saved("ad_conf.json"), "[0, [7, 1]]");
    EXPECT_EQ(saved("7.png"), kPng);
}

TEST_P(ChainFailureTest, AFailedIconOrLinkFileKeepsItsEarlierCopy) {
    saveEarlierSet();
    // The base and ad files served here equal the earlier ones, so the whole earlier set can be
    // compared at the end even though these two are downloaded again.
    route(kBasePath, "[[0, 0, 3, 1]]");
    route(kAdPath, "[0, [7, 1]]");
    GetParam().arrange(server, "/icon/7.png");
    GetParam().arrange(server, kUrlPath);
    LogCapture log;
    runChain();
    // Two failures, one for the icon and one for the link file: a failed icon does not keep the
    // link file from being requested.
    EXPECT_EQ(log.countExact("response failed"), 2);
    expectEarlierSetKept();
}

INSTANTIATE_TEST_SUITE_P(Server, ChainFailureTest,
                         testing::Values(FailureCase{"NotFound", answer404},
                                         FailureCase{"Truncated", answerTruncated},
                                         FailureCase{"TooLong", answerTooLong},
                                         FailureCase{"TimedOut", answerLate}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(HttpClientUtilTest, ARefusedConnectionChangesNothing) {
    SettingsStore::getInstance()->setIntegerForKey(kKeyAdVersion, 3);
    saveEarlier("ad_conf.json", "[0, [7, 1]]");
    // Nothing listens on this port, so the request fails without any HTTP answer.
    ASSERT_TRUE(
        HttpClientUtil::setBaseUrl("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort()) + "/"));
    LogCapture log;
    runChain();
    EXPECT_EQ(log.countExact("response failed"), 1);
    EXPECT_TRUE(log.contains("error buffer: "));
    EXPECT_EQ(setting(kKeyAdVersion), 3);
    EXPECT_EQ(saved("ad_conf.json"), "[0, [7, 1]]");
}

// A broken ad file is not saved; the chain goes on from the earlier copy: its icons, then the link file.
TEST_F(HttpClientUtilTest, AnAdFileThatIsNotAJsonArrayIsNotSavedAndTheChainGoesOn) {
    // An array cut short, plain text, and valid JSON that is an object rather than an array.
    for (const char* body : {"[0, [7, 1], [3", "not json", "{\"x\": 1}"}) {
        // Removed before each pass, so that finding it afterwards proves this pass fetched it.
        fs::remove(dir.file("game_url.json"));
        saveEarlier("ad_conf.json", "[0, [7, 1]]");
        route(kBasePath, "[[0, 0, 1, 1]]");
        route(kAdPath, body);
        route("/icon/7.png", kPng);
        route(kUrlPath, "[0, [7, \"org.example.seven\"]]");
        LogCapture log;
        // The access log grows over all three passes; only the requests made after this point
        // belong to the current body.
        const size_t before = server.accessLog().size();
        runChain();
        const Paths requests = server.accessLog();
        EXPECT_EQ(Paths(requests.begin() + static_cast<long>(before), requests.end()),
                  (Paths{kBasePath, kAdPath, "/icon/7.png", kUrlPath}))
            << body;
        EXPECT_EQ(saved("ad_conf.json"), "[0, [7, 1]]") << body;
        EXPECT_TRUE(log.contains("ad_conf.json is not a JSON array; keeping the earlier copy")) << body;
        EXPECT_EQ(saved("game_url.json"), "[0, [7, \"org.example.seven\"]]") << body;
    }
}

// An empty body is refused for an icon, though it is accepted for the JSON files. Icon 7 keeps its
// earlier copy, and icon 3, which had none, stays absent.
TEST_F(HttpClientUtilTest, AnIconThatIsNotAPngIsNotSaved) {
    saveEarlier("7.png", kPng);
    route(kBasePath, "[[0, 0, 1, 1]]");
    route(kAdPath, "[0, [7, 1], [3, 0]]");
    route("/icon/7.png", "<html>captive portal</html>");
    route("/icon/3.png", "");
    route(kUrlPath, "[0]");
    LogCapture log;
    runChain();
    EXPECT_EQ(saved("7.png"), kPng);
    EXPECT_FALSE(isSaved("3.png"));
    EXPECT_TRUE(log.contains("7.png is not a PNG image"));
    EXPECT_TRUE(log.contains("3.png is not a PNG image"));
}

TEST_F(HttpClientUtilTest, AFileThatCannotBeSavedStopsItsPartOfTheChain) {
    // A directory where the file should go makes the final rename fail.
    fs::create_directories(dir.file("ad_conf.json"));
    route(kBasePath, "[[0, 0, 1, 1]]");
    route(kAdPath, "[0, [7, 1]]");
    LogCapture log;
    runChain();
    EXPECT_TRUE(log.contains("ad_conf.json could not be saved"));
    // A list that cannot be stored ends the chain before the icons and the link file, whereas a
    // malformed one lets it go on with the earlier copy.
    EXPECT_EQ(server.accessLog(), (Paths{kBasePath, kAdPath}));
}

// With no base URL no request is ever queued, so the loop in runChain ends at once.
TEST_F(HttpClientUtilTest, AnEmptyBaseUrlSwitchesDownloadsOffWithOneLogLine) {
    ASSERT_TRUE(HttpClientUtil::setBaseUrl(""));
    LogCapture log;
    runChain();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(server.accessLog().empty());
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

// File paths are appended straight to the base URL, hence the final slash. The first address lacks
// it, the next two have other schemes and the last has none. A refused address leaves the current
// one in force and logs one line.
TEST_F(HttpClientUtilTest, BaseUrlsMustBeWebAddressesEndingWithASlash) {
    std::string good = server.baseUrl();
    for (const char* bad : {"http://127.0.0.1:8765", "ftp://example.org/", "file:///etc/", "127.0.0.1/"}) {
        LogCapture log;
        EXPECT_FALSE(HttpClientUtil::setBaseUrl(bad)) << bad;
        EXPECT_EQ(HttpClientUtil::getBaseUrl(), good);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_TRUE(HttpClientUtil::setBaseUrl("https://config.example.org/ridgerun/"));
}

// Uses no fixture, so it sees the base URL as the build sets it or as the fixture's TearDown has
// restored it.
TEST(HttpClientUtilDefaults, TheBuildDefaultIsTheInitialBaseUrl) {
    EXPECT_EQ(HttpClientUtil::getBaseUrl(), RIDGERUN_CONFIG_URL);
    EXPECT_EQ(HttpClientUtil::getInstance(), HttpClientUtil::getInstance());
}

} // namespace
