// Rooms: the lobby list, entering and leaving, users lists, away status and room bans.
#include "server/uServerCore.h"

#include "protocol/uKepCodes.h"
#include "protocol/uVocabulary.h"
#include "server/uNames.h"
#include "platform/uText.h"

#include <algorithm>

namespace kep::server {

TUserRecord TServerCore::UserRecordOf(const TServerUser& user) const {
    TUserRecord r;
    r.UserId = user.Id;
    r.UserName = user.Name;
    r.Tokens = user.Tokens;
    r.AccountType = user.AccountType;
    r.Status = user.Status;
    if (user.IsGuest()) {
        r.RankIndex = -1;
    } else {
        r.RankIndex = RankIndexForTokens(user.Tokens);
        r.RankAbbreviation = std::string(kRanks[static_cast<std::size_t>(r.RankIndex)].Abbreviation);
    }
    if (const auto room = FRooms.find(user.RoomId); room != FRooms.end() && room->second.Game)
        r.Points = room->second.Game->GamePoints(user.Id);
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
        s.FinalRoundInstruction = "Final round! Whoever has the most points after it wins the game.";
    s.GameNumber = game.GameNumber();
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
    for (const auto& [id, room] : FRooms)
        if (id != kLobbyId) list.Rooms.push_back({InfoRecordOf(room), StateRecordOf(room, nullptr)});
    SendTo(user, {scRoomsList, 0, kNoRoom, user.Id, 0}, list.Encode());
}

void TServerCore::SendRoomUsers(const TServerUser& user, int32_t roomId) {
    if (roomId == kNoRoom) roomId = user.RoomId;  // "the room I am in", before it is known
    const TServerRoom* room = FindRoom(roomId);
    if (!room) {
        SendError(user, user.RoomId == kNoRoom && roomId == kNoRoom ? "You are in no room"
                                                                    : "There is no such room");
        return;
    }
    TUsersList list;
    for (int32_t id : room->Users)
        if (const TServerUser* member = FindUser(id)) list.Users.push_back(UserRecordOf(*member));
    SendTo(user, {scRoomUsers, 0, roomId, user.Id, 0}, list.Encode());
}

std::string TServerCore::Join(TServerUser& user, int32_t roomId) {
    TServerRoom* room = FindRoom(roomId);
    if (!room) return "There is no room " + std::to_string(roomId);
    const std::string& name = room->Config.Name;
    if (user.RoomId == roomId) return "You are in " + name + " already";
    if (room->Config.MembersOnly && user.IsGuest()) return name + " is for members only";
    if (!user.IsAdmin() && static_cast<int32_t>(room->Users.size()) >= room->Config.MaxUsers)
        return name + " is full";
    if (room->Bans.count(LowerAscii(user.Name))) return "You are banned from " + name + " for now";
    EnterRoom(user, *room);
    return {};
}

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

void TServerCore::EnterRoom(TServerUser& user, TServerRoom& room) {
    ExitRoom(user);
    room.Users.push_back(user.Id);
    user.RoomId = room.Config.Id;
    SendToRoom(room, Encode({scUserEntered, 0, room.Config.Id, user.Id, 0},
                            UserRecordOf(user).Encode()));
    NoticeToRoom(room, "Joins: " + user.Name);
    SendGameViewTo(user, room);
}

void TServerCore::ExitRoom(TServerUser& user) {
    TServerRoom* room = FindRoom(user.RoomId);
    user.RoomId = kNoRoom;
    if (!room) return;
    // The user still hears their own departure, which is what takes them out on their side.
    SendTo(user, {scUserLeft, 0, room->Config.Id, user.Id, 0});
    std::erase(room->Users, user.Id);
    SendToRoom(*room, Encode({scUserLeft, 0, room->Config.Id, user.Id, 0}));
    NoticeToRoom(*room, "Leave: " + user.Name);
    LiftBansBy(user, *room);
}

void TServerCore::LiftBansBy(const TServerUser& user, TServerRoom& room) {
    std::erase_if(room.Bans, [&](const auto& ban) { return ban.second == user.Id; });
}

void TServerCore::SetAway(TServerUser& user, bool away) {
    user.Status = away ? 1 : 0;
    const std::vector<uint8_t> bytes =
        Encode({scUserStatus, 0, user.RoomId, user.Id, 0}, UserRecordOf(user).Encode());
    if (const TServerRoom* room = FindRoom(user.RoomId))
        SendToRoom(*room, bytes);
    else
        SendTo(user, bytes);
}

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
    room->Bans[LowerAscii(target->Name)] = user.Id;
    const std::string targetName = target->Name;
    SendError(*target, user.Name + " banned you from " + room->Config.Name + " for now");
    EnterRoom(*target, FRooms.at(kLobbyId));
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
    if (room->Bans.erase(LowerAscii(name)) == 0) {
        SendError(user, name + " is not banned from this room");
        return;
    }
    Notice(user, name + " may come back to " + room->Config.Name);
}

} // namespace kep::server
