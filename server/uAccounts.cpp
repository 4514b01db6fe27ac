/*
 * Keeps member accounts and banned names in an SQLite database and hashes their passwords with
 * libsodium. The constructor creates the tables before any other method prepares a statement on
 * the same connection. Lookups share one column list and one row reader, so a member is built the
 * same way whether found by name, by id or in the ranking. Changes are single statements with
 * bound values, so text from users never becomes part of the SQL. Bans are kept by name, apart
 * from the member rows.
 */
#include "server/uAccounts.h"

#include "server/uNames.h"

#include <sodium.h>
#include <sqlite3.h>

namespace kep::server {

namespace {

// Runs at each opening, so every table is created only if absent and existing rows stay. NOCASE
// makes names equal regardless of ASCII case: with "Bob" stored, "bob" breaks the UNIQUE rule.
// AUTOINCREMENT keeps the id of a deleted row from being given out again.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS members (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    hash TEXT NOT NULL,
    admin INTEGER NOT NULL DEFAULT 0,
    full_name TEXT NOT NULL DEFAULT '',
    contact TEXT NOT NULL DEFAULT '',
    about TEXT NOT NULL DEFAULT '',
    photo TEXT NOT NULL DEFAULT '',
    tokens INTEGER NOT NULL DEFAULT 0,
    points INTEGER NOT NULL DEFAULT 0,
    captions_sent INTEGER NOT NULL DEFAULT 0,
    captions_won INTEGER NOT NULL DEFAULT 0,
    registered REAL NOT NULL,
    last_logon REAL NOT NULL DEFAULT 0,
    time_bias INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS bans (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    since REAL NOT NULL
);
)sql";

// ReadMember takes these columns by position, counted from 0, so a change of order here must be
// made there too. The trailing space lets callers append a WHERE or ORDER BY clause.
constexpr const char* kMemberColumns =
    "SELECT id, name, hash, admin, full_name, contact, about, photo, tokens, points, "
    "captions_sent, captions_won, registered, last_logon, time_bias FROM members ";

// sodium_init returns 1 when the library is already set up, so only a negative result is a failure
// and repeated calls do no harm.
void EnsureSodium() {
    if (sodium_init() < 0) throw EAccount("the password library cannot start");
}

// SQLite integers have 64 bits while the record's have 32. Values out of range stop at the nearest
// limit instead of wrapping: 3000000000 becomes 2147483647.
int32_t ToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Takes one step of the statement, so each call gives the next row and an empty result means there
// are no more. Single lookups call it once; TopMembers calls it until it runs out.
std::optional<TMemberRecord> ReadMember(TSqliteStatement& s) {
    if (!s.Step()) return std::nullopt;
    TMemberRecord m;
    m.Id = ToInt32(s.Int(0));
    m.Name = s.Text(1);
    m.PasswordHash = s.Text(2);
    m.Admin = s.Int(3) != 0;
    m.FullName = s.Text(4);
    m.Contact = s.Text(5);
    m.About = s.Text(6);
    m.PhotoFile = s.Text(7);
    m.Tokens = ToInt32(s.Int(8));
    m.Points = ToInt32(s.Int(9));
    m.CaptionsSent = ToInt32(s.Int(10));
    m.CaptionsWon = ToInt32(s.Int(11));
    m.Registered = s.Real(12);
    m.LastLogon = s.Real(13);
    m.TimeBias = ToInt32(s.Int(14));
    return m;
}

}  // namespace

