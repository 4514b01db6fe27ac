#pragma once
// The service's web site: the home page (the game, the rooms and who plays in them now,
// the top players), the registration form and a page per player. Plain HTML and CSS; every
// text from players or the database is escaped.
#include "server/uAccounts.h"

#include <string>
#include <string_view>
#include <vector>

namespace kep::server {

// What the home page shows of the game thread's state, copied there once a second.
struct TSiteRoom {
    int32_t Id = 0;
    std::string Name;
    std::string Description;
    bool MembersOnly = false;
    bool Clean = false;
    std::string State;  // the game state's word, empty while idle
    std::vector<std::string> Players;
};
struct TSiteSnapshot {
    std::vector<TSiteRoom> Rooms;
    std::size_t Online = 0;  // users logged on, bots included
};

std::string HtmlEscape(std::string_view text);
// A player's own text (full name, about) as HTML: escaped, line breaks as <br>, every other
// control character (C0, DEL, C1) shown as a visible \xHH.
std::string PlayerText(std::string_view text);
// A player name as a path piece: letters, digits and "_-." are kept, the rest %-escaped.
std::string PathEscape(std::string_view text);

std::string HomePage(const TSiteSnapshot& lobby, const std::vector<TMemberRecord>& top);
// message: shown above the form; error: it tells what was wrong. name: kept in the form.
std::string RegisterPage(const std::string& formToken, const std::string& message, bool error,
                         const std::string& name);
std::string RegisteredPage(const std::string& name);
std::string PlayerPage(const TMemberRecord& member, bool online);
std::string NotFoundPage(const std::string& what);

}  // namespace kep::server
