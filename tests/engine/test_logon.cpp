// Logon and logout against a peer that answers, refuses or stays silent.
#include "EngineFixture.h"
#include "LogonAnswers.h"

#include "engine/uKepTcpThread.h"
#include "platform/uIniFile.h"

#include <QCoreApplication>

namespace kep {
namespace {

using test::LogonReplyFor;
using test::LogonRequestOf;
using test::RefuseOrIgnore;
using test::TReceived;
using test::TTestPeer;

// A real network thread and clock; OnWork lets the main timer dispatch while a logon waits.
class Logon : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshFolder("logon");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        std::filesystem::create_directories(folder / "store");
        profile = std::make_unique<TUserProfile>((folder / "store").string() + "/");
        peer.SetAutoConfirm(true);
        peer.OnCommand = [this](TTestPeer& p, const TReceived& r) {
            if (r.Header.Code != csLogon) return;
            const TLogonRequest request = LogonRequestOf(r);
            if (RefuseOrIgnore(p, refusal, silent)) return;
            TKepCommandHeader h;
            h.Code = scLogonReply;
            const TLogonReplyRecord reply = LogonReplyFor(request, "Hello " + request.UserName);
            if (cut) {
                // The reply's header and half its payload, then the server closes.
                TKepCommand whole;
                const std::vector<uint8_t> payload = reply.Encode();
                h.PayloadLength = static_cast<uint16_t>(payload.size());
                whole.SetHeader(h, false);
                whole.SetPayload(payload);
                const auto bytes = whole.ToBytes();
                p.Send(std::span(bytes).first(kHeaderSize + payload.size() / 2));
                p.CloseGracefully();
                return;
            }
            p.SendCommand(h, reply.Encode());
        };
    }
    void Start(TClock& clock) {
        engine = std::make_unique<TKepClient>(profile.get(), clock);
        engine->OnWork = [](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); };
        engine->SetServerPort(peer.Port());
        engine->Connect("127.0.0.1");
        ASSERT_TRUE(peer.WaitForClient());
        engine->StartNetwork();
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(folder);
    }
    std::string LogonFailure(const std::string& name) {
        try {
            engine->Logon(name, "secret", kLogonMember);
        } catch (const Exception& e) {
            return e.what();
        }
        return "<no failure>";
    }

    std::filesystem::path folder;
    TManualClock manualClock;  // outlives the engine and its network thread
    std::unique_ptr<TUserProfile> profile;
    TTestPeer peer;
    std::string refusal;
    bool silent = false;
    bool cut = false;
    // Declared last and so destroyed first, before the profile, clock and peer it works with.
    std::unique_ptr<TKepClient> engine;
};

TEST_F(Logon, ReplyEndsTheWaitAndLoadsTheUsersLists) {
    TIniFile(profile->StoreFolder + "kep.ini").WriteString("MAIN", "ignoredusers_bob", "joe");
    Start(SystemClock());
    engine->Logon("bob", "secret", kLogonMember);
    EXPECT_TRUE(engine->LoggedOn());
    EXPECT_FALSE(engine->NeverLoggedOn());
    EXPECT_EQ(engine->StaffMessage(), "Hello bob");
    EXPECT_EQ(engine->IgnoreList(), std::vector<std::string>{"joe"});
    // The peer answers before it files what it got: wait for the filing.
    ASSERT_TRUE(peer.WaitForCommands(1));
    const TLogonRequest sent = LogonRequestOf(peer.Commands().at(0));
    EXPECT_EQ(sent.UserName, "bob");
    EXPECT_EQ(sent.Password, "secret");
    EXPECT_EQ(sent.AccountKind, kLogonMember);

    // A second logon, as another user, logs out first and writes bob's ignore list.
    std::string answer;
    engine->AddIgnore("kim", answer);
    engine->Logon("ann", "pw", kLogonMember);
    EXPECT_EQ(engine->OwnUserName(), "ann");
    ASSERT_TRUE(peer.WaitForCommands(3));
    std::vector<uint8_t> codes;
    for (const auto& r : peer.Commands()) codes.push_back(r.Header.Code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{csLogon, csLogout, csLogon}));
    EXPECT_EQ(TIniFile(profile->StoreFolder + "kep.ini").ReadString("MAIN", "ignoredusers_bob", ""),
              "joe,kim");
    EXPECT_TRUE(engine->IgnoreList().empty());

    engine->Logout();
    EXPECT_FALSE(engine->LoggedOn());
}

TEST_F(Logon, RefusalTextEndsTheLogon) {
    refusal = "Wrong password for bob";
    Start(SystemClock());
    EXPECT_EQ(LogonFailure("bob"), "Wrong password for bob");
    EXPECT_FALSE(engine->LoggedOn());
    // A refused attempt does not count as a logon, so this stays true.
    EXPECT_TRUE(engine->NeverLoggedOn());
}

TEST_F(Logon, SilenceTimesOutAndCancelStopsTheWait) {
    silent = true;
    Start(manualClock);
    TManualClock& clock = manualClock;
    EXPECT_EQ(LogonFailure("bob"), "Logon reply timeout");
    // 10 ms a pass on the manual clock: the wait gave up at 20 s, not before.
    EXPECT_GE(clock.Now() - engine->ConnectedAt(), SecondsSpan(20));
    EXPECT_LT(clock.Now() - engine->ConnectedAt(), SecondsSpan(20.5));

    int passes = 0;
    // Replaces the handler set in Start. The third pass asks for the stop, and the count of
    // exactly 3 below shows that the wait ends there without another pass. The timeout before has
    // not made the engine unusable for this second attempt.
    engine->OnWork = [&](TKepClient* e, int, int64_t) {
        if (++passes == 3) e->SetStopRequested(true);
    };
    EXPECT_EQ(LogonFailure("bob"), "User cancel");
    EXPECT_EQ(passes, 3);
}

