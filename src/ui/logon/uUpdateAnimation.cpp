#include "ui/logon/uUpdateAnimation.h"

#include "ui/look/uLook.h"

#include <QBitmap>
#include <QPainter>

namespace kep::ui {

TAnimationPicture::TAnimationPicture(int index, const QPixmap& picture, QWidget* parent)
    : QWidget(parent), FIndex(index), FPicture(picture) {
    setObjectName(QStringLiteral("Image%1").arg(index));
    // The moving picture passes over the backdrop and the computer's dark screen: its
    // background, the colour of its bottom-left pixel, is see-through.
    if (index == 2 && !FPicture.isNull()) {
        const QImage image = FPicture.toImage();
        const QRgb key = image.pixel(0, image.height() - 1);
        FPicture.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(picture.deviceIndependentSize().toSize());
    move(TLook::UpdatePicturePlace(index));
}

void TAnimationPicture::paintEvent(QPaintEvent*) {
    if (FPicture.isNull()) return;
    QPainter p(this);
    p.drawPixmap(rect(), FPicture);
}

TUpdateAnimation::TUpdateAnimation(const TLook& look, QWidget* parent) : QWidget(parent) {
    setObjectName("Panel1");
    setAccessibleName("Download the latest version");
    // The backdrop and the computer first, the screens stacked 1, 6, 5 on it, the moving
    // picture on top; the panel clips it once it has gone below.
    for (int index : {3, 4, 1, 6, 5, 2}) {
        auto* image = new TAnimationPicture(index, look.UpdatePicture(index), this);
        FImages[index - 1] = image;
        if (index == 1 || index == 5 || index == 6) image->hide();
    }
    setFixedSize(TLook::UpdatePanelSize());
    FTimer.setInterval(kStepMs);
    connect(&FTimer, &QTimer::timeout, this, &TUpdateAnimation::Step);
}

const std::vector<QPoint>& TUpdateAnimation::PassPositions() {
    static const std::vector<QPoint> positions = [] {
        std::vector<QPoint> out;
        for (int i = 0; i <= 6; ++i) out.emplace_back(20 + 4 * i, 62 - 4 * i);  // up to (44, 38)
        for (int left = 48; left <= 280; left += 4) {
            out.emplace_back(left, 38);
            if (left == 240) out.emplace_back(left, 38);  // a short rest at the top
        }
        for (int i = 1; i <= 5; ++i) out.emplace_back(280 + 4 * i, 38 + 4 * i);  // to (300, 58)
        return out;
    }();
    return positions;
}

QPoint TUpdateAnimation::EndPosition(int pass) {
    if (pass == 1) return {304, 62};
    if (pass == 2) return {302, 60};
    return {300, 224};  // below the visible part
}

TAnimationPicture* TUpdateAnimation::Image(int index) const {
    return index >= 1 && index <= 6 ? FImages[index - 1] : nullptr;
}

void TUpdateAnimation::Start() {
    FIndex = 0;
    FTimer.setInterval(kStepMs);
    FTimer.start();
}

void TUpdateAnimation::Stop() { FTimer.stop(); }

void TUpdateAnimation::Step() {
    const auto& positions = PassPositions();
    TAnimationPicture* moving = Image(2);
    if (FIndex < positions.size()) {
        moving->move(positions[FIndex++]);
        if (FTimer.interval() != kStepMs) FTimer.setInterval(kStepMs);
        update();
        return;
    }
    moving->move(EndPosition(FPass));
    Image(FPass == 1 ? 1 : FPass == 2 ? 6 : 5)->show();
    if (FPass < 3) ++FPass;
    FIndex = 0;
    FTimer.setInterval(kPauseMs);
    update();
}

}  // namespace kep::ui
