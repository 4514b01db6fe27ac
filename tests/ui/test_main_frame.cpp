// The main window over a real engine: title, connection label, navigation, the lost
// connection and the profile queue.
#include "MainFixture.h"
#include "RoomSpec.h"

#include "platform/uDateTime.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/room/uRoomView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

// Scans the batch that Sent() returned for one command code. The tests call Sent() once and drop
// the result just before the action, so that what went out earlier cannot satisfy the check.
bool SentCode(const std::vector<std::unique_ptr<TKepCommand>>& sent, uint8_t code) {
    for (const auto& c : sent)
        if (c->Header().Code == code) return true;
    return false;
}

TEST_F(MainFixture, TitleAndOwnInformationShowTheLoggedOnUser) {
    LogOn("bob", 7);
    auto& f = Open();
    EXPECT_EQ(f.windowTitle(), "Wendle - bob");
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Child<QLabel>("lUserInfo")->text(), "User: bob");
    EXPECT_EQ(Child<QLabel>("lRankInfo")->text(), "Rank: Newbie");
    // No room has been entered here, which the label shows as Lock; with Enter(0) it reads Lobby.
    EXPECT_EQ(Child<QLabel>("lLocationInfo")->text(), "Lock");
    EXPECT_FALSE(Child<QWidget>("imUserPicture")->isVisible());
    EXPECT_EQ(f.size(), QSize(890, 634));
    // Every control carries an accessible name.
    // Every control of the frame carries an accessible name (the views name their own).
    const QList<QWidget*> views = {static_cast<QWidget*>(f.LobbyView()), f.RoomView(), f.ChatPane(),
                                   f.UsersList()};
    // True for one of the four views or a widget nested in it at whatever depth. The comparison
    // with the view itself is needed because isAncestorOf is false for the same widget.
    auto inView = [&](QWidget* w) {
        for (QWidget* v : views)
            if (v == w || v->isAncestorOf(w)) return true;
        return false;
    };
    for (QWidget* w : f.findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && !inView(w)) {
            // The check fails just for a widget that lacks an accessible name, lacks a hint and is
            // not a label: a tool tip alone is enough, and a QLabel passes without either.
            EXPECT_FALSE(w->accessibleName().isEmpty() && w->toolTip().isEmpty() &&
                         qobject_cast<QLabel*>(w) == nullptr)
                << w->objectName().toStdString();
        }
}

TEST_F(MainFixture, ConnectionLabelCountsFromTheConnectTime) {
    LogOn();
    profile->ShowConnectedTime = true;
    auto& f = Open();
    auto* label = Child<QLabel>("lConnected");
    const TDateTime at = engine->ConnectedAt();
    struct TCase {
        double Seconds;
        const char* Text;
    };
    // The second case is one day (86400) plus 7200, 180 and 4 seconds, so the text gains the day
    // part and reads 1d 2:03:04. Below a day that part is left out.
    for (const TCase c : {TCase{59, "Connected\n0:00:59"},
                          TCase{86400 + 2 * 3600 + 3 * 60 + 4, "Connected\n1d 2:03:04"}}) {
        // The clock moves before the tick, because the label is rewritten from the clock's time
        // when the tick runs.
        clock.Set(at + SecondsSpan(c.Seconds));
        f.tmIfaceTimer();
        EXPECT_EQ(label->text(), c.Text);
    }
    // The same time again leaves the text alone; the class reads it for a lost connection.
    EXPECT_EQ(ui::TFormMain::ConnectionText(false, at, at + SecondsSpan(605), at + 3.0),
              "Disonnecte\r0:10:05");
    // While connected, the time runs from the second argument to the fourth: 59 seconds here. In
    // the call above, the lost connection counts to the third argument, 605 seconds or 0:10:05,
    // and the much later fourth has no effect. These texts hold \r where the label shows \n.
    EXPECT_EQ(ui::TFormMain::ConnectionText(true, at, at, at + SecondsSpan(59)),
              "Connected\r0:00:59");
}

TEST_F(MainFixture, LostConnectionBringsTheWizardBackAndFreezesTheTime) {
    LogOn();
    engine->StartNetwork();
    Open();
    const TDateTime at = engine->ConnectedAt();
    clock.Set(at + SecondsSpan(605));
    peer.CloseGracefully();
    // The loss arrives through the running network, so the test has to let the event loop turn
    // until the wizard has been shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Shown == 1; }, 5000));
    EXPECT_EQ(wizard.Closed, 0);
    // The window of the session is freed once its close is over, and holds no event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000));
    // Whatever handled an event before the window is back (the fixture's recorder).
    EXPECT_FALSE(engine->OnDisconnected);
    // No subscribers remain, yet the event itself still tests true on the next line: the recorder
    // is its plain handler and is not counted as a subscriber.
    EXPECT_EQ(engine->OnChatMessage.SubscriberCount(), 0u);
    EXPECT_TRUE(engine->OnChatMessage);
    EXPECT_EQ(engine->OnWork.SubscriberCount(), 0u);
}

