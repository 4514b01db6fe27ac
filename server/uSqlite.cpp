#include "server/uSqlite.h"

#include <sys/stat.h>

#include <sqlite3.h>

namespace kep::server {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw ESqlite(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"),
                  db ? sqlite3_errcode(db) & 0xff : 0);
}

}  // namespace

TSqliteStatement::TSqliteStatement(sqlite3* db, std::string_view sql) : FDb(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &FStatement, nullptr) !=
        SQLITE_OK)
        Fail(db, "database statement");
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(FStatement); }

TSqliteStatement& TSqliteStatement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(FStatement, index, value) != SQLITE_OK) Fail(FDb, "database bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, double value) {
    if (sqlite3_bind_double(FStatement, index, value) != SQLITE_OK) Fail(FDb, "database bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before the first Step.
    if (sqlite3_bind_text(FStatement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(FDb, "database bind");
    return *this;
}

// Calling it again after false runs the statement anew. A lock held past the busy timeout throws
// like other errors.
bool TSqliteStatement::Step() {
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(FDb, "database step");
}

void TSqliteStatement::Run() {
    while (Step()) {}
}

int64_t TSqliteStatement::Int(int column) const { return sqlite3_column_int64(FStatement, column); }

double TSqliteStatement::Real(int column) const {
    return sqlite3_column_double(FStatement, column);
}

std::string TSqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(FStatement, column);
    // Asked after the text, because reading the text may convert the value and change its length.
    // NULL gives an empty string.
    const int size = sqlite3_column_bytes(FStatement, column);
    if (!text || size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

TSqliteDb::TSqliteDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string message = "cannot open the database \"" + path + "\"";
        sqlite3* db = FDb;
        FDb = nullptr;
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw ESqlite(message + ": " + reason);
    }
    // The database holds password hashes: only its owner may read it. SQLite gives its
    // journal files the database's mode. Changed by name only: opening and closing the file
    // here would drop every lock SQLite holds on it in this process (POSIX locks belong to
    // the process), and the next connection to close elsewhere would take the log away.
    if (path != ":memory:" && !path.empty())
        for (const char* suffix : {"", "-wal", "-shm"}) ::chmod((path + suffix).c_str(), 0600);
    // The web side opens its own connection to the same file; waiting beats failing.
    sqlite3_busy_timeout(FDb, 5000);
}

TSqliteDb::~TSqliteDb() { sqlite3_close(FDb); }

void TSqliteDb::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw ESqlite("database: " + text);
    }
}

int64_t TSqliteDb::LastInsertId() const { return sqlite3_last_insert_rowid(FDb); }

int TSqliteDb::Changes() const { return sqlite3_changes(FDb); }

}  // namespace kep::server
