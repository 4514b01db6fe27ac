#include "protocol/uKepRecords.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kep {

namespace {

template <typename T>
std::vector<uint8_t> EncodeToBytes(const T& record, std::size_t reserve) {
    TByteWriter writer(reserve);
    record.Encode(writer);
    return writer.Take();
}

template <typename T>
T DecodeFromBytes(std::span<const uint8_t> payload, const char* what) {
    TByteReader reader(payload, what);
    return T::Decode(reader);
}

constexpr std::size_t kListHeaderSize = 8;  // four bytes not read, then the int32 count

} // namespace

void WriteOpenShortString(TByteWriter& writer, std::string_view text) {
    // The writer's fixed slot does the cutting and the conversion; only the used part of
    // the slot goes out.
    TByteWriter slot(256);
    slot.WriteShortString(text, 255);
    const std::vector<uint8_t>& bytes = slot.Data();
    writer.WriteBytes(std::span<const uint8_t>(bytes).first(1u + bytes[0]));
}

std::size_t WriteSizedText(TByteWriter& writer, std::string_view text) {
    TByteWriter body(text.size());
    const std::size_t count = body.WriteText(text);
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

// --- logon request ---------------------------------------------------------------------

void TLogonRequest::Encode(TByteWriter& writer) const {
    writer.WriteUInt8(AccountKind);          // 0
    writer.WriteShortString(UserName, 20);   // 1
    writer.WriteShortString(Password, 16);   // 22
}

std::vector<uint8_t> TLogonRequest::Encode() const { return EncodeToBytes(*this, kSize); }

TLogonRequest TLogonRequest::Decode(TByteReader& reader) {
    TLogonRequest r;
    r.AccountKind = reader.ReadUInt8();
    r.UserName = reader.ReadShortString(20);
    r.Password = reader.ReadShortString(16);
    return r;
}

TLogonRequest TLogonRequest::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TLogonRequest>(payload, "logon request");
}

// --- logon reply -----------------------------------------------------------------------

void TLogonReplyRecord::Encode(TByteWriter& writer) const {
    writer.WriteInt32(UserId);                      // 0
    writer.WriteUInt8(AccountType);                 // 4
    writer.WriteShortString(UserName, 20);          // 5
    writer.WriteShortString(FullName, 64);          // 26
    writer.WriteShortString(PhotoAddress, 128);     // 91
    writer.WriteInt32(Tokens);                      // 220
    writer.WriteShortString(RankAbbreviation, 8);   // 224
    writer.WriteShortString(RankName, 20);          // 233
    writer.WriteInt32(StoredValue);                 // 254
    writer.WriteInt32(CaptionsSent);                // 258
    writer.WriteInt32(CaptionsWon);                 // 262
    writer.WriteFloat64(DateRegistered);            // 266
    writer.WriteFloat64(DateLastLogon);             // 274
    writer.WriteInt32(ServerTimeBias);              // 282
    for (int32_t value : Unused) writer.WriteInt32(value);  // 286
    writer.WriteShortString(UnusedText, 128);       // 298
    WriteOpenShortString(writer, StaffMessage);     // 427
}

std::vector<uint8_t> TLogonReplyRecord::Encode() const {
    return EncodeToBytes(*this, kFixedSize + 256);
}

TLogonReplyRecord TLogonReplyRecord::Decode(TByteReader& reader) {
    TLogonReplyRecord r;
    r.UserId = reader.ReadInt32();
    r.AccountType = reader.ReadUInt8();
    r.UserName = reader.ReadShortString(20);
    r.FullName = reader.ReadShortString(64);
    r.PhotoAddress = reader.ReadShortString(128);
    r.Tokens = reader.ReadInt32();
    r.RankAbbreviation = reader.ReadShortString(8);
    r.RankName = reader.ReadShortString(20);
    r.StoredValue = reader.ReadInt32();
    r.CaptionsSent = reader.ReadInt32();
    r.CaptionsWon = reader.ReadInt32();
    r.DateRegistered = reader.ReadFloat64();
    r.DateLastLogon = reader.ReadFloat64();
    r.ServerTimeBias = reader.ReadInt32();
    for (int32_t& value : r.Unused) value = reader.ReadInt32();
    r.UnusedText = reader.ReadShortString(128);
    // A reply that stops after the fixed part simply has no staff message.
    if (reader.Remaining() > 0) r.StaffMessage = reader.ReadShortStringOpen();
    return r;
}

