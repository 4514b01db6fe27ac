// The game as the terminal tells it: states, the countdown, the picture, the captions,
// round results and standings.
#include "cli/uCliSession.h"

#include "cli/uCliPicture.h"
#include "cli/uCliSound.h"
#include "cli/uCliText.h"
#include "engine/uKepGameTexts.h"
#include "engine/uKepUsersOrder.h"
#include "protocol/uVocabulary.h"

#include <algorithm>

namespace kep::cli {

namespace {

constexpr int kPictureTries = 2;
constexpr int kClockFromMs = 5000;  // the clock ticks in the last seconds of caption entry

// Whole seconds, rounded down and never negative: 5999 gives "5 s left", 999 and -200 give "0 s
// left".
std::string Seconds(int32_t ms) {
    return std::to_string(std::max<int32_t>(ms, 0) / 1000) + " s left";
}

// The first warning still to come for a countdown that starts with left ms.
int FirstWarning(int32_t left) { return left > 10000 ? 10 : left > 5000 ? 5 : 0; }

}  // namespace

// Tells whether the player still has something to do before the countdown ends. TimeLeftText words
// its answer by it, and TickTimeLeft warns and ticks only while it holds.
bool TCliSession::CanStillAct() const {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room || room->IsLobby || room->TimeLeft() <= 0) return false;
    switch (room->GameStateValue()) {
        case gsPicture:
            // Either source is enough: the flag set by :caption in this session, or the room's
            // state record, which also knows of a caption sent before the player came back.
            return !FCaptionSent && !(room->State.HasVote && room->State.CaptionSent);
        case gsVoting:
            // -1 in FOwnVote means no vote yet; 0 is already a vote, for the first caption.
            return FOwnVote < 0 && !room->State.HasVote;
        default:
            return false;
    }
}

// The wording depends on CanStillAct: with 8000 ms left a player who has not voted reads "8 s left
// to vote.", one who has reads "8 s left of voting."
std::string TCliSession::TimeLeftText() const {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room || room->IsLobby) return "No countdown in the lobby.";
    const int32_t left = room->TimeLeft();
    switch (room->GameStateValue()) {
        case gsPicture:
            return Seconds(left) + (CanStillAct() ? " to write your caption." : " for captions.");
        case gsVoting:
            return Seconds(left) + (CanStillAct() ? " to vote." : " of voting.");
        case gsPrepare:
            return Seconds(left) + " until the next round.";
        case gsCaptions:
        case gsEnding:
            return Seconds(left) + " until the next round is prepared.";
        default:
            return "No game is running; it starts when enough players are in the room.";
    }
}

// Announces a state once, when it is new, and resets what the player did in the round before. The
// final round text is compared separately and first, so it is announced even when the state itself
// has not changed.
void TCliSession::ShowState() {
    TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) return;
    const uint8_t state = room->GameStateValue();
    const std::string seconds = Seconds(room->TimeLeft());

    if (room->FinalRoundText() != FFinalRound) {
        // An empty text is remembered too, so the same final round text is announced again if it
        // returns after being cleared.
        FFinalRound = room->FinalRoundText();
        if (!FFinalRound.empty()) {
            Say("FINAL", "Final round: " + FFinalRound);
            if (FSound) FSound->Play("final_round.mp3");
        }
    }
    // A state record may come again with nothing new (users coming and going).
    const bool changed =
        state != FLastState || room->GameNumber() != FLastGame || room->RoundNumber() != FLastRound;
    // All three values are stored before the early return. The game and round numbers are compared
    // as well as the state, so the same state in a new round still counts as a change.
    FLastState = state;
    FLastGame = room->GameNumber();
    FLastRound = room->RoundNumber();
    // Without this return a repeated record would restart the caption time, forget the player's
    // vote and play the sound again.
    if (!changed) return;
    // A countdown starting at 12000 ms gets its first warning at 10 s, one at 8000 at 5 s, one at
    // 5000 or less none. The limit is exclusive, so exactly 10000 starts with the 5 s warning.
    FWarned = FirstWarning(room->TimeLeft());

    switch (state) {
        case gsIdle:
            Say("STATE", "idle",
                "No game is running; it starts when enough players are in the room.");
            break;
        case gsPrepare:
            Say("STATE", "prepare: " + PrepareText(*room) + ", " + seconds,
                PrepareText(*room) + ", " + seconds + ".");
            FOwnVote = -1;
            FCaptionSent = false;
            break;
        case gsPicture:
            // Reset here as well as in gsPrepare, because a player who enters during the picture
            // never saw the preparation.
            FOwnVote = -1;
            // The room's record decides, so a player who returns after sending a caption is not
            // asked for another.
            FCaptionSent = room->State.HasVote && room->State.CaptionSent;
            Say("STATE", "picture: " + seconds, "The picture is shown, " + seconds + ".");
            ShowPicture();
            if (FCaptionSent) {
                Say("INFO", "The caption has been already sent...");
            } else {
                // :caption measures the writing time from this moment.
                FCaptionStart = FEngine.Clock().Now();
                Say("INFO", "Write your caption with :caption TEXT");
            }
            if (FSound) FSound->Play("chfx1.mp3");
            break;
        case gsVoting:
            Say("STATE", "voting: " + seconds, "Voting, " + seconds + ".");
            // Who comes in while the others vote sees what they vote on.
            ShowPicture();
            break;
        case gsCaptions:
            Say("STATE", "captions: " + seconds, "The votes are in, " + seconds + ".");
            break;
        case gsEnding:
            Say("STATE", "ending: " + seconds, "The round ends, " + seconds + ".");
            break;
        default:
            // A state with no case of its own is shown by its number.
            Say("STATE", "state " + std::to_string(state));
            break;
    }
}

