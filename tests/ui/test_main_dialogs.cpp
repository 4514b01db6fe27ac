// What the frame opens from its title buttons and keys: the about box with the guest or
// member line, the settings dialog whose OK applies what it stored, My info asking for the
// own profile; and the keyboard's way to the captions grid.
#include "MainFixture.h"
#include "WriteCounter.h"

#include "protocol/uKepRecords.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/room/uRoomView.h"
#include "ui/widgets/uImageButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace kep::test {
namespace {

// The text of the visible plain labels of the dialog.
QStringList ShownTexts(QDialog& d) {
    QStringList out;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->isVisibleTo(&d) && !l->text().isEmpty()) out << l->text();
    return out;
}

TEST_F(MainFixture, AboutShowsTheGuestOrTheMemberLine) {
    struct TCase {
        uint8_t Account;
        bool Member;
    };
    for (const TCase c : {TCase{kAccountMember, true}, TCase{kAccountGuest, false}}) {
        SCOPED_TRACE(c.Account);
        LogOn("bob", 7, c.Account);
        auto& f = Open();
        QApplication::setActiveWindow(&f);
        QStringList texts;
        AnswerDialog(
            f, "FormAbout", [&](QDialog& d) { texts = ShownTexts(d); }, false);
        QTest::keyClick(&f, Qt::Key_F1);
        EXPECT_EQ(texts.contains("Member: bob"), c.Member) << texts.join('|').toStdString();
        EXPECT_EQ(f.findChild<QDialog*>("FormAbout"), nullptr);  // freed after it closed
        delete form.data();
    }
}

TEST_F(MainFixture, SettingsAppliesWhatItStoredOnOkOnly) {
    LogOn();
    profile->ShowConnectedTime = false;
    auto& f = Open();
    f.tmIfaceTimer();  // the settings of the first tick
    auto* label = Child<QLabel>("lConnected");
    ASSERT_FALSE(label->isVisible());
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        AnswerDialog(
            f, "FormSettings",
            [](QDialog& d) { d.findChild<QCheckBox*>("cbShowConnectedTime")->setChecked(true); },
            ok);
        Child<ui::TImageButton>("btSettings")->click();
        EXPECT_EQ(profile->ShowConnectedTime, ok);
        EXPECT_EQ(label->isVisible(), ok);
        EXPECT_EQ(f.findChild<QDialog*>("FormSettings"), nullptr);
    }
}

// What OK confirms is in kep.ini at once, in one write, and only when something changed:
// a program killed right after loses nothing of it.
TEST_F(MainFixture, SettingsConfirmedWithOkAreInTheFileAtOnce) {
    LogOn();
    profile->Save("kep.ini", false);
    auto& f = Open();
    f.tmIfaceTimer();
    const std::filesystem::path store = profile->StoreFolder;
    struct TCase {
        const char* Name;
        bool Change, Ok;
        int Writes;
        const char* Expected;  // the line kep.ini holds afterwards
    };
    for (const TCase& c : {TCase{"cancelled", true, false, 0, "always_on_top=0"},
                           TCase{"confirmed", true, true, 1, "always_on_top=1"},
                           TCase{"nothing changed", false, true, 0, "always_on_top=1"}}) {
        SCOPED_TRACE(c.Name);
        TWriteCounter writes(store, "kep.ini");
        AnswerDialog(
            f, "FormSettings",
            [&](QDialog& d) {
                if (c.Change) d.findChild<QCheckBox*>("cbAlwaysOnTop")->setChecked(true);
            },
            c.Ok);
        Child<ui::TImageButton>("btSettings")->click();
        EXPECT_EQ(writes.Count(), c.Writes);
        std::ifstream file(store / "kep.ini");
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.Expected), std::string::npos) << text;
    }
}

TEST_F(MainFixture, MyInfoAsksForTheOwnProfileAndGivesTheFocusBackToTheChat) {
    LogOn("bob", 7);
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    Sent();
    Child<ui::TImageButton>("btMyInfo")->click();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Header().Code, csWhois);
    EXPECT_TRUE(f.ChatPane()->Input()->hasFocus());
}

TEST_F(MainFixture, SkinAndDesignedLookReachTheSendButton) {
    LogOn();
    auto& f = Open();
    // The five glyphs of btSend are the look's, the disabled one included.
    auto* send = f.ChatPane()->SendButton();
    for (const auto& [glyph, entry] :
         {std::pair{ui::TImageButton::gActive, "bt_send_active.bmp"},
          std::pair{ui::TImageButton::gDisabled, "bt_send_disabled.bmp"}})
        EXPECT_EQ(send->Glyph(glyph).cacheKey(), look.Picture(entry).cacheKey()) << entry;
}