TLogonReplyRecord TLogonReplyRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TLogonReplyRecord>(payload, "logon reply");
}

// --- user record -----------------------------------------------------------------------

void TUserRecord::Encode(TByteWriter& writer) const {
    writer.WriteInt32(UserId);                     // 0
    writer.WriteShortString(UserName, 20);         // 4
    writer.WriteInt32(Tokens);                     // 25
    writer.WriteInt32(Points);                     // 29
    writer.WriteInt32(RankIndex);                  // 33
    writer.WriteShortString(RankAbbreviation, 8);  // 37
    writer.WriteUInt8(AccountType);                // 46
    writer.WriteZeros(1);                          // 47
    writer.WriteUInt8(Status);                     // 48
}

std::vector<uint8_t> TUserRecord::Encode() const { return EncodeToBytes(*this, kSize); }

TUserRecord TUserRecord::Decode(TByteReader& reader) {
    TUserRecord r;
    r.UserId = reader.ReadInt32();
    r.UserName = reader.ReadShortString(20);
    r.Tokens = reader.ReadInt32();
    r.Points = reader.ReadInt32();
    r.RankIndex = reader.ReadInt32();
    r.RankAbbreviation = reader.ReadShortString(8);
    r.AccountType = reader.ReadUInt8();
    reader.Skip(1);
    r.Status = reader.ReadUInt8();
    return r;
}

TUserRecord TUserRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TUserRecord>(payload, "user record");
}

// --- room info record ------------------------------------------------------------------

void TRoomInfoRecord::Encode(TByteWriter& writer) const {
    writer.WriteInt32(RoomId);                  // 0
    writer.WriteShortString(Name, 64);          // 4
    writer.WriteShortString(Description, 240);  // 69
    writer.WriteInt32(MaxUsers);                // 310
    writer.WriteZeros(24);                      // 314
    writer.WriteUInt8(Publicity);               // 338
    writer.WriteUInt8(Cleanness);               // 339
    writer.WriteZeros(4);                       // 340
}

std::vector<uint8_t> TRoomInfoRecord::Encode() const { return EncodeToBytes(*this, kSize); }

TRoomInfoRecord TRoomInfoRecord::Decode(TByteReader& reader) {
    TRoomInfoRecord r;
    r.RoomId = reader.ReadInt32();
    r.Name = reader.ReadShortString(64);
    r.Description = reader.ReadShortString(240);
    r.MaxUsers = reader.ReadInt32();
    reader.Skip(24);
    r.Publicity = reader.ReadUInt8();
    r.Cleanness = reader.ReadUInt8();
    reader.Skip(4);
    return r;
}

TRoomInfoRecord TRoomInfoRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TRoomInfoRecord>(payload, "room info record");
}

// --- room state record -----------------------------------------------------------------

void TRoomStateRecord::Encode(TByteWriter& writer) const {
    writer.WriteUInt8(GameState);                          // 0
    writer.WriteInt32(UserCount);                          // 1
    writer.WriteZeros(4);                                  // 5
    writer.WriteShortString(PictureAddress, 128);          // 9
    writer.WriteShortString(FinalRoundInstruction, 132);   // 138
    writer.WriteInt32(GameNumber);                         // 271
    writer.WriteUInt8(RoundNumber);                        // 275
    writer.WriteUInt8(NewGamePreparing);                   // 276
    writer.WriteInt32(TimeLeft);                           // 277
    writer.WriteUInt8(HasVote);                            // 281
    writer.WriteUInt8(CaptionSent);                        // 282
    writer.WriteShortString(Vote, 16);                     // 283
}

