#pragma once
// What a connection has still to write: shared commands by reference, the connection's own
// small replies (confirmations and the like) packed together in chunks. Everything queued
// is handed to one gathered write.
#include "server/uSessionSink.h"

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace kep::server {

class TOutQueue {
public:
    void PushCopy(std::span<const uint8_t> bytes);
    void PushShared(const TWireBytes& bytes);

    // Fills at most out.size() entries from the front of the queue; returns how many.
    std::size_t Gather(std::span<iovec> out) const;
    // Drops the first `bytes` bytes, as written.
    void Consume(std::size_t bytes);
    void Clear();

    std::size_t Bytes() const { return FBytes; }
    bool Empty() const { return FBytes == 0; }

private:
    struct TSegment {
        TWireBytes Shared;          // set: the segment is these bytes
        std::vector<uint8_t> Own;   // otherwise: bytes of this connection's own
        std::span<const uint8_t> View() const {
            return Shared ? std::span<const uint8_t>(*Shared) : std::span<const uint8_t>(Own);
        }
    };

    std::deque<TSegment> FSegments;
    std::size_t FFrontWritten = 0;  // bytes of the front segment already written
    std::size_t FBytes = 0;         // not yet written
};

} // namespace kep::server
