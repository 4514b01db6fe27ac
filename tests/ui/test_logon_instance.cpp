// The single-instance guard: in one process (two guards on one name), and the real program
// started twice, the first copy later killed outright.
#include "EngineFixture.h"
#include "ChildProcess.h"

#include "ui/logon/uOneInstance.h"

#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace kep::test {
namespace {

using ui::TOneInstance;

// Every test works in a folder of its own, with XDG_RUNTIME_DIR pointed into it, so lock and
// socket files cannot clash between tests or with a copy the user runs. Programs started by a test
// get the same folder through their environment map.
class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FreshFolder("instance");
        run = folder / "run";
        // The mode is set by a chmod afterwards because the directory is created under the umask.
        // It matters: the guard refuses a folder that others can enter, as a later test shows.
        std::filesystem::create_directories(run);
        ::chmod(run.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }
    // Runs after the test body, so guards that are locals of the body are already gone when their
    // files are removed.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder, run;
};

// The zeroed struct and the size less one keep sun_path terminated. A longer path is cut without
// an error, so pass only paths that fit.
sockaddr_un Address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Sends one datagram from an unbound socket. Datagrams keep their boundaries, so one call is one
// message for the guard, even when data is empty. The ASSERT leaves only this helper, not the
// calling test.
void SendDatagram(const std::filesystem::path& path, const std::string& data) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_un address = Address(path);
    EXPECT_EQ(::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                       sizeof(address)),
              static_cast<ssize_t>(data.size()))
        << std::strerror(errno);
    ::close(fd);
}

TEST_F(Instance, ASecondGuardFindsTheFirstAndAsksItToComeForward) {
    QObject ownerA, ownerB;
    ownerB.setObjectName("FormLogon");
    int raised = 0;
    // Allocated by hand because the moment a guard ends is part of the test: deleting the second
    // sends the request, and deleting the first frees the name.
    auto* first = new TOneInstance(&ownerA, "zumvo-test");
    first->OnRaiseRequest = [&] { ++raised; };
    // Check() answers whether another copy is running, so false is the result that lets a program
    // go on.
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
    EXPECT_EQ(
        errors,
        QStringList{"Another instance of this application appears to be running. You must \r\n"
                    "close any previous instances before continuing. "});
    // One guard per owner.
    try {
        // The constructor itself throws, before any Check(), because second still lives under
        // ownerB. The owner's object name ends up in the message.
        TOneInstance again(&ownerB, "zumvo-test");
        ADD_FAILURE() << "no failure";
    } catch (const ui::EOneInstance& e) {
        EXPECT_STREQ(e.what(), "OneInstance component duplicated in FormLogon");
    }
    delete second;  // asks the first to come forward
    // The request travels through a socket and is picked up by the event loop, so the count
    // changes only while the loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));

    // Without Terminate the user is only warned.
    QStringList warnings;
    // This guard and the fourth below have no owner and are alive together, so the rule of one
    // guard per owner does not bind guards without one.
    TOneInstance third(nullptr, "zumvo-test");
    third.Terminate = false;
    third.InformUser = true;
    third.OnWarning = [&](const QString& text) { warnings << text; };
    EXPECT_TRUE(third.Check());
    EXPECT_EQ(warnings, QStringList{"Another instance of this application appears to be running!"});

    // Once the first is gone, the name is free again.
    delete first;
    TOneInstance fourth(nullptr, "zumvo-test");
    // The third guard is still alive here, but it lost its check and so holds nothing that could
    // block the name.
    EXPECT_FALSE(fourth.Check());
}

