/*
 * Compares the protocol's code enumerations and their name lookups with two hand-written tables,
 * one for each direction. ExpectTable walks through all 256 byte values, so it notices a missing
 * or wrong name as well as a name given to a number that should have none. A new code therefore
 * needs its row here along with its enumerator and its name.
 */
#include "protocol/uKepCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace kep {
namespace {

// A code travels as a single header byte, so a wider enumeration stops the build here.
static_assert(std::is_same_v<std::underlying_type_t<TKepClientCode>, uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<TKepServerCode>, uint8_t>);

// Enumerator takes the value the compiler gives the constant, Number the value typed by hand.
// Keeping both is what lets the test notice a renumbered constant.
struct TCodeCase {
    int Enumerator;
    int Number;
    const char* Name;
};

// Every code written out by hand: the enumerator, its number and its name.
const TCodeCase kClientCases[] = {
    {csLogon, 2, "csLogon"},
    {csLogout, 3, "csLogout"},
    {csSetAway, 5, "csSetAway"},
    {csRequestRooms, 6, "csRequestRooms"},
    {csJoinRoom, 7, "csJoinRoom"},
    {csLeaveRoom, 8, "csLeaveRoom"},
    {csRequestRoomUsers, 10, "csRequestRoomUsers"},
    {csWhois, 11, "csWhois"},
    {csWhereIs, 12, "csWhereIs"},
    {csChatMessage, 13, "csChatMessage"},
    {csSendCaption, 14, "csSendCaption"},
    {csRetractCaption, 15, "csRetractCaption"},
    {csVote, 16, "csVote"},
    {csSubmitProfile, 17, "csSubmitProfile"},
    {csServerControl, 19, "csServerControl"},
    {csRequestUserIp, 20, "csRequestUserIp"},
    {csKick, 21, "csKick"},
    {csBan, 22, "csBan"},
    {csUptime, 24, "csUptime"},
    {csBootAll, 25, "csBootAll"},
    {csRoomBan, 26, "csRoomBan"},
    {csRoomUnban, 27, "csRoomUnban"},
};

// Numbers 9 and 16 have no row, so the lookup must return null for them.
const TCodeCase kServerCases[] = {
    {scConfirm, 1, "scConfirm"},
    {scLogonReply, 2, "scLogonReply"},
    {scError, 3, "scError"},
    {scSignal4, 4, "scSignal4"},
    {scRoomsList, 5, "scRoomsList"},
    {scUserEntered, 6, "scUserEntered"},
    {scUserLeft, 7, "scUserLeft"},
    {scUserStatus, 8, "scUserStatus"},
    {scRoomUsers, 10, "scRoomUsers"},
    {scWhoisReply, 11, "scWhoisReply"},
    {scUserIpReply, 12, "scUserIpReply"},
    {scWhereIsReply, 13, "scWhereIsReply"},
    {scProfileUpdated, 14, "scProfileUpdated"},
    {scServerText, 15, "scServerText"},
    {scChatMessage, 17, "scChatMessage"},
    {scRoomState, 18, "scRoomState"},
    {scVotingCaptions, 19, "scVotingCaptions"},
    {scCaptionAccepted, 20, "scCaptionAccepted"},
    {scCaptionRetracted, 21, "scCaptionRetracted"},
    {scVoteAccepted, 22, "scVoteAccepted"},
    {scVoteRejected, 23, "scVoteRejected"},
    {scResultCaptions, 24, "scResultCaptions"},
    {scRoundResult, 25, "scRoundResult"},
    {scSignal26, 26, "scSignal26"},
};

template <std::size_t N>
void ExpectTable(const TCodeCase (&cases)[N], const char* (*lookup)(uint8_t)) {
    int named = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        const char* name = lookup(static_cast<uint8_t>(code));
        const TCodeCase* expected = nullptr;
        for (const TCodeCase& c : cases)
            if (c.Number == code) expected = &c;
        if (expected == nullptr) {
            EXPECT_EQ(name, nullptr) << "code " << code << " should have no name";
            continue;
        }
        ++named;
        EXPECT_EQ(expected->Enumerator, code) << expected->Name;
        // On failure this leaves the helper at once, which ASSERT macros allow only in functions
        // returning void.
        ASSERT_NE(name, nullptr) << "code " << code;
        EXPECT_STREQ(name, expected->Name);
    }
    // Catches mistakes in the table itself: two rows with the same number are counted once, and a
    // row outside 0 to 255 is not counted, so named falls below N.
    EXPECT_EQ(named, static_cast<int>(N));
}

TEST(KepCodes, ClientCodesHaveTheirNumbersAndNames) { ExpectTable(kClientCases, ClientCodeName); }

TEST(KepCodes, ServerCodesHaveTheirNumbersAndNames) { ExpectTable(kServerCases, ServerCodeName); }

// The lookup takes the byte as it is, so callers have to clear the top bit first: 0x82 has no
// name, while 0x82 & 0x7f is 2 and has one.
TEST(KepCodes, HighBitIsNotMaskedByTheLookup) {
    EXPECT_EQ(ServerCodeName(0x82), nullptr);
    EXPECT_STREQ(ServerCodeName(0x82 & 0x7f), "scLogonReply");
}

TEST(KepCodes, NumbersMeanDifferentThingsByDirection) {
    // The unary plus turns both enumerators into int, so values of two different enumeration types
    // can be compared.
    EXPECT_EQ(+csLogon, +scLogonReply);
    EXPECT_STREQ(ClientCodeName(13), "csChatMessage");
    EXPECT_STREQ(ServerCodeName(13), "scWhereIsReply");
    EXPECT_EQ(ClientCodeName(1), nullptr);  // confirmations come only from the server
}

}  // namespace
}  // namespace kep
