// The room game as a state machine, driven by hand-fed milliseconds.
#include "protocol/uVocabulary.h"
#include "server/uRoomGame.h"

#include <gtest/gtest.h>

namespace kep::server {
namespace {

using TEvents = std::vector<TGameEvent>;

class RoomGameTest : public ::testing::Test {
protected:
    // The first timing is the 10 ms of preparing and the last the two rounds of a game, as the
    // tests below show. Game numbers come from the lambda, which raises Numbers before returning
    // it.
    RoomGameTest()
        : Game(
              {10, 1000, 1000, 10, 10, 2}, [this] { return ++Numbers; }, 1) {}

    // Moves the clock and lets the game look at it once, with the players as they are now. The
    // result holds the events of this step alone. Without an argument no time passes, which shows
    // what a change in Players does by itself.
    TEvents Tick(int64_t advanceMs = 0) {
        Now += advanceMs;
        return Game.Tick(Now, Players, [] { return std::string("p.jpg"); });
    }
    // Ticks until the game is in the state (at most a few steps).
    void RunTo(uint8_t state) {
        // 2000 ms is more than the longest timing, 1000, so each tick runs past the end of the
        // current state. If the game is already in the state wanted, nothing is ticked and no time
        // passes.
        for (int i = 0; i < 20 && Game.State() != state; ++i) Tick(2000);
        ASSERT_EQ(Game.State(), state);
    }
    // Brings the game to voting with one caption each from 1, 2 and 3. It can be called again in a
    // later round, since it first runs to the next picture.
    void Captions() {
        RunTo(gsPicture);
        ASSERT_EQ(Game.SubmitCaption(1, "ann", Game.GameNumber(), "one", 1), TGameRefusal::None);
        ASSERT_EQ(Game.SubmitCaption(2, "bob", Game.GameNumber(), "two", 1), TGameRefusal::None);
        ASSERT_EQ(Game.SubmitCaption(3, "cat", Game.GameNumber(), "three", 1), TGameRefusal::None);
        RunTo(gsVoting);
    }
    // Votes name a caption by its place in the list, which need not be the order of sending, so
    // tests look the place up by author. Without a caption the result is -1, which Vote refuses as
    // BadIndex.
    int IndexOf(int32_t author) {
        const auto& c = Game.Captions();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].AuthorId == author) return static_cast<int>(i);
        return -1;
    }

    // It is declared before Game and so initialised before it, in case a number is taken during
    // construction. The first game gets 41.
    int32_t Numbers = 40;
    int64_t Now = 0;
    std::vector<int32_t> Players{1, 2, 3};
    TRoomGame Game;
};

TEST_F(RoomGameTest, StartsWithTwoPlayersAndStopsBelowTwo) {
    Players = {1};
    // One player brings neither an event nor a change of state.
    EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(Game.State(), gsIdle);
    Players = {1, 2};
    EXPECT_EQ(Tick(), TEvents{TGameEvent::State});
    EXPECT_EQ(Game.State(), gsPrepare);
    EXPECT_TRUE(Game.NewGamePreparing());
    EXPECT_EQ(Game.GameNumber(), 41);
    EXPECT_EQ(Game.TimeLeftMs(Now), 10);
    Tick(10);
    EXPECT_EQ(Game.State(), gsPicture);
    EXPECT_EQ(Game.Picture(), "p.jpg");
    EXPECT_FALSE(Game.NewGamePreparing());
    // Player 1 leaves in the middle of a round. The next look at the players sends the game back
    // to idle without waiting for the picture's time to end.
    Players = {2};
    EXPECT_EQ(Tick(), TEvents{TGameEvent::State});
    EXPECT_EQ(Game.State(), gsIdle);
}

TEST_F(RoomGameTest, CaptionChecks) {
    Tick();
    const int32_t game = Game.GameNumber();
    // A single tick with three players has only started the preparing, so a caption is still too
    // early.
    EXPECT_EQ(Game.SubmitCaption(1, "ann", game, "early", 1), TGameRefusal::WrongState);
    RunTo(gsPicture);
    EXPECT_EQ(Game.SubmitCaption(1, "ann", game + 1, "wrong game", 1), TGameRefusal::WrongGame);
    EXPECT_EQ(Game.RetractCaption(1, game), TGameRefusal::NothingToRetract);
    EXPECT_EQ(Game.SubmitCaption(1, "ann", game, "first", 1), TGameRefusal::None);
    EXPECT_EQ(Game.SubmitCaption(1, "ann", game, "second", 1), TGameRefusal::AlreadySent);
    // A second caption is refused while the first stands. Once that is retracted, the same player
    // may send again in the same round.
    EXPECT_EQ(Game.RetractCaption(1, game), TGameRefusal::None);
    EXPECT_EQ(Game.SubmitCaption(1, "ann", game, "second", 1), TGameRefusal::None);
    ASSERT_EQ(Game.Captions().size(), 1u);
    EXPECT_EQ(Game.Captions()[0].Text, "second");
}

