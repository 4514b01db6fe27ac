/*
 * Draws a short row of dots in the middle of a splitter's handle, as a child widget of that
 * handle. On gives back the handle's grip or makes one; the constructor then watches the handle's
 * events, so that Place centres the grip again when the handle is resized or shown. Place and
 * paintEvent both take the direction from the handle's orientation.
 */
#include "ui/look/uSplitterGrip.h"

#include <QEvent>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>

namespace kep::ui {

namespace {
constexpr int kDots = 5;
constexpr qreal kDot = 2.2;  // diameter
constexpr qreal kPitch = 5.0;  // from one dot to the next
}  // namespace

TSplitterGrip::TSplitterGrip(QSplitterHandle* handle) : QWidget(handle), FHandle(handle) {
    setObjectName(handle->objectName().isEmpty() ? QStringLiteral("grip")
                                                 : handle->objectName() + "Grip");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    handle->installEventFilter(this);
    Place();
    show();
}

TSplitterGrip* TSplitterGrip::On(QSplitterHandle* handle) {
    if (!handle) return nullptr;
    if (auto* grip = handle->findChild<TSplitterGrip*>(QString(), Qt::FindDirectChildrenOnly))
        return grip;
    return new TSplitterGrip(handle);
}

void TSplitterGrip::SetColour(const QColor& colour) {
    FColour = colour;
    update();
}

void TSplitterGrip::Place() {
    const bool across = FHandle->orientation() == Qt::Vertical;  // a horizontal strip
    // Four steps of 5 and one dot of 2.2 make 22.2, cut to 22; the 2 added give 24, which leaves
    // room for the smoothed edges of the outer dots.
    const int length = static_cast<int>(kPitch * (kDots - 1) + kDot) + 2;
    const QSize size = across ? QSize(length, FHandle->height()) : QSize(FHandle->width(), length);
    setGeometry(QRect(
        QPoint((FHandle->width() - size.width()) / 2, (FHandle->height() - size.height()) / 2),
        size));
}

bool TSplitterGrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHandle && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Place();
    // The event is passed on and not consumed, so the handle still gets its own resize and show.
    return QWidget::eventFilter(watched, event);
}

void TSplitterGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(FColour);
    const bool across = FHandle->orientation() == Qt::Vertical;
    const QPointF centre = QRectF(rect()).center();
    // Half the row's length back from the centre: the dots lie at -10, -5, 0, 5 and 10.
    const qreal first = -kPitch * (kDots - 1) / 2;
    for (int i = 0; i < kDots; ++i) {
        const qreal at = first + i * kPitch;
        const QPointF dot =
            across ? QPointF(centre.x() + at, centre.y()) : QPointF(centre.x(), centre.y() + at);
        p.drawEllipse(dot, kDot / 2, kDot / 2);
    }
}

}  // namespace kep::ui
