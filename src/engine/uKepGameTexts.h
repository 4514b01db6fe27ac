#pragma once
// What the front ends say about the game: the same words in the desktop client and the
// terminal client, taken from the room model.
#include "engine/uKepClientRoom.h"

#include <string>
#include <string_view>
#include <vector>

namespace kep {

// The prepare page's line: a new game, the final round, or the next round's number.
std::string PrepareText(const TKepClientRoom& room);

// The round's outcome as the winner page shows it, with the announcer sounds in order.
struct TRoundResultTexts {
    std::string WonUser;  // "... wins the round!" or the game winner's line
    std::string GameWinInfo;  // the never-voted note, or empty
    std::string WinningCaption;
    std::vector<std::string> Sounds;
};
TRoundResultTexts RoundResultTexts(const TKepClientRoom& room);

// Where the game is and what to do now, in one short line: "Round 2: write a caption ...",
// "Final round: vote ...", "Waiting for players ..." while the room is idle.
std::string RoundLine(const TKepClientRoom& room);
// "Round 2" or "Final round" (the round being played or prepared); empty while idle.
std::string RoundName(const TKepClientRoom& room);
// Shown in place of the picture while the room waits for players, and beside it.
std::string WaitingForPlayersText();
std::string IdleRoomHint();
// The line under the winning caption naming who wrote it; empty without a round winner.
std::string CaptionAuthorText(const TKepClientRoom& room);
// Said when the player picks their own caption in the voting grid.
std::string OwnCaptionRefusal();

// The rules as this client and the reference service play them: a title, then paragraphs
// (a heading line and its text).
struct THowToPlaySection {
    std::string Heading;
    std::string Text;
};
std::string HowToPlayTitle();
std::vector<THowToPlaySection> HowToPlaySections();

// Empty when the UTF-8 text can go to the server as it is; else the one-line refusal that
// names the characters the protocol's code page can not carry. Nothing is sent changed.
std::string CodePageRefusal(std::string_view utf8);

// The title over the captions grid: voting or results; empty in other states.
std::string CaptionsTitle(uint8_t gameState);

}  // namespace kep
