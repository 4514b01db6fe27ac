// Submitting the own profile: the new-password checks, the submission's slots, the wait for
// the server, the upload with its password, the close 500 ms later, refusal and Cancel.
#include "UserInfoFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

namespace kep::test {
namespace {

using TAnswer = ui::TPrompts::TAnswer;

// Both helpers act as a user would, with keys and clicks, so the dialog's own signals and limits
// are part of each test.
class UserInfoSubmit : public UserInfoFixture {
protected:
    // Typing adds to what the fields hold, so this is meant for one call per dialog.
    void NewPassword(QWidget& form, const QString& first, const QString& second) {
        Find<QCheckBox>(form, "cbNewPassword")->setChecked(true);
        QTest::keyClicks(Find<QLineEdit>(form, "eNewPassword"), first);
        QTest::keyClicks(Find<QLineEdit>(form, "eNewPassword2"), second);
    }
    // A click on a disabled button does nothing, so a test must first make a change that enables
    // Submit, or no submission follows.
    void Submit(QWidget& form) {
        QTest::mouseClick(Find<QPushButton>(form, "btOK"), Qt::LeftButton);
    }
};

TEST_F(UserInfoSubmit, NewPasswordsAreCheckedAsTypedAndNothingIsSent) {
    const struct {
        const char* First;
        const char* Second;
        // Spaces alone count as empty. The two entries are compared as typed, before any trimming,
        // so "secret" and "secret " differ, and so do "Secret" and "secret".
        const char* Warning;
    } cases[] = {{"", "", "Empty password cannot be used!"},
                 {"   ", "   ", "Empty password cannot be used!"},
                 {"secret", "secret ", "New passwords not identical!"},
                 {"Secret", "secret", "New passwords not identical!"}};
    for (const auto& c : cases) {
        // The prompts are shared by all rounds, so the texts of the round before would otherwise
        // be counted again.
        prompts.Asked.clear();
        auto form = Open(Record());
        // The edit enables Submit, so what stops the submission is the password check and not a
        // disabled button.
        QTest::keyClicks(Find<QLineEdit>(*form, "eFullName"), "!");
        NewPassword(*form, c.First, c.Second);
        Submit(*form);
        EXPECT_EQ(prompts.Texts("message"), QStringList{c.Warning}) << c.First << "|" << c.Second;
        // The checks run before the current password is asked for, so the user is not troubled for
        // a submission that cannot go out.
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(Submissions().empty());
        EXPECT_TRUE(Find<QPushButton>(*form, "btOK")->isEnabled());
    }
}

TEST_F(UserInfoSubmit, TheSubmissionCarriesTheEditsCutToTheirSlots) {
    auto form = Open(Record());
    auto* full = Find<QLineEdit>(*form, "eFullName");
    // Typed keys are added to the existing text, so the field has to be emptied to get the new
    // name alone.
    full->clear();
    QTest::keyClicks(full, "Robert Builder");
    Find<QPlainTextEdit>(*form, "eAbout")->setPlainText(QString(300, 'a'));
    // This is what the prompt for the current password returns. Of its 27 characters the first 16
    // are sent: "this typed passw".
    typedPassword = "this typed password is long";
    // The order of trimming and cutting shows here. Trimming first leaves 20 letters, cut to 16
    // ending in "p". Cutting first would spend a place on the leading space and end in "o".
    NewPassword(*form, " abcdefghijklmnopqrst ", " abcdefghijklmnopqrst ");
    Submit(*form);
    EXPECT_EQ(asked, 1);
    const auto sent = Submissions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].UserId, 7);
    EXPECT_EQ(sent[0].UserName, "bob");
    EXPECT_EQ(sent[0].FullName, "Robert Builder");
    // The contact was not touched, and it is sent all the same: a submission carries the whole
    // profile and not just the changes.
    EXPECT_EQ(sent[0].Contact, "bob@example.test");
    EXPECT_EQ(sent[0].About, std::string(240, 'a'));
    EXPECT_EQ(sent[0].CurrentPassword, "this typed passw");
    EXPECT_EQ(sent[0].NewPassword, "abcdefghijklmnop") << "trimmed, then cut to 16";
    EXPECT_EQ(sent[0].TimeBias, engine->LocalTimeBias());
    // Submit stays off while the answer is awaited, so a second click cannot send the profile
    // twice.
    EXPECT_FALSE(Find<QPushButton>(*form, "btOK")->isEnabled());
    EXPECT_EQ(Find<QLabel>(*form, "lSubmitInfo")->text(), "submit profile...");
}

