#pragma once
// Small text helpers of the chat language and the stored name lists. Case folding comes
// from the platform's text helpers (LowerAscii, UpperAscii).
#include "platform/uText.h"

#include <string>
#include <string_view>

namespace kep {

// Removes leading separators, takes the characters up to the next separator, removes them
// and the separators after them, and returns the taken characters; text keeps the rest.
std::string ExtractWord(std::string& text, std::string_view separators);

// A copy without leading and trailing characters whose code is 32 or less (TrimControls).
inline std::string TrimBlanks(std::string_view text) { return std::string(TrimControls(text)); }

}  // namespace kep
