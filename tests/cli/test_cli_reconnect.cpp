// The terminal session after a lost connection, against the test peer: it says so, tries
// again with the same name and goes back into the room; a refusal ends the run as a lost
// connection, :quit during the wait ends it at once, and auto_reconnect=0 ends it as before.
#include "cli/uCliConsole.h"
#include "cli/uCliSession.h"
#include "LogonAnswers.h"
#include "TestPeer.h"
#include "TestWebServer.h"

#include "engine/uKepClientEngine.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "storage/uUserProfile.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace kep::test {
namespace {

// Keeps the printed lines in memory and drops the drawings, so a test can search what the session
// said and show it all when a check fails.
class TLinesConsole : public cli::TCliConsole {
public:
    void PrintLine(const std::string& line) override { Lines.push_back(line); }
    void PrintDrawing(const std::string&) override {}
    void Start() override {}
    // Searches every line since the start, case included: "reconnecting in 1 s" does not count as
    // "Reconnected". Nothing clears the lines, so a text once said stays said.
    bool Said(const std::string& text) const {
        for (const auto& l : Lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string All() const {
        std::string all;
        for (const auto& l : Lines) all += "  " + l + "\n";
        return all;
    }
    std::vector<std::string> Lines;
};

class CliReconnect : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name make the folder's name, so tests running side by side do not
        // share one.
        folder = std::filesystem::temp_directory_path() /
                 ("zumvo-cli-reconnect-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "store");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        profile = std::make_unique<TUserProfile>((folder / "store").string() + "/");
        // The list names the port the peer really got, and the profile is then pointed at this
        // page, so the session finds the peer by the ordinary way through a server list.
        web.Serve(
            "/hostsa.txt",
            "127.0.0.1:" + std::to_string(peer.Port()) + "\r\nclient_ver=1.5\r\nserver_ver=1.0\r\n",
            "text/plain");
        profile->ServerListUrl = web.Url("/hostsa.txt");
        peer.SetAutoConfirm(true);
        // Plays the game server: it answers a logon, a request for rooms and a join, and notes
        // names and rooms for the tests to compare.
        peer.OnCommand = [this](TTestPeer& p, const TReceived& r) {
            TKepCommandHeader h;
            if (r.Header.Code == csLogon) {
                const TLogonRequest request = LogonRequestOf(r);
                {
                    std::lock_guard lock(peerLock);
                    names.push_back(request.UserName);
                }
                // With refuse off the text is empty and the normal reply follows; a refused logon
                // must return here, or the client would get a logon reply as well.
                if (RefuseOrIgnore(p, refuse ? std::string("You are banned") : std::string(),
                                   false))
                    return;
                h.Code = scLogonReply;
                p.SendCommand(h, LogonReplyFor(request, "").Encode());
            } else if (r.Header.Code == csRequestRooms) {
                TRoomsList list;
                // Two rooms, so RoomCount() == 2 tells that the list has arrived, and ":join 2"
                // means the second entry, id 102.
                for (const int32_t id : {101, 102}) {
                    TRoomsList::TEntry e;
                    e.Info.RoomId = id;
                    e.Info.Name = "Room " + std::to_string(id);
                    e.Info.MaxUsers = 10;
                    list.Rooms.push_back(e);
                }
                h.Code = scRoomsList;
                p.SendCommand(h, list.Encode());
            } else if (r.Header.Code == csJoinRoom) {
                {
                    std::lock_guard lock(peerLock);
                    joined.push_back(r.Header.RoomId);
                }
                TUserRecord me;
                me.UserId = 7;
                me.UserName = "ann";
                h.Code = scUserEntered;
                // The room is taken from the request, so the client ends up in whichever room it
                // asked for.
                h.RoomId = r.Header.RoomId;
                h.UserId = 7;
                p.SendCommand(h, me.Encode());
            }
        };
        engine = std::make_unique<TKepClient>(profile.get());
        options.Guest = true;
        options.Plain = true;
        options.UserName = "ann";
        // The session is given the engine, profile and console, and the engine the profile's
        // pointer, so they are built in this order.
        session = std::make_unique<cli::TCliSession>(*engine, *profile, options, console);
        session->OnFinished = [this](int code) { finished = code; };
    }
    void TearDown() override {
        // The users go before what they use: first the session, then the engine, and the folder
        // once both are gone.
        session.reset();
        engine.reset();
        std::filesystem::remove_all(folder);
    }

    // Logged on and in room 102, then the peer cuts the connection.
    void InTheRoomThenLost() {
        // A failed ASSERT leaves this helper only, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(session->Start(""));
        // qWaitFor runs the event loop while it waits; a plain sleep would stop the engine's Qt
        // events from being handled.
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine->RoomCount() == 2; }, 5000))
            << console.All();
        session->HandleLine(":join 2");
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine->CurrentRoomId() == 102; }, 5000))
            << console.All();
        peer.CloseGracefully();
        // Once this line is out, the session is in the one-second wait before its first new try.
        // The tests act within that second.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return console.Said("Connection lost; reconnecting in 1 s"); }, 5000))
            << console.All();
    }

    std::filesystem::path folder;
    TTestPeer peer;
    TTestWebServer web;
    // The peer's callback fills the two lists and the test body reads them; both hold this lock.
    std::mutex peerLock;
    std::vector<std::string> names;  // under peerLock
    std::vector<int32_t> joined;  // under peerLock
    std::atomic<bool> refuse{false};
    std::unique_ptr<TUserProfile> profile;
    std::unique_ptr<TKepClient> engine;
    cli::TCliOptions options;
    TLinesConsole console;
    std::unique_ptr<cli::TCliSession> session;
    // -1 means still running; the tests wait for a code of 0 or more.
    int finished = -1;
};

