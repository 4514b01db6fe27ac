/*
 * Reads a password from the controlling terminal with the echo switched off, even when standard
 * input is redirected. Without such a terminal it reads a line from standard input and shows no
 * prompt.
 */
#include "cli/uPasswordPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kep::cli {

namespace {

std::optional<std::string> ReadLine(int fd) {
    std::string line;
    char c;
    for (;;) {
        // Reading one byte at a time leaves whatever follows the line break for the next reader.
        const ssize_t n = ::read(fd, &c, 1);
        // End of input or an error with nothing read gives no value, while a bare Enter gives an
        // empty string.
        if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') break;
        if (c != '\r') line += c;
    }
    return line;
}

}  // namespace

std::optional<std::string> ReadPassword(const std::string& prompt) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return ReadLine(STDIN_FILENO);

    (void)!::write(tty, prompt.data(), prompt.size());
    termios saved{};
    const bool haveTerm = ::tcgetattr(tty, &saved) == 0;
    if (haveTerm) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the Enter, so later output starts on a new line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    auto line = ReadLine(tty);
    // The saved settings go back before the descriptor is closed; otherwise the terminal would
    // stay without echo.
    if (haveTerm) ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    return line;
}

}  // namespace kep::cli