std::vector<uint8_t> TRoomStateRecord::Encode() const { return EncodeToBytes(*this, kSize); }

TRoomStateRecord TRoomStateRecord::Decode(TByteReader& reader) {
    TRoomStateRecord r;
    r.GameState = reader.ReadUInt8();
    r.UserCount = reader.ReadInt32();
    reader.Skip(4);
    r.PictureAddress = reader.ReadShortString(128);
    r.FinalRoundInstruction = reader.ReadShortString(132);
    r.GameNumber = reader.ReadInt32();
    r.RoundNumber = reader.ReadUInt8();
    r.NewGamePreparing = reader.ReadUInt8();
    r.TimeLeft = reader.ReadInt32();
    r.HasVote = reader.ReadUInt8();
    r.CaptionSent = reader.ReadUInt8();
    r.Vote = reader.ReadShortString(16);
    return r;
}

TRoomStateRecord TRoomStateRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TRoomStateRecord>(payload, "room state record");
}

// --- rooms list ------------------------------------------------------------------------

namespace {

int32_t ListCount(std::size_t size, const char* list) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw Exception(std::string(list) + ": too many elements");
    return static_cast<int32_t>(size);
}

} // namespace

void TRoomsList::Encode(TByteWriter& writer) const {
    writer.WriteZeros(4);
    writer.WriteInt32(ListCount(Rooms.size(), "rooms list"));
    for (const TEntry& room : Rooms) room.Info.Encode(writer);
    for (const TEntry& room : Rooms) room.State.Encode(writer);
}

static_assert(TRoomsList::kMaxRooms ==
              (65535 - kListHeaderSize) / (TRoomInfoRecord::kSize + TRoomStateRecord::kSize));

std::vector<uint8_t> TRoomsList::Encode() const {
    return EncodeToBytes(*this, kListHeaderSize +
                                    Rooms.size() * (TRoomInfoRecord::kSize + TRoomStateRecord::kSize));
}

TRoomsList TRoomsList::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "rooms list");
    reader.Skip(4);
    const std::size_t count =
        ReadListCount(reader, TRoomInfoRecord::kSize + TRoomStateRecord::kSize, "rooms list");
    TRoomsList list;
    list.Rooms.resize(count);
    for (TEntry& room : list.Rooms) room.Info = TRoomInfoRecord::Decode(reader);
    for (TEntry& room : list.Rooms) room.State = TRoomStateRecord::Decode(reader);
    return list;
}

// --- users list ------------------------------------------------------------------------

void TUsersList::Encode(TByteWriter& writer) const {
    writer.WriteZeros(4);
    writer.WriteInt32(ListCount(Users.size(), "users list"));
    for (const TUserRecord& user : Users) user.Encode(writer);
}

std::vector<uint8_t> TUsersList::Encode() const {
    return EncodeToBytes(*this, kListHeaderSize + Users.size() * TUserRecord::kSize);
}

TUsersList TUsersList::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "users list");
    reader.Skip(4);
    const std::size_t count = ReadListCount(reader, TUserRecord::kSize, "users list");
    TUsersList list;
    list.Users.reserve(count);
    for (std::size_t i = 0; i < count; ++i) list.Users.push_back(TUserRecord::Decode(reader));
    return list;
}

// --- caption record --------------------------------------------------------------------

std::size_t TCaptionRecord::EncodedSize() const {
    TByteWriter text(Text.size());
    return kFixedSize + text.WriteText(Text);
}

