/*
 * Builds filled-in protocol records whose encoded bytes the tests compare with hand-written
 * offsets and sizes. Each function returns a fresh value, so a test can change its copy without
 * affecting another. The lengths of the texts matter as much as their content: a longer or shorter
 * sample string breaks sizes that the tests spell out as numbers.
 */
#pragma once
// One record of each kind with every field set to a distinct value, shared by the layout
// and the truncation tests.
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepRecords.h"

#include <string>
#include <utility>

namespace kep::test {

inline TLogonRequest SampleLogonRequest() {
    return {.AccountKind = kLogonMember, .UserName = "alice", .Password = "secret"};
}

// The four bytes of UserId differ, so a wrong byte order shows at once: 0x04 has to come first on
// the wire. The fractions .25 and .75 are exact in a double, which lets the dates be compared with
// plain equality.
inline TLogonReplyRecord SampleLogonReply() {
    return {
        .UserId = 0x01020304,
        .AccountType = kAccountAdministrator,
        .UserName = "alice",
        .FullName = "Alice Liddell",
        .PhotoAddress = "http://127.0.0.1/photos/alice.jpg",
        .Tokens = 1234,
        .RankAbbreviation = "HA",
        .RankName = "High Avatar",
        .StoredValue = -77,
        .CaptionsSent = 510,
        .CaptionsWon = 42,
        .DateRegistered = 38000.25,
        .DateLastLogon = 46000.75,
        .ServerTimeBias = -120,
        .Unused = {7, -8, 9},
        .UnusedText = "unused text",
        .StaffMessage = "Welcome back!",
    };
}

// The parameters let list tests tell neighbouring records apart; the other fields stay the same
// for each user.
inline TUserRecord SampleUser(int32_t id = 17, std::string name = "bob") {
    return {
        .UserId = id,
        .UserName = std::move(name),
        .Tokens = 21,
        .Points = 3,
        .RankIndex = 1,
        .RankAbbreviation = "M",
        .AccountType = kAccountMember,
        .Status = 1,
    };
}

inline TRoomInfoRecord SampleRoomInfo(int32_t id = 5, std::string name = "The Lounge") {
    return {
        .RoomId = id,
        .Name = std::move(name),
        .Description = "Captions for everyone",
        .MaxUsers = 30,
        .Publicity = 1,
        .Cleanness = 1,
    };
}

// The default game number has four different bytes, which exposes a swapped byte order; list tests
// pass small numbers to see which state belongs to which room.
inline TRoomStateRecord SampleRoomState(int32_t gameNumber = 0x0a0b0c0d) {
    return {
        .GameState = 3,  // voting
        .UserCount = 12,
        .PictureAddress = "http://127.0.0.1/pictures/round.jpg",
        .FinalRoundInstruction = "Final round: make it rhyme",
        .GameNumber = gameNumber,
        .RoundNumber = 4,
        .NewGamePreparing = 1,
        .TimeLeft = 45000,
        .HasVote = 1,
        .CaptionSent = 1,
        .Vote = "carol",
    };
}

// An empty text gets a typing time of 0 because that is what encoding writes for it; another value
// would not survive a round trip. Initializers run in order, so text.empty() is read before the
// text is moved from. Keep TypingTime ahead of Text.
inline TCaptionRecord SampleCaption(std::string text = "Hello", std::string author = "carol") {
    return {
        .GameNumber = 99,
        .AuthorId = 31,
        .AuthorName = std::move(author),
        .Votes = 2,
        .TypingTime = text.empty() ? 0.0f : 123.5f,
        .Text = std::move(text),
    };
}

inline TRoundResultRecord SampleRoundResult() {
    return {
        .WinnerName = "carol",
        .GameOver = 1,
        .WinnerVoted = 1,
        .GameWinnerRankUp = 0,
        .GameWinnerName = "dave",
        .CaptionText = "A cat in a hat",
    };
}

inline TProfileSubmission SampleProfileSubmission() {
    return {
        .UserId = 4242,
        .UserName = "alice",
        .FullName = "Alice Liddell",
        .Contact = "alice@example.invalid",
        .About = "Falls down rabbit holes.",
        .CurrentPassword = "old-pass",
        .NewPassword = "new-pass",
        .TimeBias = -60,
    };
}

// TimeBias 300 needs two bytes (0x012c), so the layout test can see their order.
inline TProfileRecord SampleProfile() {
    return {
        .UserId = 4242,
        .AccountType = kAccountMember,
        .UserName = "alice",
        .FullName = "Alice Liddell",
        .Contact = "alice@example.invalid",
        .About = "Falls down rabbit holes.",
        .PhotoAddress = "http://127.0.0.1/photos/alice.jpg",
        .Tokens = 600,
        .Points = 14,
        .RankIndex = 3,
        .RankAbbreviation = "A",
        .RankName = "Avatar",
        .Online = 1,
        .StoredValue = -77,
        .CaptionsSent = 510,
        .CaptionsWon = 42,
        .DateRegistered = 38000.25,
        .DateLastLogon = 46000.75,
        .NotShown = 9,
        .TimeBias = 300,
    };
}

inline TChatMessageRecord SampleChat() {
    return {.Sender = "alice", .Recipient = "bob", .Text = "see you in the lounge"};
}

inline TWhereIsReply SampleWhereIs() {
    return {.Name = "bob", .Online = 1, .RoomName = "The Lounge"};
}

inline TUserIpReply SampleUserIp() { return {.Name = "bob", .Address = "127.0.0.1"}; }

}  // namespace kep::test
