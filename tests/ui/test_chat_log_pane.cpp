// Chat logs from the pane: off by default, every conversation's lines on disk when asked
// for, and a folder that can not be written told once in the chat while the game goes on.
#include "test_chat_fixture.h"

#include "platform/uFiles.h"
#include "protocol/uVocabulary.h"

#include <cstdlib>

namespace kep::test {
namespace {

// Points the pane at a throwaway data folder and reads back the log files it leaves there. SetUp
// must set XDG_DATA_HOME before the base fixture makes the pane, and then logs bob on and enters
// room 7. The tests send lines through ChatFromServer and compare what the pane shows with what is
// on disk.
class ChatLogPaneTest : public LobbyChatFixture {
protected:
    void SetUp() override {
        // The pane finds its folder from the environment when it is made.
        const char* old = std::getenv("XDG_DATA_HOME");
        // Unset and empty are kept apart, so TearDown can unset the variable again rather than
        // leave it empty.
        oldDataHome = old ? std::optional<std::string>(old) : std::nullopt;
        dataHome = std::filesystem::temp_directory_path() /
                   ("zumvo-chatlog-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would upset the test that expects
        // none.
        std::filesystem::remove_all(dataHome);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        LobbyChatFixture::SetUp();
        if (HasFatalFailure()) return;
        engine->SetServerHost("127.0.0.1");
        LogOn("bob", 7);
        Lobby();
        Enter(7);
        Sent();
        server = dataHome / "zumvo/logs" / ("127.0.0.1_" + std::to_string(engine->ServerPort()));
    }
    void TearDown() override {
        // The window and its pane go first, while the variable and the folder are still in place.
        LobbyChatFixture::TearDown();
        if (oldDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dataHome);
    }
    // The log's lines without their date and time.
    std::vector<std::string> Logged(const std::string& file) const {
        std::vector<std::string> out;
        const std::string text = ReadWholeFile((server / file).string()).value_or("");
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            // The first 20 characters are the stamp. With at 0 and the newline at 31, substr(20,
            // 11) gives "<ann> hello".
            out.push_back(text.substr(at + 20, end - at - 20));
            at = end + 1;
        }
        return out;
    }
    int Reports() const {
        int n = 0;
        for (const QString& line : Lines())
            n += line.contains("The chat log could not be written") ? 1 : 0;
        return n;
    }

    std::filesystem::path dataHome, server;
    std::optional<std::string> oldDataHome;
};

TEST_F(ChatLogPaneTest, NothingIsKeptUnlessAskedFor) {
    ChatFromServer(mkRoom, "ann", "hello", 7);
    ChatFromServer(mkPrivate, "ann", "psst", -1, "bob");
    EXPECT_EQ(Lines().size(), 2);
    // The parent folder is checked, so even an empty log folder would fail.
    EXPECT_FALSE(std::filesystem::exists(dataHome / "zumvo"));
}

TEST_F(ChatLogPaneTest, RoomAndPrivateLinesAreKeptInTheirFiles) {
    // Set after the pane was made, so the setting has to take effect on a living pane.
    profile->KeepChatLogs = true;
    ChatFromServer(mkRoom, "ann", "hello", 7);
    ChatFromServer(mkPrivate, "ann", "psst", -1, "bob");
    ChatFromServer(mkAction, "carl", "waves", 7);
    EXPECT_EQ(Logged("Big Room.log"), (std::vector<std::string>{"<ann> hello", "* carl waves"}));
    EXPECT_EQ(Logged("ann.log"), (std::vector<std::string>{"<ann> psst"}));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(ChatLogPaneTest, AnUnwritableFolderIsToldOnceAndTheChatGoesOn) {
    profile->KeepChatLogs = true;
    std::filesystem::create_directories(dataHome / "zumvo");
    // A plain file in the folder's place makes writing fail even for root, whom permission bits
    // would not stop.
    ReplaceFile((dataHome / "zumvo/logs").string(), "in the way");
    ChatFromServer(mkRoom, "ann", "one", 7);
    ChatFromServer(mkRoom, "ann", "two", 7);
    ChatFromServer(mkPrivate, "ann", "three", -1, "bob");
    // Three lines in two conversations fail, yet one report is expected.
    EXPECT_EQ(Reports(), 1) << Lines().join("\n").toStdString();
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains("<ann> one"));
    EXPECT_TRUE(lines.contains("<ann> two"));
    EXPECT_TRUE(lines.contains("*MSG* from <ann> three"));
    EXPECT_TRUE(prompts.Texts("error").isEmpty());
}

}  // namespace
}  // namespace kep::test
