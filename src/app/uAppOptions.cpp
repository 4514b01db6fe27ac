/*
 * Turns the desktop client's arguments into a TAppOptions in one pass that ends at the first bad
 * one. A failure yields nullopt and puts its reason, followed by the usage text, in the caller's
 * message; success leaves message untouched. Help and version are only recorded here, and the
 * caller prints their texts.
 */
#include "app/uAppOptions.h"

#include "storage/uUserProfile.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kep::app {

std::optional<TAppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                           std::string& message) {
    TAppOptions options;
    const std::array<std::pair<std::string, std::string TAppOptions::*>, 3> addresses = {{
        {"--server-list", &TAppOptions::ServerListUrl},
        {"--web-host", &TAppOptions::WebHost},
        {"--web-site", &TAppOptions::WebSite},
    }};
    auto fail = [&message](const std::string& text) {
        message = "zumvo: " + text + "\n" + UsageText();
        return std::nullopt;
    };
    // Index 0 is the program's own name. The scan goes on after --help, so a wrong option later
    // still fails the whole line.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            options.Help = true;
            continue;
        }
        if (a == "--version") {
            options.Version = true;
            continue;
        }
        bool known = false;
        for (const auto& [name, field] : addresses) {
            // The "=" is part of the match: "--web-hosts" fits neither form and ends as an unknown
            // option.
            if (a != name && !a.starts_with(name + "=")) continue;
            known = true;
            std::string url;
            if (a == name) {
                if (i + 1 >= args.size()) return fail(name + " needs an address");
                // Steps past the value so the loop doesn't read it as an argument; whatever
                // follows is taken, even another option's name.
                url = args[++i];
            } else {
                // For "--web-host=X" the name has 10 characters, so the value starts at 11;
                // "--web-host=" gives an empty one, refused below.
                url = a.substr(name.size() + 1);
            }
            if (url.empty()) return fail(name + " needs an address");
            // The same rule the settings store applies to these keys.
            if (!TUserProfile::IsWebAddress(url))
                return fail(name + " needs an http:// or https:// address, not " + url);
            // An option given twice keeps its last address.
            options.*field = url;
        }
        if (!known && a.starts_with("--")) return fail("unknown option " + a);
        // Anything else is Qt's (-platform offscreen, -style ...).
    }
    return options;
}

std::string UsageText() {
    return "Usage: zumvo [--server-list URL] [--web-host URL] [--web-site URL] [--help] "
           "[--version]\n"
           "  --server-list URL  read the game servers from URL for this run (not stored)\n"
           "  --web-host URL     upload the profile photo to URL for this run (not stored)\n"
           "  --web-site URL     the service's site, linked from the About box and the update\n"
           "                     notice, for this run (not stored)\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "Settings are kept in kep.ini in the store folder (~/.local/share/Kep/ by default).\n"
           "On a platform without a screen (QT_QPA_PLATFORM=offscreen or minimal) message\n"
           "boxes are written to standard error and answered No.\n";
}

std::string VersionText() { return "zumvo 1.5\n"; }

}  // namespace kep::app
