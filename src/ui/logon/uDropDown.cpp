/*
 * Lets the combo box paint itself, then strokes a chevron over its right end in the palette's text
 * colour for the current enabled state.
 */
#include "ui/logon/uDropDown.h"

#include <QPainter>

namespace kep::ui {

TDropDown::TDropDown(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QComboBox(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setProperty("role", "edit");
}

void TDropDown::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = isEnabled() ? palette().color(QPalette::Text)
                                 : palette().color(QPalette::Disabled, QPalette::Text);
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The chevron reaches 4 pixels to each side: in a field 120 wide it runs from 104.5 to 112.5.
    const QPointF centre(width() - 11.5, height() / 2.0 + 0.5);
    p.drawPolyline(
        QPolygonF({centre + QPointF(-4, -2), centre + QPointF(0, 2), centre + QPointF(4, -2)}));
}

}  // namespace kep::ui
