/*
 * Turns signals into bytes on a pipe, so that a loop can handle them as ordinary input. The
 * handler writes the signal's number and TakeSignal reads one back, or 0 when none waits. The
 * handler finds the pipe through one global, so only one object should live at a time.
 */
#include "platform/uSignalPipe.h"

#include "platform/uException.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kep {

namespace {

volatile sig_atomic_t gWriteFd = -1;

void OnSignal(int number) {
    const int saved = errno;
    const int fd = gWriteFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already wakes the loop: a lost byte changes nothing.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TSignalPipe::TSignalPipe(std::initializer_list<int> numbers) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Exception(std::string("Cannot watch signals: ") + std::strerror(errno));
    FRead = fds[0];
    FWrite = fds[1];
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    gWriteFd = FWrite;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : numbers) {
        if (FSignalCount == static_cast<int>(sizeof FSignals / sizeof FSignals[0])) break;
        if (::sigaction(s, &action, nullptr) == 0) FSignals[FSignalCount++] = s;
    }
}

TSignalPipe::~TSignalPipe() {
    // The handlers go first and the descriptor next, before closing.
    for (int i = 0; i < FSignalCount; ++i) std::signal(FSignals[i], SIG_DFL);
    gWriteFd = -1;
    ::close(FWrite);
    ::close(FRead);
}

int TSignalPipe::TakeSignal() {
    unsigned char byte = 0;
    const ssize_t n = ::read(FRead, &byte, 1);
    return n == 1 ? byte : 0;
}

}  // namespace kep