// Meant to be called again and again. Each call moves the countdown on, gives a due warning, sets
// the ticking clock and picks up a finished picture download.
void TCliSession::TickTimeLeft() {
    const TDateTime now = FEngine.Clock().Now();
    // The time really passed is measured, so a late call takes off the right amount.
    const double elapsed = SpanToMilliseconds(now - std::exchange(FLastTick, now));
    TKepClientRoom* room = FEngine.CurrentRoom();
    // A clock that was set back gives a negative span, which is not applied; FLastTick has moved
    // all the same, so the next call measures from the new time.
    if (room && elapsed > 0) room->CountDownTimeLeft(static_cast<int32_t>(elapsed));

    if (room && CanStillAct()) {
        const int32_t left = room->TimeLeft();
        const bool caption = room->GameStateValue() == gsPicture;
        // FWarned is the next warning in seconds and steps from 10 to 5 to 0, where 0 means none
        // is left. Each warning therefore comes once, at the first call that finds the time at or
        // below it.
        if (FWarned > 0 && left <= FWarned * 1000) {
            Say("TIME", std::to_string(FWarned) + " s left" +
                            (caption ? " to write your caption" : " to vote"));
            FWarned = FWarned == 10 ? 5 : 0;
        }
        // Called with false too, so the ticking stops as soon as it no longer applies. It is on
        // from 5000 ms down to just above 0 and stays off during voting.
        if (FSound) FSound->Clock(caption && left > 0 && left <= kClockFromMs);
    } else if (FSound) {
        // Reached when the caption is sent, the time is up or the room is left.
        FSound->Clock(false);
    }

    if (FPictureDownload && FEngine.HttpDownloadDone(FPictureDownload)) {
        // Clearing the field first means a finished download is handled once, and the early return
        // below leaves no old handle behind.
        const TKepHttpDownload download = std::exchange(FPictureDownload, nullptr);
        const std::string error = FEngine.HttpDownloadError(download);
        // bytes is only borrowed from the download, so the picture is decoded before the handle is
        // released.
        const std::vector<uint8_t>* bytes = FEngine.HttpDownloadStream(download);
        std::optional<TBitmap32> picture;
        if (error.empty() && bytes)
            picture =
                DecodePicture(*bytes, PictureFormatOfExtension(ExtractFileExt(FPictureShown)));
        FEngine.ReleaseHttpDownload(download);
        // The download may end after the player has changed rooms or a new picture has come, so
        // the current address is compared with the one that was requested.
        const TKepClientRoom* current = FEngine.CurrentRoom();
        if (!current || current->PictureUrl() != FPictureShown) return;  // the round moved on
        if (!error.empty()) {
            Say("ERROR", "The picture could not be loaded: " + error);
        } else if (!picture) {
            Say("ERROR", "The picture could not be read.");
        } else {
            // Four rows are kept free for text, but the drawing gets at least 6: a height of 24
            // gives 20 rows, a height of 8 gives 6.
            const int rows = std::max(6, FConsole.Height() - 4);
            FConsole.PrintDrawing(
                DrawPicture(*picture, DetectPictureTerminal(FConsole.Width(), rows)));
        }
    }
}

