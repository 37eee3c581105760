#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// Values bound to a prepared statement, in order ($1, $2, ...): texts and integers as text, byte strings
// as binary. Nothing is ever spliced into SQL.
class PgParams {
public:
    PgParams& text(const std::string& value);
    PgParams& bytes(const std::string& value);
    PgParams& integer(int64_t value);

    int count() const { return static_cast<int>(m_values.size()); }
    std::vector<const char*> values() const;
    const std::vector<int>& lengths() const { return m_lengths; }
    const std::vector<int>& formats() const { return m_formats; }

private:
    std::vector<std::string> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

// A statement's result, in binary form; owns the libpq result.
class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr) : m_result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    // The statement ran (with or without rows).
    bool ok() const;
    int rows() const;
    // Rows an UPDATE or INSERT touched.
    int64_t affected() const;
    // A smallint, integer or bigint column.
    int64_t integer(int row, int column) const;
    std::string bytes(int row, int column) const;
    // The SQLSTATE of a failure ("23505": a unique value already there), empty when it ran.
    std::string sqlState() const;
    std::string message() const;

private:
    pg_result* m_result;
};

// One connection to PostgreSQL with the store's statements prepared on it, by their index. Not for two
// threads at once: the store keeps a pool of them.
class PostgresConnection {
public:
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Connects to `uri` and prepares `statements` (statement i is run(i, ...)); null with `error`.
    static std::unique_ptr<PostgresConnection>
    connect(const std::string& uri, const std::vector<const char*>& statements, std::string& error);

    PgResult run(int statement, const PgParams& params = {});
    // A statement that runs once (the schema's steps), its values bound all the same.
    PgResult exec(const char* sql, const PgParams& params = {});
    // False once the server has gone: the pool then drops the connection.
    bool healthy() const;

private:
    explicit PostgresConnection(pg_conn* conn) : m_conn(conn) {}
    pg_conn* m_conn;
};
