// Text from outside on the terminal: visible control characters, line breaks, wrapping,
// and the picture's title.
#include "cli/uCliText.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kep::cli {
namespace {

TEST(CliText, ControlCharactersBecomeVisibleAndLineBreaksStay) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"plain text", "plain text"},
        {"esc \x1b[31mred\x1b[0m", "esc ^[[31mred^[[0m"},
        {"c1 \xc2\x9d osc \xc2\x9b csi", "c1 \\u009d osc \\u009b csi"},
        {"bell\a nul" + std::string(1, '\0') + " del\x7f", "bell^G nul^@ del^?"},
        {"one\rtwo\r\nthree\nfour", "one\ntwo\nthree\nfour"},
        {"tab\there", "tab here"},
        {"bad \xff\xfe utf", "bad \xEF\xBF\xBD\xEF\xBF\xBD utf"},
        {"short \xe2\x82", "short \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"ok \xc3\xa9 \xe2\x82\xac", "ok \xc3\xa9 \xe2\x82\xac"},
        {"overlong \xc0\x9b", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(VisibleText(c.In), c.Out) << c.In;
}

TEST(CliText, LinesWrapAtWordsToTheWidth) {
    // Holds for the whole process and stays set after this test.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // "the quick" takes 9 columns and " brown" would make 15, past the 10 allowed.
    EXPECT_EQ(WrapText("the quick brown fox jumps", 10),
              (std::vector<std::string>{"the quick", "brown fox", "jumps"}));
    // A word longer than the width is cut: 16 letters give 6, 6 and 4. "mnop xy" would need 7
    // columns, so "xy" starts a new line.
    EXPECT_EQ(WrapText("abcdefghijklmnop xy", 6),
              (std::vector<std::string>{"abcdef", "ghijkl", "mnop", "xy"}));
    EXPECT_EQ(WrapText("one\ntwo three", 5), (std::vector<std::string>{"one", "two", "three"}));
    // Empty text still gives one line, and a width of 0 below means no wrapping.
    EXPECT_EQ(WrapText("", 10), (std::vector<std::string>{""}));
    EXPECT_EQ(WrapText("no width at all", 0), (std::vector<std::string>{"no width at all"}));
    // Columns, not bytes: six two-byte letters fit six columns.
    EXPECT_EQ(WrapText("\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", 6),
              (std::vector<std::string>{"\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9"}));
    for (const std::string& line : WrapText("a line with some words that runs past the edge", 12))
        EXPECT_LE(DisplayWidth(line), 12) << line;
}

TEST(CliText, PictureTitleIsTheFileNamesWords) {
    // Folder, extension and the "scene08-" prefix are dropped; the next case drops the query too.
    EXPECT_EQ(PictureTitle("http://127.0.0.1:8080/pictures/scene08-underwater.jpg"), "underwater");
    EXPECT_EQ(PictureTitle("http://h/p/harbour_at_night.png?x=1"), "harbour at night");
    EXPECT_EQ(PictureTitle("http://h/p/old-town%20square.gif"), "old town square");
    // "%1b" decodes to ESC, so control characters have to be made visible after the percent
    // decoding.
    EXPECT_EQ(PictureTitle("http://h/p/a%1bb.jpg"), "a^[b");
}

}  // namespace
}  // namespace kep::cli
