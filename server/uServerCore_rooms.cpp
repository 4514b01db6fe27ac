// Rooms: the lobby list, entering and leaving, users lists, away status and room bans.
#include "server/uServerCore.h"

#include "protocol/uKepCodes.h"
#include "protocol/uVocabulary.h"
#include "server/uLog.h"
#include "server/uNames.h"
#include "platform/uText.h"

#include <algorithm>

namespace kep::server {

// Callers that already hold the room use UserRecordIn and skip this lookup. A RoomId that matches
// no room is allowed: the null room only means that Points keeps its default.
TUserRecord TServerCore::UserRecordOf(const TServerUser& user) const {
    const auto room = FRooms.find(user.RoomId);
    return UserRecordIn(user, room == FRooms.end() ? nullptr : &room->second);
}

TUserRecord TServerCore::UserRecordIn(const TServerUser& user, const TServerRoom* room) const {
    TUserRecord r;
    r.UserId = user.Id;
    r.UserName = user.Name;
    r.Tokens = user.Tokens;
    r.AccountType = user.AccountType;
    r.Status = user.Status;
    if (user.IsGuest()) {
        // Guests carry -1 in place of an index, so the kRanks lookup must stay in the other
        // branch: cast to size_t, -1 would index far outside the table.
        r.RankIndex = -1;
    } else {
        r.RankIndex = RankIndexForTokens(user.Tokens);
        r.RankAbbreviation =
            std::string(kRanks[static_cast<std::size_t>(r.RankIndex)].Abbreviation);
    }
    // Points belong to the game rather than to the user, so the same user gets a different value
    // depending on the room passed in.
    if (room && room->Game) r.Points = room->Game->GamePoints(user.Id);
    return r;
}

TRoomInfoRecord TServerCore::InfoRecordOf(const TServerRoom& room) const {
    TRoomInfoRecord info;
    info.RoomId = room.Config.Id;
    info.Name = room.Config.Name;
    info.Description = room.Config.Description;
    info.MaxUsers = room.Config.MaxUsers;
    info.Publicity = room.Config.MembersOnly ? 1 : 0;
    info.Cleanness = room.Config.Clean ? 1 : 0;
    return info;
}

// Fills the record in stages and stops early: without a game only the user count is set, an idle
// game adds its state, and a running one adds the rest. A null viewer leaves out the caption and
// vote fields, which are about one person.
TRoomStateRecord TServerCore::StateRecordOf(const TServerRoom& room,
                                            const TServerUser* viewer) const {
    TRoomStateRecord s;
    s.UserCount = static_cast<int32_t>(room.Users.size());
    if (!room.Game) return s;
    const TRoomGame& game = *room.Game;
    const int64_t now = FMillis();
    s.GameState = game.State();
    if (game.State() == gsIdle) return s;
    s.PictureAddress = PictureUrl(game.Picture());
    if (game.IsFinalRound())
        s.FinalRoundInstruction =
            "Final round! Whoever has the most points after it wins the game.";
    s.GameNumber = game.GameNumber();
    // The field is one byte. Capping keeps round 300 at 255, where a bare cast would wrap it to
    // 44.
    s.RoundNumber = static_cast<uint8_t>(std::min(game.Round(), 255));
    s.NewGamePreparing = game.NewGamePreparing() ? 1 : 0;
    s.TimeLeft = game.TimeLeftMs(now);
    if (viewer) {
        s.CaptionSent = game.HasCaption(viewer->Id) ? 1 : 0;
        if (game.HasVoted(viewer->Id)) {
            s.HasVote = 1;
            s.Vote = game.VotedAuthor(viewer->Id);
        }
    }
    return s;
}

void TServerCore::SendRoomsList(const TServerUser& user) {
    TRoomsList list;
    // The lobby is skipped, and the null viewer keeps the reader's own caption and vote out of the
    // states.
    for (const auto& [id, room] : FRooms)
        if (id != kLobbyId)
            list.Rooms.push_back({InfoRecordOf(room), StateRecordOf(room, nullptr)});
    if (list.Rooms.size() > TRoomsList::kMaxRooms) {
        // One payload cannot carry them all: the busiest go, the emptiest stay out.
        std::stable_sort(list.Rooms.begin(), list.Rooms.end(), [](const auto& a, const auto& b) {
            // The comparison must be strict to be a valid sort order. Rooms with equal counts keep
            // their FRooms order, because the sort is stable.
            return a.State.UserCount > b.State.UserCount;
        });
        // Has to run before the resize, since both numbers come from the full size.
        LogWarning("rooms list: " + std::to_string(list.Rooms.size() - TRoomsList::kMaxRooms) +
                   " of " + std::to_string(list.Rooms.size()) + " rooms left out, a list carries " +
                   std::to_string(TRoomsList::kMaxRooms));
        list.Rooms.resize(TRoomsList::kMaxRooms);
    }
    SendTo(user, {scRoomsList, 0, kNoRoom, user.Id, 0}, list.Encode());
}

void TServerCore::SendRoomUsers(const TServerUser& user, int32_t roomId) {
    if (roomId == kNoRoom) roomId = user.RoomId;  // "the room I am in", before it is known
    const TServerRoom* room = FindRoom(roomId);
    if (!room) {
        // After the substitution above, roomId is still kNoRoom only if the user is in no room. An
        // unknown id gets the second text, wherever the user is.
        SendError(user, user.RoomId == kNoRoom && roomId == kNoRoom ? "You are in no room"
                                                                    : "There is no such room");
        return;
    }
    SendUsersList(*room, &user);
}

namespace {

// What one users list can hold: the payload length is 16 bits.
constexpr std::size_t kListHeader = 8;
// The division rounds down to whole records, so a full list with its header still fits
// kMaxPayload.
constexpr std::size_t kMaxListed = (kMaxPayload - kListHeader) / TUserRecord::kSize;  // 1337

// A users list of the given records (each TUserRecord::kSize bytes), then perhaps one more.
std::vector<uint8_t> ListPayload(std::span<const uint8_t> records, std::span<const uint8_t> extra) {
    // The count comes from the byte lengths, so both spans must hold whole records; a partial one
    // would be sent but not counted.
    const std::size_t count = (records.size() + extra.size()) / TUserRecord::kSize;
    TByteWriter writer(kListHeader + records.size() + extra.size());
    // Four zero bytes and the four-byte count make up the 8 bytes of kListHeader; a change to one
    // needs a change to the other.
    writer.WriteZeros(4);
    writer.WriteInt32(static_cast<int32_t>(count));
    writer.WriteBytes(records);
    writer.WriteBytes(extra);
    return writer.Take();
}

}  // namespace

// Up to 1337 users fit one list. In a larger room each recipient's list holds the first
// users in arrival order with the recipient among them, and every user the list leaves out
// follows at once as an arrival (scUserEntered), which a client adds to the list it has.
void TServerCore::SendUsersList(const TServerRoom& room, const TServerUser* only) {
    const std::size_t n = room.Members.size();
    TByteWriter records(n * TUserRecord::kSize);
    for (const TServerUser* member : room.Members) UserRecordIn(*member, &room).Encode(records);
    // This view owns nothing, and neither does any record(i) cut from it: the writer must outlive
    // them and take no more writes.
    const std::span<const uint8_t> all(records.Data());
    const auto record = [&](std::size_t i) {
        return all.subspan(i * TUserRecord::kSize, TUserRecord::kSize);
    };
    const TOutgoing listFields{scRoomUsers, 0, room.Config.Id, only ? only->Id : 0, 0};

    if (n <= kMaxListed) {
        const TWireBytes list = ShareBytes(Encode(listFields, ListPayload(all, {})));
        if (only)
            SendTo(*only, list);
        else
            SendToRoom(room, list);
        return;
    }
    // An empty entry marks an arrival not encoded yet. Each message is built once and then shared
    // by the recipients that need it.
    std::vector<TWireBytes> arrivals(n);  // made when first needed
    const auto arrival = [&](std::size_t i) -> const TWireBytes& {
        if (!arrivals[i])
            arrivals[i] = ShareBytes(
                Encode({scUserEntered, 0, room.Config.Id, room.Members[i]->Id, 0}, record(i)));
        return arrivals[i];
    };
    const TWireBytes head =
        ShareBytes(Encode(listFields, ListPayload(all.first(kMaxListed * TUserRecord::kSize), {})));
    // own: the recipient's place in the room, n when not in it.
    const auto sendTo = [&](const TServerUser& to, std::size_t own) {
        // The sends below use Sink directly, so a recipient without one has to be dropped here.
        if (!to.Sink) return;
        // With n = 1340, a recipient at place 5 gets the shared head, places 0 to 1336, and then
        // arrivals 1337, 1338 and 1339.
        if (own < kMaxListed || own >= n) {
            to.Sink->SendShared(head);
            for (std::size_t i = kMaxListed; i < n; ++i) to.Sink->SendShared(arrival(i));
            return;
        }
        // Past the head: the recipient takes the list's last place, and the user who had it
        // comes as an arrival. Never the recipient's own arrival: that would re-enter the room.
        const std::size_t kept = kMaxListed - 1;
        // With n = 1340 and own = 1338, the list holds places 0 to 1335 and 1338, and the arrivals
        // are 1336, 1337 and 1339: again 1340 users, each once.
        SendTo(to,
               Encode(listFields, ListPayload(all.first(kept * TUserRecord::kSize), record(own))));
        for (std::size_t i = kept; i < n; ++i)
            if (i != own) to.Sink->SendShared(arrival(i));
    };
    if (only) {
        // Someone asking about a room they are not in is not found, so the distance comes out as
        // n, the value sendTo takes for an outsider.
        const auto at = std::find(room.Members.begin(), room.Members.end(), only);
        sendTo(*only, static_cast<std::size_t>(at - room.Members.begin()));
    } else {
        for (std::size_t i = 0; i < n; ++i) sendTo(*room.Members[i], i);
    }
}

// Returns an empty string on success and otherwise the reason for refusal. Nothing changes until
// every check has passed.
std::string TServerCore::Join(TServerUser& user, int32_t roomId) {
    TServerRoom* room = FindRoom(roomId);
    if (!room) return "There is no room " + std::to_string(roomId);
    const std::string& name = room->Config.Name;
    if (user.RoomId == roomId) return "You are in " + name + " already";
    if (room->Config.MembersOnly && user.IsGuest()) return name + " is for members only";
    // Administrators skip this check alone, so a room can hold more than MaxUsers; hence >= and
    // not ==.
    if (!user.IsAdmin() && static_cast<int32_t>(room->Users.size()) >= room->Config.MaxUsers)
        return name + " is full";
    // Bans are keyed by the lower-cased name, so this must fold case exactly as RoomBan does when
    // it stores one.
    if (room->Bans.count(LowerAscii(user.Name))) return "You are banned from " + name + " for now";
    EnterRoom(user, *room);
    return {};
}

// kNoRoom stands for the room the user is in. Leaving the lobby leaves the user in no room at all.
std::string TServerCore::Leave(TServerUser& user, int32_t roomId) {
    if (user.RoomId == kNoRoom || (roomId != user.RoomId && roomId != kNoRoom))
        return "You are not in that room";
    if (user.RoomId == kLobbyId) {
        ExitRoom(user);
        return {};
    }
    // Leaving a game room brings the user back to the lobby.
    EnterRoom(user, FRooms.at(kLobbyId));
    return {};
}

// The old room is left first, while RoomId still names it. The user is added before the broadcast,
// so the arrival goes to a room that already holds them.
void TServerCore::EnterRoom(TServerUser& user, TServerRoom& room) {
    ExitRoom(user);
    room.Add(user);
    user.RoomId = room.Config.Id;
    SendToRoom(room, Encode({scUserEntered, 0, room.Config.Id, user.Id, 0},
                            UserRecordIn(user, &room).Encode()));
    NoticeToRoom(room, "Joins: " + user.Name);
    SendGameViewTo(user, room);
}

void TServerCore::ExitRoom(TServerUser& user) {
    // The room must be found before RoomId is cleared. A user in no room passes through with no
    // message, which lets EnterRoom call this unconditionally.
    TServerRoom* room = FindRoom(user.RoomId);
    user.RoomId = kNoRoom;
    if (!room) return;
    // The user still hears their own departure, which is what takes them out on their side.
    const TWireBytes left = ShareBytes(Encode({scUserLeft, 0, room->Config.Id, user.Id, 0}));
    SendTo(user, left);
    // Removal sits between the two sends, so the user gets the departure from the direct send and
    // the room's copy is for those who remain.
    room->Remove(user.Id);
    SendToRoom(*room, left);
    NoticeToRoom(*room, "Leave: " + user.Name);
    LiftBansBy(user, *room);
}

void TServerCore::LiftBansBy(const TServerUser& user, TServerRoom& room) {
    // The entry's value is the id of the member who set the ban, its key the banned name. A ban
    // therefore lasts only while its setter stays in the room.
    std::erase_if(room.Bans, [&](const auto& ban) { return ban.second == user.Id; });
}

void TServerCore::SetAway(TServerUser& user, bool away) {
    // Status is set before the record is built, because the record copies it.
    user.Status = away ? 1 : 0;
    const TWireBytes bytes =
        ShareBytes(Encode({scUserStatus, 0, user.RoomId, user.Id, 0}, UserRecordOf(user).Encode()));
    if (const TServerRoom* room = FindRoom(user.RoomId))
        SendToRoom(*room, bytes);
    else
        SendTo(user, bytes);
}

// The target must be in the same game room as the caller, and only an administrator may ban
// another administrator.
void TServerCore::RoomBan(TServerUser& user, const std::string& name) {
    if (user.IsGuest()) {
        SendError(user, "Only members may ban users from a room");
        return;
    }
    TServerRoom* room = FindRoom(user.RoomId);
    if (!room || room->Config.Id == kLobbyId) {
        SendError(user, "You can ban users only from a game room you are in");
        return;
    }
    TServerUser* target = FindUserByName(name);
    if (!target || target->RoomId != room->Config.Id) {
        SendError(user, name + " is not in this room");
        return;
    }
    if (target->Id == user.Id) {
        SendError(user, "You cannot ban yourself");
        return;
    }
    if (target->IsAdmin() && !user.IsAdmin()) {
        SendError(user, "Administrators cannot be banned from rooms");
        return;
    }
    // Stored under the caller's id. Moving the target to the lobby below runs ExitRoom, which
    // lifts the bans the target had set here; this one survives because the caller and the target
    // are different users.
    room->Bans[LowerAscii(target->Name)] = user.Id;
    const std::string targetName = target->Name;
    SendError(*target, user.Name + " banned you from " + room->Config.Name + " for now");
    EnterRoom(*target, FRooms.at(kLobbyId));
    // Sent after the move, so it goes to the room as it stands without the target.
    NoticeToRoom(*room, targetName + " was banned from the room by " + user.Name);
}

void TServerCore::RoomUnban(TServerUser& user, const std::string& name) {
    if (user.IsGuest()) {
        SendError(user, "Only members may lift room bans");
        return;
    }
    TServerRoom* room = FindRoom(user.RoomId);
    if (!room || room->Config.Id == kLobbyId) {
        SendError(user, "You can lift bans only in a game room you are in");
        return;
    }
    // Works from the name alone, so the banned user need not be online. Any member in the room may
    // lift a ban, not just the one who set it.
    if (room->Bans.erase(LowerAscii(name)) == 0) {
        SendError(user, name + " is not banned from this room");
        return;
    }
    Notice(user, name + " may come back to " + room->Config.Name);
}

}  // namespace kep::server
