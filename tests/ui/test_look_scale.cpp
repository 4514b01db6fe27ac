// No text clipped at any scale: the lobby, a room in each state and every dialog, drawn at
// the scale the run has (the suite runs this file at 1, 1.5 and 2), on no skin, Classic and
// Dusk; their pictures go to the shots folder with the scale in their names.
#include "ClipCheck.h"
#include "ContrastCheck.h"
#include "MainFixture.h"
#include "RoomSpec.h"

#include "RoomTestFixture.h"  // ScenePng
#include "TestWebServer.h"
#include "protocol/uKepChatRecords.h"
#include "storage/uProgramFolder.h"
#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uSettings.h"
#include "ui/dialogs/uUserInfo.h"
#include "ui/room/uRoomView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

namespace fs = std::filesystem;

// Drives the real windows through their states and, at each stop, checks that no text is clipped
// or too faint and saves a picture. Both tests repeat the whole round for every look that Looks()
// finds, setting the skin before any window is built. The main window is fed with server messages
// through Deliver() and moved on by Settle(), which ticks its timer by hand; the dialogs are
// filled directly. Every stop ends in Expect(), whose messages and picture names carry the look
// and the scale from Tag().
class ScaleFit : public MainFixture {
protected:
    static std::vector<std::string> Looks() {
        // The empty name stands for no skin, so the designed look is tested even if no pack is
        // present.
        std::vector<std::string> out{""};
        // A skin whose .dat file is absent is passed over without a failure.
        for (const char* skin : {"Classic", "Dusk"})
            if (fs::exists(ProgramDataFolder() + "skins/" + skin + ".dat")) out.push_back(skin);
        return out;
    }
    static std::string Tag(const std::string& skin) {
        // Dusk at 1.5 gives "Dusk_x1_5", and the empty name at 1 gives "designed_x1"; replacing
        // the dot keeps it from reading as a file extension.
        return (skin.empty() ? std::string("designed") : skin) + "_x" +
               QString::number(qApp->devicePixelRatio()).replace('.', '_').toStdString();
    }
    void Expect(QWidget& w, const std::string& what, const std::string& skin) {
        // Pending layout and paint events have to run first, or the texts would be measured
        // against old geometry.
        QApplication::processEvents();
        const auto clipped = ClippedTexts(w);
        EXPECT_TRUE(clipped.empty()) << what << " " << Tag(skin) << ":\n" << Lines(clipped);
        const auto faint = UnreadableTexts(w, {"lConnected"});
        EXPECT_TRUE(faint.empty()) << what << " " << Tag(skin) << ":\n" << Describe(faint);
        // The checks above do not stop the test, so the picture is saved even when one of them
        // fails.
        Shot(w, what + "_" + Tag(skin));
    }
    static TRoomStateRecord State(uint8_t gameState, const std::string& picture) {
        TRoomStateRecord s;
        s.GameState = gameState;
        s.UserCount = 5;
        // Captions() uses the same game number, so the captions and the room state describe one
        // game.
        s.GameNumber = 90;
        s.RoundNumber = 2;
        s.TimeLeft = 23000;
        s.PictureAddress = picture;
        return s;
    }
    void Captions(bool voting) {
        TCaptionsList list;
        int n = 0;
        // Letters such as j, g, p, q and y hang below the baseline, so a line cut off at the
        // bottom shows up as clipped.
        for (const char* text :
             {"Is this the hut where the sun sleeps?", "Who left the lights on over the hills?",
              "Why is the sun always late on Mondays? Jiggly quips, yes."}) {
            TCaptionRecord r;
            r.GameNumber = 90;
            r.AuthorName = n == 0 ? "alice" : n == 1 ? "bob" : "dave";
            r.Text = text;
            // While voting, each caption has 0 votes; in the results the three get 0, 1 and 2.
            r.Votes = voting ? 0 : n;
            ++n;
            list.Captions.push_back(r);
        }
        Deliver(voting ? scVotingCaptions : scResultCaptions, list.Encode(), 7);
    }
    void Settle(ui::TFormMain& f) {
        // Calling the timer's handler directly moves the window on by a fixed number of ticks
        // without waiting for real time.
        for (int i = 0; i < 15; ++i) f.tmIfaceTimer();
        QApplication::processEvents();
    }

    TTestWebServer web;
};

