#pragma once
// Rules for the names and texts that users choose, and for file names that come from outside.
// Names compare without regard to ASCII case (LowerAscii and SameText of platform/uText.h).
#include <cstddef>
#include <string>
#include <string_view>

namespace kep::server {

constexpr std::size_t kMaxUserName = 20;  // the user name slot of every record
constexpr std::size_t kMaxPassword = 16;  // the password slot of the logon request
constexpr std::size_t kMinPassword = 4;

// Empty when the name may be used; otherwise the reason, ready to show. Names hold letters,
// digits, '_', '-' and '.', so that the chat's space-separated commands can name them.
std::string NameProblem(std::string_view name);
// Empty when the password may be used: 4 to 16 characters the client can send.
std::string PasswordProblem(std::string_view password);

// A bare file name from outside: letters, digits, '_', '-', '.', not starting with a dot,
// no "..", at most 128 characters. Nothing that could leave a folder.
bool IsSafeFileName(std::string_view name);

// Control characters (C0, DEL and C1) become spaces: a line of chat stays one line, and
// nothing in it can steer a terminal.
std::string CleanLine(std::string_view text);

}  // namespace kep::server
