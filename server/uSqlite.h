#pragma once
// A thin owner of an SQLite connection and its prepared statements. Values only ever reach
// SQL through bound parameters.
#include "platform/uException.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kep::server {

class ESqlite : public Exception {
public:
    explicit ESqlite(const std::string& text, int code = 0) : Exception(text), FCode(code) {}
    // SQLite's primary result code (SQLITE_FULL, SQLITE_CONSTRAINT, ...), 0 when unknown.
    int Code() const { return FCode; }

private:
    int FCode;
};

class TSqliteStatement {
public:
    TSqliteStatement(sqlite3* db, std::string_view sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    // Parameters count from 1, as in SQL.
    TSqliteStatement& Bind(int index, int64_t value);
    TSqliteStatement& Bind(int index, double value);
    TSqliteStatement& Bind(int index, std::string_view text);

    // True while a row is there; false when the statement has run to its end.
    bool Step();
    void Run();  // Step until done

    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

private:
    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
};

class TSqliteDb {
public:
    // ":memory:" gives a private database that lives as long as the object.
    explicit TSqliteDb(const std::string& path);
    ~TSqliteDb();
    TSqliteDb(const TSqliteDb&) = delete;
    TSqliteDb& operator=(const TSqliteDb&) = delete;

    void Exec(const char* sql);  // fixed SQL only, never built from input
    TSqliteStatement Prepare(std::string_view sql) { return TSqliteStatement(FDb, sql); }
    int64_t LastInsertId() const;
    int Changes() const;

private:
    sqlite3* FDb = nullptr;
};

}  // namespace kep::server
