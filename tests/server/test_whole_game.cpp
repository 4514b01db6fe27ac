// Whole games in a room with three test clients: states, captions, votes, results, the round
// result, the final round and the game winner's Token or rise in rank.
#include "TServerFixture.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"
#include "protocol/uVocabulary.h"
#include "server/uAccounts.h"
#include "server/uPhrases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kep::test {
namespace {

// Plays real games in room 1 through test clients that talk to a running server. A round goes
// through a fixed order: the picture state, in which captions are sent, the voting state with its
// list, the captions state with the votes counted, the round result and the ending. The helpers
// wait for these messages in turn, and a vote is an index into the list the client was sent, so it
// can only follow WaitCaptions.
class WholeGameTest : public TServerTest {
protected:
    // The code is tested before the payload is decoded, so other messages are never read as room
    // states. If the state does not come, the test is marked as failed and an empty record is
    // returned, so callers run on with zeros. The room number is fixed at 1, so clients in other
    // rooms cannot use this.
    TRoomStateRecord WaitState(TTestClient& c, uint8_t state) {
        const auto got = c.WaitFor(
            [state](const TGot& g) {
                return g.Code() == scRoomState &&
                       TRoomStateRecord::Decode(g.Payload).GameState == state;
            },
            8000);
        if (!got) {
            ADD_FAILURE() << c.Name() << " never saw state " << int{state};
            return {};
        }
        EXPECT_EQ(got->Header.RoomId, 1);
        return TRoomStateRecord::Decode(got->Payload);
    }
    // The game number and the author's id go both into the record and into the message's header.
    // It does not wait for an answer: callers that care look for scCaptionAccepted or for an
    // error.
    void SendCaption(TTestClient& c, int32_t game, const std::string& text) {
        TCaptionRecord caption;
        caption.GameNumber = game;
        caption.AuthorId = c.Id();
        caption.AuthorName = c.Name();
        caption.TypingTime = 250;
        caption.Text = text;
        c.Send(csSendCaption, 0, 1, game, caption.Encode(), c.Id());
    }
    // The code picks the list: scVotingCaptions before the votes, scResultCaptions after them.
    // Both hold the same record. An empty list is returned after a failure.
    TCaptionsList WaitCaptions(TTestClient& c, uint8_t code) {
        const auto got = c.WaitForCode(code, 8000);
        if (!got) {
            ADD_FAILURE() << c.Name() << " got no captions list";
            return {};
        }
        return TCaptionsList::Decode(got->Payload);
    }
    // Gives -1 for an author who is not in the list. Sent as a vote this becomes 255, so a missing
    // author is not mistaken for the first caption.
    static int IndexOf(const TCaptionsList& list, const std::string& author) {
        for (std::size_t i = 0; i < list.Captions.size(); ++i)
            if (list.Captions[i].AuthorName == author) return static_cast<int>(i);
        return -1;
    }
    // Waits for either answer, so that a rejection ends the wait at once and not by timeout. True
    // means that the vote was accepted and that the answer names the same index.
    bool VoteFor(TTestClient& c, int32_t game, int index) {
        c.Send(csVote, static_cast<uint8_t>(index), 1, game, {}, c.Id());
        const auto answer = c.WaitFor(
            [](const TGot& g) { return g.Code() == scVoteAccepted || g.Code() == scVoteRejected; });
        return answer && answer->Code() == scVoteAccepted && answer->Header.Sub == index;
    }
};

TEST_F(WholeGameTest, ThreePlayersPlayAWholeGame) {
    StartServer();
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    auto cat = Guest("Cat");
    std::vector<TTestClient*> all{ann.get(), bob.get(), cat.get()};
    for (auto* c : all) ASSERT_TRUE(c->Join(1));

    const std::string pictures =
        "http://127.0.0.1:" + std::to_string(FServer->WebPort()) + "/pictures/";
    // Who wins each round, and whether the winner votes.
    const struct {
        // Ann wins rounds 0 and 2 and Cat wins round 1, so Ann is ahead by two to one. The check
        // of GameWinnerName in the last round rests on this.
        TTestClient* Winner;
        // In round 1 Cat casts no valid vote, so that round has to reach its results with one vote
        // missing.
        bool WinnerVotes;
    } plan[] = {{ann.get(), true}, {cat.get(), false}, {ann.get(), true}};

    const TRoomStateRecord first = WaitState(*ann, gsPrepare);
    EXPECT_NE(first.NewGamePreparing, 0);
    // All three rounds must carry this number; only RoundNumber moves, from 0 to 2.
    const int32_t game = first.GameNumber;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (auto* c : all) {
            const TRoomStateRecord s = WaitState(*c, gsPicture);
            EXPECT_EQ(s.GameNumber, game);
            EXPECT_EQ(s.RoundNumber, round);
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the address begins with the server's own picture path.
            EXPECT_EQ(s.PictureAddress.rfind(pictures, 0), 0u) << s.PictureAddress;
            EXPECT_GT(s.TimeLeft, 0);
            EXPECT_LE(s.TimeLeft, 3000);
            EXPECT_EQ(s.UserCount, 3);
            // The instruction must be there in round 2 and only there: in rounds 0 and 1 both
            // sides are true, in round 2 both are false.
            EXPECT_EQ(s.FinalRoundInstruction.empty(), round != 2);
        }
        if (round == 0) {
            // Sent before Bob's proper caption, which is accepted below, so a caption refused for
            // its game number must not use up his turn.
            SendCaption(*bob, game + 1, "too late for this");
            EXPECT_EQ(bob->WaitForError(), "That caption is for another game");
        }
        for (auto* c : all) {
            // The text names author and round, as in "Cat says 1", so the round result can be tied
            // to exactly one caption.
            SendCaption(*c, game, c->Name() + " says " + std::to_string(round));
            const auto accepted = c->WaitForCode(scCaptionAccepted);
            ASSERT_TRUE(accepted);
            EXPECT_EQ(accepted->Header.Value, game);
            // A second caption, while others still write (once all have, the state ends).
            if (round == 0 && c == ann.get()) {
                SendCaption(*ann, game, "another");
                EXPECT_NE(ann->WaitForError().find("retract it to send another"),
                          std::string::npos);
            }
        }

        // Each client's own list is kept because a vote is an index into it. Nothing here assumes
        // that the clients get the captions in the same order.
        std::map<TTestClient*, TCaptionsList> lists;
        for (auto* c : all) {
            const TRoomStateRecord s = WaitState(*c, gsVoting);
            EXPECT_NE(s.CaptionSent, 0);
            lists[c] = WaitCaptions(*c, scVotingCaptions);
            ASSERT_EQ(lists[c].Captions.size(), 3u);
            for (const auto& caption : lists[c].Captions) EXPECT_EQ(caption.Votes, 0);
        }
        TTestClient* winner = plan[round].Winner;
        for (auto* c : all) {
            const TCaptionsList& list = lists[c];
            if (c == winner) {
                // Never for one's own caption.
                c->Send(csVote, static_cast<uint8_t>(IndexOf(list, c->Name())), 1, game, {},
                        c->Id());
                // A refused vote brings two messages, the rejection and an error text. It must not
                // use up the vote either, since in rounds 0 and 2 the winner votes again right
                // after it.
                EXPECT_TRUE(c->WaitForCode(scVoteRejected));
                EXPECT_EQ(c->WaitForError(), "You cannot vote for your own caption");
                if (plan[round].WinnerVotes) {
                    // When Ann wins, her vote goes to Bob. The captions then have 2, 1 and 0
                    // votes, so the winner's own vote cannot make a tie.
                    TTestClient* other = c == ann.get() ? bob.get() : ann.get();
                    EXPECT_TRUE(VoteFor(*c, game, IndexOf(list, other->Name())));
                }
            } else {
                EXPECT_TRUE(VoteFor(*c, game, IndexOf(list, winner->Name())));
            }
        }

        for (auto* c : all) {
            const TRoomStateRecord s = WaitState(*c, gsCaptions);
            // Each copy of the state carries its reader's own vote.
            if (c != winner) {
                EXPECT_NE(s.HasVote, 0);
                EXPECT_EQ(s.Vote, winner->Name());
            } else {
                // In round 1 the winner has only tried to vote for the own caption, so HasVote
                // must still be 0: a rejected vote leaves no trace in the state.
                EXPECT_EQ(s.HasVote != 0, plan[round].WinnerVotes);
            }
            // The index is looked up again in this list and not taken from the voting list, as the
            // results may be in another order.
            const TCaptionsList results = WaitCaptions(*c, scResultCaptions);
            ASSERT_EQ(results.Captions.size(), 3u);
            EXPECT_EQ(
                results.Captions[static_cast<std::size_t>(IndexOf(results, winner->Name()))].Votes,
                2);
        }
        for (auto* c : all) {
            const auto got = c->WaitForCode(scRoundResult, 8000);
            ASSERT_TRUE(got);
            const TRoundResultRecord result = TRoundResultRecord::Decode(got->Payload);
            EXPECT_EQ(result.WinnerName, winner->Name());
            EXPECT_EQ(result.CaptionText, winner->Name() + " says " + std::to_string(round));
            EXPECT_EQ(result.WinnerVoted != 0, plan[round].WinnerVotes);
            if (round < 2) {
                EXPECT_EQ(result.GameOver, 0);
            } else {
                EXPECT_NE(result.GameOver, 0);
                EXPECT_EQ(result.GameWinnerName, "Ann");
                EXPECT_EQ(result.GameWinnerRankUp, 0) << "a guest receives a Token";
            }
            // Brings every client to the end of the round before the loop waits for the next
            // picture.
            WaitState(*c, gsEnding);
        }
    }
    // The users list after the game shows Ann's Token.
    const auto users = bob->WaitFor([](const TGot& g) {
        // The filter looks into the list and not only at the code, so a users list from before the
        // win is passed over.
        if (g.Code() != scRoomUsers) return false;
        for (const auto& u : TUsersList::Decode(g.Payload).Users)
            if (u.UserName == "Ann" && u.Tokens == 1) return true;
        return false;
    });
    EXPECT_TRUE(users);
    EXPECT_TRUE(bob->WaitForChat("Ann wins the game and receives a Token!"));
    // And the next game is prepared.
    EXPECT_TRUE(cat->WaitFor(
        [game](const TGot& g) {
            if (g.Code() != scRoomState) return false;
            const TRoomStateRecord s = TRoomStateRecord::Decode(g.Payload);
            // The number has to differ, or the prepare state of the game just played would also
            // match.
            return s.GameState == gsPrepare && s.NewGamePreparing && s.GameNumber != game;
        },
        8000));
}

