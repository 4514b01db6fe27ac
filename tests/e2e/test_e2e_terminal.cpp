// The terminal client on a pseudo-terminal, as a player types into it: the prompt and line
// editing, lines that arrive while one is half typed, replies and warnings, the standings and
// winners, and the round's picture drawn in the terminal.
#include "E2eFixture.h"
#include "PtyProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace kep::test {
namespace {

class TerminalClient : public EndToEnd {
protected:
    void StartTerminal(const std::string& name, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--guest", "--user", name, "--server-list", listUrl};
        args.insert(args.end(), extra.begin(), extra.end());
        std::map<std::string, std::string> terminalEnv = env;
        terminalEnv["TERM"] = "xterm-256color";
        terminalEnv["LANG"] = "C.UTF-8";
        terminalEnv["LC_ALL"] = "C.UTF-8";
        terminalEnv.erase("COLORTERM");
        ::unsetenv("COLORTERM");
        tty = std::make_unique<TPtyProcess>(ZUMVO_CLI_EXE, args, terminalEnv, 80, 40);
    }
    // The screen line with text from `from` on; a failure shows the screen.
    std::size_t See(const std::string& text, std::size_t from = 0,
                    std::chrono::milliseconds timeout = 20s) {
        const auto line = tty->WaitFor(text, timeout, from);
        if (!line) {
            std::string raw =
                tty->Raw().substr(tty->Raw().size() > 3000 ? tty->Raw().size() - 3000 : 0);
            for (char& c : raw)
                if (c == '\x1b') c = '~';
            ADD_FAILURE() << "the terminal never showed \"" << text << "\"; it shows:\n"
                          << tty->Screen() << "\nlast bytes:\n"
                          << raw;
            return tty->Lines().size();
        }
        return *line;
    }
    // A picture row: block and line-drawing symbols (chafa's symbols) on a line of its own.
    static bool IsPictureRow(const std::string& line) {
        for (std::size_t i = 0; i + 2 < line.size(); ++i) {
            const auto a = static_cast<unsigned char>(line[i]),
                       b = static_cast<unsigned char>(line[i + 1]);
            if (a == 0xE2 && (b == 0x94 || b == 0x95 || b == 0x96)) return true;  // U+2500..U+259F
        }
        return false;
    }
    void TearDown() override {
        tty.reset();
        observer.reset();
        EndToEnd::TearDown();
    }

