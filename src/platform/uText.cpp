#include "uText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>

namespace kep {

namespace {

template <typename Drop>
std::string_view TrimWith(std::string_view text, Drop drop) {
    // The kept part is [first, last). When every byte is dropped, the first loop ends with first
    // == last and the result is an empty view.
    std::size_t first = 0, last = text.size();
    while (first < last && drop(text[first])) ++first;
    while (last > first && drop(text[last - 1])) --last;
    return text.substr(first, last - first);
}

char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
unsigned char FoldedByte(char c) { return static_cast<unsigned char>(LowerAsciiChar(c)); }

}  // namespace

std::string_view TrimControls(std::string_view text) {
    return TrimWith(text, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string_view TrimControlsAndDelete(std::string_view text) {
    return TrimWith(text, [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

std::string_view TrimWhiteSpace(std::string_view text) {
    return TrimWith(text, [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

std::string_view TrimSpaceTab(std::string_view text) {
    return TrimWith(text, [](char c) { return c == ' ' || c == '\t'; });
}

char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAsciiChar(c);
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAsciiChar(c);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAsciiChar(x) == LowerAsciiChar(y);
           });
}

bool LessText(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return FoldedByte(x) < FoldedByte(y);
    });
}

std::optional<uint64_t> IniStrToUInt64(std::string_view s) {
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // from_chars stops at the first byte that is no digit, so "12x" parses as 12 with end short of
    // the text; a value over 64 bits shows up in ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<int> IniStrToInt(std::string_view s) {
    s = TrimWhiteSpace(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Decided here because IniStrToUInt64 drops the prefix and returns the bare number.
    const bool hex =
        !s.empty() && (s.front() == '$' || (s.size() >= 2 && s[0] == '0' && (s[1] | 0x20) == 'x'));
    const std::optional<uint64_t> parsed = IniStrToUInt64(s);
    if (!parsed) return std::nullopt;
    const uint64_t magnitude = *parsed;
    if (hex) {
        // Hexadecimal spans the 32 bits: "$FFFFFFFF" is -1.
        if (magnitude > UINT32_MAX) return std::nullopt;
        uint32_t bits = static_cast<uint32_t>(magnitude);
        // "-$1": 0 - 1 wraps to 0xFFFFFFFF, which is -1.
        if (negative) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    // A minus sign allows one more: -2147483648 fits, 2147483648 does not.
    if (magnitude > (negative ? uint64_t{1} << 31 : uint64_t{INT_MAX})) return std::nullopt;
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return static_cast<int>(value);
}

}  // namespace kep
