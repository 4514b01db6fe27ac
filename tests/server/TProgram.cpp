/*
 * Starts the server binary as a child process with its standard output on a pipe, and learns the
 * ports from the first line it prints. The constructor blocks until that line or the end of the
 * output arrives; if no matching line is read, both ports stay 0.
 */
#include "TProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kep::test {

TProgram::TProgram(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> all = {ZUMVO_SERVER_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    FPid = fork();
    if (FPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(ZUMVO_SERVER_BINARY, argv.data());
        _exit(127);
    }
    // While the parent held this write end open, fgets would never see the end of the output from
    // a child that exited silently.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[256] = {0};
    unsigned game = 0, web = 0;
    if (stream && fgets(line, sizeof line, stream) &&
        std::sscanf(line, "zumvo-server: game 127.0.0.1:%u web 127.0.0.1:%u", &game, &web) == 2) {
        GamePort = static_cast<uint16_t>(game);
        WebPort = static_cast<uint16_t>(web);
    }
    if (stream) fclose(stream);
}

void TProgram::Kill() {
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    // Reaps the child so that no zombie stays behind. Clearing FPid afterwards makes a second
    // Kill, such as the destructor's, do nothing.
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

long TProgram::PeakKiB() const {
    std::ifstream status("/proc/" + std::to_string(FPid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace kep::test
