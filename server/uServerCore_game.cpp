// The games of the rooms: captions, votes, and telling each room what its game does.
#include "server/uServerCore.h"

#include "platform/uCodePage.h"
#include "platform/uText.h"
#include "protocol/uKepCodes.h"
#include "protocol/uVocabulary.h"
#include "server/uNames.h"

#include <algorithm>
#include <cmath>

namespace kep::server {

// Drives the games in the rooms and lets users play them. On each tick a room's game moves on and
// returns events, which are turned into state, caption and result messages for that room. Caption,
// Retract and Vote check that the user is in the named room, leave the rules to the game object,
// and translate its refusal into text. Scores are kept twice, in the live user and in the stored
// account, so both have to change together.
void TServerCore::TickGames(int64_t now) {
    for (auto& entry : FRooms) {
        TServerRoom& room = entry.second;  // a plain reference: lambdas cannot capture bindings
        if (!room.Game) continue;
        // The game asks for a picture through the callback when it needs one, and the events it
        // returns are handled in their order after it has moved on.
        const auto events =
            room.Game->Tick(now, room.Users, [this, &room] { return ChoosePicture(room); });
        for (TGameEvent event : events) {
            switch (event) {
                case TGameEvent::State:
                    SendGameState(room);
                    break;
                // Votes are left out while voting runs; the result list further down includes
                // them.
                case TGameEvent::VotingCaptions:
                    SendCaptions(room, nullptr, false);
                    break;
                case TGameEvent::ResultCaptions:
                    SendCaptions(room, nullptr, true);
                    break;
                case TGameEvent::RoundResult:
                    FinishRound(room);
                    break;
            }
        }
    }
}

// The list is fetched anew on each call when a source is set, so it may shrink or grow between
// rounds. With no pictures the result is an empty string and LastPicture stays as it was.
std::string TServerCore::ChoosePicture(TServerRoom& room) {
    if (FPictureSource) FPictures = FPictureSource();
    if (FPictures.empty()) return {};
    // In rotation: the one after the room's last, so a room sees every picture before any
    // comes again (and never the same twice in a row); a room starts at a random place.
    const std::size_t n = FPictures.size();
    // The last picture is looked up by name, not by position, because the list may have changed.
    // If it has vanished, the room starts again at a random place. With 5 pictures and the last at
    // index 4, the next is (4 + 1) % 5 = 0.
    const auto last = std::find(FPictures.begin(), FPictures.end(), room.LastPicture);
    std::size_t index = last == FPictures.end()
                            ? static_cast<std::size_t>(FRandom() % n)
                            : (static_cast<std::size_t>(last - FPictures.begin()) + 1) % n;
    room.LastPicture = FPictures[index];
    return room.LastPicture;
}

void TServerCore::SendGameState(const TServerRoom& room) {
    // Each user's copy carries their own caption and vote.
    for (const TServerUser* user : room.Members)
        if (user->Sink)
            SendTo(*user, {scRoomState, 0, room.Config.Id, user->Id, room.Game->GameNumber()},
                   StateRecordOf(room, user).Encode());
}

// The room must have a game. Without withVotes the counts are sent as 0, so clients cannot learn
// the standing early. The list is encoded once and the same bytes go to every receiver.
void TServerCore::SendCaptions(const TServerRoom& room, const TServerUser* only, bool withVotes) {
    const TRoomGame& game = *room.Game;
    TCaptionsList list;
    for (const TGameCaption& c : game.Captions())
        list.Captions.push_back({game.GameNumber(), c.AuthorId, c.AuthorName,
                                 withVotes ? c.Votes : 0, c.TypingTime, c.Text});
    const TWireBytes bytes = ShareBytes(Encode(
        {withVotes ? scResultCaptions : scVotingCaptions, 0, room.Config.Id, 0, game.GameNumber()},
        list.Encode()));
    if (only)
        SendTo(*only, bytes);
    else
        SendToRoom(room, bytes);
}

// Brings a single user up to date: the state first, then the captions if the current phase shows
// any. In other phases the state alone is enough.
void TServerCore::SendGameViewTo(const TServerUser& user, const TServerRoom& room) {
    if (!room.Game) return;
    const uint8_t state = room.Game->State();
    SendTo(user, {scRoomState, 0, room.Config.Id, user.Id, room.Game->GameNumber()},
           StateRecordOf(room, &user).Encode());
    if (state == gsVoting) SendCaptions(room, &user, false);
    if (state == gsCaptions || state == gsEnding) SendCaptions(room, &user, true);
}

// Counts are updated first and the messages follow, because the users list sent at the end shows
// the new points. The winner may have left meanwhile: then FindUser gives null and nothing is
// credited, but the room still hears the result.
void TServerCore::FinishRound(TServerRoom& room) {
    const TRoundOutcome& outcome = room.Game->LastOutcome();
    if (TServerUser* winner = outcome.HasWinner ? FindUser(outcome.WinnerId) : nullptr) {
        ++winner->CaptionsWon;
        // Winning raises CaptionsWon in any case; the point is earned only by a winner who also
        // voted.
        if (outcome.WinnerVoted) ++winner->TotalPoints;
        // The four numbers add to tokens, points, captions sent and captions won, in that order.
        // Guests have no MemberId, so their counts live only as long as their session.
        if (winner->MemberId)
            FAccounts.AddStats(winner->MemberId, 0, outcome.WinnerVoted ? 1 : 0, 0, 1);
    }
    bool rankUp = false;
    std::string gameText;
    if (outcome.GameOver) {
        if (TServerUser* champion = FindUser(outcome.GameWinnerId)) {
            // The rank is derived from the tokens, so it is compared before and after the new one:
            // an index going from 2 to 3 is a rise, 2 staying 2 is not. Guests never rise.
            const int32_t before = RankIndexForTokens(champion->Tokens);
            ++champion->Tokens;
            const int32_t after = RankIndexForTokens(champion->Tokens);
            rankUp = !champion->IsGuest() && after > before;
            if (champion->MemberId) FAccounts.AddStats(champion->MemberId, 1, 0, 0, 0);
            gameText = rankUp ? champion->Name + " wins the game and rises to " +
                                    std::string(kRanks[static_cast<std::size_t>(after)].Name) + "!"
                              : champion->Name + " wins the game and receives a Token!";
        }
    }
    TRoundResultRecord result;
    result.WinnerName = outcome.WinnerName;
    result.GameOver = outcome.GameOver ? 1 : 0;
    result.WinnerVoted = outcome.WinnerVoted ? 1 : 0;
    result.GameWinnerRankUp = rankUp ? 1 : 0;
    result.GameWinnerName = outcome.GameWinnerName;
    result.CaptionText = outcome.CaptionText;
    // A game can end in a round that nobody won; the result record is still sent then, as clients
    // need to hear of the game's end.
    if (outcome.HasWinner || outcome.GameOver)
        SendToRoom(room, Encode({scRoundResult, 0, room.Config.Id, outcome.WinnerId,
                                 room.Game->GameNumber()},
                                result.Encode()));
    else
        NoticeToRoom(room, "Nobody won this round.");
    if (!gameText.empty()) NoticeToRoom(room, gameText);
    // The points column of every users list changed.
    SendUsersList(room, nullptr);
}

std::string TServerCore::Caption(TServerUser& user, int32_t roomId, int32_t gameNumber,
                                 const std::string& text, float typingTime) {
    TServerRoom* room = FindRoom(user.RoomId);
    if (!room || room->Config.Id != roomId) return "You are not in that room";
    if (!room->Game) return "There is no game in the lobby";
    // The emptiness test runs on the cleaned text, so a caption of nothing but control characters
    // is refused.
    const std::string clean = std::string(TrimControls(CleanLine(text)));
    if (clean.empty()) return "Your caption is empty";
    if (Utf8ToCp1252(clean).size() > FConfig.MaxCaptionText)
        return "Captions may be at most " + std::to_string(FConfig.MaxCaptionText) +
               " characters long";
    // The time comes from the caller: NaN, infinity and negative values become 0, while 2.5 stays
    // 2.5.
    const float typing = std::isfinite(typingTime) && typingTime > 0 ? typingTime : 0.0f;
    // The game receives the masked text, so the voting and result lists show it that way without
    // further work.
    switch (
        room->Game->SubmitCaption(user.Id, user.Name, gameNumber, Masked(*room, clean), typing)) {
        case TGameRefusal::None:
            break;
        case TGameRefusal::WrongState:
            return "Captions are not being taken now";
        case TGameRefusal::WrongGame:
            return "That caption is for another game";
        case TGameRefusal::AlreadySent:
            return "You have sent your caption for this round; retract it to send another";
        default:
            return "Your caption was not taken";
    }
    // Counted only after the game has accepted the caption, in memory and for members in the
    // account too.
    ++user.CaptionsSent;
    if (user.MemberId) FAccounts.AddStats(user.MemberId, 0, 0, 1, 0);
    return {};
}

// Undoes Caption: a count that went from 12 to 13 on sending returns to 12. It is lowered only
// when the game confirms that a caption was withdrawn, so a repeated call cannot push it down
// further.
std::string TServerCore::Retract(TServerUser& user, int32_t roomId, int32_t gameNumber) {
    TServerRoom* room = FindRoom(user.RoomId);
    if (!room || room->Config.Id != roomId) return "You are not in that room";
    if (!room->Game) return "There is no game in the lobby";
    switch (room->Game->RetractCaption(user.Id, gameNumber)) {
        case TGameRefusal::None:
            break;
        case TGameRefusal::WrongState:
            return "Captions can be retracted only while they are written";
        case TGameRefusal::WrongGame:
            return "That caption is for another game";
        default:
            return "You have no caption to retract";
    }
    --user.CaptionsSent;
    if (user.MemberId) FAccounts.AddStats(user.MemberId, 0, 0, -1, 0);
    return {};
}

// Whether the index exists and whether the caption is the voter's own is judged by the game. No
// counts change here; a vote takes effect when FinishRound reads the outcome.
std::string TServerCore::Vote(TServerUser& user, int32_t roomId, int32_t gameNumber, int index) {
    TServerRoom* room = FindRoom(user.RoomId);
    if (!room || room->Config.Id != roomId) return "You are not in that room";
    if (!room->Game) return "There is no game in the lobby";
    switch (room->Game->Vote(user.Id, gameNumber, index)) {
        case TGameRefusal::None:
            return {};
        case TGameRefusal::WrongState:
            return "Votes are not being taken now";
        case TGameRefusal::WrongGame:
            return "That vote is for another game";
        case TGameRefusal::OwnCaption:
            return "You cannot vote for your own caption";
        case TGameRefusal::BadIndex:
            return "There is no such caption";
        default:
            return "Your vote was not taken";
    }
}

}  // namespace kep::server
