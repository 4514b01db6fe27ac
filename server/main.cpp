// zumvo-server: the game service. Runs until SIGINT or SIGTERM, or until an administrator
// shuts it down.
#include "server/uServerOptions.h"
#include "server/uUserCommand.h"
#include "server/uZumvoServer.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace {

// Blocked in every thread, so only the wait below sees them.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

int Serve(const kep::server::TServerOptions& options) {
    const sigset_t signals = StopSignals();
    // The mask is set before the server object exists because a new thread inherits its creator's
    // mask. Set later, a signal could reach a thread that leaves it unblocked and end the process
    // without Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a socket whose peer has gone would otherwise kill the process; ignored, the write
    // fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    kep::server::TZumvoServer server(options);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "zumvo-server: " << e.what() << "\n";
        return 1;
    }
    std::cout << server.PortsLine() << std::endl;
    // The wait wakes every 200 ms, so an administrator's shutdown is noticed within about that
    // time even when no signal comes.
    const timespec pause{0, 200 * 1000 * 1000};
    while (!server.ShutdownRequested()) {
        // On a timeout this returns -1, which matches neither signal, and the loop asks for
        // ShutdownRequested again.
        const int got = sigtimedwait(&signals, nullptr, &pause);
        if (got == SIGINT || got == SIGTERM) break;
    }
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kep::server;
    TCommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "zumvo-server: " << e.what() << "\n";
        // A bad command line exits with 2, while a server that fails to start exits with 1.
        return 2;
    }
    const std::string dataDir =
        line.Options.DataDir.empty() ? DefaultDataDir() : line.Options.DataDir;
    switch (line.Mode) {
        case TCommandMode::Help:
            std::cout << HelpText();
            return 0;
        case TCommandMode::UserAdd:
            return RunUserAdd(dataDir, line.UserName, line.Admin, std::cin,
                              isatty(STDIN_FILENO) != 0, std::cerr);
        case TCommandMode::UserUnban:
            return RunUserUnban(dataDir, line.UserName, std::cerr);
        case TCommandMode::Serve:
            break;
    }
    return Serve(line.Options);
}
