#pragma once
// Member accounts and server bans, kept in SQLite. Passwords are stored only as Argon2id
// hashes. One object per thread: the game thread and the web side each open their own.
#include "platform/uDateTime.h"
#include "platform/uException.h"
#include "server/uSqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kep::server {

class EAccount : public Exception {
public:
    using Exception::Exception;
};

struct TMemberRecord {
    int32_t Id = 0;
    std::string Name;
    std::string PasswordHash;
    bool Admin = false;
    std::string FullName;
    std::string Contact;
    std::string About;
    std::string PhotoFile;  // a file in the photos folder, empty when none
    int32_t Tokens = 0;
    int32_t Points = 0;
    int32_t CaptionsSent = 0;
    int32_t CaptionsWon = 0;
    TDateTime Registered = 0;
    TDateTime LastLogon = 0;
    int32_t TimeBias = 0;
};

// Interactive is what accounts get; Minimal keeps tests and fuzzing fast.
enum class THashCost { Interactive, Minimal };

// Slow on purpose; safe on any thread.
std::string HashPassword(const std::string& password, THashCost cost);
bool VerifyPassword(const std::string& hash, const std::string& password);

class TAccounts {
public:
    explicit TAccounts(const std::string& path, THashCost cost = THashCost::Interactive);

    THashCost Cost() const { return FCost; }

    // Throws EAccount with a text for the user: bad name or password, name taken.
    int32_t AddMember(const std::string& name, const std::string& password, bool admin,
                      TDateTime now);
    // The same with the password hashed already (by HashPassword, on any thread); throws
    // EAccount for a bad or taken name and ESqlite when the database can not store it.
    int32_t AddMemberHashed(const std::string& name, const std::string& hash, bool admin,
                            TDateTime now);
    static std::string TakenText(const std::string& name);
    std::optional<TMemberRecord> FindMember(const std::string& name);
    std::optional<TMemberRecord> FindMemberById(int32_t id);
    // The members with the most points, then the most Tokens, then the oldest first.
    std::vector<TMemberRecord> TopMembers(int limit);

    void SetPasswordHash(int32_t id, const std::string& hash);
    // newHash: a new password's hash, or empty to keep the password. Throws ESqlite when the
    // database can not store it (a full disk).
    void UpdateProfile(int32_t id, const std::string& fullName, const std::string& contact,
                       const std::string& about, int32_t timeBias, const std::string& newHash = {});
    void SetPhoto(int32_t id, const std::string& file);
    void RecordLogon(int32_t id, TDateTime now);
    void AddStats(int32_t id, int32_t tokens, int32_t points, int32_t captionsSent,
                  int32_t captionsWon);
    void SetTokens(int32_t id, int32_t tokens);

    bool IsBanned(const std::string& name);
    void Ban(const std::string& name, TDateTime now);
    bool Unban(const std::string& name);

private:
    TSqliteDb FDb;
    THashCost FCost;
};

}  // namespace kep::server
