// Accounts in SQLite, the name and password rules, the rooms file and the word filter.
#include "TServerFixture.h"
#include "server/uAccounts.h"
#include "server/uNames.h"
#include "server/uPhrases.h"
#include "server/uRoomsFile.h"
#include "server/uServerOptions.h"
#include "server/uUserCommand.h"
#include "server/uWordFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kep::server {
namespace {

// Writing and reading go through two separate TAccounts: the inner scope destroys the first before
// the second opens the same path, so what is checked below can only have come from the file.
TEST(Accounts, MembersPersistWithHashedPasswords) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "/accounts.db";
    int32_t id = 0;
    {
        TAccounts accounts(path);  // interactive cost, as the program uses
        id = accounts.AddMember("Alice", "secret1", true, 46000.25);
        accounts.AddStats(id, 2, 3, 4, 1);
        accounts.UpdateProfile(id, "Alice A.", "alice@example.org", "hi", -60);
    }
    TAccounts again(path);
    // Lookup ignores case, while the Name returned keeps the spelling it was registered with.
    const auto member = again.FindMember("ALICE");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->Id, id);
    EXPECT_EQ(member->Name, "Alice");
    EXPECT_TRUE(member->Admin);
    EXPECT_EQ(member->Tokens, 2);
    EXPECT_EQ(member->Points, 3);
    EXPECT_EQ(member->CaptionsSent, 4);
    EXPECT_EQ(member->CaptionsWon, 1);
    EXPECT_EQ(member->FullName, "Alice A.");
    EXPECT_EQ(member->TimeBias, -60);
    EXPECT_EQ(member->Registered, 46000.25);
    // The stored text must not contain the password, and rfind with position 0 can match only at
    // the very start, which makes the next check a "begins with" test.
    EXPECT_EQ(member->PasswordHash.find("secret1"), std::string::npos);
    EXPECT_EQ(member->PasswordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(VerifyPassword(member->PasswordHash, "secret1"));
    EXPECT_FALSE(VerifyPassword(member->PasswordHash, "secret2"));
    // An empty hash matches no password; the call answers false and does not throw.
    EXPECT_FALSE(VerifyPassword("", "secret1"));
}

