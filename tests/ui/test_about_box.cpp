// The about box and the password prompt.
#include "UiFixture.h"

#include "ui/dialogs/uAbout.h"
#include "ui/dialogs/uFormEnterPassword.h"
#include "ui/widgets/uLogoView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kep::test {
namespace {

using About = UiFixture;

TEST_F(About, MembersSeeTheirNameAndGuestsTheInvitation) {
    // Set before the box is built, because the link label is read below with no further call on
    // the box.
    profile->WebSite = "https://zumvo.example/";
    ui::TFormAbout box(*context);
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(Find<QLabel>(box, "lVersion")->text(), "1.5");
    EXPECT_EQ(Find<QLabel>(box, "llVersion")->text(), "Version:");
    EXPECT_EQ(Find<QLabel>(box, "JvLinkLabel1")->text(), "https://zumvo.example/");

    box.ShowMemberInfo("Ann");
    // A child widget counts as visible only once its window is shown, so the visibility checks
    // have to follow this call.
    box.show();
    EXPECT_TRUE(Find<QLabel>(box, "lMemberInfo")->isVisible());
    EXPECT_EQ(Find<QLabel>(box, "lMemberInfo")->text(), "Member: Ann");
    EXPECT_FALSE(Find<QLabel>(box, "lGuestInfo")->isVisible());
    // the designed logo whole, at its design size
    EXPECT_EQ(Find<QWidget>(box, "ProgramIcon")->size(), ui::TLook::DesignSize("logo.bmp"));
    Shot(box, "about_member");

    // Switches a box that is already open: the guest line must replace the member line, not join
    // it.
    box.ShowGuestInfo();
    EXPECT_TRUE(Find<QLabel>(box, "lGuestInfo")->isVisible());
    EXPECT_EQ(Find<QLabel>(box, "lGuestInfo")->text(),
              "Register a nickname FREE at the website below:");
    EXPECT_FALSE(Find<QLabel>(box, "lMemberInfo")->isVisible());
    Shot(box, "about_guest");

    // The link opens the web site; nothing else was asked.
    QTest::mouseClick(Find<QLabel>(box, "JvLinkLabel1"), Qt::LeftButton);
    // Stops the test here on a wrong count, as the next line indexes the vector. The scripted
    // prompts list an address in OpenedUrls only if it passes IsWebAddress.
    ASSERT_EQ(prompts.OpenedUrls.size(), 1u);
    EXPECT_EQ(prompts.OpenedUrls[0].toString(), "https://zumvo.example/");
    EXPECT_TRUE(prompts.Texts("error").isEmpty());
}

TEST_F(About, EnterAndEscBothCloseWithOk) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ui::TFormAbout box(*context);
        // exec() blocks in its own event loop, so the key is queued beforehand and pressed once
        // that loop runs. With the box as context object, the timer cannot fire after the box is
        // gone.
        QTimer::singleShot(0, &box, [&box, key] { QTest::keyClick(&box, key); });
        // QDialog by itself rejects on Escape; this box is expected to accept on either key.
        EXPECT_EQ(box.exec(), QDialog::Accepted) << key;
    }
}

TEST_F(About, ASkinWithoutItsPackReportsTheErrorAndKeepsTheSkinColours) {
    profile->Skin = "Nowhere";
    profile->PanelColor = TUserProfile::ParseColor("#30343A");
    profile->ContentColor = TUserProfile::ParseColor("#454B53");
    profile->TextColor = TUserProfile::ParseColor("#F2F2F2");
    profile->Text2Color = TUserProfile::ParseColor("#A8B0BA");
    ui::TFormAbout box(*context);
    // The error is already recorded when the constructor returns, and just once. The colours
    // checked next come from the profile values set above, not from a pack.
    ASSERT_EQ(prompts.Texts("error").size(), 1);
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor("#30343A"));
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor("#454B53"));
    EXPECT_EQ(Find<QLabel>(box, "lVersion")->text(), "1.5");
    box.show();
    Shot(box, "about_skin_missing");
}

// One prompt object is shown twice, so text left from the first showing would turn up in the
// second.
TEST_F(About, ThePasswordPromptIsEmptyAtEveryShowing) {
    ui::TFormEnterPassword prompt;
    EXPECT_EQ(prompt.windowTitle(), "FormEnterPassword");
    auto* edit = Find<QLineEdit>(prompt, "ePassword");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Find<QPushButton>(prompt, "btOK")->text(), "Submit");

    QTimer::singleShot(0, &prompt, [&] {
        QTest::keyClicks(edit, "old pw");
        Shot(prompt, "about_enter_password");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(prompt.exec(), QDialog::Accepted);
    // The password is still readable after the dialog has closed, so the field can't be emptied on
    // closing, only by the time of the next showing.
    EXPECT_EQ(prompt.EnteredPassword(), "old pw");

    // Runs inside the second exec(), before anything is typed, so it sees the field as the player
    // first meets it: empty and focused.
    QTimer::singleShot(0, &prompt, [&] {
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, "x");
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    // Escape cancels here even with text typed, unlike in the about box.
    EXPECT_EQ(prompt.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace kep::test
