/*
 * Drives the HTTP client against a small local server whose routes can delay, redirect, cut short
 * or hold back their answers. A test sets a route, sends a request whose callback fills an
 * Outcome, and then dispatches completed transfers until none is pending. The checks cover
 * successful bodies, failures and their reasons, parallel transfers, the thread callbacks run on,
 * and shutdown with a restart. Swapping the name of the transfer library shows what happens when
 * it cannot be loaded.
 */
#include "engine/io/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/io/HttpTransferWorker.h"

#include "support/TestHttpServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using rr::HttpClient;
using rr::HttpRequest;
using rr::HttpResponse;
using rr::RefPtr;
using rr::test::TestHttpServer;
using rr::test::TestRoute;

namespace {

// The defaults describe a callback that never ran. The code starts at -1 because 0 is a real
// result: a transfer that failed before any HTTP status arrived.
struct Outcome {
    bool delivered = false;
    bool succeeded = false;
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

class HttpClientTest : public testing::Test {
protected:
    // The callback records what it saw; nothing else reads the response.
    RefPtr<HttpRequest> request(const std::string& path, Outcome& outcome) {
        auto req = rr::makeRef<HttpRequest>();
        // Paths are given without a leading slash, while routes and the access log have one:
        // android/x is served by the route /android/x.
        req->setUrl(server.baseUrl() + path);
        req->setTag(path);
        // The request owns this callback, so it captures itself only as a raw pointer; a RefPtr
        // would form a cycle and keep the request alive for good. The outcome is held by reference
        // and has to live until the callback has run or the request was abandoned.
        req->setResponseCallback([&outcome, raw = req.get()](HttpClient*, HttpResponse* response) {
            outcome.delivered = true;
            outcome.succeeded = response->isSucceed();
            outcome.code = response->getResponseCode();
            outcome.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            outcome.error = response->getErrorBuffer();
            outcome.tag = response->getHttpRequest()->getTag();
            outcome.thread = std::this_thread::get_id();
            EXPECT_EQ(response->getHttpRequest(), raw);
        });
        return req;
    }

    // Drives the completion queue as the frame loop does, until nothing is pending. The bound only
    // keeps a broken client from hanging the test run.
    void settle() {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client.pendingCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
            // Callbacks run inside this call and may send more requests, which is why the pending
            // count is read again on every round.
            client.dispatchCompleted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(client.pendingCount(), 0u);
    }

    // The local outcome may be captured by reference because settle() normally waits for the
    // callback before this returns.
    Outcome fetch(const std::string& path) {
        Outcome outcome;
        client.send(request(path, outcome));
        settle();
        return outcome;
    }

    // Declared before the client, so the client is destroyed first and its transfers end while the
    // server still exists.
    TestHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, DeliversABodyOnSuccess) {
    server.setRoute("/android/10_base_conf.json", TestRoute(200, "[[5,3,1,1]]"));
    Outcome outcome = fetch("android/10_base_conf.json");
    ASSERT_TRUE(outcome.delivered);
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.body, "[[5,3,1,1]]");
    EXPECT_EQ(outcome.tag, "android/10_base_conf.json");
    EXPECT_EQ(server.accessLog(), std::vector<std::string>{"/android/10_base_conf.json"});
}

TEST_F(HttpClientTest, AnEmptyBodyIsStillASuccess) {
    server.setRoute("/empty", TestRoute(200, ""));
    Outcome outcome = fetch("empty");
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.body, "");
}

TEST_F(HttpClientTest, FollowsRedirectsUpToALimit) {
    server.setRoute("/old", TestRoute(302, "").redirectingTo("/new"));
    server.setRoute("/new", TestRoute(200, "moved here"));
    Outcome moved = fetch("old");
    EXPECT_TRUE(moved.succeeded) << moved.error;
    EXPECT_EQ(moved.body, "moved here");
    EXPECT_EQ(server.accessLog(), (std::vector<std::string>{"/old", "/new"}));

    // A route that redirects to itself never yields a body, so only the client's limit on
    // redirects can end the transfer, and it must end as a failure.
    server.setRoute("/loop", TestRoute(302, "").redirectingTo("/loop"));
    Outcome looping = fetch("loop");
    EXPECT_FALSE(looping.succeeded);
    EXPECT_FALSE(looping.error.empty());
}

