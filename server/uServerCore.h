#pragma once
// The game service itself, without sockets: sessions, logon, rooms, games, chat and the
// administrator commands. Everything here runs on one thread (the game thread); commands
// come in through ReceiveCommand, time moves through Tick, and bytes leave through each
// session's sink. Bots act through the same checked operations as the commands.
#include "platform/uClock.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepRecords.h"
#include "server/uAccounts.h"
#include "server/uConnection.h"
#include "server/uPasswordGuard.h"
#include "server/uServerUser.h"
#include "server/uTimings.h"
#include "server/uWire.h"
#include "server/uWorkRunner.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kep::server {

struct TCoreConfig {
    TGameTimings Timings;
    std::string WebBase = "http://127.0.0.1:7081";  // pictures and photos are served here
    std::string StaffMessage;  // shown by the client after logon
    int64_t IdleTimeoutMs = 30 * 60 * 1000;  // logged-on users who send nothing
    int64_t LogonTimeoutMs = 10 * 1000;  // connections that never log on
    std::size_t MaxChatText = 1000;
    std::size_t MaxCaptionText = 200;
    uint32_t Seed = 0;  // 0: a random seed
    // Shared with the web side's upload form; null: the core keeps one of its own.
    std::shared_ptr<TPasswordGuard> Passwords;
};

class TServerCore final : public TCommandReceiver {
public:
    using TMillis = std::function<int64_t()>;

    TServerCore(TCoreConfig config, TAccounts& accounts, const std::vector<TRoomConfig>& rooms,
                std::vector<std::string> pictures, TClock& clock, TMillis millis,
                TWorkRunner& work);

    // Sessions: one per connection.
    TSessionId OpenSession(TSessionSink& sink, std::string address);
    void CloseSession(TSessionId session);
    void ReceiveCommand(TSessionId session, const TKepCommand& command) override;

    // Moves games on, lets bots act, ends idle sessions and due shutdowns.
    void Tick();
    void AddTickHook(std::function<void(int64_t)> hook) { FTickHooks.push_back(std::move(hook)); }
    // Asked for the pictures anew before each round's (a folder that may change meanwhile).
    void SetPictureSource(std::function<std::vector<std::string>()> source) {
        FPictureSource = std::move(source);
    }
    // Told of every room line, action and private message that went out (bots answer).
    using TChatHook = std::function<void(const TServerUser& from, uint8_t kind, int32_t roomId,
                                         const TServerUser* to, const std::string& text)>;
    void AddChatHook(TChatHook hook) { FChatHooks.push_back(std::move(hook)); }

    // The web side stored a new photo for a member.
    void PhotoChanged(int32_t memberId, const std::string& file);
    // Called once when an administrator's shutdown comes due; the program then stops.
    std::function<void(const std::string&)> OnShutdown;

    // Users without a socket. Returns the new user's id.
    int32_t AddBot(const std::string& name, int32_t tokens);

    // What a user may do, with the checks of the commands. Each returns the refusal's text,
    // empty when done.
    std::string Join(TServerUser& user, int32_t roomId);
    std::string Leave(TServerUser& user, int32_t roomId);
    std::string Chat(TServerUser& user, uint8_t kind, int32_t roomId, const std::string& recipient,
                     const std::string& text);
    std::string Caption(TServerUser& user, int32_t roomId, int32_t gameNumber,
                        const std::string& text, float typingTime);
    std::string Retract(TServerUser& user, int32_t roomId, int32_t gameNumber);
    std::string Vote(TServerUser& user, int32_t roomId, int32_t gameNumber, int index);

    TServerUser* FindUser(int32_t id);
    // Every user goes in and out of FUsers through these two, which keep the name index.
    TServerUser& StoreUser(TServerUser user);
    void ForgetUser(int32_t id);
    TServerUser* FindUserByName(const std::string& name);
    TServerRoom* FindRoom(int32_t id);
    const std::map<int32_t, TServerRoom>& Rooms() const { return FRooms; }
    std::size_t SessionCount() const { return FSessions.size(); }
    std::size_t UserCount() const { return FUsers.size(); }
    const TCoreConfig& Config() const { return FConfig; }
    int64_t Millis() const { return FMillis(); }

private:
    struct TSession {
        TSessionSink* Sink = nullptr;
        std::string Address;
        int32_t UserId = 0;
        bool LogonPending = false;
        int64_t OpenedAt = 0;
        int64_t LastActivity = 0;
    };
    struct TPendingControl {
        uint8_t Kind = 0;  // 0 restart, 1 shutdown, 2 reboot
        int64_t DueAt = 0;
        std::string Message;
    };

    void Dispatch(TSessionId sid, TServerUser& user, const TKepCommand& command);

