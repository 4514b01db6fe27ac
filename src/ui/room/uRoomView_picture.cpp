// The round's picture: loading, the page area's automatic height and the fade.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "platform/uImages.h"
#include "protocol/uVocabulary.h"
#include "sound/uSounds.h"
#include "ui/uFrameServices.h"
#include "ui/uGuard.h"
#include "ui/widgets/uAnimatedLabel.h"
#include "ui/widgets/uPictureBox.h"

#include <QCoreApplication>
#include <QImage>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTimer>

#include <algorithm>

#include <cmath>
#include <cstring>

namespace kep::ui {

namespace {

const char* const kNotLoaded = "image not loaded\r\nclick here to reload";
const char* const kLoading = "Loading...";
const char* const kDownloadFailed = "Didn't download image,\rclick here to retry image";
const char* const kInternalError =
    "Didn't download image,\r(internal error)\rclick here to retry image";

// No address to load a picture from: the text invites no click.
const char* const kPictureComing = "The picture comes\rin a moment";

// User input is held back, so a click can't start another load in the middle of one. Other events
// still run, and state read before the call may be out of date after it.
void LetMessagesRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The downloaded bitmap as a picture; null when it is not a readable one of some size.
QImage DecodeBitmap(const std::vector<uint8_t>* stream) {
    if (!stream || stream->empty()) return {};
    // Straight into the picture's own buffer: a large picture is never held twice.
    QImage image;
    const bool decoded =
        DecodePictureInto(*stream, TPictureFormat::Bmp, [&image](int width, int height) {
            image = QImage(width, height, QImage::Format_ARGB32);
            if (image.isNull()) return TPixelTarget{};
            return TPixelTarget{image.bits(), static_cast<std::size_t>(image.bytesPerLine())};
        });
    return decoded ? image : QImage();
}

}  // namespace

void TRoomView::ShowPictureInfo(const QString& text) {
    FPictureInfoText = text;
    QString shown = text;
    shown.replace("\r\n", "\n").replace('\r', '\n');
    lPictureInfo->setText(shown);
    lPictureInfo->setAccessibleName(QString(shown).replace('\n', ' '));
    // Only a text that offers a retry looks clickable.
    const bool clickable =
        text != kPictureComing && text != QString::fromStdString(WaitingForPlayersText());
    lPictureInfo->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    lPictureInfo->show();
}

void TRoomView::ShowIdlePicture() {
    // The room waits for players; a picture still fading out keeps its place.
    if (imPicture->isHidden()) ShowPictureInfo(QString::fromStdString(WaitingForPlayersText()));
}

QString TRoomView::PictureInfo() const {
    return lPictureInfo->isHidden() ? QString() : FPictureInfoText;
}
int TRoomView::Brightness() const { return imPicture->Brightness(); }
bool TRoomView::PictureShown() const { return !imPicture->isHidden(); }

void TRoomView::ResetPicture() {
    imPicture->ResetEffects();
    imPicture->SetBrightness(0);
    imPicture->hide();
    ShowPictureInfo(kNotLoaded);
}

void TRoomView::LoadPicture() {
    TKepClient& engine = FContext.Engine;
    const TKepClientRoom* room = engine.CurrentRoom();
    if (room && room->GameStateValue() == gsIdle) return;
    // A state without a picture address has nothing to download and nothing failed.
    if (room && room->PictureUrl().empty()) {
        if (FPictureDownload) {
            TKepHttpDownload old = FPictureDownload;
            FPictureDownload = nullptr;
            engine.ReleaseHttpDownload(old);
        }
        imPicture->hide();
        ShowPictureInfo(kPictureComing);
        return;
    }
    if (FPictureDownload) {
        TKepHttpDownload old = FPictureDownload;
        FPictureDownload = nullptr;
        engine.ReleaseHttpDownload(old);
    }
    imPicture->SetBrightness(0);
    imPicture->hide();
    ShowPictureInfo(kLoading);
    LetMessagesRun();
    FPictureDownload = engine.CurrentRoom() ? engine.LoadRoomPicture(kPictureTries) : nullptr;
}

void TRoomView::CompletePictureDownload() {
    TKepClient& engine = FContext.Engine;
    if (!FPictureDownload || !engine.HttpDownloadDone(FPictureDownload)) return;
    TKepHttpDownload download = FPictureDownload;
    FPictureDownload = nullptr;
    struct TRelease {
        TKepClient& Engine;
        TKepHttpDownload Download;
        ~TRelease() { Engine.ReleaseHttpDownload(Download); }
    } release{engine, download};

    if (!engine.HttpDownloadError(download).empty()) {
        imPicture->hide();
        ShowPictureInfo(kDownloadFailed);
        return;
    }
    const QImage image = DecodeBitmap(engine.HttpDownloadStream(download));
    if (image.isNull() || image.width() <= 0) {
        imPicture->hide();
        ShowPictureInfo(kInternalError);
        return;
    }
    imPicture->SetPicture(image);
    GrowPicture();
    if (!FFrame.AutoHeightLocked()) FitPictureHeight();
    lPictureInfo->hide();
    LetMessagesRun();
    imPicture->SetBrightness(0);
    imPicture->show();
    FFadeIn = true;
    FFadeTime = kFadeDuration;
    FFadeSound = nullptr;
    FFadeSoundPlayed = false;
}

void TRoomView::FitPictureHeight() {
    if (layout()) layout()->activate();
    const QImage& picture = imPicture->Picture();
    // imPicture's width between its spacers; a hidden widget's own width is not kept up.
    const int wc = pPicture->contentsRect().width() - 8 - 8;
    const double scaled = static_cast<double>(wc) / picture.width() * picture.height();
    int h = static_cast<int>(std::lround(scaled)) + 8 + 8 + 4;
    if (!lRoundInfo->isHidden()) h += lRoundInfo->height();
    FFrame.FitPageAreaHeight(h);
}

namespace {
// The picture area at the design size (274 wide in a page of 844), and the size of the
// service's pictures when none is shown yet.
constexpr int kDesignPanelWidth = 274;
constexpr int kDesignPageWidth = 844;
constexpr int kPanelFrame = 8 + 8 + 2;  // the spacers and the frame line
constexpr QSize kRoundPicture(480, 360);
}  // namespace

int TRoomView::PicturePanelWidth() const { return pPicture->width(); }

QSize TRoomView::PictureDrawnSize() const {
    if (imPicture->isHidden() || imPicture->Picture().isNull()) return {};
    return imPicture->Picture().size().scaled(imPicture->size(), Qt::KeepAspectRatio);
}

void TRoomView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    GrowPicture();
}

