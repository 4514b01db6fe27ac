// The lobby's rooms list within one payload: the rooms file refuses more rooms than a list
// carries, and a service with more anyway sends the busiest that fit.
#include "TServerFixture.h"
#include "protocol/uKepCommand.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "server/uLog.h"
#include "server/uRoomsFile.h"
#include "server/uServerCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kep::test {
namespace {

using namespace kep::server;

// Gathers what the core sends to one session, just as it would go over the wire. Both ways of
// sending end in the same buffer, so the commands stay in the order they were sent. A request to
// close is ignored.
struct TBytesSink final : TSessionSink {
    TReceiveBuffer Bytes;
    void SendBytes(std::span<const uint8_t> bytes) override { Bytes.Append(bytes); }
    void SendShared(const TWireBytes& bytes) override { Bytes.Append(*bytes); }
    void RequestClose(const std::string&) override {}
};

// Makes rooms numbered from 1 to count without a gap, so that the tests can tell by the number
// alone which rooms are in a list.
std::vector<TRoomConfig> ManyRooms(int count) {
    std::vector<TRoomConfig> rooms;
    for (int id = 1; id <= count; ++id) {
        TRoomConfig room;
        room.Id = id;
        room.Name = "Room " + std::to_string(id);
        room.Description =
            std::string(100, 'd');  // full-sized records change nothing: they are fixed
        room.MaxUsers = 12;
        rooms.push_back(room);
    }
    return rooms;
}

// Drives the core directly, with no sockets: commands go in through Command, and what comes back
// is read from the sinks.
class RoomsListTest : public ::testing::Test {
protected:
    void Start(int rooms) {
        // The time handed to the core is NowMs, which stays at 1000, so no time limit can run out
        // during a test.
        Core = std::make_unique<TServerCore>(
            TCoreConfig{}, Accounts, ManyRooms(rooms), std::vector<std::string>{}, Clock,
            [this] { return NowMs; }, Work);
    }
    TSessionId Guest(const std::string& name) {
        // Every guest gets a sink of its own. The sinks are held by pointer, so the reference
        // given to the session stays good when the vector grows.
        Sinks.push_back(std::make_unique<TBytesSink>());
        const TSessionId sid = Core->OpenSession(*Sinks.back(), "127.0.0.1");
        const TLogonRequest logon{kLogonGuest, name, ""};
        Command(sid, csLogon, -1, logon.Encode());
        return sid;
    }
    void Command(TSessionId sid, uint8_t code, int32_t roomId,
                 std::span<const uint8_t> payload = {}) {
        TKepCommandHeader h;
        h.Code = code;
        // Stamps count in days, and 86400000 is the milliseconds of a day, so each command is
        // stamped one millisecond after the one before. Equal stamps would be taken for a resend
        // and not carried out.
        h.Stamp = 46000.5 + static_cast<double>(++Stamps) / 86400000.0;
        h.RoomId = roomId;
        h.PayloadLength = static_cast<uint16_t>(payload.size());
        TKepCommand command;
        command.SetHeader(h, false);
        if (!payload.empty()) command.SetPayload(payload);
        Core->ReceiveCommand(sid, command);
    }
    // The rooms lists that reached the last guest, decoded as the client engine does.
    std::vector<TRoomsList> ListsSeen() {
        std::vector<TRoomsList> lists;
        TKepCommand command;
        // Takes whole commands out of the buffer until none is left, so a second call would find
        // only what came later. Answers to the logon and the like are read and passed over.
        while (command.ReadFromStream(Sinks.back()->Bytes)) {
            if (!command.HasCode(scRoomsList)) continue;
            EXPECT_LE(command.PayloadLength(), kMaxPayload);
            lists.push_back(TRoomsList::Decode(command.PayloadBytes()));
        }
        return lists;
    }

