// The engine's transport: queues, the network thread's resend and confirmation rules, the
// main timer, and loss of the connection, against a real peer on 127.0.0.1.
#include "engine/uKepClientEngine.h"
#include "engine/uKepTransport.h"
#include "engine/uKepTcpThread.h"
#include "protocol/uKepCodes.h"
#include "TestPeer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kep {
namespace {

using test::TTestPeer;

// Notes the code of each command instead of handling it, so the transport tests see what reached
// the client and in which order without any room or logon logic taking part.
class TRecordingClient : public TKepClient {
public:
    using TKepClient::TKepClient;
    std::vector<uint8_t> Dispatched;
    // Zero means that no command fails.
    uint8_t ThrowOn = 0;
    TManualClock* Slow = nullptr;  // each dispatch costs this clock 5 ms

protected:
    void Dispatch(TKepCommand& command) override {
        // Noted before anything can throw, so the failing command appears in the list as well.
        Dispatched.push_back(command.Code());
        if (Slow) Slow->Advance(5);
        if (ThrowOn && command.Code() == ThrowOn) throw Exception("handler failed");
    }
};

// All commands share the same room, user and value, so a test tells them apart by code or stamp.
// The stamp is set here from the clock, and not when the command is sent.
std::unique_ptr<TKepCommand> Make(uint8_t code, TClock& clock, std::vector<uint8_t> payload = {}) {
    TCommandFields f;
    f.Code = code;
    f.RoomId = 5;
    f.UserId = 9;
    f.Value = 3;
    return NewCommand(f, payload, clock);
}

// Lets queued calls and timers run until the condition holds or the time is up.
template <typename Pred>
bool PumpUntil(Pred pred, int timeoutMs = 3000) {
    // The limit runs on real time, even where the engine has a manual clock, so a condition that
    // never comes true ends the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the time, so one that already holds returns at once without
    // running any events.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The network thread is driven pass by pass on a manual clock.
class ManualTransport : public ::testing::Test {
protected:
    // Connects but does not call StartNetwork, so no second thread runs. The thread object is only
    // a holder for Pass, which the tests call themselves.
    void SetUp() override {
        engine.SetServerPort(peer.Port());
        engine.Connect("127.0.0.1");
        ASSERT_TRUE(peer.WaitForClient());
        net = std::make_unique<TKepTcpThread>(engine.Transport(), clock);
    }
    // The seconds count from the start of the test and not from the last pass, so successive calls
    // need rising values.
    void PassAt(double seconds) {
        clock.Set(start + SecondsSpan(seconds));
        net->Pass();
    }

    // The order of the members matters: the clock has to exist before the start time is read and
    // the engine is built on it, and the thread object goes first because it works on the engine's
    // transport.
    TManualClock clock;
    const TDateTime start = clock.Now();
    TTestPeer peer;
    TRecordingClient engine{nullptr, clock};
    std::unique_ptr<TKepTcpThread> net;
};

TEST_F(ManualTransport, UnconfirmedCommandIsSentElevenTimesThenDropped) {
    auto command = Make(csSendCaption, clock, {1, 2, 3});
    engine.Transport().QueueOutgoing(std::move(command));
    PassAt(0);
    ASSERT_TRUE(peer.WaitForCommands(1));

    double last = 0;
    for (std::size_t resend = 1; resend <= 10; ++resend) {
        // 6.5 s after the last send nothing may go out, 7.01 s after it the command is due. The
        // count below would be one too high if the early pass had sent it.
        PassAt(last + 6.5);
        PassAt(last + 7.01);
        last += 7.01;
        ASSERT_TRUE(peer.WaitForCommands(resend + 1)) << "resend " << resend;
        EXPECT_EQ(peer.CommandCount(), resend + 1) << "resend " << resend;
    }
    const auto sent = peer.Commands();
    for (const auto& r : sent) EXPECT_EQ(r.Bytes, sent.front().Bytes);  // same stamp
    EXPECT_TRUE(engine.ErrorLog().empty());
    // Eleven sends are out, but the command is given up only when its last wait is over, so it is
    // still pending here.
    EXPECT_EQ(net->PendingCount(), 1u);

    PassAt(last + 6.5);
    EXPECT_EQ(net->PendingCount(), 1u);
    // Ten resends end at 70.1 s, and one more wait of 7.01 s gives 77.11 s.
    PassAt(last + 7.01);  // about 77 s after the first send
    EXPECT_EQ(net->PendingCount(), 0u);
    const auto log = engine.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].ends_with(": no confirmation on cmd:[14]")) << log[0];
    EXPECT_TRUE(log[0].starts_with("[E] ")) << log[0];

