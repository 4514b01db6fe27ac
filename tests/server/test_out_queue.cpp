// A connection's write queue: shared commands by reference, own bytes packed, everything in
// order whatever the socket takes at a time.
#include "server/uOutQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>

namespace kep::server {
namespace {

std::vector<uint8_t> Bytes(std::size_t n, uint8_t first) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// One gathered write to a socket that takes at most `limit` bytes a call.
void WriteOnce(TOutQueue& queue, std::size_t limit, std::vector<uint8_t>& out) {
    std::array<iovec, 3> entries{};  // fewer than the segments, on purpose
    const std::size_t n = queue.Gather(entries);
    std::size_t taken = 0;
    for (std::size_t i = 0; i < n && taken < limit; ++i) {
        const std::size_t part = std::min(entries[i].iov_len, limit - taken);
        const auto* base = static_cast<const uint8_t*>(entries[i].iov_base);
        out.insert(out.end(), base, base + part);
        taken += part;
    }
    queue.Consume(taken);
}

TEST(OutQueue, SharedBytesAreReferencedNotCopied) {
    const TWireBytes line = ShareBytes(Bytes(120, 0));
    TOutQueue a, b;
    a.PushShared(line);
    b.PushCopy(Bytes(40, 7));
    b.PushShared(line);
    std::array<iovec, 4> entries{};
    ASSERT_EQ(a.Gather(entries), 1u);
    EXPECT_EQ(entries[0].iov_base, line->data());
    ASSERT_EQ(b.Gather(entries), 2u);
    EXPECT_EQ(entries[1].iov_base, line->data());
    EXPECT_EQ(line.use_count(), 3);
    a.Consume(120);
    b.Consume(160);
    EXPECT_EQ(line.use_count(), 1) << "written bytes are let go";
    EXPECT_TRUE(a.Empty());
    EXPECT_TRUE(b.Empty());
}

TEST(OutQueue, OwnBytesArePackedIntoFewEntries) {
    TOutQueue queue;
    for (int i = 0; i < 100; ++i) queue.PushCopy(Bytes(40, static_cast<uint8_t>(i)));
    std::array<iovec, 16> entries{};
    EXPECT_EQ(queue.Gather(entries), 1u);
    EXPECT_EQ(queue.Bytes(), 4000u);
}

TEST(OutQueue, EverythingGoesOutInOrderWhateverTheSocketTakes) {
    std::mt19937 random(5);
    for (const std::size_t limit : {1u, 7u, 40u, 1000u, 100000u}) {
        TOutQueue queue;
        std::vector<uint8_t> expected, written;
        // Pushes interleaved with partial writes, so that own bytes are added to a chunk
        // that is half written already.
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < 5; ++i) {
                std::vector<uint8_t> bytes =
                    Bytes(1 + random() % 300, static_cast<uint8_t>(random()));
                expected.insert(expected.end(), bytes.begin(), bytes.end());
                if (random() % 2)
                    queue.PushShared(ShareBytes(std::move(bytes)));
                else
                    queue.PushCopy(bytes);
            }
            WriteOnce(queue, limit, written);
        }
        while (!queue.Empty()) WriteOnce(queue, limit, written);
        EXPECT_EQ(written, expected) << "socket taking " << limit << " bytes at a time";
        EXPECT_EQ(queue.Bytes(), 0u);
    }
}

}  // namespace
}  // namespace kep::server
