#pragma once
#include <optional>
#include <string>

namespace kep::cli {

// Asks on the terminal without echo; without a terminal, takes the first line of standard
// input (byte by byte, so nothing after it is swallowed). nullopt at end of input.
std::optional<std::string> ReadPassword(const std::string& prompt);

}  // namespace kep::cli
