#pragma once
// A program of ours run on a pseudo-terminal, as a player's terminal runs it: keys are
// written as typed, and the output is played onto a small screen model (cursor moves,
// erasing, carriage returns) so that a test reads what the player would see.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kep::test {

class TPtyProcess {
public:
    TPtyProcess(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env, int columns = 80, int rows = 40);
    ~TPtyProcess();
    TPtyProcess(const TPtyProcess&) = delete;
    TPtyProcess& operator=(const TPtyProcess&) = delete;

    // Keys as typed: "\r" is Enter, "\033[A" is Up.
    void Type(const std::string& keys);
    // Reads output until a line of the screen from `from` on contains text; the index of that
    // line, or nullopt after the time.
    std::optional<std::size_t> WaitFor(const std::string& text, std::chrono::milliseconds timeout,
                                       std::size_t from = 0);
    // Reads whatever comes within the time.
    void Drain(std::chrono::milliseconds time);
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    int Pid() const { return FPid; }

    // Every line the screen has shown, oldest first (nothing scrolls away).
    const std::vector<std::string>& Lines() const { return FLines; }
    // The line the cursor is on.
    const std::string& CurrentLine() const { return FLines[FRow]; }
    const std::string& Raw() const { return FRaw; }
    std::string Screen() const;

private:
    bool ReadSome(std::chrono::milliseconds timeout);
    void Feed(const std::string& bytes);
    void Put(const std::string& character);

    int FPid = -1;
    int FMaster = -1;
    bool FEnded = false;
    std::optional<int> FExit;
    std::string FRaw;
    std::string FPending;  // an escape sequence or UTF-8 character not yet whole
    // The screen: lines of UTF-8 characters, addressed by character (every one a column).
    std::vector<std::string> FLines{std::string()};
    std::size_t FRow = 0;
    std::size_t FColumn = 0;
};

// Columns of a screen line: its characters.
std::size_t ScreenWidth(const std::string& line);

}  // namespace kep::test