TEST_F(WholeGameTest, MemberWinnerRisesInRankAndKeepsTheStatistics) {
    AddMember("climber", "secret1");
    {
        // The inner block closes this handle on the database before the server starts on the same
        // file.
        server::TAccounts accounts(FData.Path() + "/accounts.db", server::THashCost::Minimal);
        // One Token short of the 20 that make a Mortal, so winning a single game is enough to
        // rise.
        accounts.SetTokens(accounts.FindMember("climber")->Id, 19);
    }
    // With one round per game the winner of the round is also the winner of the game.
    FOptions.Core.Timings.RoundsPerGame = 1;
    StartServer();
    auto climber = Member("climber", "secret1");
    auto g1 = Guest("One");
    auto g2 = Guest("Two");
    std::vector<TTestClient*> all{climber.get(), g1.get(), g2.get()};
    for (auto* c : all) ASSERT_TRUE(c->Join(1));
    const int32_t game = WaitState(*climber, gsPicture).GameNumber;
    for (auto* c : all) SendCaption(*c, game, "by " + c->Name());
    std::map<TTestClient*, TCaptionsList> lists;
    for (auto* c : all) lists[c] = WaitCaptions(*c, scVotingCaptions);
    EXPECT_TRUE(VoteFor(*g1, game, IndexOf(lists[g1.get()], "climber")));
    EXPECT_TRUE(VoteFor(*g2, game, IndexOf(lists[g2.get()], "climber")));
    // The climber needs someone else to vote for. The count is then climber 2, One 1 and Two 0, a
    // clear win.
    EXPECT_TRUE(VoteFor(*climber, game, IndexOf(lists[climber.get()], "One")));
    const auto got = g1->WaitForCode(scRoundResult, 8000);
    ASSERT_TRUE(got);
    const TRoundResultRecord result = TRoundResultRecord::Decode(got->Payload);
    EXPECT_NE(result.GameOver, 0);
    EXPECT_EQ(result.GameWinnerName, "climber");
    EXPECT_NE(result.GameWinnerRankUp, 0) << "20 tokens make a Mortal";
    EXPECT_TRUE(g1->WaitForChat("climber wins the game and rises to Mortal!"));

    // Opened while the server is still running, so the new totals must be in the file by the time
    // the chat line has arrived.
    server::TAccounts accounts(FData.Path() + "/accounts.db", server::THashCost::Minimal);
    const auto stored = accounts.FindMember("climber");
    ASSERT_TRUE(stored);
    // The 19 Tokens set above and the one just won. Points is 1 although the caption got two
    // votes, so it does not count votes.
    EXPECT_EQ(stored->Tokens, 20);
    EXPECT_EQ(stored->Points, 1);
    EXPECT_EQ(stored->CaptionsSent, 1);
    EXPECT_EQ(stored->CaptionsWon, 1);
}

