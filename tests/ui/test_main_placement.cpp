// The stored placement survives a restart; a stored size of 32 or less is not applied; the
// window gets no shorter while the chat panel is under 64 pixels.
#include "MainFixture.h"

#include "RoomTestFixture.h"  // ScenePng
#include "TestWebServer.h"
#include "ui/room/uRoomView.h"

#include "platform/uRegistry.h"

#include <QApplication>
#include <QAction>
#include <QSplitter>
#include <QTest>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

TEST_F(MainFixture, PlacementSurvivesARestart) {
    LogOn();
    {
        auto& f = Open();
        f.resize(1000, 700);
        f.FitPageAreaHeight(300);
        delete form.data();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Kep\\FormMain"));
    for (const char* name :
         {"pcDesignTabs.Height", "lvRooms.Columns", "lvUsers.Columns", "pUsers.Width",
          "bFormSize.Width", "bFormSize.Height", "pcCaptions.Tag", "WindowState", "Left", "Top"})
        EXPECT_TRUE(reg.ValueExists(name)) << name;
    EXPECT_EQ(reg.ReadInteger("bFormSize.Width"), 1000);
    EXPECT_EQ(reg.ReadInteger("bFormSize.Height"), 700);
    EXPECT_EQ(reg.ReadInteger("pcDesignTabs.Height"), 300);

    auto& again = Open();
    EXPECT_EQ(again.size(), QSize(1000, 700));
    EXPECT_EQ(Child<QStackedWidget>("pcDesignTabs")->height(), 300);
}

// Kept when the window closes, not only when it is freed: a program killed afterwards (the
// window of a session that went back to the wizard) keeps it.
TEST_F(MainFixture, PlacementIsWrittenWhenTheWindowCloses) {
    LogOn();
    auto& f = Open();
    f.resize(1010, 710);
    f.findChild<QAction*>("aBack")->trigger();  // in no room: closes at once
    ASSERT_EQ(wizard.Shown, 1);
    ASSERT_FALSE(form.isNull()) << "still there until the event loop frees it";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Kep\\FormMain"));
    EXPECT_EQ(reg.ReadInteger("bFormSize.Width"), 1010);
    EXPECT_EQ(reg.ReadInteger("bFormSize.Height"), 710);
}

TEST_F(MainFixture, AStoredSizeOf32OrLessIsNotApplied) {
    LogOn();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\FormMain", true));
        reg.WriteInteger("bFormSize.Width", 32);
        reg.WriteInteger("bFormSize.Height", 720);
    }
    auto& f = Open();
    EXPECT_EQ(f.size(), QSize(890, 720));
    delete form.data();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Kep\\FormMain", true));
        reg.WriteInteger("bFormSize.Width", 950);
        reg.WriteInteger("bFormSize.Height", 12);
    }
    EXPECT_EQ(Open().size(), QSize(950, 634));
}

TEST_F(MainFixture, AShortChatPanelKeepsTheLastHeight) {
    LogOn();
    auto& f = Open();
    // At the design size the chat panel is 62 pixels high: the window gets no shorter.
    ASSERT_LT(Child<QWidget>("pChat")->height(), 64);
    EXPECT_EQ(f.AcceptedHeight(500), 634);
    EXPECT_EQ(f.AcceptedHeight(700), 700);
}

// The round's picture sets the page area's height in the window itself: a picture taller
// than the work area leaves the chat panel at its minimum of 0; a short one leaves the page
// area at its own minimum and the chat panel the rest.
TEST_F(MainFixture, ThePicturesHeightSplitsTheWorkAreaOfTheWindow) {
    TTestWebServer web;
    LogOn("carol", 7);
    Lobby();
    Enter(7);
    auto& f = Open();
    f.resize(ui::TFormMain::kDesignWidth, ui::TFormMain::kDesignHeight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* area = Child<QWidget>("pBottomWorkArea");
    auto* chatPanel = Child<QWidget>("pChat");
    auto* tabs = Child<QStackedWidget>("pcDesignTabs");
    const int handle = Child<QSplitter>("splMain")->handleWidth();
    for (const auto& [width, height] : {std::pair{256, 2000}, std::pair{512, 200}}) {
        SCOPED_TRACE(height);
        const std::string path = "/round" + std::to_string(height) + ".png";
        web.Serve(path, ScenePng(width, height), "image/png");
        TRoomStateRecord s;
        s.GameState = 1;  // each round's picture comes with its picture state
        Deliver(scRoomState, s.Encode(), 7);
        s.GameState = 2;
        s.TimeLeft = 23000;
        s.PictureAddress = web.Url(path);
        Deliver(scRoomState, s.Encode(), 7);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                f.tmIfaceTimer();
                return f.RoomView()->PictureShown() && !f.RoomView()->PictureLoading();
            },
            5000));
        QApplication::processEvents();
        if (height == 2000) {
            EXPECT_EQ(chatPanel->height(), 0);
            EXPECT_EQ(tabs->height(), area->height() - handle);
        } else {
            EXPECT_EQ(tabs->height(), 180) << "the page area's own minimum";
            EXPECT_EQ(tabs->height() + handle + chatPanel->height(), area->height());
        }
    }
}

}  // namespace
}  // namespace kep::test
