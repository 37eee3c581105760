#pragma once

#include <string>

namespace boardtest {

// A PostgreSQL 15 server of the test process's own: a data folder copied from one made once per build tree
// (initdb as an unprivileged user, since the tests run as root), listening on a socket in a fresh folder
// only, stopped when the process ends. Each test takes a database of its own.
class TestPostgres {
public:
    // Whether PostgreSQL 15's server programs are there; tests skip without them, with this message.
    static bool installed();
    static const char* const kNotInstalled;
    // The process's server, started on first use; null when it cannot start, with why in `reason`.
    static TestPostgres* shared(std::string& reason);

    // A new empty database; its connection URI.
    std::string newDatabase();
    // The URI of the server's own database, to act on the others (as the server's owner).
    std::string adminUri() const;
    // Runs one statement as the server's owner in `uri`'s database; false with the message.
    static bool exec(const std::string& uri, const std::string& sql, std::string& error);
    // The first column of the first row of a query, as an integer (-1 when there is none).
    static long long queryInteger(const std::string& uri, const std::string& sql);

    ~TestPostgres();

private:
    TestPostgres() = default;
    bool start(std::string& reason);

    std::string m_dir;
    int m_nDatabases = 0;
    bool m_running = false;
};

} // namespace boardtest