// Tab and Shift+Tab walk the groups: the top buttons (one stop, the arrows inside), the
// page's list or caption entry, the captions grid while it votes, the chat input, the users.
TEST_F(MainFixture, TabAndShiftTabWalkTheGroupsInOrder) {
    LogOn("bob", 7);
    Lobby();
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    QWidget* rooms = f.LobbyView()->RoomsList();
    QWidget* input = f.ChatPane()->Input();
    QWidget* users = f.UsersList()->UsersView();
    auto* settings = f.findChild<QWidget*>("btSettings");
    auto* myInfo = f.findChild<QWidget*>("btMyInfo");
    auto* back = f.findChild<QWidget*>("btBack");
    const auto focused = [] { return QApplication::focusWidget(); };

    // The lobby: the rooms list first, then round the groups.
    ASSERT_TRUE(rooms->isVisible());
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_EQ(focused(), rooms);
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_EQ(focused(), input);
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_EQ(focused(), users);
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_EQ(focused(), settings);
    // Inside the top group the arrows move, round its ends.
    QTest::keyClick(settings, Qt::Key_Right);
    EXPECT_EQ(focused(), myInfo);
    QTest::keyClick(myInfo, Qt::Key_Left);
    QTest::keyClick(settings, Qt::Key_Left);
    EXPECT_EQ(focused()->objectName(), "btNext");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), rooms);
    // Backwards, the group gives the focus to the button it had last.
    QTest::keyClick(rooms, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused()->objectName(), "btNext");
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), users);

    // A voting room: the grid has its turn between the top buttons and the chat input.
    Enter(7);
    QWidget* grid = f.RoomView()->CaptionsGrid();
    TCaptionsList list;
    for (const char* text : {"first", "second"}) {
        TCaptionRecord r;
        r.AuthorName = "ann";
        r.Text = text;
        list.Captions.push_back(r);
    }
    Deliver(scVotingCaptions, list.Encode(), 7);
    TRoomStateRecord s;
    s.GameState = 3;
    s.TimeLeft = 20000;
    Deliver(scRoomState, s.Encode(), 7);
    ASSERT_TRUE(grid->isVisible());
    f.FocusChatInput(false);
    QTest::keyClick(&f, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), grid);
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_EQ(focused(), input);
    QTest::keyClick(&f, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(&f, Qt::Key_Tab, Qt::ShiftModifier);
    // The last one reached, Next, is greyed in a game room: the group's first takes it.
    EXPECT_EQ(focused(), settings);
    // A disabled grid (a vote on its way) is passed over.
    grid->setEnabled(false);
    f.FocusChatInput(false);
    QTest::keyClick(&f, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), settings);
    QTest::keyClick(settings, Qt::Key_Left);
    EXPECT_EQ(focused(), back) << "Refresh and Next are passed over";
}

// The top buttons' keys run their actions and stand in their hints.
TEST_F(MainFixture, TopButtonKeysAreShownInTheirHints) {
    LogOn("bob", 7);
    Lobby();
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    const std::pair<const char*, const char*> keys[] = {
        {"btSettings", "Ctrl+,"}, {"btMyInfo", "Ctrl+I"}, {"btAbout", "F1"}, {"btQuit", "Alt+X"}};
    for (auto [button, key] : keys) {
        const QString hint = f.findChild<QWidget*>(button)->toolTip();
        EXPECT_TRUE(hint.endsWith(QStringLiteral("(%1)").arg(key)))
            << button << " " << hint.toStdString();
    }
    Sent();
    QTest::keyClick(&f, Qt::Key_I, Qt::ControlModifier);
    bool whois = false;
    for (auto& c : Sent()) whois = whois || c->Code() == csWhois;
    EXPECT_TRUE(whois);
}

TEST_F(MainFixture, F1OpensTheAboutBoxFromEveryControl) {
    LogOn("bob", 7);
    Lobby();
    Enter(7);
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    TCaptionsList list;
    for (const char* text : {"first", "second"}) {
        TCaptionRecord r;
        r.AuthorName = "ann";
        r.Text = text;
        list.Captions.push_back(r);
    }
    Deliver(scVotingCaptions, list.Encode(), 7);
    TRoomStateRecord s;
    s.GameState = 3;
    s.TimeLeft = 20000;
    Deliver(scRoomState, s.Encode(), 7);
    ASSERT_TRUE(f.RoomView()->CaptionsGrid()->isVisible());

    QStringList tried;
    for (QWidget* control : f.findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisible() || !control->isEnabled())
            continue;
        QApplication::setActiveWindow(&f);  // again after each box
        control->setFocus(Qt::OtherFocusReason);
        if (!control->hasFocus()) continue;
        tried << control->objectName();
        // The box is modal: when the key comes back without it, F1 did nothing.
        auto shown = std::make_shared<bool>(false);
        auto waiting = std::make_shared<bool>(true);
        auto answer = std::make_shared<std::function<void()>>();
        *answer = [&f, shown, waiting, weak = std::weak_ptr(answer)] {
            if (!*waiting) return;
            auto* d = f.findChild<QDialog*>("FormAbout");
            if (!d || !d->isVisible()) {
                if (auto again = weak.lock()) QTimer::singleShot(5, [again] { (*again)(); });
                return;
            }
            *shown = true;
            d->reject();
        };
        QTimer::singleShot(0, [answer] { (*answer)(); });
        QTest::keyClick(f.windowHandle(), Qt::Key_F1);  // as the window system hands it over
        *waiting = false;
        EXPECT_TRUE(*shown) << "F1 in " << control->objectName().toStdString();
    }
    EXPECT_TRUE(tried.contains("sgCaptions")) << tried.join(' ').toStdString();
    EXPECT_TRUE(tried.contains("eMessage")) << tried.join(' ').toStdString();
}

}  // namespace
}  // namespace kep::test
