#pragma once
// A user's profile from a whois reply; the own profile is edited here, submitted with the
// current password and followed by the photo upload.
#include "engine/uKepClientEngine.h"
#include "platform/uDateTime.h"
#include "ui/uColors.h"
#include "ui/uUiContext.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kep::ui {

class TFormUserInfo : public QDialog {
    Q_OBJECT

public:
    explicit TFormUserInfo(TUiContext& context, QWidget* parent = nullptr);
    // Puts back the engine events it borrowed and drops a running photo download.
    ~TFormUserInfo() override;

    // record: the 602-byte profile record of the whois reply.
    void ShowProfile(const TProfileRecord& profile, bool editable);
    // An error line from the server while the dialog is open.
    void ShowSubmitError(const std::string& text);

    void SetModified(bool modified);
    void SetPhotoChanged(bool changed);
    bool Modified() const { return FModified; }
    bool PhotoChanged() const { return FPhotoChanged; }
    bool Editable() const { return FEditable; }
    const TProfileRecord& Profile() const { return FProfile; }
    // The photo shown (null when none).
    const QImage& Photo() const { return FPhoto; }
    // A photo download is running and the polling timer has not yet taken its result.
    bool PhotoDownloadPending() const { return FPhotoDownload != nullptr; }

    // Asks for the current password before a submit; nullopt when cancelled. Defaults to
    // the password prompt; tests answer it themselves.
    std::function<std::optional<QString>(QWidget* parent)> AskPassword;

    // The actions of the buttons and keys.
    void aSubmitExecute();
    void aCancelExecute();
    void aCloseExecute();
    void aChangePhotoExecute();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildPhoto();
    QWidget* BuildFields();
    QGroupBox* BuildGameStats();
    QWidget* BuildPassword();
    QWidget* BuildBottom();
    void ApplySkin();

    void FillFields();
    void StartPhotoDownload();
    void tmIfaceTimer();
    void ShowPhoto(const QImage& image);
    void HidePhoto();
    void EndProgress();
    void CloseSoon();
    // The Cancel button, Esc and the close box: Cancel for the own profile, else Close.
    void CancelOrClose();

    void ProfileSubmitted();
    void UploadProgress(int64_t count);
    void UploadStarted(int64_t expected);
    void UploadFinished();
    void RestoreProfileUpdated();

    TUiContext& FContext;
    TProfileRecord FProfile;
    bool FEditable = false;
    bool FModified = false;
    bool FPhotoChanged = false;
    QString FTypedPassword;
    std::string FNewPassword;
    TKepHttpDownload FPhotoDownload = nullptr;
    QImage FPhoto;
    bool FSubmitting = false;  // waiting for the server's confirmation
    bool FUploading = false;  // inside the blocking upload
    bool FUploadEnded = false;  // the upload's work-end event came
    std::optional<TDateTime> FCloseAt;  // closing with OK, on the clock

    // Borrowed engine events, put back as each hold goes.
    TKepSubscription FProfileUpdatedHold;

    QLineEdit *eUserName = nullptr, *eFullName = nullptr, *eContactInfo = nullptr;
    QPlainTextEdit* eAbout = nullptr;
    QLabel *lUserType = nullptr, *lDateRegistered = nullptr, *lDateLastLogged = nullptr,
           *lLocalTime = nullptr;
    QCheckBox* cbNewPassword = nullptr;
    QLineEdit *eNewPassword = nullptr, *eNewPassword2 = nullptr;
    QLabel* lNewPassword2 = nullptr;
    QWidget* pNewPassword = nullptr;
    QGroupBox* gbGameInfo = nullptr;
    QLabel *lTokens = nullptr, *lPoints = nullptr, *lCaptionsSent = nullptr,
           *lCaptionsWon = nullptr, *imRank = nullptr, *lRank = nullptr;
    QGroupBox* gbStatus = nullptr;
    QLabel* lStatus = nullptr;
    QWidget* pUserPhoto = nullptr;
    QLabel *imPicture = nullptr, *lUserPhoto = nullptr;
    QPushButton* btChangePhoto = nullptr;
    QLabel* lGuestInfo = nullptr;
    QPushButton *btOK = nullptr, *btCancel = nullptr;
    QWidget* pProgress = nullptr;
    QLabel* lSubmitInfo = nullptr;
    QProgressBar* pbSubmit = nullptr;
    QTimer tmIface;
};

}  // namespace kep::ui
