#pragma once
// The command line of zumvo-server and the settings it produces.
#include "server/uAccounts.h"
#include "server/uGameServer.h"
#include "server/uLog.h"
#include "server/uHttpLimits.h"
#include "server/uPasswordGuard.h"
#include "server/uPhotoStore.h"
#include "server/uServerCore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kep::server {

struct TServerOptions {
    std::string Bind = "127.0.0.1";
    int GamePort = 7080;
    int WebPort = 7081;
    std::string PublicHost;  // empty: the bind address (127.0.0.1 for a wildcard bind)
    std::string DataDir;  // empty: $XDG_DATA_HOME/zumvo-server
    std::string PicturesDir;  // empty: DATA/pictures
    int Bots = 0;
    bool Fast = false;
    TCoreConfig Core;
    TNetLimits Net;
    THttpLimits Web;
    TPasswordGuardLimits Passwords;
    TPhotoLimits Photos;
    int RegistrationsPerAddress = 5;  // web site registrations per minute from one address
    int RegistrationsAll = 30;  // and from all addresses together
    THashCost HashCost = THashCost::Interactive;
    TLogLevel LogLevel = TLogLevel::Info;
};

enum class TCommandMode { Serve, Help, UserAdd, UserUnban };

struct TCommandLine {
    TCommandMode Mode = TCommandMode::Serve;
    TServerOptions Options;
    std::string UserName;  // for the user commands
    bool Admin = false;
};

// Throws Exception with a text naming the bad option.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();
// $XDG_DATA_HOME/zumvo-server, or ~/.local/share/zumvo-server.
std::string DefaultDataDir();
// The machine's first IPv4 address that is not a loopback one, or empty.
std::string FirstNonLoopbackAddress();
// The host the server list and the picture addresses name: --public-host when given;
// for a bind to every address (0.0.0.0 or ::) the machine's first non-loopback address
// (the clients speak IPv4), 127.0.0.1 when it has none; else the bind address.
std::string ChoosePublicHost(const std::string& bind, const std::string& publicHost,
                             const std::string& firstAddress);
// Creates the data folder when missing and keeps it private to its owner (0700): it holds
// the password hashes and the players' photos.
void PrepareDataDir(const std::string& dir);

}  // namespace kep::server