    PassAt(last + 30);
    // Long after the drop, a twelfth send must not turn up.
    EXPECT_FALSE(peer.WaitForCommands(12, 200));
}

TEST_F(ManualTransport, ConfirmationRemovesOnlyTheCommandItNames) {
    auto older = Make(csJoinRoom, clock);
    auto newer = Make(csLeaveRoom, clock);
    const double newerStamp = newer->Stamp();
    ASSERT_NE(older->Stamp(), newerStamp);
    engine.Transport().QueueOutgoing(std::move(older));
    engine.Transport().QueueOutgoing(std::move(newer));
    PassAt(0);  // older
    // A pass sends one new command, so the two get ages one second apart.
    PassAt(1);  // newer
    ASSERT_TRUE(peer.WaitForCommands(2));

    // The newer one is confirmed first, which shows that the stamp decides and not the place in
    // the list.
    peer.Confirm(newerStamp);
    PassAt(2);
    EXPECT_EQ(engine.Transport().LastConfirmedStamp.Get(), newerStamp);
    EXPECT_EQ(net->PendingCount(), 1u);
    EXPECT_EQ(engine.Transport().IncomingCount(), 0u);  // confirmations are never passed on

    PassAt(7.01);  // the older one is due
    ASSERT_TRUE(peer.WaitForCommands(3));
    PassAt(8.02);  // the newer one would have been due
    // The older command went out at 0 and 7.01 s, so it is due again by 14.02 s. The newer one,
    // had it stayed, would have been sent at 8.02 s.
    PassAt(14.02);
    // Four sends in all: older, newer, and the older twice more.
    ASSERT_TRUE(peer.WaitForCommands(4));
    EXPECT_FALSE(peer.WaitForCommands(5, 150));
    const auto sent = peer.Commands();
    EXPECT_EQ(sent[1].Header.Code, 0u + csLeaveRoom);
    for (std::size_t i : {0, 2, 3}) EXPECT_EQ(sent[i].Header.Code, 0u + csJoinRoom) << "send " << i;
}

TEST_F(ManualTransport, ConfirmationsThatMatchNothingChangeNothing) {
    auto command = Make(csRequestRooms, clock);
    const double stamp = command->Stamp();
    engine.Transport().QueueOutgoing(std::move(command));
    PassAt(0);
    ASSERT_TRUE(peer.WaitForCommands(1));

    // Stamps count in days, so this one is a whole day off and matches nothing.
    peer.Confirm(stamp + 1.0);
    PassAt(1);
    EXPECT_EQ(net->PendingCount(), 1u);
    EXPECT_EQ(engine.Transport().LastConfirmedStamp.Get(), 0.0);
    // An unmatched confirmation is swallowed too; it never reaches the queue for the client.
    EXPECT_EQ(engine.Transport().IncomingCount(), 0u);

    // Code byte 0x81 is not a confirmation, even when it names a pending stamp.
    TKepCommandHeader h;
    h.Code = 0x81;
    h.ConfirmedStamp = stamp;
    peer.SendCommand(h);
    PassAt(2);
    EXPECT_EQ(net->PendingCount(), 1u);
    // It is passed on like any other command, with its code byte unchanged.
    ASSERT_EQ(engine.Transport().IncomingCount(), 1u);
    EXPECT_EQ(engine.Transport().PullIncoming()->Code(), 0x81);
}

