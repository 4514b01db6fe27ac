/*
 * Takes words off the front of a string, one for each call, until an empty result shows that none
 * is left.
 */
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
    // Separators after the word go too: " ab, cd" split at spaces and commas returns "ab" and
    // leaves "cd".
    const std::size_t rest = text.find_first_not_of(separators, end);
    text.erase(0, rest == std::string::npos ? text.size() : rest);
    return word;
}

}  // namespace kep
