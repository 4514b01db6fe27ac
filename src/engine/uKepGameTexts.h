#pragma once
// What the front ends say about the game: the same words in the desktop client and the
// terminal client, taken from the room model.
#include "engine/uKepClientRoom.h"

#include <string>
#include <vector>

namespace kep {

// The prepare page's line: a new game, the final round, or the next round's number.
std::string PrepareText(const TKepClientRoom& room);

// The round's outcome as the winner page shows it, with the announcer sounds in order.
struct TRoundResultTexts {
    std::string WonUser;       // "... wins the round!" or the game winner's line
    std::string GameWinInfo;   // the never-voted note, or empty
    std::string WinningCaption;
    std::vector<std::string> Sounds;
};
TRoundResultTexts RoundResultTexts(const TKepClientRoom& room);

// The title over the captions grid: voting or results; empty in other states.
std::string CaptionsTitle(uint8_t gameState);

} // namespace kep