TEST(Accounts, RefusesBadNamesPasswordsAndTakenNames) {
    // SQLite keeps a ":memory:" database inside its connection, so nothing is left on disk and
    // each test starts with no members.
    TAccounts accounts(":memory:", THashCost::Minimal);
    // Bob has to exist first, as the case "BOB" below is refused only for differing from a stored
    // name in nothing but case.
    accounts.AddMember("bob", "password", false, 0);
    // Reason is a fragment that the exception's text must contain, so each row proves which rule
    // refused it. The long name runs from a to u, 21 letters against a limit of 20, and the
    // passwords of 3 and 17 characters lie just outside the range 4 to 16. The last password has
    // 10 characters in 14 bytes, within the limits either way, so its characters are the reason
    // and not its length.
    const struct {
        const char* Name;
        const char* Password;
        const char* Reason;
    } cases[] = {
        {"BOB", "password", "taken"},
        {"", "password", "user name"},
        {"has space", "password", "letters, digits"},
        {"abcdefghijklmnopqrstu", "password", "at most 20"},
        {"self", "password", "reserved"},
        {"carol", "abc", "at least 4"},
        {"carol", "12345678901234567", "at most 16"},
        {"carol", "pass\xe2\x82\xac\xe2\x9c\x93word", "cannot send"},
    };
    // ADD_FAILURE is reached only when AddMember returns without throwing. The refusals must also
    // leave no row behind, because "carol" is refused three times here and then registered after
    // the loop.
    for (const auto& c : cases) {
        try {
            accounts.AddMember(c.Name, c.Password, false, 0);
            ADD_FAILURE() << c.Name << " was accepted";
        } catch (const EAccount& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
    }
    // Sixteen characters is the most the client can send, and is fine.
    EXPECT_NO_THROW(accounts.AddMember("carol", "1234567890123456", false, 0));
}

TEST(Accounts, SqlInInputIsJustText) {
    TAccounts accounts(":memory:", THashCost::Minimal);
    EXPECT_FALSE(accounts.FindMember("x' OR '1'='1"));
    // Were this name run as SQL, the members table would be gone and AddMember two lines down
    // would throw.
    accounts.Ban("x'); DROP TABLE members; --", 1);
    // Bans ignore case too: the name was banned in mixed case and is found in capitals, then
    // lifted in lower case.
    EXPECT_TRUE(accounts.IsBanned("X'); DROP TABLE MEMBERS; --"));
    EXPECT_NO_THROW(accounts.AddMember("dave", "password", false, 0));
    EXPECT_TRUE(accounts.Unban("x'); drop table members; --"));
    // Unban tells whether it lifted anything, so a name that was never banned gives false.
    EXPECT_FALSE(accounts.Unban("nobody"));
}

TEST(Names, SafeFileNames) {
    for (const char* good : {"a.jpg", "scene01-sunset.jpg", "u12.jpg", "A_b-9.png"})
        EXPECT_TRUE(IsSafeFileName(good)) << good;
    // One name for each way to be refused: empty, a parent folder, either kind of slash, a leading
    // dot, two dots in a row, a blank, a percent escape and a control character.
    for (const char* bad : {"", "..", "../x.jpg", "a/b.jpg", ".hidden", "a..b", "a b.jpg",
                            "a\\b.jpg", "%2e%2e", "x\n.jpg"})
        EXPECT_FALSE(IsSafeFileName(bad)) << bad;
}

// Each control character becomes one blank, so "\r\n" turns into two. A C1 control takes two bytes
// in UTF-8 but is one character, so it also gives a single blank, and \xc2\xa0, the first
// character after that range, stays as it is.
TEST(Names, CleanLineBlanksEveryControlCharacter) {
    // Some literals are split in two because a hex escape takes in as many hex digits as follow:
    // "\x07b" would be read as the one escape 0x7b, not as BEL and the letter b.
    const struct {
        std::string In, Out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\x1b]0;title\x07"
         "b",
         "a ]0;title b"},  // ESC and BEL
        {"tab\there\r\nline\x7f", "tab here  line "},
        {"osc\xc2\x9d"
         "8;;x\xc2\x9c",
         "osc 8;;x "},  // U+009D, U+009C
        {"\xc2\x80\xc2\x9f", "  "},  // both ends of C1
        {"caf\xc3\xa9 \xc2\xa0\xc2\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xc2\xa0\xc2\xa9 \xe2\x82\xac"},
        {"cut \xc2", "cut \xc2"},  // a lone lead byte stays
    };
    for (const auto& c : cases) EXPECT_EQ(CleanLine(c.In), c.Out) << c.In;
}

TEST(RoomsFile, DefaultSetIsWrittenAndReadBack) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "/rooms.ini";
    // The folder is new and holds no rooms.ini, so this call has to write the file as well as
    // return the rooms.
    const auto rooms = LoadOrCreateRoomsFile(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(rooms, DefaultRooms());
    // Each flag turns true once a room of its kind is seen; all four are required at the end, so
    // the default set must offer open and members-only rooms, clean and not clean.
    bool open = false, members = false, clean = false, dirty = false;
    for (const TRoomConfig& r : rooms) {
        (r.MembersOnly ? members : open) = true;
        (r.Clean ? clean : dirty) = true;
        EXPECT_FALSE(r.Description.empty());
        EXPECT_GE(r.MaxUsers, 2);
    }
    EXPECT_TRUE(open && members && clean && dirty);
}

