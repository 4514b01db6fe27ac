// The typed lines: the client's own ":" commands, and the chat with its "/" commands.
#include "cli/uCliSession.h"

#include "cli/uCliText.h"
#include "engine/uKepGameTexts.h"
#include "engine/uKepLobbyOrder.h"
#include "engine/uTextWords.h"
#include "protocol/uKepRecords.h"
#include "protocol/uVocabulary.h"

#include <charconv>

namespace kep::cli {

namespace {

// The whole trimmed text must be a number: "12" passes, while "12x", "+3", an empty text and a
// value too large for int fail. value may be written even when the result is false ("12x" leaves
// 12), so look at the result first. A minus sign is accepted, so callers check the range
// themselves.
bool ReadNumber(const std::string& text, int& value) {
    const std::string t = TrimBlanks(text);
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && p == t.data() + t.size() && !t.empty();
}

}  // namespace

// The tests run in a fixed order: an open quit question takes the line first, then blank lines are
// dropped, then the line goes into the history and through the code page check, and only then is
// it split into a ":" command or chat.
void TCliSession::HandleLine(const std::string& line) {
    if (FFinished) return;
    const std::string text = TrimBlanks(line);
    // While the question is open each line is an answer, even ":help", which only brings the
    // reminder and leaves the question open. This has to come before the blank line test, because
    // an empty answer counts as no.
    if (FAskingToQuit) {
        const std::string answer = LowerAscii(text);
        if (answer == "y" || answer == "yes") {
            FAskingToQuit = false;
            RunOwnCommand("logout", std::string());
        } else if (answer == "n" || answer == "no" || answer.empty()) {
            FAskingToQuit = false;
            Say("INFO", "You stay in the lobby.");
            UpdatePrompt();
        } else {
            Say("INFO", "Type y to log out and quit, n to stay.");
        }
        return;
    }
    // Blank lines send nothing.
    if (text.empty()) return;
    // What the code page can not carry is refused whole; the line stays in the history to mend.
    FEngine.AddHistoryLine(line);
    // The check covers ":" commands as well as chat, since a caption travels to the server too.
    const std::string refusal = CodePageRefusal(line);
    if (!refusal.empty()) {
        Say("ERROR", refusal);
        return;
    }
    // The test uses the trimmed text, so "  :rooms" is still a command.
    if (text[0] == ':') {
        std::string rest = text.substr(1);
        // Only the command word is lowercased, so :JOIN works while a caption keeps its capitals.
        const std::string word = LowerAscii(ExtractWord(rest, " "));
        RunOwnCommand(word, rest);
        return;
    }
    // The chat gets the line as it was typed, with its outer blanks.
    FEngine.ParseChatLine(line, FEngine.CurrentRoomId());
}

// The word must arrive in lower case and without its colon, as HandleLine prepares it. There may
// be no current room, so the branches that use one check for it first.
void TCliSession::RunOwnCommand(const std::string& word, const std::string& rest) {
    TKepClientRoom* room = FEngine.CurrentRoom();
    const bool inGame = room && !room->IsLobby;
    const std::string argument = TrimBlanks(rest);
    int n = 0;
    if (word == "rooms") {
        FEngine.RequestRooms();
    } else if (word == "join") {
        // This is the same order that PrintRooms numbers, which is what makes N here mean the N
        // shown there.
        const auto rooms = LobbyOrder(FEngine);
        if (argument.empty()) {
            // With 4 rooms, "4" picks rooms[3], while "0", "5" and "2x" are refused. n < 1 is
            // tested before the cast, because a negative n would turn into a huge unsigned number.
            Say("ERROR", "Which room? Type :join N, with N from :rooms.");
        } else if (!ReadNumber(argument, n) || n < 1 ||
                   static_cast<std::size_t>(n) > rooms.size()) {
            Say("ERROR", "No room " + argument + " in the list; :rooms shows it.");
        } else {
            FEngine.JoinRoom(rooms[static_cast<std::size_t>(n - 1)]->Id());
        }
    } else if (word == "users" || word == "scores") {
        PrintStandings("STANDINGS", "Standings");
    } else if (word == "time") {
        Say("TIME", TimeLeftText());
    } else if (word == "caption") {
        if (!room || room->GameStateValue() != gsPicture) {
            Say("ERROR", "Captions are written while the picture is shown.");
        } else if (argument.empty()) {
            Say("ERROR", "The caption is empty.");
        } else {
            Say("CAPTION", "Sending caption to server...");
            // From here CanStillAct reports false for this picture, which ends the time warnings
            // and the ticking clock.
            FCaptionSent = true;
            // The time sent runs from the moment ShowState announced the picture: a caption typed
            // 12.5 seconds later goes out with about 12500.
            FEngine.SendCaption(argument,
                                SpanToMilliseconds(FEngine.Clock().Now() - FCaptionStart));
        }
    } else if (word == "retract") {
        Say("CAPTION", "Retracting caption...");
        // With the flag cleared CanStillAct can be true again, so the warnings and the clock may
        // resume while time is left.
        FCaptionSent = false;
        FEngine.RetractCaption();
    } else if (word == "vote") {
        // The order matters: the room is tested before its captions are counted, and n is compared
        // only after it was read.
        if (!room || !ReadNumber(argument, n) || n < 1 ||
            static_cast<std::size_t>(n) > room->CaptionCount()) {
            Say("ERROR", argument.empty() ? "Which caption? Type :vote N."
                                          : "No caption " + argument + " to vote for.");
            return;
        }
        // Captions are numbered from 1 on the screen and from 0 in the engine, so :vote 3 sends 2.
        FEngine.Vote(n - 1);
    } else if (word == "back") {
        // inGame already implies a current room, so room is not null in this branch.
        if (inGame) {
            FEngine.LeaveRoom(room->Id());
        } else if (!FOptions.Plain && FConsole.Width() > 0) {
            // Leaving the lobby ends the program: a terminal player is asked first.
            FAskingToQuit = true;
            UpdatePrompt();
        } else {
            // Plain output, or a console without a width, gets no question and logs out at once.
            RunOwnCommand("logout", std::string());
        }
    } else if (word == "logout") {
        // An exception from the logout is shown but does not hold the player back: Finish runs
        // either way.
        try {
            FEngine.Logout();
        } catch (const std::exception& e) {
            Say("ERROR", e.what());
        }
        Say("INFO", "Logged out.");
        Finish(ecOk);
    } else if (word == "help") {
        PrintHelp();
    } else if (word == "quit") {
        // Unlike :logout, this goes straight to Finish without calling Logout here.
        Finish(ecOk);
    } else {
        Say("ERROR", "Unknown command :" + word + "; :help lists them.");
    }
}

void TCliSession::PrintHelp() {
    for (const char* l :
         {":rooms          list the rooms", ":join N         join room N of the list",
          ":scores         the standings: points, Tokens and ranks (also :users)",
          ":caption TEXT   send your caption", ":retract        take your caption back",
          ":vote N         vote for caption N (again to change your vote)",
          ":time           the time left now",
          ":back           leave the room, or log out and quit from the lobby",
          ":logout         log out and quit", ":quit           leave the program",
          "/?              the chat commands; anything else is said in the chat"})
        Say("INFO", l);
    std::string marks = "Rank marks after a name:";
    // The loop must bind by reference, because the last rank is recognised by its address; a copy
    // would never match and the list would end in a comma.
    for (const TRank& rank : kRanks)
        marks += " [" + std::string(rank.Abbreviation) + "] " + std::string(rank.Name) +
                 (&rank == &kRanks.back() ? "." : ",");
    Say("INFO", marks);
    // The hint depends on the same condition as the quit question: a console with a width and no
    // plain output.
    if (!FOptions.Plain && FConsole.Width() > 0)
        Say("INFO", "Up and Down step through the lines typed before.");
}

// An empty list still prints its count of 0, the heading and the hint.
void TCliSession::PrintRooms() {
    const auto rooms = LobbyOrder(FEngine);
    Say("ROOMS", std::to_string(rooms.size()) + " rooms",
        "Rooms (" + std::to_string(rooms.size()) + "):");
    Say("HEADING", "No. Name | Access | Chat | Game | Users | Description",
        "  No. Name | Access | Chat | Game | Users | Description");
    int n = 0;
    for (const TKepClientRoom* r : rooms) {
        // A game state without a name is shown as "-", so the column is never blank.
        const std::string game(GameStateName(r->GameState()));
        // The fields must keep the order of the heading above. n is raised before use, so the
        // first room is 1, as :join expects.
        const std::string line = std::to_string(++n) + ". " + r->Name() + " | " +
                                 std::string(PublicityName(r->Publicity())) + " | " +
                                 std::string(CleannessName(r->Cleanness())) + " | " +
                                 (game.empty() ? "-" : game) + " | " + UsersText(*r) + " | " +
                                 r->Description();
        Say("ROOM", line, "  " + line);
    }
    Say("HINT", "Type :join N to enter room N, or :help for the commands.");
}

// Names come in the room's own order, unlike PrintStandings, which sorts them with UsersOrder. A
// line reads like "2 in Attic: Ann [X], Bob (away)".
void TCliSession::PrintUsers() {
    const TKepClientRoom* room = FEngine.CurrentRoom();
    if (!room) {
        Say("USERS", "You are in no room.");
        return;
    }
    std::string names;
    for (const TUserRecord& u : room->Users()) {
        // The comma goes before each name but the first, so none is left over at the end.
        if (!names.empty()) names += ", ";
        names += u.UserName;
        if (!u.RankAbbreviation.empty()) names += " [" + u.RankAbbreviation + "]";
        if (u.Status) names += " (away)";
    }
    Say("USERS", std::to_string(room->UserCount()) + " in " + room->Name() + ": " + names);
}

void TCliSession::PrintWhois(const TProfileRecord& p) {
    // A guest gets the fixed guest text whatever rank the record carries; others get the rank
    // name, or the abbreviation when the name is empty.
    const std::string rank = p.AccountType == kAccountGuest ? std::string(kGuestRankText)
                             : !p.RankName.empty()          ? p.RankName
                                                            : p.RankAbbreviation;
    Say("WHOIS",
        p.UserName + " (" + AccountWord(p.AccountType) + ", " + (p.Online ? "online" : "offline") +
            ")",
        "Whois " + p.UserName + " (" + AccountWord(p.AccountType) + ", " +
            (p.Online ? "online" : "offline") + "):");
    // Blank values print no row, so a profile without contact or about text simply has fewer
    // lines. The points and captions rows hold numbers and so are always printed.
    const auto field = [this](const std::string& label, const std::string& value) {
        if (!TrimBlanks(value).empty())
            Say("WHOIS", label + ": " + value, "  " + label + ": " + value);
    };
    field("Rank", rank + (p.RankAbbreviation.empty() ? "" : " [" + p.RankAbbreviation + "]"));
    field("Points", std::to_string(p.Points) + ", Tokens: " + std::to_string(p.Tokens));
    field("Captions",
          std::to_string(p.CaptionsSent) + " sent, " + std::to_string(p.CaptionsWon) + " won");
    field("Name", p.FullName);
    field("Contact", p.Contact);
    field("About", p.About);
    // A date of 0 or less counts as not set and gets no row.
    if (p.DateRegistered > 0) field("Registered", DateTimeToText(p.DateRegistered));
    if (p.DateLastLogon > 0) field("Last logon", DateTimeToText(p.DateLastLogon));
}

}  // namespace kep::cli
