#pragma once
// A real HTTP proxy for tests: tinyproxy, started in the foreground on a free port of
// 127.0.0.1 with a configuration written to a temporary folder, and stopped again by the
// destructor. With a user name it asks for basic authentication.
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace kep::test {

class TTestProxy {
public:
    static constexpr const char* kProgram = "/usr/bin/tinyproxy";

    explicit TTestProxy(const std::string& user = std::string(),
                        const std::string& password = std::string());
    ~TTestProxy();
    TTestProxy(const TTestProxy&) = delete;
    TTestProxy& operator=(const TTestProxy&) = delete;

    // False when the program is missing or did not come up; Why() tells.
    bool Started() const { return FStarted; }
    const std::string& Why() const { return FWhy; }
    uint16_t Port() const { return FPort; }
    // What the proxy wrote so far.
    std::string Log() const;

private:
    bool Start(const std::string& user, const std::string& password);

    std::string FFolder;
    uint16_t FPort = 0;
    pid_t FPid = -1;
    bool FStarted = false;
    std::string FWhy;
};

}  // namespace kep::test
