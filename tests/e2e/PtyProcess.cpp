/*
 * Runs a program on a pseudo-terminal and keeps a simple model of its screen, so tests can look
 * for text as a user would see it. ReadSome is the one place that takes output: it stores the raw
 * bytes and passes them to Feed, which moves the cursor and changes FLines. WaitFor, Drain and
 * Wait differ in what ends their loops around it. The screen therefore stands still unless one of
 * them is running.
 */
#include "PtyProcess.h"

#include "ChildProcess.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace kep::test {

namespace {

// Splits a line into its UTF-8 characters.
std::vector<std::string> Characters(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        // A stray continuation byte counts as a character of its own, and substr shortens one cut
        // off at the line's end, so the loop always moves on.
        std::size_t n = 1;
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

std::string Join(const std::vector<std::string>& characters) {
    std::string out;
    for (const std::string& c : characters) out += c;
    return out;
}

}  // namespace

// Counts characters, not columns: a double-width character counts as one.
std::size_t ScreenWidth(const std::string& line) { return Characters(line).size(); }

TPtyProcess::TPtyProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The child gets the terminal as its controlling terminal and standard streams, with the size
    // already set when the program first asks.
    FPid = ::forkpty(&FMaster, nullptr, nullptr, &size);
    if (FPid < 0) throw std::runtime_error("pty process: forkpty failed");
    if (FPid == 0) ExecProgram(program, args, env);
}

TPtyProcess::~TPtyProcess() {
    // A set FExit means Wait has already collected the child, and its pid may belong to another
    // process by now. Otherwise it is killed and waited for, so no zombie is left.
    if (!FExit && FPid > 0) {
        ::kill(FPid, SIGKILL);
        int status;
        ::waitpid(FPid, &status, 0);
    }
    if (FMaster >= 0) ::close(FMaster);
}

void TPtyProcess::Type(const std::string& keys) {
    std::size_t done = 0;
    // write may take only part of the keys, so the rest is sent in further turns; an error ends
    // the typing silently.
    while (done < keys.size()) {
        const ssize_t n = ::write(FMaster, keys.data() + done, keys.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

bool TPtyProcess::ReadSome(std::chrono::milliseconds timeout) {
    if (FEnded) return false;
    pollfd p{FMaster, POLLIN, 0};
    // A timeout returns false without setting FEnded, so the caller may try again.
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[8192];
    const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
    // On Linux the read fails with EIO once the program's side is closed, so an error counts as
    // the end just like 0 bytes.
    if (n <= 0) {
        FEnded = true;  // the program closed the terminal
        return false;
    }
    const std::string bytes(buffer, static_cast<std::size_t>(n));
    FRaw += bytes;
    Feed(bytes);
    return true;
}

std::optional<std::size_t> TPtyProcess::WaitFor(const std::string& text,
                                                std::chrono::milliseconds timeout,
                                                std::size_t from) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Searched before any reading, so text already on the screen is found at once. All rows
        // from the given one are searched again each time, because cursor movement can change
        // earlier ones. After the program's end the last output gets this search too.
        for (std::size_t i = from; i < FLines.size(); ++i)
            if (FLines[i].find(text) != std::string::npos) return i;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || FEnded) return std::nullopt;
        ReadSome(std::min(left, std::chrono::milliseconds(100)));
    }
}

void TPtyProcess::Drain(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (!FEnded) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        ReadSome(left);
    }
}

std::optional<int> TPtyProcess::Wait(std::chrono::milliseconds timeout) {
    // A child can be collected only once, so later calls answer from the stored code.
    if (FExit) return FExit;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            // Death by a signal is told as shells do it: SIGKILL, 9, gives 137.
            FExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return FExit;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        // Output is read while waiting, since a program blocked on a full terminal would never
        // exit. Once the terminal has ended ReadSome returns immediately, and the sleep keeps the
        // loop from spinning.
        if (!ReadSome(std::chrono::milliseconds(50))) ::usleep(20000);
    }
}

