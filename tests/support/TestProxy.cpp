/*
 * Starts a tinyproxy process for a test and cleans up after it. Start writes the configuration,
 * spawns the program and probes the port until a connection succeeds; each failure leaves its
 * reason in FWhy and returns false instead of throwing, so the test can skip. The destructor
 * therefore runs after a failed start too and goes by FPid and FFolder to tell what there is to
 * undo.
 */
#include "TestProxy.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kep::test {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port nobody listens on right now (the kernel's choice for a bound socket).
uint16_t FreePort() {
    // Binding to port 0 makes the kernel choose. The socket is closed again before returning so
    // that the proxy can bind the same number; 0 means that no port was obtained.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// A completed connect is enough to show that the proxy is listening; nothing is sent.
bool Accepts(uint16_t port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a = Loopback(port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

}  // namespace

TTestProxy::TTestProxy(const std::string& user, const std::string& password) {
    FStarted = Start(user, password);
}

bool TTestProxy::Start(const std::string& user, const std::string& password) {
    if (access(kProgram, X_OK) != 0) {
        FWhy = std::string(kProgram) + " is not installed";
        return false;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "zumvo-proxy-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string. FFolder is set
    // after it succeeds, which keeps the destructor from removing a folder that was not created
    // here.
    if (!mkdtemp(folder.data())) {
        FWhy = "cannot make a temporary folder";
        return false;
    }
    FFolder = folder;
    FPort = FreePort();
    if (FPort == 0) {
        FWhy = "no free port";
        return false;
    }

    const std::string conf = FFolder + "/tinyproxy.conf";
    const std::string log = FFolder + "/tinyproxy.log";
    {
        // The inner scope closes the file, and so flushes it, before the proxy reads it.
        std::ofstream out(conf);
        out << "Port " << FPort << "\n"
            << "Listen 127.0.0.1\n"
            << "Allow 127.0.0.1\n"
            << "Timeout 30\n"
            << "MaxClients 20\n"
            << "LogLevel Connect\n";
        if (!user.empty()) out << "BasicAuth " << user << " " << password << "\n";
        if (!out) {
            FWhy = "cannot write " + conf;
            return false;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the log file first and standard error is then duplicated from it, so
    // both share one file offset and Log() shows them together.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string a0 = "tinyproxy", a1 = "-d", a2 = "-c", a3 = conf;
    // The argument array needs writable char pointers, hence the named strings. Since the proxy
    // stays in the foreground, FPid is the proxy itself and can be waited for and signalled.
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    const int rc = posix_spawn(&FPid, kProgram, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        FPid = -1;
        FWhy = "cannot start tinyproxy";
        return false;
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (Accepts(FPort)) return true;
        int status = 0;
        // An early end, such as a rejected configuration, is reported at once instead of after ten
        // seconds. The child is reaped by this call, so FPid is reset and the destructor will not
        // signal a number that may belong to another process.
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            FWhy = "tinyproxy ended at start: " + Log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FPid is kept here: the process still runs and the destructor stops it.
    FWhy = "tinyproxy did not come up: " + Log();
    return false;
}

TTestProxy::~TTestProxy() {
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        int status = 0;
        // SIGTERM gets about three seconds to work, polled every 10 ms; after that SIGKILL
        // follows, and the blocking wait reaps the process.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (waitpid(FPid, &status, WNOHANG) != FPid) {
            if (std::chrono::steady_clock::now() > end) {
                kill(FPid, SIGKILL);
                waitpid(FPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!FFolder.empty()) {
        // The error_code form reports a failed removal without throwing, which would end the
        // program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(FFolder, ec);
    }
}

std::string TTestProxy::Log() const {
    // Read afresh on each call; without a log file the result is an empty string.
    std::ifstream in(FFolder + "/tinyproxy.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kep::test
