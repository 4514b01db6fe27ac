// Received commands, one per main-timer tick: the lobby, the own record and the routing
// of room, game and chat commands to their handlers.
#include "engine/uKepClientEngine.h"
#include "engine/uKepTransport.h"

#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"

namespace kep {

namespace {

// The leading "<" matters: NameGuardStops refuses such names, so this placeholder can't become the
// owner of a stored list.
const char* const kNotConnected = "<not connected>";

}  // namespace

void TKepClient::Dispatch(TKepCommand& command) {
    switch (command.CodeValue()) {
        case scLogonReply:
            HandleLogonReply(command);
            break;
        case scError:
            HandleError(command);
            break;
        case scSignal4:
            if (OnSignal4) OnSignal4(this);
            break;
        case scRoomsList:
            HandleRoomsList(command);
            break;
        case scUserEntered:
        case scUserLeft:
        case scUserStatus:
        case scRoomUsers:
        case scRoomState:
        case scVotingCaptions:
        case scCaptionAccepted:
        case scCaptionRetracted:
        case scVoteAccepted:
        case scVoteRejected:
        case scResultCaptions:
        case scRoundResult:
            HandleRoomCommand(command);
            break;
        case scWhoisReply:
            HandleWhoisReply(command);
            break;
        case scUserIpReply:
            HandleUserIpReply(command);
            break;
        case scWhereIsReply:
            HandleWhereIsReply(command);
            break;
        case scChatMessage:
            HandleChatMessage(command);
            break;
        case scProfileUpdated:
            // Only a logon reply changes the record; the arrival is what counts here.
            FUserInfo.ReadLogonReply(command);
            if (OnProfileUpdated) OnProfileUpdated(this);
            break;
        case scServerText:
            if (OnServerText)
                OnServerText(this, TServerTextRecord::Decode(command.PayloadBytes()).Text);
            break;
        case scSignal26:
            if (OnSignal26) OnSignal26(this);
            break;
        default:
            break;
    }
}

void TKepClient::HandleError(const TKepCommand& command) {
    const std::string text = TServerTextRecord::Decode(command.PayloadBytes()).Text;
    AddErrorLine(text);
    FTransport->ErrorText.Set(text);
    TKepMessage* message = nullptr;
    if (FCurrentRoom)
        message = FCurrentRoom->AddMessage("KEP server", "", command.Stamp(), command.UserId(),
                                           mkError, text);
    RaiseChat(mkError, CurrentRoomId(), "KEP server", text, message);
}

void TKepClient::HandleRoomsList(const TKepCommand& command) {
    // Decoded whole first: a damaged list leaves the lobby as it was.
    TRoomsList list = TRoomsList::Decode(command.PayloadBytes());
    // Destroys the room objects, so pointers obtained earlier from RoomAt, or from FindRoom for a
    // listed room, must not be kept across this call. FCurrentRoom is held separately and stays as
    // it is.
    FRooms.clear();
    for (const TRoomsList::TEntry& entry : list.Rooms) {
        auto room = std::make_unique<TKepClientRoom>(this, entry.Info, false);
        room->SetState(entry.State);
        FRooms.push_back(std::move(room));
    }
    if (OnRoomsList) OnRoomsList(this);
}

// An index past the end gives null instead of an error; the client keeps ownership of the room.
const TKepClientRoom* TKepClient::RoomAt(std::size_t index) const {
    return index < FRooms.size() ? FRooms[index].get() : nullptr;
}

const TKepClientRoom* TKepClient::FindRoom(int32_t id) const {
    // Id 0 is the lobby, which is held outside the received list, so it can be found even while
    // that list is empty.
    if (id == 0) return FLobbyRoom.get();
    for (const auto& room : FRooms)
        if (room->Id() == id) return room.get();
    return nullptr;
}

void TKepClient::RequestRooms() {
    if (!FLoggedOn) return;
    SendHeaderOnly(csRequestRooms, 0, 0);
}

// The test is for the connection, not the logon: between connecting and the logon reply the result
// is whatever FUserInfo holds at that time.
std::string TKepClient::OwnUserName() const {
    return IsConnected() ? FUserInfo.UserName : kNotConnected;
}

std::string TKepClient::OwnRankName() const {
    return IsConnected() ? FUserInfo.RankName : kNotConnected;
}

// Without a connection the type is 0, whatever the last logon left in the record.
uint8_t TKepClient::OwnAccountType() const { return IsConnected() ? FUserInfo.AccountType : 0; }

std::string TKepClient::OwnPhotoAddress() const {
    return IsConnected() ? FUserInfo.PhotoAddress : std::string();
}

}  // namespace kep
