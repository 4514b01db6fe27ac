#pragma once
// A program of ours run by a test: its standard input written line by line, its standard
// output and error read as lines with a time limit, and it is stopped when the test ends.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kep::test {

// In a forked child: sets env on top of the environment and runs program; never returns.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env);

class TChildProcess {
public:
    // Starts program with args; env entries are set on top of the test's own environment.
    TChildProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    void WriteLine(const std::string& line);
    void CloseInput();
    // The next line of standard output (or of standard error with fromError), or nullopt
    // when none came within the time or the stream ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout, bool fromError = false);
    // Reads output lines until one contains text; every line read is kept in Transcript().
    std::optional<std::string> WaitFor(const std::string& text, std::chrono::milliseconds timeout,
                                       bool fromError = false);
    // The exit code, or nullopt when it did not end within the time (it is then killed).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int signal);
    int Pid() const { return FPid; }
    const std::vector<std::string>& Transcript() const { return FTranscript; }

private:
    struct TStream {
        int Fd = -1;
        std::string Pending;
        bool Ended = false;
    };

    int FPid = -1;
    int FInput = -1;
    TStream FOut;
    TStream FErr;
    std::optional<int> FExit;
    std::vector<std::string> FTranscript;
};

}  // namespace kep::test
