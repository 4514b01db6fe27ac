// A lobby larger than one users list holds: what a client that handles the list and arrivals
// as our engine does ends up with. The service runs without sockets here, with thousands of
// in-memory sessions.
#include "TServerFixture.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "server/uLog.h"
#include "server/uServerCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kep::test {
namespace {

using namespace kep::server;

// Keeps what reaches it only while recording, so that thousands of logons stay cheap.
struct TRecordingSink final : TSessionSink {
    bool Recording = false;
    TReceiveBuffer Bytes;
    void SendBytes(std::span<const uint8_t> bytes) override {
        if (Recording) Bytes.Append(bytes);
    }
    void SendShared(const TWireBytes& bytes) override {
        if (Recording) Bytes.Append(*bytes);
    }
    void RequestClose(const std::string&) override {}
};

class UsersListTest : public ::testing::Test {
protected:
    UsersListTest()
        : Accounts(Data.Path() + "/accounts.db", THashCost::Minimal),
          Core(
              {}, Accounts, {}, {}, Clock, [this] { return NowMs; }, Work) {
        SetLogLevel(TLogLevel::Warning);
    }

    void Command(TSessionId sid, uint8_t code, int32_t roomId,
                 std::span<const uint8_t> payload = {}) {
        TKepCommandHeader h;
        h.Code = code;
        h.Stamp = 46000.5 + static_cast<double>(++Stamps) / 86400000.0;
        h.RoomId = roomId;
        h.PayloadLength = static_cast<uint16_t>(payload.size());
        TKepCommand command;
        command.SetHeader(h, false);
        if (!payload.empty()) command.SetPayload(payload);
        Core.ReceiveCommand(sid, command);
    }

    void FillLobby(int count) {
        const int from = static_cast<int>(Sinks.size());
        for (int i = from; i < from + count; ++i) {
            Sinks.push_back(std::make_unique<TRecordingSink>());
            const TSessionId sid = Core.OpenSession(*Sinks.back(), "127.0.0.1");
            Sessions.push_back(sid);
            const TLogonRequest logon{kLogonGuest, "u" + std::to_string(i), ""};
            Command(sid, csLogon, -1, logon.Encode());
        }
        ASSERT_EQ(Core.FindRoom(kLobbyId)->Users.size(), Sinks.size());
    }

    // Asks for the lobby's users as user `who` and applies the answer the way the client
    // engine does: a list replaces the users, another user's arrival adds one.
    std::vector<int32_t> UsersSeenBy(int who, int& lists) {
        TRecordingSink& sink = *Sinks[static_cast<std::size_t>(who)];
        sink.Recording = true;
        Command(Sessions[static_cast<std::size_t>(who)], csRequestRoomUsers, kLobbyId);
        const int32_t own = Core.FindUserByName("u" + std::to_string(who))->Id;
        std::vector<int32_t> seen;
        lists = 0;
        TKepCommand command;
        while (command.ReadFromStream(sink.Bytes)) {
            if (command.HasCode(scRoomUsers)) {
                ++lists;
                EXPECT_LE(command.PayloadLength(), kMaxPayload);
                seen.clear();
                for (const TUserRecord& user : TUsersList::Decode(command.PayloadBytes()).Users)
                    seen.push_back(user.UserId);
            } else if (command.HasCode(scUserEntered)) {
                // The own id would take the client into the room anew.
                EXPECT_NE(command.UserId(), own);
                EXPECT_EQ(command.RoomId(), kLobbyId);
                EXPECT_EQ(TUserRecord::Decode(command.PayloadBytes()).UserId, command.UserId());
                seen.push_back(command.UserId());
            }
        }
        return seen;
    }

    TTempDir Data;
    TAccounts Accounts;
    TManualClock Clock;
    int64_t NowMs = 1000;
    TInlineWorkRunner Work;
    TServerCore Core;
    std::vector<std::unique_ptr<TRecordingSink>> Sinks;
    std::vector<TSessionId> Sessions;
    int64_t Stamps = 0;
};

TEST_F(UsersListTest, EveryUserOfALargeLobbyReachesEveryPlaceInIt) {
    // 1337 records fill one list as far as the 16-bit length allows.
    int filled = 0;
    for (const int users : {1337, 1338, 1400}) {
        FillLobby(users - filled);
        filled = users;
        std::set<int32_t> everyone(Core.FindRoom(kLobbyId)->Users.begin(),
                                   Core.FindRoom(kLobbyId)->Users.end());
        // The first to come, one at the list's edge, and the last: the own user is among
        // the users seen in every case, exactly once.
        for (const int who : {0, 1336, users - 1}) {
            int lists = 0;
            const std::vector<int32_t> seen = UsersSeenBy(who, lists);
            SCOPED_TRACE(std::to_string(users) + " users, asked by " + std::to_string(who));
            EXPECT_EQ(lists, 1);
            EXPECT_EQ(seen.size(), everyone.size()) << "someone missing or twice";
            EXPECT_EQ(std::set<int32_t>(seen.begin(), seen.end()), everyone);
            Sinks[static_cast<std::size_t>(who)]->Recording = false;
        }
    }
}

TEST_F(UsersListTest, ArrivalsAndDeparturesInAFullLobbyStillReachEveryone) {
    FillLobby(1400);
    TRecordingSink& first = *Sinks.front();
    TRecordingSink& last = *Sinks.back();
    first.Recording = last.Recording = true;
    FillLobby(1);  // one more arrives
    Command(Sessions[5], csLogout, -1);
    for (TRecordingSink* sink : {&first, &last}) {
        int entered = 0, left = 0;
        TKepCommand command;
        while (command.ReadFromStream(sink->Bytes)) {
            entered += command.HasCode(scUserEntered) ? 1 : 0;
            left += command.HasCode(scUserLeft) ? 1 : 0;
        }
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(left, 1);
    }
}

}  // namespace
}  // namespace kep::test
