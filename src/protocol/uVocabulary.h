#pragma once
// The fixed words behind the protocol's small numbers, and the chat's help texts.
//
// Lookups read the protocol byte without its top bit (uKepTopBit.h), as every receiver does, and
// answer an empty text for a value the table lacks: the server sends only the listed values, and a
// blank cell in the lobby is less misleading than a made-up word. Nothing is ever indexed out of
// range.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kep {

// Publicity names (0, 1) followed by cleanness names (2, 3), as one table.
extern const std::array<std::string_view, 4> kRoomKindNames;
constexpr std::size_t kCleannessNamesAt = 2;

std::string_view PublicityName(uint8_t publicity);
std::string_view CleannessName(uint8_t cleanness);

// Game states of the room state record.
enum TKepGameState : uint8_t {
    gsIdle = 0,
    gsPrepare = 1,
    gsPicture = 2,
    gsVoting = 3,
    gsCaptions = 4,
    gsEnding = 5,
};

extern const std::array<std::string_view, 6> kGameStateNames;  // gsIdle's is empty
std::string_view GameStateName(uint8_t state);

struct TRank {
    std::string_view Abbreviation;
    std::string_view Name;
    int32_t FromTokens;
};

// The service's rank scale, lowest first.
extern const std::array<TRank, 6> kRanks;
// The rank at an index, or nullptr beyond the scale.
const TRank* RankAt(int32_t index);
// The index of the highest rank whose threshold the tokens reach; 0 below every threshold.
// Only the server ranks users; the client shows what it is sent.
int32_t RankIndexForTokens(int32_t tokens);

constexpr std::string_view kGuestRankText = "Freeloader";

// The help shown by "/?": title, introduction, then a command line and its description
// for each command.
std::span<const std::string_view> HelpLines();
// Shown after the help to administrators, and by "admin".
std::span<const std::string_view> AdminHelpLines();

}  // namespace kep
