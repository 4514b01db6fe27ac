// The dispatcher, the lobby and the user's own record.
#include "EngineFixture.h"

#include "engine/uKepUserInfo.h"
#include "protocol/uVocabulary.h"

namespace kep {
namespace {

using test::EngineFixture;

class Model : public EngineFixture {};

TEST_F(Model, RoomsListRebuildsTheLobbyButNotTheCurrentRoom) {
    LogOn();
    // Counts the event, so that one list from the server must give exactly one call.
    int lists = 0;
    engine->OnRoomsList = [&](TKepClient*) { ++lists; };
    TRoomsList list;
    for (int32_t id : {7, 12}) {
        TRoomsList::TEntry e;
        e.Info.RoomId = id;
        e.Info.Name = "Room " + std::to_string(id);
        e.State.GameState = gsPicture;
        // The count is derived from the id, so room 12 has 24 users and a mix-up of the two rooms
        // would be noticed.
        e.State.UserCount = id * 2;
        list.Rooms.push_back(e);
    }
    // 0x85: the top bit is masked off for dispatch.
    Deliver(0x80 | scRoomsList, list.Encode());
    EXPECT_EQ(lists, 1);
    ASSERT_EQ(engine->RoomCount(), 2u);
    EXPECT_EQ(engine->RoomAt(1)->Name(), "Room 12");
    EXPECT_EQ(engine->RoomAt(1)->UserCount(), 24);  // a lobby room counts from its state
    EXPECT_EQ(engine->RoomAt(0)->GameState(), gsPicture);
    // Compares pointers: FindRoom must return the very object held in the lobby, not an equal one.
    EXPECT_EQ(engine->FindRoom(12), engine->RoomAt(1));
    EXPECT_EQ(engine->FindRoom(99), nullptr);

    Enter(7);
    // An empty list removes all lobby rooms, but the room the user is in keeps its id and name.
    // Losing it would leave an entered room without its object.
    Deliver(scRoomsList, TRoomsList{}.Encode());
    EXPECT_EQ(engine->RoomCount(), 0u);
    ASSERT_NE(engine->CurrentRoom(), nullptr);
    EXPECT_EQ(engine->CurrentRoomId(), 7);
    EXPECT_EQ(engine->CurrentRoom()->Name(), "Room 7");
    // Id 0 gives the lobby itself, even when it holds no rooms, whereas an unknown id such as 99
    // gives null.
    ASSERT_NE(engine->FindRoom(0), nullptr);
    EXPECT_EQ(engine->FindRoom(0)->Name(), "Lobby");
    EXPECT_TRUE(engine->FindRoom(0)->IsLobby);
}

TEST_F(Model, DamagedRoomsListLeavesTheLobbyAndTheTimerGoesOn) {
    LogOn();
    Lobby();
    std::vector<uint8_t> lying = TRoomsList{}.Encode();
    lying[4] = 3;  // three rooms announced, none there
    engine->Transport().QueueIncoming(ServerCommand(scRoomsList, lying));
    engine->tmMainTimer();
    EXPECT_EQ(engine->RoomCount(), 2u);
    EXPECT_TRUE(engine->tmMain().isActive());
    engine->tmMain().stop();
}

TEST_F(Model, ServerErrorBecomesAChatLineAndTheErrorText) {
    Deliver(scError, TServerTextRecord{"You are banned"}.Encode(), 0, 3);
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].Kind, mkError);
    EXPECT_EQ(chat[0].RoomId, -1);
    EXPECT_EQ(chat[0].From, "KEP server");
    EXPECT_EQ(chat[0].Text, "You are banned");
    EXPECT_EQ(chat[0].Message, nullptr);
    EXPECT_EQ(engine->ErrorText(), "You are banned");

    LogOn();
    Lobby();
    Enter(12);
    Deliver(scError, TServerTextRecord{"Slow down"}.Encode(), 0, 3);
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[1].RoomId, 12);
    ASSERT_NE(chat[1].Message, nullptr);
    EXPECT_EQ(chat[1].Message->Kind, mkError);
    EXPECT_EQ(chat[1].Message->SenderId, 3);
    EXPECT_EQ(engine->CurrentRoom()->MessageCount(), 1u);
}

TEST_F(Model, LogonReplyFillsTheRecordAndOwnAccessorsNeedTheConnection) {
    int logons = 0;
    engine->OnLogon = [&](TKepClient* e) {
        ++logons;
        // A handler can use this to tell the first logon from later ones; clearing the flag before
        // the event would take that away.
        EXPECT_TRUE(e->NeverLoggedOn());  // cleared only after the event
    };
    EXPECT_EQ(engine->OwnUserId(), -1);
    EXPECT_EQ(engine->UserInfo().UserName, "none");
    LogOn("Bob", 7, kAccountAdministrator);
    EXPECT_EQ(logons, 1);
    EXPECT_FALSE(engine->NeverLoggedOn());
    EXPECT_EQ(engine->StaffMessage(), "Welcome");
    EXPECT_EQ(engine->ServerTimeBias(), -60);
    EXPECT_EQ(engine->OwnUserName(), "Bob");
    EXPECT_EQ(engine->OwnRankName(), "Newbie");
    EXPECT_EQ(engine->OwnAccountType(), kAccountAdministrator);

    // The own accessors now give placeholders, while the record behind them keeps its data:
    // UserInfo still says Bob after the disconnect.
    engine->Disconnect();
    EXPECT_EQ(engine->OwnUserName(), "<not connected>");
    EXPECT_EQ(engine->OwnRankName(), "<not connected>");
    EXPECT_EQ(engine->OwnAccountType(), 0);
    EXPECT_EQ(engine->OwnPhotoAddress(), "");
    EXPECT_EQ(engine->UserInfo().UserName, "Bob");
}