    TTempDir Data;
    // The accounts file lies in the temporary folder, so Data must be declared, and with that
    // built, before this.
    TAccounts Accounts{Data.Path() + "/accounts.db", THashCost::Minimal};
    TManualClock Clock;
    int64_t NowMs = 1000;
    TInlineWorkRunner Work;
    std::unique_ptr<TServerCore> Core;
    std::vector<std::unique_ptr<TBytesSink>> Sinks;
    int64_t Stamps = 0;
};

TEST_F(RoomsListTest, AsManyRoomsAsAListCarriesArriveWhole) {
    // The tests here write 101 out as a number. Should the constant change, this line says so
    // before the other checks fail.
    ASSERT_EQ(TRoomsList::kMaxRooms, 101u);
    Start(101);
    const TSessionId sid = Guest("ann");
    Command(sid, csRequestRooms, -1);
    const auto lists = ListsSeen();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].Rooms.size(), 101u);
    // When every room fits, the list keeps the order of the ids.
    for (std::size_t i = 0; i < 101; ++i)
        EXPECT_EQ(lists[0].Rooms[i].Info.RoomId, static_cast<int32_t>(i + 1));
}

TEST_F(RoomsListTest, MoreRoomsThanFitSendTheBusiestAndSaySoInTheLog) {
    SetLogLevel(TLogLevel::Warning);
    Start(150);  // more than a rooms file may hold: made in code
    // Users in the last rooms, which the list would leave out in id order.
    for (int room : {150, 150, 150, 149, 149, 140}) {
        // A guest uses up two stamps, one for the logon and one for the join, so the names run g0,
        // g2, g4 and never repeat.
        const TSessionId sid = Guest("g" + std::to_string(Stamps));
        Command(sid, csJoinRoom, room);
    }
    // ann comes last on purpose: ListsSeen reads the newest sink, and hers is the one that gets
    // the list.
    const TSessionId sid = Guest("ann");
    testing::internal::CaptureStderr();
    Command(sid, csRequestRooms, -1);
    const std::string log = testing::internal::GetCapturedStderr();
    const auto lists = ListsSeen();
    ASSERT_EQ(lists.size(), 1u);
    const auto& rooms = lists[0].Rooms;
    ASSERT_EQ(rooms.size(), 101u);
    EXPECT_EQ(rooms[0].Info.RoomId, 150);
    EXPECT_EQ(rooms[0].State.UserCount, 3);
    EXPECT_EQ(rooms[1].Info.RoomId, 149);
    EXPECT_EQ(rooms[2].Info.RoomId, 140);
    EXPECT_EQ(rooms[3].Info.RoomId, 1) << "the empty rooms after, in their order";
    // 150 rooms less the 101 sent leaves 49.
    EXPECT_NE(log.find("rooms list: 49 of 150 rooms left out"), std::string::npos) << log;
}

class RoomsFileLimit : public TServerTest {};

TEST_F(RoomsFileLimit, AFileOfMoreRoomsThanAListCarriesStopsTheStart) {
    // The rooms file must be in place before the start, and an ofstream would not make a missing
    // folder. The block around the stream closes it, so that all is written before the server
    // reads the file.
    std::filesystem::create_directories(FData.Path());
    {
        std::ofstream out(FData.Path() + "/rooms.ini", std::ios::binary);
        out << FormatRooms(ManyRooms(150));
    }
    try {
        StartServer();
        // FAIL leaves the test at once, so the second half runs only if the start was refused.
        FAIL() << "started with 150 rooms";
    } catch (const ERoomsFile& e) {
        EXPECT_STREQ(e.what(), "rooms file: 150 rooms, but a rooms list carries at most 101");
    }

    // 101 is the most, and loads.
    {
        // Opening the file again empties it, so the 150 rooms are gone and only the 101 remain.
        std::ofstream out(FData.Path() + "/rooms.ini", std::ios::binary);
        out << FormatRooms(ManyRooms(101));
    }
    EXPECT_EQ(LoadOrCreateRoomsFile(FData.Path() + "/rooms.ini").size(), 101u);
}

}  // namespace
}  // namespace kep::test
