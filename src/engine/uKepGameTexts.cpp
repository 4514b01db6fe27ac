/*
 * Turns the room model's state into the sentences and sound names the front ends present. The
 * functions only read the room and keep nothing between calls, so the texts are as current as the
 * last state and result stored in it.
 */
#include "engine/uKepGameTexts.h"

#include "protocol/uKepTopBit.h"
#include "protocol/uVocabulary.h"

namespace kep {

std::string PrepareText(const TKepClientRoom& room) {
    // A new game takes precedence over a final round's text.
    if (room.IsNewGame()) return "Preparing for a new game";
    if (!room.FinalRoundText().empty()) return "Preparing for a final round";
    return "Preparing for a new round " + std::to_string(room.RoundNumber() + 1);
}

TRoundResultTexts RoundResultTexts(const TKepClientRoom& room) {
    TRoundResultTexts t;
    t.WonUser = room.RoundWinner + " wins the round!";
    t.WinningCaption = room.WinningCaption;
    std::string followUp;
    if (room.GameOver) {
        if (room.MovesUpRanks) {
            t.WonUser = room.GameWinner + " is the game winner, who moves up the ranks!";
            t.Sounds.push_back("LookWhoMovesUpTheRanks.mp3");
            followUp = "gasp.mp3";
        } else {
            t.WonUser = room.GameWinner + " is the game winner, who receives a Token!";
            t.Sounds.push_back("WeHaveATokenWinner.mp3");
            followUp = "clap3.mp3";
        }
    }
    // Replaces the follow-up sound chosen above. A token winner who never voted gets
    // "WeHaveATokenWinner.mp3", then "boo2.mp3".
    if (!room.WinnerVoted) {
        t.GameWinInfo = room.RoundWinner + " gets the votes but not the points. They never voted!";
        followUp = "boo2.mp3";
    }
    if (!followUp.empty()) t.Sounds.push_back(followUp);
    return t;
}

std::string CaptionsTitle(uint8_t gameState) {
    // The raw state may carry the top bit, which would match no case.
    switch (WithoutTopBit(gameState)) {
    case gsVoting:
        return "Choose your best caption!";
    case gsCaptions:
        return "Votes received";
    default:
        return std::string();
    }
}

} // namespace kep
