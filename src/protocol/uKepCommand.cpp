/*
 * Builds, parses and sends one protocol command. Going out, NewCommand fills and stamps a header,
 * SetPayload copies the payload in behind the space kept for that header, and ToBytes encodes the
 * header into that space just before the send. Coming in, bytes gather in a TReceiveBuffer and
 * ReadFromStream lifts one whole command at a time out of it. FHeader is the authority for both
 * directions: PayloadLength decides how much SetPayload copies, so the header has to be set first.
 */
#include "protocol/uKepCommand.h"

#include "platform/uByteStream.h"
#include "platform/uTcpClient.h"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace kep {

namespace {

// Copying through memcpy matters because the packed layout leaves fields unaligned: Stamp, for
// one, starts at offset 2.
template <typename T>
void Put(uint8_t*& out, T value) {
    // Little-endian hosts only; the static_assert below keeps that honest.
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

template <typename T>
T Get(const uint8_t*& in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

static_assert(std::endian::native == std::endian::little,
              "the wire format is little-endian and encoded by copying");

}  // namespace

// The number of bytes written follows from the members' declared types, so changing a type or the
// order here moves what comes after and must be matched in DecodeFrom. PayloadLength lands at 18
// (1 + 1 + 8 + 8) and Reserved2 ends at 40.
void TKepCommandHeader::EncodeTo(uint8_t* out) const {
    Put(out, Code);
    Put(out, Sub);
    Put(out, Stamp);
    Put(out, ConfirmedStamp);
    Put(out, PayloadLength);
    Put(out, RoomId);
    Put(out, UserId);
    Put(out, Value);
    Put(out, Reserved1);
    Put(out, Reserved2);
}

// Checks no length itself; the caller guarantees kHeaderSize readable bytes, as ReadFromStream
// does.
TKepCommandHeader TKepCommandHeader::DecodeFrom(const uint8_t* in) {
    TKepCommandHeader h;
    h.Code = Get<uint8_t>(in);
    h.Sub = Get<uint8_t>(in);
    h.Stamp = Get<double>(in);
    h.ConfirmedStamp = Get<double>(in);
    h.PayloadLength = Get<uint16_t>(in);
    h.RoomId = Get<int32_t>(in);
    h.UserId = Get<int32_t>(in);
    h.Value = Get<int32_t>(in);
    h.Reserved1 = Get<uint32_t>(in);
    h.Reserved2 = Get<uint32_t>(in);
    return h;
}

void TReceiveBuffer::Consume(std::size_t count) {
    // Keeps FReadPos from passing FData.size(), on which the unsigned subtraction in Available
    // relies.
    if (count > Available())
        throw Exception("receive buffer: cannot consume " + std::to_string(count) + " bytes, " +
                        std::to_string(Available()) + " buffered");
    FReadPos += count;
}

void TReceiveBuffer::Append(std::span<const uint8_t> bytes) {
    FData.insert(FData.end(), bytes.begin(), bytes.end());
}

void TReceiveBuffer::CompactIfDrained() {
    if (FReadPos == FData.size()) {
        FData.clear();
        FReadPos = 0;
    }
}

void TKepCommand::SetHeader(const TKepCommandHeader& header, bool stampNow, TClock& clock) {
    FHeader = header;
    if (stampNow) FHeader.Stamp = clock.NowDistinct(kStampStepMs);
}

void TKepCommand::SetPayload(std::span<const uint8_t> source) {
    // A longer source is accepted and its surplus ignored: with a length of 10 and 12 bytes given,
    // the first 10 are copied.
    const std::size_t n = FHeader.PayloadLength;
    if (source.size() < n)
        throw Exception("command payload: header announces " + std::to_string(n) +
                        " bytes, source holds " + std::to_string(source.size()));
    if (n == 0) {
        FBytes.clear();
        return;
    }
    FBytes.resize(kHeaderSize + n);
    std::memcpy(FBytes.data() + kHeaderSize, source.data(), n);
}

void TKepCommand::Assign(const TKepCommand& other) {
    if (this == &other) return;
    FHeader = other.FHeader;
    FBytes = other.FBytes;
}

void TKepCommand::TakeOver(TKepCommand& other) {
    // Without this test, taking over from itself would end in Reset and lose the command.
    if (this == &other) return;
    FHeader = other.FHeader;
    FBytes = std::move(other.FBytes);
    other.Reset();
}

void TKepCommand::Reset() {
    FHeader = TKepCommandHeader{};
    FBytes.clear();
}

bool TKepCommand::ReadFromStream(TReceiveBuffer& buffer) {
    const std::size_t available = buffer.Available();
    if (available < kHeaderSize) return false;
    const uint8_t* start = buffer.ReadPointer();
    const TKepCommandHeader header = TKepCommandHeader::DecodeFrom(start);
    const std::size_t length = header.PayloadLength;
    // The subtraction cannot wrap, since a full header is known to be there. For a 10-byte
    // payload, 45 buffered bytes return false and 50 go on; until then the command keeps its old
    // contents.
    if (available - kHeaderSize < length) return false;
    FHeader = header;
    // Header and payload in one copy straight from the receive buffer; the vector keeps
    // its capacity between parses unless the command is taken over.
    if (length == 0)
        FBytes.clear();
    else
        FBytes.assign(start, start + kHeaderSize + length);
    buffer.Consume(kHeaderSize + length);
    return true;
}

std::span<const uint8_t> TKepCommand::ToBytes() {
    // PayloadBytes still reports no payload afterwards, because it asks for more than kHeaderSize
    // bytes. The returned span views FBytes, so it must be used before the command changes.
    if (FBytes.size() < kHeaderSize) FBytes.resize(kHeaderSize);  // a command without payload
    FHeader.EncodeTo(FBytes.data());
    return FBytes;
}

void TKepCommand::SendTo(TTcpClient& connection) { connection.Write(ToBytes()); }

std::unique_ptr<TKepCommand> NewCommand(const TCommandFields& fields,
                                        std::span<const uint8_t> payload, TClock& clock) {
    // Must come before the cast to uint16_t below, which would turn 65536 into a length of 0.
    if (payload.size() > kMaxPayload)
        throw Exception("command payload of " + std::to_string(payload.size()) +
                        " bytes exceeds the limit of " + std::to_string(kMaxPayload));
    TKepCommandHeader header;
    header.Code = fields.Code;
    header.Sub = fields.Sub;
    header.RoomId = fields.RoomId;
    header.UserId = fields.UserId;
    header.Value = fields.Value;
    header.PayloadLength = static_cast<uint16_t>(payload.size());
    auto command = std::make_unique<TKepCommand>();
    command->SetHeader(header, true, clock);
    if (!payload.empty()) command->SetPayload(payload);
    return command;
}

}  // namespace kep
