#include "uWakeup.h"

#include "uException.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kep {

TWakeup::TWakeup() : FFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (FFd < 0)
        throw Exception(std::string("cannot make a wake-up descriptor: ") + std::strerror(errno));
}

TWakeup::~TWakeup() { ::close(FFd); }

void TWakeup::Signal() {
    const uint64_t one = 1;
    // Fails only when the counter is full, and then a signal is pending anyway.
    while (::write(FFd, &one, sizeof one) < 0 && errno == EINTR) {}
}

bool TWakeup::Take() {
    uint64_t value;
    ssize_t n;
    do {
        n = ::read(FFd, &value, sizeof value);
    } while (n < 0 && errno == EINTR);
    return n == sizeof value;
}

bool TWakeup::Wait(int timeoutMs) {
    pollfd p{FFd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && Take();
}

}  // namespace kep
