/*
 * Shows a picture scaled to a given height with its proportions kept. SetPicture fixes the widget
 * to the size sizeHint works out, and painting fills that rectangle; without a picture the widget
 * is 0 by 0.
 */
#include "ui/widgets/uLogoView.h"

#include <QPainter>
#include <QPainterPath>

namespace kep::ui {

TLogoView::TLogoView(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setAccessibleName("Zumvo");
    setFixedSize(0, 0);
}

void TLogoView::SetPicture(const QPixmap& picture, int height) {
    FPicture = picture;
    FHeight = height;
    setFixedSize(sizeHint());
    update();
}

QSize TLogoView::sizeHint() const {
    const QSizeF design = FPicture.deviceIndependentSize();
    // Also catches a null picture, and keeps the division below from a zero height.
    if (design.isEmpty()) return {0, 0};
    if (FHeight <= 0) return design.toSize();
    // A 200 by 50 picture at height 40 becomes 200 * 40 / 50 = 160 wide.
    return QSize(qRound(design.width() * FHeight / design.height()), FHeight);
}

void TLogoView::paintEvent(QPaintEvent*) {
    if (FPicture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rounded corners: on a background of another colour (a skin) it reads as a tile.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    p.setClipPath(clip);
    p.drawPixmap(rect(), FPicture);
}

}  // namespace kep::ui