void TCliSession::ShowPicture() {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    // An address that was already shown does nothing, so ShowState can call this for both the
    // picture and the voting without printing it twice.
    if (!room || room->PictureUrl().empty() || room->PictureUrl() == FPictureShown) return;
    // Stored before the options are looked at, so the title is announced once even when no picture
    // is drawn.
    FPictureShown = room->PictureUrl();
    Say("PICTURE", FPictureShown, "Picture: " + PictureTitle(FPictureShown));
    if (FOptions.NoPictures || FOptions.Plain || FConsole.Width() <= 0) return;
    // Only one handle is kept; a download still running for an earlier picture is released before
    // the field is overwritten.
    if (FPictureDownload) FEngine.ReleaseHttpDownload(FPictureDownload);
    // This only starts the download; TickTimeLeft collects the result and draws it.
    FPictureDownload = FEngine.StartHttpDownload(FPictureShown, false, kPictureTries);
}

// One list for two moments: with votes it shows the results, without them the choice to vote on.
void TCliSession::PrintCaptions(bool withVotes) {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) return;
    const std::string title = CaptionsTitle(withVotes ? gsCaptions : gsVoting);
    Say(withVotes ? "RESULTS" : "VOTING", title,
        withVotes ? title + ":" : title + " Type :vote N for caption N.");
    // Numbers start at 1 and follow the caption index, and :vote takes the 1 off again.
    for (std::size_t i = 0; i < room->CaptionCount(); ++i) {
        const TKepCaption* c = room->CaptionAt(i);
        std::string line = std::to_string(i + 1) + ". " + c->Text;
        // Authors and vote counts appear only in the results, so the voting list does not tell who
        // wrote what.
        if (withVotes)
            line += " -- " + c->Author + ", " + std::to_string(c->Votes) +
                    (c->Votes == 1 ? " vote" : " votes");
        Say(withVotes ? "RESULT" : "CAPTION", line, "  " + line);
    }
}

void TCliSession::PrintRoundResult() {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) return;
    const TRoundResultTexts t = RoundResultTexts(*room);
    // The round first, then the game: the winning caption is the round winner's.
    const std::string roundWinner = room->RoundWinner + " wins the round!";
    Say("ROUND", roundWinner);
    // An empty text means there is nothing to tell and prints no line.
    if (!t.WinningCaption.empty())
        Say("WINNING", t.WinningCaption, "Winning caption: " + t.WinningCaption);
    if (!t.GameWinInfo.empty()) Say("NOPOINT", t.GameWinInfo);
    if (room->GameOver) Say("GAME", t.WonUser);
    // The sounds are queued, not played directly, so several announcements follow one another.
    if (FSound)
        for (const std::string& sound : t.Sounds) FSound->Queue(sound);
    // The service sends the users with their new points next.
    FStandingsDue = true;
    // The heading is chosen now, from this result, and kept beside the flag until the standings
    // are printed.
    FStandingsTitle = room->GameOver ? "Final standings" : "Standings";
}

void TCliSession::PrintStandings(const char* kind, const std::string& title) {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) {
        Say("USERS", "You are in no room.");
        return;
    }
    Say(kind, title + " " + room->Name(), title + " in " + room->Name() + ":");
    // Places count the rows, so two users with equal points still get different numbers.
    int place = 0;
    for (const TUserRecord& u : UsersOrder(*room)) {
        // The index may match no rank; the name then falls back to the abbreviation in the user's
        // record. Guests get the guest text before either is looked at.
        const TRank* rank = RankAt(u.RankIndex);
        const std::string rankName = u.AccountType == kAccountGuest ? std::string(kGuestRankText)
                                     : rank                         ? std::string(rank->Name)
                                                                    : u.RankAbbreviation;
        std::string line = std::to_string(++place) + ". " + u.UserName;
        if (u.UserId == FEngine.OwnUserId()) line += " (you)";
        if (u.Status) line += " (away)";
        line += " | " + std::to_string(u.Points) + (u.Points == 1 ? " point" : " points") + " | " +
                std::to_string(u.Tokens) + (u.Tokens == 1 ? " Token" : " Tokens") + " | " +
                rankName;
        Say("SCORE", line, "  " + line);
    }
}

}  // namespace kep::cli