TEST(RoomsFile, ParsesAndNamesTheLineOfAMistake) {
    // Room 7 is written untidily on purpose, with a comment line, an indented key in capitals and
    // blanks missing around "=", and must still parse to exact values. Room 8 gives only a name,
    // the one key a room can not do without.
    const auto rooms = ParseRooms(
        "# mine\n[7]\nname = Den\n  Description = quiet  \nmax_users=4\n"
        "members_only = yes\nclean = no\n[8]\nname=Two\n");
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0], (TRoomConfig{7, "Den", "quiet", 4, true, false}));
    EXPECT_EQ(rooms[1].Name, "Two");
    const struct {
        const char* Text;
        const char* Message;
    } bad[] = {
        {"[1]\nname = A\ncolour = red\n", "line 3: unknown key"},
        {"[1]\nname = A\nmax_users = lots\n", "line 3"},
        {"[1]\nname = A\n[1]\nname = B\n", "line 3: room 1 is listed twice"},
        {"[1]\ndescription = no name\n", "has no name"},
        {"name = A\n", "line 1"},
        {"[0]\nname = Lobby\n", "line 1"},
        {"", "no rooms"},
    };
    for (const auto& b : bad) {
        try {
            ParseRooms(b.Text);
            ADD_FAILURE() << b.Text;
        } catch (const ERoomsFile& e) {
            EXPECT_NE(std::string(e.what()).find(b.Message), std::string::npos) << e.what();
        }
    }
}

TEST(RoomsFile, TheReadmeExampleIsTheFileThatLoads) {
    // A file that can not be opened reads as an empty string. The check on the example below
    // depends on this, since searching the README for empty text would succeed whatever it says.
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string example = read(ZUMVO_SOURCE_DIR "/server/rooms.example.ini");
    ASSERT_FALSE(example.empty());
    // The README shows the file indented by four blanks.
    std::string indented;
    // getline drops each newline and the loop puts it back behind four blanks, so the README must
    // hold the whole example as one unbroken block. A change to either file needs the same change
    // in the other.
    std::istringstream lines(example);
    for (std::string l; std::getline(lines, l);) indented += "    " + l + "\n";
    EXPECT_NE(read(ZUMVO_SOURCE_DIR "/server/README.md").find(indented), std::string::npos);
    EXPECT_EQ(ParseRooms(example),
              (std::vector<TRoomConfig>{
                  {1, "Sunny Side", "Open to all and kept clean.", 12, false, true}}));
}

TEST(RoomsFile, CommentsFollowNumbersAndFlagsButNotTexts) {
    // In a number or flag the value ends at "#" or ";", with or without a blank before it: "8 ;
    // small" gives 8 and "yes#members" gives yes. Names and descriptions keep both signs.
    const auto rooms = ParseRooms(
        "[3]\nname = Room #1 ; the best\ndescription = # and ; stay\n"
        "max_users = 8 ; small\nmembers_only = yes#members\nclean = no   ; dirty\n");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0], (TRoomConfig{3, "Room #1 ; the best", "# and ; stay", 8, true, false}));
}

