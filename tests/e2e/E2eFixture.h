/*
 * Runs the service and its clients as child processes and lets a test wait for lines they print.
 * StartServer has to come first: it learns the server list's address, which PlainClient hands to
 * each client. StartClient keeps the main client for the short form of Need; further clients from
 * PlainClient belong to the test and go to the static form.
 */
#pragma once
// The reference service with bots on 127.0.0.1 and the terminal client in --plain mode, each
// test in a folder of its own.
#include "ChildProcess.h"
#include "FastService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace kep::test {

using namespace std::chrono_literals;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zumvo-e2e-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // All three point into the test's folder, so the programs do not read or write the
        // settings of the user running the tests.
        env = {{"XDG_CONFIG_HOME", (folder / "config").string()},
               {"XDG_DATA_HOME", (folder / "data").string()},
               {"HOME", folder.string()}};
    }
    void TearDown() override {
        // Clients held here end before the service they talk to, and the folder goes when neither
        // uses it.
        cli.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }
    // Fast game states; a state's length can be given (picture and voting, in ms).
    void StartServer(const std::string& rounds = "2", const std::string& playMs = "2500") {
        auto service = StartFastService(folder / "server", env, rounds, playMs);
        server = std::move(service.Process);
        listUrl = service.ListUrl;
        // Ends StartServer only; a test that must not go on has to check for the fatal failure
        // itself.
        ASSERT_FALSE(listUrl.empty());
    }
    void StartClient(const std::string& name) { cli = PlainClient(name); }
    std::unique_ptr<TChildProcess> PlainClient(const std::string& name) const {
        return std::make_unique<TChildProcess>(
            ZUMVO_CLI_EXE,
            std::vector<std::string>{"--guest", "--plain", "--user", name, "--server-list",
                                     listUrl},
            env);
    }
    std::string Need(const std::string& text, std::chrono::milliseconds timeout = 20s) {
        return Need(*cli, text, timeout);
    }
    static std::string Need(TChildProcess& client, const std::string& text,
                            std::chrono::milliseconds timeout = 20s) {
        auto line = client.WaitFor(text, timeout);
        if (!line) {
            std::string seen;
            for (const auto& l : client.Transcript()) seen += "  " + l + "\n";
            // Marks the test failed without ending it: the caller gets an empty string and carries
            // on.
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

}  // namespace kep::test
