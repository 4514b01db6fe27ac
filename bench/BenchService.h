/*
 * Starts the server and learns its ports from what it prints, then lets a benchmark wait without
 * stalling the client. The constructor blocks until both ports are read or the child's output
 * ends, so a port still 0 tells the caller that the start failed. WaitFor checks its condition
 * between short runs of RunEvents, so Qt timers and sockets in the calling thread keep working.
 */
#pragma once
// For the benchmarks that drive the real client: zumvo-server on free loopback ports as a
// child process (stopped when the object goes), and waiting that lets Qt's events run.
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kep::bench {

class TService {
public:
    TService(const std::filesystem::path& data, const char* bots) {
        int out[2];
        if (::pipe(out) != 0) std::abort();
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::freopen("/dev/null", "w", stderr);
            ::execl(ZUMVO_SERVER, ZUMVO_SERVER, "--bind", "127.0.0.1", "--game-port", "0",
                    "--web-port", "0", "--data", data.c_str(), "--bots", bots, nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string seen;
        char buffer[256];
        const std::regex ports(R"(game 127\.0\.0\.1:(\d+) web 127\.0\.0\.1:(\d+))");
        std::smatch m;
        // With the parent's write end closed, read returns 0 once the child has exited, which ends
        // the loop.
        while (!std::regex_search(seen, m, ports)) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        // The matches point into seen, so it must not change before both ports are converted.
        if (!m.empty()) {
            FGamePort = std::stoi(m[1].str());
            FWebPort = std::stoi(m[2].str());
        }
    }
    ~TService() {
        // After a failed fork FPid is -1, and kill would then signal every process this user may
        // signal.
        if (FPid <= 0) return;
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
    // A copy would stop and reap the same child twice.
    TService(const TService&) = delete;
    TService& operator=(const TService&) = delete;
    int GamePort() const { return FGamePort; }
    int WebPort() const { return FWebPort; }

private:
    pid_t FPid = -1;
    int FGamePort = 0;
    int FWebPort = 0;
};

inline void RunEvents(double seconds) {
    QEventLoop loop;
    // Fractions of a millisecond are dropped: 0.02 s gives 20 ms, 0.0005 s gives 0.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Done>
bool WaitFor(Done done, double seconds, double step = 0.02) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Tested only after done() fails, so a condition that already holds succeeds even with no
        // time left.
        if (std::chrono::steady_clock::now() > end) return false;
        RunEvents(step);
    }
    return true;
}

}  // namespace kep::bench
