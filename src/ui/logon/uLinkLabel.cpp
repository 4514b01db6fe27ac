#include "ui/logon/uLinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
    // The widget that took the press also gets the release, even outside its bounds; the rect test
    // lets the user drag off the link to change their mind.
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
        QLabel::keyPressEvent(event);
    }
}

} // namespace kep::ui
