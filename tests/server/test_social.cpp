// Rooms, chat, private messages, away status, whois, where-is and the administrator
// commands, over real sockets.
#include "TServerFixture.h"
#include "WaitUntil.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kep::test {
namespace {

// The kinds of chat line, carried in the Sub field of the command's header. kIgnore is the
// automatic answer of a client that ignores someone, and kNotice is for the server alone.
constexpr uint8_t kNotice = 0, kRoom = 1, kPrivate = 2, kIgnore = 3, kAction = 4, kBroadcast = 7;

TChatMessageRecord ChatOf(const TGot& g) { return TChatMessageRecord::Decode(g.Payload); }

class SocialTest : public TServerTest {
protected:
    // The server runs before the body of each test starts, so a change to FOptions in a body would
    // come too late. Members are therefore added while it is running.
    void SetUp() override { StartServer(); }
};

TEST_F(SocialTest, JoinAndLeaveAreSeenByTheOthers) {
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    ASSERT_TRUE(ann->Join(1));
    ASSERT_TRUE(bob->Join(1));

    // The code alone would not do: entering any room, the lobby included, gives the same code, so
    // the room and the user are compared too.
    const auto entered = ann->WaitFor([&](const TGot& g) {
        return g.Code() == scUserEntered && g.Header.RoomId == 1 && g.Header.UserId == bob->Id();
    });
    ASSERT_TRUE(entered);
    EXPECT_EQ(TUserRecord::Decode(entered->Payload).UserName, "Bob");
    const auto joins = ann->WaitForChat("Joins: Bob");
    ASSERT_TRUE(joins);
    EXPECT_EQ(joins->Header.Sub, kNotice);
    EXPECT_EQ(ChatOf(*joins).Text, "Joins: Bob");  // shown as "*** Joins: Bob"

    bob->Send(csRequestRoomUsers, 0, 1);
    const auto users = bob->WaitForCode(scRoomUsers);
    ASSERT_TRUE(users);
    EXPECT_EQ(users->Header.RoomId, 1);
    const TUsersList list = TUsersList::Decode(users->Payload);
    // Fatal, because the lines below index both users.
    ASSERT_EQ(list.Users.size(), 2u);
    EXPECT_EQ(list.Users[0].UserName, "Ann");
    EXPECT_EQ(list.Users[1].UserName, "Bob");
    EXPECT_EQ(list.Users[1].AccountType, kAccountGuest);

    bob->Send(csLeaveRoom, 0, 1);
    // The others learn of a departure twice, as a record for the program and as a line of chat for
    // the reader.
    EXPECT_TRUE(ann->WaitFor([&](const TGot& g) {
        return g.Code() == scUserLeft && g.Header.RoomId == 1 && g.Header.UserId == bob->Id();
    }));
    const auto leave = ann->WaitForChat("Leave: Bob");
    ASSERT_TRUE(leave);
    EXPECT_EQ(ChatOf(*leave).Text, "Leave: Bob");
    // Bob hears his own departure, then finds himself back in the lobby.
    EXPECT_TRUE(bob->WaitFor([&](const TGot& g) {
        return g.Code() == scUserLeft && g.Header.RoomId == 1 && g.Header.UserId == bob->Id();
    }));
    // Room 0 is the lobby. Leaving a room always puts the user somewhere, and the client is told
    // where.
    EXPECT_TRUE(bob->WaitFor([&](const TGot& g) {
        return g.Code() == scUserEntered && g.Header.RoomId == 0 && g.Header.UserId == bob->Id();
    }));
}

TEST_F(SocialTest, PrivateMessagesReachTheRecipientAndComeBackFromSelf) {
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    // The sender slot claims someone else: the server puts the real name in.
    const TChatMessageRecord forged{"Mallory", "bob", "psst"};
    // The recipient is written in small letters but arrives as "Bob": names are found whatever
    // their case, and the server passes on the spelling of the user it found.
    ann->Send(csChatMessage, kPrivate, 0, 0, forged.Encode());

    const auto got = bob->WaitFor(
        [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kPrivate; });
    ASSERT_TRUE(got);
    EXPECT_EQ(ChatOf(*got).Sender, "Ann");
    EXPECT_EQ(ChatOf(*got).Recipient, "Bob");
    EXPECT_EQ(ChatOf(*got).Text, "psst");
    // The header carries the real sender's id as well, so it agrees with the corrected name.
    EXPECT_EQ(got->Header.UserId, ann->Id());

    // The sender gets the message back with "self" in place of the name. That is how a client
    // tells its own copy from a message sent by someone else.
    const auto copy = ann->WaitFor(
        [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kPrivate; });
    ASSERT_TRUE(copy);
    EXPECT_EQ(ChatOf(*copy).Sender, "self");  // shown as "*MSG* to <Bob> psst"
    EXPECT_EQ(ChatOf(*copy).Recipient, "Bob");
    EXPECT_EQ(ChatOf(*copy).Text, "psst");

    // The automatic answer of an ignoring client goes through without a copy.
    bob->Chat(kIgnore, "User Bob choose to ignore you", 0, "Ann");
    const auto notice = ann->WaitFor(
        [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kIgnore; });
    ASSERT_TRUE(notice);
    EXPECT_EQ(ChatOf(*notice).Sender, "Bob");
    // The absence of something can only be waited for, so this takes the full 200 ms when all is
    // well.
    EXPECT_FALSE(bob->WaitFor(
        [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kIgnore; }, 200));

    ann->Chat(kPrivate, "hello?", 0, "nobody");
    EXPECT_EQ(ann->WaitForError(), "nobody is not online");
    // An empty name gets an answer of its own instead of " is not online" with nothing before it.
    ann->Chat(kPrivate, "hello?", 0, "");
    EXPECT_EQ(ann->WaitForError(), "Whom to? Give a user name");
}

TEST_F(SocialTest, RoomLinesActionsAndCleanRooms) {
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    ann->Chat(kRoom, "  hello  ", 0);
    // A room line goes to everyone in the room, the sender included, and the spaces at both ends
    // are kept.
    for (auto* c : {ann.get(), bob.get()}) {
        const auto line = c->WaitFor(
            [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kRoom; });
        ASSERT_TRUE(line);
        EXPECT_EQ(line->Header.RoomId, 0);
        EXPECT_EQ(ChatOf(*line).Sender, "Ann");
        EXPECT_EQ(ChatOf(*line).Text, "  hello  ");
    }
    bob->Chat(kAction, "waves", 0);
    const auto action = ann->WaitFor(
        [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kAction; });
    ASSERT_TRUE(action);
    EXPECT_EQ(ChatOf(*action).Text, "waves");
    // Terminal controls, C1 among them (U+009D, a byte of its own on the wire), arrive blank.
    bob->Chat(kRoom,
              "\x1b]0;pwned\x07 and \xc2\x9d"
              "8;;evil",
              0);
    // The wait looks for "pwned" because that part of the line comes through unchanged. The
    // literal above is split after \x9d, since the 8 that follows would otherwise be read as one
    // more hex digit.
    const auto steered = ann->WaitForChat("pwned");
    ASSERT_TRUE(steered);
    // The escape and the bell each turn into one space. The two bytes of U+009D are one character
    // and so give a single space, which with the space typed before it makes two in front of the
    // 8.
    EXPECT_EQ(ChatOf(*steered).Text, " ]0;pwned  and  8;;evil");

    // ann has not left the lobby, so a line for room 4 is refused to her.
    ann->Chat(kRoom, "wrong room", 4);
    EXPECT_EQ(ann->WaitForError(), "You are not in that room");
    ann->Chat(kNotice, "I am the server", 0);
    EXPECT_EQ(ann->WaitForError(), "Notices come from the server only");
    // One character more than the 1000 allowed.
    ann->Chat(kRoom, std::string(1001, 'x'), 0);
    EXPECT_EQ(ann->WaitForError(), "Messages may be at most 1000 characters long");

    ASSERT_TRUE(ann->Join(1));  // clean
    ann->Chat(kRoom, "damn it", 1);
    // The four letters of the word become four stars, and the sender sees the changed line too. In
    // room 2 the same line goes through as it was typed.
    EXPECT_TRUE(ann->WaitForChat("**** it"));
    ASSERT_TRUE(ann->Join(2));  // dirty
    ann->Chat(kRoom, "damn it", 2);
    EXPECT_TRUE(ann->WaitForChat("damn it"));
}

TEST_F(SocialTest, AwayStatusGoesToTheRoom) {
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    // Sub 1 sets the away status and Sub 0 takes it back.
    ann->Send(csSetAway, 1, 0);
    const auto away = bob->WaitForCode(scUserStatus);
    ASSERT_TRUE(away);
    EXPECT_EQ(away->Header.RoomId, 0);
    EXPECT_EQ(TUserRecord::Decode(away->Payload).UserId, ann->Id());
    // Only zero has a fixed meaning here, not away, so the test does not tie itself to the value
    // that stands for away.
    EXPECT_NE(TUserRecord::Decode(away->Payload).Status, 0);
    ann->Send(csSetAway, 0, 0);
    const auto back = bob->WaitForCode(scUserStatus);
    ASSERT_TRUE(back);
    EXPECT_EQ(TUserRecord::Decode(back->Payload).Status, 0);
}

TEST_F(SocialTest, WhoisWhereIsAndUserAddresses) {
    AddMember("root", "toor1234", true);
    AddMember("sleeper", "zzzz1234");
    auto root = Member("root", "toor1234");
    auto ann = Guest("Ann");
    // In a room other than the lobby, the where-is answer below has a name worth checking.
    ASSERT_TRUE(ann->Join(2));

    // sleeper has an account but never logged on. A whois still answers from the account, with
    // Online at 0.
    ann->NameRequest(csWhois, "sleeper");
    auto reply = ann->WaitForCode(scWhoisReply);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Payload.size(), TProfileRecord::kSize);
    EXPECT_EQ(TProfileRecord::Decode(reply->Payload).UserName, "sleeper");
    EXPECT_EQ(TProfileRecord::Decode(reply->Payload).Online, 0);
    // A guest has no account, yet whois knows one who is online.
    root->NameRequest(csWhois, "ann");
    reply = root->WaitForCode(scWhoisReply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(TProfileRecord::Decode(reply->Payload).Online, 1);
    EXPECT_EQ(TProfileRecord::Decode(reply->Payload).RankName, "Freeloader");
    // Neither an account nor a user online, so this is an error and not an empty record.
    ann->NameRequest(csWhois, "ghost");
    EXPECT_EQ(ann->WaitForError(), "There is no user named ghost");

    root->NameRequest(csWhereIs, "ANN");
    auto where = root->WaitForCode(scWhereIsReply);
    ASSERT_TRUE(where);
    // Asked for in capitals, answered in the spelling the user logged on with.
    EXPECT_EQ(TWhereIsReply::Decode(where->Payload).Name, "Ann");
    EXPECT_EQ(TWhereIsReply::Decode(where->Payload).Online, 1);
    EXPECT_EQ(TWhereIsReply::Decode(where->Payload).RoomName, "Back Alley");
    root->NameRequest(csWhereIs, "sleeper");
    where = root->WaitForCode(scWhereIsReply);
    ASSERT_TRUE(where);
    // A member who is offline gets a proper answer with Online at 0, where a private message to
    // someone offline brings an error.
    EXPECT_EQ(TWhereIsReply::Decode(where->Payload).Online, 0);

    root->NameRequest(csRequestUserIp, "ann");
    const auto ip = root->WaitForCode(scUserIpReply);
    ASSERT_TRUE(ip);
    EXPECT_EQ(TUserIpReply::Decode(ip->Payload).Address, "127.0.0.1");
    ann->NameRequest(csRequestUserIp, "root");
    EXPECT_EQ(ann->WaitForError(), "Only administrators may ask for addresses");
}

TEST_F(SocialTest, AdministratorCommandsAreRefusedToOthers) {
    AddMember("mem", "secret1");
    auto member = Member("mem", "secret1");
    const TServerControlRecord control{"bye"};
    // The payloads are well formed, so a refusal can only come from the rank of the sender and not
    // from a record that fails to decode.
    const struct {
        uint8_t Code;
        std::vector<uint8_t> Payload;
        const char* Text;
    } cases[] = {
        {csKick, TNameRequest{"mem"}.Encode(), "Only administrators may kick users"},
        {csBan, TNameRequest{"mem"}.Encode(), "Only administrators may ban users"},
        {csUptime, {}, "Only administrators may ask for the uptime"},
        {csBootAll, {}, "Only administrators may boot everybody"},
        {csServerControl, control.Encode(), "Only administrators may shut the server down"},
    };
    for (const auto& c : cases) {
        member->Send(c.Code, 1, 0, 45, c.Payload);
        // The answer may say more than the expected text, so it is searched for and not compared
        // whole. The text is also printed on failure, to show which command went through.
        EXPECT_NE(member->WaitForError().find(c.Text), std::string::npos) << c.Text;
    }
    member->Chat(kBroadcast, "hear me", -1);
    EXPECT_EQ(member->WaitForError(), "Only administrators may broadcast");
}

TEST_F(SocialTest, AdministratorsBroadcastKickAndBan) {
    AddMember("root", "toor1234", true);
    AddMember("mem", "secret1");
    auto root = Member("root", "toor1234");
    auto member = Member("mem", "secret1");
    auto guest = Guest("Noisy");
    // The guest sits in room 5 while root stays in the lobby, so the broadcast has to cross rooms
    // to arrive.
    ASSERT_TRUE(guest->Join(5));

    root->Chat(kBroadcast, "maintenance soon", -1);
    const auto cast = guest->WaitFor(
        [](const TGot& g) { return g.Code() == scChatMessage && g.Header.Sub == kBroadcast; });
    ASSERT_TRUE(cast);
    EXPECT_EQ(ChatOf(*cast).Text, "maintenance soon");

    root->Send(csUptime, 0, 0);
    // The text stops before the seconds, so it matches whenever the server has been up for less
    // than a minute.
    EXPECT_TRUE(root->WaitForChat("Server up for 0 d 00:00:"));

    root->NameRequest(csKick, "noisy");
    // The reason arrives as an error before the connection is closed, so the user learns why.
    EXPECT_NE(guest->WaitForError().find("kicked out"), std::string::npos);
    EXPECT_TRUE(guest->WaitClosed());
    EXPECT_TRUE(root->WaitForChat("Noisy was kicked out"));

    root->NameRequest(csBan, "mem");
    EXPECT_EQ(member->WaitForError(), "You were banned from this server");
    EXPECT_TRUE(member->WaitClosed());
    // Logon throws with the server's own words, which lets the test compare the refusal. Without
    // the ADD_FAILURE a logon that worked would pass unnoticed.
    try {
        Connect()->Logon("mem", "secret1", kLogonMember);
        ADD_FAILURE() << "a banned member logged on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "mem is banned from this server");
    }
}

TEST_F(SocialTest, RoomBanLastsUntilTheBannerLeaves) {
    AddMember("mem", "secret1");
    auto member = Member("mem", "secret1");
    auto guest = Guest("Pest");
    ASSERT_TRUE(member->Join(2));
    ASSERT_TRUE(guest->Join(2));

    // A guest may not ban anyone from a room, though a member need not be an administrator to do
    // it.
    guest->NameRequest(csRoomBan, "mem", 2);
    EXPECT_EQ(guest->WaitForError(), "Only members may ban users from a room");
    member->NameRequest(csRoomBan, "pest", 2);
    EXPECT_EQ(guest->WaitForError(), "mem banned you from Back Alley for now");
    // The ban also puts the user out of the room at once, back into the lobby, and keeps the
    // connection open.
    EXPECT_TRUE(guest->WaitFor([&](const TGot& g) {
        return g.Code() == scUserEntered && g.Header.UserId == guest->Id() && g.Header.RoomId == 0;
    }));
    // Sent as a bare command because a refusal is expected here; Join is used where getting in
    // must succeed.
    guest->Send(csJoinRoom, 0, 2);
    EXPECT_EQ(guest->WaitForError(), "You are banned from Back Alley for now");

    member->NameRequest(csRoomUnban, "Pest", 2);
    EXPECT_TRUE(member->WaitForChat("Pest may come back"));
    ASSERT_TRUE(guest->Join(2));
    // Banned a second time, so that the end of the ban can be seen without an unban.
    member->NameRequest(csRoomBan, "pest", 2);
    EXPECT_TRUE(guest->WaitFor([&](const TGot& g) {
        return g.Code() == scUserEntered && g.Header.UserId == guest->Id() && g.Header.RoomId == 0;
    }));
    member->Send(csLeaveRoom, 0, 2);  // the ban goes with the one who made it
    // Commands on two connections have no order between them. Once the member is back in the lobby
    // the server has dealt with the leaving, and only then does the guest try again.
    EXPECT_TRUE(member->WaitFor([&](const TGot& g) {
        return g.Code() == scUserEntered && g.Header.UserId == member->Id() && g.Header.RoomId == 0;
    }));
    EXPECT_TRUE(guest->Join(2));
}

TEST_F(SocialTest, ProfileNeedsTheCurrentPassword) {
    AddMember("mem", "secret1");
    auto member = Member("mem", "secret1");
    TProfileSubmission submission;
    submission.UserId = member->Id();
    submission.UserName = "mem";
    submission.FullName = "Mem Ber";
    submission.CurrentPassword = "guess";
    member->Send(csSubmitProfile, 0, -1, 0, submission.Encode(), member->Id());
    EXPECT_EQ(member->WaitForError(), "Wrong password; your profile was not changed");

    // The same record goes out again with the right password, so the password alone decides
    // between the refusal and the change.
    submission.CurrentPassword = "secret1";
    submission.NewPassword = "secret2";
    member->Send(csSubmitProfile, 0, -1, 0, submission.Encode(), member->Id());
    EXPECT_TRUE(member->WaitForCode(scProfileUpdated));
    member->NameRequest(csWhois, "mem");
    const auto whois = member->WaitForCode(scWhoisReply);
    ASSERT_TRUE(whois);
    // The new name shows in a whois, so the change was stored and not merely confirmed.
    EXPECT_EQ(TProfileRecord::Decode(whois->Payload).FullName, "Mem Ber");

    member->Send(csLogout);
    // Gives the server time to handle the logout before the same name logs on again.
    member->Pump(100);
    // The change of password holds from the next logon on: the old one is refused and the new one
    // accepted.
    EXPECT_THROW(Connect()->Logon("mem", "secret1", kLogonMember), std::runtime_error);
    EXPECT_NO_THROW(Connect()->Logon("mem", "secret2", kLogonMember));

    auto guest = Guest("Anon");
    // The record now carries the guest's own id, so what is refused is the guest's standing and
    // not a wrong id.
    submission.UserId = guest->Id();
    guest->Send(csSubmitProfile, 0, -1, 0, submission.Encode());
    EXPECT_EQ(guest->WaitForError(), "Guests have no profile to change; become a member first");
}

TEST_F(SocialTest, ShutdownWithDelayAndMessage) {
    AddMember("root", "toor1234", true);
    auto root = Member("root", "toor1234");
    auto guest = Guest("Stayer");
    const TServerControlRecord control{"see you"};
    root->Send(csServerControl, 1, -1, 1, control.Encode());
    EXPECT_TRUE(guest->WaitForChat("The server shuts down in 1 seconds: see you"));
    // The announcement alone does not count as the request. This has to be checked within the one
    // second of delay, right after the line has arrived.
    EXPECT_FALSE(FServer->ShutdownRequested());
    EXPECT_EQ(guest->WaitForError(3000), "The server is shutting down");
    EXPECT_TRUE(guest->WaitClosed());
    // The clients may be closed a moment before the request can be seen from outside, so this is
    // polled and not read once.
    EXPECT_TRUE(WaitUntil([&] { return FServer->ShutdownRequested(); }));
}

}  // namespace
}  // namespace kep::test
