#pragma once
// The network thread: the only code that reads and writes the game connection. Each pass
// resends what is overdue, sends at most one new command and reads at most one. Its read
// wait ends when a command is queued, and what it receives is announced to the GUI thread.
#include "platform/uClock.h"
#include "platform/uDateTime.h"
#include "protocol/uKepCommand.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kep {

class TKepTransport;

class TKepTcpThread {
public:
    static constexpr const char* kName = "kep_client_tcp_thread";
    static constexpr double kResendSeconds = 7.0;
    static constexpr int kMaxResends = 10;
    static constexpr int kReadWaitMs = 100;
    static constexpr int kPauseMs = 500;

    TKepTcpThread(TKepTransport& transport, TClock& clock);
    ~TKepTcpThread();  // terminates and waits
    TKepTcpThread(const TKepTcpThread&) = delete;
    TKepTcpThread& operator=(const TKepTcpThread&) = delete;

    void Start();
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    bool IsCurrentThread() const;

    // One pass of the loop. The running thread calls it; tests may drive a thread that was
    // never started.
    void Pass();
    // Commands sent and not yet confirmed (the thread's own state: call it where Pass runs).
    std::size_t PendingCount() const { return FPending.size(); }

private:
    struct TPending {
        std::unique_ptr<TKepCommand> Command;
        TDateTime Remaining;
        int ResendsLeft;
    };

    void Execute();
    void SendPhase(TDateTime elapsed);
    void ReceivePhase();
    void Pause(int ms);

    TKepTransport& FTransport;
    TClock& FClock;
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
    std::vector<TPending> FPending;  // oldest first
    TDateTime FLastPass;
};

}  // namespace kep
