/*
 * Defines the wire layout of the logon, lobby, room and game records, and produces their Encode
 * and Decode from it. Encode wraps the byte writer in a TFieldWriter and Decode wraps the byte
 * reader in a TFieldReader; both then run the record's Fields template, so the order of statements
 * there is the wire order in both directions. The Fields templates stay in namespace fields
 * because ReadRecord and WriteRecord, declared earlier in the header, find them through the
 * visitor's namespace. Lists and long texts go through the counted helpers at the top, which check
 * a received count against the bytes left.
 */
#include "protocol/uKepRecords.h"

#include "protocol/uKepRecordFields.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kep {

namespace {

constexpr std::size_t kListHeaderSize = 8;  // four bytes not read, then the int32 count

}  // namespace

void WriteOpenShortString(TByteWriter& writer, std::string_view text) {
    // The writer's fixed slot does the cutting and the conversion; only the used part of
    // the slot goes out.
    TByteWriter slot(256);
    // The slot is one length byte plus 255 characters. For a three-character text bytes[0] is 3,
    // so 4 bytes go out; an empty text sends a single zero byte.
    slot.WriteShortString(text, 255);
    const std::vector<uint8_t>& bytes = slot.Data();
    writer.WriteBytes(std::span<const uint8_t>(bytes).first(1u + bytes[0]));
}

std::size_t WriteSizedText(TByteWriter& writer, std::string_view text) {
    // The text is converted into a scratch writer first because its count goes out ahead of it,
    // and that count is of converted bytes: "é" takes two bytes in UTF-8 but one in Windows-1252.
    TByteWriter body(text.size());
    const std::size_t count = body.WriteText(text);
    // The count travels as a signed int32; a larger one would arrive negative and be refused by
    // ReadSizedText.
    if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw Exception("text of " + std::to_string(count) + " bytes is too long for a record");
    writer.WriteInt32(static_cast<int32_t>(count));
    writer.WriteBytes(body.Data());
    return count;
}

std::string ReadSizedText(TByteReader& reader, const char* field) {
    const int32_t count = reader.ReadInt32();
    if (count < 0)
        throw EBadRecord(std::string(field) + ": negative length " + std::to_string(count));
    // Converted only after the sign check, as a negative count would become a huge unsigned
    // length. The comparison is with what follows the count: a length of 10 with 9 bytes left
    // throws, with 10 left it is read.
    const auto length = static_cast<std::size_t>(count);
    if (length > reader.Remaining())
        throw EReadPastEnd(std::string(field) + ": length " + std::to_string(length) +
                           " runs past the end, " + std::to_string(reader.Remaining()) +
                           " bytes left");
    return reader.ReadText(length);
}

std::size_t ReadListCount(TByteReader& reader, std::size_t minElementSize, const char* list) {
    const int32_t count = reader.ReadInt32();
    if (count < 0)
        throw EBadRecord(std::string(list) + ": negative count " + std::to_string(count));
    // 2^31 elements of at most a few hundred bytes stay far below 2^64.
    const uint64_t needed = static_cast<uint64_t>(count) * minElementSize;
    if (needed > reader.Remaining())
        throw EReadPastEnd(std::string(list) + ": count " + std::to_string(count) + " needs " +
                           std::to_string(needed) + " bytes, " +
                           std::to_string(reader.Remaining()) + " left");
    return static_cast<std::size_t>(count);
}

