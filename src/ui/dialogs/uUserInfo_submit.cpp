// Submitting the own profile: the password checks and prompt, the submission, the server's
// confirmation, the photo upload and the close; Cancel, Close and Change photo.
#include "ui/dialogs/uUserInfo.h"

#include "platform/uCodePage.h"
#include "ui/dialogs/uUserInfo_picture.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace kep::ui {

namespace {

constexpr int kCloseDelayMs = 500;

// The text as the submission's slot of n characters carries it.
std::string SlotText(const QString& text, std::size_t n) {
    // The way there and back leaves what the code page can carry, cut to n of its one-byte
    // characters, as UTF-8 again.
    return Cp1252ToUtf8(Utf8ToCp1252(text.toStdString(), n));
}

// Lets labels and the bar repaint in the middle of a long method. Clicks and timers run here as
// well, which is why the actions below check FUploading and FCloseAt.
void LetMessagesRun() { QCoreApplication::processEvents(); }

}  // namespace

// Runs the first half of a submission: checks, password prompt, sending. It returns before the
// server has answered; the rest follows in ProfileSubmitted, or in ShowSubmitError on a refusal.
void TFormUserInfo::aSubmitExecute() {
    // The button is disabled for guests, for an unchanged profile and after a submission was sent,
    // so this one test covers all three. FCloseAt means the work is done and the dialog is about
    // to close.
    if (!FEditable || !btOK->isEnabled() || FCloseAt) return;
    if (cbNewPassword->isChecked()) {
        if (eNewPassword->text().trimmed().isEmpty()) {
            FContext.Prompts.Message(this, "Empty password cannot be used!");
            return;
        }
        if (eNewPassword->text() != eNewPassword2->text()) {
            FContext.Prompts.Message(this, "New passwords not identical!");
            return;
        }
    }
    lSubmitInfo->setText("submit profile...");
    pbSubmit->setRange(0, 100);
    pbSubmit->setValue(0);
    pProgress->show();
    LetMessagesRun();

    // A missing prompt and a dismissed one look the same here: no password, the progress is hidden
    // and nothing is sent. An empty password that was entered still counts as an answer.
    const std::optional<QString> password = AskPassword ? AskPassword(this) : std::nullopt;
    if (!password) {
        EndProgress();
        return;
    }
    // Kept beyond this call because the photo upload, which starts only after the confirmation,
    // needs a password again.
    FTypedPassword = *password;

    TProfileSubmission s;
    s.UserId = FProfile.UserId;
    s.UserName = SlotText(eUserName->text(), 20);
    s.FullName = SlotText(eFullName->text(), 64);
    s.Contact = SlotText(eContactInfo->text(), 96);
    s.About = SlotText(eAbout->toPlainText(), 240);
    s.CurrentPassword = SlotText(FTypedPassword, 16);
    // The two fields were compared as typed, but the password is sent without spaces at its ends.
    // An empty string stands for no change of password.
    s.NewPassword =
        cbNewPassword->isChecked() ? SlotText(eNewPassword->text().trimmed(), 16) : std::string();
    s.TimeBias = FContext.Engine.LocalTimeBias();
    FNewPassword = s.NewPassword;

    // After a failed try the subscription may still be held; subscribing only when it is not keeps
    // one confirmation from running ProfileSubmitted twice.
    if (!FProfileUpdatedHold.Active())
        FProfileUpdatedHold = FContext.Engine.OnProfileUpdated.Subscribe(
            [this](TKepClient*) { Guard([this] { ProfileSubmitted(); }); });
    FSubmitting = true;
    FContext.Engine.SubmitProfile(s);
    // Blocks a second submission until SetModified(true) enables the button again.
    btOK->setEnabled(false);
}

