#pragma once
// The logged-on user: the record the server sent at logon plus the rank the client shows.
#include "platform/uClock.h"
#include "platform/uDateTime.h"
#include "protocol/uKepRecords.h"
#include "protocol/uVocabulary.h"

#include <cstdint>
#include <span>
#include <string>

namespace kep {

class TKepCommand;

struct tagUserInfo {
    int32_t UserId = -1;
    std::string UserName = "none";
    std::string FullName;
    std::string ContactInfo;
    std::string About;
    std::string UnusedText1;
    std::string PhotoAddress;
    std::string UnusedText2;  // emptied on reset and on logon
    int32_t Tokens = 0;
    int32_t Points = 0;
    int32_t ExtraValue = 0;  // logon reply offset 254, profile record offset 569
    int32_t CaptionsSent = 0;
    int32_t CaptionsWon = 0;
    uint8_t Reserved1 = 0;
    TDateTime DateRegistered = 0;
    TDateTime DateLastLoggedOn = 0;
    uint8_t Reserved2 = 0;  // profile record offset 597
    int32_t TimeBias = 0;  // minutes
};

class TKEPUserInfo : public tagUserInfo {
public:
    struct TRankText {
        int32_t Index = -1;
        std::string Abbreviation;
        std::string Name;
    };

    explicit TKEPUserInfo(TClock& clock = SystemClock());

    uint8_t AccountType = kAccountMember;
    uint8_t Online = 0;
    uint8_t Status = 0;
    // The scale ranks are computed from; none in this client, which shows what the server
    // sends.
    std::span<const TRank> RankTable;
    int32_t RankIndex = -1;
    std::string RankAbbreviation;
    std::string RankName;
    int32_t LocalTimeBias;

    void Reset();
    // Only for a whole code byte of 2; returns whether the command was read.
    bool ReadLogonReply(const TKepCommand& command);
    // The user fields of a logon reply already decoded.
    void ReadLogonReply(const TLogonReplyRecord& reply);
    TRankText ComputeRank(int32_t tokens) const;
    // Returns true when the rank index grew.
    bool UpdateRank();
    TUserRecord ToUserRecord() const;
    TProfileRecord ToProfileRecord() const;

private:
    TClock& FClock;
};

}  // namespace kep
