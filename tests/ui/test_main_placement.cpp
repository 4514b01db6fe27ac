// The stored placement survives a restart; a stored size of 32 or less is not applied; the
// window gets no shorter while the chat panel is under 64 pixels.
#include "MainFixture.h"

#include "platform/uRegistry.h"

#include <QSplitter>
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
    for (const char* name : {"pcDesignTabs.Height", "lvRooms.Columns", "lvUsers.Columns", "pUsers.Width",
                             "bFormSize.Width", "bFormSize.Height", "pcCaptions.Tag", "WindowState",
                             "Left", "Top"})
        EXPECT_TRUE(reg.ValueExists(name)) << name;
    EXPECT_EQ(reg.ReadInteger("bFormSize.Width"), 1000);
    EXPECT_EQ(reg.ReadInteger("bFormSize.Height"), 700);
    EXPECT_EQ(reg.ReadInteger("pcDesignTabs.Height"), 300);

    auto& again = Open();
    EXPECT_EQ(again.size(), QSize(1000, 700));
    EXPECT_EQ(Child<QStackedWidget>("pcDesignTabs")->height(), 300);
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

} // namespace
} // namespace kep::test
