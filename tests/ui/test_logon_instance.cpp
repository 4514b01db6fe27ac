// The single-instance guard: in one process (two guards on one name), and the real program
// started twice, the first copy later killed outright.
#include "EngineFixture.h"
#include "ChildProcess.h"

#include "ui/logon/OneInstance.h"

#include <QTest>

#include <sys/stat.h>

#include <csignal>

namespace kep::test {
namespace {

using ui::TOneInstance;

class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FreshFolder("instance");
        run = folder / "run";
        std::filesystem::create_directories(run);
        ::chmod(run.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder, run;
};

TEST_F(Instance, ASecondGuardFindsTheFirstAndAsksItToComeForward) {
    QObject ownerA, ownerB;
    ownerB.setObjectName("FormLogon");
    int raised = 0;
    auto* first = new TOneInstance(&ownerA, "zumvo-test");
    first->OnRaiseRequest = [&] { ++raised; };
    EXPECT_FALSE(first->Check());
    EXPECT_TRUE(first->OwnsLock());
    EXPECT_TRUE(std::filesystem::exists(run / "zumvo-test.lock"));

    QStringList errors;
    bool existed = false;
    auto* second = new TOneInstance(&ownerB, "zumvo-test");
    second->InformUser = true;
    second->RaisePriorInstance = true;
    second->OnError = [&](const QString& text) { errors << text; };
    second->ApplicationExists = [&] { existed = true; };
    EXPECT_TRUE(second->Check());
    EXPECT_TRUE(existed);
    EXPECT_EQ(errors, QStringList{"Another instance of this application appears to be running. You must \r\n"
                                  "close any previous instances before continuing. "});
    // One guard per owner.
    try {
        TOneInstance again(&ownerB, "zumvo-test");
        ADD_FAILURE() << "no failure";
    } catch (const ui::EOneInstance& e) {
        EXPECT_STREQ(e.what(), "OneInstance component duplicated in FormLogon");
    }
    delete second;  // asks the first to come forward
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));

    // Without Terminate the user is only warned.
    QStringList warnings;
    TOneInstance third(nullptr, "zumvo-test");
    third.Terminate = false;
    third.InformUser = true;
    third.OnWarning = [&](const QString& text) { warnings << text; };
    EXPECT_TRUE(third.Check());
    EXPECT_EQ(warnings, QStringList{"Another instance of this application appears to be running!"});

    // Once the first is gone, the name is free again.
    delete first;
    TOneInstance fourth(nullptr, "zumvo-test");
    EXPECT_FALSE(fourth.Check());
}

TEST_F(Instance, AFolderOthersCanEnterIsRefusedAsAFailedCheck) {
    ::chmod(run.c_str(), 0755);
    QStringList errors;
    TOneInstance guard(nullptr, "zumvo-test");
    guard.OnError = [&](const QString& text) { errors << text; };
    EXPECT_TRUE(guard.Check());  // a failed check counts as another copy
    EXPECT_FALSE(guard.OwnsLock());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Unable to create Mutex! An Exception was raised with the message : "))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("not a private folder")) << errors[0].toStdString();
}

TEST_F(Instance, TheRealProgramRunsOnceAndAKilledCopyBlocksNothing) {
    const std::map<std::string, std::string> env = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"XDG_RUNTIME_DIR", run.string()},
        {"XDG_CONFIG_HOME", (folder / "config").string()},
        {"XDG_DATA_HOME", (folder / "data").string()},
        {"ZUMVO_REPORT_FIRST_PAINT", "1"},
    };
    // Nobody listens on port 1: the retrieval fails at once and the wizard waits.
    const std::vector<std::string> args = {"--server-list", "http://127.0.0.1:1/hostsa.txt"};
    using namespace std::chrono_literals;

    auto first = std::make_unique<TChildProcess>(ZUMVO_APP, args, env);
    ASSERT_TRUE(first->WaitFor("first paint", 20s));

    TChildProcess second(ZUMVO_APP, args, env);
    ASSERT_TRUE(second.WaitFor("Another instance of this application appears to be running. You must ", 20s, true));
    const auto next = second.ReadLine(5s, true);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, "close any previous instances before continuing. ");
    const auto code = second.Wait(20s);
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);

    first->Signal(SIGKILL);
    first->Wait(10s);
    first.reset();
    TChildProcess third(ZUMVO_APP, args, env);
    EXPECT_TRUE(third.WaitFor("first paint", 20s));
    third.Signal(SIGTERM);
    third.Wait(10s);
}

} // namespace
} // namespace kep::test
