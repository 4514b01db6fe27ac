#pragma once
// Commands the server sends, as the bytes that go on the wire.
#include "platform/uDateTime.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kep::server {

struct TOutgoing {
    uint8_t Code = 0;
    uint8_t Sub = 0;
    int32_t RoomId = -1;
    int32_t UserId = 0;
    int32_t Value = 0;
};

// Throws when the payload does not fit the 16-bit length.
std::vector<uint8_t> EncodeCommand(const TOutgoing& fields, TDateTime stamp,
                                   std::span<const uint8_t> payload = {});
// The confirmation: code exactly 1, no payload, the stamp bytes copied untouched.
std::vector<uint8_t> EncodeConfirmation(const std::array<uint8_t, 8>& stampBytes, TDateTime now);
// scError with its text cut to what the short string holds.
std::vector<uint8_t> EncodeError(const std::string& text, int32_t userId, TDateTime stamp);

}  // namespace kep::server
