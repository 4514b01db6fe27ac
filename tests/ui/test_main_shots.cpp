// Pictures of the whole main window for people to look at, with no skin and with the two
// skins we ship: the lobby with a filled rooms list, chat lines of every kind and the users
// list; a game room showing its picture, the voting, the captions and the round's end.
#include "ContrastCheck.h"
#include "ContrastCheck.h"
#include "MainFixture.h"
#include "RoomSpec.h"

#include "RoomTestFixture.h"  // ScenePng
#include "TestWebServer.h"
#include "engine/uKepMessage.h"
#include "protocol/uKepChatRecords.h"
#include "storage/uProgramFolder.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uChatView.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/room/uRoomView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QHeaderView>
#include <QTableView>
#include <QTextEdit>

#include <filesystem>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// Walks a real main window through scripted server records, saves a picture at each stage and
// checks that its texts can be read. Each test sets the skin and profile options first, logs on,
// enters the lobby and then opens the window; the helpers next deliver rooms, users, chat, room
// states and captions as the server would. The interface timer is called by hand, so the window
// moves on only as far as the tests tick it. Settle does that before a picture is taken or a size
// is measured.
class MainShots : public MainFixture {
protected:
    // With ShowConnectedTime on, the lConnected label has the text that the lobby shot checks. The
    // options are set before the window opens.
    void UseShotSkin(const std::string& name) {
        UseSkin(name);
        profile->MuteAll = true;
        profile->ShowConnectedTime = true;
        profile->ShowSendButton = true;
    }

    // Room 7 is the one the tests enter later. The others add a full room (10 of 10) and an empty
    // one (0 of 8).
    void Rooms() {
        Deliver(
            scRoomsList,
            RoomsListPayload({{7, "Big Room", 9, 10, 0, 0, 3, "The busiest room of the evening"},
                              {12, "Quiet", 2, 10, 1, 1, 2, "Members only, clean captions"},
                              {14, "Night Owls", 10, 10, 0, 0, 4, "Full until the small hours"},
                              {15, "Picture Pros", 5, 12, 1, 0, 1, "For the keen caption writers"},
                              {16, "Sandbox", 0, 8, 0, 1, 0, "Try the game out"}}));
    }
    void Users(int32_t roomId) {
        RoomUsers(roomId,
                  {User(7, "carol", 3, 1), User(2, "alice", 10, 3), User(3, "bob", 10, 2, 1),
                   User(4, "dave", 12, 5), User(5, "erin", 0, 0)});
    }
    // The same script serves the lobby (0) and room 7. The broadcast goes out with -1 because it
    // belongs to no single room, while the parser lines come from the engine itself and not from a
    // server record.
    void Chat(int32_t roomId) {
        ChatFromServer(mkNotice, "server", "Joins: carol", roomId);
        ChatFromServer(mkRoom, "alice",
                       "hi carol! the picture is up at http://127.0.0.1:7081/pic.jpg", roomId);
        ChatFromServer(mkAction, "dave", "waves from the corner", roomId);
        ChatFromServer(mkPrivate, "bob", "got a good caption?", roomId, "carol");
        ChatFromServer(mkPrivate, "self", "always", roomId, "bob");
        ChatFromServer(mkBroadcast, "admin", "The server restarts at midnight", -1);
        engine->ParseChatLine("/join Atlantis", roomId);
        engine->ShowInfoLine("/msg <user> <text>", "parser");
        engine->ShowInfoLine("    sends a private message", "parser");
        ChatFromServer(mkNotice, "server", "Leave: erin", roomId);
    }

