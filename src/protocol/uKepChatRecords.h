#pragma once
// Payloads of the chat, social and administrator commands: chat lines, name requests,
// server control, and the where-is and user-IP replies. Same rules as the records of
// uKepRecords: fixed offsets, bounds-checked reads, UTF-8 strings in the structs.
#include "protocol/uKepRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kep {

// Payload of csChatMessage and scChatMessage; n + 47 bytes for a text of n bytes. The spare
// byte after the text carries nothing, so a payload that ends right after the text is
// accepted; one that ends inside the text is not.
struct TChatMessageRecord {
    static constexpr std::size_t kFixedSize = 47;  // including the spare byte

    std::string Sender;  // [20]
    std::string Recipient;  // [20], empty for room, action and broadcast lines
    std::string Text;

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TChatMessageRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TChatMessageRecord&) const = default;
};

// Payload of csWhois, csWhereIs, csRequestUserIp, csKick, csBan, csRoomBan and csRoomUnban.
struct TNameRequest {
    static constexpr std::size_t kSize = 129;

    std::string Name;  // [128]

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TNameRequest Decode(std::span<const uint8_t> payload);
    bool operator==(const TNameRequest&) const = default;
};

// Payload of csServerControl; the kind and the delay travel in the header.
struct TServerControlRecord {
    static constexpr std::size_t kSize = 129;

    std::string Message;  // [128]

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TServerControlRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TServerControlRecord&) const = default;
};

// Payload of scWhereIsReply. Bytes 0..4 and 27 are not read and written as zeros.
struct TWhereIsReply {
    static constexpr std::size_t kFixedSize = 28;  // the room name's length byte follows

    std::string Name;  // [20] at 5
    uint8_t Online = 0;  // at 26, non-zero when online
    std::string RoomName;  // open short string at 28, at most 255 characters

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TWhereIsReply Decode(std::span<const uint8_t> payload);
    bool operator==(const TWhereIsReply&) const = default;
};

// Payload of scUserIpReply. Bytes 0..4, 26 and 27 are not read and written as zeros.
struct TUserIpReply {
    static constexpr std::size_t kFixedSize = 28;  // the address's length byte follows

    std::string Name;  // [20] at 5
    std::string Address;  // open short string at 28, at most 255 characters

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TUserIpReply Decode(std::span<const uint8_t> payload);
    bool operator==(const TUserIpReply&) const = default;
};

}  // namespace kep
