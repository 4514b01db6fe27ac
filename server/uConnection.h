#pragma once
// One client connection without its socket: cuts the incoming bytes into commands, confirms
// each one, carries out a resent command only once, and enforces the payload and rate limits
// before the command reaches the service.
#include "platform/uClock.h"
#include "protocol/uKepCommand.h"
#include "server/uSessionSink.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>

namespace kep::server {

class TCommandReceiver {
public:
    virtual ~TCommandReceiver() = default;
    virtual void ReceiveCommand(TSessionId session, const TKepCommand& command) = 0;
};

struct TConnectionLimits {
    std::size_t MaxPayload = 4096;  // larger commands are confirmed and refused
    double CommandsPerSecond = 20;  // sustained rate
    double Burst = 60;  // commands allowed at once
    int MaxRefusedInARow = 300;  // past this the client is flooding: drop it
    std::size_t RememberedStamps = 1024;
};

class TConnection {
public:
    using TMillis = std::function<int64_t()>;

    TConnection(TSessionId id, TCommandReceiver& receiver, TSessionSink& sink,
                const TConnectionLimits& limits, TClock& clock, TMillis millis);

    // Takes bytes as they arrived. Returns false when the connection must end; the reason
    // is then in CloseReason.
    bool Feed(std::span<const uint8_t> bytes);
    const std::string& CloseReason() const { return FCloseReason; }
    TSessionId Id() const { return FId; }
    std::size_t Buffered() const { return FBuffer.Available(); }

private:
    bool Seen(uint64_t stamp);
    bool TakeToken();
    void Refuse(const std::string& text);

    TSessionId FId;
    TCommandReceiver& FReceiver;
    TSessionSink& FSink;
    TConnectionLimits FLimits;
    TClock& FClock;
    TMillis FMillis;

    TReceiveBuffer FBuffer;
    TKepCommand FCommand;  // reused for every parse
    std::unordered_set<uint64_t> FSeen;
    std::deque<uint64_t> FSeenOrder;
    double FTokens;
    int64_t FLastRefill;
    int FRefusedInARow = 0;
    int64_t FLastSlowDown = -1000000;
    std::string FCloseReason;
};

}  // namespace kep::server
