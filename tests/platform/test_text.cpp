// The shared text helpers: each trimming rule on the same edge bytes, ASCII-only case
// folding, and the ini file's integer rules for text read some other way.
#include "platform/uText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kep {
namespace {

TEST(TextHelpers, EachTrimDropsItsOwnSetOfBytes) {
    struct TCase {
        std::string text, controls, controlsAndDelete, whiteSpace, spaceTab;
    };
    const std::vector<TCase> cases = {
        {"", "", "", "", ""},
        {" \t ", "", "", "", ""},
        {" a b ", "a b", "a b", "a b", "a b"},
        {"\r\nname\r\n", "name", "name", "name", "\r\nname\r\n"},
        {"\v\fname\x01", "name", "name", "name\x01", "\v\fname\x01"},
        {"\x7fname\x7f", "\x7fname\x7f", "name", "\x7fname\x7f", "\x7fname\x7f"},
        {std::string("\0a\0", 3), "a", "a", std::string("\0a\0", 3), std::string("\0a\0", 3)},
        {"\xc3\xa9t\xc3\xa9 ", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9",
         "\xc3\xa9t\xc3\xa9"},  // bytes above 127 are text, never trimmed
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TrimControls(c.text), c.controls) << testing::PrintToString(c.text);
        EXPECT_EQ(TrimControlsAndDelete(c.text), c.controlsAndDelete)
            << testing::PrintToString(c.text);
        EXPECT_EQ(TrimWhiteSpace(c.text), c.whiteSpace) << testing::PrintToString(c.text);
        EXPECT_EQ(TrimSpaceTab(c.text), c.spaceTab) << testing::PrintToString(c.text);
    }
}

TEST(TextHelpers, CaseFoldsAsciiLettersOnly) {
    EXPECT_EQ(LowerAscii("MiXeD [Az] @\xc3\x89"), "mixed [az] @\xc3\x89");
    EXPECT_EQ(UpperAscii("MiXeD [az] `{\xc3\xa9"), "MIXED [AZ] `{\xc3\xa9");
    EXPECT_TRUE(SameText("Ignored_Users", "IGNORED_users"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_FALSE(SameText("\xc3\xa9", "\xc3\x89"));  // no folding beyond ASCII
    EXPECT_FALSE(SameText("[", "{"));  // 0x5B and 0x7B differ by the case bit only
    // The order compares the folded bytes unsigned: "_" (0x5F) sorts after the letters'
    // upper case but before their lower case, which is where every letter goes.
    EXPECT_TRUE(LessText("Bob", "carl"));
    EXPECT_TRUE(LessText("ann", "ANNA"));
    EXPECT_FALSE(LessText("ANN", "ann"));
    EXPECT_TRUE(LessText("_x", "a"));
    EXPECT_TRUE(LessText("z", "\xc3\xa9"));
}

TEST(TextHelpers, IntegersFollowTheIniFileRules) {
    const std::vector<std::pair<std::string, std::optional<int>>> ints = {
        {"42", 42},
        {" -7 ", -7},
        {"+5", 5},
        {"$ff", 255},
        {"0x10", 16},
        {"0X10", 16},
        {"$FFFFFFFF", -1},
        {"-$1", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"1.5", std::nullopt},
        {"- 5", std::nullopt},
        {"12a", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(IniStrToInt(text), value) << text;

    const std::vector<std::pair<std::string, std::optional<uint64_t>>> wide = {
        {"18446744073709551615", UINT64_MAX},
        {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"$10", 16},
    };
    for (const auto& [text, value] : wide) EXPECT_EQ(IniStrToUInt64(text), value) << text;
}

}  // namespace
}  // namespace kep
