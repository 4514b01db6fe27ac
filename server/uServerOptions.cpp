/*
 * Turns the command line into a TCommandLine with a mode, user fields and server options, and
 * supplies the help text for it. Parsing reads the arguments once from left to right and throws at
 * the first fault, so a caller gets a full result or none. Game timings are settled after the
 * loop, which lets --fast and the single timing options come in any order. The other functions
 * cover the surroundings of a start: the default data folder, its permissions, and the host name
 * to publish, for which an address found on the network interfaces can be passed in.
 */
#include "server/uServerOptions.h"

#include "platform/uImages.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>
#include <cstdlib>
#include <filesystem>

namespace kep::server {

namespace {

// Both bounds are inclusive, and the option name is used only in the error text.
int Number(const std::string& option, const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "80x". Empty text, a leading space or plus sign, and values too large for int are refused as
    // well.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw Exception(option + " needs a number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable usable, the path starts
// at the current directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/zumvo-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/zumvo-server";
}

// Looks at IPv4 only and takes the first match in the system's order. The result is empty when the
// query fails or no interface fits.
std::string FirstNonLoopbackAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (const ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // The null test must come first, since an interface may be listed without an address and
        // the family is read through that pointer.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) ||
            !(a->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {0};
        sockaddr_in in{};
        // Copying into a real sockaddr_in avoids reading the generic address through a pointer of
        // another type.
        std::memcpy(&in, a->ifa_addr, sizeof in);
        if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) found = text;
    }
    // The list belongs to the caller of getifaddrs and must be freed; found holds its own copy of
    // the text by now.
    freeifaddrs(list);
    return found;
}

// An explicit host wins. A wildcard bind names no machine a client could connect to, so the first
// address replaces it, or loopback if there is none.
std::string ChoosePublicHost(const std::string& bind, const std::string& publicHost,
                             const std::string& firstAddress) {
    if (!publicHost.empty()) return publicHost;
    if (bind == "0.0.0.0" || bind == "::") return firstAddress.empty() ? "127.0.0.1" : firstAddress;
    return bind;
}

// Missing parents are created too, but only the last folder gets its permissions set. They are
// replaced, not added to, so an existing folder also ends up open to its owner alone. Either call
// throws on failure.
void PrepareDataDir(const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

// The names, ranges and defaults here are plain text, tied to nothing in the parser: a changed
// option has to be changed here by hand too.
std::string HelpText() {
    return R"(zumvo-server: the game service for local play and tests.

Usage:
  zumvo-server [options]                       run the service
  zumvo-server user add NAME [--admin] [--data DIR]
                                               add a member; the password is read
                                               from standard input (4 to 16 characters)
  zumvo-server user unban NAME [--data DIR]    lift a server ban

Options:
  --bind ADDR          address to listen on (default 127.0.0.1)
  --game-port N        port of the game server (default 7080; 0 picks a free one)
  --web-port N         port of the web side (default 7081; 0 picks a free one)
  --public-host HOST   host written into hostsa.txt and picture addresses
                       (default: the bind address)
  --data DIR           data folder (default $XDG_DATA_HOME/zumvo-server)
  --pictures DIR       the host's own round pictures (PNG, JPEG, GIF, BMP; read again
                       when the folder changes); default: drawn ones in DATA/pictures
  --bots N             bot players in the open rooms (default 0)
  --fast               short game states (1-2 s each, 3 rounds), for trying out and tests
  --rounds N           rounds per game (default 5, fast 3)
  --prepare-ms N  --picture-ms N  --voting-ms N  --captions-ms N  --ending-ms N
                       length of each game state in milliseconds
  --motd TEXT          staff message the client shows after logon
  --max-connections N  connections at once (default 500)
  --max-per-address N  connections at once from one address (default 16)
  --logon-timeout S    seconds a connection may take to log on (default 10)
  --password-threads N password checks at once (default 2)
  --password-queue N   password checks waiting or running before more are refused
                       (default 32)
  --web-threads N      web requests served at once (default 16)
  --web-per-address N  web requests in progress from one address (default 4)
  --web-deadline S     seconds one web request may take as a whole (default 20)
  --web-waiting N      web requests whose headers are still coming, from all addresses
                       together (default 256; past it the oldest are dropped)
  --web-head-deadline S  seconds a web request's line and headers may take (default 5)
  --registrations N    web site registrations per minute from one address (default 5)
  --registrations-all N  the same from all addresses together (default 30)
  --photo-pixels N     pixels an uploaded photo may have (default 4194304, 2048 x 2048)
  --idle-timeout S     seconds without a command before a user is dropped (default 1800)
  --rate N             commands per second one connection may send (default 20)
  --seed N             fixed seed for pictures, bots and caption order
  --verbose, --quiet   more or less logging on standard error
  --help               this text

On start it prints the ports it bound, e.g.
  zumvo-server: game 127.0.0.1:7080 web 127.0.0.1:7081
)";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine line;
    TServerOptions& o = line.Options;
    std::size_t i = 0;
    if (!args.empty() && args[0] == "user") {
        if (args.size() < 3) throw Exception("user needs a subcommand and a name: user add NAME");
        if (args[1] == "add")
            line.Mode = TCommandMode::UserAdd;
        else if (args[1] == "unban")
            line.Mode = TCommandMode::UserUnban;
        else
            throw Exception("unknown user subcommand \"" + args[1] + "\"; use add or unban");
        line.UserName = args[2];
        // In "user add NAME --admin" the first three arguments are used up, so options start at
        // index 3.
        i = 3;
    }
    bool rounds = false;
    // -1 means the option was not given. Zero cannot serve for that, because it is a legal length
    // for the prepare, captions and ending states.
    int prepare = -1, picture = -1, voting = -1, captions = -1, ending = -1;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, and the loop's own step then passes it, so an option may call
        // this only once. The value is taken as it stands: "--motd --fast" sets the message to
        // "--fast". The reference a still names the option afterwards.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw Exception(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option after --help still throws.
            line.Mode = TCommandMode::Help;
        } else if (a == "--admin" && line.Mode == TCommandMode::UserAdd) {
            line.Admin = true;
        } else if (a == "--data") {
            o.DataDir = value();
        } else if (line.Mode == TCommandMode::UserAdd || line.Mode == TCommandMode::UserUnban) {
            // The place of this branch in the chain matters: options tested above it work with the
            // user commands, those below it are for running the service. --admin with unban also
            // ends up here.
            throw Exception("unknown option for user: \"" + a + "\"");
        } else if (a == "--bind") {
            o.Bind = value();
        } else if (a == "--game-port") {
            o.GamePort = Number(a, value(), 0, 65535);
        } else if (a == "--web-port") {
            o.WebPort = Number(a, value(), 0, 65535);
        } else if (a == "--public-host") {
            o.PublicHost = value();
        } else if (a == "--pictures") {
            o.PicturesDir = value();
        } else if (a == "--bots") {
            o.Bots = Number(a, value(), 0, 200);
        } else if (a == "--fast") {
            o.Fast = true;
        } else if (a == "--rounds") {
            o.Core.Timings.RoundsPerGame = Number(a, value(), 1, 50);
            // Remembers that the count was asked for, since --fast replaces all the timings later.
            rounds = true;
        } else if (a == "--prepare-ms") {
            prepare = Number(a, value(), 0, 3600000);
        } else if (a == "--picture-ms") {
            picture = Number(a, value(), 100, 3600000);
        } else if (a == "--voting-ms") {
            voting = Number(a, value(), 100, 3600000);
        } else if (a == "--captions-ms") {
            captions = Number(a, value(), 0, 3600000);
        } else if (a == "--ending-ms") {
            ending = Number(a, value(), 0, 3600000);
        } else if (a == "--motd") {
            o.Core.StaffMessage = value();
        } else if (a == "--max-connections") {
            o.Net.MaxConnections = Number(a, value(), 1, 100000);
        } else if (a == "--max-per-address") {
            o.Net.MaxPerAddress = Number(a, value(), 1, 100000);
        } else if (a == "--logon-timeout") {
            o.Core.LogonTimeoutMs = int64_t{Number(a, value(), 1, 3600)} * 1000;
        } else if (a == "--password-threads") {
            o.Net.WorkThreads = Number(a, value(), 1, 64);
        } else if (a == "--password-queue") {
            o.Net.MaxQueuedWork = Number(a, value(), 1, 100000);
        } else if (a == "--web-threads") {
            o.Web.Threads = Number(a, value(), 2, 1024);
        } else if (a == "--web-per-address") {
            o.Web.MaxPerAddress = Number(a, value(), 1, 1024);
        } else if (a == "--web-deadline") {
            // The product fits a plain int: at most 3600 * 1000 = 3,600,000 ms.
            o.Web.RequestDeadlineMs = Number(a, value(), 1, 3600) * 1000;
        } else if (a == "--web-waiting") {
            o.Web.MaxWaiting = Number(a, value(), 1, 100000);
        } else if (a == "--web-head-deadline") {
            o.Web.HeadDeadlineMs = Number(a, value(), 1, 3600) * 1000;
        } else if (a == "--registrations") {
            o.RegistrationsPerAddress = Number(a, value(), 1, 100000);
        } else if (a == "--registrations-all") {
            o.RegistrationsAll = Number(a, value(), 1, 1000000);
        } else if (a == "--photo-pixels") {
            // The upper limit is a quarter of the largest square's pixels, which is a square of
            // half that side.
            o.Photos.MaxPixels = Number(a, value(), 1, kMaxPictureSide * kMaxPictureSide / 4);
        } else if (a == "--idle-timeout") {
            // The limit is seven days: 604,800 seconds, or 604,800,000 ms.
            o.Core.IdleTimeoutMs = int64_t{Number(a, value(), 1, 86400 * 7)} * 1000;
        } else if (a == "--rate") {
            o.Net.Connection.CommandsPerSecond = Number(a, value(), 1, 100000);
            // The burst follows the rate, so --rate 20 allows 60. Without --rate, both keep their
            // defaults.
            o.Net.Connection.Burst = o.Net.Connection.CommandsPerSecond * 3;
        } else if (a == "--seed") {
            // The upper limit is the largest 32-bit int, as Number returns int. Zero is refused.
            o.Core.Seed = static_cast<uint32_t>(Number(a, value(), 1, 2147483647));
        } else if (a == "--verbose") {
            o.LogLevel = TLogLevel::Debug;
        } else if (a == "--quiet") {
            // --verbose and --quiet set the same field, so the later one wins.
            o.LogLevel = TLogLevel::Warning;
        } else {
            throw Exception("unknown option \"" + a + "\"; see --help");
        }
    }
    if (o.Fast) {
        // Fast() overwrites the whole structure, so the round count is saved first. "--rounds 7
        // --fast" plays 7 rounds; without --rounds the saved default is dropped and the fast count
        // stands.
        const int keep = o.Core.Timings.RoundsPerGame;
        o.Core.Timings = TGameTimings::Fast();
        if (rounds) o.Core.Timings.RoundsPerGame = keep;
        o.Net.TickMs = 50;
    }
    // Applied last, so a length given by hand beats the fast one: "--voting-ms 3000 --fast" votes
    // for 3000 ms and keeps the other states fast.
    if (prepare >= 0) o.Core.Timings.PrepareMs = prepare;
    if (picture >= 0) o.Core.Timings.PictureMs = picture;
    if (voting >= 0) o.Core.Timings.VotingMs = voting;
    if (captions >= 0) o.Core.Timings.CaptionsMs = captions;
    if (ending >= 0) o.Core.Timings.EndingMs = ending;
    return line;
}

}  // namespace kep::server
