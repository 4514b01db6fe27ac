#pragma once
// The yardstick for bench_server: the smallest game server that does the same socket work as
// zumvo-server for the load driver's commands, on one epoll thread. It confirms every
// command, answers a guest logon and a join (to the joiner only, no announcements), passes
// private messages on with the sender's copy and copies room lines to every member. Each
// connection's output goes out with one send per event round.
#include <cstdint>
#include <memory>

namespace kep::bench {

class TMiniServer {
public:
    TMiniServer();  // listens on 127.0.0.1 on a free port and starts its thread
    ~TMiniServer();
    TMiniServer(const TMiniServer&) = delete;
    TMiniServer& operator=(const TMiniServer&) = delete;

    uint16_t Port() const;

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace kep::bench