TEST_F(ManualTransport, NothingIsSentOrAgedWhileStopIsRequested) {
    auto first = Make(csRequestRooms, clock);
    engine.Transport().QueueOutgoing(std::move(first));
    PassAt(0);
    ASSERT_TRUE(peer.WaitForCommands(1));

    engine.Transport().QueueOutgoing(Make(csJoinRoom, clock));
    engine.Transport().QueueOutgoing(Make(csRequestRoomUsers, clock));
    engine.Transport().QueueOutgoing(Make(csLeaveRoom, clock));
    engine.SetStopRequested(true);
    // The clock moves on while the engine is stopped. These passes use up the time without adding
    // it to the age of the pending command.
    PassAt(1);
    PassAt(4);
    PassAt(8);
    EXPECT_FALSE(peer.WaitForCommands(2, 150));
    EXPECT_EQ(engine.Transport().OutgoingCount(), 3u);

    engine.SetStopRequested(false);
    // One new command per pass, in queue order; the pending one aged only 1 s of the 9.
    const uint8_t order[] = {csJoinRoom, csRequestRoomUsers, csLeaveRoom};
    for (std::size_t i = 0; i < 3; ++i) {
        // The passes are a thousandth of a second apart, so the three new commands go out while
        // the pending one hardly ages.
        PassAt(9 + 0.001 * static_cast<double>(i));
        ASSERT_TRUE(peer.WaitForCommands(2 + i));
        EXPECT_EQ(peer.Commands().back().Header.Code, order[i]);
    }
    EXPECT_EQ(peer.CommandCount(), 4u) << "the first command must not have been resent yet";
    // The first command aged 1 s from 8 to 9 and 6.01 s since, 7.01 s in all. The three sent from
    // 9 s on are only about 6 s old, so just one resend follows.
    PassAt(15.01);  // 7 s of running time since it was sent
    ASSERT_TRUE(peer.WaitForCommands(5));
    EXPECT_EQ(peer.Commands().back().Header.Code, 0u + csRequestRooms);
}

TEST_F(ManualTransport, BurstIsTakenOnePerPassAndDispatchedInOneTurn) {
    std::vector<uint8_t> burst;
    for (uint8_t code : {scRoomsList, scUserEntered, scUserLeft}) {
        TKepCommand c;
        TKepCommandHeader h;
        h.Code = code;
        h.PayloadLength = 3;
        c.SetHeader(h, false);
        const uint8_t payload[] = {code, code, code};
        c.SetPayload(payload);
        auto bytes = c.ToBytes();
        burst.insert(burst.end(), bytes.begin(), bytes.end());
    }
    // The three commands arrive as one block of bytes, so the passes below have to find the
    // borders between them.
    peer.Send(burst);
    for (std::size_t i = 1; i <= 3; ++i) {
        PassAt(static_cast<double>(i));
        EXPECT_EQ(engine.Transport().IncomingCount(), i);
    }
    // A fourth pass finds nothing more and must not repeat a command.
    PassAt(4);
    EXPECT_EQ(engine.Transport().IncomingCount(), 3u);

    engine.ThrowOn = scUserEntered;  // a failing handler stops neither the turn nor the timer
    engine.tmMainTimer();
    EXPECT_TRUE(engine.tmMain().isActive());
    // All three were handled in the order of arrival, although the handler of the middle one
    // threw.
    EXPECT_EQ(engine.Dispatched, (std::vector<uint8_t>{scRoomsList, scUserEntered, scUserLeft}));
    engine.tmMain().stop();
}