    // GameNumber 90 is the number that Captions puts into its records too, so keep the two equal.
    static TRoomStateRecord State(uint8_t gameState, const std::string& picture) {
        TRoomStateRecord s;
        s.GameState = gameState;
        s.UserCount = 5;
        s.GameNumber = 90;
        s.RoundNumber = 2;
        s.TimeLeft = 23000;
        s.PictureAddress = picture;
        return s;
    }
    void Captions(bool voting) {
        const std::pair<const char*, const char*> captions[] = {
            {"alice", "Is this the hut where the sun sleeps?"},
            {"bob", "Who left the lights on over the hills?"},
            {"dave",
             "Are those two eyes watching us from the little brown house, or is it just the "
             "way the window frames catch the last of the evening light?"},
            {"erin", "Why is the sun always late on Mondays?"}};
        TCaptionsList list;
        int32_t votes = 0;
        for (auto [author, text] : captions) {
            TCaptionRecord r;
            r.GameNumber = 90;
            r.AuthorName = author;
            r.Text = text;
            // While voting, nobody has votes yet. For the results the counter gives (0*2+1)%4 = 1,
            // then 3, 5%4 = 1 and 7%4 = 3, so alice and dave get 1 and bob and erin 3.
            r.Votes = voting ? 0 : (votes++ * 2 + 1) % 4;
            list.Captions.push_back(r);
        }
        Deliver(voting ? scVotingCaptions : scResultCaptions, list.Encode(), 7);
    }
    // Ticks of the interface timer until done (the downloads complete on their workers).
    bool Ticks(ui::TFormMain& f, const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                // The tick sits inside the condition, so the window takes up a finished download
                // while the wait goes on. The wait gives up after 5 seconds and returns false.
                f.tmIfaceTimer();
                return done();
            },
            5000);
    }
    void Settle(ui::TFormMain& f) {
        for (int i = 0; i < 15; ++i) f.tmIfaceTimer();  // the settings, the fade
        // Handles the layout and paint events the ticks left behind, so that a grab or a measured
        // size is up to date.
        QApplication::processEvents();
    }
    void Snap(ui::TFormMain& f, const std::string& name, const std::string& skin) {
        Settle(f);
        // An empty skin name becomes "designed" in the picture's name, as in main_lobby_designed
        // beside main_lobby_Dusk.
        Shot(f, "main_" + name + "_" + (skin.empty() ? "designed" : skin));
        // The connection label keeps its fixed colours whatever the skin.
        const auto failures = UnreadableTexts(f, {"lConnected"});
        EXPECT_TRUE(failures.empty()) << name << " " << skin << ":\n" << Describe(failures);
    }

    TTestWebServer web;
};

