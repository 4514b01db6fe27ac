#include "uCodePage.h"

#include <algorithm>
#include <cstdint>

namespace kep {

namespace {

// 0x80..0x9F; the rest of the upper half equals Latin-1. The five holes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 control of the same number.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t ToUnicode(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

// '?' when the code page lacks the character.
char FromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[pos] and moves pos past it. An ill-formed sequence gives
// U+FFFD and moves past its longest valid-looking start (at least one byte), so no read
// goes beyond the end and a truncated character costs one replacement.
char32_t NextChar(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos++);
    if (lead < 0x80) return lead;

    int more;
    char32_t c;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < more; ++i) {
        if (pos >= text.size()) return 0xFFFD;
        const uint8_t b = byte(pos);
        if (b < lo || b > hi) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
        ++pos;
        lo = 0x80;
        hi = 0xBF;
    }
    return c;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(utf8.size(), maxChars));
    std::size_t pos = 0;
    while (pos < utf8.size() && out.size() < maxChars) out += FromUnicode(NextChar(utf8, pos));
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() * 2);
    for (char ch : cp1252) AppendUtf8(out, ToUnicode(static_cast<uint8_t>(ch)));
    return out;
}

std::vector<std::string> CharactersNotInCp1252(std::string_view utf8) {
    std::vector<std::string> missing;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const char32_t c = NextChar(utf8, pos);
        if (FromUnicode(c) != '?' || c == U'?') continue;
        std::string one(utf8.substr(start, pos - start));
        if (std::find(missing.begin(), missing.end(), one) == missing.end())
            missing.push_back(std::move(one));
    }
    return missing;
}

}  // namespace kep