TEST_F(ManualTransport, LongQueueIsDrainedWithinEachTurnsBudget) {
    // Put straight into the incoming queue, without the peer or a pass.
    for (int i = 0; i < 40; ++i) engine.Transport().QueueIncoming(Make(scServerText, clock));
    engine.Slow = &clock;  // 5 ms each: past the budget after one, so one a turn
    for (std::size_t turn = 1; turn <= 3; ++turn) {
        engine.HandleWaiting();
        EXPECT_EQ(engine.Dispatched.size(), turn);
    }
    // With the manual clock standing still no time is used up, so the remaining 37 fit into one
    // turn.
    engine.Slow = nullptr;  // quick ones: all that wait, in one turn
    engine.HandleWaiting();
    EXPECT_EQ(engine.Transport().IncomingCount(), 0u);
    EXPECT_EQ(engine.Dispatched.size(), 40u);
}

TEST_F(ManualTransport, CommandsOfOneMillisecondGetTheirOwnStampsAndAreBothConfirmed) {
    // The clock stands still: both are made in the same millisecond.
    auto first = Make(csChatMessage, clock);
    auto second = Make(csChatMessage, clock);
    const TDateTime firstStamp = first->Stamp();
    const TDateTime secondStamp = second->Stamp();
    // A confirmation finds its command by the stamp alone, so two equal stamps could not be told
    // apart.
    EXPECT_NE(firstStamp, secondStamp);
    EXPECT_DOUBLE_EQ(clock.Now(), start);  // nobody waited for the clock
    engine.Transport().QueueOutgoing(std::move(first));
    engine.Transport().QueueOutgoing(std::move(second));
    PassAt(0);
    // Two passes at the same moment, because each takes one new command from the queue.
    PassAt(0);
    ASSERT_TRUE(peer.WaitForCommands(2));
    EXPECT_EQ(net->PendingCount(), 2u);

    // The first is lost: its resend carries the very stamp it was made with.
    peer.Confirm(secondStamp);
    PassAt(0.5);
    EXPECT_EQ(engine.Transport().LastConfirmedStamp.Get(), secondStamp);
    EXPECT_EQ(net->PendingCount(), 1u);
    // The first command went out at 0, so at 7.5 s it is over the 7 s. The second one is confirmed
    // and stays quiet.
    PassAt(7.5);
    ASSERT_TRUE(peer.WaitForCommands(3));
    const auto sent = peer.Commands();
    // The bytes are equal as a whole, stamp included, which is what lets a late confirmation of
    // the first send still match.
    EXPECT_EQ(sent[2].Bytes, sent[0].Bytes);
    peer.Confirm(firstStamp);
    PassAt(8);
    EXPECT_EQ(engine.Transport().LastConfirmedStamp.Get(), firstStamp);
    EXPECT_EQ(net->PendingCount(), 0u);
}

TEST_F(ManualTransport, PartialCommandWaitsForItsLastByte) {
    TKepCommand c;
    TKepCommandHeader h;
    h.Code = scServerText;
    h.PayloadLength = 100;
    c.SetHeader(h, false);
    std::vector<uint8_t> payload(100);
    // Each byte equals its index, so a piece that is lost, doubled or out of place shows in the
    // comparison.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i);
    c.SetPayload(payload);
    const auto bytes = c.ToBytes();
    const std::vector<uint8_t> all(bytes.begin(), bytes.end());

    peer.Send(std::span(all).first(20));  // half a header
    PassAt(1);
    // The pieces end at bytes 20 and 119. What has arrived must be kept from pass to pass, and
    // nothing may be queued until the payload is complete.
    peer.Send(std::span(all).subspan(20, 119 - 20));
    PassAt(2);
    EXPECT_EQ(engine.Transport().IncomingCount(), 0u);
    peer.Send(std::span(all).subspan(119));
    PassAt(3);
    ASSERT_EQ(engine.Transport().IncomingCount(), 1u);
    auto got = engine.Transport().PullIncoming();
    ASSERT_EQ(got->PayloadLength(), 100u);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), got->Payload()));
}