    // --- sending (uServerCore.cpp)
    void SendToSession(TSessionId sid, std::span<const uint8_t> bytes);
    void SendTo(const TServerUser& user, std::span<const uint8_t> bytes);
    void SendTo(const TServerUser& user, const TOutgoing& fields,
                std::span<const uint8_t> payload = {});
    void SendTo(const TServerUser& user, const TWireBytes& bytes);
    void SendToRoom(const TServerRoom& room, const TWireBytes& bytes);
    void SendToRoom(const TServerRoom& room, std::vector<uint8_t> bytes);
    void SendToEveryone(std::vector<uint8_t> bytes);
    void SendError(TSessionId sid, const std::string& text, int32_t userId = 0);
    void SendError(const TServerUser& user, const std::string& text);
    void ReplyIfRefused(const TServerUser& user, const std::string& refusal);
    std::vector<uint8_t> Encode(const TOutgoing& fields, std::span<const uint8_t> payload = {});
    void Notice(const TServerUser& user, const std::string& text);
    void NoticeToRoom(const TServerRoom& room, const std::string& text);
    TDateTime StampNow() { return FClock.Now(); }

    // --- logon and profile (uServerCore_logon.cpp)
    void HandleLogon(TSessionId sid, const TKepCommand& command);
    void LogonGuest(TSessionId sid, std::string name);
    void FinishMemberLogon(TSessionId sid, int32_t memberId, bool passwordOk);
    void CompleteLogon(TSessionId sid, TServerUser user);
    void Logout(TServerUser& user);
    void HandleProfile(TServerUser& user, const TKepCommand& command);
    void HandleWhois(TServerUser& user, const std::string& name);
    TServerUser UserFromMember(const TMemberRecord& member) const;
    TProfileRecord ProfileOf(const TServerUser& user, bool online) const;

    // --- rooms (uServerCore_rooms.cpp)
    void EnterRoom(TServerUser& user, TServerRoom& room);
    void ExitRoom(TServerUser& user);
    void SendRoomsList(const TServerUser& user);
    void SendRoomUsers(const TServerUser& user, int32_t roomId);
    // The room's users list to one user, or to everyone in the room when `only` is null.
    void SendUsersList(const TServerRoom& room, const TServerUser* only);
    void SetAway(TServerUser& user, bool away);
    void RoomBan(TServerUser& user, const std::string& name);
    void RoomUnban(TServerUser& user, const std::string& name);
    void LiftBansBy(const TServerUser& user, TServerRoom& room);
    TUserRecord UserRecordOf(const TServerUser& user) const;
    TUserRecord UserRecordIn(const TServerUser& user, const TServerRoom* room) const;
    TRoomStateRecord StateRecordOf(const TServerRoom& room, const TServerUser* viewer) const;
    TRoomInfoRecord InfoRecordOf(const TServerRoom& room) const;

    // --- games (uServerCore_game.cpp)
    void TickGames(int64_t now);
    void SendGameState(const TServerRoom& room);
    void SendCaptions(const TServerRoom& room, const TServerUser* only, bool withVotes);
    void FinishRound(TServerRoom& room);
    void SendGameViewTo(const TServerUser& user, const TServerRoom& room);
    std::string ChoosePicture(TServerRoom& room);
    std::string PictureUrl(const std::string& picture) const;

    // --- chat and social (uServerCore_chat.cpp)
    void HandleChat(TServerUser& user, const TKepCommand& command);
    void HandleWhereIs(TServerUser& user, const std::string& name);
    void HandleUserIp(TServerUser& user, const std::string& name);
    std::vector<uint8_t> ChatCommand(uint8_t kind, int32_t roomId, int32_t senderId,
                                     const std::string& from, const std::string& to,
                                     const std::string& text);

    // --- administrators (uServerCore_admin.cpp)
    bool RequireAdmin(const TServerUser& user, const std::string& what);
    void Kick(TServerUser& user, const std::string& name);
    void Ban(TServerUser& user, const std::string& name);
    void Uptime(TServerUser& user);
    void BootAll(TServerUser& user);
    void ServerControl(TServerUser& user, const TKepCommand& command);
    void TickControl(int64_t now);
    // Logs the user out at once and closes the connection after the text has gone out.
    void Disconnect(TServerUser& user, const std::string& text);
    void TickSessions(int64_t now);

    std::string PhotoUrl(const std::string& file) const;
    std::string Masked(const TServerRoom& room, const std::string& text) const;

    TCoreConfig FConfig;
    TAccounts& FAccounts;
    std::vector<std::string> FPictures;
    std::function<std::vector<std::string>()> FPictureSource;
    TClock& FClock;
    TMillis FMillis;
    TWorkRunner& FWork;
    std::mt19937 FRandom;

    std::map<TSessionId, TSession> FSessions;
    std::map<int32_t, TServerUser> FUsers;
    std::map<std::string, int32_t> FUserNames;  // lower-case name -> id, for FindUserByName
    std::map<int32_t, TServerRoom> FRooms;
    std::vector<std::function<void(int64_t)>> FTickHooks;
    std::vector<TChatHook> FChatHooks;
    std::optional<TPendingControl> FPendingControl;
    TSessionId FNextSession = 1;
    int32_t FNextGuestId = 1000000;
    int32_t FNextGameNumber = 0;
    int64_t FStartedAt = 0;
    int64_t FLastSessionCheck = 0;
    bool FShutdownCalled = false;
};

}  // namespace kep::server