TEST_F(UserInfoSubmit, ACancelledPasswordPromptSendsNothing) {
    auto form = Open(Record());
    QTest::keyClicks(Find<QLineEdit>(*form, "eContactInfo"), "x");
    // An empty optional stands for a cancelled prompt, which is not the same as an empty password.
    typedPassword.reset();
    Submit(*form);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Submissions().empty());
    EXPECT_FALSE(Find<QWidget>(*form, "pProgress")->isVisible());
    // Nothing was sent, so the dialog goes back to its state before the click and the user can
    // submit again.
    EXPECT_TRUE(Find<QPushButton>(*form, "btOK")->isEnabled());
}

TEST_F(UserInfoSubmit, WithoutAPhotoTheDialogClosesHalfASecondAfterTheConfirmation) {
    auto form = Open(Record());
    QTest::keyClicks(Find<QLineEdit>(*form, "eFullName"), "!");
    Submit(*form);
    ASSERT_EQ(Submissions().size(), 1u);
    // Twice the closing delay passes without an answer. The dialog must stay, which shows that the
    // delay runs from the confirmation and not from the submission.
    Advance(1000);
    EXPECT_TRUE(form->isVisible()) << "waiting for the server";
    Deliver(scProfileUpdated);
    EXPECT_EQ(Find<QLabel>(*form, "lSubmitInfo")->text(), "profile is submitted");
    EXPECT_EQ(Find<QProgressBar>(*form, "pbSubmit")->value(), 100);
    // The mark goes as soon as the server confirms, before the dialog closes.
    EXPECT_EQ(form->windowTitle(), "Whois - bob");
    // The two steps, 499 and then 1, pin the close to exactly 500 ms after the confirmation.
    Advance(499);
    EXPECT_TRUE(form->isVisible());
    Advance(1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(web.Uploads().empty());
}

TEST_F(UserInfoSubmit, WithAPhotoTheUploadUsesTheCutNewPasswordAndTheCloseFollowsIt) {
    // The upload must use the password the server holds by then. A new one of 20 letters was
    // stored as its first 16, so the full text would not match. With null no new password is set
    // and the current one applies.
    const struct {
        const char* NewPassword;
        const char* UploadPassword;
    } cases[] = {{"abcdefghijklmnopqrst", "abcdefghijklmnop"}, {nullptr, "current pw"}};
    // Uploads pile up over both rounds while the submissions are counted afresh in each, so the
    // expected total is carried along here.
    std::size_t uploads = 0;
    for (const auto& c : cases) {
        auto form = Open(Record());
        prompts.Files = {
            std::optional<QString>(QString::fromStdString(PngFile("me.png", 400, 300)))};
        QTest::mouseClick(Find<QPushButton>(*form, "btChangePhoto"), Qt::LeftButton);
        if (c.NewPassword) NewPassword(*form, c.NewPassword, c.NewPassword);
        Submit(*form);
        ASSERT_EQ(Submissions().size(), 1u);
        EXPECT_TRUE(web.Uploads().size() == uploads) << "no upload before the confirmation";
        Deliver(scProfileUpdated);
        const auto all = web.Uploads();
        // Raising the count inside the macro works because GoogleTest evaluates each argument
        // once.
        ASSERT_EQ(all.size(), ++uploads);
        // The parts are read by position below, user name first and password second, so the test
        // must stop if there are fewer.
        ASSERT_EQ(all.back().size(), 3u);
        EXPECT_EQ(all.back()[0].Content, "bob");
        EXPECT_EQ(all.back()[1].Content, c.UploadPassword);
        EXPECT_EQ(Find<QLabel>(*form, "lSubmitInfo")->text(),
                  "profile is submitted, photo is uploaded");
        auto* bar = Find<QProgressBar>(*form, "pbSubmit");
        EXPECT_EQ(bar->value(), bar->maximum());
        // Once uploaded, the photo no longer counts as changed, so it would not be sent a second
        // time.
        EXPECT_FALSE(form->PhotoChanged());
        EXPECT_TRUE(form->isVisible());
        Advance(499);
        EXPECT_TRUE(form->isVisible());
        Advance(1);
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
}

TEST_F(UserInfoSubmit, AFailedUploadKeepsTheDialogOpenForAnotherTry) {
    web.Fail("/kep/uploadphoto.php", -1, 500);
    profile->WebHost = "http://127.0.0.1:1";  // nobody listens there
    auto form = Open(Record());
    prompts.Files = {std::optional<QString>(QString::fromStdString(PngFile("me.png", 40, 40)))};
    QTest::mouseClick(Find<QPushButton>(*form, "btChangePhoto"), Qt::LeftButton);
    Submit(*form);
    Deliver(scProfileUpdated);
    // 600 ms is beyond the closing delay of 500, so a close started in spite of the failure would
    // have happened by now.
    Advance(600);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.Texts("error").size(), 1);
    // The photo still counts as changed and Submit is on again, so another try includes the
    // upload.
    EXPECT_TRUE(form->PhotoChanged());
    EXPECT_TRUE(Find<QPushButton>(*form, "btOK")->isEnabled());
    // The box says why: the reason the engine gives for the same post.
    const std::string reason = engine->UploadPhoto(TBitmap32(8, 8), "current pw");
    // An empty reason means success, and the comparison below would then say nothing about the
    // failure.
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(prompts.Texts("error")[0],
              "The photo could not be uploaded.\n" + QString::fromStdString(reason));
}

TEST_F(UserInfoSubmit, EnterInAFieldDoesNotSubmit) {
    auto form = Open(Record());
    // Focus needs an active window, and the Enter keys must go to a field that really has it.
    QApplication::setActiveWindow(form.get());
    for (const char* name : {"eFullName", "eContactInfo"}) {
        auto* field = Find<QLineEdit>(*form, name);
        field->setFocus();
        // The typed character makes the profile modified and so enables Submit. Without it, Enter
        // would do nothing for the wrong reason.
        QTest::keyClicks(field, "!");
        QTest::keyClick(field, Qt::Key_Return);
        // Qt has different key codes for the main Return key and the keypad's Enter, so each is
        // tried.
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Submissions().empty());
    EXPECT_TRUE(form->isVisible());
    // A QDialog clicks its default button on Enter, so Submit must not hold that role.
    EXPECT_FALSE(Find<QPushButton>(*form, "btOK")->isDefault());
}

TEST_F(UserInfoSubmit, AServerRefusalEnablesSubmitAgain) {
    auto form = Open(Record());
    QTest::keyClicks(Find<QLineEdit>(*form, "eFullName"), "!");
    Submit(*form);
    EXPECT_FALSE(Find<QPushButton>(*form, "btOK")->isEnabled());
    // The error is handed to the dialog directly, after a submission that is still waiting for its
    // answer.
    form->ShowSubmitError("Profile is not valid");
    EXPECT_EQ(prompts.Texts("error"), QStringList{"Profile is not valid"});
    EXPECT_TRUE(Find<QPushButton>(*form, "btOK")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(*form, "pProgress")->isVisible());
    // The mark stays because the server did not take the edits. They are still in the fields, so
    // the next click can send them again without further typing.
    EXPECT_EQ(form->windowTitle(), "Whois - bob *");
    Submit(*form);
    EXPECT_EQ(Submissions().size(), 2u);
}

TEST_F(UserInfoSubmit, CancelAsksAboutAChangedProfile) {
    // Yes submits but leaves the dialog open, as it has to wait for the server. No closes it and
    // drops the edits. Cancel returns to editing with nothing sent.
    const struct {
        TAnswer Answer;
        bool Open;
        int Submitted;
    } cases[] = {{TAnswer::Yes, true, 1}, {TAnswer::No, false, 0}, {TAnswer::Cancel, true, 0}};
    for (const auto& c : cases) {
        prompts.Asked.clear();
        auto form = Open(Record());
        QTest::keyClicks(Find<QLineEdit>(*form, "eFullName"), "!");
        prompts.Answers = {c.Answer};
        // Escape takes the same way as the Cancel button, so the question cannot be avoided with
        // the keyboard.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_EQ(prompts.Texts("ask"), QStringList{"Profile was changed. Submit?"});
        EXPECT_EQ(form->isVisible(), c.Open) << int(c.Answer);
        EXPECT_EQ(static_cast<int>(Submissions().size()), c.Submitted) << int(c.Answer);
    }
    // Without an edit there is nothing to ask about, and the dialog closes at once as Rejected.
    auto unchanged = Open(Record());
    QTest::mouseClick(Find<QPushButton>(*unchanged, "btCancel"), Qt::LeftButton);
    EXPECT_FALSE(unchanged->isVisible());
    EXPECT_EQ(unchanged->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace kep::test
