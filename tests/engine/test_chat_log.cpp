// Chat logs on disk: lines appended in order with their date and time, one file per room and
// per private conversation under a folder per server, private modes, names made safe, and a
// failing folder told once.
#include "EngineFixture.h"

#include "engine/uKepChatLog.h"
#include "platform/uFiles.h"
#include "protocol/uKepChatRecords.h"

#include <sys/stat.h>

#include <regex>

namespace kep {
namespace {

using test::EngineFixture;

// A missing file reads as a marker text, so a comparison fails with something readable and can't
// be mistaken for an empty file.
std::string Read(const std::filesystem::path& path) {
    return ReadWholeFile(path.string()).value_or("<missing>");
}

// The mask drops the file type bits and keeps the permission bits. A path that can't be examined
// gives 0, which never matches the 0700 or 0600 expected below.
unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class ChatLog : public EngineFixture {
protected:
    // The base SetUp comes first because root is built from its folder. Only the path is set here;
    // making the folders is left to the log.
    void SetUp() override {
        EngineFixture::SetUp();
        root = folder / "data/zumvo/logs";
    }
    std::filesystem::path root;
};

// Append hands back a report only when there is something to tell. No report doesn't prove that a
// line was written, since repeated failures are silent too, so the files themselves are read back.
TEST_F(ChatLog, LinesAreAppendedInOrderWithTheirTimesAndPrivateModes) {
    TKepChatLog log(root.string());
    // Every expected stamp derives from this time: 65 seconds after 09:05:07 is 09:06:12, 70
    // seconds is 09:06:17, and 3600 seconds is 10:05:07.
    const TDateTime first = EncodeDateTime(2027, 1, 4, 9, 5, 7, 0);
    EXPECT_FALSE(log.Append("127.0.0.1:7080", "Big Room", first, "<ann> hello"));
    EXPECT_FALSE(log.Append("127.0.0.1:7080", "Big Room", first + SecondsSpan(65), "<bob> hi ann"));
    EXPECT_FALSE(log.Append("127.0.0.1:7080", "ann", first + SecondsSpan(70), "<ann> psst"));
    // Line breaks inside a chat line stay inside its one line.
    EXPECT_FALSE(log.Append("127.0.0.1:7080", "Big Room",
                            EncodeDateTime(2027, 12, 31, 23, 59, 58, 0), "<ann> two\r\nlines"));
    const auto server = root / "127.0.0.1_7080";
    // Each line break character becomes one space, so the pair \r\n leaves two spaces between
    // "two" and "lines".
    EXPECT_EQ(Read(server / "Big Room.log"),
              "2027-01-04 09:05:07 <ann> hello\n"
              "2027-01-04 09:06:12 <bob> hi ann\n"
              "2027-12-31 23:59:58 <ann> two  lines\n");
    EXPECT_EQ(Read(server / "ann.log"), "2027-01-04 09:06:17 <ann> psst\n");

    // A later session appends to what is there.
    TKepChatLog again(root.string());
    EXPECT_FALSE(again.Append("127.0.0.1:7080", "ann", first + SecondsSpan(3600), "<bob> later"));
    EXPECT_EQ(Read(server / "ann.log"),
              "2027-01-04 09:06:17 <ann> psst\n2027-01-04 10:05:07 <bob> later\n");

    EXPECT_EQ(Mode(root), 0700u);
    EXPECT_EQ(Mode(server), 0700u);
    EXPECT_EQ(Mode(server / "Big Room.log"), 0600u);
    EXPECT_EQ(Mode(server / "ann.log"), 0600u);

    // A file or folder someone opened up is made private again at the next line.
    ::chmod((server / "ann.log").c_str(), 0644);
    ::chmod(server.c_str(), 0755);
    // This stamp is earlier than the last one in the file. Lines go in by order of arrival, and
    // nothing here asks for rising times.
    EXPECT_FALSE(again.Append("127.0.0.1:7080", "ann", first, "<ann> again"));
    EXPECT_EQ(Mode(server), 0700u);
    EXPECT_EQ(Mode(server / "ann.log"), 0600u);
}

TEST_F(ChatLog, NamesAreMadeSafeAsFileNames) {
    // Leading dots and trailing spaces are dropped; separators, reserved characters and control
    // characters each become an underscore; an empty result becomes "_". So "../../etc/passwd"
    // first loses its two leading dots, then its three slashes turn into underscores, while the
    // inner ".." stays because it no longer stands alone between separators.
    const std::pair<std::string, std::string> cases[] = {
        {"Big Room", "Big Room"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "_"},
        {".hidden", "hidden"},
        {"", "_"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"tab\there\x7F", "tab_here_"},
        {"Caf\xC3\xA9 ", "Caf\xC3\xA9"},
        {"127.0.0.1:7080", "127.0.0.1_7080"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(TKepChatLog::SafeFileName(name), safe) << name;
    // Long names are cut at a whole character.
    std::string long_name;
    // Each é takes two bytes, so this name has 200 bytes and the cut at 120 falls exactly after
    // the 60th character.
    for (int i = 0; i < 100; ++i) long_name += "\xC3\xA9";
    const std::string cut = TKepChatLog::SafeFileName(long_name);
    EXPECT_EQ(cut.size(), 120u);
    EXPECT_EQ(cut, long_name.substr(0, 120));
    // The single-byte x shifts every character by one: 1 + 59 * 2 = 119 bytes fit, and a 60th é
    // would end at byte 121. Cutting at 120 would leave half a character.
    const std::string odd = TKepChatLog::SafeFileName("x" + long_name);
    EXPECT_EQ(odd.size(), 119u);

    TKepChatLog log(root.string());
    // Server and conversation names are both made safe, since either one could otherwise climb out
    // of its folder.
    EXPECT_FALSE(log.Append("host/../x", "../../escape", 46000.5, "<ann> hi"));
    EXPECT_TRUE(std::filesystem::exists(root / "host_.._x" / "_.._escape.log"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);
}

TEST_F(ChatLog, AnUnwritableFolderIsToldOnceUntilWritingWorksAgain) {
    std::filesystem::create_directories(root.parent_path());
    // A plain file where the folder should be gives the same "Not a directory" error for every
    // user, whereas permission bits would not stop root.
    ReplaceFile(root.string(), "not a folder");  // refused even to root
    TKepChatLog log(root.string());
    const auto report = log.Append("server", "Big Room", 46000.5, "<ann> one");
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("[E] The chat log could not be written to the folder \"" +
                           root.string() + "/server\": Not a directory"),
              std::string::npos)
        << *report;
    // The folder has already been reported, so a second line stays quiet, and so does another
    // conversation that fails for the same reason.
    EXPECT_FALSE(log.Append("server", "Big Room", 46000.5, "<ann> two"));
    EXPECT_FALSE(log.Append("server", "ann", 46000.5, "<ann> three"));

    std::filesystem::remove(root);
    // With the obstacle gone, the log makes the folder itself. This success also ends the silence,
    // so a later failure is reported again.
    EXPECT_FALSE(log.Append("server", "Big Room", 46000.5, "<ann> four"));
    // Only the fourth line is there: those refused earlier are not kept for later. The time
    // 46000.5 is noon on day 46000 counted from 1899-12-30, hence 2025-12-09 12:00:00.
    EXPECT_EQ(Read(root / "server/Big Room.log"), "2025-12-09 12:00:00 <ann> four\n");

    // A conversation file that is no plain file fails on its own, and is told anew.
    std::filesystem::create_directories(root / "server/Quiet.log");
    const auto again = log.Append("server", "Quiet", 46000.5, "<ann> five");
    ASSERT_TRUE(again);
    EXPECT_NE(again->find("Quiet.log\": Is a directory"), std::string::npos) << *again;
    // The same conversation file failing again is silent, just as with the folder.
    EXPECT_FALSE(log.Append("server", "Quiet", 46000.5, "<ann> six"));
}

// Record picks the file and the wording from the event's kind, room and names, so the test sends
// records through the engine and looks at which files appear.
TEST_F(ChatLog, EngineEventsGoToTheirConversations) {
    engine->SetServerHost("127.0.0.1");  // as the server list names it
    LogOn();
    Lobby();
    Enter(7);
    TKepChatLog log(root.string());
    engine->OnChatMessage = [&](TKepClient* e, uint8_t kind, int32_t roomId,
                                const std::string& from, const std::string& text,
                                TKepMessage* message) {
        EXPECT_FALSE(log.Record(*e, kind, roomId, from, text, message));
    };
    const auto deliver = [&](uint8_t kind, int32_t room, const std::string& from,
                             const std::string& to, const std::string& text) {
        TChatMessageRecord r;
        r.Sender = from;
        r.Recipient = to;
        r.Text = text;
        Deliver(scChatMessage, r.Encode(), room, 20, kind);
    };
    deliver(mkRoom, 7, "ann", "", "hello room");
    deliver(mkAction, 7, "ann", "", "waves");
    deliver(mkPrivate, -1, "ann", "bob", "psst");
    // The user's own private line is filed under the recipient, ann, so both sides of the talk
    // share one file. It is written with the name bob, though the record's sender is "self".
    deliver(mkPrivate, -1, "self", "ann", "psst back");
    deliver(mkNotice, 7, "server", "", "Joins: carl");
    engine->ShowInfoLine("only for me", "");  // the program's own line: not kept
    deliver(mkRoom, 7, "carl", "", "two\nlines");
    deliver(mkRoom, 12, "dan", "", "another room's line, not shown");

    // The stamps come from the running test, so only their form is checked. Date, space, time and
    // space make 10 + 1 + 8 + 1 = 20 characters, which are then cut off.
    const auto lines = [&](const std::string& file) {
        std::vector<std::string> out;
        const std::string text =
            Read(root / ("127.0.0.1_" + std::to_string(engine->ServerPort())) / file);
        static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            // Without a final line break, end is npos: substr takes the rest of the text, and
            // setting the position to the size ends the loop.
            const std::string line = text.substr(at, end - at);
            EXPECT_TRUE(std::regex_search(line, stamp)) << line;
            out.push_back(line.size() > 20 ? line.substr(20) : line);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    };
    // Ordinary lines, actions and notices each have their own form. The info line and the line for
    // room 12 must not appear.
    EXPECT_EQ(lines("Big Room.log"),
              (std::vector<std::string>{"<ann> hello room", "* ann waves", "*** Joins: carl",
                                        "<carl> two lines"}));
    EXPECT_EQ(lines("ann.log"), (std::vector<std::string>{"<ann> psst", "<bob> psst back"}));
    // Counting the files under every server folder shows that the two lines left out did not land
    // in a file of their own either.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace kep