TEST_F(WholeGameTest, LateArrivalSeesTheRunningGame) {
    StartServer();
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    ASSERT_TRUE(ann->Join(1));
    WaitState(*ann, gsIdle);  // what a lone arrival is told
    ASSERT_TRUE(bob->Join(1));
    // The second player is enough to start a game, which is then under way when Late joins.
    const int32_t game = WaitState(*ann, gsPicture).GameNumber;
    auto late = Guest("Late");
    ASSERT_TRUE(late->Join(1));
    const TRoomStateRecord s = WaitState(*late, gsPicture);
    EXPECT_EQ(s.GameNumber, game);
    EXPECT_EQ(s.UserCount, 3);
    EXPECT_EQ(s.CaptionSent, 0);
    // Leaving brings the room down to one player: the game stops.
    bob->Send(csLeaveRoom, 0, 1);
    // Both have to go: with one of them left there would be two players, the number this game
    // started with.
    late->Send(csLeaveRoom, 0, 1);
    WaitState(*ann, gsIdle);
}

TEST_F(WholeGameTest, BotsCaptionAndVoteWithAHuman) {
    FOptions.Bots = 2;
    FOptions.Fast = true;
    FOptions.Core.Timings = {100, 1500, 1500, 100, 100, 2};
    StartServer();
    auto human = Guest("Human");
    ASSERT_TRUE(human->Join(1));  // where the bots are
    const int32_t game = WaitState(*human, gsPicture).GameNumber;
    SendCaption(*human, game, "my own caption");
    const TCaptionsList voting = WaitCaptions(*human, scVotingCaptions);
    // One caption from the human and one from each of the two bots.
    ASSERT_EQ(voting.Captions.size(), 3u) << "both bots wrote a caption";
    int bots = 0;
    for (const auto& caption : voting.Captions) {
        bots += caption.AuthorName != "Human";
        EXPECT_FALSE(caption.Text.empty());
    }
    EXPECT_EQ(bots, 2);
    // Each player has one caption, so if the first is the human's, the second must be a bot's.
    // This avoids a vote for the own caption.
    const int theirs = voting.Captions[0].AuthorName == "Human" ? 1 : 0;
    EXPECT_TRUE(VoteFor(*human, game, theirs));
    const TCaptionsList results = WaitCaptions(*human, scResultCaptions);
    int votes = 0;
    // Three voters with one vote each make 3, however the votes are spread over the captions.
    for (const auto& caption : results.Captions) votes += caption.Votes;
    EXPECT_EQ(votes, 3) << "every player voted once, the bots for someone else";
    EXPECT_TRUE(human->WaitForCode(scRoundResult, 4000));
}

}  // namespace
}  // namespace kep::test

