// Filling the profile dialog from a whois record, the modified mark and the photo download.
#include "ui/dialogs/uUserInfo.h"

#include "platform/uImages.h"
#include "ui/dialogs/uUserInfo_picture.h"
#include "ui/look/uLook.h"
#include "ui/uShownText.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace kep::ui {

namespace {

// A type outside the three known ones gives a null string, so FillFields leaves the type label
// blank instead of showing a number.
QString AccountTypeText(uint8_t type) {
    switch (type) {
        case kAccountMember:
            return "Registered user";
        case kAccountGuest:
            return "GUEST ACCESS";
        case kAccountAdministrator:
            return "Administrator";
        default:
            return QString();
    }
}

// Two checks stand between the record and the label: DecodeDate may throw, and a decoded date may
// still be no calendar day. Both end as nullopt, which the caller shows as an empty text.
std::optional<QDate> ToQDate(TDateTime value) {
    try {
        const TDateParts d = DecodeDate(value);
        const QDate date(d.year, d.month, d.day);
        if (date.isValid()) return date;
    } catch (const std::exception&) {
        // a date out of range shows as nothing
    }
    return std::nullopt;
}

// Takes only the time of day; the date in the same value plays no part. FillFields uses it for the
// last logon and for the user's local clock.
std::optional<QTime> ToQTime(TDateTime value) {
    try {
        const TTimeParts t = DecodeTime(value);
        const QTime time(t.hour, t.minute, t.second);
        if (time.isValid()) return time;
    } catch (const std::exception&) {
        // a time out of range shows as nothing
    }
    return std::nullopt;
}

// The system's long time format without the zone: the time shown is another user's.
QString LongTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Takes out a run of the letter t standing alone, together with the spaces before it:
    // "HH:mm:ss t" becomes "HH:mm:ss", and "h:mm:ss AP tttt" becomes "h:mm:ss AP".
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return format.trimmed();
}

QString StdText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Both members are set before the filling, because FillFields, StartPhotoDownload and SetModified
// read them and take no arguments for them.
void TFormUserInfo::ShowProfile(const TProfileRecord& profile, bool editable) {
    FProfile = profile;
    FEditable = editable;
    FillFields();
}

