// The terminal client against the reference service with bots: a whole game typed through
// standard input, and the loss of the service in the middle of one.
#include "E2eFixture.h"
#include "SmallDisk.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kep::test {
namespace {

using namespace std::chrono_literals;

TEST_F(EndToEnd, AWholeGameFromTheTerminalThenTheServiceGoesAway) {
    StartServer();
    // The service goes away for good: the client is not to try again for five minutes.
    std::filesystem::create_directories(folder / "data" / "Kep");
    std::ofstream(folder / "data" / "Kep" / "kep.ini") << "[GUI]\r\nauto_reconnect=0\r\n";
    StartClient("tester");
    ASSERT_FALSE(Need("LOGON ").empty());
    ASSERT_FALSE(Need("ROOMS ").empty());
    const std::string firstRoom = Need("ROOM 1. ");
    ASSERT_FALSE(firstRoom.empty());
    cli->WriteLine(":join 1");
    ASSERT_FALSE(Need("ENTERED ").empty());
    cli->WriteLine("hello everyone");
    ASSERT_FALSE(Need("hello everyone").empty());

    // Play until a game ends: caption every round, vote for a caption not our own.
    int captions = 0, rounds = 0, votesTried = 0;
    bool gameOver = false;
    const auto end = std::chrono::steady_clock::now() + 90s;
    while (!gameOver && std::chrono::steady_clock::now() < end) {
        auto line = cli->ReadLine(5s);
        if (!line) continue;
        if (line->starts_with("STATE picture") && line->find("already") == std::string::npos) {
            cli->WriteLine(":caption The test's caption number " + std::to_string(++captions));
        } else if (line->starts_with("VOTING ")) {
            votesTried = 0;
        } else if (line->starts_with("CAPTION 1. ")) {
            cli->WriteLine(":vote " + std::to_string(++votesTried));
        } else if (line->starts_with("VOTE Your vote was not accepted") && votesTried < 4) {
            cli->WriteLine(":vote " + std::to_string(++votesTried));
        } else if (line->starts_with("ROUND ")) {
            ++rounds;
        } else if (line->starts_with("GAME ")) {
            ++rounds;
            gameOver = true;
        }
    }
    std::string seen;
    for (const auto& l : cli->Transcript()) seen += "  " + l + "\n";
    ASSERT_TRUE(gameOver) << seen;
    EXPECT_GE(rounds, 2) << seen;
    EXPECT_GE(captions, 1) << seen;
    const auto has = [&](const std::string& text) { return seen.find(text) != std::string::npos; };
    EXPECT_TRUE(has("CAPTION Your caption was accepted")) << seen;
    EXPECT_TRUE(has("RESULT 1. ")) << seen;
    EXPECT_TRUE(has("VOTE Your vote for caption")) << seen;
    EXPECT_TRUE(has("is the game winner, who")) << seen;

    // The service stops in the middle of the next game: the client says so and ends.
    server->Signal(SIGTERM);
    ASSERT_FALSE(Need("DISCONNECTED ", 15s).empty());
    EXPECT_EQ(cli->Wait(10s), std::optional<int>(4));
}

TEST_F(EndToEnd, QuitEndsTheClientAndAMissingServiceIsReported) {
    StartServer();
    StartClient("quitter");
    ASSERT_FALSE(Need("LOGON ").empty());
    cli->WriteLine(":help");
    ASSERT_FALSE(Need(":vote N").empty());
    cli->WriteLine(":quit");
    EXPECT_EQ(cli->Wait(10s), std::optional<int>(0));

    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(10s), std::optional<int>(0));
    StartClient("nobody");
    ASSERT_FALSE(Need("ERROR Could not find the game server").empty());
    EXPECT_EQ(cli->Wait(10s), std::optional<int>(2));
}

