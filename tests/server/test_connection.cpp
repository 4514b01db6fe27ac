// The connection's framing, confirmations, duplicate stamps and limits, without sockets.
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "server/uConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kep::server {
namespace {

// Feeds raw command bytes to a TConnection and checks the two things that come out of it: the
// bytes written back to the client and the commands handed on to the server. Make gives each
// connection the fixture's two recorders and a time function, so a test holds or moves the time
// itself. Wire builds the input, and the recorded replies are parsed back into headers and
// payloads to be compared. The recorders belong to the fixture, so one test's traffic does not
// reach another's.
struct TSinkLog final : TSessionSink {
    TReceiveBuffer Bytes;
    bool CloseAsked = false;
    void SendBytes(std::span<const uint8_t> bytes) override { Bytes.Append(bytes); }
    void RequestClose(const std::string&) override { CloseAsked = true; }

    std::vector<std::pair<TKepCommandHeader, std::vector<uint8_t>>> Commands() {
        std::vector<std::pair<TKepCommandHeader, std::vector<uint8_t>>> out;
        TKepCommand c;
        // Each successful read takes its command out of Bytes, which is what ends the loop. A
        // second call therefore returns just the replies sent since the first, so a test that
        // needs them twice must keep the result.
        while (c.ReadFromStream(Bytes))
            out.push_back({c.Header(), {c.PayloadBytes().begin(), c.PayloadBytes().end()}});
        return out;
    }
};

struct TReceiverLog final : TCommandReceiver {
    std::vector<TKepCommandHeader> Got;
    void ReceiveCommand(TSessionId, const TKepCommand& command) override {
        Got.push_back(command.Header());
    }
};

std::vector<uint8_t> Wire(double stamp, uint8_t code = csRequestRooms, std::size_t payload = 0) {
    TKepCommandHeader h;
    h.Code = code;
    h.Stamp = stamp;
    h.PayloadLength = static_cast<uint16_t>(payload);
    // The header overwrites the first kHeaderSize bytes and the 0x41 filler after it is the
    // payload. PayloadLength has 16 bits, so a payload above 65535 would not match its declared
    // length.
    std::vector<uint8_t> bytes(kHeaderSize + payload, 0x41);
    h.EncodeTo(bytes.data());
    return bytes;
}

// Copies the representation, because == calls -0.0 and 0.0 equal and a NaN unequal to itself.
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

class ConnectionTest : public ::testing::Test {
protected:
    std::unique_ptr<TConnection> Make(TConnectionLimits limits = {}) {
        return std::make_unique<TConnection>(1, Receiver, Sink, limits, Clock,
                                             [this] { return NowMs; });
    }
    TManualClock Clock;
    int64_t NowMs = 1000;
    TSinkLog Sink;
    TReceiverLog Receiver;
};

TEST_F(ConnectionTest, ConfirmsWithTheStampBitForBit) {
    // Odd bit patterns too: a NaN with a payload, negative zero, a subnormal.
    const double stamps[] = {46000.5, -0.0, FromBits(0x7ff4000000000123ull),
                             std::numeric_limits<double>::denorm_min(), 0.0};
    auto connection = Make();
    for (double stamp : stamps) ASSERT_TRUE(connection->Feed(Wire(stamp)));
    const auto replies = Sink.Commands();
    ASSERT_EQ(replies.size(), std::size(stamps));
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].first.Code, 1);
        EXPECT_EQ(replies[i].first.PayloadLength, 0);
        EXPECT_TRUE(replies[i].second.empty());
        EXPECT_EQ(Bits(replies[i].first.ConfirmedStamp), Bits(stamps[i])) << i;
    }
    // All five stamps are carried out: the closing 0.0 is not taken for a resend of the earlier
    // -0.0, although the two are equal as numbers.
    EXPECT_EQ(Receiver.Got.size(), std::size(stamps));
}

