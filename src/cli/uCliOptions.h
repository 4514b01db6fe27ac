#pragma once
// The terminal client's command line. No password here: it comes from the settings store or
// a prompt.
#include <optional>
#include <string>

namespace kep::cli {

struct TCliOptions {
    bool Guest = false;
    bool Plain = false;
    bool NoPictures = false;
    bool Sound = false;
    std::string UserName;  // empty: the store's
    std::string ServerListUrl;  // empty: the store's [SERVICE] server_list_url
};

// Parsed options, or nullopt after printing the usage or an error to err (exitCode says
// which: 0 for --help, 1 for a mistake).
std::optional<TCliOptions> ParseOptions(int argc, char** argv, std::string& message, int& exitCode);

std::string UsageText();

}  // namespace kep::cli
