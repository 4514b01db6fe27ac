// Password guessing slowed down: the guard's rule with a hand-moved clock, the bounded
// queue of password checks, and the whole service under guessing.
#include "TServerFixture.h"
#include "protocol/uKepCodes.h"
#include "server/uGameServer.h"
#include "server/uPasswordGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <httplib.h>
#include <latch>
#include <thread>

namespace kep::test {
namespace {

using server::TPasswordGuard;

// The guard gets its time from a function that returns Now, so a test moves the clock by adding
// milliseconds and never sleeps. Now is declared before Guard and so is set before the guard could
// first ask for the time.
class PasswordGuardTest : public ::testing::Test {
protected:
    int64_t Now = 1000000;
    TPasswordGuard Guard{{}, [this] { return Now; }};

    // Begins and finishes one wrong check; false when the guard made it wait instead.
    bool Wrong(const std::string& address, const std::string& name) {
        // Begin returns 0 when a check may go ahead, otherwise the milliseconds still to wait.
        // Only a check that was let through is finished; a refused one must not be.
        if (Guard.Begin(address, name) > 0) return false;
        Guard.Finish(address, name, false);
        return true;
    }
};

TEST_F(PasswordGuardTest, WaitsGrowPerAddressAndNameAndARightPasswordClearsThem) {
    // The first three wrong passwords cost nothing; the next attempt is the first to be told to
    // wait.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Wrong("10.0.0.1", "alice")) << i;
    EXPECT_EQ(Guard.Begin("10.0.0.1", "Alice"), 1000) << "names count without regard to case";
    EXPECT_EQ(Guard.Begin("10.0.0.2", "alice"), 0) << "another address is not slowed";
    // A Begin that returned 0 holds a place until it is finished, so each successful probe is
    // closed before the test goes on.
    Guard.Finish("10.0.0.2", "alice", true);
    EXPECT_EQ(Guard.Begin("10.0.0.1", "bob"), 0) << "nor another name from the same address";
    Guard.Finish("10.0.0.1", "bob", true);
    // Each wrong password doubles the wait, up to the bound.
    for (const int64_t wait : {1000, 2000, 4000, 8000}) {
        // Stops one millisecond short, where exactly 1 is left, then goes the last step and fails
        // again. The failure after the wait of 1000 sets 2000, and so on, until the one after 8000
        // sets 16000. Asking too early does not lengthen the wait.
        Now += wait - 1;
        EXPECT_EQ(Guard.Begin("10.0.0.1", "alice"), 1);
        Now += 1;
        EXPECT_TRUE(Wrong("10.0.0.1", "alice"));
    }
    EXPECT_EQ(Guard.Begin("10.0.0.1", "alice"), 16000);
    EXPECT_EQ(TPasswordGuard::Refusal(16000), "Too many wrong passwords; try again in 16 seconds");
    // Part of a second is rounded up, so the user is never told to wait 0 seconds.
    EXPECT_EQ(TPasswordGuard::Refusal(1), "Too many wrong passwords; try again in 1 second");
    Now += 16000;
    ASSERT_EQ(Guard.Begin("10.0.0.1", "alice"), 0);
    Guard.Finish("10.0.0.1", "alice", true);
    EXPECT_EQ(Guard.Begin("10.0.0.1", "alice"), 0) << "the right password starts afresh";
    Guard.Finish("10.0.0.1", "alice", false);
    // Counts fade after a quiet quarter of an hour.
    for (int i = 0; i < 5; ++i) Wrong("10.0.0.3", "carol");
    // The clock stood still, so only the first three of the five attempts were let through and
    // counted; the other two met the wait.
    EXPECT_GT(Guard.Begin("10.0.0.3", "carol"), 0);
    // 900001 ms, just over the quarter of an hour.
    Now += 15 * 60 * 1000 + 1;
    EXPECT_EQ(Guard.Begin("10.0.0.3", "carol"), 0);
}

TEST_F(PasswordGuardTest, ChecksInProgressHoldTheirPlaces) {
    // None of these is finished, yet they count like failures. Otherwise many guesses sent at once
    // would all pass before the first was judged.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Guard.Begin("10.0.0.1", "alice"), 0);
    EXPECT_EQ(Guard.Begin("10.0.0.1", "alice"), 1000) << "a fourth check at once";
    // Cancel gives the place back without counting a right or a wrong password.
    Guard.Cancel("10.0.0.1", "alice");
    EXPECT_EQ(Guard.Begin("10.0.0.1", "alice"), 0) << "a cancelled check frees its place";
}

TEST_F(PasswordGuardTest, OneAddressTryingManyNamesIsSlowed) {
    // Each name has just one failure, far from its own limit, so the wait that follows can only
    // come from the address's total. A second address asking for the same name is free.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Wrong("10.0.0.1", "name" + std::to_string(i)));
    EXPECT_EQ(Guard.Begin("10.0.0.1", "fresh"), 1000);
    EXPECT_EQ(Guard.Begin("10.0.0.2", "fresh"), 0);
}

TEST_F(PasswordGuardTest, ANamesGlobalBoundNeedsManyAddresses) {
    // One address alone, however long it keeps at it, never slows the name for others.
    for (int i = 0; i < 40; ++i) {
        // Ten minutes is less than the quarter of an hour after which counts fade, so the failures
        // are kept from one round to the next.
        Now += 10 * 60 * 1000;
        Wrong("10.0.0.1", "alice");
    }
    EXPECT_EQ(Guard.Begin("10.0.0.9", "alice"), 0);
    Guard.Finish("10.0.0.9", "alice", true);
    // Each address adds at most five failures: four more addresses reach the bound of 20.
    for (int a = 2; a <= 5; ++a)
        for (int i = 0; i < 5; ++i) {
            Now += 10 * 60 * 1000 - 1;
            Wrong("10.0.0." + std::to_string(a), "alice");
        }
    // This address has no failure of its own; the wait comes from what the others did to the name.
    EXPECT_EQ(Guard.Begin("10.0.0.9", "alice"), 1000);
    EXPECT_EQ(Guard.Begin("10.0.0.9", "bob"), 0) << "other names are not touched";
}

// One worker thread and room for two pieces of work. Both accepted ones block on the latch, so
// whether or not the worker has already picked one up, the third must be refused at once and not
// wait.
TEST(PasswordQueue, IsBoundedAndRefusesAtOnceWhenFull) {
    server::TNetLimits limits;
    limits.WorkThreads = 1;
    limits.MaxQueuedWork = 2;
    // The latch and the counter are declared before the game server and so outlive it, as work
    // still running uses both.
    std::latch release(1);
    std::atomic<int> ran{0};
    server::TGameServer game(limits);  // joins its pool first when it goes
    const auto blocked = [&] {
        release.wait();
        ++ran;
    };
    EXPECT_TRUE(game.WorkRunner().Run(blocked, [] {}));
    EXPECT_TRUE(game.WorkRunner().Run(blocked, [] {}));
    EXPECT_FALSE(game.WorkRunner().Run([&] { ran += 100; }, [] {}));
    // Has to happen before the server is destroyed: joining a thread that waits on the latch would
    // never end.
    release.count_down();
}

// Sets its option in the constructor, so it is in place before a test calls StartServer.
class GuessingTest : public TServerTest {
protected:
    // Long enough that a slow build can not outwait it within the test.
    GuessingTest() { FOptions.Passwords.FirstWaitMs = 5000; }
};

TEST_F(GuessingTest, WrongPasswordsAreSlowedWhileTheRightOneFromElsewhereLogsOn) {
    AddMember("alice", "secret1");
    StartServer();
    auto guesser = Connect(kOtherHost);
    const TLogonRequest wrong{kLogonMember, "alice", "guess"};
    std::vector<std::string> answers;
    // Attempts 0 to 2 are told the password is wrong and attempt 3 is told to wait 5 seconds. For
    // attempt 4 only the start of the text is compared, as the seconds left may have gone down by
    // then.
    for (int i = 0; i < 5; ++i) {
        guesser->Send(csLogon, 0, -1, 0, wrong.Encode());
        answers.push_back(guesser->WaitForError());
    }
    EXPECT_EQ(answers[2], "Wrong password for alice");
    EXPECT_EQ(answers[3], "Too many wrong passwords; try again in 5 seconds");
    EXPECT_EQ(answers[4].rfind("Too many wrong passwords; try again in ", 0), 0u);
    // A crowd of guessers from that address keeps at it meanwhile.
    std::vector<std::unique_ptr<TTestClient>> crowd;
    // Eight connections send three guesses each, 24 in all, without reading the answers, so they
    // are in flight when alice logs on.
    for (int i = 0; i < 8; ++i) {
        crowd.push_back(Connect(kOtherHost));
        for (int j = 0; j < 3; ++j) crowd.back()->Send(csLogon, 0, -1, 0, wrong.Encode());
    }
    auto alice = Connect();
    const TLogonRequest right{kLogonMember, "alice", "secret1"};
    alice->Send(csLogon, 0, -1, 0, right.Encode());
    // Alice comes from the other address and must have her reply within 2000 ms. That bound fails
    // if the crowd's guesses hold up the password checks.
    EXPECT_TRUE(alice->WaitForCode(scLogonReply, 2000));
    for (auto& c : crowd) {
        EXPECT_EQ(c->WaitForError().rfind("Too many wrong passwords", 0), 0u);
    }
}

TEST_F(GuessingTest, UploadPasswordsCountWithLogons) {
    AddMember("alice", "secret1");
    StartServer();
    httplib::Client http("127.0.0.1", FServer->WebPort());
    // The photo is a single letter and no picture; the answer is still 403, so the password is
    // judged before the contents.
    const httplib::MultipartFormDataItems form = {{"username", "alice", "", ""},
                                                  {"password", "guess", "", ""},
                                                  {"photo", "x", "p.jpg", "image/jpeg"}};
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        const auto res = http.Post("/kep/uploadphoto.php", form);
        ASSERT_TRUE(res);
        statuses.push_back(res->status);
        if (i == 3) {
            EXPECT_EQ(res->body.rfind("Too many wrong passwords; try again in", 0), 0u)
                << res->body;
        }
    }
    // The first three uploads are refused for the password and the fourth for the wait, the same
    // limit that logons have.
    EXPECT_EQ(statuses, (std::vector<int>{403, 403, 403, 429}));
    auto here = Connect();
    // Even the right password is turned away here, because the wait is applied before the password
    // is looked at.
    here->Send(csLogon, 0, -1, 0, TLogonRequest{kLogonMember, "alice", "secret1"}.Encode());
    EXPECT_EQ(here->WaitForError().rfind("Too many wrong passwords", 0), 0u)
        << "one guard for both doors";
    // From the other address the same name and password get in, so the uploads slowed one address
    // and not the account.
    EXPECT_NO_THROW(Connect(kOtherHost)->Logon("alice", "secret1", kLogonMember));
}

}  // namespace
}  // namespace kep::test