TEST_F(MainShots, LobbyAndAGameRoomInEachLook) {
    web.Serve("/round.png", ScenePng(512, 384), "image/png");
    for (const std::string skin : {"", "Classic", "Dusk"}) {
        SCOPED_TRACE(skin);
        // A skin whose pack is not in the program folder is passed over, not failed. The designed
        // look needs no pack and is always run.
        if (!skin.empty() && !fs::exists(ProgramDataFolder() + "skins/" + skin + ".dat")) continue;
        UseShotSkin(skin);
        // Emptied on each turn, so the error check at the end speaks for this look alone.
        prompts.Asked.clear();
        // User 7 is the carol of the users list, so the player's own row is in it.
        LogOn("carol", 7);
        Enter(0);
        auto& f = Open();
        f.resize(ui::TFormMain::kDesignWidth, ui::TFormMain::kDesignHeight);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        Rooms();  // the reply to the window's request
        Users(0);
        Chat(0);
        static_cast<QAbstractItemView*>(f.LobbyView()->RoomsList())->setFocus();
        static_cast<QAbstractItemView*>(f.LobbyView()->RoomsList())
            ->selectionModel()
            ->select(f.LobbyView()->RoomsList()->model()->index(1, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Only put into the input, not sent, so the picture shows a line being written.
        static_cast<QLineEdit*>(f.ChatPane()->Input())->setText("nice one");
        Snap(f, "lobby", skin);
        EXPECT_EQ(Child<QLabel>("lLocationInfo")->text(), "Lobby");
        // Just the start is compared, since what follows depends on how long the connection has
        // lasted.
        EXPECT_TRUE(Child<QLabel>("lConnected")->text().startsWith("Connected\n"));

        // A game room: the picture with a caption being written.
        Enter(7);
        Users(7);
        Chat(7);
        // The room states go out in rising order from here, 0, 2, 3, 4 and 5, with a picture taken
        // after each.
        Deliver(scRoomState, State(0, std::string()).Encode(), 7);
        Snap(f, "room_idle", skin);
        Deliver(scRoomState, State(2, web.Url("/round.png")).Encode(), 7);
        // Without this wait the picture could be taken while the download is still running.
        ASSERT_TRUE(Ticks(
            f, [&] { return f.RoomView()->PictureShown() && !f.RoomView()->PictureLoading(); }));
        QTest::keyClicks(f.RoomView()->CaptionEntry(), "Is this the hut where the sun sleeps?");
        Snap(f, "room_picture", skin);

        // The captions are delivered ahead of the state that shows them, here and for the results
        // below.
        Captions(true);
        Deliver(scRoomState, State(3, web.Url("/round.png")).Encode(), 7);
        // Shift+Tab from the chat input reaches the grid and a digit votes.
        QWidget* grid = f.RoomView()->CaptionsGrid();
        // Puts the focus at a known place first, as the step back is taken from there.
        f.FocusChatInput(false);
        f.aTabBackExecute();
        ASSERT_TRUE(grid->hasFocus());
        // Takes away what was sent so far, so the next call counts just the command the digit key
        // causes.
        Sent();
        QTest::keyClick(grid, Qt::Key_2);
        EXPECT_EQ(Sent().size(), 1u);
        Deliver(scVoteAccepted, {}, 7, 7, 1);
        // From the grid Tab goes back to the chat input.
        grid->setFocus();
        f.aTabExecute();
        EXPECT_TRUE(f.ChatPane()->Input()->hasFocus());
        Snap(f, "room_voting", skin);

        Captions(false);
        Deliver(scRoomState, State(4, web.Url("/round.png")).Encode(), 7);
        Snap(f, "room_captions", skin);

        // The winner and the text repeat bob's entry in Captions, so the ending agrees with the
        // list shown before it.
        TRoundResultRecord r;
        r.WinnerName = "bob";
        r.GameOver = 1;
        r.GameWinnerRankUp = 1;
        r.GameWinnerName = "bob";
        r.CaptionText = "Who left the lights on over the hills?";
        // The result comes before state 5, so the ending has its winner when the state arrives.
        Deliver(scRoundResult, r.Encode(), 7);
        Deliver(scRoomState, State(5, web.Url("/round.png")).Encode(), 7);
        Snap(f, "room_ending", skin);
        EXPECT_EQ(f.RoomView()->CurrentCaptionPage()->objectName(), "tsWinner");

        EXPECT_TRUE(prompts.Texts("error").empty()) << skin;
        // The window has to go before the next turn opens one in another look. The reference f is
        // dead from here on.
        delete form.data();
    }
}

TEST_F(MainShots, ThePictureGrowsWithTheWindowUpToItsOwnSize) {
    // The picture is 4:3 and larger than the design's space for it, so it is first drawn reduced
    // and has room to grow.
    web.Serve("/round.png", ScenePng(480, 360), "image/png");
    UseShotSkin("");
    LogOn("carol", 7);
    Enter(0);
    auto& f = Open();
    f.resize(ui::TFormMain::kDesignWidth, ui::TFormMain::kDesignHeight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Rooms();
    Enter(7);
    Users(7);
    Deliver(scRoomState, State(2, web.Url("/round.png")).Encode(), 7);
    ASSERT_TRUE(
        Ticks(f, [&] { return f.RoomView()->PictureShown() && !f.RoomView()->PictureLoading(); }));
    Settle(f);
    const QSize design = f.RoomView()->PictureDrawnSize();
    EXPECT_EQ(f.RoomView()->PicturePanelWidth(), 274);
    // 480x360 reduced by 8/15 on both sides.
    EXPECT_EQ(design, QSize(256, 192));
    const int designPages = f.findChild<QWidget*>("pcDesignTabs")->height();
    Shot(f, "main_picture_design");

    f.resize(1600, 1000);
    Settle(f);
    const QSize grown = f.RoomView()->PictureDrawnSize();
    Shot(f, "main_picture_1600x1000");
    // More than 256 * 3 / 2 = 384 wide, yet by the next checks never beyond the picture's own
    // 480x360.
    EXPECT_GT(grown.width(), design.width() * 3 / 2);
    EXPECT_LE(grown.width(), 480);
    EXPECT_LE(grown.height(), 360);
    // One pixel is allowed for rounding to whole pixels.
    EXPECT_NEAR(grown.width() * 3.0 / 4.0, grown.height(), 1.0);  // the picture's own shape
    // The automatic height gave the pages the room the wider picture takes.
    EXPECT_GT(f.findChild<QWidget*>("pcDesignTabs")->height(), designPages);
    // The taller pages must not squeeze the chat away.
    EXPECT_GE(f.findChild<QWidget*>("pChat")->height(), 64);

    // Back at the design size the design's sizes stand again.
    f.resize(ui::TFormMain::kDesignWidth, ui::TFormMain::kDesignHeight);
    // The sizes follow in the timer's ticks, so they are read only after these.
    Settle(f);
    EXPECT_EQ(f.RoomView()->PicturePanelWidth(), 274);
    EXPECT_EQ(f.RoomView()->PictureDrawnSize(), design);
}

TEST_F(MainShots, TheLobbyShowsChatLinesAndUsersAtTheDesignSize) {
    UseShotSkin("");
    LogOn("carol", 7);
    Enter(0);
    auto& f = Open();
    f.resize(ui::TFormMain::kDesignWidth, ui::TFormMain::kDesignHeight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Settle(f);
    Users(0);
    Chat(0);
    Settle(f);
    auto* messages = f.ChatPane()->Messages();
    const int line = QFontMetrics(messages->document()->defaultFont()).lineSpacing();
    // Measured in the view's own font, so the check holds whatever font the machine has.
    EXPECT_GE(messages->viewport()->height(), 3 * line);
    auto* users = f.findChild<QAbstractItemView*>("lvUsers");
    ASSERT_NE(users, nullptr);
    // The cast is unchecked and relies on lvUsers being a table, whose row height is needed here.
    const int row = static_cast<QTableView*>(users)->verticalHeader()->defaultSectionSize();
    EXPECT_GE(users->viewport()->height(), 4 * row);
}

}  // namespace
}  // namespace kep::test
