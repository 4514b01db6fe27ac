#include "server/uOutQueue.h"

#include <algorithm>

namespace kep::server {

namespace {

// Own bytes are packed into chunks of about this size, so a burst of confirmations becomes
// one entry of the gathered write instead of one each.
constexpr std::size_t kChunk = 4096;

}  // namespace

void TOutQueue::PushCopy(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (!FOpenChunk || FOpenChunk->size() + bytes.size() > std::max(kChunk, bytes.size())) {
        FOpenChunk = std::make_shared<std::vector<uint8_t>>();
        FOpenChunk->reserve(std::max(kChunk, bytes.size()));
        FSegments.push_back(FOpenChunk);
    }
    FOpenChunk->insert(FOpenChunk->end(), bytes.begin(), bytes.end());
    FBytes += bytes.size();
}

void TOutQueue::PushShared(const TWireBytes& bytes) {
    if (!bytes || bytes->empty()) return;
    FOpenChunk.reset();
    FSegments.push_back(bytes);
    FBytes += bytes->size();
}

std::size_t TOutQueue::Gather(std::span<iovec> out) const {
    std::size_t n = 0;
    for (std::size_t i = FFront; i < FSegments.size() && n < out.size(); ++i) {
        std::span<const uint8_t> view(*FSegments[i]);
        if (n == 0) view = view.subspan(FFrontWritten);
        // iovec takes a non-const pointer; the bytes are only read.
        out[n].iov_base = const_cast<uint8_t*>(view.data());
        out[n].iov_len = view.size();
        ++n;
    }
    return n;
}

void TOutQueue::Consume(std::size_t bytes) {
    bytes = std::min(bytes, FBytes);
    FBytes -= bytes;
    while (bytes > 0) {
        TWireBytes& front = FSegments[FFront];
        const std::size_t left = front->size() - FFrontWritten;
        if (bytes < left) {
            FFrontWritten += bytes;
            break;
        }
        bytes -= left;
        if (FOpenChunk == front) FOpenChunk.reset();  // written: nothing may be added to it
        front.reset();  // lets go of shared bytes at once
        ++FFront;
        FFrontWritten = 0;
    }
    if (FFront == FSegments.size()) {
        FSegments.clear();
        FFront = 0;
    } else if (FFront > 64 && FFront * 2 > FSegments.size()) {
        // A slow reader: drop the written entries now and then, so the vector stays short.
        FSegments.erase(FSegments.begin(), FSegments.begin() + static_cast<std::ptrdiff_t>(FFront));
        FFront = 0;
    }
}

void TOutQueue::Clear() {
    FSegments.clear();
    FOpenChunk.reset();
    FFront = 0;
    FFrontWritten = 0;
    FBytes = 0;
}

}  // namespace kep::server
