/*
 * Draws focus frames on transparent sibling widgets laid over the controls. Paint creates an
 * overlay on first use, places it and picks its colour from the control's focus. After that the
 * event filter keeps its position, visibility and parent in step with the control, but a change of
 * focus shows only at the next Paint. The hash maps each control to a guarded pointer, since an
 * overlay is owned by the control's parent and may die before this object does.
 */
#include "ui/widgets/uFocusFrame.h"

#include <QEvent>
#include <QPainter>

namespace kep::ui {

class TFocusFrame::TOverlay : public QWidget {
public:
    explicit TOverlay(QWidget* parent) : QWidget(parent) {
        // The overlay covers the whole control, so clicks must fall through to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QColor Color;

protected:
    void paintEvent(QPaintEvent*) override {
        // An invalid colour means the frame has not been painted yet.
        if (!Color.isValid()) return;
        QPainter p(this);
        p.setPen(Color);
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the given width and height. For
        // a control 100 wide the outer frame spans columns 0 to 99 and the inner one 1 to 98.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

TFocusFrame::TFocusFrame(QObject* parent) : QObject(parent) {}

TFocusFrame::~TFocusFrame() {
    for (auto it = FOverlays.begin(); it != FOverlays.end(); ++it)
        if (*it && it.key()) it.key()->removeEventFilter(this);
}

void TFocusFrame::SetColors(const QColor& focused, const QColor& unfocused) {
    FFocused = focused;
    FUnfocused = unfocused;
    // Recolours frames that already have a colour; it never starts a new one.
    for (auto it = FOverlays.begin(); it != FOverlays.end(); ++it)
        if (*it && (*it)->Color.isValid()) Paint(it.key());
}

TFocusFrame::TOverlay* TFocusFrame::OverlayOf(QWidget* control) {
    auto it = FOverlays.find(control);
    if (it != FOverlays.end() && *it) return *it;
    // The overlay is a sibling of the control, so a control without a parent cannot have one.
    if (!control->parentWidget()) return nullptr;
    auto* overlay = new TOverlay(control->parentWidget());
    overlay->setObjectName(control->objectName() + "_focusFrame");
    FOverlays.insert(control, overlay);
    control->installEventFilter(this);
    // The control is already being destroyed when this runs, so its address serves purely as the
    // hash key and is not dereferenced.
    connect(control, &QObject::destroyed, this, [this, control] {
        if (auto o = FOverlays.take(control)) o->deleteLater();
    });
    return overlay;
}

void TFocusFrame::Place(QWidget* control, TOverlay* overlay) {
    // The timer asks for this on every tick: only what changed is touched, so a frame at
    // rest costs no repaint.
    if (overlay->parentWidget() != control->parentWidget())
        overlay->setParent(control->parentWidget());
    if (overlay->geometry() != control->geometry()) overlay->setGeometry(control->geometry());
    // setParent hides a widget, so visibility is matched after the reparenting above.
    if (overlay->isVisible() != control->isVisible()) overlay->setVisible(control->isVisible());
    // The last child is drawn on top, so an overlay already there needs no raise.
    const QObjectList& siblings = overlay->parentWidget()->children();
    if (!siblings.isEmpty() && siblings.last() != overlay) overlay->raise();
}

void TFocusFrame::Paint(QWidget* control) {
    if (!control) return;
    TOverlay* overlay = OverlayOf(control);
    if (!overlay) return;
    const QColor c = control->hasFocus() ? FFocused : FUnfocused;
    Place(control, overlay);
    if (overlay->Color != c) {
        overlay->Color = c;
        overlay->update();
    }
}

QColor TFocusFrame::FrameColor(QWidget* control) const {
    auto o = FOverlays.value(control);
    return o ? o->Color : QColor();
}

bool TFocusFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (auto* control = qobject_cast<QWidget*>(watched))
                if (auto o = FOverlays.value(control)) Place(control, o);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kep::ui
