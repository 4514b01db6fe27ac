#include "engine/uTextWords.h"

namespace kep {

std::string ExtractWord(std::string& text, std::string_view separators) {
    const std::size_t start = text.find_first_not_of(separators);
    if (start == std::string::npos) {
        text.clear();
        return std::string();
    }
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    const std::size_t rest = text.find_first_not_of(separators, end);
    text.erase(0, rest == std::string::npos ? text.size() : rest);
    return word;
}

std::string TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace kep
