/*
 * Carries the PostgreSQL store's statements over libpq and decodes what comes back. Parameters are
 * gathered in three parallel arrays of values, lengths and formats, passed to libpq in one call,
 * and answered by a result object that owns the libpq result. Statements are prepared at connect
 * time under their index as the name, and run finds them by that same name. Failures are not
 * thrown: callers ask the result whether it ran, and the connection whether it still stands.
 */
#include "board/postgres/PostgresConnection.h"

#include <cstring>
#include <libpq-fe.h>

// libpq ignores the length of a text parameter and reads up to the first zero byte, so 0 will do.
// Data that may contain zero bytes must go through bytes.
PgParams& PgParams::text(const std::string& value) {
    m_values.push_back(value);
    m_lengths.push_back(0);
    m_formats.push_back(0);
    return *this;
}

PgParams& PgParams::bytes(const std::string& value) {
    m_values.push_back(value);
    m_lengths.push_back(static_cast<int>(value.size()));
    m_formats.push_back(1);
    return *this;
}

PgParams& PgParams::integer(int64_t value) {
    return text(std::to_string(value));
}

// The pointers lead into m_values, so they hold only while this object lives and nothing more is
// added to it.
std::vector<const char*> PgParams::values() const {
    std::vector<const char*> values;
    for (const std::string& value : m_values) {
        values.push_back(value.data());
    }
    return values;
}

PgResult::~PgResult() {
    PQclear(m_result);
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        // PQclear accepts null, so an empty or moved-from result needs no special case here or in
        // the destructor.
        PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

bool PgResult::ok() const {
    // libpq returns a null result when it could not even send the command or lacked memory; that
    // counts as a failure.
    const ExecStatusType status = m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::rows() const {
    return ok() ? PQntuples(m_result) : 0;
}

int64_t PgResult::affected() const {
    const char* text = ok() ? PQcmdTuples(m_result) : "";
    return *text ? std::strtoll(text, nullptr, 10) : 0;
}

// Starting from all ones when the top bit is set extends the sign to 64 bits: the two bytes FF FE
// give -2, and 00 00 01 2C give 300. An SQL null has length 0 and reads as 0. The row and column
// must exist.
int64_t PgResult::integer(int row, int column) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, row, column));
    const int length = PQgetlength(m_result, row, column);
    // Binary results are big-endian two's complement of the column's own width.
    uint64_t value = length > 0 && (bytes[0] & 0x80) ? ~uint64_t(0) : 0;
    for (int i = 0; i < length; ++i) {
        value = (value << 8) | bytes[i];
    }
    return static_cast<int64_t>(value);
}

std::string PgResult::bytes(int row, int column) const {
    return std::string(PQgetvalue(m_result, row, column),
                       static_cast<size_t>(PQgetlength(m_result, row, column)));
}

std::string PgResult::sqlState() const {
    if (ok()) {
        return {};
    }
    const char* state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
    // A failure without an SQLSTATE, such as a lost connection, gets the word "connection", which
    // cannot be mistaken for a five-character code.
    return state ? state : "connection";
}

std::string PgResult::message() const {
    return m_result ? PQresultErrorMessage(m_result) : "no result";
}

PostgresConnection::~PostgresConnection() {
    PQfinish(m_conn);
}

std::unique_ptr<PostgresConnection> PostgresConnection::connect(const std::string& uri,
                                                                const std::vector<const char*>& statements,
                                                                std::string& error) {
    pg_conn* conn = PQconnectdb(uri.c_str());
    // libpq hands back a connection object even when connecting fails. Wrapping it at once makes
    // each return below close it.
    std::unique_ptr<PostgresConnection> connection(new PostgresConnection(conn));
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
        while (!error.empty() && error.back() == '\n') {
            error.pop_back();
        }
        return nullptr;
    }
    // The store's notices (an index that exists already) are not the board's log.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    for (size_t i = 0; i < statements.size(); ++i) {
        // No parameter types are given, so the server infers them from the statement.
        PgResult prepared(PQprepare(conn, std::to_string(i).c_str(), statements[i], 0, nullptr));
        if (!prepared.ok()) {
            error = std::string("cannot prepare ") + statements[i] + ": " + prepared.message();
            return nullptr;
        }
    }
    return connection;
}

PgResult PostgresConnection::run(int statement, const PgParams& params) {
    // This local vector keeps the pointers alive through the call. The final 1 asks for binary
    // results, which PgResult::integer depends on.
    const std::vector<const char*> values = params.values();
    return PgResult(PQexecPrepared(m_conn, std::to_string(statement).c_str(), params.count(), values.data(),
                                   params.lengths().data(), params.formats().data(), 1));
}

PgResult PostgresConnection::exec(const char* sql, const PgParams& params) {
    const std::vector<const char*> values = params.values();
    return PgResult(PQexecParams(m_conn, sql, params.count(), nullptr, values.data(), params.lengths().data(),
                                 params.formats().data(), 1));
}

bool PostgresConnection::healthy() const {
    return PQstatus(m_conn) == CONNECTION_OK;
}
