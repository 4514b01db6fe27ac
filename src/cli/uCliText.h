#pragma once
// Text from outside made safe and readable on a terminal: control characters shown as
// visible escapes, carriage returns as line breaks, lines wrapped at word boundaries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kep::cli {

// Line breaks (LF, CR, CRLF) become "\n"; a tab becomes a space; other C0 characters and
// DEL are shown in caret form ("^[" for ESC), C1 characters as "\u009d"; bytes that are
// not UTF-8 become U+FFFD. Nothing left can move the cursor or change the terminal.
std::string VisibleText(std::string_view text);

// Columns a line of visible text takes (wide characters two, combining marks none).
int DisplayWidth(std::string_view text);

// The text's lines, each cut at spaces to at most width columns (a longer word is split);
// width 0 or less: the lines as they are. An empty text is one empty line.
std::vector<std::string> WrapText(std::string_view text, int width);

// The words of a picture's file name: "http://h/p/scene08-underwater.jpg" is "underwater",
// "harbour_at_night.png" is "harbour at night".
std::string PictureTitle(std::string_view url);

// "guest", "member" or "administrator".
const char* AccountWord(uint8_t accountType);

}  // namespace kep::cli
