// The real program: adding a user from standard input, then a run with --fast and free
// ports whose ports line leads a client to it, and a clean stop on SIGTERM.
#include "TProgram.h"
#include "TServerFixture.h"
#include "PlayedHosts.h"
#include "protocol/uKepCodes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace kep::test {
namespace {

// Runs the program with the given arguments and text on standard input; returns the exit code.
int RunToEnd(const std::string& arguments, const std::string& input,
             std::string* output = nullptr) {
    const std::string command =
        "printf '" + input + "' | " ZUMVO_SERVER_BINARY " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    std::string text;
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (output) *output = text;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, HelpAndBadOptions) {
    std::string out;
    EXPECT_EQ(RunToEnd("--help", "", &out), 0);
    EXPECT_NE(out.find("--game-port"), std::string::npos);
    EXPECT_EQ(RunToEnd("--bots many", "", &out), 2);
    EXPECT_NE(out.find("--bots needs a number"), std::string::npos);
}

TEST(Program, UserAddRefusesLongPasswordsAndTakenNames) {
    TTempDir data;
    std::string out;
    EXPECT_EQ(RunToEnd("user add alice --data " + data.Path(), "abcdefghijklmnopq\\n", &out), 1);
    EXPECT_NE(out.find("at most 16"), std::string::npos) << out;
    EXPECT_EQ(RunToEnd("user add alice --admin --data " + data.Path(), "secret1\\n", &out), 0)
        << out;
    EXPECT_NE(out.find("added administrator alice"), std::string::npos);
    EXPECT_EQ(RunToEnd("user add ALICE --data " + data.Path(), "secret1\\n", &out), 1);
    EXPECT_NE(out.find("is taken"), std::string::npos);
}

TEST(Program, RunsWithFreePortsAndStopsOnSigterm) {
    TTempDir data;
    ASSERT_EQ(RunToEnd("user add alice --data " + data.Path(), "secret1\\n"), 0);

    // An older data folder open to everyone is made private at start.
    ::chmod(data.Path().c_str(), 0755);
    ::chmod((data.Path() + "/accounts.db").c_str(), 0644);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string logFile = data.Path() + "/stderr.log";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execl(ZUMVO_SERVER_BINARY, ZUMVO_SERVER_BINARY, "--fast", "--game-port", "0", "--web-port",
              "0", "--bots", "2", "--data", data.Path().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[256] = {0};
    ASSERT_TRUE(fgets(line, sizeof line, stream)) << "no ports line";
    // Read without <regex>: GCC 12 with the sanitizers sees a false maybe-uninitialized
    // inside it at -O2.
    unsigned game = 0, web = 0;
    ASSERT_EQ(std::sscanf(line, "zumvo-server: game 127.0.0.1:%u web 127.0.0.1:%u", &game, &web), 2)
        << line;
    const auto gamePort = static_cast<uint16_t>(game);

    {
        TTestClient client(gamePort);
        const TLogonReplyRecord reply = client.Logon("alice", "secret1", kLogonMember);
        EXPECT_EQ(reply.UserName, "alice");
        // The bots play in the first open room.
        client.Send(csRequestRoomUsers, 0, 1);
        const auto users = client.WaitForCode(scRoomUsers);
        ASSERT_TRUE(users);
        EXPECT_EQ(TUsersList::Decode(users->Payload).Users.size(), 2u);
    }
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fclose(stream);
    // On a terminal both streams show: the ports line must be there once, on standard output.
    std::ifstream logIn(logFile);
    const std::string log((std::istreambuf_iterator<char>(logIn)),
                          std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("started:"), std::string::npos) << log;
    EXPECT_EQ(log.find("zumvo-server: game"), std::string::npos) << log;
    // The data folder, the database and the photos are the owner's alone.
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 07777u;
    };
    EXPECT_EQ(mode(data.Path()), 0700u);
    EXPECT_EQ(mode(data.Path() + "/accounts.db"), 0600u);
}

// Many ranges of a large picture, asked at once: each answer is the file once, and the
// service's memory does not grow with what the headers ask for.
TEST(Program, RangeRequestsCostBoundedMemory) {
    TTempDir data;
    std::filesystem::create_directories(data.Path() + "/pictures");
    {
        std::vector<char> bytes(1024 * 1024);
        std::mt19937 random(5);
        for (char& b : bytes) b = static_cast<char>(random());
        std::ofstream(data.Path() + "/pictures/big.jpg", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TProgram program({"--game-port", "0", "--web-port", "0", "--data", data.Path(), "--quiet"});
    ASSERT_NE(program.WebPort, 0) << "no ports line";
    const long before = program.PeakKiB();
    ASSERT_GT(before, 0);

    std::string ranges = "bytes=0-";
    for (int i = 1; i < 2000; ++i) ranges += ",0-";
    const std::string request =
        "GET /pictures/big.jpg HTTP/1.1\r\nHost: zumvo\r\nRange: " + ranges +
        "\r\nConnection: close\r\n\r\n";
    std::vector<std::size_t> sizes(4, 0);
    std::vector<std::thread> askers;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        askers.emplace_back([&, i] {
            const int fd = TPlayedHosts::Connect(program.WebPort, TTestClient::kThisHost);
            if (fd < 0) return;
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
                char buffer[65536];
                for (;;) {
                    pollfd p{fd, POLLIN, 0};
                    if (poll(&p, 1, 20000) <= 0) break;
                    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    sizes[i] += static_cast<std::size_t>(n);
                }
            }
            close(fd);
        });
    for (std::thread& t : askers) t.join();
    for (const std::size_t size : sizes) {
        EXPECT_GT(size, 1024u * 1024);
        EXPECT_LT(size, 1024u * 1024 + 4096) << "an answer larger than the file";
    }
    const long grown = program.PeakKiB() - before;
    EXPECT_LT(grown, 64 * 1024) << "the service grew by " << grown << " KiB for four requests";
}

}  // namespace
}  // namespace kep::test