TEST_F(MainFixture, DisconnectedLabelShowsTheTimeOfTheLoss) {
    LogOn();
    profile->ShowConnectedTime = true;
    auto& f = Open();
    auto* label = Child<QLabel>("lConnected");
    wizard.Showing = true;  // the wizard is already back: the window stays for now
    const TDateTime at = engine->ConnectedAt();
    clock.Set(at + SecondsSpan(605));
    engine->Disconnect();
    ASSERT_FALSE(engine->IsConnected());
    // The clock goes on to 900 seconds before the first tick after the loss. A label that counted
    // to the tick would read 0:15:00, so 0:10:05 proves that the moment of Disconnect is used.
    clock.Set(at + SecondsSpan(900));
    f.tmIfaceTimer();
    // The time of the loss, and it stays while the clock goes on.
    EXPECT_EQ(label->text(), "Disonnecte\n0:10:05");
    for (double later : {901.0, 1500.0, 86400.0 * 2}) {
        clock.Set(at + SecondsSpan(later));
        f.tmIfaceTimer();
        EXPECT_EQ(label->text(), "Disonnecte\n0:10:05") << later;
    }
}

TEST_F(MainFixture, BackWithNoRoomClosesAtOnce) {
    LogOn();
    auto& f = Open();
    // Without a room there is nothing to leave first, so the window is hidden within the trigger
    // itself and no tick is needed, unlike in the lobby.
    f.findChild<QAction*>("aBack")->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(wizard.Shown, 1);
    EXPECT_EQ(wizard.Closed, 0);
}

TEST_F(MainFixture, BackInTheLobbyClosesOnTheNextTick) {
    LogOn();
    Lobby();
    Enter(0);
    auto& f = Open();
    EXPECT_EQ(Child<QLabel>("lLocationInfo")->text(), "Lobby");
    f.findChild<QAction*>("aBack")->trigger();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(wizard.Shown, 0);
    f.tmIfaceTimer();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(wizard.Shown, 1);
}

TEST_F(MainFixture, ControlCharactersInTheRoomAndUserNamesShowAsEscapes) {
    // The literal is split because a hex escape takes in each hex digit that follows: written in
    // one piece, the b after \x1b would become part of the escape.
    LogOn(
        "bo\x1b"
        "b",
        7);
    Deliver(scRoomsList, RoomsListPayload({{7, "Big\x07Room\x7f", 3}}));
    Enter(7);
    auto& f = Open();
    // Control characters appear in caret form, the code with 0x40 flipped: 0x07 becomes ^G, 0x1b
    // becomes ^[ and 0x7f becomes ^?.
    EXPECT_EQ(Child<QLabel>("lLocationInfo")->text(), "Room: Big^GRoom^?");
    EXPECT_EQ(Child<QLabel>("lUserInfo")->text(), "User: bo^[b");
    EXPECT_EQ(f.windowTitle(), "Wendle - bo^[b");
}

TEST_F(MainFixture, BackInAGameRoomLeavesTheRoomAndKeepsTheWindow) {
    LogOn();
    Lobby();
    Enter(7);
    auto& f = Open();
    EXPECT_EQ(Child<QLabel>("lLocationInfo")->text(), "Room: Big Room");
    EXPECT_FALSE(Child<QWidget>("btRefresh")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("btNext")->isEnabled());
    Sent();
    f.findChild<QAction*>("aBack")->trigger();
    // This is the tick that would close the window after Back in the lobby; from a game room it
    // must stay open.
    f.tmIfaceTimer();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(SentCode(Sent(), csLeaveRoom));
    EXPECT_EQ(wizard.Shown, 0);
}

// A clock that notes what Refresh shows during its pause and presses F5 again then: the
// press waits in the event queue like one the user makes while the window is busy.
class TPressingClock final : public TClock {
public:
    // The inner clock is held by reference and has to outlive this one.
    explicit TPressingClock(TManualClock& inner) : FInner(inner) {}
    TDateTime Now() override { return FInner.Now(); }
    void Sleep(int ms) override {
        if (ms == 500) {
            Pauses.push_back(FInner.Now());
            if (Target) {
                // Notes true if either the button or the action is enabled, so a false entry means
                // that both were disabled.
                EnabledDuringPause.push_back(
                    Target->findChild<QWidget*>("btRefresh")->isEnabled() ||
                    Target->findChild<QAction*>("aRefresh")->isEnabled());
                if (Pauses.size() == 1)
                    QTimer::singleShot(0, Target,
                                       [target = Target] { QTest::keyClick(target, Qt::Key_F5); });
            }
        }
        // The inner sleep comes last, so Pauses holds the time at which each pause began.
        FInner.Sleep(ms);
    }
    // While this is null, pauses are noted by time alone, with no press and no look at the
    // controls. The tests set it once the window is up and clear it before deleting the window.
    QWidget* Target = nullptr;
    std::vector<TDateTime> Pauses;
    std::vector<bool> EnabledDuringPause;

private:
    TManualClock& FInner;
};

