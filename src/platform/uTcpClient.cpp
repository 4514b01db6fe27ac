#include "uTcpClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace kep {

namespace {

// No single read asks for more than this; "up to maxBytes" allows it.
constexpr std::size_t kMaxReadChunk = std::size_t{1} << 20;

std::string ErrorText(int err) { return std::system_category().message(err); }

// Errors after which the connection is of no further use.
bool IsLossError(int err) {
    switch (err) {
        case ECONNRESET:
        case EPIPE:
        case ECONNABORTED:
        case ETIMEDOUT:
        case ENOTCONN:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
            return true;
        default:
            return false;
    }
}

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Notify(const std::function<void(TTcpStatus, const std::string&)>& handler, TTcpStatus status,
            const std::string& text) {
    if (handler) handler(status, text);
}

// Polls until an event, the deadline (-1: none) or an error; EINTR restarts the wait.
int PollUntil(pollfd* p, nfds_t count, int64_t deadline) {
    for (;;) {
        int wait = -1;
        if (deadline >= 0)
            wait = static_cast<int>(std::clamp<int64_t>(deadline - MonotonicMs(), 0, INT32_MAX));
        const int rc = ::poll(p, count, wait);
        if (rc >= 0 || errno != EINTR) return rc;
    }
}

int PollUntil(pollfd& p, int64_t deadline) { return PollUntil(&p, 1, deadline); }

struct TAddrInfoList {
    addrinfo* list = nullptr;
    ~TAddrInfoList() {
        if (list) ::freeaddrinfo(list);
    }
};

}  // namespace

TTcpClient::~TTcpClient() {
    // Only here is the descriptor closed: a thread still inside poll or recv on it
    // must never find its number handed to another file.
    if (FFd >= 0) ::close(FFd);
}

void TTcpClient::Connect() {
    if (FOpen.load()) throw ETcpError("Already connected.");
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FFd >= 0) ::close(FFd);  // the socket of an earlier, finished connection
        FFd = -1;
    }

    Notify(OnStatus, TTcpStatus::Resolving, "Resolving hostname " + Host + ".");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    TAddrInfoList addresses;
    const int rc =
        ::getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &addresses.list);
    if (rc != 0)
        throw ETcpError("Could not resolve " + Host + ": " +
                        (rc == EAI_SYSTEM ? ErrorText(errno) : std::string(::gai_strerror(rc))));

    Notify(OnStatus, TTcpStatus::Connecting, "Connecting to " + Host + ".");
    const int timeout = ConnectTimeout > 0 ? ConnectTimeout : kDefaultConnectTimeoutMs;
    const int64_t deadline = MonotonicMs() + timeout;
    int fd = -1;
    int lastError = EHOSTUNREACH;
    bool timedOut = false;
    for (addrinfo* a = addresses.list; a && fd < 0 && !timedOut; a = a->ai_next) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0) {
            lastError = errno;
            continue;
        }
        int err = 0;
        if (OnBound) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            socklen_t length = sizeof local;
            if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
                lastError = errno;
                ::close(s);
                continue;
            }
            OnBound(ntohs(local.sin_port));
        }
        if (::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS || err == EINTR) {
                pollfd p{s, POLLOUT, 0};
                const int ready = PollUntil(p, deadline);
                if (ready == 0) {
                    timedOut = true;
                } else if (ready < 0) {
                    err = errno;
                } else {
                    socklen_t len = sizeof err;
                    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                }
            }
        }
        if (!timedOut && err == 0) {
            fd = s;
        } else {
            lastError = err;
            ::close(s);
        }
    }
    if (fd < 0) {
        if (timedOut) throw ETcpError("Connect timed out.");
        throw ETcpError("Could not connect to " + Host + ":" + std::to_string(Port) + ": " +
                        ErrorText(lastError));
    }

    // From here on the socket blocks; reads wait at most ReadTimeout.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    // Every command goes out in one write; there is nothing to gain from waiting.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (ReadTimeout > 0) {
        timeval tv{};
        tv.tv_sec = ReadTimeout / 1000;
        tv.tv_usec = (ReadTimeout % 1000) * 1000;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FFd = fd;
    }
    FPeerLost = false;
    FOpen = true;
    Notify(OnStatus, TTcpStatus::Connected, "Connected.");
    if (OnConnected) OnConnected();
}

