/*
 * Lays grips along the borders of a parent widget and starts a system resize when one is pressed.
 * The edge flags given at construction decide the cursor, the object name, the geometry and the
 * direction of the resize. Place has to run again whenever the parent changes size, as the grip
 * does not watch for that itself.
 */
#include "ui/main/uEdgeGrip.h"

#include "ui/uGuard.h"

#include <QMouseEvent>
#include <QWindow>

namespace kep::ui {

namespace {
Qt::CursorShape CursorFor(Qt::Edges e) {
    const bool l = e & Qt::LeftEdge, r = e & Qt::RightEdge, t = e & Qt::TopEdge,
               b = e & Qt::BottomEdge;
    // Corners are tested first, since each also carries a side flag that the later tests would
    // match.
    if ((l && t) || (r && b)) return Qt::SizeFDiagCursor;
    if ((r && t) || (l && b)) return Qt::SizeBDiagCursor;
    if (l || r) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

QString NameFor(Qt::Edges e) {
    QString n = "grip";
    if (e & Qt::TopEdge) n += "Top";
    if (e & Qt::BottomEdge) n += "Bottom";
    if (e & Qt::LeftEdge) n += "Left";
    if (e & Qt::RightEdge) n += "Right";
    return n;
}
}  // namespace

TEdgeGrip::TEdgeGrip(Qt::Edges edges, QWidget* window) : QWidget(window), FEdges(edges) {
    setObjectName(NameFor(edges));
    setAccessibleName("Resize");
    setCursor(CursorFor(edges));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    Place();
}

void TEdgeGrip::Place() {
    const QWidget* w = parentWidget();
    const int m = kMargin, c = 2 * kMargin;  // corners are a little larger
    const int W = w->width(), H = w->height();
    const bool l = FEdges & Qt::LeftEdge, r = FEdges & Qt::RightEdge, t = FEdges & Qt::TopEdge,
               b = FEdges & Qt::BottomEdge;
    QRect g;
    // In an 890 by 634 parent the right grip is 5 by 614 at (885, 10), leaving 10 pixels at each
    // end for the corners.
    if ((l || r) && (t || b))
        g = QRect(l ? 0 : W - c, t ? 0 : H - c, c, c);
    else if (l || r)
        g = QRect(l ? 0 : W - m, c, m, H - 2 * c);
    else
        g = QRect(c, t ? 0 : H - m, W - 2 * c, m);
    setGeometry(g);
    // Siblings stacked above the grip would take its presses.
    raise();
}

void TEdgeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWidget* top = window();
    // A maximised window is not resized by its edges.
    if (top->isMaximized() || top->isFullScreen()) return;
    GuardQuiet([&] {
        if (QWindow* handle = top->windowHandle()) handle->startSystemResize(FEdges);
    });
    event->accept();
}

}  // namespace kep::ui
