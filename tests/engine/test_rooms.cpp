// The room the user is in and the game as the engine follows it.
#include "EngineFixture.h"

#include "engine/uKepUsersOrder.h"
#include "protocol/uVocabulary.h"

namespace kep {
namespace {

using test::EngineFixture;

// Follows the engine from the state after logon and lobby. The room events are written to one list
// as "name room", for example "left 7", so a test can compare both which events came and in what
// order.
class Rooms : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The logon and lobby come before the handlers are hooked, so their events do not appear
        // in the list.
        LogOn();
        Lobby();
        for (auto* slot :
             {&engine->OnRoomEntered, &engine->OnRoomLeft, &engine->OnRoomUsersChanged,
              &engine->OnRoomUsersList, &engine->OnRoomStateChanged, &engine->OnVotingCaptions,
              &engine->OnResultCaptions, &engine->OnRoundResult}) {
            // The slots share one signature, so a single handler serves them and the name is
            // picked by the slot's address. It is captured by value because the string ends with
            // this loop pass.
            const std::string name = slot == &engine->OnRoomEntered        ? "entered"
                                     : slot == &engine->OnRoomLeft         ? "left"
                                     : slot == &engine->OnRoomUsersChanged ? "users"
                                     : slot == &engine->OnRoomUsersList    ? "list"
                                     : slot == &engine->OnRoomStateChanged ? "state"
                                     : slot == &engine->OnVotingCaptions   ? "voting"
                                     : slot == &engine->OnResultCaptions   ? "results"
                                                                           : "round";
            *slot = [this, name](TKepClient*, int32_t room, TDateTime) {
                events.push_back(name + " " + std::to_string(room));
            };
        }
    }
    TUserRecord User(int32_t id, const std::string& name) {
        TUserRecord u;
        u.UserId = id;
        u.UserName = name;
        return u;
    }
    // Game number 90 is what later checks expect from the room and from the commands that carry
    // the game.
    TRoomStateRecord State(uint8_t gameState) {
        TRoomStateRecord s;
        s.GameState = gameState;
        s.GameNumber = 90;
        s.TimeLeft = 400;
        return s;
    }
    // The order matters: votes name a caption by its index, so 0 is ann's and 1 is joe's. Both
    // have two votes.
    TCaptionsList Captions() {
        TCaptionsList list;
        for (auto [author, text] : {std::pair{"ann", "A cat"}, std::pair{"joe", "Mondays"}}) {
            TCaptionRecord c;
            c.AuthorName = author;
            c.Text = text;
            c.Votes = 2;
            list.Captions.push_back(c);
        }
        return list;
    }
    std::vector<std::string> events;
};

TEST_F(Rooms, EnteringAnotherRoomLeavesTheFirstWithItsContents) {
    Enter(7);
    // The room needs a user and a message before it is left, otherwise the empty lists after the
    // change would prove nothing.
    Deliver(scUserEntered, User(20, "ann").Encode(), 7, 20);
    engine->ParseChatLine("/?", 7);
    EXPECT_EQ(engine->CurrentRoom()->UserCount(), 1);
    EXPECT_GT(engine->CurrentRoom()->MessageCount(), 0u);

    events.clear();
    Enter(12);
    // The old room is reported as left before the new one is entered, so a handler never sees two
    // rooms open.
    EXPECT_EQ(events, (std::vector<std::string>{"left 7", "entered 12"}));
    EXPECT_EQ(engine->CurrentRoom()->UserCount(), 0);
    EXPECT_EQ(engine->CurrentRoom()->MessageCount(), 0u);
    EXPECT_TRUE(engine->CurrentRoom()->IsCurrent);
    EXPECT_FALSE(engine->FindRoom(12)->IsCurrent);  // the lobby's room is not the copy

    // The own departure ends the room whatever room id it names.
    Deliver(scUserLeft, {}, 999, engine->OwnUserId());
    EXPECT_EQ(engine->CurrentRoom(), nullptr);
    // The event names the room that was really left, 12, and not the 999 of the command.
    EXPECT_EQ(events.back(), "left 12");
    // An own arrival in an unknown room is ignored.
    Deliver(scUserEntered, User(7, "bob").Encode(), 55, engine->OwnUserId());
    EXPECT_EQ(engine->CurrentRoom(), nullptr);
}

