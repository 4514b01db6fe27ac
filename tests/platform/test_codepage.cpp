#include "platform/uCodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kep {
namespace {

TEST(CodePage, EveryByteRoundTrips) {
    int c1Controls = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ToUtf8(byte);
        EXPECT_EQ(Utf8ToCp1252(utf8), byte) << "byte " << b;
        // Only the five holes of the code page come out as C1 controls (U+0080..U+009F).
        if (utf8.size() == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2 &&
            static_cast<unsigned char>(utf8[1]) < 0xA0)
            ++c1Controls;
    }
    EXPECT_EQ(c1Controls, 5);
}

TEST(CodePage, HighHalfMapsToTheRightCharacters) {
    struct TCase {
        unsigned char byte;
        const char* utf8;
    };
    const TCase cases[] = {
        {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x82, "\u201A"}, {0x83, "\u0192"}, {0x84, "\u201E"},
        {0x85, "\u2026"}, {0x86, "\u2020"}, {0x87, "\u2021"}, {0x88, "\u02C6"}, {0x89, "\u2030"},
        {0x8A, "\u0160"}, {0x8B, "\u2039"}, {0x8C, "\u0152"}, {0x8D, "\u008D"}, {0x8E, "\u017D"},
        {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x91, "\u2018"}, {0x92, "\u2019"}, {0x93, "\u201C"},
        {0x94, "\u201D"}, {0x95, "\u2022"}, {0x96, "\u2013"}, {0x97, "\u2014"}, {0x98, "\u02DC"},
        {0x99, "\u2122"}, {0x9A, "\u0161"}, {0x9B, "\u203A"}, {0x9C, "\u0153"}, {0x9D, "\u009D"},
        {0x9E, "\u017E"}, {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
        {0x41, "A"},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << std::hex << int(c.byte);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << std::hex << int(c.byte);
    }
}

TEST(CodePage, TextRoundTrips) {
    const std::string text = "Caf\u00E9 \u201Cna\u00EFve\u201D \u2014 5\u20AC\u2026 \u0152uvre";
    const std::string cp = Utf8ToCp1252(text);
    EXPECT_EQ(cp, "Caf\xE9 \x93na\xEFve\x94 \x97 5\x80\x85 \x8Cuvre");
    EXPECT_EQ(Cp1252ToUtf8(cp), text);
    EXPECT_EQ(Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(CodePage, WhatTheCodePageLacksBecomesAQuestionMark) {
    struct TCase {
        std::string utf8;
        std::string cp1252;
    };
    const TCase cases[] = {
        {"\u65E5\u672C", "??"},  // CJK
        {"a\U0001F600b", "a?b"},  // four-byte character is one '?'
        {"\u0080", "?"},  // a C1 control 1252 uses for the euro sign
        {"\u0100", "?"},  // just past Latin-1
        {"\u20AD", "?"},  // next to the euro sign
        // Not UTF-8 at all:
        {"\xFF", "?"},
        {"\xC0\xAF", "??"},  // overlong lead
        {"\xE0\x80\xAF", "???"},  // overlong three-byte form
        {"\xED\xA0\x80", "???"},  // surrogate
        {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
        {"\x80x", "?x"},  // stray continuation
        {"\xE2\x82"
         "A",
         "?A"},  // truncated character, then more text
        {"A\xC3", "A?"},  // truncated at the very end
        {"\xF0\x9F\x98", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(CodePage, TruncatedInputIsNeverReadPastItsEnd) {
    // Exactly sized heap buffers without a terminator, so the sanitizer sees any overread.
    const std::vector<std::string> inputs = {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xF4"};
    for (const std::string& in : inputs) {
        auto buffer = std::make_unique<char[]>(in.size());
        std::copy(in.begin(), in.end(), buffer.get());
        EXPECT_EQ(Utf8ToCp1252(std::string_view(buffer.get(), in.size())), "?");
    }
}

TEST(CodePage, CutAtMaxCharactersNeverSplitsOne) {
    const std::string text = "Caf\u00E9 \u00FC\u20AC\u2026";
    const std::string full = "Caf\xE9 \xFC\x80\x85";
    ASSERT_EQ(Utf8ToCp1252(text), full);
    for (std::size_t n = 0; n <= full.size() + 2; ++n) {
        const std::string cut = Utf8ToCp1252(text, n);
        EXPECT_EQ(cut, full.substr(0, n)) << n;
        // Back in UTF-8 it is a prefix of the text that ends on a character boundary.
        const std::string back = Cp1252ToUtf8(cut);
        EXPECT_EQ(text.compare(0, back.size(), back), 0) << n;
        EXPECT_TRUE(back.size() == text.size() ||
                    (static_cast<unsigned char>(text[back.size()]) & 0xC0) != 0x80)
            << n;
    }
    // A replaced character counts as one.
    EXPECT_EQ(Utf8ToCp1252("\u65E5\u672Cabc", 3), "??a");
}

// What the player typed that the code page lacks: each such character once, in order of
// appearance, whole (a character beyond the first plane too); '?' typed is no loss.
TEST(CodePage, CharactersNotInTheCodePageAreNamedOnce) {
    const struct {
        const char* Text;
        std::vector<std::string> Missing;
    } cases[] = {
        {"", {}},
        {"plain ? text", {}},
        {"Gr\u00FC\u00DFe \u20AC 5 \u2026 \u0152uvre", {}},
        {"\u041A\u043E\u0442 \u0432 \u0448\u043B\u044F\u043F\u0435 \u043A\u043E\u0442",
         {"\u041A", "\u043E", "\u0442", "\u0432", "\u0448", "\u043B", "\u044F", "\u043F", "\u0435",
          "\u043A"}},
        {"ok \U0001F600 and \u65E5\u672C \U0001F600", {"\U0001F600", "\u65E5", "\u672C"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharactersNotInCp1252(c.Text), c.Missing) << c.Text;
        // Exactly the texts that lose nothing on the way come back whole.
        EXPECT_EQ(c.Missing.empty(), Cp1252ToUtf8(Utf8ToCp1252(c.Text)) == c.Text) << c.Text;
    }
}

}  // namespace
}  // namespace kep
