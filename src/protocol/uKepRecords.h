#pragma once
// The records and lists that logon, lobby, room and game commands carry, as typed structs.
// Each is read and written field by field at its fixed offsets through the bounds-checked
// byte reader and writer; the bytes of a slot the client does not read are written as zeros
// and skipped on reading. Strings are UTF-8 here; the reader and writer convert them.
//
// Decoding rules shared by every record:
// - A payload shorter than the record's layout throws EReadPastEnd (nothing past the end is
//   ever read). Bytes after the layout are ignored.
// - A negative count or text length throws EBadRecord; a count or length whose bytes cannot
//   be in the payload throws EReadPastEnd before anything is allocated for it.
#include "platform/uByteStream.h"
#include "platform/uDateTime.h"
#include "platform/uException.h"
#include "protocol/uKepTopBit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

// A value in a record that cannot be right whatever follows it (a negative count or length).
class EBadRecord : public Exception {
public:
    using Exception::Exception;
};

// Account kinds of the logon request and account types of the records.
constexpr uint8_t kLogonMember = 1;
constexpr uint8_t kLogonGuest = 2;
constexpr uint8_t kAccountMember = 1;
constexpr uint8_t kAccountGuest = 2;
constexpr uint8_t kAccountAdministrator = 3;

// Building blocks shared by the records of this unit and of the chat records.

// Length byte then that many characters, at most 255; no fixed slot.
void WriteOpenShortString(TByteWriter& writer, std::string_view text);
// int32 byte count then the text's Windows-1252 bytes; returns the count.
std::size_t WriteSizedText(TByteWriter& writer, std::string_view text);
// The counterpart of WriteSizedText: a negative count throws EBadRecord, a count running
// past the end throws EReadPastEnd.
std::string ReadSizedText(TByteReader& reader, const char* field);
// The int32 count of a list at the reader's position, checked against the bytes left: each
// element takes at least minElementSize bytes.
std::size_t ReadListCount(TByteReader& reader, std::size_t minElementSize, const char* list);

// Payload of csLogon.
struct TLogonRequest {
    static constexpr std::size_t kSize = 39;

    uint8_t AccountKind = 0;  // kLogonMember or kLogonGuest
    std::string UserName;  // [20]
    std::string Password;  // [16]

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TLogonRequest Decode(TByteReader& reader);
    static TLogonRequest Decode(std::span<const uint8_t> payload);
    bool operator==(const TLogonRequest&) const = default;
};

// Payload of scLogonReply. The fields up to offset 427 are required; the staff message after
// them is read when at least its length byte is there and is empty when the payload ends at
// 427. A staff message whose characters are cut off is a damaged payload and throws.
struct TLogonReplyRecord {
    static constexpr std::size_t kFixedSize = 427;

    int32_t UserId = 0;
    uint8_t AccountType = 0;
    std::string UserName;  // [20]
    std::string FullName;  // [64]
    std::string PhotoAddress;  // [128]
    int32_t Tokens = 0;
    std::string RankAbbreviation;  // [8]
    std::string RankName;  // [20]
    int32_t StoredValue = 0;  // kept with the user, not shown
    int32_t CaptionsSent = 0;
    int32_t CaptionsWon = 0;
    TDateTime DateRegistered = 0;
    TDateTime DateLastLogon = 0;
    int32_t ServerTimeBias = 0;  // minutes, UTC minus server local time
    std::array<int32_t, 3> Unused{};  // passed over by the client, kept for the server side
    std::string UnusedText;  // [128], likewise
    std::string StaffMessage;  // open short string, at most 255 characters

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TLogonReplyRecord Decode(TByteReader& reader);
    static TLogonReplyRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TLogonReplyRecord&) const = default;
};

// Element of the users list; payload of scUserEntered and scUserStatus.
struct TUserRecord {
    static constexpr std::size_t kSize = 49;

    int32_t UserId = 0;
    std::string UserName;  // [20]
    int32_t Tokens = 0;
    int32_t Points = 0;
    int32_t RankIndex = 0;
    std::string RankAbbreviation;  // [8]
    uint8_t AccountType = 0;
    uint8_t Status = 0;  // non-zero while away

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TUserRecord Decode(TByteReader& reader);
    static TUserRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TUserRecord&) const = default;
};

struct TRoomInfoRecord {
    static constexpr std::size_t kSize = 344;

    int32_t RoomId = 0;
    std::string Name;  // [64]
    std::string Description;  // [240]
    int32_t MaxUsers = 0;
    uint8_t Publicity = 0;  // 0 open to all, 1 members only
    uint8_t Cleanness = 0;  // 0 or 1

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TRoomInfoRecord Decode(TByteReader& reader);
    static TRoomInfoRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TRoomInfoRecord&) const = default;
};

// Payload of scRoomState; second half of each rooms-list entry.
struct TRoomStateRecord {
    static constexpr std::size_t kSize = 300;

