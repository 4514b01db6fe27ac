/*
 * Converts the chat and administrator payloads between structs and bytes. In each record one
 * Encode appends the fields to a writer, the other wraps it to return a finished vector, and
 * Decode reads the fields back in the same order. Nothing in the bytes names a field, so position
 * alone gives meaning and the two directions must change together. A ShortString of n takes a
 * length byte and n bytes; open strings and sized texts take only what they use and so come after
 * the fixed fields.
 */
#include "protocol/uKepChatRecords.h"

namespace kep {

// --- chat message ----------------------------------------------------------------------

void TChatMessageRecord::Encode(TByteWriter& writer) const {
    // Each name takes 21 bytes, so the text length lands at 42; a text of 5 bytes fills 46 to 50
    // and the spare byte is 51.
    writer.WriteShortString(Sender, 20);     // 0
    writer.WriteShortString(Recipient, 20);  // 21
    WriteSizedText(writer, Text);            // 42, text at 46
    writer.WriteZeros(1);                    // spare, 46 + n
}

std::vector<uint8_t> TChatMessageRecord::Encode() const {
    TByteWriter writer(kFixedSize + Text.size());
    Encode(writer);
    return writer.Take();
}

TChatMessageRecord TChatMessageRecord::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "chat message");
    TChatMessageRecord r;
    r.Sender = reader.ReadShortString(20);
    r.Recipient = reader.ReadShortString(20);
    r.Text = ReadSizedText(reader, "chat message text");
    return r;
}

// --- name request ----------------------------------------------------------------------

void TNameRequest::Encode(TByteWriter& writer) const { writer.WriteShortString(Name, 128); }

std::vector<uint8_t> TNameRequest::Encode() const {
    // kSize is the length byte plus the 128-byte slot, however short Name is.
    TByteWriter writer(kSize);
    Encode(writer);
    return writer.Take();
}

TNameRequest TNameRequest::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "name request");
    TNameRequest r;
    r.Name = reader.ReadShortString(128);
    return r;
}

// --- server control --------------------------------------------------------------------

void TServerControlRecord::Encode(TByteWriter& writer) const {
    writer.WriteShortString(Message, 128);
}

std::vector<uint8_t> TServerControlRecord::Encode() const {
    TByteWriter writer(kSize);
    Encode(writer);
    return writer.Take();
}

TServerControlRecord TServerControlRecord::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "server control");
    TServerControlRecord r;
    r.Message = reader.ReadShortString(128);
    return r;
}

// --- where-is reply --------------------------------------------------------------------

void TWhereIsReply::Encode(TByteWriter& writer) const {
    writer.WriteZeros(5);                    // 0
    writer.WriteShortString(Name, 20);       // 5
    writer.WriteUInt8(Online);               // 26
    // Keeps the room name's length byte at 28: 5 + 21 + 1 + 1.
    writer.WriteZeros(1);                    // 27
    WriteOpenShortString(writer, RoomName);  // 28
}

std::vector<uint8_t> TWhereIsReply::Encode() const {
    TByteWriter writer(kFixedSize + 1 + RoomName.size());
    Encode(writer);
    return writer.Take();
}

TWhereIsReply TWhereIsReply::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "where-is reply");
    TWhereIsReply r;
    // The skips must match the zeros written by Encode, or the name's length byte is taken from
    // the wrong place.
    reader.Skip(5);
    r.Name = reader.ReadShortString(20);
    r.Online = reader.ReadUInt8();
    reader.Skip(1);
    r.RoomName = reader.ReadShortStringOpen();
    return r;
}

// --- user-IP reply ---------------------------------------------------------------------

void TUserIpReply::Encode(TByteWriter& writer) const {
    writer.WriteZeros(5);                   // 0
    writer.WriteShortString(Name, 20);      // 5
    // Covers 26 too, where the where-is reply holds Online, so the open string starts at 28 in
    // both.
    writer.WriteZeros(2);                   // 26
    WriteOpenShortString(writer, Address);  // 28
}

std::vector<uint8_t> TUserIpReply::Encode() const {
    TByteWriter writer(kFixedSize + 1 + Address.size());
    Encode(writer);
    return writer.Take();
}

TUserIpReply TUserIpReply::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "user-IP reply");
    TUserIpReply r;
    reader.Skip(5);
    r.Name = reader.ReadShortString(20);
    reader.Skip(2);
    r.Address = reader.ReadShortStringOpen();
    return r;
}

} // namespace kep
