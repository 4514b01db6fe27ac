#pragma once
// One record of each kind with every field set to a distinct value, shared by the layout
// and the truncation tests.
#include "protocol/uKepChatRecords.h"
#include "protocol/uKepRecords.h"

#include <string>

namespace kep::test {

inline TLogonRequest SampleLogonRequest() {
    return {.AccountKind = kLogonMember, .UserName = "alice", .Password = "secret"};
}

inline TLogonReplyRecord SampleLogonReply() {
    TLogonReplyRecord r;
    r.UserId = 0x01020304;
    r.AccountType = kAccountAdministrator;
    r.UserName = "alice";
    r.FullName = "Alice Liddell";
    r.PhotoAddress = "http://127.0.0.1/photos/alice.jpg";
    r.Tokens = 1234;
    r.RankAbbreviation = "HA";
    r.RankName = "High Avatar";
    r.StoredValue = -77;
    r.CaptionsSent = 510;
    r.CaptionsWon = 42;
    r.DateRegistered = 38000.25;
    r.DateLastLogon = 46000.75;
    r.ServerTimeBias = -120;
    r.Unused = {7, -8, 9};
    r.UnusedText = "unused text";
    r.StaffMessage = "Welcome back!";
    return r;
}

inline TUserRecord SampleUser(int32_t id = 17, std::string name = "bob") {
    TUserRecord u;
    u.UserId = id;
    u.UserName = std::move(name);
    u.Tokens = 21;
    u.Points = 3;
    u.RankIndex = 1;
    u.RankAbbreviation = "M";
    u.AccountType = kAccountMember;
    u.Status = 1;
    return u;
}

inline TRoomInfoRecord SampleRoomInfo(int32_t id = 5, std::string name = "The Lounge") {
    TRoomInfoRecord r;
    r.RoomId = id;
    r.Name = std::move(name);
    r.Description = "Captions for everyone";
    r.MaxUsers = 30;
    r.Publicity = 1;
    r.Cleanness = 1;
    return r;
}

inline TRoomStateRecord SampleRoomState(int32_t gameNumber = 0x0a0b0c0d) {
    TRoomStateRecord s;
    s.GameState = 3;  // voting
    s.UserCount = 12;
    s.PictureAddress = "http://127.0.0.1/pictures/round.jpg";
    s.FinalRoundInstruction = "Final round: make it rhyme";
    s.GameNumber = gameNumber;
    s.RoundNumber = 4;
    s.NewGamePreparing = 1;
    s.TimeLeft = 45000;
    s.HasVote = 1;
    s.CaptionSent = 1;
    s.Vote = "carol";
    return s;
}

inline TCaptionRecord SampleCaption(std::string text = "Hello", std::string author = "carol") {
    TCaptionRecord c;
    c.GameNumber = 99;
    c.AuthorId = 31;
    c.AuthorName = std::move(author);
    c.Votes = 2;
    c.TypingTime = text.empty() ? 0.0f : 123.5f;
    c.Text = std::move(text);
    return c;
}

inline TRoundResultRecord SampleRoundResult() {
    TRoundResultRecord r;
    r.WinnerName = "carol";
    r.GameOver = 1;
    r.WinnerVoted = 1;
    r.GameWinnerRankUp = 0;
    r.GameWinnerName = "dave";
    r.CaptionText = "A cat in a hat";
    return r;
}

inline TProfileSubmission SampleProfileSubmission() {
    TProfileSubmission p;
    p.UserId = 4242;
    p.UserName = "alice";
    p.FullName = "Alice Liddell";
    p.Contact = "alice@example.invalid";
    p.About = "Falls down rabbit holes.";
    p.CurrentPassword = "old-pass";
    p.NewPassword = "new-pass";
    p.TimeBias = -60;
    return p;
}

inline TProfileRecord SampleProfile() {
    TProfileRecord p;
    p.UserId = 4242;
    p.AccountType = kAccountMember;
    p.UserName = "alice";
    p.FullName = "Alice Liddell";
    p.Contact = "alice@example.invalid";
    p.About = "Falls down rabbit holes.";
    p.PhotoAddress = "http://127.0.0.1/photos/alice.jpg";
    p.Tokens = 600;
    p.Points = 14;
    p.RankIndex = 3;
    p.RankAbbreviation = "A";
    p.RankName = "Avatar";
    p.Online = 1;
    p.StoredValue = -77;
    p.CaptionsSent = 510;
    p.CaptionsWon = 42;
    p.DateRegistered = 38000.25;
    p.DateLastLogon = 46000.75;
    p.NotShown = 9;
    p.TimeBias = 300;
    return p;
}

inline TChatMessageRecord SampleChat() {
    return {.Sender = "alice", .Recipient = "bob", .Text = "see you in the lounge"};
}

inline TWhereIsReply SampleWhereIs() {
    return {.Name = "bob", .Online = 1, .RoomName = "The Lounge"};
}

inline TUserIpReply SampleUserIp() { return {.Name = "bob", .Address = "127.0.0.1"}; }

} // namespace kep::test
