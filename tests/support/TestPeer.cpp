/*
 * Runs a small server on its own thread, serving one client at a time. Run accepts, reads, cuts
 * the bytes into commands, answers them and records them, while test threads send through Send and
 * block in the WaitFor methods. FSendLock covers sending and closing the client socket, so a
 * descriptor is not closed in the middle of a send. FLock covers the counters and the command
 * list, and FChanged wakes the waiters after a change.
 */
#include "TestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kep::test {

TTestPeer::TTestPeer() {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FListen < 0) throw std::runtime_error("test peer: socket failed");
    int yes = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below; peers in
    // parallel tests therefore do not collide.
    addr.sin_port = 0;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FListen, 4) != 0)
        throw std::runtime_error("test peer: bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    // Started last, because Run uses the listening socket at once.
    FThread = std::thread([this] { Run(); });
}

TTestPeer::~TTestPeer() {
    // Run notices the flag at its next turn, at most about 20 ms later when idle. The sockets are
    // closed after the join because the thread still polls them until then.
    FStop.store(true);
    FThread.join();
    if (FClient.load() >= 0) ::close(FClient.load());
    ::close(FListen);
}

void TTestPeer::Run() {
    TReceiveBuffer buffer;
    TKepCommand parse;
    while (!FStop.load()) {
        int client = FClient.load();
        if (FResetRequested.load()) {
            if (client >= 0) {
                std::lock_guard<std::mutex> g(FSendLock);
                // Lingering on with a time of zero makes close drop the connection with a reset
                // instead of an orderly end.
                linger l{1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(client);
                FClient.store(-1);
            }
            {
                // Cleared under FLock so that Reset cannot miss the wake-up between testing its
                // condition and going to sleep.
                std::lock_guard<std::mutex> g(FLock);
                FResetRequested.store(false);
            }
            FChanged.notify_all();
            continue;
        }
        // With a client connected just that socket is polled; a further connection waits in the
        // listen backlog until the current one is gone. The 20 ms limit lets the stop and reset
        // flags be seen without traffic.
        pollfd p{client >= 0 ? client : FListen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        if (client < 0) {
            int c = ::accept(FListen, nullptr, nullptr);
            if (c >= 0) {
                // A client that stops reading fails a send after a while, never hangs it.
                const timeval patience{5, 0};
                ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
                std::lock_guard<std::mutex> g(FLock);
                FWriteShut.store(false);
                FClient.store(c);
                ++FAccepted;
                FChanged.notify_all();
            }
            continue;
        }
        uint8_t chunk[4096];
        ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        // Zero is an orderly close and a negative value an error; both count as closed by the
        // client. A reset made by the peer itself does not come through here and is not counted.
        if (n <= 0) {
            // The client went away: wait for the next one.
            {
                std::lock_guard<std::mutex> g(FSendLock);
                ::close(client);
                FClient.store(-1);
            }
            {
                std::lock_guard<std::mutex> g(FLock);
                ++FClosedByClient;
            }
            FChanged.notify_all();
            continue;
        }
        buffer.Append({chunk, static_cast<std::size_t>(n)});
        // Parsing moves the read position past a command, so its start is remembered to copy the
        // raw bytes, header included, from the storage.
        std::size_t start = buffer.ReadPosition();
        while (parse.ReadFromStream(buffer)) {
            const uint8_t* begin = buffer.Storage().data() + start;
            TReceived r{parse.Header(),
                        std::vector<uint8_t>(begin, begin + kHeaderSize + parse.PayloadLength())};
            start = buffer.ReadPosition();
            // After our own half-close nothing can be sent: a command still arriving is only
            // received.
            try {
                if (FAutoConfirm.load() && !FWriteShut.load()) Confirm(parse.Stamp());
                if (OnCommand) OnCommand(*this, r);
            } catch (const std::runtime_error&) {
                // The client went away while it was answered (a test that closes or cancels
                // mid-logon): the answer is lost, the command still counts as received.
            }
            {
                // Recorded after the confirmation and the callback: once WaitForCommands(n)
                // succeeds, the callback for the n-th command has finished. Inside the callback,
                // Commands() does not yet contain the current one. FLock is not held there, so
                // calling it does not deadlock.
                std::lock_guard<std::mutex> g(FLock);
                FCommands.push_back(std::move(r));
            }
            FChanged.notify_all();
        }
        buffer.CompactIfDrained();
    }
}

bool TTestPeer::WaitForClientClosed(int n, int timeoutMs) {
    std::unique_lock<std::mutex> g(FLock);
    return FChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                             [this, n] { return FClosedByClient >= n; });
}

// Asks whether a client is connected now, so one that came and left does not satisfy it;
// WaitForConnection counts accepted connections and stays true.
bool TTestPeer::WaitForClient(int timeoutMs) {
    std::unique_lock<std::mutex> g(FLock);
    return FChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                             [this] { return FClient.load() >= 0; });
}

bool TTestPeer::WaitForConnection(int n, int timeoutMs) {
    std::unique_lock<std::mutex> g(FLock);
    return FChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                             [&] { return FAccepted >= n; });
}

bool TTestPeer::WaitForCommands(std::size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> g(FLock);
    return FChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                             [&] { return FCommands.size() >= n; });
}

std::vector<TReceived> TTestPeer::Commands() const {
    std::lock_guard<std::mutex> g(FLock);
    return FCommands;
}

std::size_t TTestPeer::CommandCount() const {
    std::lock_guard<std::mutex> g(FLock);
    return FCommands.size();
}

void TTestPeer::Send(std::span<const uint8_t> bytes) {
    // Held for the whole loop, so commands sent from the test and from the peer's thread do not
    // mix their bytes.
    std::lock_guard<std::mutex> g(FSendLock);
    int client = FClient.load();
    if (client < 0) throw std::runtime_error("test peer: no client to send to");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program.
        ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("test peer: send failed");
        done += static_cast<std::size_t>(n);
    }
}

void TTestPeer::SendCommand(const TKepCommandHeader& header, std::span<const uint8_t> payload) {
    TKepCommand c;
    TKepCommandHeader h = header;
    // The length is taken from the payload, whatever the caller's header says.
    h.PayloadLength = static_cast<uint16_t>(payload.size());
    c.SetHeader(h, false);
    if (!payload.empty()) c.SetPayload(payload);
    Send(c.ToBytes());
}

void TTestPeer::Confirm(double stamp) {
    TKepCommandHeader h;
    h.Code = 1;
    h.ConfirmedStamp = stamp;
    SendCommand(h);
}

void TTestPeer::CloseGracefully() {
    std::lock_guard<std::mutex> g(FSendLock);
    int client = FClient.load();
    if (client >= 0) {
        // Set before the shutdown, so Run stops confirming automatically. The read side stays open
        // and later commands are still recorded.
        FWriteShut.store(true);
        ::shutdown(client, SHUT_WR);
    }
}

void TTestPeer::Reset() {
    // Done by the peer's own thread, so no fd is closed under its poll.
    FResetRequested.store(true);
    // Call it from a thread other than the peer's: in OnCommand nothing could clear the flag, and
    // the wait would run its full five seconds.
    std::unique_lock<std::mutex> g(FLock);
    FChanged.wait_for(g, std::chrono::seconds(5), [this] { return !FResetRequested.load(); });
}

}  // namespace kep::test