    uint8_t GameState = 0;  // as received, top bit included; compare GameStateValue()
    int32_t UserCount = 0;
    std::string PictureAddress;  // [128]
    std::string FinalRoundInstruction;  // [132], non-empty only in a game's final round
    int32_t GameNumber = 0;
    uint8_t RoundNumber = 0;  // from 0
    uint8_t NewGamePreparing = 0;
    int32_t TimeLeft = 0;  // milliseconds
    uint8_t HasVote = 0;  // non-zero: Vote holds this user's vote
    uint8_t CaptionSent = 0;  // non-zero with HasVote: this user's caption was sent
    std::string Vote;  // [16], author of the caption voted for

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TRoomStateRecord Decode(TByteReader& reader);
    static TRoomStateRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TRoomStateRecord&) const = default;

    uint8_t GameStateValue() const { return WithoutTopBit(GameState); }
};

// Payload of scRoomsList: all info records, then the state records in the same order.
struct TRoomsList {
    // As many as one payload (65535 bytes) carries after the list's 8-byte head: 101.
    static constexpr std::size_t kMaxRooms = (65535 - 8) / (344 + 300);

    struct TEntry {
        TRoomInfoRecord Info;
        TRoomStateRecord State;
        bool operator==(const TEntry&) const = default;
    };
    std::vector<TEntry> Rooms;

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TRoomsList Decode(std::span<const uint8_t> payload);
    bool operator==(const TRoomsList&) const = default;
};

// Payload of scRoomUsers.
struct TUsersList {
    std::vector<TUserRecord> Users;

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TUsersList Decode(std::span<const uint8_t> payload);
    bool operator==(const TUsersList&) const = default;
};

// Payload of csSendCaption; element of the captions lists. 46 bytes plus the text.
struct TCaptionRecord {
    static constexpr std::size_t kFixedSize = 46;

    int32_t GameNumber = 0;
    int32_t AuthorId = 0;
    std::string AuthorName;  // [20]
    int32_t Votes = 0;
    // Milliseconds from the opening of caption entry to sending, per text byte. An empty
    // text is always written with 0, whatever this holds, so no division by zero travels.
    float TypingTime = 0;
    std::string Text;

    // The record's size on the wire (46 + the text's Windows-1252 length).
    std::size_t EncodedSize() const;
    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TCaptionRecord Decode(TByteReader& reader);
    static TCaptionRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TCaptionRecord&) const = default;
};

// Payload of scVotingCaptions and scResultCaptions: records packed one after another.
struct TCaptionsList {
    std::vector<TCaptionRecord> Captions;

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TCaptionsList Decode(std::span<const uint8_t> payload);
    bool operator==(const TCaptionsList&) const = default;
};

// Payload of scRoundResult; 65 bytes plus the winning caption's text. The flags keep the
// bytes as sent; only zero against non-zero means anything.
struct TRoundResultRecord {
    static constexpr std::size_t kFixedSize = 65;

    std::string WinnerName;  // [32], round winner
    uint8_t GameOver = 0;  // non-zero: the game is over and has a game winner
    uint8_t WinnerVoted = 0;  // zero: the round winner never voted and gets no point
    uint8_t GameWinnerRankUp = 0;  // non-zero: moves up the ranks; zero: receives a Token
    std::string GameWinnerName;  // [24]
    std::string CaptionText;

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TRoundResultRecord Decode(TByteReader& reader);
    static TRoundResultRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TRoundResultRecord&) const = default;
};

// Payload of csSubmitProfile.
struct TProfileSubmission {
    static constexpr std::size_t kSize = 466;

    int32_t UserId = 0;
    std::string UserName;  // [20]
    std::string FullName;  // [64]
    std::string Contact;  // [96]
    std::string About;  // [240]
    std::string CurrentPassword;  // [16]
    std::string NewPassword;  // [16], empty when unchanged
    int32_t TimeBias = 0;  // the sender's, minutes

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TProfileSubmission Decode(TByteReader& reader);
    static TProfileSubmission Decode(std::span<const uint8_t> payload);
    bool operator==(const TProfileSubmission&) const = default;
};

// Payload of scWhoisReply, and the form in which the engine exports the logged-on user.
struct TProfileRecord {
    static constexpr std::size_t kSize = 602;

    int32_t UserId = 0;
    uint8_t AccountType = 0;
    std::string UserName;  // [20]
    std::string FullName;  // [64]
    std::string Contact;  // [96]
    std::string About;  // [240]
    std::string PhotoAddress;  // [96]
    int32_t Tokens = 0;
    int32_t Points = 0;
    int32_t RankIndex = 0;
    std::string RankAbbreviation;  // [8]
    std::string RankName;  // [20]
    uint8_t Online = 0;
    int32_t StoredValue = 0;  // the logon reply's value at offset 254
    int32_t CaptionsSent = 0;
    int32_t CaptionsWon = 0;
    TDateTime DateRegistered = 0;
    TDateTime DateLastLogon = 0;
    uint8_t NotShown = 0;  // offset 597, kept as sent
    int32_t TimeBias = 0;  // the user's, minutes

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TProfileRecord Decode(TByteReader& reader);
    static TProfileRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TProfileRecord&) const = default;
};

// Payload of scError and scServerText: one open short string from offset 0. An empty
// payload lacks the length byte and throws like any short payload.
struct TServerTextRecord {
    std::string Text;  // at most 255 characters

    void Encode(TByteWriter& writer) const;
    std::vector<uint8_t> Encode() const;
    static TServerTextRecord Decode(std::span<const uint8_t> payload);
    bool operator==(const TServerTextRecord&) const = default;
};

}  // namespace kep