TEST_F(Rooms, JoinAndLeaveGuards) {
    engine->JoinRoom(99);  // unknown
    EXPECT_TRUE(Sent().empty());
    engine->JoinRoom(7);
    engine->JoinRoom(12);  // a join is still waiting
    // The second join is dropped, not kept for later. Sent() hands over only what went out since
    // it was last called, so each block of this test starts from nothing.
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Code(), csJoinRoom);
    EXPECT_EQ(sent[0]->RoomId(), 7);

    Enter(7);
    engine->JoinRoom(7);  // already there
    EXPECT_TRUE(Sent().empty());
    engine->JoinRoom(12);  // leave 7, then join 12
    sent = Sent();
    // One call makes two commands, and the leave must go first.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->Code(), csLeaveRoom);
    EXPECT_EQ(sent[0]->RoomId(), 7);
    EXPECT_EQ(sent[1]->Code(), csJoinRoom);
    EXPECT_EQ(sent[1]->RoomId(), 12);

    engine->LeaveRoom(12);  // not the current room
    EXPECT_TRUE(Sent().empty());
    // Room 0 is the lobby. Neither its own id nor -1 gets the user out of it by request.
    Enter(0);
    engine->LeaveRoom(-1);  // the lobby cannot be left
    engine->LeaveRoom(0);
    EXPECT_TRUE(Sent().empty());

    // The server can still end the stay in the lobby. After that there is no current room, so the
    // join of room 0 is not refused as "already there".
    Deliver(scUserLeft, {}, 0, engine->OwnUserId());
    engine->LeaveRoom(-1);  // in no room
    EXPECT_TRUE(Sent().empty());
    engine->JoinRoom(0);  // the lobby can be joined
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Rooms, OtherUsersComeGoAndChangeStatus) {
    Enter(7);
    events.clear();
    Deliver(scUserEntered, User(20, "ann").Encode(), 7, 20);
    Deliver(scUserEntered, User(21, "joe").Encode(), 12, 21);  // another room: ignored
    Deliver(scUserEntered, User(22, "kim").Encode(), 7, 22);
    TUserRecord away = User(20, "ann");
    away.Status = 1;
    Deliver(scUserStatus, away.Encode(), 7);
    Deliver(scUserStatus, User(55, "nobody").Encode(), 7);  // unknown: event, no change
    Deliver(scUserLeft, {}, 7, 22);
    // Six commands give five events: the arrival in room 12 is the one without. The status of
    // unknown user 55 still raises an event although nobody is added.
    EXPECT_EQ(events,
              (std::vector<std::string>{"users 7", "users 7", "users 7", "users 7", "users 7"}));
    const TKepClientRoom& room = *engine->CurrentRoom();
    ASSERT_EQ(room.UserCount(), 1);
    EXPECT_EQ(room.UserAt(0)->UserName, "ann");
    EXPECT_EQ(room.FindUser(20)->Status, 1);
    EXPECT_FALSE(room.FindUser(55).has_value());

    TUsersList list;
    TUserRecord again = User(30, "x");
    again.Points = 4;
    // User 30 keeps the first place from the first record but takes the 4 points of the last one,
    // so three records make two users.
    list.Users = {User(30, "x"), User(31, "y"), again};  // one user, one place: the later record
    Deliver(scRoomUsers, list.Encode(), 7);
    EXPECT_EQ(events.back(), "list 7");
    const TKepClientRoom& listed = *engine->CurrentRoom();
    ASSERT_EQ(listed.UserCount(), 2);
    EXPECT_EQ(listed.UserAt(0)->UserName, "x");
    EXPECT_EQ(listed.UserAt(0)->Points, 4);
    EXPECT_EQ(listed.FindUserByName("y")->UserId, 31);
    // A full list replaces the old one, so ann, who is not in it, is gone.
    EXPECT_EQ(listed.FindUserByName("ann"), nullptr);

    // Arriving again while listed: the user moves to the end of the room's order, a change.
    const uint64_t before = listed.RoomUsers().Serial();
    // The order was x, y and becomes y, x, while the count stays at two.
    Deliver(scUserEntered, User(30, "x").Encode(), 7, 30);
    ASSERT_EQ(listed.UserCount(), 2);
    EXPECT_EQ(listed.UserAt(1)->UserName, "x");
    std::vector<TKepRoomUsersChange> changes;
    ASSERT_TRUE(listed.RoomUsers().ChangesSince(before, changes));
    ASSERT_EQ(changes.size(), 1u);
    // The move is noted as a single change and not as a removal followed by an arrival, so a
    // follower has one entry to apply.
    EXPECT_EQ(changes[0].Kind, TKepRoomUsersChange::Changed);
}