    std::unique_ptr<TPtyProcess> tty;
    std::unique_ptr<TChildProcess> observer;
};

// One room shared with a second player (a --plain client that sees what is sent).
TEST_F(TerminalClient, PromptHistoryBlankLinesIncomingLinesRepliesAndControlCharacters) {
    StartServer();
    StartTerminal("typist", {"--no-pictures"});
    See("Lobby> ");
    observer = PlainClient("watcher");
    const std::string room = Need(*observer, "ROOM 1. ");
    ASSERT_FALSE(room.empty());
    const std::string name = room.substr(8, room.find(" | ") - 8);
    observer->WriteLine("/join " + name);
    Need(*observer, "ENTERED ");
    tty->Type("/join " + name + "\r");
    const std::string prompt = name + "> ";
    std::size_t at = See("You are in " + name);
    See(prompt, at);

    // Enter sends; Up brings the line back and Enter sends it again.
    tty->Type("first words\r");
    Need(*observer, "CHAT <typist> first words");
    tty->Type("\033[A");
    at = See(prompt + "first words", tty->Lines().size() - 1);
    tty->Type("\r");
    Need(*observer, "CHAT <typist> first words");

    // Blank lines send nothing; a line half typed survives one that arrives meanwhile.
    tty->Type("\r   \r");
    tty->Type("half typed");
    See(prompt + "half typed", tty->Lines().size() - 1);
    observer->WriteLine("ping from watcher");
    at = See("<watcher> ping from watcher");
    tty->Drain(300ms);
    EXPECT_GT(tty->Lines().size() - 1, at) << tty->Screen();
    EXPECT_EQ(tty->CurrentLine(), prompt + "half typed") << tty->Screen();
    tty->Type(" then done\r");
    Need(*observer, "CHAT <typist> half typed then done");
    for (const std::string& line : observer->Transcript()) {
        EXPECT_NE(line, "CHAT <typist> ") << "a blank line was sent";
        EXPECT_NE(line, "CHAT <typist>") << "a blank line was sent";
    }

    // Control characters from outside are never obeyed. This service blanks C0 and C1
    // characters itself (the client's visible escapes are tested on their own).
    observer->WriteLine("colour \x1b[31mred\x1b[0m and \xc2\x9d end");
    See("[31mred");
    See(" and   end");
    EXPECT_EQ(tty->Raw().find("\x1b[31mred"), std::string::npos);
    EXPECT_EQ(tty->Raw().find("\xc2\x9d"), std::string::npos);

    // A whois reply is a short profile.
    at = tty->Lines().size() - 1;
    tty->Type("/whois watcher\r");
    at = See("Whois watcher (guest, online):", at);
    See("Rank: Freeloader", at);
    See("Points: 0, Tokens: 0", at);

    // --no-pictures: the title, never the drawing.
    at = See("Picture: ", at, 30s);
    tty->Drain(1500ms);
    EXPECT_TRUE(std::none_of(tty->Lines().begin(), tty->Lines().end(), IsPictureRow))
        << tty->Screen();

    // :join without a number, a number not listed; :back from the lobby asks first.
    tty->Type(":back\r");
    at = See("You left " + name);
    See("Lobby> ", at);
    tty->Type(":join\r");
    at = See("Which room? Type :join N", at);
    tty->Type(":join 99\r");
    at = See("No room 99 in the list", at);
    tty->Type(":back\r");
    at = See("Log out and quit? (y/n)", at);
    tty->Type("n\r");
    at = See("You stay in the lobby.", at);
    tty->Type(":back\r");
    See("Log out and quit? (y/n)", at);
    tty->Type("y\r");
    See("Logged out.", at);
    EXPECT_EQ(tty->Wait(10s), std::optional<int>(0));
}

// Alone with the bots in one-round games: every round ends a game.
TEST_F(TerminalClient, WarningsWinnersStandingsAndThePictureDrawn) {
    StartServer("1", "6000");
    StartTerminal("player");
    See("Type :join N to enter room N");
    tty->Type(":join 1\r");
    std::size_t at = See("You are in ");

    // From the start of a round: the picture, drawn to the terminal's width, and the warning.
    at = See("The picture is shown, ", at, 40s);
    const std::size_t shown = at;
    at = See("Write your caption with :caption TEXT", at);
    See("5 s left to write your caption", at);
    const auto pictureRows = [&] {
        std::vector<std::string> found;
        for (std::size_t i = shown; i < tty->Lines().size(); ++i)
            if (IsPictureRow(tty->Lines()[i])) found.push_back(tty->Lines()[i]);
        return found;
    };
    for (const auto end = std::chrono::steady_clock::now() + 15s;
         pictureRows().empty() && std::chrono::steady_clock::now() < end;)
        tty->Drain(200ms);
    tty->Drain(300ms);  // the rest of the drawing
    // The first picture drawn (one who joins while others vote sees that round's too).
    std::vector<std::string> rows;
    for (std::size_t i = shown; i < tty->Lines().size(); ++i) {
        if (IsPictureRow(tty->Lines()[i]))
            rows.push_back(tty->Lines()[i]);
        else if (!rows.empty() && !tty->Lines()[i].starts_with(" "))
            break;
    }
    ASSERT_GE(rows.size(), 10u) << tty->Screen();
    // 480 x 360 in cells twice as high as wide: the whole width, 30 rows.
    for (const std::string& row : rows) EXPECT_EQ(ScreenWidth(row), 80u) << row;
    EXPECT_LE(rows.size(), 30u);

    at = See("Choose your best caption! Type :vote N", at);
    tty->Type(":time\r");
    See(" s left to vote.", at);
    at = See("5 s left to vote", at);
    tty->Type(":vote 1\r");
    at = See("Your vote for caption 1 was accepted", at);
    tty->Type(":vote 2\r");
    at = See("Your vote was changed to caption 2", at);

    // The round winner and the winning caption come first, then the game winner, then the
    // final standings, most points first.
    const std::size_t round = See(" wins the round!", at);
    const std::size_t caption = See("Winning caption: ", round);
    const std::size_t game = See(" is the game winner, who", caption);
    const std::size_t standings = See("Final standings in ", game);
    EXPECT_LT(round, caption);
    EXPECT_LT(caption, game);
    const std::size_t first = See("  1. ", standings);
    See("player (you) | ", standings);
    EXPECT_NE(tty->Lines()[first].find(" point"), std::string::npos);
    EXPECT_NE(tty->Screen().find("| Freeloader"), std::string::npos);
    tty->Type(":quit\r");
    EXPECT_EQ(tty->Wait(10s), std::optional<int>(0));
}

// A refused logon: one clear line, no echo of it as chat, no "connection lost" after it.
TEST_F(TerminalClient, ARefusedLogonIsToldOnceAndNothingFollows) {
    StartServer();
    cli = std::make_unique<TChildProcess>(
        ZUMVO_CLI_EXE,
        std::vector<std::string>{"--plain", "--user", "stranger", "--server-list", listUrl}, env);
    cli->WriteLine("not-the-password");
    EXPECT_EQ(cli->Wait(20s), std::optional<int>(3));
    while (cli->ReadLine(1s)) {}
    std::vector<std::string> errors;
    for (const std::string& line : cli->Transcript()) {
        EXPECT_FALSE(line.starts_with("DISCONNECTED")) << line;
        if (line.starts_with("ERROR")) errors.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("ERROR Could not log on: ")) << errors[0];
}

// On a terminal, with the line editor's own signal handling, an end signal still ends the
// client like :quit, with status 0 and kep.ini written.
TEST_F(TerminalClient, AnEndSignalEndsTheEditingClientLikeQuit) {
    StartServer();
    const auto settings = folder / "data" / "Kep" / "kep.ini";
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        StartTerminal("edited");
        See("Lobby> ");
        std::filesystem::remove(settings);
        ::kill(tty->Pid(), signal);
        EXPECT_EQ(tty->Wait(2s), std::optional<int>(0));
        EXPECT_TRUE(std::filesystem::exists(settings));
        tty.reset();
    }
}

}  // namespace
}  // namespace kep::test
