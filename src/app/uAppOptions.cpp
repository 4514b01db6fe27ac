/*
 * Reads the command line in one pass and supplies the usage and version texts. A wrong line gives
 * nullopt and a message that ends with the usage text; a right one leaves message alone. Parsing
 * goes on after --help, so "--help --bogus" still fails.
 */
#include "app/uAppOptions.h"

namespace kep::app {

std::optional<TAppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& message) {
    TAppOptions options;
    // Starts at 1 because args[0] is the program's own name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            options.Help = true;
        } else if (a == "--version") {
            options.Version = true;
        } else if (a == "--server-list" || a.starts_with("--server-list=")) {
            std::string url;
            if (a == "--server-list") {
                if (i + 1 >= args.size()) {
                    message = "zumvo: --server-list needs an address\n" + UsageText();
                    return std::nullopt;
                }
                // Takes the next argument and steps over it, so the loop does not judge the URL as
                // an option.
                url = args[++i];
            } else {
                url = a.substr(std::string("--server-list=").size());
            }
            // Catches both "--server-list=" and an empty next argument; an empty ServerListUrl
            // would mean that the stored address applies.
            if (url.empty()) {
                message = "zumvo: --server-list needs an address\n" + UsageText();
                return std::nullopt;
            }
            options.ServerListUrl = url;
        } else if (a.starts_with("--")) {
            message = "zumvo: unknown option " + a + "\n" + UsageText();
            return std::nullopt;
        }
        // Anything else is Qt's (-platform offscreen, -style ...).
    }
    return options;
}

std::string UsageText() {
    return "Usage: zumvo [--server-list URL] [--help] [--version]\n"
           "  --server-list URL  read the game servers from URL for this run (not stored)\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "Settings are kept in kep.ini in the store folder (~/.local/share/Kep/ by default).\n"
           "On a platform without a screen (QT_QPA_PLATFORM=offscreen or minimal) message\n"
           "boxes are written to standard error and answered No.\n";
}

std::string VersionText() { return "zumvo 1.5\n"; }

} // namespace kep::app
