#include "server/uOutQueue.h"

#include <algorithm>

namespace kep::server {

namespace {

// Own bytes are packed into chunks of about this size, so a burst of confirmations becomes
// one entry of the gathered write instead of one each.
constexpr std::size_t kChunk = 4096;

} // namespace

void TOutQueue::PushCopy(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (FSegments.empty() || FSegments.back().Shared ||
        FSegments.back().Own.size() + bytes.size() > std::max(kChunk, bytes.size())) {
        FSegments.emplace_back();
        FSegments.back().Own.reserve(std::max(kChunk, bytes.size()));
    }
    auto& own = FSegments.back().Own;
    own.insert(own.end(), bytes.begin(), bytes.end());
    FBytes += bytes.size();
}

void TOutQueue::PushShared(const TWireBytes& bytes) {
    if (!bytes || bytes->empty()) return;
    FSegments.push_back({bytes, {}});
    FBytes += bytes->size();
}

std::size_t TOutQueue::Gather(std::span<iovec> out) const {
    std::size_t n = 0;
    for (auto segment = FSegments.begin(); segment != FSegments.end() && n < out.size(); ++segment) {
        std::span<const uint8_t> view = segment->View();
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
        const std::size_t left = FSegments.front().View().size() - FFrontWritten;
        if (bytes < left) {
            FFrontWritten += bytes;
            return;
        }
        bytes -= left;
        FSegments.pop_front();
        FFrontWritten = 0;
    }
}

void TOutQueue::Clear() {
    FSegments.clear();
    FFrontWritten = 0;
    FBytes = 0;
}

} // namespace kep::server
