#pragma once
// What a connection has still to write: shared commands by reference, the connection's own
// small replies (confirmations and the like) packed together in chunks. Everything queued
// is handed to one gathered write.
#include "server/uSessionSink.h"

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // A vector with a moving front rather than a deque: after a write that took everything
    // it is empty again with its capacity kept, so a busy connection does not allocate.
    std::vector<TWireBytes> FSegments;
    // The last segment when it is a chunk of own bytes that may still grow.
    std::shared_ptr<std::vector<uint8_t>> FOpenChunk;
    std::size_t FFront = 0;  // first segment not yet written
    std::size_t FFrontWritten = 0;  // bytes of that segment already written
    std::size_t FBytes = 0;  // not yet written
};

}  // namespace kep::server
