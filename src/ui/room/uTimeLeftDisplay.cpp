/*
 * Draws a seconds counter as two seven-segment displays stacked over a picture: a fixed row of 8s
 * gives the unlit segments, and the real digits lie on top. The constructor builds them from back
 * to front, since later siblings are painted above earlier ones. ShowSeconds keeps both displays
 * at the same digit count but does not show or hide the widget, which starts hidden.
 */
#include "ui/room/uTimeLeftDisplay.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kep::ui {

namespace {

QLCDNumber* SegmentDisplay(QWidget* parent, const QString& name, const QColor& color) {
    auto* d = new QLCDNumber(2, parent);
    d->setObjectName(name);
    d->setSegmentStyle(QLCDNumber::Flat);
    d->setFrameShape(QFrame::NoFrame);
    d->setAutoFillBackground(false);
    d->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = d->palette();
    // The Disabled group gets the colour too, so the digits do not grey out while TimeLeftTick has
    // the widget disabled.
    for (auto role : {QPalette::WindowText, QPalette::Light, QPalette::Dark})
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, role, color);
    d->setPalette(pal);
    d->setGeometry(2, 2, 47, 32);
    return d;
}

} // namespace

TTimeLeftDisplay::TTimeLeftDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("pTimeLeft");
    setFixedSize(50, 36);
    setAccessibleName("Time left");
    FTimer = new QLabel(this);
    FTimer->setObjectName("imTimer");
    FTimer->setAccessibleName("Time left");
    FTimer->setGeometry(0, 0, 50, 36);
    FTimer->setScaledContents(true);
    FUnlit = SegmentDisplay(this, "dgTimeLeftUnlit", UnlitColor);
    FUnlit->display("88");
    FUnlit->setAccessibleName("Time left");
    FDigits = SegmentDisplay(this, "dgTimeLeft", LitColor);
    ShowSeconds(0);
    hide();
}

void TTimeLeftDisplay::SetTimerPicture(const QPixmap& picture) {
    FTimer->setPixmap(picture);
    FTimer->setVisible(!picture.isNull());
    update();
}

void TTimeLeftDisplay::ShowSeconds(int seconds) {
    FSeconds = std::max(seconds, 0);
    // Two digits are the minimum, so 7 still has two places; 125 needs three and the unlit row
    // becomes "888", and falling to 99 brings both back to two.
    const int digits = std::max(2, static_cast<int>(QString::number(FSeconds).size()));
    if (FDigits->digitCount() != digits) {
        FDigits->setDigitCount(digits);
        FUnlit->setDigitCount(digits);
        FUnlit->display(QString(digits, QChar('8')));
    }
    FDigits->display(FSeconds);
    const QString name = QStringLiteral("Time left: %1 seconds").arg(FSeconds);
    FDigits->setAccessibleName(name);
    setAccessibleName(name);
}

void TTimeLeftDisplay::paintEvent(QPaintEvent*) {
    // Without the skin's picture, a plate of the display's own colour stands in.
    if (FTimer->isVisible()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side keeps the 1-pixel outline inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.fillPath(path, BackColor);
    p.setPen(QPen(QColor(0x8A, 0x89, 0x87), 1));
    p.drawPath(path);
}

} // namespace kep::ui