TEST_F(Rooms, StateRecordsClearTheRoundBeforeVotingAndKeepItAfter) {
    Enter(7);
    TRoundResultRecord result;
    result.WinnerName = "ann";
    result.GameOver = 1;
    result.WinnerVoted = 1;
    result.GameWinnerRankUp = 0;
    result.GameWinnerName = "ann";
    result.CaptionText = "A cat";
    // The event passes on the id of the command, 555, while the values land in room 7, the current
    // one.
    Deliver(scRoundResult, result.Encode(), 555);  // acts on the current room whatever its id
    const TKepClientRoom& room = *engine->CurrentRoom();
    EXPECT_EQ(events.back(), "round 555");
    EXPECT_TRUE(room.IsRoundWinner("ann"));
    EXPECT_TRUE(room.GameOver);
    EXPECT_FALSE(room.MovesUpRanks);
    EXPECT_EQ(room.WinningCaption, "A cat");

    struct TCase {
        uint8_t state;
        bool keepsWinner;
    };
    // The case with 0x80 added shows that the top bit of the state byte does not count when the
    // round is cleared: it behaves like plain gsCaptions.
    for (const TCase c : {TCase{gsEnding, true},
                          {gsCaptions, true},
                          {0x80 | gsCaptions, true},
                          {gsVoting, false},
                          {gsPicture, false},
                          {gsIdle, false}}) {
        // Both fields are filled again before each state. Without this, the first state that
        // clears them would leave the later cases with nothing to clear.
        engine->CurrentRoom()->RoundWinner = "ann";
        engine->CurrentRoom()->VotedAuthor = "joe";
        Deliver(scRoomState, State(c.state).Encode(), 7);
        EXPECT_EQ(room.RoundWinner.empty(), !c.keepsWinner) << int(c.state);
        EXPECT_EQ(room.VotedAuthor.empty(), !c.keepsWinner) << int(c.state);
    }
    EXPECT_EQ(events.back(), "state 7");
    EXPECT_EQ(room.GameNumber(), 90);

    // A state for another room changes nothing here.
    const std::size_t before = events.size();
    Deliver(scRoomState, State(gsVoting).Encode(), 12);
    // The count of events is compared because a state for room 12 must not even be announced.
    EXPECT_EQ(events.size(), before);
}

TEST_F(Rooms, TheOwnVoteComesFromTheStateOrTheAnswer) {
    Enter(7);
    // The last argument is the command's stamp. The captions have no time of their own in the
    // record, so each takes over this 46001.25.
    Deliver(scVotingCaptions, Captions().Encode(), 7, 0, 0, 0, 46001.25);
    const TKepClientRoom& room = *engine->CurrentRoom();
    ASSERT_EQ(room.CaptionCount(), 2u);
    EXPECT_EQ(room.CaptionAt(1)->Author, "joe");
    EXPECT_EQ(room.CaptionAt(1)->Stamp, 46001.25);
    EXPECT_EQ(events.back(), "voting 7");

    TRoomStateRecord s = State(gsVoting);
    s.HasVote = 1;
    // The state names the author voted for, and the caption is found by that name: joe is at index
    // 1.
    s.Vote = "joe";
    Deliver(scRoomState, s.Encode(), 7);
    EXPECT_EQ(room.VotedAuthor, "joe");
    EXPECT_TRUE(room.IsVotedCaption(*room.CaptionAt(1)));
    EXPECT_FALSE(room.IsVotedCaption(*room.CaptionAt(0)));

    std::vector<std::tuple<int32_t, int32_t, bool>> votes;
    engine->OnVoteResult = [&](TKepClient*, int32_t, int32_t game, int32_t index, bool ok) {
        votes.emplace_back(game, index, ok);
    };
    Deliver(scVoteAccepted, {}, 7, 0, 0, 90);
    // An accepted vote comes back with an index: 0 stands for ann's caption, and it replaces the
    // joe taken from the state before.
    EXPECT_EQ(room.VotedAuthor, "ann");
    Deliver(scVoteAccepted, {}, 7, 0, 5, 90);  // no caption 5: ignored
    Deliver(scVoteRejected, {}, 7, 0, 1, 90);
    // Three answers give two events. Index 5 lies outside the two captions, so that answer reaches
    // no handler, while a rejected vote is reported with false.
    EXPECT_EQ(votes,
              (std::vector<std::tuple<int32_t, int32_t, bool>>{{90, 0, true}, {90, 1, false}}));

    Deliver(scResultCaptions, Captions().Encode(), 7);
    EXPECT_EQ(events.back(), "results 7");
    EXPECT_EQ(room.CaptionVotes(0), 2);

    // The results stay through the round's end; the next round starts without them.
    for (uint8_t state : {gsCaptions, gsEnding}) {
        Deliver(scRoomState, State(state).Encode(), 7);
        EXPECT_EQ(room.CaptionCount(), 2u) << int(state);
    }
    Deliver(scRoomState, State(gsPrepare).Encode(), 7);
    EXPECT_EQ(room.CaptionCount(), 0u);
}