TEST_F(EndToEnd, ASettingsFileThatCannotBeSavedIsToldAndTheExitStatusSaysSo) {
    const TSmallDisk disk(folder / "data");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    std::filesystem::create_directories(disk.Path() / "Kep");
    ASSERT_TRUE(disk.Fill());
    StartServer();
    StartClient("fullhouse");
    ASSERT_FALSE(Need("LOGON ").empty()) << "the game goes on without a settings file";
    cli->WriteLine(":quit");
    EXPECT_EQ(cli->Wait(10s), std::optional<int>(5));
    std::vector<std::string> told;
    while (auto line = cli->ReadLine(1s, true))
        if (line->starts_with("zumvo-cli: Error while saving kep.ini")) told.push_back(*line);
    ASSERT_EQ(told.size(), 2u) << "at the start and at the end";
    EXPECT_NE(told.back().find(std::strerror(ENOSPC)), std::string::npos) << told.back();
    EXPECT_FALSE(std::filesystem::exists(disk.Path() / "Kep" / "kep.ini"));
}

// An end signal is :quit: the client ends at once with 0, logged out, kep.ini written; one
// that comes while it still looks for the service ends it just as well.
TEST_F(EndToEnd, AnEndSignalEndsTheTerminalClientLikeQuit) {
    StartServer();
    const auto settings = folder / "data" / "Kep" / "kep.ini";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        StartClient("signalled");
        ASSERT_FALSE(Need("ROOMS ").empty());
        std::filesystem::remove(settings);
        cli->Signal(signal);
        EXPECT_EQ(cli->Wait(2s), std::optional<int>(0));
        EXPECT_TRUE(std::filesystem::exists(settings));
    }
    // While it still waits for the server list (from a web server that never answers): the
    // search is cancelled and the client ends the same way.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    cli = std::make_unique<TChildProcess>(
        ZUMVO_CLI_EXE,
        std::vector<std::string>{
            "--guest", "--plain", "--user", "early", "--server-list",
            "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/hostsa.txt"},
        env);
    ASSERT_FALSE(Need("Looking for the game server").empty());
    std::filesystem::remove(settings);
    cli->Signal(SIGTERM);
    EXPECT_EQ(cli->Wait(2s), std::optional<int>(0));
    EXPECT_TRUE(std::filesystem::exists(settings));
    ::close(silent);
}

// A new user's way in: no option names the service, kep.ini in the store folder does, and
// it remembers the member's password. What the client used is in kep.ini afterwards.
TEST_F(EndToEnd, TheSettingsFileAloneLeadsAMemberInAndKeepsTheNameUsed) {
    const std::string password = "pass-word1";
    {
        TChildProcess add(ZUMVO_SERVER_EXE,
                          {"user", "add", "carol", "--data", (folder / "server").string()}, env);
        add.WriteLine(password);
        add.CloseInput();
        ASSERT_EQ(add.Wait(60s), std::optional<int>(0));
    }
    StartServer();
    const auto store = folder / "data" / "Kep";
    std::filesystem::create_directories(store);
    const auto ini = store / "kep.ini";
    {
        std::ofstream out(ini, std::ios::binary);
        out << "[SERVICE]\r\nserver_list_url=" << listUrl << "\r\n"
            << "[LOGIN]\r\nusername=carol\r\npassword=" << password
            << "\r\nremember_password=1\r\n";
    }
    cli = std::make_unique<TChildProcess>(ZUMVO_CLI_EXE, std::vector<std::string>{"--plain"}, env);
    ASSERT_FALSE(Need("LOGON Logged on as carol (member)").empty());
    cli->WriteLine(":quit");
    EXPECT_EQ(cli->Wait(10s), std::optional<int>(0));

    std::stringstream text;
    text << std::ifstream(ini, std::ios::binary).rdbuf();
    const std::string saved = text.str();
    const auto has = [&](const std::string& part) { return saved.find(part) != std::string::npos; };
    EXPECT_TRUE(has("[LOGIN]\r\nusername=carol\r\n")) << saved;
    EXPECT_TRUE(has("[LOGINNAMES]\r\nuser1=carol\r\n")) << saved;
    EXPECT_TRUE(has("remember_password=1")) << saved;
    EXPECT_TRUE(has("server_list_url=" + listUrl)) << saved;
    // The save rewrote the remembered password, protected: never in the clear.
    EXPECT_FALSE(has(password)) << saved;
    EXPECT_TRUE(has("password=")) << saved;
}

}  // namespace
}  // namespace kep::test