TEST_F(RoomGameTest, VoteChecksAndAChangedVote) {
    Captions();
    const int32_t game = Game.GameNumber();
    EXPECT_EQ(Game.Vote(1, game, IndexOf(1)), TGameRefusal::OwnCaption);
    // Three captions have the places 0 to 2, so 3 and -1 are the nearest wrong ones on either
    // side.
    EXPECT_EQ(Game.Vote(1, game, 3), TGameRefusal::BadIndex);
    EXPECT_EQ(Game.Vote(1, game, -1), TGameRefusal::BadIndex);
    EXPECT_EQ(Game.Vote(1, game + 1, IndexOf(2)), TGameRefusal::WrongGame);
    EXPECT_EQ(Game.Vote(1, game, IndexOf(2)), TGameRefusal::None);
    EXPECT_EQ(Game.VotedAuthor(1), "bob");
    // A second vote replaces the first rather than being refused. The counts at the end show it:
    // cat has 1 and bob is back at 0.
    EXPECT_EQ(Game.Vote(1, game, IndexOf(3)), TGameRefusal::None);
    EXPECT_EQ(Game.VotedAuthor(1), "cat");
    RunTo(gsCaptions);
    EXPECT_EQ(Game.Vote(2, game, IndexOf(1)), TGameRefusal::WrongState);
    EXPECT_EQ(Game.Captions()[static_cast<std::size_t>(IndexOf(3))].Votes, 1);
    EXPECT_EQ(Game.Captions()[static_cast<std::size_t>(IndexOf(2))].Votes, 0);
}

TEST_F(RoomGameTest, WinnerWhoNeverVotedGetsTheVotesButNotThePoint) {
    Captions();
    const int32_t game = Game.GameNumber();
    // cat wins with two votes but votes for nobody.
    Game.Vote(1, game, IndexOf(3));
    Game.Vote(2, game, IndexOf(3));
    RunTo(gsCaptions);
    const TEvents events = Tick(2000);
    // The result is reported before the change of state.
    EXPECT_EQ(events, (TEvents{TGameEvent::RoundResult, TGameEvent::State}));
    const TRoundOutcome& outcome = Game.LastOutcome();
    EXPECT_TRUE(outcome.HasWinner);
    EXPECT_EQ(outcome.WinnerName, "cat");
    EXPECT_EQ(outcome.CaptionText, "three");
    EXPECT_FALSE(outcome.WinnerVoted);
    // cat is named the winner with two votes, yet the point depends on having voted.
    EXPECT_EQ(Game.GamePoints(3), 0);
}

TEST_F(RoomGameTest, WholeGameEndsWithTheMostPointsAndStartsAnother) {
    // Plays one round to its ending with a given winner. For winner 2, players 1 and 3 vote for 2
    // and player 2 votes for 1, so the winner has two votes against one.
    const auto round = [this](int32_t winner) {
        Captions();
        const int32_t game = Game.GameNumber();
        for (int32_t voter : {1, 2, 3})
            if (voter != winner) Game.Vote(voter, game, IndexOf(winner));
        Game.Vote(winner, game, IndexOf(winner == 1 ? 2 : 1));  // so the point is given
        RunTo(gsEnding);
    };
    Tick();
    const int32_t first = Game.GameNumber();
    EXPECT_FALSE(Game.IsFinalRound());
    round(2);
    EXPECT_FALSE(Game.LastOutcome().GameOver);
    EXPECT_EQ(Game.GamePoints(2), 1);
    RunTo(gsPrepare);
    // Rounds count from 0, so with two rounds to a game round 1 is the final one, and the
    // preparing before it belongs to the same game.
    EXPECT_EQ(Game.Round(), 1);
    EXPECT_TRUE(Game.IsFinalRound());
    EXPECT_FALSE(Game.NewGamePreparing());
    round(1);
    // One point each: the earlier point takes the game.
    EXPECT_TRUE(Game.LastOutcome().GameOver);
    // ann won the second round and has a point too, so only the order in which the points were
    // made decides for bob.
    EXPECT_EQ(Game.LastOutcome().GameWinnerName, "bob");
    RunTo(gsPrepare);
    EXPECT_EQ(Game.Round(), 0);
    EXPECT_TRUE(Game.NewGamePreparing());
    EXPECT_NE(Game.GameNumber(), first);
    // The new game has a new number and starts with the points cleared.
    EXPECT_EQ(Game.GamePoints(2), 0);
}

TEST_F(RoomGameTest, EveryoneDoneEndsTheStateEarly) {
    RunTo(gsPicture);
    const int32_t game = Game.GameNumber();
    for (int32_t id : {1, 2, 3}) Game.SubmitCaption(id, std::to_string(id), game, "x", 1);
    // One millisecond of the picture's 1000 has passed, so the change comes from the last caption
    // and not from the clock.
    EXPECT_EQ(Tick(1), (TEvents{TGameEvent::State, TGameEvent::VotingCaptions}));
    // The votes go round in a ring, 1 for 2, 2 for 3 and 3 for 1, so nobody meets the refusal of
    // the own caption.
    for (int32_t id : {1, 2, 3}) Game.Vote(id, game, IndexOf(id == 3 ? 1 : id + 1));
    EXPECT_EQ(Tick(1), (TEvents{TGameEvent::State, TGameEvent::ResultCaptions}));
}

TEST_F(RoomGameTest, RoundWithoutCaptionsEndsWithoutAWinner) {
    RunTo(gsPicture);
    // With nothing to vote on, the game skips voting and captions and goes straight to the ending.
    // This is the first of two rounds, so the game itself is not over.
    EXPECT_EQ(Tick(2000), (TEvents{TGameEvent::RoundResult, TGameEvent::State}));
    EXPECT_EQ(Game.State(), gsEnding);
    EXPECT_FALSE(Game.LastOutcome().HasWinner);
    EXPECT_FALSE(Game.LastOutcome().GameOver);
}

}  // namespace
}  // namespace kep::server
