/*
 * Holds the logged-on user's data, fills it from a logon reply and copies it out as a list record
 * or a profile record. Reset puts defaults in place; ReadLogonReply then overwrites just the
 * fields the reply carries, so points, contact and about texts stay as they were. The rank comes
 * either as text from the reply or from RankTable through UpdateRank, and whichever ran last
 * decides the texts.
 */
#include "engine/uKepUserInfo.h"
#include "protocol/uKepCommand.h"

#include "protocol/uKepCodes.h"

namespace kep {

TKEPUserInfo::TKEPUserInfo(TClock& clock) : LocalTimeBias(kep::LocalTimeBias()), FClock(clock) {
    Reset();
}

void TKEPUserInfo::Reset() {
    // Replaces only the tagUserInfo part. Members declared in TKEPUserInfo are untouched by it and
    // need their own lines; RankTable and LocalTimeBias keep their values.
    static_cast<tagUserInfo&>(*this) = tagUserInfo{};
    DateRegistered = FClock.Now();
    TimeBias = LocalTimeBias;
    AccountType = kAccountMember;
    Online = 0;
    // Comes last because ComputeRank reads the Tokens and AccountType set above.
    UpdateRank();
}

bool TKEPUserInfo::ReadLogonReply(const TKepCommand& command) {
    if (!command.HasCode(scLogonReply)) return false;
    ReadLogonReply(TLogonReplyRecord::Decode(command.PayloadBytes()));
    return true;
}

void TKEPUserInfo::ReadLogonReply(const TLogonReplyRecord& reply) {
    UserId = reply.UserId;
    AccountType = reply.AccountType;
    UserName = reply.UserName;
    FullName = reply.FullName;
    PhotoAddress = reply.PhotoAddress;
    Tokens = reply.Tokens;
    // The rank texts are taken as sent and RankIndex is left alone. Calling UpdateRank afterwards
    // replaces them, with empty texts if RankTable is empty and the user is no guest.
    RankAbbreviation = reply.RankAbbreviation;
    RankName = reply.RankName;
    ExtraValue = reply.StoredValue;
    CaptionsSent = reply.CaptionsSent;
    CaptionsWon = reply.CaptionsWon;
    DateRegistered = reply.DateRegistered;
    DateLastLoggedOn = reply.DateLastLogon;
    UnusedText2.clear();
    Reserved2 = 0;
}

TKEPUserInfo::TRankText TKEPUserInfo::ComputeRank(int32_t tokens) const {
    if (AccountType == kAccountGuest)
        return {-1, std::string(kGuestRankText), std::string(kGuestRankText)};
    // Searches from the top, so rows must rise by FromTokens. With rows from 0, 100 and 500, 250
    // tokens fail the last row and match the second, giving index 1.
    for (std::size_t i = RankTable.size(); i-- > 0;) {
        const TRank& row = RankTable[i];
        if (row.FromTokens <= tokens)
            return {static_cast<int32_t>(i), std::string(row.Abbreviation), std::string(row.Name)};
    }
    // Reached with an empty table or fewer tokens than the first row asks: index -1 and empty
    // texts.
    return {};
}

bool TKEPUserInfo::UpdateRank() {
    const int32_t before = RankIndex;
    TRankText rank = ComputeRank(Tokens);
    RankIndex = rank.Index;
    RankAbbreviation = std::move(rank.Abbreviation);
    RankName = std::move(rank.Name);
    // Moving from -1, no rank, to row 0 counts as growth; a drop or an equal index gives false.
    return RankIndex > before;
}

TUserRecord TKEPUserInfo::ToUserRecord() const {
    TUserRecord r;
    r.UserId = UserId;
    r.UserName = UserName;
    r.Tokens = Tokens;
    r.Points = Points;
    r.RankIndex = RankIndex;
    r.RankAbbreviation = RankAbbreviation;
    r.AccountType = AccountType;
    r.Status = Status;
    return r;
}

TProfileRecord TKEPUserInfo::ToProfileRecord() const {
    TProfileRecord r;
    r.UserId = UserId;
    r.AccountType = AccountType;
    r.UserName = UserName;
    r.FullName = FullName;
    r.Contact = ContactInfo;
    r.About = About;
    r.PhotoAddress = PhotoAddress;
    r.Tokens = Tokens;
    r.Points = Points;
    r.RankIndex = RankIndex;
    r.RankAbbreviation = RankAbbreviation;
    r.RankName = RankName;
    r.Online = Online;
    r.StoredValue = ExtraValue;
    r.CaptionsSent = CaptionsSent;
    r.CaptionsWon = CaptionsWon;
    r.DateRegistered = DateRegistered;
    r.DateLastLogon = DateLastLoggedOn;
    r.NotShown = Reserved2;
    r.TimeBias = TimeBias;
    return r;
}

}  // namespace kep
