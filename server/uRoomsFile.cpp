/*
 * Turns the text of the rooms file into checked room settings and back again. Loading writes the
 * default rooms when the file is missing, then reads the file back through the same parser as a
 * hand-edited one. Parsing goes line by line: a section line starts a room and the key lines after
 * it fill that room in. The first mistake ends the parse with an ERoomsFile, so a caller gets a
 * complete list or none at all.
 */
#include "server/uRoomsFile.h"

#include "platform/uText.h"
#include "protocol/uKepRecords.h"
#include "server/uSafeFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace kep::server {

namespace {

// Numbers and yes/no values may be followed by a comment ("12   # at most"); names and
// descriptions keep the whole rest of the line, since they may hold '#' themselves.
std::string WithoutComment(const std::string& value) {
    // The part before the mark is trimmed again, since ParseNumber and ParseFlag accept no
    // trailing spaces.
    const auto mark = value.find_first_of("#;");
    return mark == std::string::npos
               ? value
               : std::string(TrimWhiteSpace(std::string_view(value).substr(0, mark)));
}

// Being noreturn lets ParseFlag end with a call to this instead of a return value.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw ERoomsFile("rooms file, line " + std::to_string(line) + ": " + what);
}

// Both bounds are allowed values. from_chars stops at the first character that doesn't fit, so
// comparing end with the end of the text is what refuses "12x". Empty text, a leading '+' and
// numbers too large for int32_t are refused as well.
int32_t ParseNumber(const std::string& text, int line, int32_t low, int32_t high) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        Fail(line, "\"" + text + "\" is not a number from " + std::to_string(low) + " to " +
                       std::to_string(high));
    return value;
}

bool ParseFlag(const std::string& text, int line) {
    const std::string v = LowerAscii(text);
    if (v == "yes" || v == "1" || v == "true" || v == "on") return true;
    if (v == "no" || v == "0" || v == "false" || v == "off") return false;
    Fail(line, "\"" + text + "\" is neither yes nor no");
}

void CheckRoom(const TRoomConfig& room, int line) {
    if (room.Name.empty()) Fail(line, "room " + std::to_string(room.Id) + " has no name");
    if (room.Name.size() > 64) Fail(line, "room names may be at most 64 characters long");
    if (room.Description.size() > 240)
        Fail(line, "descriptions may be at most 240 characters long");
}

}  // namespace

// The values follow the field order of TRoomConfig, ending with MaxUsers, MembersOnly and Clean.
// Swapping the two flags in the struct would still compile and change what these rooms mean.
std::vector<TRoomConfig> DefaultRooms() {
    return {
        {1, "Sunny Side", "Open to all and kept clean: bright pictures, friendly captions.", 12,
         false, true},
        {2, "Back Alley", "Open to all, anything goes. Captions with an edge.", 12, false, false},
        {3, "Members Lounge", "For members only, kept clean. Settle in for a long game.", 10, true,
         true},
        {4, "Night Owls", "For members only, anything goes, up late.", 10, true, false},
        {5, "Quick Draw", "Open to all and clean, small and fast.", 6, false, true},
    };
}

std::vector<TRoomConfig> ParseRooms(const std::string& text) {
    std::vector<TRoomConfig> rooms;
    std::set<int32_t> ids;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // The line of the current section header. CheckRoom runs after the room's keys have been read,
    // so its errors point here and not at the line reached by then.
    int roomLine = 0;
    while (std::getline(in, raw)) {
        ++line;
        const std::string l(TrimWhiteSpace(raw));
        if (l.empty() || l[0] == '#' || l[0] == ';') continue;
        if (l.front() == '[') {
            // A lone "[" fails here, so the text has at least two characters when size() - 2 is
            // taken below. A comment after the bracket is refused too, because the line must end
            // in ']'.
            if (l.back() != ']') Fail(line, "a section needs a closing ']'");
            // Keys may come in any order, so a room can be checked only once the next section
            // begins. The last room is checked after the loop.
            if (!rooms.empty()) CheckRoom(rooms.back(), roomLine);
            TRoomConfig room;
            // "[ 7 ]" gives 7, and "[]" fails as an empty number. The range starts at 1 because 0
            // is the lobby.
            room.Id = ParseNumber(
                std::string(TrimWhiteSpace(std::string_view(l).substr(1, l.size() - 2))), line, 1,
                1000000);
            if (!ids.insert(room.Id).second)
                Fail(line, "room " + std::to_string(room.Id) + " is listed twice");
            rooms.push_back(room);
            roomLine = line;
            continue;
        }
        // The first '=' splits the line, so "name = a = b" gives the name "a = b". A key repeated
        // within a room overwrites the earlier value.
        const auto eq = l.find('=');
        if (eq == std::string::npos) Fail(line, "expected \"key = value\"");
        if (rooms.empty()) Fail(line, "a key before the first [room id]");
        const std::string key = LowerAscii(TrimWhiteSpace(std::string_view(l).substr(0, eq)));
        const std::string value(TrimWhiteSpace(std::string_view(l).substr(eq + 1)));
        TRoomConfig& room = rooms.back();
        if (key == "name")
            room.Name = value;
        else if (key == "description")
            room.Description = value;
        else if (key == "max_users")
            room.MaxUsers = ParseNumber(WithoutComment(value), line, 2, 1000);
        else if (key == "members_only")
            room.MembersOnly = ParseFlag(WithoutComment(value), line);
        else if (key == "clean")
            room.Clean = ParseFlag(WithoutComment(value), line);
        else
            Fail(line, "unknown key \"" + key + "\"");
    }
    if (!rooms.empty()) CheckRoom(rooms.back(), roomLine);
    if (rooms.empty()) throw ERoomsFile("rooms file: no rooms");
    if (rooms.size() > TRoomsList::kMaxRooms)
        throw ERoomsFile("rooms file: " + std::to_string(rooms.size()) +
                         " rooms, but a rooms list carries at most " +
                         std::to_string(TRoomsList::kMaxRooms));
    return rooms;
}

// Writes the form that ParseRooms reads, and its heading lines are skipped there as comments.
std::string FormatRooms(const std::vector<TRoomConfig>& rooms) {
    std::ostringstream out;
    out << "# Rooms of zumvo-server. Each section is a room id; the lobby (0) is built in.\n"
           "# Keys: name, description, max_users (2..1000), members_only (yes/no),\n"
           "# clean (yes/no: rude words are masked).\n";
    for (const TRoomConfig& room : rooms) {
        out << "\n[" << room.Id << "]\n"
            << "name = " << room.Name << "\n"
            << "description = " << room.Description << "\n"
            << "max_users = " << room.MaxUsers << "\n"
            << "members_only = " << (room.MembersOnly ? "yes" : "no") << "\n"
            << "clean = " << (room.Clean ? "yes" : "no") << "\n";
    }
    return out.str();
}

std::vector<TRoomConfig> LoadOrCreateRoomsFile(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        try {
            // A failed write is rethrown as ERoomsFile, so callers can treat it like a mistake in
            // the file.
            WriteFileSafely(path, FormatRooms(DefaultRooms()), 0644);
        } catch (const ESafeFile& e) {
            throw ERoomsFile("cannot write the rooms file \"" + path + "\": " + e.what());
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ERoomsFile("cannot read the rooms file \"" + path + "\"");
    std::ostringstream text;
    // A file that exists but is empty is not filled with defaults: ParseRooms refuses it with "no
    // rooms".
    text << in.rdbuf();
    return ParseRooms(text.str());
}

}  // namespace kep::server
