#pragma once
// The game of one room as a state machine: prepare, picture (captions are written), voting,
// captions (the votes are shown), ending (the round's winner), over several rounds. It
// knows players only by id and time only as milliseconds handed in, so it runs the same
// under a real clock, in tests and in the fuzzer. Tokens and ranks are the caller's.
#include "server/uTimings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kep::server {

struct TGameCaption {
    int32_t AuthorId = 0;
    std::string AuthorName;
    std::string Text;
    float TypingTime = 0;
    int32_t Votes = 0;
    int64_t Order = 0;  // submission order, breaks ties
};

struct TRoundOutcome {
    bool HasWinner = false;
    int32_t WinnerId = 0;
    std::string WinnerName;
    bool WinnerVoted = false;  // only then does the winner get the point
    std::string CaptionText;
    bool GameOver = false;  // the game ended and has a winner
    int32_t GameWinnerId = 0;
    std::string GameWinnerName;
};

// What the room must be told after a step, in this order.
enum class TGameEvent { State, VotingCaptions, ResultCaptions, RoundResult };

enum class TGameRefusal {
    None,
    WrongState,
    WrongGame,
    AlreadySent,
    NothingToRetract,
    BadIndex,
    OwnCaption,
};

class TRoomGame {
public:
    using TPictureChooser = std::function<std::string()>;

    TRoomGame(TGameTimings timings, std::function<int32_t()> nextGameNumber, uint32_t seed);

    // Moves on when the current state's time is up (or everyone has acted). players are the
    // users in the room in arrival order; fewer than two stop the game.
    std::vector<TGameEvent> Tick(int64_t nowMs, const std::vector<int32_t>& players,
                                 const TPictureChooser& choosePicture);

    TGameRefusal SubmitCaption(int32_t userId, const std::string& name, int32_t gameNumber,
                               const std::string& text, float typingTime);
    TGameRefusal RetractCaption(int32_t userId, int32_t gameNumber);
    // A later vote replaces the earlier one.
    TGameRefusal Vote(int32_t userId, int32_t gameNumber, int index);

    uint8_t State() const { return FState; }
    int32_t GameNumber() const { return FGameNumber; }
    int Round() const { return FRound; }
    bool IsFinalRound() const { return FState != 0 && FRound + 1 >= FTimings.RoundsPerGame; }
    bool NewGamePreparing() const { return FState == 1 && FRound == 0; }
    int32_t TimeLeftMs(int64_t nowMs) const;
    const std::string& Picture() const { return FPicture; }
    const std::vector<TGameCaption>& Captions() const { return FCaptions; }
    bool HasCaption(int32_t userId) const;
    bool HasVoted(int32_t userId) const { return FVotes.count(userId) != 0; }
    std::string VotedAuthor(int32_t userId) const;
    int32_t GamePoints(int32_t userId) const;
    const TRoundOutcome& LastOutcome() const { return FOutcome; }

private:
    void Enter(uint8_t state, int durationMs, int64_t nowMs);
    void StartGame(int64_t nowMs);
    void CountVotes();
    void DecideRound(const std::vector<int32_t>& players);
    bool EveryoneCaptioned(const std::vector<int32_t>& players) const;
    bool EveryoneVoted(const std::vector<int32_t>& players) const;

    TGameTimings FTimings;
    std::function<int32_t()> FNextGameNumber;
    std::mt19937 FRandom;

    uint8_t FState = 0;
    int64_t FDeadline = 0;
    int32_t FGameNumber = 0;
    int FRound = 0;
    std::string FPicture;
    std::vector<TGameCaption> FCaptions;
    std::map<int32_t, int> FVotes;  // voter -> caption index
    int64_t FNextOrder = 0;
    struct TScore {
        int32_t Points = 0;
        int64_t ReachedAt = 0;  // order of the last point, so the earlier of a tie wins
    };
    std::map<int32_t, TScore> FScores;
    std::map<int32_t, std::string> FNames;
    TRoundOutcome FOutcome;
};

}  // namespace kep::server
