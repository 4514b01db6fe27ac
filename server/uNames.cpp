/*
 * Checks user names, passwords and file names, and cleans lines of text, all without shared state.
 * The two Problem functions return the first reason that applies, or an empty string; user names
 * and file names share one ASCII character set.
 */
#include "server/uNames.h"

#include "platform/uCodePage.h"
#include "platform/uText.h"

#include <array>

namespace kep::server {

namespace {

// Explicit ASCII ranges rather than isalnum: no locale matters, and the bytes of a multi-byte
// UTF-8 character fail.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Names the client gives a meaning of its own (senders of local and server lines).
constexpr std::array<std::string_view, 7> kReservedNames = {"self",    "server", "kep", "parser",
                                                            "whereis", "ip",     "none"};

}  // namespace

std::string NameProblem(std::string_view name) {
    if (name.empty()) return "Please give a user name";
    if (name.size() > kMaxUserName)
        return "User names may be at most " + std::to_string(kMaxUserName) + " characters long";
    bool letterOrDigit = false;
    for (char c : name) {
        if (!IsNameChar(c)) return "User names may hold only letters, digits, '_', '-' and '.'";
        letterOrDigit = letterOrDigit || (c != '_' && c != '-' && c != '.');
    }
    // "." and ".." would also mean other things in the players' page addresses.
    if (!letterOrDigit) return "User names must hold at least one letter or digit";
    // The reserved list is in lower case, so "KEP" and "Kep" are caught as well.
    const std::string lower = LowerAscii(name);
    for (std::string_view reserved : kReservedNames)
        if (lower == reserved) return "The name \"" + std::string(name) + "\" is reserved";
    return {};
}

std::string PasswordProblem(std::string_view password) {
    // Lengths count CP1252 bytes, one per character: four "é" are 8 bytes in UTF-8 but 4 here,
    // enough for the minimum. A character CP1252 lacks does not survive the way there and back, so
    // the comparison refuses it.
    const std::string bytes = Utf8ToCp1252(password);
    if (Cp1252ToUtf8(bytes) != password)
        return "The password holds characters the client cannot send";
    if (bytes.size() > kMaxPassword)
        return "Passwords may be at most " + std::to_string(kMaxPassword) +
               " characters long: the client sends no more";
    if (bytes.size() < kMinPassword)
        return "Passwords must be at least " + std::to_string(kMinPassword) + " characters long";
    return {};
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    // Refuses "a..b" too; slashes and backslashes fail IsNameChar below.
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (!IsNameChar(c)) return false;
    return true;
}

std::string CleanLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls (U+0080..U+009F, 0xC2 0x80..0x9F in UTF-8) steer terminals as C0 does.
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        // Skips the second byte, so the pair becomes one space: 61 C2 85 62 gives "a b". C2 A9 is
        // no control, and both its bytes are copied.
        if (c1) ++i;
        out += c < 0x20 || c == 0x7f || c1 ? ' ' : text[i];
    }
    return out;
}

}  // namespace kep::server
