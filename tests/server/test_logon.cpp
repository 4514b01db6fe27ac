// Logon, logout and the lobby's rooms list, over real sockets.
#include "TServerFixture.h"
#include "platform/uDateTime.h"
#include "protocol/uKepCodes.h"
#include "server/uAccounts.h"
#include "server/uRoomsFile.h"

#include <gtest/gtest.h>

namespace kep::test {
namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class LogonTest : public TServerTest {};

TEST_F(LogonTest, MemberLogonReplyCarriesTheWholeAccount) {
    AddMember("alice", "secret1");
    {
        // The figures are written before the server starts and the scope closes the connection
        // again. The logon reply must then bring them all back: 25 as Tokens, 7 as StoredValue, 12
        // captions sent and 3 won.
        server::TAccounts accounts(FData.Path() + "/accounts.db", server::THashCost::Minimal);
        const auto id = accounts.FindMember("alice")->Id;
        accounts.AddStats(id, 25, 7, 12, 3);
        accounts.UpdateProfile(id, "Alice Liddell", "", "", 0);
    }
    FOptions.Core.StaffMessage = "Welcome to the test server";
    StartServer();
    auto client = Connect();
    // Logs on with a capital letter although the account was added as "alice", so the reply shows
    // which spelling the server uses.
    const TLogonReplyRecord reply = client->Logon("Alice", "secret1", kLogonMember);
    EXPECT_GT(reply.UserId, 0);
    EXPECT_EQ(reply.AccountType, kAccountMember);
    EXPECT_EQ(reply.UserName, "alice");  // the stored spelling
    EXPECT_EQ(reply.FullName, "Alice Liddell");
    EXPECT_EQ(reply.Tokens, 25);
    EXPECT_EQ(reply.RankAbbreviation, "M");
    EXPECT_EQ(reply.RankName, "Mortal");
    EXPECT_EQ(reply.StoredValue, 7);
    EXPECT_EQ(reply.CaptionsSent, 12);
    EXPECT_EQ(reply.CaptionsWon, 3);
    EXPECT_EQ(reply.DateRegistered, 46000.0);
    // Zero stands for "never logged on before"; the second logon below must carry a real date in
    // its place.
    EXPECT_EQ(reply.DateLastLogon, 0.0);
    EXPECT_EQ(reply.ServerTimeBias, LocalTimeBias());
    EXPECT_EQ(reply.StaffMessage, "Welcome to the test server");
    // Straight into the lobby.
    EXPECT_TRUE(client->WaitFor([&](const TGot& g) {
        // Room 0 is the lobby, and the user id is compared so that only the client's own entry
        // counts.
        return g.Code() == scUserEntered && g.Header.RoomId == 0 && g.Header.UserId == reply.UserId;
    }));

    // Send returns the stamp by which the confirmation is recognised. The logout has to be
    // confirmed before the next logon, because a member who is still present is refused.
    const double stamp = client->Send(csLogout);
    EXPECT_TRUE(client->WaitConfirmed(stamp));
    const TLogonReplyRecord again = client->Logon("alice", "secret1", kLogonMember);
    EXPECT_GT(again.DateLastLogon, 40000.0) << "the previous logon is remembered";
}

TEST_F(LogonTest, AdministratorsAndGuests) {
    AddMember("root", "toor1234", true);
    StartServer();
    // The client is a temporary and is gone at the end of the statement, so it does not stay
    // logged on for the rest of the test.
    EXPECT_EQ(Connect()->Logon("root", "toor1234", kLogonMember).AccountType,
              kAccountAdministrator);
    // A guest's password is not checked: any text will do.
    const TLogonReplyRecord guest = Connect()->Logon("Visitor", "anything", kLogonGuest);
    EXPECT_EQ(guest.AccountType, kAccountGuest);
    EXPECT_EQ(guest.UserName, "Visitor");
    EXPECT_EQ(guest.RankName, "Freeloader");
    EXPECT_EQ(guest.Tokens, 0);
    // A guest without a name gets one.
    EXPECT_EQ(Connect()->Logon("", "", kLogonGuest).UserName.rfind("Guest", 0), 0u);
}

TEST_F(LogonTest, RefusedLogonsSayWhy) {
    AddMember("alice", "secret1");
    StartServer();
    // Both clients are kept in variables to the end of the test, as the cases below rely on alice
    // and Taken being logged on all the while.
    auto present = Member("alice", "secret1");
    auto guest = Guest("Taken");
    // The order of the server's checks shows in the texts. Alice is present in the first case too,
    // yet a wrong password is reported as such, and only the right one leads to "logged on
    // already". Guest names are compared without regard to case, so "taken" collides with "Taken"
    // and "Alice" with the member.
    const struct {
        const char* Name;
        const char* Password;
        uint8_t Kind;
        const char* Text;
    } cases[] = {
        {"alice", "wrong", kLogonMember, "Wrong password for alice"},
        {"nobody", "secret1", kLogonMember, "Unknown user name \"nobody\""},
        {"alice", "secret1", kLogonMember, "alice is logged on already"},
        {"Alice", "", kLogonGuest, "belongs to a member"},
        {"taken", "", kLogonGuest, "is in use"},
        {"bad name", "", kLogonGuest, "only letters"},
        {"x", "", 9, "Unknown kind of logon"},
    };
    // Each case gets a new connection, so one refusal can not affect the next.
    for (const auto& c : cases) {
        auto client = Connect();
        try {
            client->Logon(c.Name, c.Password, c.Kind);
            ADD_FAILURE() << c.Name << " got in";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
        }
    }
    auto early = Connect();
    // Any request but a logon is out of place here; this one must be answered with an error and
    // not with the rooms.
    early->Send(csRequestRooms);
    EXPECT_EQ(early->WaitForError(), "Please log on first");
}

TEST_F(LogonTest, RoomsListLayout) {
    StartServer();
    auto client = Guest("looker");
    auto other = Guest("player");
    // Puts exactly one user into room 2, so that one count in the list differs from zero.
    ASSERT_TRUE(other->Join(2));
    client->Send(csRequestRooms);
    const auto got = client->WaitForCode(scRoomsList);
    ASSERT_TRUE(got);
    const auto defaults = server::DefaultRooms();
    const std::size_t n = defaults.size();
    const std::vector<uint8_t>& p = got->Payload;
    // Four unread bytes, the count, all info records, then all state records.
    ASSERT_EQ(p.size(), 8 + n * (TRoomInfoRecord::kSize + TRoomStateRecord::kSize));
    const TRoomsList list = TRoomsList::Decode(p);
    ASSERT_EQ(list.Rooms.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        // Offsets into the raw payload. The info records start at byte 8 and the state records
        // follow after all n of them, so record i of each kind is found separately.
        const std::size_t info = 8 + i * TRoomInfoRecord::kSize;
        const std::size_t state = 8 + n * TRoomInfoRecord::kSize + i * TRoomStateRecord::kSize;
        EXPECT_EQ(list.Rooms[i].Info.RoomId, defaults[i].Id);
        EXPECT_EQ(list.Rooms[i].Info.Name, defaults[i].Name);
        EXPECT_EQ(list.Rooms[i].Info.MaxUsers, defaults[i].MaxUsers);
        // These two flags are read from the raw bytes and not from the decoded list, so an error
        // made alike in encoding and decoding would still show.
        EXPECT_EQ(p[info + 338], defaults[i].MembersOnly ? 1 : 0) << "publicity byte";
        EXPECT_EQ(p[info + 339], defaults[i].Clean ? 1 : 0) << "cleanness byte";
        // The number of users is two bytes, low byte first: 1 and 0 give 1 for room 2, and the
        // other rooms give 0.
        const int32_t users = p[state + 1] | p[state + 2] << 8;
        EXPECT_EQ(users, defaults[i].Id == 2 ? 1 : 0);
        EXPECT_EQ(p[state], 0) << "nobody plays alone";
    }
}

TEST_F(LogonTest, RoomEntryIsChecked) {
    AddMember("mem", "secret1");
    FOptions.Core.Seed = 3;
    StartServer();
    auto guest = Guest("guesty");
    // Three refusals in a row: a room for members, a room that does not exist, and the lobby,
    // where a guest already is after logon. None of them moves the guest.
    guest->Send(csJoinRoom, 0, 3);
    EXPECT_EQ(guest->WaitForError(), "Members Lounge is for members only");
    guest->Send(csJoinRoom, 0, 99);
    EXPECT_EQ(guest->WaitForError(), "There is no room 99");
    guest->Send(csJoinRoom, 0, 0);
    EXPECT_EQ(guest->WaitForError(), "You are in Lobby already");
    // The same room 3 lets a member in, which shows that the guest was refused for the kind of
    // account.
    auto member = Member("mem", "secret1");
    EXPECT_TRUE(member->Join(3));
    // Room 3 exists, but this guest never got into it, so leaving it is refused too.
    guest->Send(csLeaveRoom, 0, 3);
    EXPECT_EQ(guest->WaitForError(), "You are not in that room");
}

}  // namespace
}  // namespace kep::test
