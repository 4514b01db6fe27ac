// What clients cannot do to the server: resend, send garbage, never log on, idle, hog
// connections, or stop reading.
#include "TServerFixture.h"
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepCodes.h"

#include <gtest/gtest.h>

#include <random>

namespace kep::test {
namespace {

class RobustnessTest : public TServerTest {};

TEST_F(RobustnessTest, DuplicateStampIsConfirmedTwiceAndCarriedOutOnce) {
    StartServer();
    auto ann = Guest("Ann");
    auto bob = Guest("Bob");
    const TChatMessageRecord line{"Ann", "", "only once"};
    const std::vector<uint8_t> payload = line.Encode();
    // The very same double goes out twice, so the server sees equal stamps and can tell the second
    // command for a resend.
    const double stamp = 46001.123456789;
    ann->SendWithStamp(stamp, csChatMessage, 1, 0, 0, payload);
    ann->SendWithStamp(stamp, csChatMessage, 1, 0, 0, payload);  // a resend
    ASSERT_TRUE(bob->WaitForChat("only once"));
    ann->Pump(300);
    bob->Pump(300);
    // The resend is confirmed as well, since a client that missed the first confirmation would
    // otherwise never get one. Both clients were pumped for 300 ms first, so that late
    // confirmations and a second chat line had time to arrive.
    EXPECT_EQ(ann->ConfirmationsFor(stamp), 2u);
    EXPECT_FALSE(bob->WaitForChat("only once", 100)) << "carried out twice";
}

TEST_F(RobustnessTest, GarbageNeitherCrashesNorStallsOthers) {
    // The limits are raised far above what the loops below send, so that the rate limit does not
    // stop the garbage before it reaches the handlers.
    FOptions.Net.Connection.CommandsPerSecond = 1e6;
    FOptions.Net.Connection.Burst = 1e6;
    AddMember("alice", "secret1");
    StartServer();
    auto ann = Guest("Ann");
    // A fixed seed lets a failing run be repeated with the same build. Another compiler may
    // evaluate the random() calls among the arguments of one Send in another order and so get
    // other commands.
    std::mt19937 random(99);
    for (int attacker = 0; attacker < 4; ++attacker) {
        auto evil = Connect();
        // Numbers 1 and 3 log on as guests, 0 and 2 do not, so the garbage arrives both before and
        // after a logon.
        if (attacker % 2) evil->Logon("Evil" + std::to_string(attacker), "", kLogonGuest);
        for (int i = 0; i < 400; ++i) {
            // Well-framed commands with any code and random payloads, so they get past the
            // framing into the handlers; and now and then raw noise.
            std::vector<uint8_t> payload(random() % 700);
            for (auto& b : payload) b = static_cast<uint8_t>(random());
            if (random() % 10 == 0) {
                evil->SendRaw(payload);
            } else {
                // About half the codes fall in 0 to 29 and the rest anywhere in a byte. The room
                // runs from -1 to 6, so it may be none, a low number or the lobby, 0.
                const uint8_t code = static_cast<uint8_t>(random() % 2 ? random() % 30 : random());
                evil->Send(code, static_cast<uint8_t>(random()),
                           static_cast<int32_t>(random() % 8) - 1,
                           static_cast<int32_t>(random() % 5), payload);
            }
        }
        evil->Pump(50);
    }
    // Everyone else is still served.
    ann->Chat(1, "still here", 0);
    EXPECT_TRUE(ann->WaitForChat("still here"));
    auto late = Guest("Late");
    EXPECT_TRUE(late->Join(1));
    // Besides the old connection and a new guest, a member's logon with a password must still work
    // after the noise.
    EXPECT_NO_THROW(Connect()->Logon("alice", "secret1", kLogonMember));
}

TEST_F(RobustnessTest, ConnectionsAreCapped) {
    FOptions.Net.MaxConnections = 3;
    StartServer();
    auto a = Guest("A");
    auto b = Guest("B");
    auto c = Guest("C");
    auto d = Connect();
    // The fourth connection is accepted long enough to be told the reason, and only then closed.
    EXPECT_EQ(d->WaitForError(), "The server is full; please try again later");
    EXPECT_TRUE(d->WaitClosed());
    c.reset();
    // The server learns of the closed connection in its own time, so the test waits a little
    // before it tries the freed place.
    a->Pump(200);
    EXPECT_NO_THROW(Guest("D"));
}

TEST_F(RobustnessTest, IdleConnectionsOfOneAddressDoNotLockOutAnother) {
    FOptions.Net.MaxPerAddress = 4;
    FOptions.Core.LogonTimeoutMs = 400;
    StartServer();
    std::vector<std::unique_ptr<TTestClient>> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(Connect(kOtherHost));
    // Four connections from this address fill its share although none has logged on: the limit
    // counts connections, not users.
    auto extra = Connect(kOtherHost);
    EXPECT_EQ(extra->WaitForError(),
              "Too many connections from your address; close some and try again");
    EXPECT_TRUE(extra->WaitClosed());
    // The default address has a count of its own and still gets in.
    EXPECT_NO_THROW(Guest("Neighbour"));
    // The idle ones are dropped once their time to log on is over; the place is free again.
    for (auto& c : idle) EXPECT_TRUE(c->WaitClosed(3000));
    auto back = Connect(kOtherHost);
    EXPECT_NO_THROW(back->Logon("Back", "", kLogonGuest));
}

TEST(ServerOptions, DefaultsAndLimitsOfTheCommandLine) {
    const server::TServerOptions defaults = server::ParseCommandLine({}).Options;
    EXPECT_EQ(defaults.Net.MaxPerAddress, 16);
    EXPECT_EQ(defaults.Core.LogonTimeoutMs, 10000);
    const server::TServerOptions set =
        server::ParseCommandLine({"--max-per-address", "3", "--logon-timeout", "5"}).Options;
    EXPECT_EQ(set.Net.MaxPerAddress, 3);
    // The option is given in seconds and kept in milliseconds, so 5 becomes 5000; the default of
    // 10000 is ten seconds.
    EXPECT_EQ(set.Core.LogonTimeoutMs, 5000);
    EXPECT_THROW(server::ParseCommandLine({"--max-per-address", "0"}), Exception);
}

TEST_F(RobustnessTest, SilentConnectionsAreEnded) {
    // The two limits differ so that each connection meets its own: the one without a logon ends
    // after 300 ms, the guest after 900 ms of silence. The waits of 3000 ms leave room for a slow
    // machine.
    FOptions.Core.LogonTimeoutMs = 300;
    FOptions.Core.IdleTimeoutMs = 900;
    StartServer();
    auto never = Connect();
    auto idle = Guest("Idle");
    EXPECT_EQ(never->WaitForError(3000), "No logon in time; goodbye");
    EXPECT_TRUE(never->WaitClosed());
    EXPECT_EQ(idle->WaitForError(3000), "Disconnected after a long time without activity");
    EXPECT_TRUE(idle->WaitClosed());
}

TEST_F(RobustnessTest, ClientThatDoesNotReadIsDropped) {
    FOptions.Net.Connection.CommandsPerSecond = 1e6;
    FOptions.Net.Connection.Burst = 1e6;
    // A small queue limit and a small socket buffer make the unread answers pile up quickly in the
    // server's own queue, past its 65536 bytes.
    FOptions.Net.MaxQueuedBytes = 64 * 1024;
    FOptions.Net.SendBufferBytes = 4096;
    StartServer();
    auto watcher = Guest("Watcher");
    auto hog = Guest("Hog");
    // Each whois answer is far larger than its question; the hog reads none of them.
    const TNameRequest request{"Watcher"};
    const std::vector<uint8_t> payload = request.Encode();
    // Writing may fail part of the way or go through to the end, depending on when the server
    // drops the connection. The test accepts both and judges by what the watcher sees.
    try {
        for (int i = 0; i < 3000; ++i) hog->Send(csWhois, 0, 0, 0, payload);
    } catch (const std::exception&) {
        // Dropped while still writing: that is the point.
    }
    bool gone = false;
    // The drop happens at no fixed moment, so the watcher asks up to 50 times with 100 ms between,
    // about five seconds in all, until the hog is reported offline.
    for (int i = 0; i < 50 && !gone; ++i) {
        watcher->NameRequest(csWhereIs, "Hog");
        const auto where = watcher->WaitForCode(scWhereIsReply);
        ASSERT_TRUE(where);
        gone = TWhereIsReply::Decode(where->Payload).Online == 0;
        if (!gone) watcher->Pump(100);
    }
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace kep::test
