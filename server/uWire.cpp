#include "server/uWire.h"

#include "protocol/uKepCommand.h"
#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"

#include <cstring>

namespace kep::server {

std::vector<uint8_t> EncodeCommand(const TOutgoing& fields, TDateTime stamp,
                                   std::span<const uint8_t> payload) {
    // Checked before PayloadLength is narrowed to 16 bits, where a longer size would wrap: 65537
    // would be sent as 1.
    if (payload.size() > kMaxPayload)
        throw Exception("reply of " + std::to_string(payload.size()) + " bytes is too long");
    TKepCommandHeader header;
    header.Code = fields.Code;
    header.Sub = fields.Sub;
    header.Stamp = stamp;
    header.PayloadLength = static_cast<uint16_t>(payload.size());
    header.RoomId = fields.RoomId;
    header.UserId = fields.UserId;
    header.Value = fields.Value;
    std::vector<uint8_t> bytes(kHeaderSize + payload.size());
    header.EncodeTo(bytes.data());
    if (!payload.empty()) std::memcpy(bytes.data() + kHeaderSize, payload.data(), payload.size());
    return bytes;
}

std::vector<uint8_t> EncodeConfirmation(const std::array<uint8_t, 8>& stampBytes, TDateTime now) {
    // The eight bytes at offset 10 are overwritten below, so whatever EncodeCommand wrote there
    // does not reach the wire.
    std::vector<uint8_t> bytes = EncodeCommand({scConfirm, 0, -1, 0, 0}, now);
    // Offset 10 is ConfirmedStamp; copying bytes keeps every bit, NaN payloads included.
    std::memcpy(bytes.data() + 10, stampBytes.data(), stampBytes.size());
    return bytes;
}

std::vector<uint8_t> EncodeError(const std::string& text, int32_t userId, TDateTime stamp) {
    TServerTextRecord record{text};
    return EncodeCommand({scError, 0, -1, userId, 0}, stamp, record.Encode());
}

}  // namespace kep::server