void TCaptionRecord::Encode(TByteWriter& writer) const {
    writer.WriteZeros(4);                                // 0
    writer.WriteInt32(GameNumber);                       // 4
    writer.WriteInt32(AuthorId);                         // 8
    writer.WriteShortString(AuthorName, 20);             // 12
    writer.WriteInt32(Votes);                            // 33
    writer.WriteFloat32(Text.empty() ? 0.0f : TypingTime);  // 37
    WriteSizedText(writer, Text);                        // 41, text at 45
    writer.WriteZeros(1);                                // 45 + L
}

std::vector<uint8_t> TCaptionRecord::Encode() const {
    return EncodeToBytes(*this, kFixedSize + Text.size());
}

TCaptionRecord TCaptionRecord::Decode(TByteReader& reader) {
    TCaptionRecord r;
    reader.Skip(4);
    r.GameNumber = reader.ReadInt32();
    r.AuthorId = reader.ReadInt32();
    r.AuthorName = reader.ReadShortString(20);
    r.Votes = reader.ReadInt32();
    r.TypingTime = reader.ReadFloat32();
    r.Text = ReadSizedText(reader, "caption text");
    reader.Skip(1);
    return r;
}

TCaptionRecord TCaptionRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TCaptionRecord>(payload, "caption record");
}

// --- captions list ---------------------------------------------------------------------

void TCaptionsList::Encode(TByteWriter& writer) const {
    writer.WriteZeros(4);
    writer.WriteInt32(ListCount(Captions.size(), "captions list"));
    for (const TCaptionRecord& caption : Captions) caption.Encode(writer);
}

std::vector<uint8_t> TCaptionsList::Encode() const {
    return EncodeToBytes(*this, kListHeaderSize + Captions.size() * TCaptionRecord::kFixedSize);
}

TCaptionsList TCaptionsList::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "captions list");
    reader.Skip(4);
    // Every record takes at least its fixed part, which bounds the count before reserving.
    const std::size_t count = ReadListCount(reader, TCaptionRecord::kFixedSize, "captions list");
    TCaptionsList list;
    list.Captions.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.Captions.push_back(TCaptionRecord::Decode(reader));
    return list;
}

// --- round result ----------------------------------------------------------------------

void TRoundResultRecord::Encode(TByteWriter& writer) const {
    writer.WriteShortString(WinnerName, 32);      // 0
    writer.WriteUInt8(GameOver);                  // 33
    writer.WriteUInt8(WinnerVoted);               // 34
    writer.WriteUInt8(GameWinnerRankUp);          // 35
    writer.WriteShortString(GameWinnerName, 24);  // 36
    WriteSizedText(writer, CaptionText);          // 61, text at 65
}

std::vector<uint8_t> TRoundResultRecord::Encode() const {
    return EncodeToBytes(*this, kFixedSize + CaptionText.size());
}

TRoundResultRecord TRoundResultRecord::Decode(TByteReader& reader) {
    TRoundResultRecord r;
    r.WinnerName = reader.ReadShortString(32);
    r.GameOver = reader.ReadUInt8();
    r.WinnerVoted = reader.ReadUInt8();
    r.GameWinnerRankUp = reader.ReadUInt8();
    r.GameWinnerName = reader.ReadShortString(24);
    r.CaptionText = ReadSizedText(reader, "winning caption text");
    return r;
}

TRoundResultRecord TRoundResultRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TRoundResultRecord>(payload, "round result");
}

// --- profile submission ----------------------------------------------------------------

void TProfileSubmission::Encode(TByteWriter& writer) const {
    writer.WriteInt32(UserId);                     // 0
    writer.WriteShortString(UserName, 20);         // 4
    writer.WriteShortString(FullName, 64);         // 25
    writer.WriteShortString(Contact, 96);          // 90
    writer.WriteShortString(About, 240);           // 187
    writer.WriteShortString(CurrentPassword, 16);  // 428
    writer.WriteShortString(NewPassword, 16);      // 445
    writer.WriteInt32(TimeBias);                   // 462
}

std::vector<uint8_t> TProfileSubmission::Encode() const { return EncodeToBytes(*this, kSize); }

