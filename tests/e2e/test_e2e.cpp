// The terminal client against the reference service with bots: a whole game typed through
// standard input, and the loss of the service in the middle of one.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace kep::test {
namespace {

using namespace std::chrono_literals;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("zumvo-e2e-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        env = {{"XDG_CONFIG_HOME", (folder / "config").string()},
               {"XDG_DATA_HOME", (folder / "data").string()},
               {"HOME", folder.string()}};
    }
    void TearDown() override {
        cli.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }
    void StartServer() {
        server = std::make_unique<TChildProcess>(
            ZUMVO_SERVER_EXE,
            std::vector<std::string>{"--bind", "127.0.0.1", "--game-port", "0", "--web-port", "0", "--data",
                                     (folder / "server").string(), "--bots", "3", "--fast", "--rounds", "2",
                                     "--prepare-ms", "700", "--picture-ms", "2500", "--voting-ms", "2500",
                                     "--captions-ms", "700", "--ending-ms", "700"},
            env);
        std::optional<std::string> ports;
        for (bool fromError : {true, false}) {
            ports = server->WaitFor("zumvo-server: game", 10s, fromError);
            if (ports) break;
        }
        ASSERT_TRUE(ports) << "the service did not say its ports";
        // Read without <regex>: GCC 12 with the sanitizers sees a false maybe-uninitialized
        // inside it at -O2.
        const std::string mark = "web 127.0.0.1:";
        const std::size_t at = ports->find(mark);
        ASSERT_NE(at, std::string::npos) << *ports;
        const std::string port = ports->substr(at + mark.size(), ports->find_first_not_of("0123456789", at + mark.size()) - at - mark.size());
        ASSERT_FALSE(port.empty()) << *ports;
        listUrl = "http://127.0.0.1:" + port + "/hostsa.txt";
    }
    void StartClient(const std::string& name) {
        cli = std::make_unique<TChildProcess>(
            ZUMVO_CLI_EXE, std::vector<std::string>{"--guest", "--plain", "--user", name, "--server-list", listUrl},
            env);
    }
    std::string Need(const std::string& text, std::chrono::milliseconds timeout = 20s) {
        auto line = cli->WaitFor(text, timeout);
        if (!line) {
            std::string seen;
            for (const auto& l : cli->Transcript()) seen += "  " + l + "\n";
            ADD_FAILURE() << "no line with \"" << text << "\"; the client said:\n" << seen;
            return std::string();
        }
        return *line;
    }

    std::filesystem::path folder;
    std::map<std::string, std::string> env;
    std::string listUrl;
    std::unique_ptr<TChildProcess> server;
    std::unique_ptr<TChildProcess> cli;
};

TEST_F(EndToEnd, AWholeGameFromTheTerminalThenTheServiceGoesAway) {
    StartServer();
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

// A key file that is no key file: the client says so in one line and plays on without the
// stored secrets, which stay in kep.ini as they were.
TEST_F(EndToEnd, ABadKeyFileIsReportedAndTheStoredSecretsKept) {
    StartServer();
    const auto store = folder / "data" / "Kep";
    const auto keyFolder = folder / "config" / "Kep";
    std::filesystem::create_directories(store);
    std::filesystem::create_directories(keyFolder);
    const auto key = keyFolder / "user.key";
    const std::string sealed(96, 'a');  // the protected form, from a key that is not here
    const std::string settings = "[LOGIN]\r\npassword=" + sealed + "\r\n[PROXY_PARAMS]\r\nproxy_password=" +
                                 sealed + "\r\n";
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"short", [&] { std::ofstream(key, std::ios::binary) << "0123456789"; }},
        {"folder", [&] { std::filesystem::create_directory(key); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", key); }},
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(store / "kep.ini", std::ios::binary) << settings;
        make();
        StartClient("keyless");
        EXPECT_TRUE(cli->WaitFor("The password key file \"" + key.string() + "\"", 20s, true));
        ASSERT_FALSE(Need("LOGON ").empty());
        cli->WriteLine(":quit");
        EXPECT_EQ(cli->Wait(10s), std::optional<int>(0));
        std::stringstream text;
        text << std::ifstream(store / "kep.ini", std::ios::binary).rdbuf();
        EXPECT_NE(text.str().find("[LOGIN]\r\npassword=" + sealed + "\r\n"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("proxy_password=" + sealed + "\r\n"), std::string::npos) << text.str();
        std::filesystem::remove_all(key);
    }
}

// The registry names a store folder that is not there (no trailing delimiter either): one
// line says so, the game goes on, and no settings file appears anywhere else.
TEST_F(EndToEnd, AMissingStoreFolderIsReportedAndNothingIsWrittenElsewhere) {
    StartServer();
    const auto missing = folder / "unplugged" / "store";
    std::filesystem::create_directories(folder / "config" / "Kep");
    std::ofstream(folder / "config" / "Kep" / "registry.ini", std::ios::binary)
        << "[Software\\Kep\\config]\r\nStoreFolder=" << missing.string() << "\r\n";
    StartClient("homeless");
    const auto line = cli->WaitFor("zumvo-cli: The folder for your settings", 20s, true);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(missing.string() + "/"), std::string::npos) << *line;
    ASSERT_FALSE(Need("LOGON ").empty());
    cli->WriteLine(":quit");
    EXPECT_EQ(cli->Wait(10s), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(folder / "unplugged"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "Kep" / "kep.ini"));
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
            << "[LOGIN]\r\nusername=carol\r\npassword=" << password << "\r\nremember_password=1\r\n";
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

} // namespace
} // namespace kep::test
