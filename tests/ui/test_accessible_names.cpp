// What a screen reader hears of every window the player meets, after each change of state:
// each label is named by what it shows (by its hint when it shows only a picture), each
// window by its title, and a changed text is announced.
#include "LogonFixture.h"
#include "MainFixture.h"
#include "RoomTestFixture.h"  // ScenePng

#include "TestWebServer.h"
#include "protocol/uKepRecords.h"
#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uFormEnterPassword.h"
#include "ui/room/uRoomView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <string>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

QString Heard(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QString();
}

// The text as the player reads it: no mnemonic marks, one space for any line break.
QString Readable(QString text) { return text.remove(QRegularExpression("&(?!&)")).simplified(); }

// Every label of the window (shown or waiting on a hidden page) and the window itself.
void ExpectNamesFollowWhatIsShown(QWidget& window, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(Heard(&window).toStdString(),
              QString(window.windowTitle()).remove("[*]").toStdString())
        << window.objectName().toStdString();
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // A colour swatch is a button named by its caption; its colour's name is its description.
        if (label->inherits("kep::ui::TColorSwatch")) continue;
        const std::string name = label->objectName().toStdString();
        if (!label->text().isEmpty()) {
            EXPECT_EQ(Readable(Heard(label)).toStdString(), Readable(label->text()).toStdString())
                << name;
        } else if (!label->pixmap().isNull() && label->isVisibleTo(&window)) {
            EXPECT_FALSE(Heard(label).isEmpty()) << name << " shows only a picture";
            if (!label->toolTip().isEmpty()) {
                EXPECT_EQ(Heard(label), label->toolTip()) << name;
            }
        }
    }
    // Buttons with a caption are heard by it, as it changes too; one whose caption is a
    // symbol is heard by its hint.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty()) continue;
        if (!button->toolTip().isEmpty() && Heard(button) == button->toolTip()) continue;
        EXPECT_EQ(Readable(Heard(button)).toStdString(), Readable(button->text()).toStdString())
            << button->objectName().toStdString();
    }
}

class AccessibleNames : public MainFixture {
protected:
    void Walk(const std::string& where) {
        QApplication::processEvents();
        ExpectNamesFollowWhatIsShown(*form, where);
    }
    void State(uint8_t gameState, const std::string& picture) {
        TRoomStateRecord s;
        s.GameState = gameState;
        s.UserCount = 3;
        s.GameNumber = 90;
        s.RoundNumber = 2;
        s.TimeLeft = 23000;
        s.PictureAddress = picture;
        Deliver(scRoomState, s.Encode(), 7);
        form->tmIfaceTimer();
    }
    void Captions(bool voting) {
        TCaptionsList list;
        for (const char* author : {"ann", "cid"}) {
            TCaptionRecord r;
            r.GameNumber = 90;
            r.AuthorName = author;
            r.Text = std::string("A hat by ") + author;
            r.Votes = voting ? 0 : 2;
            list.Captions.push_back(r);
        }
        Deliver(voting ? scVotingCaptions : scResultCaptions, list.Encode(), 7);
    }
};

