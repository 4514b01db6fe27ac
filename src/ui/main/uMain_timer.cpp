// The interface timer tmIface (40 ms): sound, the return to the wizard, the profile queue,
// the connection label, pending settings, the focus frame and the downloads.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "engine/uKepClientEngine.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatPane.h"
#include "ui/dialogs/uUserInfo.h"
#include "ui/main/uFramePicture.h"
#include "ui/room/uRoomView.h"
#include "ui/uGuard.h"
#include "ui/widgets/uFocusFrame.h"

#include <QLabel>

#include <cmath>
#include <cstdio>

namespace kep::ui {

// Builds the label text from the span since connecting; after a loss the span ends at
// disconnectedAt, so the clock stands still. A negative span counts as 0. The "\r" between the
// word and the time is turned into a line break by UpdateConnectionLabel.
QString TFormMain::ConnectionText(bool connected, TDateTime connectedAt, TDateTime disconnectedAt,
                                  TDateTime now) {
    const TDateTime elapsed = (connected ? now : disconnectedAt) - connectedAt;
    // Whole milliseconds, so that 59 s is not read as 58.999.
    const int64_t ms = std::max<int64_t>(0, std::llround(SpanToMilliseconds(elapsed)));
    // For 90061000 ms while connected: 1 day, 3661000 ms left in the day, so h = 1, m = 61 % 60 =
    // 1, s = 3661 % 60 = 1, shown as "1d 1:01:01".
    const int64_t days = ms / 86400000;
    const int64_t inDay = ms % 86400000;
    const int h = static_cast<int>(inDay / 3600000);
    const int m = static_cast<int>(inDay / 60000 % 60);
    const int s = static_cast<int>(inDay / 1000 % 60);
    char text[64];
    if (connected && days >= 1)
        std::snprintf(text, sizeof text, "Connected%s%dd %d:%.2d:%.2d", "\r",
                      static_cast<int>(days), h, m, s);
    else if (connected)
        std::snprintf(text, sizeof text, "Connected%s%d:%.2d:%.2d", "\r", h, m, s);
    else
        std::snprintf(text, sizeof text, "Disonnecte%s%d:%.2d:%.2d", "\r", h, m, s);
    return QString::fromLatin1(text);
}

void TFormMain::tmIfaceTimer() {
    // The work below can run a nested event loop, as the modal dialog of ShowNextProfile does. The
    // flag and the stopped timer keep a second tick from starting inside the first.
    if (FBusy) return;
    FBusy = true;
    tmIface.stop();
    TSounds& sounds = FContext.Sounds;
    Guard([&] {
        GuardSound([&] {
            sounds.Tick();
            // Muted music is not started at all: decoding it would cost the mixer its time
            // for nothing. Unmuting goes through ApplySettings, and the next tick starts it.
            if (FContext.Profile.MusicVolumeFactor() > 0 && !sounds.IsMusicPlaying() &&
                !sounds.IsSoundPlaying("intro_voice.mp3"))
                sounds.StartPlaylist();
        });
        // Checked before the other steps, so no reconnect try or profile dialog starts in a window
        // that is about to go. The return leaves only the lambda; the FClosed check after it still
        // runs.
        if (FReturnToLogon) {
            close();
            return;  // the close sequence ran; the window goes
        }
        StepReconnect();
        ShowNextProfile();
        UpdateConnectionLabel();
        if (FSettingsPending) {
            // Cleared before the call, so a request made while ApplySettings runs is kept for the
            // next tick.
            FSettingsPending = false;
            ApplySettings();
        }
        PaintFocusFrames();
        FRoom->CompletePictureDownload();
        CompletePhotoDownload();
        FRoom->StepPictureFade();
    });
    // A closed window leaves with FBusy set and the timer stopped, so ticking does not resume.
    if (FClosed) return;
    FBusy = false;
    tmIface.start();
}

// Shows at most one queued profile per tick and waits until its dialog is closed; further records
// stay queued for later ticks.
void TFormMain::ShowNextProfile() {
    TProfileRecord record;
    {
        // The lock covers only taking the record out. Held during exec, it would block whatever
        // else needs the queue for as long as the dialog is open.
        std::lock_guard lock(FProfileLock);
        if (FProfileQueue.empty()) return;
        record = std::move(FProfileQueue.front());
        FProfileQueue.pop_front();
    }
    TKepClient& engine = FContext.Engine;
    const int32_t userId = record.UserId;
    auto* dialog = new TFormUserInfo(FContext, this);
    FFormUserInfo = dialog;
    // 0 is QDialog::Rejected, so the success line appears only if exec really returned Accepted.
    int result = 0;
    Guard([&] {
        dialog->ShowProfile(record, userId == engine.OwnUserId());
        result = dialog->exec();
    });
    if (result == QDialog::Accepted)
        FChat->AddChatLine(0, engine.CurrentRoomId(), "KEP server",
                           "Profile was updated successfully", nullptr);
    // Cleared before the delete, so the member does not point at a destroyed dialog.
    FFormUserInfo = nullptr;
    delete dialog;
}

void TFormMain::UpdateConnectionLabel() {
    TKepClient& engine = FContext.Engine;
    const QString text = ConnectionText(engine.IsConnected(), engine.ConnectedAt(),
                                        engine.DisconnectedAt(), FContext.Clock.Now());
    // The tick comes many times a second but the text changes at most once a second, so the label
    // is mostly left alone. ReconnectSucceeded clears FConnectedText to force a fresh write.
    if (text == FConnectedText) return;
    FConnectedText = text;
    // The label shows the carriage return as its line break.
    FUi->lConnected->setText(QString(text).replace('\r', '\n'));
}

void TFormMain::PaintFocusFrame(QWidget* control) { FFocusFrame->Paint(control); }

void TFormMain::PaintFocusFrames() {
    // Only one widget can hold the keyboard focus, so the search ends at the first match; null
    // entries are skipped.
    for (QWidget* w : FramedControls())
        if (w && w->hasFocus()) {
            PaintFocusFrame(w);
            return;
        }
}

void TFormMain::CompletePhotoDownload() {
    TKepClient& engine = FContext.Engine;
    if (!FPhotoDownload || !engine.HttpDownloadDone(FPhotoDownload)) return;
    TKepGetHttpThread* download = FPhotoDownload;
    // Cleared first, so this download is finished only once, whatever happens below.
    FPhotoDownload = nullptr;
    // A download error, missing data and bytes that are no picture all throw, so they end alike:
    // shown is false and the picture is hidden.
    const bool shown = GuardQuiet([&] {
        if (!engine.HttpDownloadError(download).empty()) throw std::runtime_error("photo");
        const std::vector<uint8_t>* bytes = engine.HttpDownloadStream(download);
        if (!bytes) throw std::runtime_error("photo");
        QPixmap photo;
        if (!photo.loadFromData(bytes->data(), static_cast<uint>(bytes->size())))
            throw std::runtime_error("photo");
        FUi->imUserPicture->SetPicture(photo);
        FUi->imUserPicture->show();
    });
    if (!shown) FUi->imUserPicture->hide();
    // Released last, on success and failure alike, because the error text and the bytes are read
    // from the download above.
    engine.ReleaseHttpDownload(download);
}

}  // namespace kep::ui