std::string TPtyProcess::Screen() const {
    std::string out;
    for (const std::string& line : FLines) out += line + "\n";
    return out;
}

void TPtyProcess::Put(const std::string& character) {
    // FLines[FRow] must exist; Feed adds rows when it moves the cursor down. Right of the text the
    // gap is filled with blanks: column 5 in a row of 2 characters adds three, then the character.
    std::vector<std::string> cells = Characters(FLines[FRow]);
    while (cells.size() < FColumn) cells.push_back(" ");
    if (FColumn < cells.size())
        cells[FColumn] = character;
    else
        cells.push_back(character);
    ++FColumn;
    FLines[FRow] = Join(cells);
}

void TPtyProcess::Feed(const std::string& bytes) {
    // A read can end inside a sequence or a character. The unfinished tail waits in FPending and
    // is parsed again with the next bytes in front of it.
    std::string data = FPending + bytes;
    FPending.clear();
    std::size_t i = 0;
    while (i < data.size()) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0x1B) {
            // Leaves i on the ESC, so the whole sequence is kept for the next call; the other
            // breaks work the same way.
            if (i + 1 >= data.size()) break;
            if (data[i + 1] == '[') {
                std::size_t j = i + 2;
                while (j < data.size() &&
                       (static_cast<unsigned char>(data[j]) < 0x40 || data[j] == '?'))
                    ++j;
                if (j >= data.size()) break;
                const std::string arguments = data.substr(i + 2, j - i - 2);
                const char final = data[j];
                // stoul stops at the first non-digit, so "12;40" gives 12. The leading "0" lets
                // ";5" parse as 0 instead of throwing, and 0 then counts as 1, the usual default
                // for a cursor move.
                const std::size_t n =
                    arguments.empty() || arguments[0] == '?' ? 1 : std::stoul("0" + arguments);
                const std::size_t count = n == 0 ? 1 : n;
                // Up and left stop at 0. Sequences without a branch here, such as colours, are
                // consumed and change nothing.
                if (final == 'A')
                    FRow = FRow >= count ? FRow - count : 0;
                else if (final == 'B')
                    FRow += count;
                else if (final == 'C')
                    FColumn += count;
                else if (final == 'D')
                    FColumn = FColumn >= count ? FColumn - count : 0;
                else if (final == 'K' || final == 'J') {
                    // Erases from the cursor to the end of the row; J drops the rows below as
                    // well.
                    std::vector<std::string> cells = Characters(FLines[FRow]);
                    if (cells.size() > FColumn) cells.resize(FColumn);
                    FLines[FRow] = Join(cells);
                    if (final == 'J') FLines.resize(FRow + 1);
                }
                while (FLines.size() <= FRow) FLines.emplace_back();
                i = j + 1;
            } else if (data[i + 1] == ']' || data[i + 1] == 'P') {
                // A string sequence (title, sixels): up to BEL or ST.
                std::size_t j = i + 2;
                while (j < data.size() && data[j] != '\a' &&
                       !(data[j] == 0x1B && j + 1 < data.size() && data[j + 1] == '\\'))
                    ++j;
                if (j >= data.size()) break;
                // BEL is one byte, ST (ESC and a backslash) two.
                i = data[j] == '\a' ? j + 1 : j + 2;
            } else {
                i += 2;
            }
            continue;
        }
        if (c == '\r') {
            FColumn = 0;
            ++i;
        } else if (c == '\n') {
            ++FRow;
            FColumn = 0;  // the terminal's own carriage return comes with it anyway
            if (FLines.size() <= FRow) FLines.emplace_back();
            ++i;
        } else if (c == '\b') {
            if (FColumn > 0) --FColumn;
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            ++i;
        } else {
            std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // A character split between reads waits: "\xe2\x82" is held until its third byte
            // arrives.
            if (i + n > data.size()) break;
            Put(data.substr(i, n));
            i += n;
        }
    }
    // Empty when everything was consumed, as i then equals the size.
    FPending = data.substr(i);
}

}  // namespace kep::test
