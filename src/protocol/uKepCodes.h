#pragma once
// Command codes. A number means different things by direction, so there is one table for
// what the client sends and one for what the server sends. Each table is written once and
// generates both the enumeration and the name lookup.
#include <cstdint>

// X(name, code): client to server.
#define KEP_CLIENT_CODES(X)   \
    X(csLogon, 2)             \
    X(csLogout, 3)            \
    X(csSetAway, 5)           \
    X(csRequestRooms, 6)      \
    X(csJoinRoom, 7)          \
    X(csLeaveRoom, 8)         \
    X(csRequestRoomUsers, 10) \
    X(csWhois, 11)            \
    X(csWhereIs, 12)          \
    X(csChatMessage, 13)      \
    X(csSendCaption, 14)      \
    X(csRetractCaption, 15)   \
    X(csVote, 16)             \
    X(csSubmitProfile, 17)    \
    X(csServerControl, 19)    \
    X(csRequestUserIp, 20)    \
    X(csKick, 21)             \
    X(csBan, 22)              \
    X(csUptime, 24)           \
    X(csBootAll, 25)          \
    X(csRoomBan, 26)          \
    X(csRoomUnban, 27)

// X(name, code): server to client.
#define KEP_SERVER_CODES(X)   \
    X(scConfirm, 1)           \
    X(scLogonReply, 2)        \
    X(scError, 3)             \
    X(scSignal4, 4)           \
    X(scRoomsList, 5)         \
    X(scUserEntered, 6)       \
    X(scUserLeft, 7)          \
    X(scUserStatus, 8)        \
    X(scRoomUsers, 10)        \
    X(scWhoisReply, 11)       \
    X(scUserIpReply, 12)      \
    X(scWhereIsReply, 13)     \
    X(scProfileUpdated, 14)   \
    X(scServerText, 15)       \
    X(scChatMessage, 17)      \
    X(scRoomState, 18)        \
    X(scVotingCaptions, 19)   \
    X(scCaptionAccepted, 20)  \
    X(scCaptionRetracted, 21) \
    X(scVoteAccepted, 22)     \
    X(scVoteRejected, 23)     \
    X(scResultCaptions, 24)   \
    X(scRoundResult, 25)      \
    X(scSignal26, 26)

namespace kep {

#define KEP_CODE_ENUMERATOR(name, code) name = code,
enum TKepClientCode : uint8_t { KEP_CLIENT_CODES(KEP_CODE_ENUMERATOR) };
enum TKepServerCode : uint8_t { KEP_SERVER_CODES(KEP_CODE_ENUMERATOR) };
#undef KEP_CODE_ENUMERATOR

// The name of a code as written in the tables ("csLogon"), or nullptr for a number the
// table lacks. The whole byte is looked up: callers that dispatch on the code clear its top
// bit first (TKepCommand::CodeValue), so a byte with the top bit set has no name here.
const char* ClientCodeName(uint8_t code);
const char* ServerCodeName(uint8_t code);

}  // namespace kep