namespace fields {

// --- logon request ---------------------------------------------------------------------

template <typename V, RecordOf<TLogonRequest> R>
void Fields(V& v, R& r) {
    // The offsets at the line ends count from the record's start, and a ShortString of n takes n +
    // 1 bytes: the name fills 1 to 21, the password 22 to 38, which gives kSize 39. Changing a
    // slot means updating the later offsets and the size constant.
    v(r.AccountKind);  // 0
    v.ShortString(r.UserName, 20);  // 1
    v.ShortString(r.Password, 16);  // 22
}

// --- logon reply -----------------------------------------------------------------------

template <typename V, RecordOf<TLogonReplyRecord> R>
void Fields(V& v, R& r) {
    v(r.UserId);  // 0
    v(r.AccountType);  // 4
    v.ShortString(r.UserName, 20);  // 5
    v.ShortString(r.FullName, 64);  // 26
    v.ShortString(r.PhotoAddress, 128);  // 91
    v(r.Tokens);  // 220
    v.ShortString(r.RankAbbreviation, 8);  // 224
    v.ShortString(r.RankName, 20);  // 233
    v(r.StoredValue);  // 254
    v(r.CaptionsSent);  // 258
    v(r.CaptionsWon);  // 262
    v(r.DateRegistered);  // 266
    v(r.DateLastLogon);  // 274
    v(r.ServerTimeBias);  // 282
    // Three int32 values, 286 to 297. They are stored rather than skipped with Gap, so a decoded
    // reply encodes them again with the same values.
    for (auto& value : r.Unused) v(value);  // 286
    v.ShortString(r.UnusedText, 128);  // 298
    // A reply that stops after the fixed part simply has no staff message.
    v.OptionalOpenShortString(r.StaffMessage);  // 427
}

// --- user record -----------------------------------------------------------------------

template <typename V, RecordOf<TUserRecord> R>
void Fields(V& v, R& r) {
    v(r.UserId);  // 0
    v.ShortString(r.UserName, 20);  // 4
    v(r.Tokens);  // 25
    v(r.Points);  // 29
    v(r.RankIndex);  // 33
    v.ShortString(r.RankAbbreviation, 8);  // 37
    v(r.AccountType);  // 46
    // Whatever byte arrives here is dropped and goes out as zero, so decoding and encoding again
    // does not preserve it.
    v.Gap(1);  // 47
    v(r.Status);  // 48
}

// --- room info record ------------------------------------------------------------------

template <typename V, RecordOf<TRoomInfoRecord> R>
void Fields(V& v, R& r) {
    v(r.RoomId);  // 0
    v.ShortString(r.Name, 64);  // 4
    v.ShortString(r.Description, 240);  // 69
    v(r.MaxUsers);  // 310
    v.Gap(24);  // 314
    v(r.Publicity);  // 338
    v(r.Cleanness);  // 339
    // A Gap must be present when reading, so a record cut before these four bytes throws. They
    // also bring the size to 344, where the next record of a rooms list begins.
    v.Gap(4);  // 340
}

// --- room state record -----------------------------------------------------------------

template <typename V, RecordOf<TRoomStateRecord> R>
void Fields(V& v, R& r) {
    v(r.GameState);  // 0
    v(r.UserCount);  // 1
    v.Gap(4);  // 5
    v.ShortString(r.PictureAddress, 128);  // 9
    v.ShortString(r.FinalRoundInstruction, 132);  // 138
    v(r.GameNumber);  // 271
    v(r.RoundNumber);  // 275
    v(r.NewGamePreparing);  // 276
    v(r.TimeLeft);  // 277
    v(r.HasVote);  // 281
    v(r.CaptionSent);  // 282
    // The 17-byte slot ends the record at 300, the size the rooms list counts on.
    v.ShortString(r.Vote, 16);  // 283
}

// --- rooms list ------------------------------------------------------------------------

template <typename V, RecordOf<TRoomsList> R>
void Fields(V& v, R& r) {
    // ListFields does not fit here, as it would write whole entries in turn. When reading, Count
    // has already sized Rooms, so the second loop fills the states of the entries whose infos the
    // first loop read. Two rooms put the infos at 8 and 352, the states at 696 and 996, and the
    // end at 1296.
    v.Gap(4);
    v.Count(r.Rooms, TRoomInfoRecord::kSize + TRoomStateRecord::kSize, "rooms list");
    for (auto& room : r.Rooms) v.Record(room.Info);
    for (auto& room : r.Rooms) v.Record(room.State);
}

// --- users list ------------------------------------------------------------------------

template <typename V, RecordOf<TUsersList> R>
void Fields(V& v, R& r) {
    // With the 8-byte head, user i starts at 8 + 49 * i.
    ListFields(v, r.Users, TUserRecord::kSize, "users list");
}

// --- caption record --------------------------------------------------------------------

template <typename V, RecordOf<TCaptionRecord> R>
void Fields(V& v, R& r) {
    v.Gap(4);  // 0
    v(r.GameNumber);  // 4
    v(r.AuthorId);  // 8
    v.ShortString(r.AuthorName, 20);  // 12
    v(r.Votes);  // 33
    // The branch has to be chosen at compile time: the writer takes a computed value, while the
    // reader needs the member itself to store into. The record is const when written, so the zero
    // goes out without changing TypingTime.
    if constexpr (V::kWrites)  // 37
        v(r.Text.empty() ? 0.0f : r.TypingTime);
    else
        v(r.TypingTime);
    v.SizedText(r.Text, "caption text");  // 41, text at 45
    // This byte follows the text, so its place depends on the length: a 5-byte text fills 45 to
    // 49, the gap is at 50, and the record takes 51 bytes. Leaving it out would shift the records
    // after it in a captions list.
    v.Gap(1);  // 45 + L
}

// --- captions list ---------------------------------------------------------------------

template <typename V, RecordOf<TCaptionsList> R>
void Fields(V& v, R& r) {
    // Every record takes at least its fixed part, which bounds the count before allocating.
    ListFields(v, r.Captions, TCaptionRecord::kFixedSize, "captions list");
}

// --- round result ----------------------------------------------------------------------

template <typename V, RecordOf<TRoundResultRecord> R>
void Fields(V& v, R& r) {
    v.ShortString(r.WinnerName, 32);  // 0
    v(r.GameOver);  // 33
    v(r.WinnerVoted);  // 34
    v(r.GameWinnerRankUp);  // 35
    v.ShortString(r.GameWinnerName, 24);  // 36
    // Nothing follows the text here, unlike in the caption record, so the size is 65 + L.
    v.SizedText(r.CaptionText, "winning caption text");  // 61, text at 65
}

// --- profile submission ----------------------------------------------------------------

template <typename V, RecordOf<TProfileSubmission> R>
void Fields(V& v, R& r) {
    v(r.UserId);  // 0
    v.ShortString(r.UserName, 20);  // 4
    v.ShortString(r.FullName, 64);  // 25
    v.ShortString(r.Contact, 96);  // 90
    v.ShortString(r.About, 240);  // 187
    v.ShortString(r.CurrentPassword, 16);  // 428
    v.ShortString(r.NewPassword, 16);  // 445
    // The last slot ends at 461, and these four bytes complete the 466 of kSize.
    v(r.TimeBias);  // 462
}

// --- profile record --------------------------------------------------------------------

template <typename V, RecordOf<TProfileRecord> R>
void Fields(V& v, R& r) {
    v(r.UserId);  // 0
    v(r.AccountType);  // 4
    v.ShortString(r.UserName, 20);  // 5
    v.ShortString(r.FullName, 64);  // 26
    v.ShortString(r.Contact, 96);  // 91
    v.ShortString(r.About, 240);  // 188
    // This slot holds 96 characters where the logon reply's holds 128, so a longer address copied
    // from there is cut when written here.
    v.ShortString(r.PhotoAddress, 96);  // 429
    v(r.Tokens);  // 526
    v(r.Points);  // 530
    v(r.RankIndex);  // 534
    v.ShortString(r.RankAbbreviation, 8);  // 538
    v.ShortString(r.RankName, 20);  // 547
    v(r.Online);  // 568
    v(r.StoredValue);  // 569
    v(r.CaptionsSent);  // 573
    v(r.CaptionsWon);  // 577
    v(r.DateRegistered);  // 581
    v(r.DateLastLogon);  // 589
    v(r.NotShown);  // 597
    v(r.TimeBias);  // 598
}

// --- server text -----------------------------------------------------------------------

template <typename V, RecordOf<TServerTextRecord> R>
void Fields(V& v, R& r) {
    // The length byte is required here, unlike the logon reply's staff message, so the shortest
    // valid payload is a single zero byte.
    v.OpenShortString(r.Text);
}

}  // namespace fields

