/*
 * Pins the fixed texts and thresholds that the protocol code looks up: room kinds, game states,
 * ranks and the two help lists. The name lookups take a raw byte, ignore its high bit and give an
 * empty text beyond their table, while RankAt gives a null pointer outside the scale. Expected
 * values are spelled out here, so a changed word or a reordered entry fails a test. The tests
 * share no state and can run in any order.
 */
#include "protocol/uVocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace kep {
namespace {

TEST(Vocabulary, PublicityAndCleannessShareOneTable) {
    // ASSERT, not EXPECT: the indexing below would read outside a shorter table.
    ASSERT_EQ(kRoomKindNames.size(), 4u);
    EXPECT_EQ(kRoomKindNames[0], "Open House");
    EXPECT_EQ(kRoomKindNames[1], "Members Only");
    EXPECT_EQ(kRoomKindNames[2], "Dirty");
    EXPECT_EQ(kRoomKindNames[3], "Clean");
    // "Clean" sits at index 3, so this holds only while the cleanness names start at index 2.
    EXPECT_EQ(kRoomKindNames[kCleannessNamesAt + 1], "Clean");

    EXPECT_EQ(PublicityName(0), "Open House");
    EXPECT_EQ(PublicityName(1), "Members Only");
    EXPECT_EQ(CleannessName(0), "Dirty");
    EXPECT_EQ(CleannessName(1), "Clean");
    // The high bit is masked off before the lookup: 0x81 becomes 1 and 0x80 becomes 0.
    EXPECT_EQ(PublicityName(0x81), "Members Only");
    EXPECT_EQ(CleannessName(0x80), "Dirty");
}

// State 0 has an empty name of its own, so an empty text does not by itself mean that the state is
// out of range.
TEST(Vocabulary, GameStates) {
    const char* expected[] = {"", "prepare", "picture", "voting", "captions", "ending"};
    for (uint8_t state = 0; state < 6; ++state) {
        EXPECT_EQ(GameStateName(state), expected[state]);
        EXPECT_EQ(GameStateName(state | 0x80), expected[state]);
    }
    EXPECT_EQ(GameStateName(0x83), "voting");
    EXPECT_EQ(GameStateName(gsEnding), "ending");
}

TEST(Vocabulary, ValuesBeyondATableGiveAnEmptyText) {
    // Values just past each table, and bytes whose masked value is past it.
    for (int value : {2, 3, 0x7f, 0x82, 0xff}) {
        // 2 and 3 are valid indexes of the shared four-name table, yet PublicityName must not run
        // on into "Dirty" and "Clean". 0x82 masks to 2 and 0xff to 0x7f, so both are still out of
        // range.
        EXPECT_EQ(PublicityName(static_cast<uint8_t>(value)), "") << value;
        EXPECT_EQ(CleannessName(static_cast<uint8_t>(value)), "") << value;
    }
    for (int value : {6, 7, 0x7f, 0x86, 0xff})
        EXPECT_EQ(GameStateName(static_cast<uint8_t>(value)), "") << value;
}

TEST(Vocabulary, RankScale) {
    ASSERT_EQ(kRanks.size(), 6u);
    const TRank expected[] = {{"N", "Newbie", 0},          {"M", "Mortal", 20},
                              {"HM", "High Mortal", 50},   {"A", "Avatar", 500},
                              {"HA", "High Avatar", 1000}, {"HERO", "Hero!", 1500}};
    for (int i = 0; i < 6; ++i) {
        const TRank* rank = RankAt(i);
        // Stops the test before the null pointer would be dereferenced below.
        ASSERT_NE(rank, nullptr);
        EXPECT_EQ(rank->Abbreviation, expected[i].Abbreviation);
        EXPECT_EQ(rank->Name, expected[i].Name);
        EXPECT_EQ(rank->FromTokens, expected[i].FromTokens);
    }
    EXPECT_EQ(RankAt(-1), nullptr);
    EXPECT_EQ(RankAt(6), nullptr);
    EXPECT_EQ(kGuestRankText, "Freeloader");
}

// The rank is the last one whose FromTokens is not above the token count, so each threshold
// belongs to the higher rank: 49 gives index 1 and 50 gives index 2. Negative counts fall to index
// 0.
TEST(Vocabulary, RankForTokensUsesTheThresholds) {
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, 0},  {0, 0},   {19, 0},   {20, 1},   {49, 1},   {50, 2},       {499, 2},
        {500, 3}, {999, 3}, {1000, 4}, {1499, 4}, {1500, 5}, {INT32_MAX, 5}};
    for (auto [tokens, index] : cases) EXPECT_EQ(RankIndexForTokens(tokens), index) << tokens;
}

TEST(Vocabulary, HelpText) {
    const auto lines = HelpLines();
    // Two heading lines and 17 pairs make 36. The even size also keeps lines[i + 1] in range in
    // the loop below.
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines.front(), "Wendle - version 1.5");
    EXPECT_EQ(lines[1], "Here the list of commands:");
    EXPECT_EQ(lines[10], "/me message");
    EXPECT_EQ(lines[11], "Replaces \"/me\" with your user name and tells the room your message.");
    EXPECT_EQ(lines[20], "/kban UserName");
    EXPECT_EQ(lines[21],
              "Kick and ban the UserName from the current room until you leave. (Members only).");
    EXPECT_EQ(lines[29], "Adds a user to your buddys list (members online).");
    EXPECT_EQ(lines[34], "/bye");
    EXPECT_EQ(lines.back(), "Exit from KEP.");
    // Lines 3 to 36 alternate: a command line, then its description.
    for (std::size_t i = 2; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].front(), '/') << i;
        EXPECT_NE(lines[i + 1].front(), '/') << i + 1;
    }
}

// Unlike the help for everyone, this list has commands only, without description lines, and their
// order is checked as well.
TEST(Vocabulary, AdminHelpText) {
    const auto lines = AdminHelpLines();
    ASSERT_EQ(lines.size(), 9u);
    const char* expected[] = {"/broadcast message",
                              "/ip UserName",
                              "/kick UserName",
                              "/ban UserName",
                              "/uptime",
                              "/restart [time] [message]",
                              "/shutdown [time] [message]",
                              "/reboot [time] [message]",
                              "/bootall"};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

}  // namespace
}  // namespace kep
