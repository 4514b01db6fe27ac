// What the frame opens from its title buttons and keys: the about box with the guest or
// member line, the settings dialog whose OK applies what it stored, My info asking for the
// own profile; and the keyboard's way to the captions grid.
#include "MainFixture.h"
#include "WriteCounter.h"

#include "protocol/uKepRecords.h"
#include "ui/chat/uChatPane.h"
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
        AnswerDialog(f, "FormAbout", [&](QDialog& d) { texts = ShownTexts(d); }, false);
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
        AnswerDialog(f, "FormSettings", [](QDialog& d) {
            d.findChild<QCheckBox*>("cbShowConnectedTime")->setChecked(true);
        }, ok);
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
        AnswerDialog(f, "FormSettings", [&](QDialog& d) {
            if (c.Change) d.findChild<QCheckBox*>("cbAlwaysOnTop")->setChecked(true);
        }, c.Ok);
        Child<ui::TImageButton>("btSettings")->click();
        EXPECT_EQ(writes.Count(), c.Writes);
        std::ifstream file(store / "kep.ini");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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
    for (const auto& [glyph, entry] : {std::pair{ui::TImageButton::gActive, "bt_send_active.bmp"},
                                       std::pair{ui::TImageButton::gDisabled, "bt_send_disabled.bmp"}})
        EXPECT_EQ(send->Glyph(glyph).cacheKey(), look.Picture(entry).cacheKey()) << entry;
}

TEST_F(MainFixture, TabReachesTheCaptionsGridWhileItTakesVotes) {
    LogOn("bob", 7);
    Lobby();
    Enter(7);
    auto& f = Open();
    QApplication::setActiveWindow(&f);
    QWidget* grid = f.RoomView()->CaptionsGrid();
    QWidget* input = f.ChatPane()->Input();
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
    QTest::keyClick(&f, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_TRUE(input->hasFocus());
    // A disabled grid (a vote on its way) is passed over.
    grid->setEnabled(false);
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_TRUE(input->hasFocus());
}

} // namespace
} // namespace kep::test
