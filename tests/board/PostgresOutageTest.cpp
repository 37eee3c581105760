/*
 * Takes the database away from a running board and gives it back without restarting the board. A
 * run is proven first, so the reads during the outage ask for something that exists, and the same
 * run can be looked up afterwards.
 */
#include "BoardFixture.h"

using namespace boardtest;
using namespace testsupport;

// A board whose database goes away says so (503) rather than answer an empty board, a missing run or
// zero counts, and answers again once the database is back.
TEST(PostgresOutageTest, ABoardWithoutItsDatabaseAnswers503AndRecovers) {
    if (!TestPostgres::installed()) {
        GTEST_SKIP() << TestPostgres::kNotInstalled;
    }
    std::string reason;
    TestPostgres* server = TestPostgres::shared(reason);
    ASSERT_TRUE(server) << reason;
    ASSERT_GE(sodium_init(), 0);
    const std::string uri = server->newDatabase();
    const std::string name = uri.substr(std::string("postgresql:///").size(), uri.find('?') - 14);
    TestBoard board(makeTempDir("postgres-outage"), generousLimits(), 1, {RIDGERUN_BINARY}, uri);
    Player player("Outage");
    const std::string bytes = readFile(std::string(RIDGERUN_SOURCE_DIR) + "/tests/app/data/short-run.rrrun");
    ASSERT_EQ(board.submit(player, bytes).status, 202);
    ASSERT_EQ(stringOf(board.settled(1).json, "state"), "proven");

    std::string error;
    // New connections are barred before the open ones are ended: the bar alone leaves existing
    // sessions working, and in the other order the board could reconnect in between.
    ASSERT_TRUE(
        TestPostgres::exec(server->adminUri(), "ALTER DATABASE " + name + " ALLOW_CONNECTIONS false", error))
        << error;
    ASSERT_TRUE(TestPostgres::exec(
        server->adminUri(),
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'", error))
        << error;
    for (const char* path : {"/health", "/runs/1", "/boards/1/1", "/boards/1/1?day=2027-01-04"}) {
        Reply reply = board.get(path);
        EXPECT_EQ(reply.status, 503) << path;
        EXPECT_EQ(stringOf(reply.json, "error"), "the board cannot read its store now") << path;
    }
    // The added bytes make this a different recording from the one already stored.
    EXPECT_EQ(board.submit(player, bytes + "again").status, 503);

    ASSERT_TRUE(
        TestPostgres::exec(server->adminUri(), "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true", error))
        << error;
    EXPECT_EQ(board.get("/health").status, 200);
    EXPECT_EQ(stringOf(board.get("/runs/1").json, "state"), "proven");
}
