/*
 * Runs a throwaway PostgreSQL server for the test process. The first request for it makes or
 * reuses a template data folder, copies that into a fresh folder under /tmp and starts the server
 * there; later requests get the same server or the same failure text. The server's programs run as
 * shell commands, under another user when the process is root, while SQL goes through libpq on a
 * new connection per call. The destructor stops the server before it removes the folder.
 */
#include "TestPostgres.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <libpq-fe.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace boardtest {

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin";
// Only a socket in the server's own folder, so the port just names it.
constexpr int kPort = 5432;

// postgres and initdb refuse to run as root.
std::string asServerUser() {
    // Ends in a space so that the quoted program path can follow it directly.
    return geteuid() == 0 ? "runuser -u nobody -- " : "";
}

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string freshFolder(const char* pattern) {
    // mkdtemp replaces the X's in place, so path then holds the real name; an empty result means
    // no folder was made.
    std::string path = std::string("/tmp/") + pattern;
    return mkdtemp(path.data()) ? path : std::string();
}

bool giveToServerUser(const std::string& dir) {
    return geteuid() != 0 || run("chown -R nobody '" + dir + "'");
}

// One initdb per build tree (a few seconds); every later process copies its result.
bool makeTemplate(const std::string& target, std::string& reason) {
    const std::string lockPath = target + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Test processes sharing the build tree queue here: the first builds the template, the others
    // then find its PG_VERSION.
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        reason = "cannot lock " + lockPath;
        return false;
    }
    bool ok = std::filesystem::exists(target + "/PG_VERSION");
    if (!ok) {
        const std::string scratch = freshFolder("ridgerun-initdb-XXXXXX");
        ok = !scratch.empty() && giveToServerUser(scratch) &&
             run(asServerUser() + "'" + kBin + "/initdb' -D '" + scratch +
                 "/data' -A trust -U board -E UTF8" + " --locale=C --no-sync");
        std::error_code ec;
        // Leftovers of an interrupted copy would otherwise mix with the new one.
        std::filesystem::remove_all(target + ".partial", ec);
        // The copy is renamed to its final name only once complete, so a half-finished one cannot
        // pass for a template. Each comma expression makes the call first and then yields whether
        // its error code is clear.
        ok = ok &&
             (std::filesystem::copy(scratch + "/data", target + ".partial",
                                    std::filesystem::copy_options::recursive, ec),
              !ec) &&
             (std::filesystem::rename(target + ".partial", target, ec), !ec);
        std::filesystem::remove_all(scratch, ec);
        if (!ok) {
            reason = "initdb did not make a data folder";
        }
    }
    // Closing the descriptor releases the lock; O_CLOEXEC kept the commands run meanwhile from
    // inheriting it.
    close(lock);
    return ok;
}

} // namespace

const char* const TestPostgres::kNotInstalled =
    "PostgreSQL 15's server is not installed (no /usr/lib/postgresql/15/bin/postgres): scripts/install-deps"
    " installs it (postgresql-15)";

bool TestPostgres::installed() {
    return std::filesystem::exists(kBin + "/postgres") && std::filesystem::exists(kBin + "/initdb") &&
           std::filesystem::exists(kBin + "/pg_ctl");
}

TestPostgres* TestPostgres::shared(std::string& reason) {
    static std::unique_ptr<TestPostgres> server;
    static std::string failure;
    // A failed start is remembered too, so later calls report it at once instead of trying again.
    if (!server && failure.empty()) {
        std::unique_ptr<TestPostgres> started(new TestPostgres());
        if (started->start(failure)) {
            server = std::move(started);
        }
    }
    reason = failure;
    return server.get();
}

bool TestPostgres::start(std::string& reason) {
    if (!installed()) {
        reason = kNotInstalled;
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(RIDGERUN_TEST_TMP, ec);
    const std::string templateDir = std::string(RIDGERUN_TEST_TMP) + "/postgres-15-template";
    if (!makeTemplate(templateDir, reason)) {
        return false;
    }
    m_dir = freshFolder("ridgerun-pg-XXXXXX");
    const std::string data = m_dir + "/data";
    std::filesystem::copy(templateDir, data, std::filesystem::copy_options::recursive, ec);
    if (m_dir.empty() || ec) {
        reason = "cannot copy the template data folder: " + ec.message();
        return false;
    }
    // PostgreSQL refuses to start on a data folder that other users can access.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all, ec);
    // Done after the copy, because chown -R reaches only the files already there.
    if (!giveToServerUser(m_dir)) {
        reason = "cannot give " + m_dir + " to the server's user";
        return false;
    }
    // With -w, pg_ctl waits until the server is ready, so m_running means it can be connected to.
    // The escaped double quotes pass all the server's options as the one argument of -o. The sync
    // settings give up crash durability for speed, which costs nothing for data that is thrown
    // away.
    m_running =
        run(asServerUser() + "'" + kBin + "/pg_ctl' -D '" + data + "' -l '" + m_dir + "/log' -w -o \"-k " +
            m_dir + " -c listen_addresses='' -p " + std::to_string(kPort) +
            " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300\" start");
    if (!m_running) {
        reason = "the server did not start; its log is " + m_dir + "/log";
    }
    return m_running;
}

TestPostgres::~TestPostgres() {
    if (m_running) {
        // Immediate mode skips the clean shutdown, as the data is deleted next anyway.
        run(asServerUser() + "'" + kBin + "/pg_ctl' -D '" + m_dir + "/data' -m immediate stop");
    }
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string TestPostgres::adminUri() const {
    // A host that begins with a slash makes libpq look for a Unix socket in that folder.
    return "postgresql:///postgres?host=" + m_dir + "&port=" + std::to_string(kPort) + "&user=board";
}

std::string TestPostgres::newDatabase() {
    const std::string server = adminUri();
    const std::string name = "board_" + std::to_string(++m_nDatabases);
    std::string error;
    exec(server, "CREATE DATABASE " + name, error);
    return "postgresql:///" + name + "?host=" + m_dir + "&port=" + std::to_string(kPort) + "&user=board";
}

bool TestPostgres::exec(const std::string& uri, const std::string& sql, std::string& error) {
    // A failed connection still yields an object, which holds the error message and has to be
    // freed with PQfinish.
    PGconn* conn = PQconnectdb(uri.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(conn, sql.c_str());
        // Statements that return rows report TUPLES_OK, the others COMMAND_OK; both are successes.
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        error = ok ? "" : PQresultErrorMessage(result);
        PQclear(result);
    } else {
        error = PQerrorMessage(conn);
    }
    PQfinish(conn);
    return ok;
}

long long TestPostgres::queryInteger(const std::string& uri, const std::string& sql) {
    PGconn* conn = PQconnectdb(uri.c_str());
    // Stays -1 when the connection or the statement fails, as well as when there are no rows.
    long long value = -1;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
            // Values arrive as text; an SQL NULL arrives as an empty string and so reads as 0.
            value = std::atoll(PQgetvalue(result, 0, 0));
        }
        PQclear(result);
    }
    PQfinish(conn);
    return value;
}

} // namespace boardtest