// --- Encode and Decode, each by its record's description -------------------------------

KEP_RECORD_CODEC(TLogonRequest, kSize, "logon request")
KEP_RECORD_READER(TLogonRequest)
KEP_RECORD_CODEC(TLogonReplyRecord, kFixedSize + 256, "logon reply")
KEP_RECORD_READER(TLogonReplyRecord)
KEP_RECORD_CODEC(TUserRecord, kSize, "user record")
KEP_RECORD_READER(TUserRecord)
KEP_RECORD_CODEC(TRoomInfoRecord, kSize, "room info record")
KEP_RECORD_READER(TRoomInfoRecord)
KEP_RECORD_CODEC(TRoomStateRecord, kSize, "room state record")
KEP_RECORD_READER(TRoomStateRecord)

static_assert(TRoomsList::kMaxRooms ==
              (65535 - kListHeaderSize) / (TRoomInfoRecord::kSize + TRoomStateRecord::kSize));
// The assertion above ties the plain numbers in the header to the record sizes: 65527 / 644 gives
// 101. The reserve expression is evaluated inside the member Encode, which is why it can name
// Rooms.
KEP_RECORD_CODEC(TRoomsList,
                 kListHeaderSize +
                     Rooms.size() * (TRoomInfoRecord::kSize + TRoomStateRecord::kSize),
                 "rooms list")
KEP_RECORD_CODEC(TUsersList, kListHeaderSize + Users.size() * TUserRecord::kSize, "users list")

std::size_t TCaptionRecord::EncodedSize() const {
    // Converts the text just to count its bytes, since Text.size() counts UTF-8: for "é" the
    // result is 47, not 48.
    TByteWriter text(Text.size());
    return kFixedSize + text.WriteText(Text);
}
// The reserve argument is a starting capacity, not the final size: it may exceed what is written
// here, and the captions list below leaves the texts out of it. Caption records need the reader
// form of Decode as well, because the list decodes its elements through it.
KEP_RECORD_CODEC(TCaptionRecord, kFixedSize + Text.size(), "caption record")
KEP_RECORD_READER(TCaptionRecord)
KEP_RECORD_CODEC(TCaptionsList, kListHeaderSize + Captions.size() * TCaptionRecord::kFixedSize,
                 "captions list")

KEP_RECORD_CODEC(TRoundResultRecord, kFixedSize + CaptionText.size(), "round result")
KEP_RECORD_READER(TRoundResultRecord)
KEP_RECORD_CODEC(TProfileSubmission, kSize, "profile submission")
KEP_RECORD_READER(TProfileSubmission)
KEP_RECORD_CODEC(TProfileRecord, kSize, "profile record")
KEP_RECORD_READER(TProfileRecord)
KEP_RECORD_CODEC(TServerTextRecord, 1 + Text.size(), "server text")

}  // namespace kep
