#pragma once
// The text helpers of every layer. They work on bytes: only the ASCII letters have a case,
// and every other byte (UTF-8 and code page text alike) passes through unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kep {

// ---- Trimming. Each drops its own set of bytes at both ends; the result views into text.

// Every byte of 32 or less (the space and all control characters): what a typed or
// stored word, a name or a number loses around it.
std::string_view TrimControls(std::string_view text);
// TrimControls and DEL (127) too: the names of the entries in a resource pack.
std::string_view TrimControlsAndDelete(std::string_view text);
// The C white space " \t\n\v\f\r": the spacing around an ini line's names and values.
std::string_view TrimWhiteSpace(std::string_view text);
// Spaces and tabs only: other control characters are kept, so that a check after the
// trim still sees them (registry value names, user names at logon).
std::string_view TrimSpaceTab(std::string_view text);

// ---- Case. ASCII letters only.
char LowerAsciiChar(char c);
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
// Equal when the ASCII letters are folded to lower case.
bool SameText(std::string_view a, std::string_view b);
// Byte order of the texts with the ASCII letters folded to lower case.
bool LessText(std::string_view a, std::string_view b);

// ---- Integers with the ini file's rules.

// Blanks around are fine; an optional sign, then decimal digits or hexadecimal after "$"
// or "0x". Hexadecimal spans the 32 bits ("$FFFFFFFF" is -1); decimal must fit an int.
// nullopt for anything else.
std::optional<int> IniStrToInt(std::string_view text);
// Decimal, or hexadecimal after "$" or "0x"; no sign, no blanks, the whole 64 bits.
std::optional<uint64_t> IniStrToUInt64(std::string_view text);

}  // namespace kep