TEST_F(MainFixture, F5RefreshesInAGameRoomAndASecondPressWaitsForThePause) {
    LogOn();
    Lobby();
    Enter(7);
    TPressingClock pressing(clock);
    ui::TUiContext ctx{*engine, *profile, sounds, prompts, look, pressing};
    // Built by hand instead of through Open(), because the window has to run on the pressing
    // clock.
    form = new ui::TFormMain(ctx, wizard);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    EXPECT_FALSE(Child<QWidget>("btRefresh")->isEnabled());
    Sent();
    pressing.Target = form.data();
    QTest::keyClick(form.data(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressing.Pauses.size() == 2u; }, 5000));
    // The second refresh must start after the first one's 500 ms pause; the bound of 499.9 leaves
    // room for rounding in the time difference.
    EXPECT_GE(SpanToMilliseconds(pressing.Pauses[1] - pressing.Pauses[0]), 499.9);
    EXPECT_TRUE(SentCode(Sent(), csRequestRoomUsers));
    EXPECT_EQ(pressing.EnabledDuringPause, (std::vector<bool>{false, false}));
    EXPECT_FALSE(Child<QWidget>("btRefresh")->isEnabled()) << "still in the game room";
    EXPECT_TRUE(form->findChild<QAction*>("aRefresh")->isEnabled());
    pressing.Target = nullptr;
    // The window refers to the local context and clock, so it is deleted before they go out of
    // scope.
    delete form.data();
}

TEST_F(MainFixture, RefreshInTheLobbyGreysItsButtonDuringThePause) {
    LogOn();
    Lobby();
    TPressingClock pressing(clock);
    ui::TUiContext ctx{*engine, *profile, sounds, prompts, look, pressing};
    form = new ui::TFormMain(ctx, wizard);
    form->show();
    auto* button = Child<QWidget>("btRefresh");
    ASSERT_TRUE(button->isEnabled());
    pressing.Target = form.data();
    // The dummy entry makes the real pause the second one, and the clock presses F5 in the first
    // one only.
    pressing.Pauses.push_back(0);  // no second press
    form->findChild<QAction*>("aRefresh")->trigger();
    EXPECT_EQ(pressing.EnabledDuringPause, std::vector<bool>{false});
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(form->findChild<QAction*>("aRefresh")->isEnabled());
    pressing.Target = nullptr;
    delete form.data();
}

TEST_F(MainFixture, TwoWhoisRepliesOpenTwoDialogsOneAfterTheOther) {
    LogOn("bob", 7);
    auto& f = Open();
    // With the timer stopped, the queue moves only on the ticks that the test calls itself.
    f.findChild<QTimer*>("tmIface")->stop();
    TProfileRecord own;
    own.UserId = 7;
    own.UserName = "bob";
    TProfileRecord other;
    other.UserId = 9;
    other.UserName = "ann";
    engine->RequestWhois("bob");
    engine->RequestWhois("ann");
    Deliver(scWhoisReply, own.Encode());
    Deliver(scWhoisReply, other.Encode());
    EXPECT_EQ(f.QueuedProfiles(), 2u);

    int opened = 0;
    std::vector<bool> openDuring;
    const auto seen = [&](QDialog&) {
        ++opened;
        openDuring.push_back(f.OpenProfileDialog() != nullptr);
    };
    // Each dialog that opens is answered: the first with OK, the second with Cancel.
    chat.clear();
    // The answer is arranged before the tick, since the tick does not return until the dialog it
    // opened has closed. One tick takes one profile from the queue, leaving 1 and then 0.
    AnswerDialog(f, "FormUserInfo", seen, true);
    f.tmIfaceTimer();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.QueuedProfiles(), 1u);
    EXPECT_EQ(f.OpenProfileDialog(), nullptr);
    AnswerDialog(f, "FormUserInfo", seen, false);
    f.tmIfaceTimer();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(f.QueuedProfiles(), 0u);
    EXPECT_EQ(openDuring, (std::vector<bool>{true, true}));
    f.tmIfaceTimer();  // nothing queued: no third dialog
    EXPECT_EQ(opened, 2);
}

TEST_F(MainFixture, ExitPlaysTheClosingSoundAndEndsTheProgram) {
    LogOn();
    auto& f = Open();
    f.findChild<QAction*>("aExit")->trigger();
    EXPECT_FALSE(f.isVisible());
    // Exit ends the program through Closed, whereas Back and a lost connection raise Shown and
    // leave Closed at 0.
    EXPECT_EQ(wizard.Closed, 1);
    EXPECT_EQ(wizard.Shown, 0);
    EXPECT_GE(wizard.Hidden, 1);
    EXPECT_FALSE(engine->IsConnected());
}

TEST_F(MainFixture, ByeClosesLikeExit) {
    LogOn();
    Open();
    ASSERT_TRUE(engine->OnBye);
    engine->OnBye(engine.get());
    // The close may come after the handler has returned, so both it and the freeing of the window
    // are waited for in the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Closed == 1; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 2000))
        << "the window goes after its close";
}

}  // namespace
}  // namespace kep::test