TEST(UserAdd, ABadPasswordIsRefusedBeforeItIsAskedAgain) {
    test::TTempDir dir;
    // Three and seventeen characters, one below the shortest password allowed and one above the
    // longest.
    for (const char* password : {"abc", "abcdefghijklmnopq"}) {
        // A second line is ready in the input, so a command that did ask again would get an answer
        // and its prompt would show in err.
        std::istringstream in(std::string(password) + "\nsame\n");
        std::ostringstream err;
        EXPECT_EQ(RunUserAdd(dir.Path(), "alice", false, in, true, err), 1);
        EXPECT_EQ(err.str().find("The same again"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("nothing was added"), std::string::npos) << err.str();
    }
    // The same folder and name as in the loop: this succeeds only if the two refusals really added
    // nothing.
    std::istringstream in("secret1\nsecret1\n");
    std::ostringstream err;
    EXPECT_EQ(RunUserAdd(dir.Path(), "alice", false, in, true, err), 0) << err.str();
}

TEST(PublicHost, EveryAddressNamesTheMachinesOwn) {
    struct TCase {
        const char *Bind, *Public, *First, *Expected;
    };
    for (const TCase c :
         {TCase{"0.0.0.0", "", "192.0.2.7", "192.0.2.7"}, TCase{"::", "", "192.0.2.7", "192.0.2.7"},
          TCase{"0.0.0.0", "", "", "127.0.0.1"},
          TCase{"0.0.0.0", "game.lan", "192.0.2.7", "game.lan"},
          TCase{"127.0.0.1", "", "192.0.2.7", "127.0.0.1"}, TCase{"192.0.2.9", "host", "", "host"}})
        EXPECT_EQ(ChoosePublicHost(c.Bind, c.Public, c.First), c.Expected)
            << c.Bind << " " << c.Public;
    // A machine may have no address but loopback, and then the answer is empty and there is
    // nothing to check. Three dots mean a dotted IPv4 address.
    const std::string own = FirstNonLoopbackAddress();
    if (!own.empty()) {
        EXPECT_NE(own.rfind("127.", 0), 0u) << own;
        EXPECT_EQ(std::count(own.begin(), own.end(), '.'), 3) << own;
    }
}

TEST(BotPhrases, AnswersFitWhatWasSaid) {
    struct TCase {
        const char* Line;
        std::vector<std::string> Fitting;
    };
    // Where two rules could apply the expected list shows which one wins: "are you a BOT?" is a
    // question too, yet the answers about bots are wanted. "this is it" matches no rule and gets a
    // general remark.
    const TCase cases[] = {
        {"Hello everyone", {"hey ann!", "hi ann, good luck this round", "welcome ann"}},
        {"gg all", {"gg!", "well played", "gg, next one's mine"}},
        {"are you a BOT?", {"beep boop", "who, me?", "I'm just here for the Tokens"}},
        // ASCII capitals fold whatever the locale; bytes of UTF-8 text end a word and are
        // never folded into one.
        {"HeLLo", {"hey ann!", "hi ann, good luck this round", "welcome ann"}},
        {"\xC2\xABHELLO\xC2\xBB", {"hey ann!", "hi ann, good luck this round", "welcome ann"}},
        {"Zo\xC3\xAB wins, GG", {"gg!", "well played", "gg, next one's mine"}},
        {"\xC2\xBF\xC3\x89s un BOT?", {"beep boop", "who, me?", "I'm just here for the Tokens"}},
        {"what time is it?",
         {"hmm, no idea", "good question ann", "ask me after this round", "maybe?", "I'd say yes",
          "not sure, ann"}},
        // "this" holds "hi", but only whole words count.
        {"this is it",
         {"true", "ha, nice one ann", "fair enough", "focus, the next picture's coming", "agreed",
          "same here"}},
    };
    // The number passed as r selects the answer. Six values in a row are tried, as many as the
    // longest lists have entries, and each answer must be on the list for its line.
    for (const TCase& c : cases)
        for (uint32_t r = 0; r < 6; ++r) {
            const std::string answer = BotReply(c.Line, "ann", r);
            EXPECT_NE(std::find(c.Fitting.begin(), c.Fitting.end(), answer), c.Fitting.end())
                << c.Line << " -> " << answer;
        }
    EXPECT_NE(BotPrivateAnswer("ann", 1).find("ann"), std::string::npos);
}

TEST(WordFilter, MasksWholeWordsOnly) {
    // Each letter of a masked word becomes one star and the comma stays. "hello" and "shell" both
    // contain a rude word but are left alone, as they are longer words.
    EXPECT_EQ(MaskRudeWords("Damn, hello shell!"), "****, hello shell!");
    EXPECT_EQ(MaskRudeWords("what the HELL"), "what the ****");
}

}  // namespace
}  // namespace kep::server
