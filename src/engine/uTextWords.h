#pragma once
// Small text helpers of the chat language and the stored name lists.
#include <string>
#include <string_view>

namespace kep {

// Removes leading separators, takes the characters up to the next separator, removes them
// and the separators after them, and returns the taken characters; text keeps the rest.
std::string ExtractWord(std::string& text, std::string_view separators);

// Without leading and trailing characters whose code is 32 or less.
std::string TrimBlanks(std::string_view text);

// ASCII letters lowered or raised; other bytes (UTF-8 included) stay as they are.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

} // namespace kep