// The second half of a submission, run by the engine's OnProfileUpdated event. Without a new photo
// the dialog is marked unmodified and closes soon; with one, the upload runs inside this call.
void TFormUserInfo::ProfileSubmitted() {
    RestoreProfileUpdated();
    FSubmitting = false;
    if (!FPhotoChanged) {
        lSubmitInfo->setText("profile is submitted");
        pbSubmit->setRange(0, 100);
        pbSubmit->setValue(100);
        SetModified(false);
        LetMessagesRun();
        CloseSoon();
        return;
    }
    lSubmitInfo->setText("profile is submitted, uploading new photo...");
    pbSubmit->setRange(0, 100);
    pbSubmit->setValue(0);
    TKepClient& engine = FContext.Engine;
    // The work events are ours only during the upload.
    TKepSubscriptions uploadEvents;
    uploadEvents +=
        engine.OnWork.Subscribe([this](TKepClient*, int, int64_t count) { UploadProgress(count); });
    uploadEvents += engine.OnHttpWorkBegin.Subscribe(
        [this](TKepClient*, int, int64_t expected) { UploadStarted(expected); });
    uploadEvents += engine.OnHttpWorkEnd.Subscribe([this](TKepClient*, int) { UploadFinished(); });

    // By now the profile change has gone through, so a new password, if there was one, replaces
    // the typed one for the upload.
    const std::string password =
        !FNewPassword.empty() ? FNewPassword : FTypedPassword.toStdString();
    // While this is set, Cancel and Close do nothing, although the upload handlers let clicks
    // through. FUploadEnded is set only by UploadFinished and is what tells success from failure.
    FUploading = true;
    FUploadEnded = false;
    std::string failure;
    try {
        // The reply of a post that ended is the server's page; of one that did not, the reason.
        const std::string reply = engine.UploadPhoto(ToBitmap32(FPhoto), password);
        if (!FUploadEnded) failure = reply;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    FUploading = false;
    // The handlers go before the error prompt opens, so other work of the engine cannot move this
    // dialog's bar.
    uploadEvents.Clear();
    // An upload without its end event is a failure even when the reply is empty; the message then
    // has no second line.
    if (!failure.empty() || !FUploadEnded) {
        // The profile went through, the photo did not: keep it for another try.
        EndProgress();
        // Enables the submit button again. FPhotoChanged is still true, so the next submission
        // uploads the photo once more.
        SetModified(true);
        QString text = "The photo could not be uploaded.";
        if (!failure.empty()) text += "\n" + QString::fromStdString(failure);
        FContext.Prompts.Error(this, text);
    }
}

void TFormUserInfo::UploadProgress(int64_t count) {
    // Held within the bar's range before the cast to int: with a range of 0 to 5000, a count of
    // 5200 shows as 5000.
    pbSubmit->setValue(
        static_cast<int>(std::clamp<int64_t>(count, pbSubmit->minimum(), pbSubmit->maximum())));
    LetMessagesRun();
}

void TFormUserInfo::UploadStarted(int64_t expected) {
    // The bar takes int, so larger sizes stop at INT32_MAX. An expected size of 0 or less gives
    // the range 0 to 0, which Qt draws as a busy bar.
    pbSubmit->setRange(0, static_cast<int>(std::clamp<int64_t>(expected, 0, INT32_MAX)));
    pbSubmit->setValue(0);
    LetMessagesRun();
}

void TFormUserInfo::UploadFinished() {
    FUploadEnded = true;
    lSubmitInfo->setText("profile is submitted, photo is uploaded");
    pbSubmit->setValue(pbSubmit->maximum());
    LetMessagesRun();
    // Both marks are cleared, as SetPhotoChanged(false) leaves the modified one standing.
    SetPhotoChanged(false);
    SetModified(false);
    LetMessagesRun();
    CloseSoon();
}

// Only sets the time, 500 ms ahead; tmIfaceTimer does the closing, so the last message stays
// readable meanwhile. Until then Submit, Cancel and Close return at once.
void TFormUserInfo::CloseSoon() {
    FCloseAt = FContext.Clock.Now() + MillisecondsSpan(kCloseDelayMs);
}

void TFormUserInfo::ShowSubmitError(const std::string& text) {
    FSubmitting = false;
    EndProgress();
    // The entered values stay in the fields, and this enables the button for another try.
    SetModified(true);
    FContext.Prompts.Error(this, QString::fromStdString(text));
}

void TFormUserInfo::aCancelExecute() {
    if (FUploading || FCloseAt) return;
    // With the button disabled there is nothing that could be sent, as for a guest or an
    // unanswered submission, so the dialog closes without asking.
    if (FModified && btOK->isEnabled()) {
        switch (FContext.Prompts.Ask(this, "Profile was changed. Submit?")) {
            case TPrompts::TAnswer::Yes:
                // The dialog stays open after Yes: it closes through CloseSoon once the server has
                // confirmed, and remains if a check fails or the password prompt is dismissed.
                aSubmitExecute();
                return;
            case TPrompts::TAnswer::No:
                break;
            case TPrompts::TAnswer::Cancel:
                return;
        }
    }
    done(Rejected);
}

void TFormUserInfo::aCloseExecute() {
    if (FUploading || FCloseAt) return;
    done(Rejected);
}

void TFormUserInfo::CancelOrClose() { FEditable ? aCancelExecute() : aCloseExecute(); }

void TFormUserInfo::aChangePhotoExecute() {
    if (!FEditable) return;
    const auto file = FContext.Prompts.OpenFile(
        this, "Change photo",
        "All supported (*.gif;*.jpg;*.jpeg;*.png;*.tiff;*.bmp) "
        "(*.gif *.jpg *.jpeg *.png *.tiff *.bmp);;"
        "CompuServe GIF Image (*.gif);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
        "Portable Network Graphics (*.png);;Bitmap Image (*.bmp)");
    if (!file) return;
    QImage picture;
    try {
        // The file is loaded before anything is changed, so one that cannot be read leaves the
        // present photo and marks as they were.
        picture = LoadPictureFile(*file);
    } catch (const std::exception& e) {
        FContext.Prompts.Error(this, QString::fromStdString(e.what()));
        return;
    }
    ShowPhoto(picture);
    SetPhotoChanged(true);
}

}  // namespace kep::ui
