/*
 * Keeps one pixmap and paints it on request: SetPicture stores it and schedules a repaint, and
 * paintEvent scales it or not by the flag fixed at construction.
 */
#include "ui/main/uFramePicture.h"

#include <QPainter>

namespace kep::ui {

TFramePicture::TFramePicture(const QString& objectName, bool stretch, QWidget* parent)
    : QWidget(parent), FStretch(stretch) {
    setObjectName(objectName);
    setAccessibleName("Picture");
    setAttribute(Qt::WA_NoSystemBackground);
}

void TFramePicture::SetPicture(const QPixmap& picture) {
    FPicture = picture;
    update();
}

void TFramePicture::paintEvent(QPaintEvent*) {
    if (FPicture.isNull()) return;
    QPainter p(this);
    // Smoothing is asked for only when the picture is stretched.
    p.setRenderHint(QPainter::SmoothPixmapTransform, FStretch);
    if (FStretch)
        p.drawPixmap(rect(), FPicture);
    else
        p.drawPixmap(0, 0, FPicture);
}

}  // namespace kep::ui