TEST_F(Logon, ReplyCutShortIsTheConnectionsFailureNotACancel) {
    cut = true;
    Start(SystemClock());
    // The text must be the one from the closed connection. Reporting the broken wait as "User
    // cancel" would blame the user for a server failure.
    EXPECT_EQ(LogonFailure("bob"), "Connection closed gracefully.");
    EXPECT_FALSE(engine->LoggedOn());
}

// The sequence both front ends run: from an old connection to the discovered server, with
// the caller's work handler, and the engine's own failure texts.
class ConnectAndLogon : public Logon {
protected:
    // The engine starts on a stale connection elsewhere, with the discovered server set.
    void StartElsewhere(TClock& clock) {
        engine = std::make_unique<TKepClient>(profile.get(), clock);
        engine->SetServerPort(stale.Port());
        engine->Connect("127.0.0.1");
        ASSERT_TRUE(stale.WaitForClient());
        engine->StartNetwork();
        engine->SetServerHost("127.0.0.1");
        engine->SetServerPort(peer.Port());
    }
    std::string Failure(const TKepClient::TWorkHandler& handler) {
        try {
            engine->ConnectAndLogon("bob", "secret", kLogonMember, handler);
        } catch (const Exception& e) {
            return e.what();
        }
        return "<no failure>";
    }

    // These members are destroyed before those of the base class, the engine among them. The
    // handler below also captures this object, so TearDown must have ended the engine by then.
    TTestPeer stale;
    int passes = 0;
    TKepClient::TWorkHandler work = [this](TKepClient*, int, int64_t) {
        ++passes;
        QCoreApplication::processEvents();
    };
};

TEST_F(ConnectAndLogon, LeavesTheOldConnectionAndLogsOnTrimmedWithTheCallersWork) {
    StartElsewhere(SystemClock());
    engine->ConnectAndLogon("  bob\t", " secret ", kLogonGuest, work);
    EXPECT_TRUE(engine->LoggedOn());
    EXPECT_EQ(engine->OwnUserName(), "bob");
    ASSERT_TRUE(peer.WaitForCommands(1));
    ASSERT_EQ(peer.CommandCount(), 1u);
    const TLogonRequest sent = LogonRequestOf(peer.Commands().at(0));
    EXPECT_EQ(sent.UserName, "bob");
    EXPECT_EQ(sent.Password, "secret");
    EXPECT_EQ(sent.AccountKind, kLogonGuest);
    EXPECT_EQ(stale.CommandCount(), 0u) << "nothing goes to the old connection";
    EXPECT_GE(passes, 2) << "once before connecting, then while the reply is awaited";
    const int before = passes;
    ASSERT_TRUE(engine->OnWork);
    engine->OnWork(engine.get(), 0, 0);
    EXPECT_EQ(passes, before + 1) << "the caller's work stays the engine's OnWork";
}

TEST_F(ConnectAndLogon, RefusalAndCancelEndItWithTheEnginesTexts) {
    refusal = "Wrong password for bob";
    StartElsewhere(SystemClock());
    EXPECT_EQ(Failure(work), "Wrong password for bob");
    EXPECT_FALSE(engine->LoggedOn());

    refusal.clear();
    silent = true;
    // Processes events like work does and counts in the same field, but asks for the stop on its
    // third pass.
    const auto cancelling = [this](TKepClient* e, int, int64_t) {
        QCoreApplication::processEvents();
        if (++passes == 3) e->SetStopRequested(true);
    };
    // The refused attempt has already counted passes through work; without this reset the count
    // would not be 3 at the stop.
    passes = 0;
    EXPECT_EQ(Failure(cancelling), "User cancel");
    EXPECT_EQ(passes, 3);
    EXPECT_FALSE(engine->LoggedOn());
}

TEST(LogonWait, LogoutWithoutConfirmationTimesOut) {
    // A manual clock: the 20 s of the wait pass in 50 ms sleeps without real waiting.
    TManualClock clock;
    TTestPeer quiet;
    TKepClient engine(nullptr, clock);
    engine.SetServerPort(quiet.Port());
    engine.Connect("127.0.0.1");
    ASSERT_TRUE(quiet.WaitForClient());
    TKepCommand reply;
    TKepCommandHeader h;
    h.Code = scLogonReply;
    const auto payload = TLogonReplyRecord{}.Encode();
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    reply.SetHeader(h, false);
    reply.SetPayload(payload);
    engine.Dispatch(reply);
    ASSERT_TRUE(engine.LoggedOn());
    const TDateTime start = clock.Now();
    try {
        engine.Logout();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Logout reply timeout");
    }
    EXPECT_GT(clock.Now() - start, SecondsSpan(20));
    EXPECT_TRUE(engine.LoggedOn());
    ASSERT_EQ(engine.Transport().OutgoingCount(), 1u);
    EXPECT_EQ(engine.Transport().PullOutgoing()->Code(), csLogout);
}

}  // namespace
}  // namespace kep