struct FailureCase {
    const char* name;
    TestRoute route;
    // Looked for as a part of the error text, so the exact wording may vary. The timeout case
    // leaves out the first letter to match either capitalisation.
    const char* errorPart;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpClientFailureTest : public HttpClientTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(HttpClientFailureTest, IsReportedAsAFailureWithAReason) {
    const FailureCase& c = GetParam();
    server.setRoute("/file", c.route);
    // Both values are far below the 5000 delay of the TimedOut route, so the client gives up long
    // before that answer comes.
    client.setTimeouts(2000, 500);
    Outcome outcome = fetch("file");
    ASSERT_TRUE(outcome.delivered);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.error.find(c.errorPart), std::string::npos) << outcome.error;
}

const size_t kLimit = HttpClient::kDefaultMaxBodySize;

// Truncated promises 100 bytes but sends 10. The two TooLong cases exceed the limit by one byte,
// once with a declared length and once without, where the excess shows only as the data arrives.
INSTANTIATE_TEST_SUITE_P(
    Server, HttpClientFailureTest,
    testing::Values(
        FailureCase{"NotFound", TestRoute(404, "not here"), "404"},
        FailureCase{"ServerError", TestRoute(500, "oops"), "500"},
        FailureCase{"TimedOut", TestRoute(200, "late").delayed(5000), "imed out"},
        FailureCase{"Truncated", TestRoute(200, "short body").claimingLength(100), "transfer closed"},
        FailureCase{"TooLongDeclared", TestRoute(200, std::string(kLimit + 1, 'x')), "larger than"},
        FailureCase{"TooLongUndeclared", TestRoute(200, std::string(kLimit + 1, 'x')).withoutLength(),
                    "larger than"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(HttpClientTest, ABodyOfExactlyTheLimitIsAccepted) {
    // The counterpart of the TooLong cases: exactly kLimit bytes still pass, and with no declared
    // length the received bytes have to be counted correctly to the last one.
    server.setRoute("/big", TestRoute(200, std::string(kLimit, 'y')).withoutLength());
    Outcome outcome = fetch("big");
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.body.size(), kLimit);
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithoutAStatus) {
    Outcome outcome;
    auto req = request("x", outcome);
    // Replaces the address set by the helper with a port nobody listens on, so the connection
    // fails before there is a status and the code stays 0.
    req->setUrl("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort()) + "/x");
    client.send(req);
    settle();
    ASSERT_TRUE(outcome.delivered);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_FALSE(outcome.error.empty());
}

TEST_F(HttpClientTest, SchemesOtherThanHttpAreRefused) {
    Outcome outcome;
    auto req = request("x", outcome);
    // A local path that normally exists on Unix systems, so the empty body below shows the scheme
    // was refused and not that the file was missing.
    req->setUrl("file:///etc/passwd");
    client.send(req);
    settle();
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.body.empty());
}

TEST_F(HttpClientTest, KeepsSeveralTransfersInFlightAtOnce) {
    // Each answer is held until all three requests have reached the server: a client that ran them one
    // after the other would get 503s.
    for (const char* path : {"/icon/7.png", "/icon/3.png", "/android/game_url.json"}) {
        server.setRoute(path, TestRoute(200, path).heldUntilRequests(3));
    }
    Outcome outcomes[3];
    client.send(request("icon/7.png", outcomes[0]));
    client.send(request("icon/3.png", outcomes[1]));
    client.send(request("android/game_url.json", outcomes[2]));
    // Requests count as pending as soon as they are sent, before a transfer has finished or a
    // callback was dispatched.
    EXPECT_EQ(client.pendingCount(), 3u);
    settle();
    for (const Outcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.succeeded) << outcome.tag << ": " << outcome.error;
        // Each route answers with its own path, so this also proves that parallel answers were not
        // mixed up between requests.
        EXPECT_EQ("/" + outcome.tag, outcome.body);
    }
}

TEST_F(HttpClientTest, CallbacksRunOnlyInsideDispatchOnTheCallingThread) {
    server.setRoute("/a", TestRoute(200, "a"));
    Outcome outcome;
    client.send(request("a", outcome));
    // Waits until the request has reached the server, so the pause below covers the time in which
    // the answer comes back.
    while (server.accessLog().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Give the worker every chance to misbehave.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(outcome.delivered);
    // A transfer stays pending until its callback is dispatched, even if the data has already
    // arrived.
    EXPECT_EQ(client.pendingCount(), 1u);
    settle();
    EXPECT_TRUE(outcome.delivered);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, ACallbackMaySendFollowUpRequests) {
    server.setRoute("/first", TestRoute(200, "1"));
    server.setRoute("/second", TestRoute(200, "2"));
    Outcome second;
    // A value the client would not report here, so the later check for 0 also proves that the
    // callback ran.
    size_t pendingSeenInCallback = 99;
    auto first = rr::makeRef<HttpRequest>();
    first->setUrl(server.baseUrl() + "first");
    first->setResponseCallback([&](HttpClient* c, HttpResponse*) {
        // Expected to be 0: the finished request leaves the count before its callback runs. The
        // send below raises it again, which keeps settle() going until the second answer is in.
        pendingSeenInCallback = c->pendingCount();
        c->send(request("second", second));
    });
    client.send(first);
    settle();
    EXPECT_EQ(pendingSeenInCallback, 0u);
    EXPECT_TRUE(second.succeeded);
    EXPECT_EQ(server.accessLog(), (std::vector<std::string>{"/first", "/second"}));
}

TEST_F(HttpClientTest, ShutdownAbandonsTransfersInFlightAndTheClientCanStartAgain) {
    server.setRoute("/slow", TestRoute(200, "slow").delayed(5000));
    Outcome abandoned;
    client.send(request("slow", abandoned));
    // Unlike settle(), this does not wait for the callback. The route's 5000 delay makes sure the
    // transfer is still running when it is abandoned.
    client.shutdown();
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(client.dispatchCompleted(), 0u);
    EXPECT_FALSE(abandoned.delivered);

    // Sending after a shutdown needs no extra call. The second transfer also gives a stale
    // callback for the first one a chance to show up, which the last check rules out.
    server.setRoute("/fast", TestRoute(200, "fast"));
    Outcome later = fetch("fast");
    EXPECT_TRUE(later.succeeded) << later.error;
    EXPECT_FALSE(abandoned.delivered);
}

TEST_F(HttpClientTest, WithoutTheTransferLibraryEveryRequestFailsAfterOneLogLine) {
    std::vector<std::string> lines;
    rr::Log::Sink previous =
        rr::Log::setSink([&lines](rr::LogLevel, const std::string& tag, const std::string& message) {
            lines.push_back(tag + ": " + message);
        });
    // This name outlasts the test, so it is put back before the first ASSERT that could return
    // early.
    rr::HttpTransferWorker::useLibraryForTesting("libridgerun-no-such-transfer-library.so.1");
    server.setRoute("/file", TestRoute(200, "never fetched"));
    Outcome first = fetch("file");
    // Shutting down between the fetches makes the second one start the client afresh, so the
    // single log line is checked across two starts.
    client.shutdown();
    Outcome second = fetch("file");
    client.shutdown();
    rr::HttpTransferWorker::useLibraryForTesting("libcurl.so.4");
    // The sink refers to the local lines, so it has to be replaced before they go out of scope.
    rr::Log::setSink(previous);

    for (const Outcome& outcome : {first, second}) {
        ASSERT_TRUE(outcome.delivered);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_NE(outcome.error.find("transfer library is missing"), std::string::npos) << outcome.error;
    }
    EXPECT_TRUE(server.accessLog().empty());
    size_t aboutTheLibrary = 0;
    for (const std::string& line : lines) {
        // The comparison adds 1 for each line that names the library and 0 for others, so
        // unrelated log lines do not matter.
        aboutTheLibrary += line.find("no-such-transfer-library") != std::string::npos;
    }
    EXPECT_EQ(aboutTheLibrary, 1u) << testing::PrintToString(lines);
    // Loaded again, the real library carries transfers as before.
    EXPECT_TRUE(fetch("file").succeeded);
}

TEST(HttpClientSingleton, IsOneInstanceAndExitsCleanlyWithATransferInFlight) {
    EXPECT_EQ(HttpClient::getInstance(), HttpClient::getInstance());
    // Left in flight on purpose: at exit the process must end without a hang, a crash or a leak.
    static TestHttpServer server;
    server.setRoute("/slow", TestRoute(200, "slow").delayed(500));
    auto request = rr::makeRef<HttpRequest>();
    request->setUrl(server.baseUrl() + "slow");
    // Captures nothing, because the transfer outlives this function and a reference to a local
    // would dangle.
    request->setResponseCallback([](HttpClient*, HttpResponse*) {});
    HttpClient::getInstance()->send(request);
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);
}

} // namespace
