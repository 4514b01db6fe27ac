/*
 * Shows an address as a link and reports activation through one signal, by mouse or keyboard;
 * opening it is left to the receiver. The label's text is the sole store of the address: Url
 * parses it afresh at each activation, in strict mode, so malformed text reaches the receiver as
 * an invalid QUrl.
 */
#include "ui/widgets/uLinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kep::ui {

TLinkLabel::TLinkLabel(const QString& objectName, QWidget* parent) : QLabel(parent) {
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void TLinkLabel::SetAddress(const QString& address) {
    setText(address);
    setAccessibleName(address);
    setToolTip(address);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the label does not activate it, so a press can be taken back by dragging
    // away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit LinkClick(Url());
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit LinkClick(Url());
            return;
        default:
            // Other keys keep their usual handling by the base class.
            QLabel::keyPressEvent(event);
    }
}

// Focus: a dotted frame around the address, in its own colour.
void TLinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    const QRect text =
        fontMetrics().boundingRect(contentsRect(), static_cast<int>(alignment()), this->text());
    // drawRect reaches one pixel past the right and bottom, so these uneven margins leave two
    // pixels at each side and one above and below. The intersection keeps the frame inside the
    // label.
    p.drawRect(text.adjusted(-2, -1, 1, 0) & rect().adjusted(0, 0, -1, -1));
}

}  // namespace kep::ui
