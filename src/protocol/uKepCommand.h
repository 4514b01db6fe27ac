#pragma once
// One protocol command: a packed 40-byte little-endian header and a payload of up to
// 65535 bytes. The command knows nothing of what its code means.
#include "platform/uClock.h"
#include "platform/uDateTime.h"
#include "protocol/uKepTopBit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kep {

class TTcpClient;

constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kMaxPayload = 65535;
constexpr uint8_t kCodeMask = kKepValueBits;  // the code a receiver acts on
constexpr double kStampStepMs = 1;  // the least distance between two stamps of one clock

struct TKepCommandHeader {
    uint8_t Code = 0;
    uint8_t Sub = 0;
    TDateTime Stamp = 0;
    TDateTime ConfirmedStamp = 0;
    uint16_t PayloadLength = 0;
    int32_t RoomId = 0;
    int32_t UserId = 0;
    int32_t Value = 0;
    uint32_t Reserved1 = 0;
    uint32_t Reserved2 = 0;

    void EncodeTo(uint8_t* out) const;  // exactly kHeaderSize bytes
    static TKepCommandHeader DecodeFrom(const uint8_t* in);  // exactly kHeaderSize bytes
};

// Bytes received and not yet parsed, with the position the next parse starts at.
class TReceiveBuffer {
public:
    std::size_t Available() const { return FData.size() - FReadPos; }
    const uint8_t* ReadPointer() const { return FData.data() + FReadPos; }
    std::size_t ReadPosition() const { return FReadPos; }
    std::size_t Size() const { return FData.size(); }
    void Consume(std::size_t count);
    void Append(std::span<const uint8_t> bytes);
    // The socket reader appends straight into the storage.
    std::vector<uint8_t>& Storage() { return FData; }
    // Empties the buffer once everything in it has been parsed; a partial command at its
    // end keeps the buffer as it is.
    void CompactIfDrained();

private:
    std::vector<uint8_t> FData;
    std::size_t FReadPos = 0;
};

class TKepCommand {
public:
    TKepCommand() = default;
    TKepCommand(const TKepCommand&) = delete;
    TKepCommand& operator=(const TKepCommand&) = delete;

    // Copies the header; with stampNow stamps the later of the clock's local time and the
    // clock's previous stamp plus kStampStepMs, so two commands never share a stamp (the
    // stamp is what a confirmation names) and nobody waits for the clock to move.
    void SetHeader(const TKepCommandHeader& header, bool stampNow, TClock& clock = SystemClock());
    // Replaces the payload with PayloadLength bytes of source; throws when source is shorter.
    void SetPayload(std::span<const uint8_t> source);
    void Assign(const TKepCommand& other);
    // Takes header and payload over from other without copying the payload; other is
    // left empty, as after Reset.
    void TakeOver(TKepCommand& other);
    void Reset();

    // Takes one whole command from the buffer's read position and consumes it; returns false
    // and consumes nothing while the command is incomplete.
    bool ReadFromStream(TReceiveBuffer& buffer);

    // Header then payload as sent: the header is encoded in front of the payload, which
    // is kept in wire form and never copied for a send (nor for a resend).
    std::span<const uint8_t> ToBytes();
    void SendTo(TTcpClient& connection);

    const TKepCommandHeader& Header() const { return FHeader; }
    uint8_t Code() const { return FHeader.Code; }
    uint8_t Sub() const { return FHeader.Sub; }
    // Code and Sub with the top bit cleared: what a receiver dispatches on.
    uint8_t CodeValue() const { return WithoutTopBit(FHeader.Code); }
    uint8_t SubValue() const { return WithoutTopBit(FHeader.Sub); }
    TDateTime Stamp() const { return FHeader.Stamp; }
    TDateTime ConfirmedStamp() const { return FHeader.ConfirmedStamp; }
    uint16_t PayloadLength() const { return FHeader.PayloadLength; }
    int32_t RoomId() const { return FHeader.RoomId; }
    int32_t UserId() const { return FHeader.UserId; }
    int32_t Value() const { return FHeader.Value; }
    const uint8_t* Payload() const {
        return PayloadBytes().empty() ? nullptr : FBytes.data() + kHeaderSize;
    }
    std::span<const uint8_t> PayloadBytes() const {
        return FBytes.size() > kHeaderSize ? std::span(FBytes).subspan(kHeaderSize)
                                           : std::span<const uint8_t>();
    }
    bool HasCode(uint8_t code) const { return FHeader.Code == code; }

private:
    TKepCommandHeader FHeader;
    // Room for the encoded header, then the payload; empty when there is no payload. The
    // header bytes are written by ToBytes only: FHeader is what the command holds.
    std::vector<uint8_t> FBytes;
};

// The usual way to build an outgoing command: header fields, payload bytes (its length goes
// into the header), stamped now. Throws when the payload exceeds kMaxPayload.
struct TCommandFields {
    uint8_t Code = 0;
    uint8_t Sub = 0;
    int32_t RoomId = 0;
    int32_t UserId = 0;
    int32_t Value = 0;
};
std::unique_ptr<TKepCommand> NewCommand(const TCommandFields& fields,
                                        std::span<const uint8_t> payload = {},
                                        TClock& clock = SystemClock());

}  // namespace kep
