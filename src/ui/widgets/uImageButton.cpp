/*
 * Draws a button from a set of pictures chosen by its state. Setting a glyph rebuilds the masked
 * copies, so painting does no pixel work. Each paint asks Shown which look applies, and the hover,
 * focus, press and blink changes merely alter state and request a repaint. The focus events also
 * record how the focus arrived, which decides whether the ring is drawn.
 */
#include "ui/widgets/uImageButton.h"

#include "ui/uColors.h"

#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

namespace kep::ui {

namespace {

// OtherFocusReason is the default of setFocus, so focus given by code shows the ring as well.
bool KeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

// These reasons mean the focus left or came back through a window switch or a popup, not by a
// choice of control.
bool Returning(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

TImageButton::TImageButton(const QString& objectName, const QString& hint, QSize designSize,
                           QWidget* parent)
    : QAbstractButton(parent), FDesignSize(designSize) {
    setObjectName(objectName);
    setToolTip(hint);
    setAccessibleName(hint);
    setText(hint);  // never shown: the glyphs carry the caption; screen readers read it
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(designSize);
    setAttribute(Qt::WA_Hover);
    // Half a second for each look, so a full blink takes one second.
    FBlinkTimer.setInterval(500);
    connect(&FBlinkTimer, &QTimer::timeout, this, [this] {
        FBlinkOn = !FBlinkOn;
        update();
    });
}

void TImageButton::SetGlyph(TGlyph which, const QPixmap& glyph) {
    FGlyphs[which] = glyph;
    // A new mask changes the look of the other glyphs too, so the whole set is rebuilt and glyphs
    // may be set in any order.
    Remask();
    update();
}

QPixmap TImageButton::Glyph(TGlyph which) const { return FGlyphs[which]; }

void TImageButton::SetBlinking(bool on) {
    if (on) {
        // A repeated call while blinking leaves the phase alone, so the rhythm does not jump.
        if (!FBlinkTimer.isActive()) {
            FBlinkOn = true;
            FBlinkTimer.start();
        }
    } else {
        FBlinkTimer.stop();
        FBlinkOn = false;
    }
    update();
}

QSize TImageButton::sizeHint() const { return FDesignSize; }

// Replaces the glyph's alpha with the inverted grey of the mask: black (0) gives 255, white (255)
// gives 0, and a grey of 128 gives 127. Any alpha the glyph had of its own is lost.
QPixmap TImageButton::ApplyMask(const QPixmap& glyph, const QPixmap& mask) {
    if (glyph.isNull() || mask.isNull() || mask.size() != glyph.size()) return glyph;
    // ARGB32 is not premultiplied, so colours can stay as they are while the alpha changes.
    QImage out = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage m = mask.toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* mk = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), 255 - qGray(mk[x]));
    }
    QPixmap result = QPixmap::fromImage(out);
    // The trip through QImage pixels must not change the picture's logical size, so the ratio is
    // set again.
    result.setDevicePixelRatio(glyph.devicePixelRatio());
    return result;
}

void TImageButton::Remask() {
    // Relies on the enum values running from 0 to 4, which also index the arrays.
    for (int g = gActive; g <= gDisabled; ++g)
        FMasked[g] = g == gMask ? QPixmap() : ApplyMask(FGlyphs[g], FGlyphs[gMask]);
}

QPixmap TImageButton::Masked(TGlyph which) const { return FMasked[which]; }

// The order of the tests is the priority: disabled, pressed, hover or focus, blinking, at rest. A
// blinking button therefore stays lit while the mouse is over it or it has the focus. Missing
// disabled and pushed glyphs fall back to the inactive and active ones.
TImageButton::TGlyph TImageButton::Shown() const {
    if (!isEnabled()) return FGlyphs[gDisabled].isNull() ? gInactive : gDisabled;
    if (isDown()) return FGlyphs[gPushed].isNull() ? gActive : gPushed;
    if (FHover || hasFocus()) return gActive;
    if (FBlinkTimer.isActive()) return FBlinkOn ? gActive : gInactive;
    return gInactive;
}

void TImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const TGlyph g = Shown();
    QPixmap pm = Masked(g);
    // A state without a picture borrows the inactive one; if that is missing too, the plain button
    // below is drawn.
    if (pm.isNull()) pm = Masked(gInactive);
    // A disabled button with no glyph of its own for that state is drawn at 45 percent opacity.
    const bool fade = !isEnabled() && g != gDisabled;
    if (fade) p.setOpacity(0.45);
    const QRect r = rect();
    if (!pm.isNull()) {
        p.drawPixmap(isDown() ? r.translated(1, 1) : r, pm);
    } else {
        // No picture at all: a plain rounded button with the hint, so it stays usable.
        const QRectF f =
            QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5).translated(isDown() ? 1 : 0, isDown() ? 1 : 0);
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(g == gActive || g == gPushed ? palette().color(QPalette::Highlight)
                                                : palette().color(QPalette::Button));
        p.drawRoundedRect(f, 4, 4);
        p.setPen(g == gActive || g == gPushed ? palette().color(QPalette::HighlightedText)
                                              : palette().color(QPalette::ButtonText));
        p.drawText(f, Qt::AlignCenter, text());
    }
    if (fade) p.setOpacity(1.0);
    if (hasFocus() && FKeyboardFocus) {
        // The keyboard focus ring: dark with a light inner line, so it shows on any skin.
        const QRectF ring = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        // Low buttons get a smaller radius: a height of 10 gives a ring 9 high and a radius of 3,
        // while from a ring height of 12 it stays at 4.
        const qreal radius = qMin(4.0, ring.height() / 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(designed::FocusFrame, 1));
        p.drawRoundedRect(ring, radius, radius);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.drawRoundedRect(ring.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

void TImageButton::enterEvent(QEnterEvent*) {
    FHover = true;
    update();
}

void TImageButton::leaveEvent(QEvent*) {
    FHover = false;
    update();
}

void TImageButton::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is excluded, so holding Enter does not start a click here again and again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TImageButton::focusInEvent(QFocusEvent* event) {
    // Back from another window or a menu: the ring stays as it was.
    if (!Returning(event->reason())) FKeyboardFocus = KeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void TImageButton::focusOutEvent(QFocusEvent* event) {
    // Pairs with focusInEvent: on a window switch or popup the flag survives, so the ring can
    // reappear when the focus returns.
    if (!Returning(event->reason())) FKeyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

}  // namespace kep::ui
