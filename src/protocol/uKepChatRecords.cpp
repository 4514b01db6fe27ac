#include "protocol/uKepChatRecords.h"

#include "protocol/uKepRecordFields.h"

namespace kep {

namespace fields {

// --- chat message ----------------------------------------------------------------------

template <typename V, RecordOf<TChatMessageRecord> R>
void Fields(V& v, R& r) {
    v.ShortString(r.Sender, 20);               // 0
    v.ShortString(r.Recipient, 20);            // 21
    v.SizedText(r.Text, "chat message text");  // 42, text at 46
    v.Spare(1);                                // 46 + n
}

// --- name request ----------------------------------------------------------------------

template <typename V, RecordOf<TNameRequest> R>
void Fields(V& v, R& r) {
    v.ShortString(r.Name, 128);
}

// --- server control --------------------------------------------------------------------

template <typename V, RecordOf<TServerControlRecord> R>
void Fields(V& v, R& r) {
    v.ShortString(r.Message, 128);
}

// --- where-is reply --------------------------------------------------------------------

template <typename V, RecordOf<TWhereIsReply> R>
void Fields(V& v, R& r) {
    v.Gap(5);                       // 0
    v.ShortString(r.Name, 20);      // 5
    v(r.Online);                    // 26
    v.Gap(1);                       // 27
    v.OpenShortString(r.RoomName);  // 28
}

// --- user-IP reply ---------------------------------------------------------------------

template <typename V, RecordOf<TUserIpReply> R>
void Fields(V& v, R& r) {
    v.Gap(5);                      // 0
    v.ShortString(r.Name, 20);     // 5
    v.Gap(2);                      // 26
    v.OpenShortString(r.Address);  // 28
}

} // namespace fields

// --- Encode and Decode, each by its record's description -------------------------------

using fields::ReadRecord;
using fields::WriteRecord;

void TChatMessageRecord::Encode(TByteWriter& writer) const { WriteRecord(writer, *this); }
std::vector<uint8_t> TChatMessageRecord::Encode() const {
    return WriteRecord(*this, kFixedSize + Text.size());
}
TChatMessageRecord TChatMessageRecord::Decode(std::span<const uint8_t> payload) {
    return ReadRecord<TChatMessageRecord>(payload, "chat message");
}

void TNameRequest::Encode(TByteWriter& writer) const { WriteRecord(writer, *this); }
std::vector<uint8_t> TNameRequest::Encode() const { return WriteRecord(*this, kSize); }
TNameRequest TNameRequest::Decode(std::span<const uint8_t> payload) {
    return ReadRecord<TNameRequest>(payload, "name request");
}

void TServerControlRecord::Encode(TByteWriter& writer) const { WriteRecord(writer, *this); }
std::vector<uint8_t> TServerControlRecord::Encode() const { return WriteRecord(*this, kSize); }
TServerControlRecord TServerControlRecord::Decode(std::span<const uint8_t> payload) {
    return ReadRecord<TServerControlRecord>(payload, "server control");
}

void TWhereIsReply::Encode(TByteWriter& writer) const { WriteRecord(writer, *this); }
std::vector<uint8_t> TWhereIsReply::Encode() const {
    return WriteRecord(*this, kFixedSize + 1 + RoomName.size());
}
TWhereIsReply TWhereIsReply::Decode(std::span<const uint8_t> payload) {
    return ReadRecord<TWhereIsReply>(payload, "where-is reply");
}

void TUserIpReply::Encode(TByteWriter& writer) const { WriteRecord(writer, *this); }
std::vector<uint8_t> TUserIpReply::Encode() const {
    return WriteRecord(*this, kFixedSize + 1 + Address.size());
}
TUserIpReply TUserIpReply::Decode(std::span<const uint8_t> payload) {
    return ReadRecord<TUserIpReply>(payload, "user-IP reply");
}

} // namespace kep
