// Administrator commands: kick, ban, uptime, boot all, and delayed shutdown or restart.
#include "server/uServerCore.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "server/uLog.h"

#include <algorithm>
#include <cstdio>

namespace kep::server {

// Carries out what administrators ask for: removing or banning users, reporting the uptime, and
// ending or restarting the service after a delay. Each command passes RequireAdmin first, which
// answers a refused user itself, so the caller just returns. Removals go through Disconnect, which
// destroys the user object, so names and ids are copied before it is called. ServerControl only
// records a due time in FPendingControl; TickControl later compares it with the clock and acts.
bool TServerCore::RequireAdmin(const TServerUser& user, const std::string& what) {
    if (user.IsAdmin()) return true;
    SendError(user, "Only administrators may " + what);
    return false;
}

// The text goes out while the user still exists. Logout then erases the user, so sid is saved
// first and the reference must not be used after this call. A user without a session is merely
// logged out.
void TServerCore::Disconnect(TServerUser& user, const std::string& text) {
    const TSessionId sid = user.Session;
    if (sid) SendError(user, text);
    Logout(user);
    if (const auto session = FSessions.find(sid); session != FSessions.end())
        session->second.Sink->RequestClose(text);
}

void TServerCore::Kick(TServerUser& user, const std::string& name) {
    if (!RequireAdmin(user, "kick users")) return;
    TServerUser* target = FindUserByName(name);
    if (!target) {
        SendError(user, name + " is not online");
        return;
    }
    if (target->Id == user.Id) {
        SendError(user, "You cannot kick yourself");
        return;
    }
    if (target->IsAdmin()) {
        SendError(user, "Administrators cannot be kicked");
        return;
    }
    // Copied because the target is gone once Disconnect returns, and the closing notice still
    // needs the name.
    const std::string targetName = target->Name;
    LogInfo(user.Name + " kicked " + targetName);
    Disconnect(*target, "You were kicked out by an administrator");
    Notice(user, targetName + " was kicked out");
}

// A ban goes by name, so it works for someone offline too; the name is then taken as typed, while
// an online target supplies its own spelling.
void TServerCore::Ban(TServerUser& user, const std::string& name) {
    if (!RequireAdmin(user, "ban users")) return;
    if (name.empty()) {
        SendError(user, "Whom to ban? Give a user name");
        return;
    }
    TServerUser* target = FindUserByName(name);
    if (target && target->Id == user.Id) {
        SendError(user, "You cannot ban yourself");
        return;
    }
    if (target && target->IsAdmin()) {
        SendError(user, "Administrators cannot be banned");
        return;
    }
    const std::string targetName = target ? target->Name : name;
    // Recorded before the target is cut off, so an immediate reconnection already meets the ban at
    // logon.
    FAccounts.Ban(targetName, StampNow());
    LogInfo(user.Name + " banned " + targetName);
    if (target) Disconnect(*target, "You were banned from this server");
    Notice(user, targetName + " is banned from this server");
}

void TServerCore::Uptime(TServerUser& user) {
    if (!RequireAdmin(user, "ask for the uptime")) return;
    // 93784 seconds, for example, come out below as 1 d 02:03:04.
    const int64_t seconds = (FMillis() - FStartedAt) / 1000;
    int playing = 0;
    for (const auto& [id, room] : FRooms)
        if (room.Game && room.Game->State() != 0) ++playing;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Server up for %lld d %02lld:%02lld:%02lld; %zu users online, %d rooms playing",
                  static_cast<long long>(seconds / 86400),
                  static_cast<long long>(seconds / 3600 % 24),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  FUsers.size(), playing);
    Notice(user, text);
}

void TServerCore::BootAll(TServerUser& user) {
    if (!RequireAdmin(user, "boot everybody")) return;
    // Ids are gathered first because Disconnect erases from FUsers, which would invalidate the
    // iterator of a running loop. Administrators and users without a session stay.
    std::vector<int32_t> victims;
    for (const auto& [id, other] : FUsers)
        if (other.Session && !other.IsAdmin()) victims.push_back(id);
    for (int32_t id : victims)
        if (TServerUser* victim = FindUser(id))
            Disconnect(*victim, "An administrator has disconnected everybody");
    LogInfo(user.Name + " booted " + std::to_string(victims.size()) + " users");
    Notice(user, "Disconnected " + std::to_string(victims.size()) + " users");
}

void TServerCore::ServerControl(TServerUser& user, const TKepCommand& command) {
    if (!RequireAdmin(user, "shut the server down or restart it")) return;
    const TServerControlRecord record = TServerControlRecord::Decode(command.PayloadBytes());
    const uint8_t kind = command.Sub();
    if (kind > 2) {
        SendError(user, "Unknown server control " + std::to_string(kind));
        return;
    }
    // The delay is held between zero and one hour: -5 becomes 0 and 7200 becomes 3600. A new order
    // replaces one that is still waiting.
    const int seconds = std::clamp(command.Value(), 0, 3600);
    FPendingControl = TPendingControl{kind, FMillis() + int64_t{seconds} * 1000, record.Message};
    const char* what = kind == 1 ? "shuts down" : "restarts";
    std::string text =
        std::string("The server ") + what + " in " + std::to_string(seconds) + " seconds";
    if (!record.Message.empty()) text += ": " + record.Message;
    LogInfo(user.Name + ": " + text);
    SendToEveryone(ChatCommand(0, kNoRoom, 0, "server", "", text));
}

// The order is copied and cleared before it is acted on, so it runs once. Unlike BootAll this
// disconnects administrators too, and kind 1 alone goes on to OnShutdown.
void TServerCore::TickControl(int64_t now) {
    if (!FPendingControl || now < FPendingControl->DueAt) return;
    const TPendingControl control = *FPendingControl;
    FPendingControl.reset();
    std::vector<int32_t> humans;
    for (const auto& [id, other] : FUsers)
        if (other.Session) humans.push_back(id);
    const std::string text = control.Kind == 1 ? "The server is shutting down"
                                               : "The server is restarting; please log on again";
    for (int32_t id : humans)
        if (TServerUser* human = FindUser(id)) Disconnect(*human, text);
    if (control.Kind == 1 && !FShutdownCalled) {
        FShutdownCalled = true;
        if (OnShutdown) OnShutdown(control.Message);
    }
}

}  // namespace kep::server
