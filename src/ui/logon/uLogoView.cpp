#include "ui/logon/uLogoView.h"

#include "ui/uColors.h"

#include <QPainter>
#include <QPainterPath>

namespace kep::ui {

TLogoView::TLogoView(const QString& objectName, QSize drawnSize, QWidget* parent)
    : QWidget(parent), FDrawnSize(drawnSize) {
    setObjectName(objectName);
    setAccessibleName("Zumvo");
    setFixedSize(drawnSize);
}

void TLogoView::SetPicture(const QPixmap& picture) {
    FPicture = picture;
    setFixedSize(sizeHint());
    update();
}

QSize TLogoView::sizeHint() const {
    return FPicture.isNull() ? FDrawnSize : FPicture.deviceIndependentSize().toSize();
}

void TLogoView::DrawMark(QPainter& p, const QRectF& area) {
    const qreal side = std::min(area.width(), area.height());
    const QRectF tile(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, QColor(0x2B, 0x6C, 0xB3));
    g.setColorAt(1, designed::FocusFrame);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, side * 0.22, side * 0.22);

    // The bubble of a caption, with a small picture in it.
    const qreal u = side / 40.0;
    QPainterPath bubble;
    const QRectF body(tile.left() + 7 * u, tile.top() + 8 * u, 26 * u, 19 * u);
    bubble.addRoundedRect(body, 5 * u, 5 * u);
    QPainterPath tail;
    tail.moveTo(body.left() + 7 * u, body.bottom() - 1 * u);
    tail.lineTo(body.left() + 5 * u, body.bottom() + 7 * u);
    tail.lineTo(body.left() + 14 * u, body.bottom() - 1 * u);
    tail.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(tail));
    // a sun and a hill: the round's picture
    p.setBrush(QColor(0xE3, 0x8B, 0x2C));
    p.drawEllipse(QPointF(body.left() + 19 * u, body.top() + 6.5 * u), 2.6 * u, 2.6 * u);
    QPainterPath hill;
    hill.moveTo(body.left() + 4 * u, body.bottom() - 3.5 * u);
    hill.quadTo(body.left() + 10 * u, body.top() + 5 * u, body.left() + 16 * u, body.bottom() - 3.5 * u);
    hill.closeSubpath();
    p.setBrush(QColor(0x2B, 0x6C, 0xB3));
    p.drawPath(hill);
}

void TLogoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!FPicture.isNull())
        p.drawPixmap(rect(), FPicture);
    else
        DrawMark(p, rect());
}

} // namespace kep::ui
