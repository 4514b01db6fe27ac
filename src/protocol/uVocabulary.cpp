/*
 * Turns the protocol's small numbers into words and supplies the chat's help texts, all from
 * constant tables. The name lookups clear the top bit, check what is left against the table and
 * answer an empty view when it does not fit. Ranks go by index: RankIndexForTokens yields one and
 * RankAt turns it into an entry. No state is kept, so calls can come in any order.
 */
#include "protocol/uVocabulary.h"

#include "protocol/uKepTopBit.h"

namespace kep {

namespace {

// Two heading lines, then 17 pairs of command and description: 2 + 2 * 17 = 36. Add or remove
// lines in pairs and adjust the size, since a size too large would leave empty lines at the end.
constexpr std::array<std::string_view, 36> kHelpLines = {
    "Wendle - version 1.5",
    "Here the list of commands:",
    "/join RoomName",
    "Join to room RoomName.",
    "/part or /leave",
    "Leaves the current room.",
    "/msg UserName message",
    "Send private message to user UserName.",
    "/r message or /reply message",
    "Reply to last person who private messaged you.",
    "/me message",
    "Replaces \"/me\" with your user name and tells the room your message.",
    "/whois UserName",
    "Retrieve the UserName's info.",
    "/where or /whereis UserName",
    "Tells whether the user is online and in what room.",
    "/ignore [UserName]",
    "No longer receive private messages from a UserName.",
    "/ignoreoff [UserName]",
    "Can now receive private messages from a UserName.",
    "/kban UserName",
    "Kick and ban the UserName from the current room until you leave. (Members only).",
    "/unban UserName",
    "Unban the user from the room. (Members only).",
    "/away",
    "Go away from keyboard (If you are going afk, be sure to use this).",
    "/back",
    "Return from away (If you are returning from afk, be sure to use this).",
    "/buddy [UserName]",
    "Adds a user to your buddys list (members online).",
    "/buddyoff [UserName]",
    "Remove a user from your buddys list (members online).",
    "/clear",
    "Clears the chat text.",
    "/bye",
    "Exit from KEP.",
};

constexpr std::array<std::string_view, 9> kAdminHelpLines = {
    "/broadcast message",
    "/ip UserName",
    "/kick UserName",
    "/ban UserName",
    "/uptime",
    "/restart [time] [message]",
    "/shutdown [time] [message]",
    "/reboot [time] [message]",
    "/bootall",
};

}  // namespace

const std::array<std::string_view, 4> kRoomKindNames = {
    "Open House", "Members Only",  // publicity
    "Dirty", "Clean",  // cleanness
};

const std::array<std::string_view, 6> kGameStateNames = {
    "", "prepare", "picture", "voting", "captions", "ending",
};

// Thresholds must rise, because RankIndexForTokens takes the last one reached.
const std::array<TRank, 6> kRanks = {{
    {"N", "Newbie", 0},
    {"M", "Mortal", 20},
    {"HM", "High Mortal", 50},
    {"A", "Avatar", 500},
    {"HA", "High Avatar", 1000},
    {"HERO", "Hero!", 1500},
}};

std::string_view PublicityName(uint8_t publicity) {
    const unsigned index = WithoutTopBit(publicity);
    // Bounded by where the cleanness names begin, not by the table's size: 0x81 gives "Members
    // Only", while 2 gives an empty text instead of "Dirty".
    return index < kCleannessNamesAt ? kRoomKindNames[index] : std::string_view();
}

std::string_view CleannessName(uint8_t cleanness) {
    // 0x81 becomes 2 + 1 = 3, "Clean"; a value of 2 becomes 4 and falls outside the table.
    const std::size_t index = kCleannessNamesAt + WithoutTopBit(cleanness);
    return index < kRoomKindNames.size() ? kRoomKindNames[index] : std::string_view();
}

std::string_view GameStateName(uint8_t state) {
    const unsigned index = WithoutTopBit(state);
    return index < kGameStateNames.size() ? kGameStateNames[index] : std::string_view();
}

const TRank* RankAt(int32_t index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= kRanks.size()) return nullptr;
    return &kRanks[static_cast<std::size_t>(index)];
}

int32_t RankIndexForTokens(int32_t tokens) {
    int32_t index = 0;
    // Runs through the whole scale and keeps the last match: 499 tokens give 2, 500 give 3, and a
    // negative count stays at 0.
    for (std::size_t i = 0; i < kRanks.size(); ++i)
        if (tokens >= kRanks[i].FromTokens) index = static_cast<int32_t>(i);
    return index;
}

std::span<const std::string_view> HelpLines() { return kHelpLines; }
std::span<const std::string_view> AdminHelpLines() { return kAdminHelpLines; }

}  // namespace kep