TEST_F(Model, OnlyAWholeCodeByteOfTwoIsALogonReply) {
    // The top bit is masked off for a rooms list but not here: with it set, the command must
    // neither log on nor touch the record.
    Deliver(0x80 | scLogonReply, Reply("eve", 9, kAccountMember).Encode());
    EXPECT_FALSE(engine->LoggedOn());
    EXPECT_EQ(engine->UserInfo().UserName, "none");

    int updates = 0;
    engine->OnProfileUpdated = [&](TKepClient*) { ++updates; };
    // The payload has the layout of a logon reply, yet only the event fires; the user's record is
    // not filled from it.
    Deliver(scProfileUpdated, Reply("eve", 9, kAccountMember).Encode());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(engine->UserInfo().UserName, "none");
}

TEST_F(Model, TextAndSignalEvents) {
    std::string text;
    int four = 0, twentySix = 0;
    engine->OnServerText = [&](TKepClient*, const std::string& t) { text = t; };
    engine->OnSignal4 = [&](TKepClient*) { ++four; };
    engine->OnSignal26 = [&](TKepClient*) { ++twentySix; };
    Deliver(scServerText, TServerTextRecord{"Server restarts in 5 minutes"}.Encode());
    Deliver(scSignal4);
    Deliver(scSignal26);
    // An unhandled code must pass without an exception and without changing the text or the
    // counters checked below.
    Deliver(27);  // no handler
    EXPECT_EQ(text, "Server restarts in 5 minutes");
    EXPECT_EQ(four, 1);
    EXPECT_EQ(twentySix, 1);
}

TEST(UserInfo, RanksFromTheTableOrFreeloaderForGuests) {
    TManualClock clock;
    TKEPUserInfo user(clock);
    EXPECT_EQ(user.RankIndex, -1);  // no table in this client
    EXPECT_EQ(user.RankName, "");
    EXPECT_EQ(user.DateRegistered, clock.Now());

    user.RankTable = kRanks;
    struct TCase {
        int32_t tokens;
        int32_t index;
        const char* abbreviation;
    };
    for (const TCase c : {TCase{-5, -1, ""},
                          {0, 0, "N"},
                          {19, 0, "N"},
                          {20, 1, "M"},
                          {49, 1, "M"},
                          {500, 3, "A"},
                          {1499, 4, "HA"},
                          {1500, 5, "HERO"},
                          {99999, 5, "HERO"}}) {
        const auto rank = user.ComputeRank(c.tokens);
        EXPECT_EQ(rank.Index, c.index) << c.tokens;
        EXPECT_EQ(rank.Abbreviation, c.abbreviation) << c.tokens;
    }
    user.Tokens = 25;
    EXPECT_TRUE(user.UpdateRank());
    EXPECT_EQ(user.RankName, "Mortal");
    EXPECT_FALSE(user.UpdateRank());

    user.AccountType = kAccountGuest;
    for (int32_t tokens : {0, 5000}) {
        const auto rank = user.ComputeRank(tokens);
        EXPECT_EQ(rank.Index, -1);
        EXPECT_EQ(rank.Abbreviation, "Freeloader");
        EXPECT_EQ(rank.Name, "Freeloader");
    }
}

TEST(UserInfo, LogonReplyKeepsWhatItDoesNotCarry) {
    TKEPUserInfo user;
    // These fields are filled beforehand to see which of them reading the reply leaves alone.
    user.ContactInfo = "bob@example.invalid";
    user.About = "likes puns";
    user.Points = 31;
    user.UnusedText2 = "scratch";
    TLogonReplyRecord reply;
    reply.UserId = 5;
    reply.AccountType = kAccountGuest;
    reply.UserName = "bob";
    reply.PhotoAddress = "http://127.0.0.1/p.jpg";
    reply.Tokens = 3;
    reply.StoredValue = 77;
    reply.CaptionsSent = 8;
    reply.CaptionsWon = 2;
    reply.DateRegistered = 40000;
    reply.DateLastLogon = 46000;
    TKepCommand command;
    TKepCommandHeader h;
    h.Code = scLogonReply;
    const auto payload = reply.Encode();
    // The length belongs in the header before SetHeader is called, so that it matches the payload
    // handed over afterwards.
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    command.SetHeader(h, false);
    command.SetPayload(payload);

    ASSERT_TRUE(user.ReadLogonReply(command));
    EXPECT_EQ(user.UserId, 5);
    // The reply's StoredValue is kept as ExtraValue and leaves under its first name in the profile
    // record below, still 77.
    EXPECT_EQ(user.ExtraValue, 77);
    EXPECT_EQ(user.DateLastLoggedOn, 46000);
    EXPECT_EQ(user.ContactInfo, "bob@example.invalid");
    EXPECT_EQ(user.About, "likes puns");
    EXPECT_EQ(user.Points, 31);
    // Unlike the contact, the about text and the points, this field is emptied by reading the
    // reply.
    EXPECT_EQ(user.UnusedText2, "");

    const TProfileRecord profile = user.ToProfileRecord();
    // The kept contact goes out together with the values just read, so a profile record made after
    // a logon does not lose it.
    EXPECT_EQ(profile.Contact, "bob@example.invalid");
    EXPECT_EQ(profile.StoredValue, 77);
    EXPECT_EQ(profile.AccountType, kAccountGuest);
    EXPECT_EQ(profile.TimeBias, user.TimeBias);
    const TUserRecord record = user.ToUserRecord();
    EXPECT_EQ(record.Points, 31);
    EXPECT_EQ(record.UserName, "bob");
}

}  // namespace
}  // namespace kep
