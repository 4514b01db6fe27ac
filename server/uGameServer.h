#pragma once
// The TCP side of the game server: one thread running an Asio event loop accepts
// connections, feeds each one's bytes to its TConnection, writes what the service sends
// and drives the service's clock. Slow work runs on a small pool and comes back to the loop.
#include "platform/uClock.h"
#include "server/uConnection.h"
#include "server/uPeerNamer.h"
#include "server/uServerCore.h"
#include "server/uWorkRunner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kep::server {

struct TNetLimits {
    int MaxConnections = 500;
    int MaxPerAddress = 16;  // one host can not take every place
    std::size_t MaxQueuedBytes = 1024 * 1024;  // a client that does not read is dropped
    int TickMs = 100;  // how often games and time-outs are looked at
    int SendBufferBytes = 0;  // 0: the system's default
    int LazyWriteMs = 4;  // how long what others caused may wait to be written with more
    int WorkThreads = 2;  // password checks at once
    int MaxQueuedWork = 32;  // checks waiting or running; past this they are refused
    TConnectionLimits Connection;
    TPeerNamer PeerNamer;  // unset: peers are named by their IP address
};

class TGameServer {
public:
    explicit TGameServer(TNetLimits limits);
    ~TGameServer();
    TGameServer(const TGameServer&) = delete;
    TGameServer& operator=(const TGameServer&) = delete;

    // Throws with a text when the address cannot be bound. Returns the port bound.
    uint16_t Bind(const std::string& host, uint16_t port);
    // Starts the loop thread serving the core; the core must outlive Stop.
    void Start(TServerCore& core, TClock& clock, std::function<int64_t()> millis);
    // Closes every connection and stops the thread.
    void Stop();

    // Runs fn on the loop thread.
    void Post(std::function<void()> fn);
    TWorkRunner& WorkRunner();

    struct TImpl;  // the Asio parts, known only to the .cpp

private:
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace kep::server