TEST_F(ManualTransport, ReconnectStartsAFreshStreamAfterAHalfReceivedCommand) {
    // Each command is filled with one byte value, so the payload shows which connection it came
    // from.
    const auto bytes = [](uint8_t fill) {
        TKepCommand c;
        TKepCommandHeader h;
        h.Code = scServerText;
        h.PayloadLength = 40;
        c.SetHeader(h, false);
        const std::vector<uint8_t> payload(40, fill);
        c.SetPayload(payload);
        const auto b = c.ToBytes();
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    const std::vector<uint8_t> first = bytes(0xAA);
    // The header and 10 of 40 payload bytes. If these were kept, the first 30 bytes of the next
    // connection would be taken as the rest of this command.
    peer.Send(std::span(first).first(kHeaderSize + 10));
    PassAt(1);
    EXPECT_EQ(engine.Transport().IncomingCount(), 0u);

    engine.Connect("127.0.0.1");
    engine.SetStopRequested(false);  // as StartNetwork does after a connect
    ASSERT_TRUE(peer.WaitForConnection(2));
    peer.Send(bytes(0x55));
    // How many passes the change of connection takes is left open; up to 20 are tried, and the
    // loop ends with the first command.
    for (int pass = 0; pass < 20 && engine.Transport().IncomingCount() == 0; ++pass)
        PassAt(2 + pass);
    ASSERT_EQ(engine.Transport().IncomingCount(), 1u);
    auto got = engine.Transport().PullIncoming();
    EXPECT_EQ(got->Code(), 0u + scServerText);
    ASSERT_EQ(got->PayloadLength(), 40u);
    EXPECT_EQ(got->Payload()[0], 0x55);
    // The last byte is checked along with the first, since a mixture of both streams could get one
    // of them right.
    EXPECT_EQ(got->Payload()[39], 0x55);
}

TEST(Transport, IsQueuedComparesTheWholeCodeByte) {
    TManualClock clock;
    TKepClient engine(nullptr, clock);
    engine.Transport().QueueOutgoing(Make(csJoinRoom, clock));
    engine.Transport().QueueOutgoing(Make(0x80 | csLeaveRoom, clock));
    EXPECT_TRUE(engine.Transport().IsQueued(csJoinRoom));
    // The queued command has the top bit set, so its code is a different one and the plain code is
    // not found.
    EXPECT_FALSE(engine.Transport().IsQueued(csLeaveRoom));
    EXPECT_FALSE(engine.Transport().IsQueued(csSendCaption));
    EXPECT_EQ(engine.Transport().PullOutgoing()->Code(), 0u + csJoinRoom);  // first in, first out
    engine.Transport().ClearOutgoing();
    EXPECT_EQ(engine.Transport().OutgoingCount(), 0u);
    EXPECT_FALSE(engine.Transport().IsQueued(0x80 | csLeaveRoom));
}

TEST(Transport, ConnectAppliesTheTimeoutsOfTheSettingsFile) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("zumvo-transport-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto ini = (dir / "kep.ini").string();
    {
        std::ofstream f(ini, std::ios::binary);
        // The keys differ in case and in the blanks around the equals sign, and the lines end in
        // CR LF. All of this must be read alike.
        f << "[tcp_params]\r\nRead_Timeout = 1500\r\nconnect_timeout=2500\r\n";
    }
    TTestPeer peer;
    TKepClient engine;
    engine.LoadSettings((dir / "missing.ini").string());
    // Without a file the settings stay at their defaults, -1 for reading and 0 for connecting.
    EXPECT_EQ(engine.ReadTimeout(), -1);
    EXPECT_EQ(engine.ConnectTimeout(), 0);

    engine.LoadSettings(ini);
    engine.SetServerHost("127.0.0.1");
    engine.SetServerPort(peer.Port());
    engine.Connect();
    // Kept so that the second Connect can be seen to close this client and put another in its
    // place.
    auto first = engine.Transport().Tcp();
    EXPECT_EQ(first->ReadTimeout, 1500);
    EXPECT_EQ(first->ConnectTimeout, 2500);
    EXPECT_EQ(first->Host, "127.0.0.1");
    EXPECT_TRUE(engine.IsConnected());

    engine.Connect("127.0.0.1");  // a fresh client each time
    EXPECT_NE(engine.Transport().Tcp(), first);
    EXPECT_FALSE(first->Connected());
    EXPECT_EQ(engine.Transport().Tcp()->ReadTimeout, 1500);
    std::filesystem::remove_all(dir);
}

TEST(Transport, ErrorLineCarriesTimeAndText) {
    TKepClient engine;
    engine.AddErrorLine("boom");
    const auto log = engine.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    // "[E] <time>: boom", the time not blank at either end. (No <regex> here: GCC 12 with
    // the sanitizers sees a false maybe-uninitialized inside it at -O2.)
    const std::string& line = log[0];
    ASSERT_TRUE(line.starts_with("[E] ") && line.ends_with(": boom")) << line;
    // Cuts off the 4 characters of "[E] " in front and the 6 of ": boom" at the end: "[E] 12:30:
    // boom" has 15, which leaves the 5 of "12:30".
    const std::string time = line.substr(4, line.size() - 4 - 6);
    EXPECT_FALSE(time.empty()) << line;
    EXPECT_TRUE(!std::isspace(static_cast<unsigned char>(time.front())) &&
                !std::isspace(static_cast<unsigned char>(time.back())))
        << line;
}

// The real network thread and clock.
class LiveTransport : public ::testing::Test {
protected:
    // The handler is set before the connection is made, so no loss can slip by uncounted. It also
    // notes its thread, because the loss may be noticed on the network thread but has to be
    // reported on the test's own.
    void SetUp() override {
        engine.SetServerPort(peer.Port());
        engine.OnDisconnected = [this](TKepClient*) {
            ++disconnects;
            disconnectThread = std::this_thread::get_id();
        };
        engine.Connect("127.0.0.1");
        ASSERT_TRUE(peer.WaitForClient());
        engine.StartNetwork();
    }
    // Looks for a part of a line, since each line also carries a time that a test cannot know.
    bool LogHas(const std::string& text) {
        for (const auto& line : engine.ErrorLog())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    TTestPeer peer;
    TRecordingClient engine;
    int disconnects = 0;
    std::thread::id disconnectThread;
};

// A hostile or busy server: chat-sized commands from a thread of their own, as fast as the
// socket takes them or at a given rate, until the connection goes or the count is sent.
class TSender {
public:
    // The thread starts while the object is being built. The counters and the stop flag are
    // declared before it, so they are ready when it first reads them.
    TSender(TTestPeer& peer, int count, int intervalMs)
        : FThread([this, &peer, count, intervalMs] {
              TKepCommandHeader h;
              h.Code = scChatMessage;
              const std::vector<uint8_t> payload(200, 'x');
              try {
                  for (int i = 0; i < count && !FStop.load(); ++i) {
                      peer.SendCommand(h, payload);
                      Sent.fetch_add(1);
                      if (intervalMs > 0)
                          std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
                  }
              } catch (const std::exception&) {
                  // The client closed the connection.
              }
              // Set after a full count as well as after a closed connection, so waiting for it
              // covers both.
              Done.store(true);
          }) {}
    // The thread uses this object and the peer, so it has to end before either goes away.
    ~TSender() {
        FStop.store(true);
        FThread.join();
    }
    std::atomic<int> Sent{0};
    std::atomic<bool> Done{false};

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

TEST_F(LiveTransport, FloodIsBoundedReportedAndClosed) {
    constexpr std::size_t kMaxCount = 1000;
    // This bound is reached first: some 630 commands fill it, well short of the 1000 allowed by
    // count.
    constexpr std::size_t kMaxBytes = 150 * 1024;  // about 630 chat commands
    engine.Transport().SetIncomingLimits(kMaxCount, kMaxBytes);
    engine.tmMain().stop();  // no tick: the window is busy elsewhere
    TSender flood(peer, 1 << 30, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop sleeps without running Qt events, so nothing is taken from the queue and it can
    // only grow until the error text appears.
    while (engine.ErrorText().empty() && std::chrono::steady_clock::now() < end) {
        EXPECT_LE(engine.Transport().IncomingBytes(), kMaxBytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(engine.ErrorText().find(TKepTransport::kIncomingOverflowText), std::string::npos);
    EXPECT_LE(engine.Transport().IncomingBytes(), kMaxBytes);
    EXPECT_LE(engine.Transport().IncomingCount(), kMaxCount);
    // With more than 500 commands waiting, the overflow was not declared early.
    EXPECT_GT(engine.Transport().IncomingCount(), 500u) << "nothing dropped before the bound";

    std::vector<std::string> shown;
    engine.OnChatMessage = [&](TKepClient*, uint8_t, int32_t, const std::string&,
                               const std::string& text, TKepMessage*) { shown.push_back(text); };
    // The timer's handler is called by hand and turns the noted error into the visible result: one
    // disconnect, one log entry and one chat line.
    engine.tmMainTimer();
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(engine.IsConnected());
    // The waiting commands are thrown away with the connection.
    EXPECT_EQ(engine.Transport().IncomingCount(), 0u);
    EXPECT_TRUE(LogHas(TKepTransport::kIncomingOverflowText));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with(std::string("[E] ") + TKepTransport::kIncomingOverflowText))
        << shown[0];
    // The sender ends only when its send fails, since its count of about a billion is out of
    // reach.
    EXPECT_TRUE(PumpUntil([&] { return flood.Done.load(); }, 5000)) << "the peer sees the close";
}

TEST_F(LiveTransport, BusyRoomOfAHundredCommandsASecondIsFollowed) {
    constexpr int kCount = 200;
    // 200 commands at 10 ms each take at least two seconds.
    TSender room(peer, kCount, 10);
    std::size_t longest = 0;
    const bool all = PumpUntil(
        [&] {
            // The longest queue is sampled each time the condition is tested, between two rounds
            // of events.
            longest = std::max(longest, engine.Transport().IncomingCount());
            return engine.Dispatched.size() == kCount;
        },
        10000);
    ASSERT_TRUE(all) << engine.Dispatched.size() << " of " << kCount;
    // One a tick would leave well over a hundred waiting by the end.
    EXPECT_LT(longest, 40u);
    EXPECT_TRUE(engine.ErrorLog().empty());
}

TEST_F(LiveTransport, ArrivalsAreHandledWithoutTheMainTimer) {
    engine.tmMain().stop();  // only the network thread's announcement can bring them in
    TKepCommandHeader h;
    h.Code = scServerText;
    peer.SendCommand(h);
    peer.SendCommand(h);
    ASSERT_TRUE(PumpUntil([&] { return engine.Dispatched.size() == 2; }));
    // Handling the arrivals did not start the timer again, so it cannot have helped.
    EXPECT_FALSE(engine.tmMain().isActive());
}

TEST_F(LiveTransport, QueuedCommandsGoOutBackToBackAndAreConfirmed) {
    peer.SetAutoConfirm(true);
    // Three at once, in the same millisecond: three stamps, three confirmations.
    std::vector<TDateTime> stamps;
    for (int i = 0; i < 3; ++i) {
        auto c = Make(csChatMessage, engine.Clock());
        stamps.push_back(c->Stamp());
        engine.Transport().QueueOutgoing(std::move(c));
    }
    EXPECT_LT(stamps[0], stamps[1]);
    // The stamps rise strictly even within one millisecond, so they also give the order in which
    // the commands were made.
    EXPECT_LT(stamps[1], stamps[2]);
    ASSERT_TRUE(peer.WaitForCommands(3));
    // The last stamp is the one to wait for, as the commands go out and are confirmed in order.
    ASSERT_TRUE(
        PumpUntil([&] { return engine.Transport().LastConfirmedStamp.Get() == stamps[2]; }));
    const auto sent = peer.Commands();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sent[i].Header.Stamp, stamps[i]) << i;
}

TEST_F(LiveTransport, ThreadIsNamedAndReleasedByTheNextTick) {
    peer.SetAutoConfirm(true);
    engine.Transport().QueueOutgoing(Make(csRequestRooms, engine.Clock()));
    // A confirmation proves that the thread is running before its name is looked up.
    ASSERT_TRUE(PumpUntil([&] { return engine.Transport().LastConfirmedStamp.Get() != 0.0; }));

    bool named = false;
    // Linux lists the threads of a process here, each with its name in "comm". It keeps 15
    // characters of a name, exactly the length compared below.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named = named || name == "kep_client_tcp_";
    }
    EXPECT_TRUE(named);

    engine.StopNetwork();
    // Stopping only asks the thread to end; the next tick lets go of it and, with nothing left to
    // serve, stops the timer too.
    engine.tmMainTimer();
    EXPECT_EQ(engine.NetworkThread(), nullptr);
    EXPECT_FALSE(engine.tmMain().isActive());
    // After the release a new start has to give a fresh thread and a running timer.
    engine.StartNetwork();
    EXPECT_NE(engine.NetworkThread(), nullptr);
    EXPECT_TRUE(engine.tmMain().isActive());
}

TEST_F(LiveTransport, PeerClosingIsReportedOnceOnTheGuiThread) {
    peer.CloseGracefully();
    ASSERT_TRUE(PumpUntil([&] { return disconnects > 0; }));
    // The handler ran on the thread that pumps the events, so it may touch windows.
    EXPECT_EQ(disconnectThread, std::this_thread::get_id());
    EXPECT_FALSE(engine.IsConnected());
    EXPECT_FALSE(engine.LoggedOn());
    // Both times may be equal when the peer closes at once.
    EXPECT_GE(engine.DisconnectedAt(), engine.ConnectedAt());
    PumpUntil([&] { return engine.NetworkThread() == nullptr; });
    EXPECT_EQ(engine.NetworkThread(), nullptr);
    // Checked again after the thread is gone, because its end must not report the loss a second
    // time.
    EXPECT_EQ(disconnects, 1);
}

TEST_F(LiveTransport, PeerResetIsReportedOnceWhicheverPathSeesItFirst) {
    // A command that gets through shows that the connection was in use before the reset.
    engine.Transport().QueueOutgoing(Make(csRequestRooms, engine.Clock()));
    ASSERT_TRUE(peer.WaitForCommands(1));
    peer.Reset();
    ASSERT_TRUE(PumpUntil([&] { return disconnects > 0; }));
    EXPECT_EQ(disconnectThread, std::this_thread::get_id());
    // The condition never holds, so this runs events for the full 300 ms and gives a second report
    // the chance to appear.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(engine.IsConnected());

    // The reset's text, whether the timer took it or not, is logged and does not follow
    // into the next connection.
    engine.Connect("127.0.0.1");
    // The new connection starts without an error text, while the log keeps the old one.
    EXPECT_TRUE(engine.ErrorText().empty());
    EXPECT_TRUE(LogHas("Connection reset by peer"));
    EXPECT_TRUE(engine.IsConnected());
}

TEST_F(LiveTransport, OwnDisconnectClosesOnceAndStopsTheThread) {
    engine.Disconnect();
    // The event comes within the call itself; no events were run in between.
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(engine.IsConnected());
    // The thread object is still there after the call, only told to end. It is released by the
    // tick below.
    ASSERT_NE(engine.NetworkThread(), nullptr);
    EXPECT_TRUE(engine.NetworkThread()->Terminated());
    EXPECT_TRUE(engine.tmMain().isActive());  // so the next tick releases the thread
    engine.tmMainTimer();
    EXPECT_EQ(engine.NetworkThread(), nullptr);
    engine.Disconnect();  // nothing left to close
    // A second Disconnect finds no connection, so the handler is not called again.
    EXPECT_EQ(disconnects, 1);
}

}  // namespace
}  // namespace kep
