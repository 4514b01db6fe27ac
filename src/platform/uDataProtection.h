#pragma once
// Per-user protection of stored secrets (passwords in the settings file): an authenticated
// secret box under a random key only this user can read, the key file
// KepConfigFolder() + "user.key" (32 bytes, mode 0600, made on first use). The protected
// text is the hexadecimal form of the nonce followed by the cipher text.
#include <optional>
#include <string>
#include <string_view>

namespace kep {

// Throws Exception when the crypto library cannot start, or the key file cannot be made
// or read. A key file of the wrong size is an error and is left as it is: replacing it
// would lose every secret protected with it.
std::string ProtectText(const std::string& plain);

// The plain text, or nullopt when the text is not a protected text of this user (not in
// the protected form, damaged, made with another key, or no key file yet). Throws
// Exception when the key file exists but cannot be read or has the wrong size.
std::optional<std::string> UnprotectText(const std::string& hex);

// Whether the text has the shape of a protected text (hexadecimal, long enough for the
// nonce and the authentication tag), whether or not it unprotects.
bool LooksProtected(std::string_view text);

// The key file in use. SetKeyFileName points it elsewhere; an empty name goes back to
// the default, which follows XDG_CONFIG_HOME at every call.
std::string KeyFileName();
void SetKeyFileName(std::string fileName);

}  // namespace kep
