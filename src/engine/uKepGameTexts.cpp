/*
 * Turns a room's state and round result into the words and sound names shown or played for them.
 * The functions keep no state and change nothing in the room, so a text is only as fresh as the
 * last SetState or SetRoundResult. RoundLine builds on RoundName, and the rest stand alone. An
 * empty string means there is nothing to show.
 */
#include "engine/uKepGameTexts.h"

#include "platform/uCodePage.h"
#include "protocol/uKepTopBit.h"
#include "protocol/uVocabulary.h"

namespace kep {

// The new game flag comes before the final round text, and that before the number. Round numbers
// count from 0 in the record and from 1 on screen: 2 is shown as 3.
std::string PrepareText(const TKepClientRoom& room) {
    if (room.IsNewGame()) return "Preparing for a new game";
    if (!room.FinalRoundText().empty()) return "Preparing for a final round";
    return "Preparing for a new round " + std::to_string(room.RoundNumber() + 1);
}

// Reads what SetRoundResult stored, so it must run after that call. At the end of a game WonUser
// names the game's winner instead of the round's; the two may be different players.
TRoundResultTexts RoundResultTexts(const TKepClientRoom& room) {
    TRoundResultTexts t;
    t.WonUser = room.RoundWinner + " wins the round!";
    t.WinningCaption = room.WinningCaption;
    // At most one follow-up sound is played, and a later case replaces an earlier one. If the game
    // winner moves up the ranks and the round winner never voted, the sounds are
    // LookWhoMovesUpTheRanks.mp3 and boo2.mp3, and gasp.mp3 is dropped.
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
    // Tested for every round, not just the last. It speaks of the round winner even when WonUser
    // already names the game winner.
    if (!room.WinnerVoted) {
        t.GameWinInfo = room.RoundWinner + " gets the votes but not the points. They never voted!";
        followUp = "boo2.mp3";
    }
    // Added last, so it follows the winner's sound. A plain round whose winner voted has no
    // sounds.
    if (!followUp.empty()) t.Sounds.push_back(followUp);
    return t;
}

// Empty while idle, when no round is on. Otherwise the final round text decides, and its number is
// not shown.
std::string RoundName(const TKepClientRoom& room) {
    if (room.GameStateValue() == gsIdle) return std::string();
    if (!room.FinalRoundText().empty()) return "Final round";
    return "Round " + std::to_string(room.RoundNumber() + 1);
}

std::string WaitingForPlayersText() { return "Waiting\nfor players"; }

std::string IdleRoomHint() {
    return "A game starts as soon as two or more players are in the room.\n"
           "New here? \"How to play\" below tells the rules.";
}

// Goes by the state with its top bit cleared. Idle has a sentence of its own because RoundName is
// empty then.
std::string RoundLine(const TKepClientRoom& room) {
    const std::string round = RoundName(room);
    switch (room.GameStateValue()) {
        case gsIdle:
            return "Waiting for players: a game starts when two or more are here";
        case gsPrepare:
            // Leaves the round name out: the first step of a new game is announced as the game, in
            // line with PrepareText.
            if (room.IsNewGame()) return "A new game: get ready, the picture comes next";
            return round + ": get ready, the picture comes next";
        case gsPicture:
            if (room.State.CaptionSent != 0)
                return round + ": your caption is in; the vote comes next";
            return round + ": write a caption for the picture";
        case gsVoting:
            return round + ": vote for the best caption not yours; only players who vote score";
        case gsCaptions:
            return round + ": the votes are in";
        case gsEnding:
            return round + ": results";
        default:
            // A state not listed here still shows which round is on.
            return round;
    }
}

// Both parts are needed. SetState empties RoundWinner when a round reaches voting or an earlier
// state but leaves WinningCaption alone, so the old caption may still be there with no winner to
// name.
std::string CaptionAuthorText(const TKepClientRoom& room) {
    if (room.RoundWinner.empty() || room.WinningCaption.empty()) return std::string();
    return "caption by " + room.RoundWinner;
}

std::string OwnCaptionRefusal() { return "This is your caption: vote for someone else's"; }

// IdleRoomHint quotes this title word for word, so the two must change together.
std::string HowToPlayTitle() { return "How to play"; }

// Each entry is a title and its body, in reading order. Neighbouring literals join with nothing
// between them, so a piece that runs on must end in its own blank. The rules told here are also
// told in RoundLine, RoundResultTexts and OwnCaptionRefusal; a change to one needs the others
// checked.
std::vector<THowToPlaySection> HowToPlaySections() {
    return {
        {"The game",
         "Wendle is played in the game rooms, by two or more players; the lobby is for chat. "
         "A game has several rounds (five on the reference service) and the last one is the "
         "final round. Each round has the same steps; the line under the room's pages "
         "says which one is on, and the clock at the top right counts its seconds down."},
        {"Captions",
         "While the picture is shown, write a caption for it and send it (Enter). You can "
         "retract a sent caption with Ctrl+Enter and write another while the time lasts. One "
         "caption per player and round."},
        {"Votes",
         "Then every caption is listed without its author. Vote for the best one that is not "
         "yours: click it, or press its number. You can change your vote while the voting "
         "lasts. Your own caption is marked and can not be voted for."},
        {"Points",
         "The caption with the most votes wins the round (on a tie, the one sent first) and "
         "its author gets a point, but only if they voted in that round: a player who never "
         "voted gets the votes but not the points."},
        {"Tokens and ranks",
         "After the final round the player with the most points wins the game and receives a "
         "Token. Tokens raise a member's rank: Newbie, Mortal (20 Tokens), High Mortal (50), "
         "Avatar (500), High Avatar (1000) and Hero! (1500); the users list shows each "
         "player's points in this game, Tokens and rank."},
        {"Guests and members",
         "Guests play and win Tokens for the visit, but they have no rank and their Tokens and "
         "points are gone when they leave; some rooms are for members only. Members keep their "
         "Tokens, points and caption counts between visits and have a profile with a photo."},
        {"Keys",
         "Tab and Shift+Tab move between the buttons, the list or caption, the captions, the "
         "chat input and the users; 1 to 9 vote; F1 About, Shift+F1 this text, Ctrl+, "
         "Settings, Ctrl+I My info, F5 Refresh, Alt+Left Back, Alt+Right Next, Alt+X Exit."},
    };
}

// An empty result means the text can be sent. Otherwise the message lists what
// CharactersNotInCp1252 returned, with a blank between entries and none before the first, so the
// user sees what to take out.
std::string CodePageRefusal(std::string_view utf8) {
    const std::vector<std::string> missing = CharactersNotInCp1252(utf8);
    if (missing.empty()) return std::string();
    std::string list;
    for (const std::string& c : missing) {
        if (!list.empty()) list += " ";
        list += c;
    }
    return "Not sent: the game can not carry these characters: " + list +
           " (Western European letters only)";
}

// Takes the state as received: the top bit is removed here, so gsVoting gives the same title with
// or without it. States other than the two below have no title.
std::string CaptionsTitle(uint8_t gameState) {
    switch (WithoutTopBit(gameState)) {
        case gsVoting:
            return "Choose your best caption!";
        case gsCaptions:
            return "Votes received";
        default:
            return std::string();
    }
}

}  // namespace kep
