// Interim drawing until the glyph masks are in place.
#include "ui/widgets/uImageButton.h"

#include <QPainter>

namespace kep::ui {

TImageButton::TImageButton(const QString& objectName, const QString& hint, QSize designSize,
                           QWidget* parent)
    : QAbstractButton(parent), FDesignSize(designSize) {
    setObjectName(objectName);
    setToolTip(hint);
    setAccessibleName(hint);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(designSize);
    FBlinkTimer.setInterval(500);
    connect(&FBlinkTimer, &QTimer::timeout, this, [this] {
        FBlinkOn = !FBlinkOn;
        update();
    });
}

void TImageButton::SetGlyph(TGlyph which, const QPixmap& glyph) {
    FGlyphs[which] = glyph;
    update();
}

QPixmap TImageButton::Glyph(TGlyph which) const { return FGlyphs[which]; }

void TImageButton::SetBlinking(bool on) {
    if (on) FBlinkTimer.start();
    else {
        FBlinkTimer.stop();
        FBlinkOn = false;
    }
    update();
}

QSize TImageButton::sizeHint() const { return FDesignSize; }

QPixmap TImageButton::Masked(const QPixmap& glyph) const { return glyph; }

void TImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TGlyph g = !isEnabled() && !FGlyphs[gDisabled].isNull() ? gDisabled
                     : isDown()                                  ? gPushed
                     : (FHover || hasFocus() || FBlinkOn)        ? gActive
                                                                 : gInactive;
    const QPixmap pm = Masked(FGlyphs[g]);
    if (!pm.isNull()) p.drawPixmap(rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0), pm);
}

void TImageButton::enterEvent(QEnterEvent*) {
    FHover = true;
    update();
}

void TImageButton::leaveEvent(QEvent*) {
    FHover = false;
    update();
}

} // namespace kep::ui