void TTcpClient::Disconnect(bool notifyPeer) {
    int fd;
    {
        std::lock_guard<std::mutex> g(FLock);
        fd = FFd;
    }
    if (fd < 0) return;
    // Closed before anyone hears of it, so a handler that disconnects again does nothing.
    const bool wasOpen = FOpen.exchange(false);
    if (wasOpen) Notify(OnStatus, TTcpStatus::Disconnecting, "Disconnecting.");
    if (!notifyPeer) {
        // A reset rather than an orderly close. Dissolving the association sends it now;
        // the kernel refuses while a thread sleeps in recv, and then the zero linger makes
        // the final close send it.
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        sockaddr unspec{};
        unspec.sa_family = AF_UNSPEC;
        ::connect(fd, &unspec, sizeof unspec);
    }
    // Wakes any thread waiting on the socket; the descriptor stays valid until destruction.
    ::shutdown(fd, SHUT_RDWR);
    if (wasOpen) {
        if (OnDisconnected) OnDisconnected();
        Notify(OnStatus, TTcpStatus::Disconnected, "Disconnected.");
    }
}

bool TTcpClient::Connected() const { return FOpen.load() && !FPeerLost.load(); }

int TTcpClient::OpenFd() const {
    int fd;
    {
        std::lock_guard<std::mutex> g(FLock);
        fd = FFd;
    }
    if (fd < 0 || !FOpen.load()) throw ETcpError("Not connected.");
    return fd;
}

void TTcpClient::Write(std::span<const uint8_t> bytes) {
    const int fd = OpenFd();
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(std::string(), errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

bool TTcpClient::Readable(int timeoutMs, int wakeFd) {
    const int fd = OpenFd();
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int64_t deadline = timeoutMs < 0 ? -1 : MonotonicMs() + timeoutMs;
    const int rc = PollUntil(p, wakeFd >= 0 ? 2 : 1, deadline);
    if (rc < 0) Fail(std::string(), errno);
    // A close or an error counts too: the read that follows reports it.
    return rc > 0 && p[0].revents != 0;
}

std::size_t TTcpClient::BufferedCount() {
    int fd;
    {
        std::lock_guard<std::mutex> g(FLock);
        fd = FFd;
    }
    int count = 0;
    if (fd < 0 || !FOpen.load() || ::ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

std::size_t TTcpClient::ReadAvailable(std::vector<uint8_t>& into, std::size_t maxBytes) {
    const int fd = OpenFd();
    const std::size_t want = std::clamp<std::size_t>(maxBytes, 1, kMaxReadChunk);
    const std::size_t old = into.size();
    into.resize(old + want);
    ssize_t n;
    do {
        n = ::recv(fd, into.data() + old, want, 0);
    } while (n < 0 && errno == EINTR);
    const int err = errno;
    into.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n > 0) return static_cast<std::size_t>(n);

    if (!FOpen.load()) throw ETcpError("Not connected.");  // closed here meanwhile
    if (n == 0) {
        MarkPeerLost("Connection closed gracefully.");
        throw ETcpError("Connection closed gracefully.");
    }
    if (err == EAGAIN || err == EWOULDBLOCK) throw ETcpError("Read timed out.");
    Fail(std::string(), err);
}

uint16_t TTcpClient::LocalPort() const {
    std::lock_guard<std::mutex> g(FLock);
    if (FFd < 0) return 0;
    sockaddr_in address{};
    socklen_t len = sizeof address;
    if (::getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &len) != 0) return 0;
    return ntohs(address.sin_port);
}

std::string TTcpClient::LostReason() const {
    std::lock_guard<std::mutex> g(FLock);
    return FLostReason;
}

void TTcpClient::MarkPeerLost(const std::string& reason) {
    // Once per connection, and never for a close made here.
    if (!FOpen.exchange(false)) return;
    {
        std::lock_guard<std::mutex> g(FLock);
        FLostReason = reason;
    }
    FPeerLost = true;
    if (OnPeerLost) OnPeerLost();
}

void TTcpClient::Fail(const std::string& what, int err) {
    if (!FOpen.load()) throw ETcpError("Not connected.");  // closed here meanwhile
    // A write into a connection the peer has reset fails with EPIPE; say what happened.
    const std::string text = ErrorText(err == EPIPE ? ECONNRESET : err);
    if (IsLossError(err)) MarkPeerLost(text);
    throw ETcpError(what.empty() ? text : what + ": " + text);
}

}  // namespace kep
