#pragma once
// A game-server stand-in on 127.0.0.1 for transport tests: accepts one connection, records
// every command it receives, and confirms, withholds, sends raw bytes, closes or resets
// when told.
#include "protocol/uKepCommand.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace kep::test {

struct TReceived {
    TKepCommandHeader Header;
    std::vector<uint8_t> Bytes;  // header and payload as they arrived
};

class TTestPeer {
public:
    TTestPeer();
    ~TTestPeer();

    uint16_t Port() const { return FPort; }
    bool WaitForClient(int timeoutMs = 5000);
    // Waits until the n-th connection (counting from 1) has been accepted.
    bool WaitForConnection(int n, int timeoutMs = 5000);
    // Waits until the client has closed n connections (counting from 1).
    bool WaitForClientClosed(int n, int timeoutMs = 5000);
    // Waits until at least n commands have arrived.
    bool WaitForCommands(std::size_t n, int timeoutMs = 5000);
    std::vector<TReceived> Commands() const;
    std::size_t CommandCount() const;

    void SetAutoConfirm(bool on) { FAutoConfirm.store(on); }
    // Called on the peer's thread for every command, after its confirmation; set it
    // before the client connects.
    std::function<void(TTestPeer&, const TReceived&)> OnCommand;
    void Send(std::span<const uint8_t> bytes);
    void SendCommand(const TKepCommandHeader& header, std::span<const uint8_t> payload = {});
    void Confirm(double stamp);
    void CloseGracefully();
    void Reset();  // the client sees "Connection reset by peer"

private:
    void Run();

    int FListen = -1;
    uint16_t FPort = 0;
    std::atomic<int> FClient{-1};
    int FAccepted = 0;  // under FLock
    int FClosedByClient = 0;  // under FLock
    std::atomic<bool> FStop{false};
    std::atomic<bool> FAutoConfirm{false};
    std::atomic<bool> FResetRequested{false};
    std::atomic<bool> FWriteShut{false};  // CloseGracefully on the current client
    std::mutex FSendLock;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<TReceived> FCommands;
    std::thread FThread;
};

}  // namespace kep::test
