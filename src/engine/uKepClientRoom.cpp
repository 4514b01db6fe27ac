/*
 * Applies the server's records to a room and answers lookups on what they left behind. SetState
 * drives the round: its phase decides when the last vote, winner and captions are wiped, while
 * AddCaption and SetRoundResult fill in the new ones. Chat is kept apart from the round and
 * trimmed as it grows. Lookups past the end give null or 0 instead of failing.
 */
#include "engine/uKepClientRoom.h"

#include "engine/uKepClientEngine.h"
#include "protocol/uVocabulary.h"

#include <algorithm>

namespace kep {

namespace {

// AddMessage adds this sum and subtracts it again when the line is dropped. The three texts must
// therefore keep their lengths while the room holds the message, or FMessageBytes drifts.
std::size_t MessageSize(const TKepMessage& m) {
    return sizeof(TKepMessage) + m.From.size() + m.Recipient.size() + m.Text.size();
}

}  // namespace

TKepClientRoom::TKepClientRoom(TKepClient* engine, const TRoomInfoRecord& info, bool isLobby)
    : Info(info), Engine(engine), IsLobby(isLobby) {}

// Users, captions and chat are not taken over. UserCount therefore starts from 0 here, until the
// users are set, whatever count the copied state holds.
std::unique_ptr<TKepClientRoom> TKepClientRoom::MakeCurrent(const TKepClientRoom& from) {
    auto room = std::make_unique<TKepClientRoom>(from.Engine, from.Info, from.IsLobby);
    room->State = from.State;
    room->IsCurrent = true;
    return room;
}

int32_t TKepClientRoom::UserCount() const {
    return IsCurrent ? static_cast<int32_t>(FUsers.Count()) : State.UserCount;
}

// Hands out a copy, which stays valid when the user leaves.
std::optional<TUserRecord> TKepClientRoom::FindUser(int32_t id) const {
    const TUserRecord* user = FUsers.Find(id);
    return user ? std::optional<TUserRecord>(*user) : std::nullopt;
}

// The pointer lasts until the next AddCaption or clearing, since the vector may move its elements.
const TKepCaption* TKepClientRoom::CaptionAt(std::size_t index) const {
    return index < FCaptions.size() ? &FCaptions[index] : nullptr;
}

int32_t TKepClientRoom::CaptionVotes(std::size_t index) const {
    return index < FCaptions.size() ? FCaptions[index].Votes : 0;
}

// The pointer stays good while lines are added, until this line itself is trimmed or the chat is
// cleared.
const TKepMessage* TKepClientRoom::MessageAt(std::size_t index) const {
    return index < FMessages.size() ? FMessages[index].get() : nullptr;
}

void TKepClientRoom::SetState(const TRoomStateRecord& state) {
    State = state;
    // Relies on the order of the state constants. Voting itself wipes the vote and the winner but
    // keeps the captions, which only earlier states clear.
    if (State.GameStateValue() <= gsVoting) {
        VotedAuthor.clear();
        RoundWinner.clear();
    }
    // The last round's captions go with it: the voting state comes before the new list, and
    // a vote for a stale row would count for the new caption in its place.
    if (State.GameStateValue() < gsVoting) FCaptions.clear();
    // After the wipe above, so a vote carried by this very record survives it.
    if (State.HasVote != 0) VotedAuthor = State.Vote;
}

void TKepClientRoom::AddCaption(const TCaptionRecord& record, TDateTime stamp) {
    TKepCaption c;
    c.Stamp = stamp;
    c.Number = record.GameNumber;
    c.Text = record.Text;
    c.Author = record.AuthorName;
    c.Votes = record.Votes;
    c.TypingRate = record.TypingTime;
    FCaptions.push_back(std::move(c));
}

void TKepClientRoom::SetRoundResult(const TRoundResultRecord& result) {
    RoundWinner = result.WinnerName;
    GameOver = result.GameOver != 0;
    WinnerVoted = result.WinnerVoted != 0;
    MovesUpRanks = result.GameWinnerRankUp != 0;
    GameWinner = result.GameWinnerName;
    WinningCaption = result.CaptionText;
}

TKepMessage* TKepClientRoom::AddMessage(const std::string& from, const std::string& to,
                                        TDateTime stamp, int32_t senderId, uint8_t kind,
                                        const std::string& text) {
    auto m = std::make_unique<TKepMessage>();
    m->Owner = Engine;
    const int shift = Engine ? Engine->ServerTimeBias() - Engine->LocalTimeBias() : 0;
    // TDateTime counts days, so minutes are divided by 1440. With a server bias of 300 and a local
    // one of 60, the shift is 240 minutes and the time moves on by a sixth of a day, 4 hours.
    m->Time = stamp + shift / (24.0 * 60.0);
    m->From = from;
    m->Recipient = to;
    m->Text = text;
    m->SenderId = senderId;
    m->Kind = kind;
    FMessageBytes += MessageSize(*m);
    FMessages.push_back(std::move(m));
    // The newest line stays even when it alone is over the byte limit.
    while (FMessages.size() > 1 &&
           (FMessages.size() > kMaxMessages || FMessageBytes > kMaxMessageBytes)) {
        // Subtracted before the pop, while the line can still be measured.
        FMessageBytes -= MessageSize(*FMessages.front());
        FMessages.pop_front();
    }
    // The room keeps ownership. The trimming above never takes the newest line, so the pointer is
    // valid on return, but later messages may push it out.
    return FMessages.back().get();
}

void TKepClientRoom::CountDownTimeLeft(int32_t milliseconds) {
    // Stops at 0: 300 left less 1000 gives 0, not -700.
    if (State.TimeLeft != 0) State.TimeLeft = std::max(0, State.TimeLeft - milliseconds);
}

}  // namespace kep
