#pragma once
// A TCP client over POSIX sockets (IPv4). One thread reads and writes; another may close
// it. A peer that closes or resets the connection is noticed by the reading or writing
// thread, which marks the client lost and calls OnPeerLost once.
#include "uException.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace kep {

class ETcpError : public Exception {
public:
    using Exception::Exception;
};

enum class TTcpStatus { Resolving, Connecting, Connected, Disconnecting, Disconnected };

class TTcpClient {
public:
    // -1 and 0 mean the defaults: for connecting, kDefaultConnectTimeoutMs; for reading,
    // no time-out.
    static constexpr int kDefaultConnectTimeoutMs = 20000;

    TTcpClient() = default;
    ~TTcpClient();
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;

    std::string Host;
    uint16_t Port = 0;
    int ReadTimeout = -1;  // ms
    int ConnectTimeout = 0;  // ms
    // When set, the socket is bound to a port of its own before it connects, and this is
    // called with that port first (tests name their connections by it).
    std::function<void(uint16_t localPort)> OnBound;

    // Called on the thread that connects or disconnects.
    std::function<void()> OnConnected;
    std::function<void()> OnDisconnected;
    std::function<void(TTcpStatus, const std::string&)> OnStatus;
    // Called once, on the thread that found the peer gone (closed or reset).
    std::function<void()> OnPeerLost;

    // Resolves Host (IPv4) and connects within ConnectTimeout; throws ETcpError.
    void Connect();
    // Closes the connection when open: the peer sees an orderly close when notifyPeer,
    // otherwise a reset. Raises OnDisconnected and OnStatus(Disconnected) when it closed.
    void Disconnect(bool notifyPeer = true);
    // Open and the peer not known to be gone.
    bool Connected() const;
    bool PeerLost() const { return FPeerLost.load(); }
    // What the peer did ("Connection closed gracefully.", "...reset by peer"), once lost.
    std::string LostReason() const;

    // Writes every byte or throws ETcpError (a reset peer gives a text containing
    // "Connection reset by peer").
    void Write(std::span<const uint8_t> bytes);
    // True when data (or the peer's close) can be read within timeoutMs. A wait that
    // wakeFd (readable when signalled) ends first returns false at once.
    bool Readable(int timeoutMs, int wakeFd = -1);
    // Number of bytes the socket layer holds received and not yet read.
    std::size_t BufferedCount();
    // Appends up to maxBytes, at least one; blocks up to ReadTimeout. Throws ETcpError on
    // a closed ("Connection closed gracefully.") or reset connection, or on a time-out.
    std::size_t ReadAvailable(std::vector<uint8_t>& into, std::size_t maxBytes);

    // The local port of the connection (tests).
    uint16_t LocalPort() const;

private:
    // The descriptor of an open connection; throws ETcpError("Not connected.") otherwise.
    int OpenFd() const;
    void MarkPeerLost(const std::string& reason);
    [[noreturn]] void Fail(const std::string& what, int err);

    mutable std::mutex FLock;  // guards FFd against close while another thread uses it
    int FFd = -1;
    std::string FLostReason;  // under FLock
    std::atomic<bool> FOpen{false};
    std::atomic<bool> FPeerLost{false};
};

}  // namespace kep