TEST_F(CliReconnect, LogsOnAgainUnderTheSameNameAndGoesBackIntoTheRoom) {
    ASSERT_NO_FATAL_FAILURE(InTheRoomThenLost());
    // The room alone would prove little, as it was 102 before the loss too, so the message is
    // required with it.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return console.Said("Reconnected") && engine->CurrentRoomId() == 102; }, 10000))
        << console.All();
    EXPECT_EQ(finished, -1);
    std::lock_guard lock(peerLock);
    // The peer's own record: two logons as "ann" and two joins of 102, one before the loss and one
    // after it.
    EXPECT_EQ(names, (std::vector<std::string>{"ann", "ann"}));
    EXPECT_EQ(joined, (std::vector<int32_t>{102, 102}));
}

TEST_F(CliReconnect, ARefusalEndsTheRunAsALostConnection) {
    ASSERT_NO_FATAL_FAILURE(InTheRoomThenLost());
    // Set only after the loss, so the first logon succeeded and the next one is turned down.
    refuse = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished >= 0; }, 10000)) << console.All();
    EXPECT_EQ(finished, cli::ecConnectionLost);
    EXPECT_TRUE(console.Said("Could not log on again: You are banned")) << console.All();
}

TEST_F(CliReconnect, QuitDuringTheWaitEndsAtOnceAndTriesNothing) {
    ASSERT_NO_FATAL_FAILURE(InTheRoomThenLost());
    session->HandleLine(":quit");
    // Checked without running the event loop in between: the code must be set by the time
    // HandleLine returns.
    EXPECT_EQ(finished, cli::ecOk);
    // Past the first try's time nothing has connected.
    EXPECT_FALSE(peer.WaitForConnection(2, 1500));
}

TEST_F(CliReconnect, WithReconnectingOffTheLossEndsTheRun) {
    // SetUp has already built the session, so this shows that the setting counts even when changed
    // between construction and Start.
    profile->AutoReconnect = false;
    ASSERT_TRUE(session->Start(""));
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine->RoomCount() == 2; }, 5000))
        << console.All();
    peer.CloseGracefully();
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished >= 0; }, 5000)) << console.All();
    EXPECT_EQ(finished, cli::ecConnectionLost);
    EXPECT_TRUE(console.Said("The connection to the game server was lost.")) << console.All();
}

}  // namespace
}  // namespace kep::test
