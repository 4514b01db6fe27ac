#include "server/uGuardedHttpServer.h"

#include "server/uHttpHead.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kep::server {

namespace {

using TSteady = std::chrono::steady_clock;

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, &address, sizeof in);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address, sizeof in6);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    }
    return text;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, &address, sizeof in);
        return ntohs(in.sin_port);
    }
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address, sizeof in6);
        return ntohs(in6.sin6_port);
    }
    return 0;
}

// The far end (named by namer) or the near end of sock.
bool Peer(int sock, const TPeerNamer* namer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = namer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0) return false;
    ip = AddressText(address);
    port = PortOf(address);
    if (namer) ip = NamePeer(*namer, ip, port);
    return true;
}

// A socket stream whose every wait ends at the request's deadline, at its per-call time-out,
// or when the server stops, whichever comes first. Reads are buffered: httplib reads its
// request line and headers a byte at a time.
class TDeadlineStream final : public httplib::Stream {
public:
    TDeadlineStream(int sock, int readTimeoutMs, int writeTimeoutMs,
                    const std::atomic<socket_t>& listening, const TPeerNamer& namer)
        : FSock(sock), FReadTimeoutMs(readTimeoutMs), FWriteTimeoutMs(writeTimeoutMs),
          FListening(listening), FNamer(namer) {}

    void StartRequest(int deadlineMs, int headDeadlineMs) {
        const auto now = TSteady::now();
        FDeadline = now + std::chrono::milliseconds(deadlineMs);
        FHeadDeadline = std::min(FDeadline, now + std::chrono::milliseconds(headDeadlineMs));
        FHead.Restart();
    }

    // Waits for the next request for at most ms, outside of any request's deadline.
    bool WaitForRequest(int ms) {
        if (FOffset < FSize) return true;
        FDeadline = TSteady::now() + std::chrono::milliseconds(ms);
        return Wait(POLLIN, ms);
    }

    bool is_readable() const override { return FOffset < FSize || Wait(POLLIN, FReadTimeoutMs); }
    bool is_writable() const override { return Wait(POLLOUT, FWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        const ssize_t n = ReadSome(ptr, size);
        if (n > 0 && InHead()) {
            FHead.Feed({ptr, static_cast<std::size_t>(n)});
            if (FHead.State() == THeadScanner::TState::TooLong) return -1;
        }
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, FWriteTimeoutMs)) return -1;
        for (;;) {
            const ssize_t n = ::send(FSock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;  // asked again
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Peer(FSock, &FNamer, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Peer(FSock, nullptr, ip, port); }
    socket_t socket() const override { return FSock; }

private:
    ssize_t ReadSome(char* ptr, size_t size) {
        if (FOffset < FSize) {
            const std::size_t n = std::min(size, FSize - FOffset);
            std::memcpy(ptr, FBuffer.data() + FOffset, n);
            FOffset += n;
            return static_cast<ssize_t>(n);
        }
        if (!Wait(POLLIN, FReadTimeoutMs)) return -1;
        if (size >= FBuffer.size()) return Receive(ptr, size);
        const ssize_t n = Receive(FBuffer.data(), FBuffer.size());
        if (n <= 0) return n;
        FSize = static_cast<std::size_t>(n);
        FOffset = std::min(size, FSize);
        std::memcpy(ptr, FBuffer.data(), FOffset);
        return static_cast<ssize_t>(FOffset);
    }

    bool InHead() const { return FHead.State() == THeadScanner::TState::InHead; }

    ssize_t Receive(char* into, std::size_t size) {
        for (;;) {
            const ssize_t n = ::recv(FSock, into, size, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
            return n;
        }
    }

    // Polls in short slices so that a stopping server is noticed.
    bool Wait(short events, int timeoutMs) const {
        const auto until = std::min(InHead() ? FHeadDeadline : FDeadline,
                                    TSteady::now() + std::chrono::milliseconds(timeoutMs));
        for (;;) {
            if (FListening.load() == INVALID_SOCKET) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TSteady::now()).count();
            if (left <= 0) return false;
            pollfd p{FSock, events, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 100)));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    int FSock;
    int FReadTimeoutMs;
    int FWriteTimeoutMs;
    const std::atomic<socket_t>& FListening;
    const TPeerNamer& FNamer;
    TSteady::time_point FDeadline = TSteady::now();
    TSteady::time_point FHeadDeadline = TSteady::now();
    THeadScanner FHead;
    std::array<char, 4096> FBuffer{};
    std::size_t FOffset = 0;
    std::size_t FSize = 0;
};

void Close(int sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

} // namespace

const char* const TGuardedHttpServer::kBusyText =
    "Too many requests from your address at once; try again in a moment";

TGuardedHttpServer::TGuardedHttpServer(THttpLimits limits) : FLimits(limits) {
    const auto threads = static_cast<std::size_t>(std::max(1, FLimits.Threads));
    new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    set_keep_alive_timeout(std::max(1, (FLimits.KeepAliveMs + 999) / 1000));
}

bool TGuardedHttpServer::TakeSlot(const std::string& address) {
    std::lock_guard<std::mutex> g(FLock);
    int& count = FInProgress[address];
    if (count >= FLimits.MaxPerAddress) return false;
    ++count;
    return true;
}

void TGuardedHttpServer::GiveSlot(const std::string& address) {
    std::lock_guard<std::mutex> g(FLock);
    const auto found = FInProgress.find(address);
    if (found != FInProgress.end() && --found->second <= 0) FInProgress.erase(found);
}

bool TGuardedHttpServer::process_and_close_socket(socket_t sock) {
    std::string address;
    int port = 0;
    if (!Peer(sock, &FLimits.PeerNamer, address, port)) {
        Close(sock);
        return false;
    }
    struct TSlot {
        TGuardedHttpServer& Server;
        const std::string& Address;
        bool Taken;
        ~TSlot() {
            if (Taken) Server.GiveSlot(Address);
        }
    } slot{*this, address, TakeSlot(address)};
    if (!slot.Taken) {
        const std::string body = std::string(kBusyText) + "\n";
        const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                   "Retry-After: 2\r\nConnection: close\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body;
        [[maybe_unused]] const ssize_t sent = ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        Close(sock);
        return false;
    }
    const auto millis = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
    TDeadlineStream stream(sock, millis(read_timeout_sec_, read_timeout_usec_),
                           millis(write_timeout_sec_, write_timeout_usec_), svr_sock_, FLimits.PeerNamer);
    bool ok = false;
    const auto requests = static_cast<int>(std::max<std::size_t>(1, keep_alive_max_count_));
    for (int i = 0; i < requests && svr_sock_.load() != INVALID_SOCKET; ++i) {
        if (i > 0 && !stream.WaitForRequest(FLimits.KeepAliveMs)) break;
        stream.StartRequest(FLimits.RequestDeadlineMs, FLimits.HeadDeadlineMs);
        bool closed = false;
        // Ranges are the file answers' own business (bounded there); cpp-httplib would build
        // every range asked for in memory.
        ok = process_request(stream, i + 1 == requests, closed, [](httplib::Request& req) { req.ranges.clear(); });
        if (!ok || closed) break;
    }
    Close(sock);
    return ok;
}

} // namespace kep::server
