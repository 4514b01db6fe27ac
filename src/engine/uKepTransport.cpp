/*
 * Passes commands between the engine and the network thread. Outgoing ones are queued with a wake
 * signal, then pulled and written by the thread; incoming ones are assembled by ReadCommand and
 * queued with a news signal. The TCP client can be replaced meanwhile, so it is shared under a
 * lock and numbered by generation, which lets ReadCommand notice a new connection.
 */
#include "engine/uKepTransport.h"

#include "platform/uDateTime.h"

namespace kep {

TKepTransport::TKepTransport(TClock& clock) : FClock(clock) {}

std::shared_ptr<TTcpClient> TKepTransport::Tcp() const {
    // The lock covers only copying the pointer, so socket work done through the copy does not hold
    // up a replacement.
    std::lock_guard<std::mutex> g(FTcpLock);
    return FTcp;
}

uint64_t TKepTransport::NextGeneration() {
    std::lock_guard<std::mutex> g(FTcpLock);
    // From here on IsCurrent is false for the older generations, even before SetTcp brings in the
    // new client.
    return ++FTcpGeneration;
}

void TKepTransport::SetTcp(std::shared_ptr<TTcpClient> tcp) {
    std::lock_guard<std::mutex> g(FTcpLock);
    FTcp = std::move(tcp);
}

bool TKepTransport::IsCurrent(uint64_t generation) const {
    std::lock_guard<std::mutex> g(FTcpLock);
    return generation == FTcpGeneration && FTcp;
}

void TKepTransport::QueueOutgoing(std::unique_ptr<TKepCommand> command) {
    // Added before the signal: the thread clears the wake before it looks at the queue, so in this
    // order a command cannot be missed.
    FOutgoingQueue.Add(std::move(command));
    FSendWake.Signal();  // the network thread sends it now, not after its read wait
}

void TKepTransport::QueueIncoming(std::unique_ptr<TKepCommand> command) {
    if (FIncomingQueue.Add(std::move(command))) {
        AnnounceNews();
        return;
    }
    // When called from the thread's receive phase, this is caught in Pass and becomes ErrorText,
    // which stops further reading.
    throw ETcpError(std::string(kIncomingOverflowText) + " (more than " +
                    std::to_string(FIncomingQueue.MaxCount()) + " commands or " +
                    std::to_string(FIncomingQueue.MaxBytes()) +
                    " bytes waiting); the connection is closed.");
}

std::unique_ptr<TKepCommand> TKepTransport::PullOutgoing() {
    auto item = FOutgoingQueue.PullFirst();
    return item ? std::move(*item) : nullptr;
}

bool TKepTransport::IsQueued(uint8_t code) const {
    return FOutgoingQueue.Any(
        [code](const std::unique_ptr<TKepCommand>& c) { return c->HasCode(code); });
}

std::unique_ptr<TKepCommand> TKepTransport::ReadCommand(int timeoutMs) {
    std::shared_ptr<TTcpClient> tcp;
    uint64_t generation;
    {
        // One lock for both reads, so SetTcp cannot fall between them.
        std::lock_guard<std::mutex> g(FTcpLock);
        tcp = FTcp;
        generation = FTcpGeneration;
    }
    if (generation != FReceiveGeneration) {
        // A new connection: half a command left from the old one must not start its stream.
        FReceiveBuffer = TReceiveBuffer();
        FParseCommand.Reset();
        FReceiveGeneration = generation;
    }
    // Bytes already buffered come first: one read may have brought several commands, and waiting
    // on the socket would hold back those after the first.
    bool parsed = FParseCommand.ReadFromStream(FReceiveBuffer);
    if (!parsed) {
        if (!tcp) throw ETcpError("Not connected.");
        // A signal on FSendWake also ends this wait; with nothing parsed the result is null, and
        // the caller can go on to send.
        if (tcp->Readable(timeoutMs, FSendWake.Fd())) {
            // One byte, then whatever else the socket layer already holds.
            tcp->ReadAvailable(FReceiveBuffer.Storage(), 1 + tcp->BufferedCount());
            parsed = FParseCommand.ReadFromStream(FReceiveBuffer);
        }
    }
    std::unique_ptr<TKepCommand> result;
    // An unfinished command stays in FParseCommand and the buffer, and the next call goes on from
    // there.
    if (parsed) {
        result = std::make_unique<TKepCommand>();
        result->TakeOver(FParseCommand);  // the payload moves, it is not copied again
    }
    FReceiveBuffer.CompactIfDrained();
    return result;
}

void TKepTransport::WriteCommand(TKepCommand& command) {
    auto tcp = Tcp();
    if (!tcp) throw ETcpError("Not connected.");
    command.SendTo(*tcp);
}

void TKepTransport::AddErrorLine(const std::string& text) {
    FErrorLog.Add("[E] " + DateTimeToText(FClock.Now()) + ": " + text);
}

}  // namespace kep
