/*
 * Shows one image centred in the widget and dims it by laying translucent black over it, so the
 * source image is never altered. The setters only change state and ask for a repaint; paintEvent
 * asks PictureRect for the place and rebuilds the scaled copy when it no longer fits.
 */
#include "ui/widgets/uPictureBox.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kep::ui {

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TPictureBox::SetPicture(const QImage& picture) {
    FPicture = picture;
    // Dropped because a new picture of the same proportions lands in the same place, and
    // paintEvent would go on showing the old copy.
    FScaled = {};
    update();
}

void TPictureBox::ResetEffects() {
    FBrightness = 100;
    update();
}

void TPictureBox::SetBrightness(int level) {
    level = std::clamp(level, 0, 100);
    if (level == FBrightness) return;
    FBrightness = level;
    update();
}

QRect TPictureBox::PictureRect() const {
    if (FPicture.isNull() || FPicture.width() <= 0 || FPicture.height() <= 0) return {};
    const QSize fitted = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
    // A 480x360 picture in a 400x400 box fits as 400x300 and lands at (0, 50).
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void TPictureBox::paintEvent(QPaintEvent*) {
    const QRect target = PictureRect();
    if (target.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    if (FScaled.isNull() || FScaledSize != target.size() || FScaled.devicePixelRatio() != ratio) {
        // Scaled by a painter as the box itself would scale it: the same pixels.
        FScaled = QImage(target.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        FScaled.setDevicePixelRatio(ratio);
        FScaled.fill(Qt::transparent);
        FScaledSize = target.size();
        QPainter scaling(&FScaled);
        scaling.setRenderHint(QPainter::SmoothPixmapTransform);
        scaling.drawImage(QRect(QPoint(), target.size()), FPicture);
    }
    QPainter p(this);
    p.drawImage(target.topLeft(), FScaled);
    if (FBrightness < 100) {
        // Level 40 gives alpha 60 * 255 / 100 = 153; level 0 gives 255, solid black.
        const int alpha = static_cast<int>(std::lround((100 - FBrightness) * 255 / 100.0));
        p.fillRect(target, QColor(0, 0, 0, alpha));
    }
}

}  // namespace kep::ui