TEST_F(Rooms, CountDownStopsAtZero) {
    Enter(7);
    TKepClientRoom& room = *engine->CurrentRoom();
    // With 400 left a step of 1000 would give -600, so the result is held at 0. From 5000 the same
    // step leaves 4000.
    for (auto [left, step, expected] :
         {std::tuple{400, 1000, 0}, {0, 1000, 0}, {5000, 1000, 4000}}) {
        room.State.TimeLeft = left;
        room.CountDownTimeLeft(step);
        EXPECT_EQ(room.TimeLeft(), expected) << left;
    }
}

TEST_F(Rooms, CaptionRetractAndVoteCarryTheGame) {
    // Without a room there is no game to send a caption for, so the call does nothing.
    engine->SendCaption("hello", 100);  // in no room
    EXPECT_TRUE(Sent().empty());
    Enter(7);
    // The state brings game number 90, which the caption and the retraction then carry.
    Deliver(scRoomState, State(gsPicture).Encode(), 7);
    // The typing time goes out per character: 5000 for ten characters makes the 500 checked below.
    engine->SendCaption("0123456789", 5000);
    engine->SendCaption("again", 10);  // one is waiting
    engine->RetractCaption();
    engine->RetractCaption();
    engine->Vote(1);
    engine->Vote(0);  // votes are not held back
    auto sent = Sent();
    // Six calls make four commands. The second caption and the second retraction are held back
    // while the first of each still waits, but both votes go out.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0]->Code(), csSendCaption);
    EXPECT_EQ(sent[0]->RoomId(), 7);
    // The own user id happens to be 7 as well, the same number as the room.
    EXPECT_EQ(sent[0]->UserId(), 7);
    EXPECT_EQ(sent[0]->Value(), 90);
    const TCaptionRecord caption = TCaptionRecord::Decode(sent[0]->PayloadBytes());
    EXPECT_EQ(caption.Text, "0123456789");
    EXPECT_FLOAT_EQ(caption.TypingTime, 500.0f);
    EXPECT_EQ(caption.GameNumber, 90);
    EXPECT_EQ(caption.AuthorName, "bob");
    EXPECT_EQ(sent[1]->Code(), csRetractCaption);
    EXPECT_EQ(sent[1]->Value(), 90);
    EXPECT_EQ(sent[2]->Code(), csVote);
    EXPECT_EQ(sent[2]->Sub(), 1);
    EXPECT_EQ(sent[3]->Sub(), 0);
    // Later commands have later stamps, even when both are made in one go.
    EXPECT_LT(sent[0]->Stamp(), sent[1]->Stamp());

    engine->SendCaption("", 3000);
    // An empty text has no characters to divide by, so its typing time is sent as zero. The
    // caption itself is still sent.
    EXPECT_EQ(TCaptionRecord::Decode(Sent().at(0)->PayloadBytes()).TypingTime, 0.0f);

    std::vector<int32_t> accepted, retracted;
    engine->OnCaptionAccepted = [&](TKepClient*, int32_t, int32_t game) {
        accepted.push_back(game);
    };
    engine->OnCaptionRetracted = [&](TKepClient*, int32_t, int32_t game) {
        retracted.push_back(game);
    };
    Deliver(scCaptionAccepted, {}, 12, 0, 0, 90);
    Deliver(scCaptionRetracted, {}, 12, 0, 0, 90);
    // The answers name room 12 while the user is in room 7. They are reported all the same, with
    // the game number taken from the command's value.
    EXPECT_EQ(accepted, std::vector<int32_t>{90});
    EXPECT_EQ(retracted, std::vector<int32_t>{90});
}

TEST_F(Rooms, ConnectionLossTakesTheRoom) {
    Enter(7);
    events.clear();
    engine->Disconnect();
    EXPECT_EQ(engine->CurrentRoom(), nullptr);
    // The room is reported as left just as in an ordinary departure, so a window needs no separate
    // path for a lost connection.
    EXPECT_EQ(events, std::vector<std::string>{"left 7"});
    EXPECT_FALSE(engine->LoggedOn());
}

