/*
 * Runs one room's game as a timed state machine that its caller drives by calling Tick with the
 * time and the players present. A call to Tick makes at most one state change and returns the
 * events to announce. Between ticks players submit or retract captions and vote, and each of these
 * calls is refused outside its own state. Captions and votes gathered in a round stay readable
 * until the next prepare state clears them, while scores and names last for the whole game.
 */
#include "server/uRoomGame.h"

#include "protocol/uVocabulary.h"

#include <algorithm>

namespace kep::server {

TRoomGame::TRoomGame(TGameTimings timings, std::function<int32_t()> nextGameNumber, uint32_t seed)
    : FTimings(timings), FNextGameNumber(std::move(nextGameNumber)), FRandom(seed) {
    // A game has at least one round. FRound counts from 0, so with RoundsPerGame = 1 round 0 is
    // already the final one.
    FTimings.RoundsPerGame = std::max(1, FTimings.RoundsPerGame);
}

std::vector<TGameEvent> TRoomGame::Tick(int64_t nowMs, const std::vector<int32_t>& players,
                                        const TPictureChooser& choosePicture) {
    std::vector<TGameEvent> events;
    // Dropping below two players abandons the game at once, whatever the deadline. State is
    // reported on the first such tick and not again while the room stays idle. Scores are left
    // alone here, because StartGame clears them.
    if (players.size() < 2) {
        if (FState != gsIdle) {
            FState = gsIdle;
            FCaptions.clear();
            FVotes.clear();
            FPicture.clear();
            events.push_back(TGameEvent::State);
        }
        return events;
    }
    if (FState == gsIdle) {
        StartGame(nowMs);
        events.push_back(TGameEvent::State);
        return events;
    }
    // Nobody waits for a clock once everyone has done their part.
    if ((FState == gsPicture && EveryoneCaptioned(players)) ||
        (FState == gsVoting && EveryoneVoted(players)))
        FDeadline = std::min(FDeadline, nowMs);
    // When everyone is done, the deadline has just been pulled back to nowMs, so this test lets
    // the change happen in the same call.
    if (nowMs < FDeadline) return events;

    switch (FState) {
        case gsPrepare:
            // The picture is chosen when prepare ends, not when it starts. Without a chooser the
            // round runs with an empty picture name.
            FPicture = choosePicture ? choosePicture() : std::string();
            Enter(gsPicture, FTimings.PictureMs, nowMs);
            events.push_back(TGameEvent::State);
            break;
        case gsPicture:
            if (FCaptions.empty()) {
                DecideRound(players);
                events.push_back(TGameEvent::RoundResult);
                Enter(gsEnding, FTimings.EndingMs, nowMs);
                events.push_back(TGameEvent::State);
            } else {
                // Listed in submission order, authors would give themselves away.
                std::shuffle(FCaptions.begin(), FCaptions.end(), FRandom);
                // From here on votes refer to captions by index, so the list must keep this order.
                // It does, because submitting and retracting are refused outside gsPicture.
                Enter(gsVoting, FTimings.VotingMs, nowMs);
                events.push_back(TGameEvent::State);
                events.push_back(TGameEvent::VotingCaptions);
            }
            break;
        case gsVoting:
            CountVotes();
            Enter(gsCaptions, FTimings.CaptionsMs, nowMs);
            events.push_back(TGameEvent::State);
            events.push_back(TGameEvent::ResultCaptions);
            break;
        case gsCaptions:
            DecideRound(players);
            events.push_back(TGameEvent::RoundResult);
            Enter(gsEnding, FTimings.EndingMs, nowMs);
            events.push_back(TGameEvent::State);
            break;
        case gsEnding:
            // FRound still names the round just shown, so the test must come before it is raised.
            // With three rounds, round 2 leads to a new game and rounds 0 and 1 to another
            // prepare.
            if (IsFinalRound()) {
                StartGame(nowMs);
            } else {
                ++FRound;
                Enter(gsPrepare, FTimings.PrepareMs, nowMs);
            }
            events.push_back(TGameEvent::State);
            break;
        default:
            FState = gsIdle;
            events.push_back(TGameEvent::State);
            break;
    }
    return events;
}

// A negative duration counts as 0, which makes the state due at the next tick.
void TRoomGame::Enter(uint8_t state, int durationMs, int64_t nowMs) {
    FState = state;
    FDeadline = nowMs + std::max(0, durationMs);
    if (state == gsPrepare) {
        FCaptions.clear();
        FVotes.clear();
        FPicture.clear();
    }
}

// FNextOrder is not reset: it is compared only within a game, so it may keep growing.
void TRoomGame::StartGame(int64_t nowMs) {
    FGameNumber = FNextGameNumber ? FNextGameNumber() : FGameNumber + 1;
    FRound = 0;
    FScores.clear();
    FNames.clear();
    FOutcome = {};
    Enter(gsPrepare, FTimings.PrepareMs, nowMs);
}

// Counts start from zero, so calling this again gives the same totals.
void TRoomGame::CountVotes() {
    for (TGameCaption& caption : FCaptions) caption.Votes = 0;
    for (const auto& [voter, index] : FVotes)
        if (index >= 0 && static_cast<std::size_t>(index) < FCaptions.size())
            ++FCaptions[static_cast<std::size_t>(index)].Votes;
}

// Fills FOutcome from the counted votes, so CountVotes must run first when votes were cast. A
// caption without votes can't win. If two captions have 3 votes and orders 5 and 7, order 5 wins,
// wherever the shuffle put them.
void TRoomGame::DecideRound(const std::vector<int32_t>& players) {
    FOutcome = {};
    const TGameCaption* best = nullptr;
    for (const TGameCaption& caption : FCaptions) {
        if (caption.Votes <= 0) continue;
        if (!best || caption.Votes > best->Votes ||
            (caption.Votes == best->Votes && caption.Order < best->Order))
            best = &caption;
    }
    if (best) {
        FOutcome.HasWinner = true;
        FOutcome.WinnerId = best->AuthorId;
        FOutcome.WinnerName = best->AuthorName;
        FOutcome.CaptionText = best->Text;
        FOutcome.WinnerVoted = HasVoted(best->AuthorId);
        if (FOutcome.WinnerVoted) {
            TScore& score = FScores[best->AuthorId];
            ++score.Points;
            score.ReachedAt = ++FNextOrder;
        }
    }
    if (!IsFinalRound()) return;
    int32_t winner = 0;
    const TScore* top = nullptr;
    // Only players still in the room can win the game. If two have 2 points each, with their last
    // points at orders 9 and 14, the one at 9 wins. If nobody here has a point, GameOver stays
    // false.
    for (int32_t id : players) {
        const auto found = FScores.find(id);
        if (found == FScores.end() || found->second.Points <= 0) continue;
        const TScore& score = found->second;
        if (!top || score.Points > top->Points ||
            (score.Points == top->Points && score.ReachedAt < top->ReachedAt)) {
            top = &score;
            winner = id;
        }
    }
    if (top) {
        FOutcome.GameOver = true;
        FOutcome.GameWinnerId = winner;
        const auto name = FNames.find(winner);
        FOutcome.GameWinnerName = name != FNames.end() ? name->second : std::string();
    }
}

bool TRoomGame::EveryoneCaptioned(const std::vector<int32_t>& players) const {
    for (int32_t id : players)
        if (!HasCaption(id)) return false;
    return true;
}

// A player whose own caption is the only one has nothing to vote for and must not hold up the
// room. With players 1 and 2 and a single caption by 1, voting ends as soon as 2 has voted.
bool TRoomGame::EveryoneVoted(const std::vector<int32_t>& players) const {
    for (int32_t id : players) {
        if (HasVoted(id)) continue;
        const bool canVote = std::any_of(FCaptions.begin(), FCaptions.end(),
                                         [id](const TGameCaption& c) { return c.AuthorId != id; });
        if (canVote) return false;
    }
    return true;
}

TGameRefusal TRoomGame::SubmitCaption(int32_t userId, const std::string& name, int32_t gameNumber,
                                      const std::string& text, float typingTime) {
    if (FState != gsPicture) return TGameRefusal::WrongState;
    if (gameNumber != FGameNumber) return TGameRefusal::WrongGame;
    if (HasCaption(userId)) return TGameRefusal::AlreadySent;
    // The order number is new on each submission, so retracting a caption and sending another
    // gives up the earlier place in a tie.
    FCaptions.push_back({userId, name, text, typingTime, 0, ++FNextOrder});
    FNames[userId] = name;
    return TGameRefusal::None;
}

TGameRefusal TRoomGame::RetractCaption(int32_t userId, int32_t gameNumber) {
    if (FState != gsPicture) return TGameRefusal::WrongState;
    if (gameNumber != FGameNumber) return TGameRefusal::WrongGame;
    const auto it = std::find_if(FCaptions.begin(), FCaptions.end(),
                                 [userId](const TGameCaption& c) { return c.AuthorId == userId; });
    if (it == FCaptions.end()) return TGameRefusal::NothingToRetract;
    FCaptions.erase(it);
    return TGameRefusal::None;
}

TGameRefusal TRoomGame::Vote(int32_t userId, int32_t gameNumber, int index) {
    if (FState != gsVoting) return TGameRefusal::WrongState;
    if (gameNumber != FGameNumber) return TGameRefusal::WrongGame;
    if (index < 0 || static_cast<std::size_t>(index) >= FCaptions.size())
        return TGameRefusal::BadIndex;
    if (FCaptions[static_cast<std::size_t>(index)].AuthorId == userId)
        return TGameRefusal::OwnCaption;
    FVotes[userId] = index;
    return TGameRefusal::None;
}

// FDeadline keeps its old value in an idle room, so idle is tested first.
int32_t TRoomGame::TimeLeftMs(int64_t nowMs) const {
    if (FState == gsIdle || nowMs >= FDeadline) return 0;
    const int64_t left = FDeadline - nowMs;
    return left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
}

bool TRoomGame::HasCaption(int32_t userId) const {
    return std::any_of(FCaptions.begin(), FCaptions.end(),
                       [userId](const TGameCaption& c) { return c.AuthorId == userId; });
}

std::string TRoomGame::VotedAuthor(int32_t userId) const {
    const auto vote = FVotes.find(userId);
    if (vote == FVotes.end() || vote->second < 0 ||
        static_cast<std::size_t>(vote->second) >= FCaptions.size())
        return {};
    return FCaptions[static_cast<std::size_t>(vote->second)].AuthorName;
}

int32_t TRoomGame::GamePoints(int32_t userId) const {
    const auto found = FScores.find(userId);
    return found == FScores.end() ? 0 : found->second.Points;
}

}  // namespace kep::server
