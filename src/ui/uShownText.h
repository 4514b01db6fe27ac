#pragma once
// Text from the server or from other players as the windows draw it: control characters
// shown as visible escapes, never as boxes, and nothing that moves text or a title about.
#include <QString>

#include <string_view>

namespace kep::ui {

// One line: C0 characters and DEL in caret form ("^[" for ESC, "^G" for BEL, "^?" for DEL),
// line breaks included; C1 characters as "\u0085"; a tab becomes a space. The same forms
// the terminal client shows.
QString ShownText(std::string_view utf8);
// As ShownText, but line breaks (LF, CR, CR LF) are kept as "\n": for text boxes of lines.
QString ShownLines(std::string_view utf8);

}  // namespace kep::ui
