#pragma once
// The engine's side of the game connection, shared with the network thread: the current
// TCP client, the command queues both ways, the receive buffer and the flags the thread
// reads. The engine owns one; the network thread and the tests reach it through the
// engine, and no window ever does.
#include "engine/uKepIncomingQueue.h"
#include "platform/uClock.h"
#include "platform/uLocked.h"
#include "platform/uTcpClient.h"
#include "platform/uWakeup.h"
#include "protocol/uKepCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kep {

class TKepTransport {
public:
    // The start of the error text when the incoming queue passes its bounds.
    static constexpr const char* kIncomingOverflowText =
        "The server sends faster than the client can follow";

    explicit TKepTransport(TClock& clock);
    TKepTransport(const TKepTransport&) = delete;
    TKepTransport& operator=(const TKepTransport&) = delete;

    // The current TCP client, kept alive for the caller even if another replaces it.
    std::shared_ptr<TTcpClient> Tcp() const;
    // The generation the next client is made for; SetTcp then makes it the current one.
    uint64_t NextGeneration();
    void SetTcp(std::shared_ptr<TTcpClient> tcp);
    // The client of this generation is still the current one.
    bool IsCurrent(uint64_t generation) const;

    // Queues; each owns its commands. The incoming queue is bounded: past a bound
    // QueueIncoming drops the command and throws ETcpError (kIncomingOverflowText...).
    void QueueOutgoing(std::unique_ptr<TKepCommand> command);
    void QueueIncoming(std::unique_ptr<TKepCommand> command);
    void SetIncomingLimits(std::size_t maxCount, std::size_t maxBytes) {
        FIncomingQueue.SetLimits(maxCount, maxBytes);
    }
    std::size_t IncomingBytes() const { return FIncomingQueue.Bytes(); }
    std::unique_ptr<TKepCommand> PullOutgoing();
    std::unique_ptr<TKepCommand> PullIncoming() { return FIncomingQueue.PullFirst(); }
    void ClearOutgoing() { FOutgoingQueue.Clear(); }
    void ClearIncoming() { FIncomingQueue.Clear(); }
    std::size_t OutgoingCount() const { return FOutgoingQueue.Count(); }
    std::size_t IncomingCount() const { return FIncomingQueue.Count(); }
    // A command with this whole code byte is waiting to be sent.
    bool IsQueued(uint8_t code) const;

    // Network thread only.
    std::unique_ptr<TKepCommand> ReadCommand(int timeoutMs);
    void WriteCommand(TKepCommand& command);

    // A command is queued, or the thread should look at its flags: its read wait ends.
    TWakeup& SendWake() { return FSendWake; }
    // News for the GUI thread (a command, a confirmation, an error): its event loop and a
    // waiting logon or logout watch it.
    TWakeup& NewsWake() { return FNewsWake; }
    void AnnounceNews() { FNewsWake.Signal(); }

    void AddErrorLine(const std::string& text);
    std::vector<std::string> ErrorLog() const { return FErrorLog.Snapshot(); }

    // Each under its own lock.
    TLockedString ErrorText;
    TLockedBoolean StopRequested{false};
    TLockedDateTime LastConfirmedStamp{0.0};

private:
    TClock& FClock;

    mutable std::mutex FTcpLock;  // guards FTcp and FTcpGeneration only
    std::shared_ptr<TTcpClient> FTcp;
    uint64_t FTcpGeneration = 0;

    TWakeup FSendWake;
    TWakeup FNewsWake;
    TKepIncomingQueue FIncomingQueue;
    TLockedList<std::unique_ptr<TKepCommand>> FOutgoingQueue;
    TLockedList<std::string> FErrorLog;

    // Network thread only.
    TReceiveBuffer FReceiveBuffer;
    TKepCommand FParseCommand;
    uint64_t FReceiveGeneration = 0;  // the connection the buffer's bytes came from
};

}  // namespace kep