TEST_F(AccessibleNames, EveryLabelAndWindowOfTheMainWindowAndItsDialogs) {
    TTestWebServer web;
    web.Serve("/round.png", ScenePng(512, 384), "image/png");
    profile->ShowConnectedTime = true;
    LogOn("carol", 7);
    Lobby();
    auto& f = Open();
    f.tmIfaceTimer();
    Walk("lobby");
    EXPECT_EQ(Heard(&f), "Wendle - carol");

    Enter(7);
    RoomUsers(7, {User(7, "carol", 3, 1), User(2, "ann", 10, 3), User(3, "cid", 12, 2)});
    Walk("room, idle");
    State(1, "");
    Walk("room, prepare");
    State(2, web.Url("/round.png"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            f.tmIfaceTimer();
            return f.RoomView()->PictureShown() && !f.RoomView()->PictureLoading();
        },
        5000));
    Walk("room, picture");
    // The time left is heard as its number: its value.
    QWidget* timeLeft = f.RoomView()->TimeLeftDisplay();
    ASSERT_TRUE(timeLeft->isVisible());
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(timeLeft);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->text(QAccessible::Value).toStdString(), "23");
    Captions(true);
    State(3, web.Url("/round.png"));
    Walk("room, voting");
    Captions(false);
    State(4, web.Url("/round.png"));
    Walk("room, captions");
    TRoundResultRecord r;
    r.WinnerName = "cid";
    r.GameOver = 1;
    r.GameWinnerName = "cid";
    r.CaptionText = "A hat by cid";
    Deliver(scRoundResult, r.Encode(), 7);
    State(5, web.Url("/round.png"));
    Walk("room, ending");

    QApplication::setActiveWindow(&f);
    int seen = 0;
    const auto walkDialog = [&](QDialog& d) {
        ++seen;
        ExpectNamesFollowWhatIsShown(d, d.objectName().toStdString());
    };
    AnswerDialog(f, "FormAbout", walkDialog, false);
    f.findChild<QAction*>("aAbout")->trigger();
    AnswerDialog(f, "FormSettings", walkDialog, false);
    f.findChild<QAction*>("aSettings")->trigger();
    TProfileRecord own;
    own.UserId = 7;
    own.UserName = "carol";
    own.FullName = "Carol Singer";
    own.Tokens = 4;
    own.Points = 30;
    own.RankName = "Sharpie";
    own.RankIndex = 1;
    engine->RequestWhois("carol");
    Deliver(scWhoisReply, own.Encode());
    AnswerDialog(f, "FormUserInfo", walkDialog, false);
    f.tmIfaceTimer();
    TProfileRecord other = own;
    other.UserId = 2;
    other.UserName = "ann";
    other.FullName = "Ann Other";
    engine->RequestWhois("ann");
    Deliver(scWhoisReply, other.Encode());
    AnswerDialog(f, "FormUserInfo", walkDialog, false);
    f.tmIfaceTimer();
    EXPECT_EQ(seen, 4);

    ui::TFormEnterPassword password(&f);
    ExpectNamesFollowWhatIsShown(password, "password prompt");

    // The connection goes: the label says so, and is heard saying so.
    wizard.Showing = true;
    engine->Disconnect();
    f.tmIfaceTimer();
    Walk("disconnected");
    EXPECT_TRUE(Heard(Child<QLabel>("lConnected")).startsWith("Disonnecte"))
        << Heard(Child<QLabel>("lConnected")).toStdString();
}

// Qt's label announces a new text (NameChanged) only while no fixed name hides it, so the
// labels whose text changes carry none; a screen reader then hears each new text.
TEST_F(AccessibleNames, LabelsThatChangeCarryNoFixedName) {
    profile->ShowConnectedTime = true;
    LogOn("carol", 7);
    Lobby();
    auto& f = Open();
    f.tmIfaceTimer();
    Enter(7);
    for (const char* name :
         {"lLocationInfo", "lUserInfo", "lRankInfo", "lConnected", "lCaptionsTitle"}) {
        auto* label = Child<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->accessibleName().isEmpty()) << name;
        EXPECT_EQ(Heard(label).toStdString(), label->text().toStdString()) << name;
    }
    EXPECT_EQ(Heard(Child<QLabel>("lLocationInfo")), "Room: Big Room");
}

using AccessibleWizard = LogonFixture;

TEST_F(AccessibleWizard, EveryLabelOfEveryPage) {
    for (const char* version : {"1.5", "1.6"}) {
        SCOPED_TRACE(version);
        ServeList(version);
        Open();
        ExpectNamesFollowWhatIsShown(*wizard, "first page");
        if (std::string(version) == "1.5") {
            Click("btProxy");
            ExpectNamesFollowWhatIsShown(*wizard, "proxy page");
            Click("btStep0");
            ASSERT_TRUE(QTest::qWaitFor([this] { return wizard->Settled(); }, 10000));
            // A refused logon fills the third page with the server's words.
            refusal = "Invalid password for ann";
            Find<QComboBox>("cbUserName")->setCurrentText("ann");
            Click("btLogin");
            ASSERT_EQ(Page(), ui::TFormLogon::stStep2);
            ExpectNamesFollowWhatIsShown(*wizard, "refused");
        }
        wizard.reset();
    }
}

}  // namespace
}  // namespace kep::test
