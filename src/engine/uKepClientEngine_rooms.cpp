// The room the user is in and the game played there: the senders and the handlers of the
// room and game commands.
#include "engine/uKepClientEngine.h"
#include "engine/uKepTransport.h"

#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"

namespace kep {

void TKepClient::JoinRoom(int32_t roomId) {
    if (!FLoggedOn || !FindRoom(roomId) || IsCurrentRoom(roomId) ||
        FTransport->IsQueued(csJoinRoom))
        return;
    if (FCurrentRoom) LeaveRoom(FCurrentRoom->Id());
    TCommandFields f;
    f.Code = csJoinRoom;
    f.RoomId = roomId;
    SendCommand(f);
}

void TKepClient::LeaveRoom(int32_t roomId) {
    if (!FLoggedOn) return;
    if (roomId == -1) {
        if (!FCurrentRoom) return;
        roomId = FCurrentRoom->Id();
    }
    // The lobby cannot be left, only exchanged for a room.
    if (!IsCurrentRoom(roomId) || roomId == 0 || FTransport->IsQueued(csLeaveRoom)) return;
    TCommandFields f;
    f.Code = csLeaveRoom;
    f.RoomId = roomId;
    SendCommand(f);
}

// The local half of leaving, run when the server reports it. The id is copied before the room is
// destroyed, and the handler already finds no current room when it is called.
void TKepClient::LeaveCurrentRoom(TDateTime when) {
    if (!FCurrentRoom) return;
    const int32_t id = FCurrentRoom->Id();
    FCurrentRoom.reset();
    if (OnRoomLeft) OnRoomLeft(this, id, when);
}

void TKepClient::RequestRoomUsers(int32_t roomId) {
    if (!FLoggedOn || FTransport->IsQueued(csRequestRoomUsers)) return;
    TCommandFields f;
    f.Code = csRequestRoomUsers;
    f.RoomId = roomId;
    SendCommand(f);
}

void TKepClient::SendCaption(const std::string& text, double typingMilliseconds) {
    if (!FLoggedOn || !FCurrentRoom || FTransport->IsQueued(csSendCaption)) return;
    TCaptionRecord caption;
    caption.GameNumber = FCurrentRoom->GameNumber();
    caption.AuthorId = OwnUserId();
    caption.AuthorName = FUserInfo.UserName;
    caption.Text = text;
    // The rate is per byte on the wire, as the text's length is counted there.
    const std::size_t length = caption.EncodedSize() - TCaptionRecord::kFixedSize;
    caption.TypingTime =
        length == 0 ? 0.0f : static_cast<float>(typingMilliseconds / static_cast<double>(length));
    TCommandFields f;
    f.Code = csSendCaption;
    f.RoomId = FCurrentRoom->Id();
    f.UserId = OwnUserId();
    f.Value = FCurrentRoom->GameNumber();
    SendCommand(f, caption.Encode());
}

void TKepClient::RetractCaption() {
    if (!FLoggedOn || !FCurrentRoom || FTransport->IsQueued(csRetractCaption)) return;
    TCommandFields f;
    f.Code = csRetractCaption;
    f.RoomId = FCurrentRoom->Id();
    f.UserId = OwnUserId();
    f.Value = FCurrentRoom->GameNumber();
    SendCommand(f);
}

// The index travels in Sub. Unlike the caption senders this does not look at the queue, so each
// call sends a vote.
void TKepClient::Vote(int32_t captionIndex) {
    if (!FLoggedOn || !FCurrentRoom) return;
    TCommandFields f;
    f.Code = csVote;
    f.Sub = static_cast<uint8_t>(captionIndex);
    f.RoomId = FCurrentRoom->Id();
    f.UserId = OwnUserId();
    f.Value = FCurrentRoom->GameNumber();
    SendCommand(f);
}

void TKepClient::SubmitProfile(const TProfileSubmission& profile) {
    if (!FLoggedOn) return;
    TCommandFields f;
    f.Code = csSubmitProfile;
    f.UserId = OwnUserId();
    SendCommand(f, profile.Encode());
}

void TKepClient::HandleRoomCommand(const TKepCommand& command) {
    const int32_t roomId = command.RoomId();
    const TDateTime stamp = command.Stamp();
    const bool matches = FCurrentRoom && FCurrentRoom->Id() == roomId;
    const bool own = command.UserId() == OwnUserId();
    const auto raise = [&](const TRoomEvent& event) {
        if (event) event(this, roomId, stamp);
    };

    switch (command.CodeValue()) {
        case scUserEntered:
            if (own) {
                const TKepClientRoom* found = FindRoom(roomId);
                if (!found) return;
                auto entered = TKepClientRoom::MakeCurrent(*found);
                LeaveCurrentRoom(stamp);
                FCurrentRoom = std::move(entered);
                raise(OnRoomEntered);
            } else if (matches) {
                FCurrentRoom->AddUser(TUserRecord::Decode(command.PayloadBytes()));
                raise(OnRoomUsersChanged);
            }
            break;
        case scUserLeft:
            if (own) {
                LeaveCurrentRoom(stamp);
            } else if (matches) {
                FCurrentRoom->RemoveUser(command.UserId());
                raise(OnRoomUsersChanged);
            }
            break;
        case scUserStatus:
            if (matches) {
                const TUserRecord user = TUserRecord::Decode(command.PayloadBytes());
                FCurrentRoom->SetUserStatus(user.UserId, user.Status);
                raise(OnRoomUsersChanged);
            }
            break;
        case scRoomUsers:
            if (matches) {
                const TUsersList list = TUsersList::Decode(command.PayloadBytes());
                FCurrentRoom->SetUsers(list.Users);
                raise(OnRoomUsersList);
            }
            break;
        case scRoomState:
            if (matches) {
                FCurrentRoom->SetState(TRoomStateRecord::Decode(command.PayloadBytes()));
                raise(OnRoomStateChanged);
            }
            break;
        case scVotingCaptions:
        case scResultCaptions:
            if (matches) {
                const TCaptionsList list = TCaptionsList::Decode(command.PayloadBytes());
                FCurrentRoom->ClearCaptions();
                for (const TCaptionRecord& caption : list.Captions)
                    FCurrentRoom->AddCaption(caption, stamp);
                raise(command.CodeValue() == scVotingCaptions ? OnVotingCaptions
                                                              : OnResultCaptions);
            }
            break;
        case scCaptionAccepted:
            if (OnCaptionAccepted) OnCaptionAccepted(this, roomId, command.Value());
            break;
        case scCaptionRetracted:
            if (OnCaptionRetracted) OnCaptionRetracted(this, roomId, command.Value());
            break;
        case scVoteAccepted:
            if (FCurrentRoom) {
                const TKepCaption* caption = FCurrentRoom->CaptionAt(command.Sub());
                if (!caption) return;
                FCurrentRoom->VotedAuthor = caption->Author;
            }
            if (OnVoteResult) OnVoteResult(this, roomId, command.Value(), command.Sub(), true);
            break;
        case scVoteRejected:
            if (OnVoteResult) OnVoteResult(this, roomId, command.Value(), command.Sub(), false);
            break;
        case scRoundResult:
            if (FCurrentRoom) {
                FCurrentRoom->SetRoundResult(TRoundResultRecord::Decode(command.PayloadBytes()));
                raise(OnRoundResult);
            }
            break;
        default:
            break;
    }
}

}  // namespace kep