TEST_F(ConnectionTest, CommandsSplitAnywhereArriveWhole) {
    std::vector<uint8_t> stream = Wire(1.0, csChatMessage, 100);
    const std::vector<uint8_t> second = Wire(2.0);
    stream.insert(stream.end(), second.begin(), second.end());
    auto connection = Make();
    // One byte per call puts a split at every possible place, inside the header as well as inside
    // the payload.
    for (uint8_t byte : stream) ASSERT_TRUE(connection->Feed({&byte, 1}));
    ASSERT_EQ(Receiver.Got.size(), 2u);
    EXPECT_EQ(Receiver.Got[0].Code, csChatMessage);
    EXPECT_EQ(Receiver.Got[0].PayloadLength, 100);
    EXPECT_EQ(Receiver.Got[1].Stamp, 2.0);
    EXPECT_EQ(connection->Buffered(), 0u);
}

TEST_F(ConnectionTest, ResentStampIsConfirmedAgainButCarriedOutOnce) {
    auto connection = Make();
    connection->Feed(Wire(5.0));
    connection->Feed(Wire(5.0));
    connection->Feed(Wire(6.0));
    // Stamps 5, 5 and 6 give three confirmations but two deliveries; a client that missed a
    // confirmation can resend without the command running twice.
    EXPECT_EQ(Sink.Commands().size(), 3u);
    ASSERT_EQ(Receiver.Got.size(), 2u);
    EXPECT_EQ(Receiver.Got[1].Stamp, 6.0);
}

TEST_F(ConnectionTest, OversizedPayloadIsConfirmedAndRefused) {
    TConnectionLimits limits;
    limits.MaxPayload = 50;
    auto connection = Make(limits);
    connection->Feed(Wire(1.0, csChatMessage, 51));
    const auto replies = Sink.Commands();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].first.Code, scConfirm);
    EXPECT_EQ(replies[1].first.Code, scError);
    EXPECT_NE(TServerTextRecord::Decode(replies[1].second).Text.find("too large"),
              std::string::npos);
    EXPECT_TRUE(Receiver.Got.empty());
}

TEST_F(ConnectionTest, RateLimitRefusesThenRecoversAndDropsAFlood) {
    TConnectionLimits limits;
    limits.Burst = 5;
    limits.CommandsPerSecond = 2;
    limits.MaxRefusedInARow = 20;
    auto connection = Make(limits);
    // Time stands still here, so the burst of 5 pays for five commands and the other five are
    // refused. Five refusals are below the limit of 20, so Feed still returns true.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(connection->Feed(Wire(100.0 + i)));
    EXPECT_EQ(Receiver.Got.size(), 5u);
    int errors = 0;
    for (const auto& [header, payload] : Sink.Commands()) errors += header.Code == scError;
    EXPECT_EQ(errors, 1) << "one slow-down notice, not one per command";

    NowMs += 1000;  // two more tokens
    // Three commands meet two new tokens, so the total rises from 5 to 7 and the third is refused.
    for (int i = 0; i < 3; ++i) connection->Feed(Wire(200.0 + i));
    EXPECT_EQ(Receiver.Got.size(), 7u);

    bool open = true;
    // No time passes, so refusals pile up without a break until Feed returns false. Forty tries
    // are well above the 20 allowed in a row.
    for (int i = 0; i < 40 && open; ++i) open = connection->Feed(Wire(300.0 + i));
    EXPECT_FALSE(open);
    EXPECT_EQ(connection->CloseReason(), "flooding");
}

TEST_F(ConnectionTest, PartialCommandKeepsOnlyItsOwnBytes) {
    auto connection = Make();
    const std::vector<uint8_t> whole = Wire(1.0, csChatMessage, 1000);
    // Many whole commands followed each time by the start of another: the buffer must not
    // keep what was parsed already.
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> chunk = Wire(10.0 + i, csChatMessage, 1000);
        chunk.insert(chunk.end(), whole.begin(), whole.begin() + 500);
        connection->Feed(chunk);
        // Only the 500 bytes of the unfinished command should be left. Had the parsed command been
        // kept too, the buffer would hold kHeaderSize + 1500 bytes and exceed the size of one
        // command.
        EXPECT_LE(connection->Buffered(), whole.size());
        connection->Feed({whole.data() + 500, whole.size() - 500});
    }
    EXPECT_EQ(connection->Buffered(), 0u);
}

}  // namespace
}  // namespace kep::server
