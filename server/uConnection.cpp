/*
 * Cuts a client's byte stream into commands and passes on those that are new, within the rate and
 * not too large. Feed confirms each parsed command first, then looks for a resend, takes a token,
 * checks the size and only then calls the receiver. Once FCloseReason is set, Feed takes no more
 * bytes and returns false.
 */
#include "server/uConnection.h"

#include "protocol/uKepCodes.h"
#include "server/uWire.h"

#include <algorithm>
#include <cstring>

namespace kep::server {

// The token bucket starts full. millis has been moved from, so FLastRefill calls the member
// FMillis, which must therefore be declared before it.
TConnection::TConnection(TSessionId id, TCommandReceiver& receiver, TSessionSink& sink,
                         const TConnectionLimits& limits, TClock& clock, TMillis millis)
    : FId(id),
      FReceiver(receiver),
      FSink(sink),
      FLimits(limits),
      FClock(clock),
      FMillis(std::move(millis)),
      FTokens(limits.Burst),
      FLastRefill(FMillis()) {}

bool TConnection::Feed(std::span<const uint8_t> bytes) {
    if (!FCloseReason.empty()) return false;
    FBuffer.Append(bytes);
    while (FBuffer.Available() >= kHeaderSize) {
        std::array<uint8_t, 8> stamp{};
        // Copied out before ReadFromStream moves the read position.
        std::memcpy(stamp.data(), FBuffer.ReadPointer() + 2, stamp.size());
        if (!FCommand.ReadFromStream(FBuffer)) break;

        FSink.SendBytes(EncodeConfirmation(stamp, FClock.Now()));
        uint64_t key = 0;
        std::memcpy(&key, stamp.data(), sizeof key);
        if (Seen(key)) continue;  // a resend: confirmed again, not carried out again

        if (!TakeToken()) {
            // With MaxRefusedInARow 3 the fourth refusal in a row sets the close reason; a command
            // that reaches the receiver starts the count again.
            if (++FRefusedInARow > FLimits.MaxRefusedInARow) {
                FCloseReason = "flooding";
                return false;
            }
            const int64_t now = FMillis();
            if (now - FLastSlowDown >= 1000) {
                FLastSlowDown = now;
                Refuse("Too many commands at once; please slow down");
            }
            continue;
        }
        if (FCommand.PayloadLength() > FLimits.MaxPayload) {
            ++FRefusedInARow;
            Refuse("That command is too large (" + std::to_string(FCommand.PayloadLength()) +
                   " bytes)");
            continue;
        }
        FRefusedInARow = 0;
        FReceiver.ReceiveCommand(FId, FCommand);
    }
    // Keep only the unparsed tail, so a stream that never drains cannot grow the buffer.
    if (FBuffer.Available() == 0) {
        FBuffer.CompactIfDrained();
    } else if (FBuffer.ReadPosition() > 0) {
        TReceiveBuffer rest;
        rest.Append({FBuffer.ReadPointer(), FBuffer.Available()});
        FBuffer = std::move(rest);
    }
    return true;
}

bool TConnection::Seen(uint64_t stamp) {
    if (FSeen.count(stamp)) return true;
    FSeen.insert(stamp);
    FSeenOrder.push_back(stamp);
    // The set and the queue hold the same stamps. The oldest leaves both, which bounds the memory;
    // a resend older than that counts as new.
    while (FSeenOrder.size() > FLimits.RememberedStamps) {
        FSeen.erase(FSeenOrder.front());
        FSeenOrder.pop_front();
    }
    return false;
}

bool TConnection::TakeToken() {
    const int64_t now = FMillis();
    const int64_t elapsed = std::max<int64_t>(0, now - FLastRefill);
    FLastRefill = now;
    // At 5 commands a second, 200 ms add one token. Fractions are kept between calls, and Burst
    // caps what a quiet client can save up.
    FTokens = std::min(FLimits.Burst,
                       FTokens + static_cast<double>(elapsed) * FLimits.CommandsPerSecond / 1000.0);
    if (FTokens < 1.0) return false;
    FTokens -= 1.0;
    return true;
}

void TConnection::Refuse(const std::string& text) {
    FSink.SendBytes(EncodeError(text, 0, FClock.Now()));
}

}  // namespace kep::server
