#pragma once
// A room as the client models it: the server's info and state records and, for the room
// the user is in, its users, the captions of the round, the round's result and the chat.
#include "engine/uKepMessage.h"
#include "engine/uKepRoomUsers.h"
#include "platform/uDateTime.h"
#include "protocol/uKepRecords.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kep {

class TKepClient;

struct TKepCaption {
    TDateTime Stamp = 0;  // of the captions list it came in
    int32_t Number = 0;  // the game number in the record
    std::string Text;
    std::string Author;
    int32_t Unused = 0;
    int32_t Votes = 0;
    float TypingRate = 0;  // ms per character, as the author sent it
};

class TKepClientRoom {
public:
    // A lobby-list room (or the lobby itself): info only until SetState.
    TKepClientRoom(TKepClient* engine, const TRoomInfoRecord& info, bool isLobby);
    // The current room: a copy of a lobby-list room's info, state and lobby mark.
    static std::unique_ptr<TKepClientRoom> MakeCurrent(const TKepClientRoom& from);

    TRoomInfoRecord Info;
    TRoomStateRecord State;
    TKepClient* Engine;
    bool IsLobby;
    bool IsCurrent = false;
    std::string RoundWinner;
    bool GameOver = false;
    bool WinnerVoted = false;
    bool MovesUpRanks = false;
    std::string GameWinner;
    std::string WinningCaption;
    std::string VotedAuthor;

    int32_t Id() const { return Info.RoomId; }
    const std::string& Name() const { return Info.Name; }
    const std::string& Description() const { return Info.Description; }
    int32_t MaxUsers() const { return Info.MaxUsers; }
    uint8_t Publicity() const { return Info.Publicity; }
    uint8_t Cleanness() const { return Info.Cleanness; }

    uint8_t GameState() const { return State.GameState; }  // as received
    uint8_t GameStateValue() const { return State.GameStateValue(); }  // top bit cleared
    int32_t GameNumber() const { return State.GameNumber; }
    uint8_t RoundNumber() const { return State.RoundNumber; }
    bool IsNewGame() const { return State.NewGamePreparing != 0; }
    int32_t TimeLeft() const { return State.TimeLeft; }
    const std::string& FinalRoundText() const { return State.FinalRoundInstruction; }
    const std::string& PictureUrl() const { return State.PictureAddress; }

    int32_t UserCount() const;
    std::vector<TUserRecord> Users() const { return FUsers.InRoomOrder(); }  // the room's order
    std::optional<TUserRecord> UserAt(std::size_t index) const { return FUsers.At(index); }
    std::optional<TUserRecord> FindUser(int32_t id) const;
    const TUserRecord* FindUserByName(const std::string& name) const {
        return FUsers.FindByName(name);
    }
    const TKepRoomUsers& RoomUsers() const { return FUsers; }

    std::size_t CaptionCount() const { return FCaptions.size(); }
    const TKepCaption* CaptionAt(std::size_t index) const;
    int32_t CaptionVotes(std::size_t index) const;

    // The chat a room keeps: its newest lines within both limits, older ones dropped, so a
    // flood costs a bounded amount of memory however long it lasts.
    static constexpr std::size_t kMaxMessages = 5000;
    static constexpr std::size_t kMaxMessageBytes = 1u << 20;  // of the records and their texts

    std::size_t MessageCount() const { return FMessages.size(); }
    std::size_t MessageBytes() const { return FMessageBytes; }
    const TKepMessage* MessageAt(std::size_t index) const;

    void SetState(const TRoomStateRecord& state);
    void AddUser(const TUserRecord& user) { FUsers.Add(user); }
    void RemoveUser(int32_t id) { FUsers.Remove(id); }
    bool SetUserStatus(int32_t id, uint8_t status) { return FUsers.SetStatus(id, status); }
    void SetUsers(const std::vector<TUserRecord>& users) { FUsers.Assign(users); }
    void ClearUsers() { FUsers.Clear(); }
    void AddCaption(const TCaptionRecord& record, TDateTime stamp);
    void ClearCaptions() { FCaptions.clear(); }
    void SetRoundResult(const TRoundResultRecord& result);
    // The time is the stamp moved by the engine's (server bias - local bias) minutes.
    TKepMessage* AddMessage(const std::string& from, const std::string& to, TDateTime stamp,
                            int32_t senderId, uint8_t kind, const std::string& text);
    void ClearMessages() {
        FMessages.clear();
        FMessageBytes = 0;
    }
    void CountDownTimeLeft(int32_t milliseconds);
    bool IsRoundWinner(const std::string& name) const { return name == RoundWinner; }
    bool IsVotedCaption(const TKepCaption& caption) const { return caption.Author == VotedAuthor; }

private:
    std::deque<std::unique_ptr<TKepMessage>> FMessages;  // stable addresses for events
    std::size_t FMessageBytes = 0;
    TKepRoomUsers FUsers;
    std::vector<TKepCaption> FCaptions;
};

}  // namespace kep
