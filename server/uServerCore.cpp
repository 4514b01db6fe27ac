/*
 * Ties connections, users and rooms together. A connection is a session, known by id and answered
 * through its sink; a logon gives it a user, and later commands go from ReceiveCommand through
 * Dispatch to the handler for their code. Handlers report a refusal as text, with an empty string
 * for success. Tick moves the games on, runs the hooks and ends silent sessions. Replies leave
 * through the sending methods in the last part, which encode a message for a whole room once and
 * share it.
 */
#include "server/uServerCore.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uVocabulary.h"
#include "server/uLog.h"
#include "server/uNames.h"
#include "server/uWordFilter.h"
#include "platform/uText.h"

namespace kep::server {

// FRandom reads FConfig, so FConfig must be declared before it in the class. A Seed other than 0
// makes the random sequence repeatable, while 0 takes a fresh seed from the system.
TServerCore::TServerCore(TCoreConfig config, TAccounts& accounts,
                         const std::vector<TRoomConfig>& rooms, std::vector<std::string> pictures,
                         TClock& clock, TMillis millis, TWorkRunner& work)
    : FConfig(std::move(config)),
      FAccounts(accounts),
      FPictures(std::move(pictures)),
      FClock(clock),
      FMillis(std::move(millis)),
      FWork(work),
      FRandom(FConfig.Seed ? FConfig.Seed : std::random_device{}()) {
    FStartedAt = FMillis();
    // A guard handed in through the config is kept; otherwise the core makes its own with the
    // default limits, on the same clock as the sessions.
    if (!FConfig.Passwords)
        FConfig.Passwords = std::make_shared<TPasswordGuard>(TPasswordGuardLimits{}, FMillis);
    // The lobby gets no game object, so code that handles rooms in general must expect Game to be
    // null.
    TServerRoom& lobby = FRooms[kLobbyId];
    lobby.Config = {kLobbyId, "Lobby", "Lobby", 99999, false, false};
    for (const TRoomConfig& roomConfig : rooms) {
        // The first room with a given id wins, and an entry with the lobby's id can't replace the
        // built-in lobby.
        if (roomConfig.Id == kLobbyId || FRooms.count(roomConfig.Id)) continue;
        TServerRoom& room = FRooms[roomConfig.Id];
        room.Config = roomConfig;
        // All rooms draw from one counter, so a game number belongs to one game in the whole
        // server and a late command can't match a game in another room. The lambda holds this, so
        // the core must stay at its address while the rooms exist.
        room.Game = std::make_unique<TRoomGame>(
            FConfig.Timings, [this] { return ++FNextGameNumber; }, FRandom());
    }
}

TSessionId TServerCore::OpenSession(TSessionSink& sink, std::string address) {
    const TSessionId id = FNextSession++;
    TSession& session = FSessions[id];
    // The sink is borrowed, not owned, so it must live until CloseSession has run for this id.
    session.Sink = &sink;
    session.Address = std::move(address);
    session.OpenedAt = session.LastActivity = FMillis();
    return id;
}

void TServerCore::CloseSession(TSessionId sid) {
    const auto found = FSessions.find(sid);
    if (found == FSessions.end()) return;
    // The user is logged out while the session still exists. A session that never logged on has
    // user id 0, for which FindUser returns null.
    if (TServerUser* user = FindUser(found->second.UserId)) Logout(*user);
    FSessions.erase(sid);
}

void TServerCore::ReceiveCommand(TSessionId sid, const TKepCommand& command) {
    const auto found = FSessions.find(sid);
    if (found == FSessions.end()) return;
    // Any command counts as activity, even one that is refused below.
    found->second.LastActivity = FMillis();
    const uint8_t code = command.CodeValue();
    try {
        // Logon comes before the user lookup because it is the command that works without a user.
        if (code == csLogon) {
            HandleLogon(sid, command);
            return;
        }
        TServerUser* user = FindUser(found->second.UserId);
        if (!user) {
            // A logout without a user has nothing to undo, so it gets no error.
            if (code != csLogout) SendError(sid, "Please log on first");
            return;
        }
        Dispatch(sid, *user, command);
    } catch (const EReadPastEnd& e) {
        // Decoding errors go back to the client with their reason, since they concern its own
        // command. Other exceptions leave their details in the log and the client gets a general
        // sentence. Either way the session stays open.
        SendError(sid, std::string("That command is incomplete: ") + e.what());
    } catch (const EBadRecord& e) {
        SendError(sid, std::string("That command is damaged: ") + e.what());
    } catch (const std::exception& e) {
        LogError(std::string("command ") + std::to_string(code) + ": " + e.what());
        SendError(sid, "The server could not carry out that command");
    }
}

void TServerCore::Dispatch(TSessionId sid, TServerUser& user, const TKepCommand& command) {
    // Decodes the payload when called, so commands that carry no name are not made to have one. A
    // bad payload throws, and ReceiveCommand answers it.
    const auto name = [&] { return TNameRequest::Decode(command.PayloadBytes()).Name; };
    switch (command.CodeValue()) {
        case csLogout:
            Logout(user);
            break;
        case csSetAway:
            SetAway(user, command.Sub() != 0);
            break;
        case csRequestRooms:
            SendRoomsList(user);
            break;
        case csJoinRoom:
            ReplyIfRefused(user, Join(user, command.RoomId()));
            break;
        case csLeaveRoom:
            ReplyIfRefused(user, Leave(user, command.RoomId()));
            break;
        case csRequestRoomUsers:
            SendRoomUsers(user, command.RoomId());
            break;
        case csWhois:
            HandleWhois(user, name());
            break;
        case csWhereIs:
            HandleWhereIs(user, name());
            break;
        case csChatMessage:
            HandleChat(user, command);
            break;
        case csSendCaption: {
            const TCaptionRecord caption = TCaptionRecord::Decode(command.PayloadBytes());
            // The reply repeats the command's room and Value, so the client can tell which request
            // was accepted. A refusal is sent as error text alone.
            const std::string refusal =
                Caption(user, command.RoomId(), command.Value(), caption.Text, caption.TypingTime);
            if (refusal.empty())
                SendTo(user, {scCaptionAccepted, 0, command.RoomId(), user.Id, command.Value()});
            else
                SendError(user, refusal);
            break;
        }
        case csRetractCaption: {
            const std::string refusal = Retract(user, command.RoomId(), command.Value());
            if (refusal.empty())
                SendTo(user, {scCaptionRetracted, 0, command.RoomId(), user.Id, command.Value()});
            else
                SendError(user, refusal);
            break;
        }
        case csVote: {
            const std::string refusal =
                Vote(user, command.RoomId(), command.Value(), command.Sub());
            // Unlike captions, a vote gets a reply of its own in both cases. A refused one brings
            // scVoteRejected first and then the reason as an error.
            const uint8_t reply = refusal.empty() ? scVoteAccepted : scVoteRejected;
            SendTo(user, {reply, command.Sub(), command.RoomId(), user.Id, command.Value()});
            if (!refusal.empty()) SendError(user, refusal);
            break;
        }
        case csSubmitProfile:
            HandleProfile(user, command);
            break;
        case csServerControl:
            ServerControl(user, command);
            break;
        case csRequestUserIp:
            HandleUserIp(user, name());
            break;
        case csKick:
            Kick(user, name());
            break;
        case csBan:
            Ban(user, name());
            break;
        case csUptime:
            Uptime(user);
            break;
        case csBootAll:
            BootAll(user);
            break;
        case csRoomBan:
            RoomBan(user, name());
            break;
        case csRoomUnban:
            RoomUnban(user, name());
            break;
        default:
            SendError(sid, "Unknown command " + std::to_string(command.CodeValue()), user.Id);
            break;
    }
}

void TServerCore::Tick() {
    // The time is read once, so the games, hooks and session checks of one tick agree on it.
    const int64_t now = FMillis();
    TickGames(now);
    for (auto& hook : FTickHooks) hook(now);
    // Sessions are checked at most every 250 ms. After a check at 1000, a tick at 1200 skips them
    // and one at 1250 checks again.
    if (now - FLastSessionCheck >= 250) {
        FLastSessionCheck = now;
        TickSessions(now);
    }
    TickControl(now);
}

void TServerCore::TickSessions(int64_t now) {
    // Expired sessions are collected first and ended afterwards, because disconnecting may change
    // the map being walked.
    std::vector<std::pair<TSessionId, std::string>> expired;
    for (const auto& [sid, session] : FSessions) {
        // A session whose logon is still being worked on is spared, however long that takes.
        if (!session.UserId && !session.LogonPending &&
            now - session.OpenedAt > FConfig.LogonTimeoutMs)
            expired.emplace_back(sid, "No logon in time; goodbye");
        else if (session.UserId && now - session.LastActivity > FConfig.IdleTimeoutMs)
            expired.emplace_back(sid, "Disconnected after a long time without activity");
    }
    for (const auto& [sid, text] : expired) {
        TSession& session = FSessions[sid];
        if (TServerUser* user = FindUser(session.UserId)) {
            Disconnect(*user, text);
        } else {
            SendError(sid, text);
            session.Sink->RequestClose(text);
            // Ask once; the connection's close removes the session.
            session.OpenedAt = session.LastActivity = now + (int64_t{1} << 40);
        }
    }
}

void TServerCore::PhotoChanged(int32_t memberId, const std::string& file) {
    // One member may be present as several users, so the loop doesn't stop at the first match.
    for (auto& [id, user] : FUsers)
        if (user.MemberId == memberId && !user.IsBot) user.PhotoFile = file;
}

int32_t TServerCore::AddBot(const std::string& name, int32_t tokens) {
    TServerUser bot;
    // Bots share the id counter with guests, so their ids can't clash. No sink is set here, and
    // the SendTo methods do nothing for a user without one.
    bot.Id = FNextGuestId++;
    bot.Name = name;
    bot.AccountType = kAccountMember;
    bot.IsBot = true;
    bot.Tokens = tokens;
    bot.Registered = bot.LastLogon = StampNow();
    bot.About = "A bot of this server. Beep.";
    bot.Address = "bot";
    return StoreUser(std::move(bot)).Id;
}

TServerUser* TServerCore::FindUser(int32_t id) {
    // Id 0 stands for nobody, as in a session that has not logged on.
    if (id == 0) return nullptr;
    const auto found = FUsers.find(id);
    return found == FUsers.end() ? nullptr : &found->second;
}

TServerUser* TServerCore::FindUserByName(const std::string& name) {
    // Names are compared in lower case, so "Anna" and "anna" are the same user.
    const auto found = FUserNames.find(LowerAscii(name));
    return found == FUserNames.end() ? nullptr : FindUser(found->second);
}

TServerUser& TServerCore::StoreUser(TServerUser user) {
    // The id and name are read before the user is moved into the map. The stored name must keep
    // its lower-case form, because ForgetUser builds the index key from it again.
    const int32_t id = user.Id;
    FUserNames[LowerAscii(user.Name)] = id;
    return FUsers[id] = std::move(user);
}

void TServerCore::ForgetUser(int32_t id) {
    const auto found = FUsers.find(id);
    if (found == FUsers.end()) return;
    // The name entry goes first, since its key is read from the record that the next line
    // destroys.
    FUserNames.erase(LowerAscii(found->second.Name));
    FUsers.erase(found);
}

TServerRoom* TServerCore::FindRoom(int32_t id) {
    const auto found = FRooms.find(id);
    return found == FRooms.end() ? nullptr : &found->second;
}

// --- sending ---------------------------------------------------------------------------

void TServerCore::SendToSession(TSessionId sid, std::span<const uint8_t> bytes) {
    // A session that has closed in the meantime is passed over quietly, which suits answers that
    // finish late.
    const auto found = FSessions.find(sid);
    if (found != FSessions.end()) found->second.Sink->SendBytes(bytes);
}

void TServerCore::SendTo(const TServerUser& user, std::span<const uint8_t> bytes) {
    if (user.Sink) user.Sink->SendBytes(bytes);
}

void TServerCore::SendTo(const TServerUser& user, const TOutgoing& fields,
                         std::span<const uint8_t> payload) {
    if (user.Sink) user.Sink->SendBytes(Encode(fields, payload));
}

void TServerCore::SendTo(const TServerUser& user, const TWireBytes& bytes) {
    if (user.Sink) user.Sink->SendShared(bytes);
}

// Encoded once; every member's queue refers to the same bytes.
void TServerCore::SendToRoom(const TServerRoom& room, const TWireBytes& bytes) {
    // The sinks are used without a null check, so a sink must be taken out of the room before it
    // is destroyed.
    for (TSessionSink* sink : room.Sinks) sink->SendShared(bytes);
}

void TServerCore::SendToRoom(const TServerRoom& room, std::vector<uint8_t> bytes) {
    SendToRoom(room, ShareBytes(std::move(bytes)));
}

void TServerCore::SendToEveryone(std::vector<uint8_t> bytes) {
    // Shared once, so the bytes are not encoded again for each user. This reaches users in every
    // room, the lobby included.
    const TWireBytes shared = ShareBytes(std::move(bytes));
    for (const auto& [id, user] : FUsers) SendTo(user, shared);
}

void TServerCore::SendError(TSessionId sid, const std::string& text, int32_t userId) {
    // Addressed by session, so it also works before logon, when there is no user to send to.
    SendToSession(sid, EncodeError(text, userId, StampNow()));
}

void TServerCore::SendError(const TServerUser& user, const std::string& text) {
    if (user.Session) SendError(user.Session, text, user.Id);
}

void TServerCore::ReplyIfRefused(const TServerUser& user, const std::string& refusal) {
    if (!refusal.empty()) SendError(user, refusal);
}

std::vector<uint8_t> TServerCore::Encode(const TOutgoing& fields,
                                         std::span<const uint8_t> payload) {
    return EncodeCommand(fields, StampNow(), payload);
}

void TServerCore::Notice(const TServerUser& user, const std::string& text) {
    // Sent as a chat line with user id 0 and the name "server", so the client needs no separate
    // message type for it.
    SendTo(user, ChatCommand(0, user.RoomId, 0, "server", "", text));
}

void TServerCore::NoticeToRoom(const TServerRoom& room, const std::string& text) {
    SendToRoom(room, ChatCommand(0, room.Config.Id, 0, "server", "", text));
}

std::string TServerCore::PhotoUrl(const std::string& file) const {
    // An empty name gives an empty address instead of one that points at the folder. The name is
    // added unescaped, and WebBase should have no trailing slash: "a.jpg" ends up as
    // "/photos/a.jpg".
    return file.empty() ? std::string() : FConfig.WebBase + "/photos/" + file;
}

std::string TServerCore::PictureUrl(const std::string& picture) const {
    return picture.empty() ? std::string() : FConfig.WebBase + "/pictures/" + picture;
}

std::string TServerCore::Masked(const TServerRoom& room, const std::string& text) const {
    // Masking depends on the room, so the same text can read differently in a clean room and in
    // another.
    return room.Config.Clean ? MaskRudeWords(text) : text;
}

}  // namespace kep::server