void TRoomView::GrowPicture() {
    // A wider page gives the picture the same share of it, never more than the picture's
    // own size (each of its pixels on at most one device pixel per ratio step).
    const QImage& picture = imPicture->Picture();
    const QSize own = picture.isNull() ? kRoundPicture : picture.size();
    int wanted =
        static_cast<int>(std::lround(width() * double(kDesignPanelWidth) / kDesignPageWidth));
    wanted = std::clamp(wanted, kDesignPanelWidth,
                        std::max(kDesignPanelWidth, own.width() + kPanelFrame));
    if (FFrame.AutoHeightLocked() && height() > 0) {
        // The page does not grow to fit: no wider than the picture can be drawn in its height.
        int room = height() - kPanelFrame;
        if (!lRoundInfo->isHidden()) room -= lRoundInfo->height();
        const int byHeight =
            static_cast<int>(std::lround(room * double(own.width()) / own.height())) + kPanelFrame;
        wanted = std::clamp(byHeight, kDesignPanelWidth, wanted);
    }
    if (wanted == pPicture->width()) return;
    pPicture->setFixedWidth(wanted);
    // The automatic height follows the wider picture, once the layout has taken the width.
    if (!FFrame.AutoHeightLocked() && PictureShown())
        QTimer::singleShot(0, this, [this] { Guard([this] { FitPictureHeight(); }); });
}

// FFadeSoundPlayed is left as it is, so a sound already played during the fade-in isn't repeated.
void TRoomView::StartFadeOut() {
    FFadeIn = false;
    FFadeTime = kFadeDuration;
}

void TRoomView::StepPictureFade() {
    if (FFadeTime == 0) return;
    FFadeTime -= kFadeStep;
    if (FFadeTime < 300 && !FFadeSoundPlayed) {
        FFadeSoundPlayed = true;
        FFadeSound = FContext.Sounds.PlaySound("chfx1.mp3", skEffect);
    }
    if (FFadeTime > 0) {
        const float f = 1.0f - static_cast<float>(FFadeTime) / static_cast<float>(kFadeDuration);
        const int level = static_cast<int>(std::lround((FFadeIn ? f : 1.0f - f) * 100.0f));
        if (level != imPicture->Brightness()) imPicture->SetBrightness(level);
    } else {
        FFadeTime = 0;
        imPicture->SetBrightness(FFadeIn ? 100 : 0);
    }
}

}  // namespace kep::ui
