#pragma once
// The reference service for the end-to-end tests: three bots, two-round games with short
// states, free loopback ports, little logging: nobody reads its standard error, and a full
// pipe there would stall the service.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kep::test {

struct TFastService {
    std::unique_ptr<TChildProcess> Process;
    std::string ListUrl;  // the server list on its web side; empty when it did not start
};

// rounds: per game; playMs: the picture and voting states' length.
inline TFastService StartFastService(const std::filesystem::path& data,
                                     const std::map<std::string, std::string>& env = {},
                                     const std::string& rounds = "2",
                                     const std::string& playMs = "2500") {
    using namespace std::chrono_literals;
    TFastService service;
    service.Process = std::make_unique<TChildProcess>(
        ZUMVO_SERVER_EXE,
        std::vector<std::string>{
            "--bind",      "127.0.0.1",   "--game-port",   "0",   "--web-port",   "0",
            "--data",      data.string(), "--bots",        "3",   "--quiet",      "--fast",
            "--rounds",    rounds,        "--prepare-ms",  "700", "--picture-ms", playMs,
            "--voting-ms", playMs,        "--captions-ms", "700", "--ending-ms",  "700"},
        env);
    const auto ports = service.Process->WaitFor("zumvo-server: game", 10s);
    // Read without <regex>: GCC 12 with the sanitizers sees a false maybe-uninitialized
    // inside it at -O2.
    const std::string mark = "web 127.0.0.1:";
    const std::size_t at = ports ? ports->find(mark) : std::string::npos;
    const std::size_t digits = at == std::string::npos ? 0 : at + mark.size();
    const std::string port =
        at == std::string::npos
            ? std::string()
            : ports->substr(digits, ports->find_first_not_of("0123456789", digits) - digits);
    if (port.empty()) {
        ADD_FAILURE() << "the service did not say its ports";
        return service;
    }
    service.ListUrl = "http://127.0.0.1:" + port + "/hostsa.txt";
    return service;
}

}  // namespace kep::test
