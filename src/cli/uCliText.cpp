/*
 * Turns text into something a terminal can show, measures it in columns and wraps it. VisibleText,
 * DisplayWidth and WrapText all read through DecodeAt, so they agree on where a character ends and
 * on how broken bytes count. WrapText expects text that has been through VisibleText, because it
 * breaks only at "\n" and at spaces. PictureTitle ends with VisibleText, since its decoding can
 * bring control characters back.
 */
#include "cli/uCliText.h"

#include "protocol/uKepRecords.h"

#include <cwchar>

namespace kep::cli {

namespace {

// One UTF-8 sequence at text[i]: the code point and its length, or -1 and 1 when invalid.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    // char may be signed, so bytes from 0x80 up would compare as negative without this cast.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    // Every failure leaves the length at 1, so the caller skips one byte and tries again at the
    // next.
    length = 1;
    if (c < 0x80) return c;
    std::size_t n = 0;
    char32_t cp = 0, min = 0;
    // The lead byte gives the sequence length n, the first bits of the code point, and min, the
    // smallest code point that needs n bytes. E2 82 AC starts with 2, becomes 0x82 and ends as
    // 0x20AC.
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07, min = 0x10000;
    else
        return static_cast<char32_t>(-1);
    // A sequence cut off by the end of the text is rejected before its missing bytes would be
    // read.
    if (i + n > text.size()) return static_cast<char32_t>(-1);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return static_cast<char32_t>(-1);
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the Unicode range: C0 AF decodes to 0x2F,
    // below the 0x80 that two bytes require.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return static_cast<char32_t>(-1);
    length = n;
    return cp;
}

int Columns(char32_t cp) {
    // wcwidth follows the program's locale and gives -1 for what it can not print; that counts as
    // one column.
    const int w = ::wcwidth(static_cast<wchar_t>(cp));
    return w < 0 ? 1 : w;
}

}  // namespace

std::string VisibleText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = DecodeAt(text, i, length);
        if (cp == static_cast<char32_t>(-1)) {
            // These three bytes are U+FFFD in UTF-8. Each undecodable byte yields one.
            out += "\xEF\xBF\xBD";
        } else if (cp == '\r') {
            out += '\n';
            // Takes the LF of a CRLF along, so the pair gives one line break and not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++length;
        } else if (cp == '\n') {
            out += '\n';
        } else if (cp == '\t') {
            out += ' ';
        } else if (cp < 0x20) {
            out += '^';
            // ESC is 0x1B, and 0x40 + 0x1B is 0x5B, the character "[".
            out += static_cast<char>('@' + cp);
        } else if (cp == 0x7F) {
            out += "^?";
        } else if (cp >= 0x80 && cp <= 0x9F) {
            out += "\\u00";
            out += kHex[cp >> 4];
            out += kHex[cp & 0xF];
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

// Meant for a single line: a line break would count as a column. An invalid byte counts as one,
// the width of its replacement.
int DisplayWidth(std::string_view text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = DecodeAt(text, i, length);
        width += cp == static_cast<char32_t>(-1) ? 1 : Columns(cp);
        i += length;
    }
    return width;
}

std::vector<std::string> WrapText(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        const std::string_view line =
            text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (width <= 0 || DisplayWidth(line) <= width) {
            lines.emplace_back(line);
        } else {
            // Greedy: words onto the line while they fit; a word wider than the line is cut.
            std::string current;
            int used = 0;
            std::size_t i = 0;
            while (i < line.size()) {
                std::size_t end = line.find(' ', i);
                if (end == std::string_view::npos) end = line.size();
                std::string_view word = line.substr(i, end - i);
                int w = DisplayWidth(word);
                // The 1 is the space before the word. At width 10, "hello world" needs 5 + 1 + 5 =
                // 11, so "world" starts a new line.
                if (used > 0 && used + 1 + w > width) {
                    lines.push_back(std::move(current));
                    // A moved-from string has no promised content, so it is cleared before it is
                    // used again.
                    current.clear();
                    used = 0;
                }
                // No space is written at the start of a line, so the one at a break disappears, as
                // do leading blanks of a wrapped line.
                if (used > 0) {
                    current += ' ';
                    ++used;
                }
                // Runs only for a word wider than a whole line, which at this point starts on an
                // empty one. At width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" stays open
                // for the next word.
                while (w > width - used && !word.empty()) {
                    // Cut the word at the last whole character that fits.
                    std::size_t cut = 0;
                    int taken = 0;
                    while (cut < word.size()) {
                        std::size_t length = 1;
                        const char32_t cp = DecodeAt(word, cut, length);
                        const int cw = cp == static_cast<char32_t>(-1) ? 1 : Columns(cp);
                        // The first character is taken even if it is wider than the line;
                        // otherwise nothing would be cut and the loop would not end. Combining
                        // marks have width 0 and stay with their letter.
                        if (used + taken + cw > width && (used + taken) > 0) break;
                        taken += cw;
                        cut += length;
                    }
                    current.append(word.substr(0, cut));
                    lines.push_back(std::move(current));
                    current.clear();
                    used = 0;
                    word.remove_prefix(cut);
                    w = DisplayWidth(word);
                }
                current.append(word);
                used += w;
                // Steps over the space; after the last word this passes the end and stops the
                // loop.
                i = end + 1;
            }
            lines.push_back(std::move(current));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::string PictureTitle(std::string_view url) {
    std::string_view name = url;
    // The query goes first, because a slash or dot inside it would mislead the searches below.
    if (const std::size_t q = name.find_first_of("?#"); q != std::string_view::npos)
        name = name.substr(0, q);
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    // A leading "scene08-" style numbering is the file's, not the picture's.
    if (const std::size_t dash = name.find('-');
        dash != std::string_view::npos && dash + 1 < name.size()) {
        const std::string_view head = name.substr(0, dash);
        // Only a head ending in a digit is dropped: "scene08-underwater" loses it, "red-house"
        // keeps both words.
        const bool numbered = !head.empty() && head.back() >= '0' && head.back() <= '9';
        if (numbered) name.remove_prefix(dash + 1);
    }
    std::string title;
    // Separators are replaced before the escapes are decoded, so a hyphen written as "%2D" stays a
    // hyphen.
    for (const char c : name) title += (c == '-' || c == '_' || c == '+') ? ' ' : c;
    // "%20" and friends read as the characters they stand for.
    std::string decoded;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto hex = [](char h) {
            // Setting bit 0x20 turns A-F into a-f, so both cases are read; -1 marks anything that
            // is not a hex digit.
            return h >= '0' && h <= '9'                     ? h - '0'
                   : (h | 0x20) >= 'a' && (h | 0x20) <= 'f' ? (h | 0x20) - 'a' + 10
                                                            : -1;
        };
        // "%41" gives 4 * 16 + 1 = 65, the letter A. A percent sign without two hex digits after
        // it stays as it is.
        if (title[i] == '%' && i + 2 < title.size() && hex(title[i + 1]) >= 0 &&
            hex(title[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(title[i + 1]) * 16 + hex(title[i + 2]));
            i += 2;
        } else {
            decoded += title[i];
        }
    }
    // This must come after the decoding: "%1B" has just become a real ESC and is shown as "^[".
    return VisibleText(decoded);
}

const char* AccountWord(uint8_t accountType) {
    switch (accountType) {
        case kAccountGuest:
            return "guest";
        case kAccountAdministrator:
            return "administrator";
        default:
            return "member";
    }
}

}  // namespace kep::cli