TEST_F(Instance, AStaleSocketFileIsReplacedAndOnlyAnExactRaiseRequestCounts) {
    // A copy killed outright leaves its socket file behind.
    const auto socketFile = run / "zumvo-test.socket";
    {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        const sockaddr_un address = Address(socketFile);
        // bind() creates the file and close() does not remove it, which gives the same leftover as
        // a killed copy without starting a program.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(socketFile));

    int raised = 0;
    auto first = std::make_unique<TOneInstance>(nullptr, "zumvo-test");
    first->OnRaiseRequest = [&] { ++raised; };
    ASSERT_FALSE(first->Check());
    EXPECT_EQ(std::filesystem::status(socketFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // All queued before the loop runs, so one drain sees the strays before the real request.
    const std::vector<std::string> strays = {"raise",
                                             "raise\nraise\n",
                                             "RAISE\n",
                                             std::string("raise\n\0", 7),
                                             std::string(500, 'x'),
                                             std::string()};
    // Each stray misses the request by a little: no newline, sent twice, wrong case, a trailing
    // NUL (hence the explicit length of 7), too long, empty. The empty one comes last, so a reader
    // that took zero bytes for the end of the queue would miss the real request behind it.
    for (const auto& stray : strays) SendDatagram(socketFile, stray);
    {
        TOneInstance second(nullptr, "zumvo-test");
        second.RaisePriorInstance = true;
        EXPECT_TRUE(second.Check());
    }  // its way out sends the request
    // Waiting for at least one, then running the loop once more, lets a wrongly accepted stray
    // show up as a count above 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return raised >= 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(raised, 1);

    // A guard that ends normally removes its socket file, unlike the killed copy imitated above.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(socketFile));
}

TEST_F(Instance, ASocketPathTooLongStillGuards) {
    // sun_path holds about a hundred bytes; the lock file has no such limit.
    auto deep = run / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    ::chmod(deep.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);

    // Capturing starts before the guard exists, so a message from the constructor or from Check()
    // is caught either way.
    testing::internal::CaptureStderr();
    TOneInstance first(nullptr, "zumvo-test");
    EXPECT_FALSE(first.Check());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.OwnsLock());
    EXPECT_NE(said.find("zumvo: cannot listen on "), std::string::npos) << said;
    // One newline means one line: the failed listening is reported once and not repeated.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // The raise request has no socket to go to here. The second guard must still find the first
    // through the lock, and its end must not fail.
    TOneInstance second(nullptr, "zumvo-test");
    second.RaisePriorInstance = true;
    EXPECT_TRUE(second.Check());
}

TEST_F(Instance, AFolderOthersCanEnterIsRefusedAsAFailedCheck) {
    ::chmod(run.c_str(), 0755);
    QStringList errors;
    TOneInstance guard(nullptr, "zumvo-test");
    guard.OnError = [&](const QString& text) { errors << text; };
    EXPECT_TRUE(guard.Check());  // a failed check counts as another copy
    EXPECT_FALSE(guard.OwnsLock());
    ASSERT_EQ(errors.size(), 1);
    // The fixed text wraps the message of the inner exception; the check after it looks for the
    // real reason in the rest.
    EXPECT_TRUE(
        errors[0].startsWith("Unable to create Mutex! An Exception was raised with the message : "))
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

    // Waiting for the first paint puts this copy past its guard. Starting both at once would leave
    // open which of them wins.
    auto first = std::make_unique<TChildProcess>(ZUMVO_APP, args, env);
    ASSERT_TRUE(first->WaitFor("first paint", 20s));

    TChildProcess second(ZUMVO_APP, args, env);
    ASSERT_TRUE(second.WaitFor(
        "Another instance of this application appears to be running. You must ", 20s, true));
    // The message box text has a line break in the middle, so its second half arrives as a line of
    // its own.
    const auto next = second.ReadLine(5s, true);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, "close any previous instances before continuing. ");
    const auto code = second.Wait(20s);
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);

    // SIGKILL cannot be caught, so the program gets no chance to tidy up its files. Waiting for
    // its end before the third start keeps the dying copy from still holding the name.
    first->Signal(SIGKILL);
    first->Wait(10s);
    first.reset();
    TChildProcess third(ZUMVO_APP, args, env);
    EXPECT_TRUE(third.WaitFor("first paint", 20s));
    third.Signal(SIGTERM);
    third.Wait(10s);
}

// An end signal is Quit: the real program ends at once with status 0, its settings saved and
// its guard free for the next copy, whatever signal of the three it was.
TEST_F(Instance, TheRealProgramEndsLikeQuitOnEachEndSignal) {
    const std::map<std::string, std::string> env = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"XDG_RUNTIME_DIR", run.string()},
        {"XDG_CONFIG_HOME", (folder / "config").string()},
        {"XDG_DATA_HOME", (folder / "data").string()},
        {"ZUMVO_REPORT_FIRST_PAINT", "1"},
    };
    const std::vector<std::string> args = {"--server-list", "http://127.0.0.1:1/hostsa.txt"};
    // Lies under the XDG_DATA_HOME given above, so the user's own settings are never touched.
    const std::filesystem::path settings = folder / "data" / "Kep" / "kep.ini";
    using namespace std::chrono_literals;
    // All rounds share one runtime folder, so a guard left taken by one signal would already stop
    // the next round before its first paint.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TChildProcess program(ZUMVO_APP, args, env);
        ASSERT_TRUE(program.WaitFor("first paint", 20s));
        std::filesystem::remove(settings);  // written at start; the end must write it again
        program.Signal(signal);
        // The short limit is the point: ending must not wait for the server retrieval or for any
        // timeout.
        EXPECT_EQ(program.Wait(2s), std::optional<int>(0));
        EXPECT_TRUE(std::filesystem::exists(settings));
    }
    // None of them left the guard taken.
    TChildProcess next(ZUMVO_APP, args, env);
    EXPECT_TRUE(next.WaitFor("first paint", 20s));
    next.Signal(SIGTERM);
    EXPECT_EQ(next.Wait(10s), std::optional<int>(0));
}

}  // namespace
}  // namespace kep::test
