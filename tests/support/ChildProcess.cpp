/*
 * Forks and execs a program with its three standard streams on pipes, and drives it from the
 * parent side. Output is pulled on demand: ReadLine moves bytes from a pipe into that stream's
 * Pending buffer and cuts lines off it, and WaitFor repeats ReadLine under one shared deadline.
 * FExit is filled once Wait has reaped the child; from then on Signal and the destructor leave the
 * process id alone.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace kep::test {

void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env) {
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    // The pointers borrow from program and args, which outlive the call: execv either replaces the
    // process or falls through to _exit. There, 127 is the shell's code for a command not found,
    // and _exit skips the exit handlers and stdio buffers copied from the test process.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the program, while the copies dup2 makes
    // lose the flag and survive. Otherwise the child would hold its own in[1] and never see end of
    // input after CloseInput.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("child process: pipe failed");
    FPid = ::fork();
    if (FPid < 0) throw std::runtime_error("child process: fork failed");
    if (FPid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::setsid();  // no controlling terminal: a password prompt reads standard input
        ExecProgram(program, args, env);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    FInput = in[1];
    FOut.Fd = out[0];
    FErr.Fd = err[0];
}

TChildProcess::~TChildProcess() {
    // A child not yet reaped is killed and then waited for, so no zombie stays behind.
    if (!FExit && FPid > 0) {
        ::kill(FPid, SIGKILL);
        int status;
        ::waitpid(FPid, &status, 0);
    }
    for (int fd : {FInput, FOut.Fd, FErr.Fd})
        if (fd >= 0) ::close(fd);
}

void TChildProcess::WriteLine(const std::string& line) {
    if (FInput < 0) return;
    const std::string data = line + "\n";
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(FInput, data.data() + done, data.size() - done);
        if (n <= 0) return;  // the child is gone; the reads will say so
        done += static_cast<std::size_t>(n);
    }
}

void TChildProcess::CloseInput() {
    if (FInput >= 0) ::close(FInput);
    FInput = -1;
}

std::optional<std::string> TChildProcess::ReadLine(std::chrono::milliseconds timeout,
                                                   bool fromError) {
    TStream& s = fromError ? FErr : FOut;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Pending is searched before the clock is checked, so a line already buffered is returned
        // even with a zero timeout. One read may bring several lines; the rest wait here for later
        // calls. Text without a final newline is not returned when the stream ends.
        const std::size_t nl = s.Pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = s.Pending.substr(0, nl);
            s.Pending.erase(0, nl + 1);
            FTranscript.push_back(line);
            return line;
        }
        if (s.Ended) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{s.Fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(s.Fd, buffer, sizeof buffer);
        if (n <= 0)
            s.Ended = true;
        else
            s.Pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> TChildProcess::WaitFor(const std::string& text,
                                                  std::chrono::milliseconds timeout,
                                                  bool fromError) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto line = ReadLine(left, fromError);
        if (!line) return std::nullopt;
        if (line->find(text) != std::string::npos) return line;
    }
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (FExit) return FExit;
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const int r = ::waitpid(FPid, &status, WNOHANG);
        if (r == FPid) {
            // Death by a signal gives 128 plus its number: SIGKILL, 9, becomes 137. The stored
            // value answers later calls, since a reaped child cannot be waited for again.
            FExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return FExit;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

void TChildProcess::Signal(int signal) {
    if (!FExit && FPid > 0) ::kill(FPid, signal);
}

}  // namespace kep::test
