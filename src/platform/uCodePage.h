#pragma once
// Windows-1252, the 8-bit code page of protocol strings, and UTF-8 used everywhere else.
// Only the short-string and text-field readers and writers convert.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

// At most maxChars characters of the UTF-8 text as Windows-1252 bytes; characters the
// code page lacks, and bytes that are not valid UTF-8, become '?'. A cut never splits a
// character, since each character becomes exactly one byte.
std::string Utf8ToCp1252(std::string_view utf8, std::size_t maxChars = std::string::npos);

// Windows-1252 bytes as UTF-8; the five bytes the code page leaves undefined map to the
// C1 control of the same number, as Windows does.
std::string Cp1252ToUtf8(std::string_view cp1252);

// The characters of the UTF-8 text that Windows-1252 lacks, each once, in the order they
// first appear (as UTF-8); empty when the whole text can be sent as it stands.
std::vector<std::string> CharactersNotInCp1252(std::string_view utf8);

}  // namespace kep