// Puts every widget into the state of FProfile, including what an earlier profile or submission
// left behind: photo, progress, password fields and marks. The modified mark is reset at the end,
// after all texts are set.
void TFormUserInfo::FillFields() {
    const TProfileRecord& r = FProfile;
    setWindowTitle("Whois - " + ShownText(r.UserName));
    lStatus->setText(r.Online != 0 ? "User is Online" : "User if Offline");
    lUserType->setText(AccountTypeText(r.AccountType));
    // Another player's profile is only read: its control characters are shown. The own one
    // is edited and sent back as it is.
    const auto line = [this](const std::string& text) {
        return FEditable ? StdText(text) : ShownText(text);
    };
    eUserName->setText(ShownText(r.UserName));
    eFullName->setText(line(r.FullName));
    eContactInfo->setText(line(r.Contact));
    // The property is true only while the text is set from code, so a handler of the text change
    // can tell this filling from typing.
    eAbout->setProperty("filling", true);
    eAbout->setPlainText(FEditable ? StdText(r.About) : ShownLines(r.About));
    eAbout->setProperty("filling", false);
    // Setting a text leaves the cursor at its end; moving it to 0 shows the beginning of a value
    // longer than its field.
    for (QLineEdit* edit : {eUserName, eFullName, eContactInfo}) edit->setCursorPosition(0);

    const QLocale locale = QLocale::system();
    const auto registered = ToQDate(r.DateRegistered);
    lDateRegistered->setText(registered ? locale.toString(*registered, QLocale::ShortFormat)
                                        : QString());
    const auto lastDate = ToQDate(r.DateLastLogon);
    const auto lastTime = ToQTime(r.DateLastLogon);
    // The date and the time come from one value but are decoded apart. If either fails the label
    // stays empty, so half a moment is not shown.
    lDateLastLogged->setText(lastDate && lastTime
                                 ? locale.toString(*lastDate, QLocale::ShortFormat) + " " +
                                       locale.toString(*lastTime, LongTimeFormat())
                                 : QString());

    // A negative index means no rank: no picture is asked for and the label is hidden. An index of
    // 0 or more without a picture keeps the label visible but empty.
    const QPixmap rank = r.RankIndex >= 0 ? FContext.Look.RankPicture(r.RankIndex) : QPixmap();
    if (rank.isNull())
        imRank->clear();
    else
        imRank->setPixmap(rank.scaled(imRank->size() * imRank->devicePixelRatioF(),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imRank->setVisible(r.RankIndex >= 0);
    lRank->setText(r.RankName.empty() ? QString() : QString("(%1)").arg(ShownText(r.RankName)));
    lTokens->setText(QString::number(r.Tokens));
    lPoints->setText(QString::number(r.Points));
    lCaptionsSent->setText(QString::number(r.CaptionsSent));
    lCaptionsWon->setText(QString::number(r.CaptionsWon));

    // The old photo goes first, as the new one arrives later, through tmIfaceTimer, or not at all.
    HidePhoto();
    StartPhotoDownload();

    eFullName->setReadOnly(!FEditable);
    eContactInfo->setReadOnly(!FEditable);
    eAbout->setReadOnly(!FEditable);
    btChangePhoto->setVisible(FEditable);
    btOK->setVisible(FEditable);
    btOK->setDefault(false);  // Submit has no key: Enter in a field must not ask for the password
    btCancel->setText(FEditable ? "Cancel" : "Close");
    btCancel->setAccessibleName(btCancel->text());
    pNewPassword->setVisible(FEditable);
    cbNewPassword->setChecked(false);

    EndProgress();
    eNewPassword->clear();
    eNewPassword2->clear();

    // The user's clock: our local time moved by the difference of the two biases.
    const TDateTime there =
        FContext.Clock.Now() +
        static_cast<double>(FContext.Engine.LocalTimeBias() - r.TimeBias) / (24.0 * 60.0);
    // The biases are in minutes and the clock value counts days, hence the division by 1440. With
    // our bias -60 and the user's 300 the difference is -360, or -0.25 of a day, so 12:00 here
    // shows as 06:00.
    const auto time = ToQTime(there);
    lLocalTime->setText(time ? QLocale::system().toString(*time, LongTimeFormat()) : QString());

    SetModified(false);
    // Only drops the photo flag; with false this call leaves the modified mark alone.
    SetPhotoChanged(false);
}

// The mark lives in the window title, so the title is read back and changed: "Whois - Ann" becomes
// "Whois - Ann *", and a second call with true adds nothing. Clearing chops the two characters
// again.
void TFormUserInfo::SetModified(bool modified) {
    FModified = modified;
    QString caption = windowTitle();
    if (modified && !caption.endsWith('*')) caption += " *";
    if (!modified && caption.endsWith(" *")) caption.chop(2);
    setWindowTitle(caption);
    if (FProfile.AccountType == kAccountGuest) {
        // A guest's submit button stays disabled whatever FModified says. aSubmitExecute and
        // aCancelExecute both test the button, so this also keeps a guest from submitting by those
        // ways.
        btOK->setEnabled(false);
        lGuestInfo->show();
    } else {
        btOK->setEnabled(FModified);
        lGuestInfo->hide();
    }
}

// A changed photo makes the profile modified, but clearing the flag does not undo the mark, since
// other fields may have changed too. UploadFinished therefore clears both.
void TFormUserInfo::SetPhotoChanged(bool changed) {
    FPhotoChanged = changed;
    if (changed) SetModified(true);
}

void TFormUserInfo::EndProgress() {
    lSubmitInfo->clear();
    pProgress->hide();
}

void TFormUserInfo::ShowPhoto(const QImage& image) {
    // The picture is kept at its full size because ProfileSubmitted uploads FPhoto; only the label
    // gets a scaled copy.
    FPhoto = image;
    const qreal ratio = imPicture->devicePixelRatioF();
    // Scaled to device pixels and then tagged with the ratio: a 100 by 100 label at ratio 2 gets
    // up to 200 by 200 pixels, drawn as 100 by 100.
    QPixmap shown = QPixmap::fromImage(
        image.scaled(imPicture->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(ratio);
    imPicture->setPixmap(shown);
    imPicture->show();
    lUserPhoto->hide();
}

void TFormUserInfo::HidePhoto() {
    FPhoto = QImage();
    imPicture->clear();
    imPicture->hide();
    lUserPhoto->show();
}

void TFormUserInfo::StartPhotoDownload() {
    // The handle also serves as the mark of a running download, so a second one is not started
    // until tmIfaceTimer has cleared it. An empty address means there is nothing to fetch.
    if (FPhotoDownload || FProfile.PhotoAddress.empty()) return;
    FPhotoDownload = FContext.Engine.StartHttpDownload(FProfile.PhotoAddress, true, 1);
}

// Polls for two things that finish later: the photo download, and the closing time set by
// CloseSoon.
void TFormUserInfo::tmIfaceTimer() {
    if (FPhotoDownload && FContext.Engine.HttpDownloadDone(FPhotoDownload)) {
        const TKepHttpDownload download = FPhotoDownload;
        FPhotoDownload = nullptr;
        // Releases the handle when the block is left, also by an exception. The stream is fetched
        // through that handle, so it is decoded before the release.
        struct TRelease {
            TKepClient& Engine;
            TKepHttpDownload Handle;
            ~TRelease() { Engine.ReleaseHttpDownload(Handle); }
        } release{FContext.Engine, download};
        const std::vector<uint8_t>* stream = FContext.Engine.HttpDownloadStream(download);
        if (!FContext.Engine.HttpDownloadError(download).empty() || !stream) {
            HidePhoto();
        } else {
            // The bytes are read as BMP whatever the address looked like; anything that does not
            // decode gives a null image and hides the photo.
            const QImage picture = DecodeQImage(*stream, TPictureFormat::Bmp);
            if (!picture.isNull())
                ShowPhoto(picture);
            else
                HidePhoto();
        }
    }
    if (FCloseAt && FContext.Clock.Now() >= *FCloseAt) {
        // Reset before done, so a later tick cannot close the dialog a second time.
        FCloseAt.reset();
        done(Accepted);
    }
}

}  // namespace kep::ui
