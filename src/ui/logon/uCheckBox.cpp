/*
 * Paints a check box by hand and keeps its size and click area in step with the painting. sizeHint
 * and paintEvent share kBox and kGap, so the room asked for matches the room drawn on. Colours
 * come from the widget's palette, except the accent and the white tick.
 */
#include "ui/logon/uCheckBox.h"

#include "ui/uColors.h"

#include <QPainter>
#include <QPainterPath>

namespace kep::ui {

namespace {
constexpr int kBox = 14;
constexpr int kGap = 7;
}  // namespace

TCheckBox::TCheckBox(const QString& objectName, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent) {
    setObjectName(objectName);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
}

QSize TCheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    // A caption 60 wide in a font 16 high gives 14 + 7 + 60 + 4 = 85 by max(18, 20) = 20; the
    // spare width leaves room for the focus frame.
    return {kBox + kGap + fm.horizontalAdvance(text()) + 4, std::max(kBox + 4, fm.height() + 4)};
}

// The style's own hit area follows the style's box and label, not the ones painted here, so the
// whole widget takes clicks.
bool TCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void TCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool on = isChecked();
    const bool enabled = isEnabled();
    // The half pixels put a 1-pixel pen on whole pixels: at height 20 the top is 3.5 and the
    // outline covers 3 to 17.
    const QRectF box(1.5, (height() - kBox) / 2.0 + 0.5, kBox - 1, kBox - 1);
    const QColor accent = designed::FocusFrame;
    QColor edge = hasFocus() || underMouse() ? accent : pal.color(QPalette::Window).darker(150);
    if (!enabled) edge = pal.color(QPalette::Window).darker(118);
    p.setPen(QPen(on && enabled ? accent : edge, 1));
    p.setBrush(on ? (enabled ? accent : pal.color(QPalette::Window).darker(130))
                  : pal.color(QPalette::Base));
    p.drawRoundedRect(box, 3, 3);
    if (on) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(box.left() + 3, box.center().y()),
                                  QPointF(box.left() + 5.6, box.bottom() - 3.2),
                                  QPointF(box.right() - 2.8, box.top() + 3.2)}));
    }
    p.setPen(enabled ? pal.color(QPalette::WindowText)
                     : pal.color(QPalette::Disabled, QPalette::WindowText));
    const QRect textRect(kBox + kGap, 0, width() - kBox - kGap, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        QPen focus(accent, 1, Qt::DotLine);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        const QFontMetrics fm(font());
        p.drawRect(QRectF(textRect.left() - 2.5, (height() - fm.height()) / 2.0 - 0.5,
                          fm.horizontalAdvance(text()) + 4, fm.height() + 1));
    }
}

}  // namespace kep::ui
