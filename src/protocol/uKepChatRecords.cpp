#include "protocol/uKepChatRecords.h"

#include "protocol/uKepRecordFields.h"

namespace kep {

namespace fields {

// --- chat message ----------------------------------------------------------------------

template <typename V, RecordOf<TChatMessageRecord> R>
void Fields(V& v, R& r) {
    v.ShortString(r.Sender, 20);  // 0
    v.ShortString(r.Recipient, 20);  // 21
    v.SizedText(r.Text, "chat message text");  // 42, text at 46
    v.Spare(1);  // 46 + n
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
    v.Gap(5);  // 0
    v.ShortString(r.Name, 20);  // 5
    v(r.Online);  // 26
    v.Gap(1);  // 27
    v.OpenShortString(r.RoomName);  // 28
}

// --- user-IP reply ---------------------------------------------------------------------

template <typename V, RecordOf<TUserIpReply> R>
void Fields(V& v, R& r) {
    v.Gap(5);  // 0
    v.ShortString(r.Name, 20);  // 5
    v.Gap(2);  // 26
    v.OpenShortString(r.Address);  // 28
}

}  // namespace fields

// --- Encode and Decode, each by its record's description -------------------------------

KEP_RECORD_CODEC(TChatMessageRecord, kFixedSize + Text.size(), "chat message")
KEP_RECORD_CODEC(TNameRequest, kSize, "name request")
KEP_RECORD_CODEC(TServerControlRecord, kSize, "server control")
KEP_RECORD_CODEC(TWhereIsReply, kFixedSize + 1 + RoomName.size(), "where-is reply")
KEP_RECORD_CODEC(TUserIpReply, kFixedSize + 1 + Address.size(), "user-IP reply")

}  // namespace kep
