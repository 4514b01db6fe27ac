// Logon, logout, profiles and whois.
#include "server/uServerCore.h"

#include "platform/uText.h"
#include "protocol/uKepCodes.h"
#include "protocol/uVocabulary.h"
#include "server/uLog.h"
#include "server/uNames.h"

#include <memory>

namespace kep::server {

// Turns a connection into a user and back, and serves profiles. Guests are admitted at once by
// LogonGuest; members wait while FWork checks the password, after which FinishMemberLogon decides.
// Both ways meet in CompleteLogon, which stores the user, sends the reply and enters the lobby.
// Logout takes these steps back. HandleProfile checks the password by the same pattern: Begin on
// the guard, then queued work, then Finish, or Cancel when nothing could be queued.
void TServerCore::HandleLogon(TSessionId sid, const TKepCommand& command) {
    TSession& session = FSessions.at(sid);
    if (session.UserId) {
        SendError(sid, "You are logged on already; log out first", session.UserId);
        return;
    }
    // One check at a time for each session, so a client cannot fill the queue by repeating its
    // logon.
    if (session.LogonPending) {
        SendError(sid, "Your logon is still being checked");
        return;
    }
    const TLogonRequest request = TLogonRequest::Decode(command.PayloadBytes());
    const std::string name = std::string(TrimSpaceTab(request.UserName));
    if (request.AccountKind == kLogonGuest) {
        LogonGuest(sid, name);
        return;
    }
    if (request.AccountKind != kLogonMember) {
        SendError(sid, "Unknown kind of logon");
        return;
    }
    if (name.empty()) {
        SendError(sid, "Please give your user name");
        return;
    }
    // Tested before the password so that a banned name costs no hashing; FinishMemberLogon tests
    // again because a ban may arrive in between.
    if (FAccounts.IsBanned(name)) {
        SendError(sid, name + " is banned from this server");
        return;
    }
    const std::optional<TMemberRecord> member = FAccounts.FindMember(name);
    if (!member) {
        SendError(sid, "Unknown user name \"" + name + "\"");
        return;
    }
    TPasswordGuard& guard = *FConfig.Passwords;
    // A positive result is the time to wait, and no check is started then. The stored name is the
    // key, so different spellings of one member count together.
    if (const int64_t wait = guard.Begin(session.Address, member->Name); wait > 0) {
        SendError(sid, TPasswordGuard::Refusal(wait));
        return;
    }
    // Whether the member is logged on already is told only to whoever knows the password.
    auto ok = std::make_shared<bool>(false);
    // Everything is captured by value because the session and the member record may be gone when
    // the work ends. The first callable touches no server state, only the copies and the shared
    // flag; the second works on the sessions and so belongs on the game thread.
    const bool queued =
        FWork.Run([ok, hash = member->PasswordHash,
                   password = request.Password] { *ok = VerifyPassword(hash, password); },
                  [this, sid, ok, id = member->Id, name = member->Name, address = session.Address] {
                      FConfig.Passwords->Finish(address, name, *ok);
                      FinishMemberLogon(sid, id, *ok);
                  });
    // Finish will not be called for a check that was never queued, so the attempt opened by Begin
    // is withdrawn here.
    if (!queued) {
        guard.Cancel(session.Address, member->Name);
        SendError(sid, kPasswordsBusyText);
        return;
    }
    // Set only after the work was accepted; a full queue leaves the session free to try again.
    session.LogonPending = true;
}

// Time has passed since HandleLogon, so the session, account, ban and name are all tested afresh
// and nothing found earlier is relied on.
void TServerCore::FinishMemberLogon(TSessionId sid, int32_t memberId, bool passwordOk) {
    const auto found = FSessions.find(sid);
    if (found == FSessions.end()) return;  // gone while the password was checked
    found->second.LogonPending = false;
    // Read again by id, so the user starts from the current record and not from the one seen
    // before the check.
    const std::optional<TMemberRecord> member = FAccounts.FindMemberById(memberId);
    if (!member) {
        SendError(sid, "That account no longer exists");
        return;
    }
    if (!passwordOk) {
        LogInfo("wrong password for " + member->Name + " from " + found->second.Address);
        SendError(sid, "Wrong password for " + member->Name);
        return;
    }
    // Two connections may have had the same member's password checked at once; the first to finish
    // gets in and the second is stopped here.
    if (FindUserByName(member->Name)) {
        SendError(sid, member->Name + " is logged on already");
        return;
    }
    if (FAccounts.IsBanned(member->Name)) {
        SendError(sid, member->Name + " is banned from this server");
        return;
    }
    CompleteLogon(sid, UserFromMember(*member));
}

// An empty name gets a generated one, and any name then passes the same tests. A member's name is
// refused even while that member is offline, so a guest cannot pose as one.
void TServerCore::LogonGuest(TSessionId sid, std::string name) {
    if (name.empty()) {
        do {
            // The remainder lies between 0 and 8999, giving Guest1000 to Guest9999: a random 9001
            // leaves 1 and makes Guest1001. The loop repeats until neither a user nor a member has
            // the name.
            name = "Guest" + std::to_string(1000 + FRandom() % 9000);
        } while (FindUserByName(name) || FAccounts.FindMember(name));
    }
    if (std::string problem = NameProblem(name); !problem.empty()) {
        SendError(sid, problem);
        return;
    }
    if (FAccounts.FindMember(name)) {
        SendError(sid, "The name " + name + " belongs to a member; please choose another");
        return;
    }
    if (FindUserByName(name)) {
        SendError(sid, "The name " + name + " is in use; please choose another");
        return;
    }
    if (FAccounts.IsBanned(name)) {
        SendError(sid, name + " is banned from this server");
        return;
    }
    TServerUser user;
    // Guests and members share the FUsers map, so guest ids count up from 1000000 to keep away
    // from member ids. MemberId is left unset, which is how other code knows there is no account
    // to update.
    user.Id = FNextGuestId++;
    user.Name = name;
    user.AccountType = kAccountGuest;
    user.Registered = StampNow();
    user.TimeBias = LocalTimeBias();
    CompleteLogon(sid, std::move(user));
}

// Copies the stored record only; session, sink and address are filled in by CompleteLogon.
// HandleWhois uses the result without them, to describe someone offline.
TServerUser TServerCore::UserFromMember(const TMemberRecord& member) const {
    TServerUser user;
    user.Id = member.Id;
    user.MemberId = member.Id;
    user.Name = member.Name;
    user.AccountType = member.Admin ? kAccountAdministrator : kAccountMember;
    user.Tokens = member.Tokens;
    user.TotalPoints = member.Points;
    user.CaptionsSent = member.CaptionsSent;
    user.CaptionsWon = member.CaptionsWon;
    user.FullName = member.FullName;
    user.Contact = member.Contact;
    user.About = member.About;
    user.PhotoFile = member.PhotoFile;
    user.Registered = member.Registered;
    user.LastLogon = member.LastLogon;
    user.TimeBias = member.TimeBias;
    return user;
}

// The session must still be open, since at() throws otherwise. Callers have already made sure that
// the name is free and not banned.
void TServerCore::CompleteLogon(TSessionId sid, TServerUser user) {
    TSession& session = FSessions.at(sid);
    user.Session = sid;
    user.Sink = session.Sink;
    user.Address = session.Address;
    session.UserId = user.Id;
    // The argument is moved into the map here, so everything below works on the stored user.
    TServerUser& stored = StoreUser(std::move(user));

    TLogonReplyRecord reply;
    reply.UserId = stored.Id;
    reply.AccountType = stored.AccountType;
    reply.UserName = stored.Name;
    reply.FullName = stored.FullName;
    reply.PhotoAddress = PhotoUrl(stored.PhotoFile);
    reply.Tokens = stored.Tokens;
    const TUserRecord record = UserRecordOf(stored);
    reply.RankAbbreviation = record.RankAbbreviation;
    // Guests have no rank, so the table is not consulted for them, whatever their tokens.
    reply.RankName =
        stored.IsGuest()
            ? std::string(kGuestRankText)
            : std::string(kRanks[static_cast<std::size_t>(RankIndexForTokens(stored.Tokens))].Name);
    reply.StoredValue = stored.TotalPoints;
    reply.CaptionsSent = stored.CaptionsSent;
    reply.CaptionsWon = stored.CaptionsWon;
    reply.DateRegistered = stored.Registered;
    reply.DateLastLogon = stored.LastLogon;
    reply.ServerTimeBias = LocalTimeBias();
    reply.StaffMessage = FConfig.StaffMessage;
    // Sent before EnterRoom, so the client knows its own id before messages about the lobby
    // arrive.
    SendTo(stored, {scLogonReply, 0, kNoRoom, stored.Id, 0}, reply.Encode());

    // Changed only after the reply, which therefore shows the previous logon and not this one.
    stored.LastLogon = StampNow();
    if (stored.MemberId) FAccounts.RecordLogon(stored.MemberId, stored.LastLogon);
    LogInfo(stored.Name + " logged on from " + stored.Address +
            (stored.IsGuest()   ? " as a guest"
             : stored.IsAdmin() ? " as administrator"
                                : ""));
    EnterRoom(stored, FRooms.at(kLobbyId));
}

// The room is left first because its member list holds pointers to users, which would dangle after
// ForgetUser. Clearing the session's UserId lets the same connection log on again. The user
// reference is dead when this returns.
void TServerCore::Logout(TServerUser& user) {
    LogInfo(user.Name + " logged out");
    ExitRoom(user);
    if (user.Session) {
        const auto session = FSessions.find(user.Session);
        if (session != FSessions.end()) session->second.UserId = 0;
    }
    ForgetUser(user.Id);
}

// Cheap tests come first and are answered at once; the password check is queued last. The profile
// changes only in the second callable, after the current password has proved right.
void TServerCore::HandleProfile(TServerUser& user, const TKepCommand& command) {
    const TProfileSubmission submission = TProfileSubmission::Decode(command.PayloadBytes());
    if (!user.MemberId) {
        SendError(user, "Guests have no profile to change; become a member first");
        return;
    }
    if (submission.UserId != user.Id) {
        SendError(user, "You can change only your own profile");
        return;
    }
    // An empty new password means that none was asked for: the rules are skipped and NewHash stays
    // empty.
    if (!submission.NewPassword.empty()) {
        if (std::string problem = PasswordProblem(submission.NewPassword); !problem.empty()) {
            SendError(user, problem + "; your profile was not changed");
            return;
        }
    }
    const std::optional<TMemberRecord> member = FAccounts.FindMemberById(user.MemberId);
    if (!member) {
        SendError(user, "Your account no longer exists");
        return;
    }
    // Shared by the two callables: the first fills it in, the second reads it.
    struct TResult {
        bool Ok = false;
        std::string NewHash;
    };
    // Someone else at the keyboard of a logged-on member may not guess the password either.
    TPasswordGuard& guard = *FConfig.Passwords;
    if (const int64_t wait = guard.Begin(user.Address, member->Name); wait > 0) {
        SendError(user, TPasswordGuard::Refusal(wait) + "; your profile was not changed");
        return;
    }
    auto result = std::make_shared<TResult>();
    const bool queued = FWork.Run(
        [result, hash = member->PasswordHash, submission, cost = FAccounts.Cost()] {
            result->Ok = VerifyPassword(hash, submission.CurrentPassword);
            // Hashing is slow by design, so it is done only once the current password is known to
            // be right.
            if (result->Ok && !submission.NewPassword.empty())
                result->NewHash = HashPassword(submission.NewPassword, cost);
        },
        [this, result, submission, id = user.Id, sid = user.Session, address = user.Address,
         name = member->Name] {
            // Reported before looking for the user, so the guard learns the outcome even if they
            // have logged out.
            FConfig.Passwords->Finish(address, name, result->Ok);
            TServerUser* target = FindUser(id);
            // The session is compared as well as the id, because a member who logged out and on
            // again has the same id on a new session.
            if (!target || target->Session != sid) return;  // logged out meanwhile
            if (!result->Ok) {
                SendError(*target, "Wrong password; your profile was not changed");
                return;
            }
            // The account is written first and the live user only afterwards, so a failed write
            // leaves both as they were.
            try {
                FAccounts.UpdateProfile(target->MemberId, submission.FullName, submission.Contact,
                                        submission.About, submission.TimeBias, result->NewHash);
            } catch (const ESqlite& e) {
                LogError("profile of " + name + ": " + e.what());
                SendError(*target,
                          "The server could not store your profile; your profile was not changed");
                return;
            }
            target->FullName = submission.FullName;
            target->Contact = submission.Contact;
            target->About = submission.About;
            target->TimeBias = submission.TimeBias;
            SendTo(*target, {scProfileUpdated, 0, kNoRoom, target->Id, 0});
        });
    if (!queued) {
        guard.Cancel(user.Address, member->Name);
        SendError(user, std::string(kPasswordsBusyText) + "; your profile was not changed");
    }
}

// Serves live users and those built by UserFromMember alike; the caller says which it is through
// online, as the user object is not asked.
TProfileRecord TServerCore::ProfileOf(const TServerUser& user, bool online) const {
    TProfileRecord p;
    const TUserRecord record = UserRecordOf(user);
    p.UserId = user.Id;
    p.AccountType = user.AccountType;
    p.UserName = user.Name;
    p.FullName = user.FullName;
    p.Contact = user.Contact;
    p.About = user.About;
    p.PhotoAddress = PhotoUrl(user.PhotoFile);
    p.Tokens = user.Tokens;
    p.Points = user.TotalPoints;
    p.RankIndex = record.RankIndex;
    p.RankAbbreviation = record.RankAbbreviation;
    p.RankName =
        user.IsGuest()
            ? std::string(kGuestRankText)
            : std::string(kRanks[static_cast<std::size_t>(RankIndexForTokens(user.Tokens))].Name);
    p.Online = online ? 1 : 0;
    p.StoredValue = user.TotalPoints;
    p.CaptionsSent = user.CaptionsSent;
    p.CaptionsWon = user.CaptionsWon;
    p.DateRegistered = user.Registered;
    p.DateLastLogon = user.LastLogon;
    p.TimeBias = user.TimeBias;
    return p;
}

// The live user is preferred because guests exist nowhere else; the accounts are asked only for
// members who are offline.
void TServerCore::HandleWhois(TServerUser& user, const std::string& name) {
    TProfileRecord profile;
    if (const TServerUser* online = FindUserByName(name)) {
        profile = ProfileOf(*online, true);
    } else if (const std::optional<TMemberRecord> member = FAccounts.FindMember(name)) {
        profile = ProfileOf(UserFromMember(*member), false);
    } else {
        SendError(user, "There is no user named " + name);
        return;
    }
    SendTo(user, {scWhoisReply, 0, user.RoomId, user.Id, 0}, profile.Encode());
}

}  // namespace kep::server
