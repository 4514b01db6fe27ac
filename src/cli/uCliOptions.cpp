/*
 * Reads the command line from left to right into a TCliOptions and holds the usage text. Nothing
 * is printed here: help and error texts go back in message and the code in exitCode, and both are
 * left alone when parsing succeeds. The first mistake or --help ends the pass, so later arguments
 * are not looked at.
 */
#include "cli/uCliOptions.h"

#include <cstring>

namespace kep::cli {

std::string UsageText() {
    return "Usage: zumvo-cli [--guest] [--user NAME] [--server-list URL] [--plain] "
           "[--no-pictures]\n"
           "                 [--sound]\n"
           "\n"
           "Plays Wendle from a terminal. The password comes from the settings store when it is\n"
           "remembered there, otherwise it is asked for without echo.\n"
           "\n"
           "  --guest            log on as a guest\n"
           "  --user NAME        the user name (default: the last one used)\n"
           "  --server-list URL  where to find the game server, for this run only (default:\n"
           "                     [SERVICE] server_list_url in kep.ini of the settings store)\n"
           "  --plain            one line per event with a fixed prefix, for scripts; no line\n"
           "                     editing and no pictures\n"
           "  --no-pictures      the round's picture by its title only, not drawn\n"
           "  --sound            the game's sounds and your music playlist (off by default)\n"
           "  --help             this text\n"
           "\n"
           "Type :help once logged on for the client's own commands, /? for the chat commands.\n";
}

std::optional<TCliOptions> ParseOptions(int argc, char** argv, std::string& message,
                                        int& exitCode) {
    TCliOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it as
        // an option. For "--user ann" at i = 1 it returns "ann" with i = 2, and the loop goes on
        // at 3. At the end of the list it fills message and returns nullopt.
        const auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                message = std::string("zumvo-cli: ") + name + " needs a value\n" + UsageText();
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            message = UsageText();
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--guest") {
            options.Guest = true;
        } else if (arg == "--plain") {
            options.Plain = true;
        } else if (arg == "--no-pictures") {
            options.NoPictures = true;
        } else if (arg == "--sound") {
            options.Sound = true;
        } else if (arg == "--user") {
            auto v = value("--user");
            // The comma sets exitCode before nullopt is returned; message was filled by value.
            if (!v) return exitCode = 1, std::nullopt;
            options.UserName = *v;
        } else if (arg == "--server-list") {
            auto v = value("--server-list");
            if (!v) return exitCode = 1, std::nullopt;
            options.ServerListUrl = *v;
        } else if (arg == "--password" || arg.starts_with("--password=")) {
            // Both spellings are caught here because the branch for unknown options repeats the
            // argument in its message, and with "--password=" that would put the password on the
            // screen.
            message =
                "zumvo-cli: passwords are never taken from the command line; it is asked for, "
                "or taken from the settings store\n";
            exitCode = 1;
            return std::nullopt;
        } else {
            message = "zumvo-cli: unknown option " + arg + "\n" + UsageText();
            exitCode = 1;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace kep::cli