// The result is a zero-terminated string that carries its own random salt and cost settings. The
// same password therefore hashes differently each time, and VerifyPassword needs no cost argument.
std::string HashPassword(const std::string& password, THashCost cost) {
    EnsureSodium();
    const bool minimal = cost == THashCost::Minimal;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(
            hash, password.data(), password.size(),
            minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
            minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EAccount("out of memory while hashing a password");
    return hash;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    EnsureSodium();
    // A hash with its terminator fits in crypto_pwhash_STRBYTES, so a longer string cannot have
    // come from HashPassword. An empty hash matches no password.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

TAccounts::TAccounts(const std::string& path, THashCost cost) : FDb(path), FCost(cost) {
    EnsureSodium();
    FDb.Exec(kSchema);
}

// The cheap checks and the lookup come before the deliberately slow hashing, so a bad or taken
// name costs little. The lookup alone does not reserve the name; the insert in AddMemberHashed
// settles that.
int32_t TAccounts::AddMember(const std::string& name, const std::string& password, bool admin,
                             TDateTime now) {
    if (std::string problem = NameProblem(name); !problem.empty()) throw EAccount(problem);
    if (std::string problem = PasswordProblem(password); !problem.empty()) throw EAccount(problem);
    if (FindMember(name)) throw EAccount(TakenText(name));
    return AddMemberHashed(name, HashPassword(password, FCost), admin, now);
}

// Takes a hash that is already made and stores it as given, so the password rules must have been
// applied earlier. The name is checked again because callers can come here directly.
int32_t TAccounts::AddMemberHashed(const std::string& name, const std::string& hash, bool admin,
                                   TDateTime now) {
    if (std::string problem = NameProblem(name); !problem.empty()) throw EAccount(problem);
    try {
        FDb.Prepare("INSERT INTO members (name, hash, admin, registered) VALUES (?, ?, ?, ?)")
            .Bind(1, name)
            .Bind(2, hash)
            .Bind(3, int64_t{admin ? 1 : 0})
            .Bind(4, now)
            .Run();
    } catch (const ESqlite& e) {
        // Another connection (the operator's command) took the name meanwhile.
        if (e.Code() == SQLITE_CONSTRAINT) throw EAccount(TakenText(name));
        // Other database errors keep their own type and reach the caller unchanged.
        throw;
    }
    return ToInt32(FDb.LastInsertId());
}

std::string TAccounts::TakenText(const std::string& name) {
    return "The name \"" + name + "\" is taken";
}

// The comparison uses the column's NOCASE collation, so the record's Name may differ in case from
// the name asked for.
std::optional<TMemberRecord> TAccounts::FindMember(const std::string& name) {
    auto s = FDb.Prepare(std::string(kMemberColumns) + "WHERE name = ?");
    s.Bind(1, name);
    return ReadMember(s);
}

std::optional<TMemberRecord> TAccounts::FindMemberById(int32_t id) {
    auto s = FDb.Prepare(std::string(kMemberColumns) + "WHERE id = ?");
    s.Bind(1, int64_t{id});
    return ReadMember(s);
}

// Equal points are ordered by tokens, then by the lower id, which makes the order the same on
// every call. SQLite treats a negative limit as no limit, and 0 gives an empty list.
std::vector<TMemberRecord> TAccounts::TopMembers(int limit) {
    TSqliteStatement s = FDb.Prepare(std::string(kMemberColumns) +
                                     "ORDER BY points DESC, tokens DESC, id ASC LIMIT ?");
    s.Bind(1, static_cast<int64_t>(limit));
    std::vector<TMemberRecord> out;
    while (auto m = ReadMember(s)) out.push_back(std::move(*m));
    return out;
}

// An id with no row changes nothing and raises no error; the same holds for the other updates by
// id below.
void TAccounts::SetPasswordHash(int32_t id, const std::string& hash) {
    FDb.Prepare("UPDATE members SET hash = ? WHERE id = ?")
        .Bind(1, hash)
        .Bind(2, int64_t{id})
        .Run();
}

// An empty newHash keeps the stored password. The hash is bound twice because the CASE uses it
// once for the test and once as the new value.
void TAccounts::UpdateProfile(int32_t id, const std::string& fullName, const std::string& contact,
                              const std::string& about, int32_t timeBias,
                              const std::string& newHash) {
    // One statement: the profile and a new password are stored together or not at all.
    FDb.Prepare(
           "UPDATE members SET full_name = ?, contact = ?, about = ?, time_bias = ?, "
           "hash = CASE WHEN ? = '' THEN hash ELSE ? END WHERE id = ?")
        .Bind(1, fullName)
        .Bind(2, contact)
        .Bind(3, about)
        .Bind(4, int64_t{timeBias})
        .Bind(5, newHash)
        .Bind(6, newHash)
        .Bind(7, int64_t{id})
        .Run();
}

void TAccounts::SetPhoto(int32_t id, const std::string& file) {
    FDb.Prepare("UPDATE members SET photo = ? WHERE id = ?")
        .Bind(1, file)
        .Bind(2, int64_t{id})
        .Run();
}

void TAccounts::RecordLogon(int32_t id, TDateTime now) {
    FDb.Prepare("UPDATE members SET last_logon = ? WHERE id = ?")
        .Bind(1, now)
        .Bind(2, int64_t{id})
        .Run();
}

// The arguments are differences, and a negative one subtracts: 10 tokens with -3 become 7. The
// database does the addition, so no update is lost between a read and a write. Sums are stored in
// 64 bits and limited only when read: 2147483647 plus 5 is stored in full but reads back as
// 2147483647.
void TAccounts::AddStats(int32_t id, int32_t tokens, int32_t points, int32_t captionsSent,
                         int32_t captionsWon) {
    FDb.Prepare(
           "UPDATE members SET tokens = tokens + ?, points = points + ?, "
           "captions_sent = captions_sent + ?, captions_won = captions_won + ? WHERE id = ?")
        .Bind(1, int64_t{tokens})
        .Bind(2, int64_t{points})
        .Bind(3, int64_t{captionsSent})
        .Bind(4, int64_t{captionsWon})
        .Bind(5, int64_t{id})
        .Run();
}

// Sets the total itself, unlike AddStats, and so discards whatever was stored before.
void TAccounts::SetTokens(int32_t id, int32_t tokens) {
    FDb.Prepare("UPDATE members SET tokens = ? WHERE id = ?")
        .Bind(1, int64_t{tokens})
        .Bind(2, int64_t{id})
        .Run();
}

// Needs no member row, so a name without an account can be banned too. Case is ignored as in the
// members table.
bool TAccounts::IsBanned(const std::string& name) {
    auto s = FDb.Prepare("SELECT 1 FROM bans WHERE name = ?");
    s.Bind(1, name);
    return s.Step();
}

// Banning a name again replaces its row, so the time becomes that of the latest ban.
void TAccounts::Ban(const std::string& name, TDateTime now) {
    FDb.Prepare("INSERT OR REPLACE INTO bans (name, since) VALUES (?, ?)")
        .Bind(1, name)
        .Bind(2, now)
        .Run();
}

bool TAccounts::Unban(const std::string& name) {
    FDb.Prepare("DELETE FROM bans WHERE name = ?").Bind(1, name).Run();
    // The count belongs to the most recent change on this connection, so it must be read straight
    // after the DELETE. Zero means the name was not banned.
    return FDb.Changes() > 0;
}

}  // namespace kep::server