TEST_F(ScaleFit, TheMainWindowInEachStateFitsItsTexts) {
    // Must be served before the first room state names its address, since the window then fetches
    // it.
    web.Serve("/round.png", ScenePng(480, 360), "image/png");
    for (const std::string& skin : Looks()) {
        SCOPED_TRACE(skin);
        UseSkin(skin);
        profile->MuteAll = true;
        profile->ShowConnectedTime = true;
        profile->ShowSendButton = true;
        // Two different sevens appear here: carol's user number and, further down, the number of
        // the room she enters.
        LogOn("carol", 7);
        Enter(0);
        auto& f = Open();
        // One fixed size for every look and scale, so a clipped text comes from the font or the
        // skin and not from a differently sized window.
        f.resize(ui::TFormMain::kDesignWidth, ui::TFormMain::kDesignHeight);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        Deliver(
            scRoomsList,
            RoomsListPayload({{7, "Big Room", 9, 10, 0, 0, 3, "The busiest room of the evening"},
                              {12, "Quiet", 2, 10, 1, 1, 2, "Members only, clean captions"}}));
        RoomUsers(0, {User(7, "carol", 3, 1), User(2, "alice", 10, 3), User(3, "bob", 10, 2, 1),
                      User(4, "dave", 12, 5), User(5, "erin", 0, 0)});
        ChatFromServer(mkRoom, "alice", "hi carol, jumpy quips", 0);
        Settle(f);
        Expect(f, "scale_lobby", skin);

        Enter(7);
        RoomUsers(7, {User(7, "carol", 3, 1), User(2, "alice", 10, 3), User(3, "bob", 10, 2, 1)});
        Deliver(scRoomState, State(2, web.Url("/round.png")).Encode(), 7);
        // The picture arrives over the local web server, so the wait keeps ticking the window
        // until it is shown and no longer loading, for at most 5 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                f.tmIfaceTimer();
                return f.RoomView()->PictureShown() && !f.RoomView()->PictureLoading();
            },
            5000));
        Settle(f);
        Expect(f, "scale_room_caption", skin);

        // A caption sent and accepted: the button takes the longer "Retract caption".
        QTest::keyClicks(f.RoomView()->CaptionEntry(), "Jumpy quips, gladly typed");
        auto* send = f.findChild<QAbstractButton*>("btSendCaption");
        ASSERT_NE(send, nullptr);
        QTest::mouseClick(send, Qt::LeftButton);
        // The click alone is not enough: the server's acceptance, with an empty payload, comes
        // before the longer button text is expected.
        Deliver(scCaptionAccepted, {}, 7);
        Settle(f);
        EXPECT_EQ(send->text(), "Retract caption");
        Expect(f, "scale_room_retract", skin);

        // The captions are delivered before the state record that moves the room to voting; the
        // results below follow the same order.
        Captions(true);
        Deliver(scRoomState, State(3, web.Url("/round.png")).Encode(), 7);
        Settle(f);
        Expect(f, "scale_room_voting", skin);

        Captions(false);
        Deliver(scRoomState, State(4, web.Url("/round.png")).Encode(), 7);
        Settle(f);
        Expect(f, "scale_room_results", skin);
        // The form goes at the end of each pass, so the next skin is set with no window left from
        // this one.
        delete form.data();
    }
}

TEST_F(ScaleFit, EveryDialogFitsItsTexts) {
    for (const std::string& skin : Looks()) {
        SCOPED_TRACE(skin);
        UseSkin(skin);
        LogOn("bob", 7, kAccountGuest);
        // This test opens no main window, so it gives the shared style the skin's colours itself,
        // before any dialog is built.
        look.Style().SetColors(ui::SkinColors(*profile));
        {
            // Each dialog lives in its own block and is destroyed before the next one opens.
            ui::TFormSettings settings(*context);
            settings.LoadFromProfile();
            settings.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
            auto* pages = settings.findChild<QTabWidget*>("pcMain");
            for (int i = 0; i < pages->count(); ++i) {
                // Only the current page is visible, so each is brought to the front before its
                // texts are measured; the tab's caption goes into the picture's name.
                pages->setCurrentIndex(i);
                Expect(settings, "scale_settings_" + pages->tabText(i).toStdString(), skin);
            }
        }
        {
            ui::TFormAbout about(*context);
            about.ShowGuestInfo();
            about.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
            Expect(about, "scale_about", skin);
        }
        {
            TProfileRecord r;
            // The id, name and account type repeat the LogOn above, so the profile shown is that
            // of the logged-on guest.
            r.UserId = 7;
            r.AccountType = kAccountGuest;
            r.UserName = "bob";
            r.RankName = "Sharpie";
            r.RankIndex = 2;
            ui::TFormUserInfo info(*context);
            info.ShowProfile(r, true);
            info.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
            Expect(info, "scale_profile", skin);
        }
    }
}

}  // namespace
}  // namespace kep::test