TProfileSubmission TProfileSubmission::Decode(TByteReader& reader) {
    TProfileSubmission r;
    r.UserId = reader.ReadInt32();
    r.UserName = reader.ReadShortString(20);
    r.FullName = reader.ReadShortString(64);
    r.Contact = reader.ReadShortString(96);
    r.About = reader.ReadShortString(240);
    r.CurrentPassword = reader.ReadShortString(16);
    r.NewPassword = reader.ReadShortString(16);
    r.TimeBias = reader.ReadInt32();
    return r;
}

TProfileSubmission TProfileSubmission::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TProfileSubmission>(payload, "profile submission");
}

// --- profile record --------------------------------------------------------------------

void TProfileRecord::Encode(TByteWriter& writer) const {
    writer.WriteInt32(UserId);                     // 0
    writer.WriteUInt8(AccountType);                // 4
    writer.WriteShortString(UserName, 20);         // 5
    writer.WriteShortString(FullName, 64);         // 26
    writer.WriteShortString(Contact, 96);          // 91
    writer.WriteShortString(About, 240);           // 188
    writer.WriteShortString(PhotoAddress, 96);     // 429
    writer.WriteInt32(Tokens);                     // 526
    writer.WriteInt32(Points);                     // 530
    writer.WriteInt32(RankIndex);                  // 534
    writer.WriteShortString(RankAbbreviation, 8);  // 538
    writer.WriteShortString(RankName, 20);         // 547
    writer.WriteUInt8(Online);                     // 568
    writer.WriteInt32(StoredValue);                // 569
    writer.WriteInt32(CaptionsSent);               // 573
    writer.WriteInt32(CaptionsWon);                // 577
    writer.WriteFloat64(DateRegistered);           // 581
    writer.WriteFloat64(DateLastLogon);            // 589
    writer.WriteUInt8(NotShown);                   // 597
    writer.WriteInt32(TimeBias);                   // 598
}

std::vector<uint8_t> TProfileRecord::Encode() const { return EncodeToBytes(*this, kSize); }

TProfileRecord TProfileRecord::Decode(TByteReader& reader) {
    TProfileRecord r;
    r.UserId = reader.ReadInt32();
    r.AccountType = reader.ReadUInt8();
    r.UserName = reader.ReadShortString(20);
    r.FullName = reader.ReadShortString(64);
    r.Contact = reader.ReadShortString(96);
    r.About = reader.ReadShortString(240);
    r.PhotoAddress = reader.ReadShortString(96);
    r.Tokens = reader.ReadInt32();
    r.Points = reader.ReadInt32();
    r.RankIndex = reader.ReadInt32();
    r.RankAbbreviation = reader.ReadShortString(8);
    r.RankName = reader.ReadShortString(20);
    r.Online = reader.ReadUInt8();
    r.StoredValue = reader.ReadInt32();
    r.CaptionsSent = reader.ReadInt32();
    r.CaptionsWon = reader.ReadInt32();
    r.DateRegistered = reader.ReadFloat64();
    r.DateLastLogon = reader.ReadFloat64();
    r.NotShown = reader.ReadUInt8();
    r.TimeBias = reader.ReadInt32();
    return r;
}

TProfileRecord TProfileRecord::Decode(std::span<const uint8_t> payload) {
    return DecodeFromBytes<TProfileRecord>(payload, "profile record");
}

// --- server text -----------------------------------------------------------------------

void TServerTextRecord::Encode(TByteWriter& writer) const { WriteOpenShortString(writer, Text); }

std::vector<uint8_t> TServerTextRecord::Encode() const {
    return EncodeToBytes(*this, 1 + Text.size());
}

TServerTextRecord TServerTextRecord::Decode(std::span<const uint8_t> payload) {
    TByteReader reader(payload, "server text");
    TServerTextRecord r;
    r.Text = reader.ReadShortStringOpen();
    return r;
}

} // namespace kep