namespace kep::test {
namespace {

// Adds nothing to the fixture; it gives the bot test a suite name of its own along with the
// helpers for playing a game.
class BotsTest : public WholeGameTest {};

TEST_F(BotsTest, SpreadOverTheOpenRoomsWithDifferentCaptionsAndPoliteAnswers) {
    FOptions.Bots = 5;
    FOptions.Fast = true;
    FOptions.Core.Timings = {100, 1500, 1500, 100, 100, 3};
    StartServer();
    auto human = Guest("Human");
    // Three in the first open room, so a game runs there; the rest in pairs elsewhere.
    for (const auto& [roomId, count] : {std::pair{1, 3u}, std::pair{2, 2u}}) {
        const int room = roomId;  // clang 14 lets no lambda capture a structured binding
        // The human has not joined a room yet, so the lists count bots alone: three in room 1 and
        // two in room 2 make up the five.
        human->Send(csRequestRoomUsers, 0, room);
        const auto users = human->WaitFor(
            [&](const TGot& g) { return g.Code() == scRoomUsers && g.Header.RoomId == room; });
        ASSERT_TRUE(users);
        EXPECT_EQ(TUsersList::Decode(users->Payload).Users.size(), count) << "room " << room;
    }

    ASSERT_TRUE(human->Join(1));
    std::vector<std::string> botCaptions;
    // The human sends a caption but never votes, so the first round has to move on without that
    // vote before the second picture can come.
    for (int round = 0; round < 2; ++round) {
        const int32_t game = WaitState(*human, gsPicture).GameNumber;
        SendCaption(*human, game, "mine " + std::to_string(round));
        const TCaptionsList voting = WaitCaptions(*human, scVotingCaptions);
        for (const auto& caption : voting.Captions)
            if (caption.AuthorName != "Human") botCaptions.push_back(caption.Text);
    }
    // Three bots in room 1 over two rounds make six captions.
    EXPECT_EQ(botCaptions.size(), 6u);
    // A set drops repeats, so the sizes are equal only if all six texts differ.
    std::set<std::string> distinct(botCaptions.begin(), botCaptions.end());
    EXPECT_EQ(distinct.size(), botCaptions.size()) << "no caption twice, within or across rounds";

    // A private message to a bot is answered, privately.
    const std::string bot = std::string(server::BotNames()[0]);
    human->Chat(2, "hello there", -1, bot);
    const auto answer = human->WaitFor(
        [&](const TGot& g) {
            // The 2 is the kind the question was sent with. Checking it along with the sender
            // means that a bot's remark of another kind does not pass for the private answer.
            return g.Code() == scChatMessage && g.Header.Sub == 2 &&
                   TChatMessageRecord::Decode(g.Payload).Sender == bot;
        },
        5000);
    EXPECT_TRUE(answer) << "no answer from " << bot;
}

}  // namespace
}  // namespace kep::test