TEST_F(Rooms, MessagesAreShiftedToLocalTime) {
    Enter(7);
    engine->ParseChatLine("/?", 7);
    const TKepMessage* m = engine->CurrentRoom()->MessageAt(0);
    ASSERT_NE(m, nullptr);
    // The two biases are in minutes and times count in days, hence the division by 1440: a
    // difference of 60 minutes moves the time by about 0.0417. The tolerance of 1e-6 days is just
    // under a tenth of a second.
    const int shift = engine->ServerTimeBias() - engine->LocalTimeBias();
    EXPECT_NEAR(m->Time, clock.Now() + shift / 1440.0, 1e-6);
    EXPECT_EQ(m->Owner, engine.get());
}

// Both front ends list users this way: most points first, equal points in the room's order.
TEST_F(Rooms, UsersAreOrderedByPointsWithTiesInRoomOrder) {
    Enter(7);
    TUsersList list;
    // bob and eve have 3 points each, and bob comes first because the room lists him first. The
    // same holds for ann before cat with 1 point.
    const std::vector<std::pair<const char*, int32_t>> sent = {
        {"ann", 1}, {"bob", 3}, {"cat", 1}, {"dan", 0}, {"eve", 3}};
    int32_t id = 40;
    for (const auto& [name, points] : sent) {
        TUserRecord u = User(id++, name);
        u.Points = points;
        list.Users.push_back(u);
    }
    Deliver(scRoomUsers, list.Encode(), 7);
    std::vector<std::string> names;
    for (const TUserRecord& u : UsersOrder(*engine->CurrentRoom())) names.push_back(u.UserName);
    EXPECT_EQ(names, (std::vector<std::string>{"bob", "eve", "ann", "cat", "dan"}));
}

}  // namespace
}  // namespace kep

namespace kep {
namespace {

// A follower remembers a serial and asks for what came after it. The answer is either the list of
// changes or false, which means that the whole list has to be read again.
TEST(RoomUsers, ChangesAreKeptForThoseWhoFollowUntilTooManyOrANewList) {
    TKepRoomUsers users;
    const auto user = [](int32_t id, const std::string& name) {
        TUserRecord u;
        u.UserId = id;
        u.UserName = name;
        return u;
    };
    users.Assign({user(1, "ann"), user(2, "bob")});
    // The serial is taken after the first list is assigned, so only the later steps count as
    // changes.
    const uint64_t listed = users.Serial();
    users.Add(user(3, "cy"));
    users.SetStatus(1, 1);
    users.SetStatus(1, 1);  // no change, nothing noted
    users.Remove(2);
    users.Remove(2);  // not here any more
    std::vector<TKepRoomUsersChange> changes;
    ASSERT_TRUE(users.ChangesSince(listed, changes));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].Kind, TKepRoomUsersChange::Added);
    EXPECT_EQ(changes[0].UserId, 3);
    EXPECT_EQ(changes[1].Kind, TKepRoomUsersChange::Changed);
    EXPECT_EQ(changes[2].Kind, TKepRoomUsersChange::Removed);
    // The newest change carries the list's current serial, so a follower can continue from the
    // last entry it read.
    EXPECT_EQ(changes[2].Serial, users.Serial());
    // The given serial itself is not included: starting from the first of three changes leaves
    // two. The vector is filled anew, not added to, otherwise it would hold five.
    ASSERT_TRUE(users.ChangesSince(changes[0].Serial, changes));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(users.FindByName("bob"), nullptr);
    EXPECT_EQ(users.FindByName("cy")->UserId, 3);

    const uint64_t before = users.Serial();
    // The status is 1 before the loop and the loop starts with 0, so each step is a real change
    // and gets noted. With one step more than is kept, the oldest one needed is gone.
    for (std::size_t i = 0; i <= TKepRoomUsers::kKeptChanges; ++i)
        users.SetStatus(1, static_cast<uint8_t>(i % 2));
    EXPECT_FALSE(users.ChangesSince(before, changes)) << "too far behind: read them all";
    // Five steps back is still within what is kept.
    const uint64_t recent = users.Serial() - 5;
    ASSERT_TRUE(users.ChangesSince(recent, changes));
    EXPECT_EQ(changes.size(), 5u);

    users.Assign({user(4, "dee")});
    // A new list cannot be expressed as single changes, so even a recent serial no longer helps.
    EXPECT_FALSE(users.ChangesSince(recent, changes));
    // Serials mean something only within one list. The identity tells two lists apart, so a serial
    // from one is not used on the other.
    EXPECT_NE(TKepRoomUsers().Identity(), users.Identity());
}

}  // namespace
}  // namespace kep
