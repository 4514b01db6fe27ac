/*
 * Shows a number of seconds as segment digits over a picture, or over a painted plate when there
 * is no picture, and gives the same number to screen readers. ShowSeconds stores the count in
 * FSeconds, from which the digits, their colour and the accessible value are all taken. The
 * accessibility factory is installed by the first constructor, ahead of the first value that could
 * be announced.
 */
#include "ui/room/uTimeLeftDisplay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kep::ui {

namespace {

// All three colour groups are set, so the digits keep their colour while the display is disabled
// or its window inactive.
void SetDigitColor(QLCDNumber& d, const QColor& color) {
    QPalette pal = d.palette();
    for (auto role : {QPalette::WindowText, QPalette::Light, QPalette::Dark})
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, role, color);
    d.setPalette(pal);
}

QLCDNumber* SegmentDisplay(QWidget* parent, const QString& name, const QColor& color) {
    auto* d = new QLCDNumber(2, parent);
    d->setObjectName(name);
    d->setSegmentStyle(QLCDNumber::Flat);
    d->setFrameShape(QFrame::NoFrame);
    d->setAutoFillBackground(false);
    d->setAttribute(Qt::WA_TranslucentBackground);
    SetDigitColor(*d, color);
    d->setGeometry(2, 2, 47, 32);
    return d;
}

// The display to readers of the screen: its name, and the seconds shown as its value.
class TTimeLeftAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TTimeLeftAccessible(TTimeLeftDisplay* display)
        : QAccessibleWidget(display, QAccessible::Clock), FDisplay(display) {}
    // Without this override Qt would find no value interface. The cast matters because the second
    // base lies at another address than the object, and a void pointer cannot adjust itself.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(FDisplay->Seconds());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return FDisplay->Seconds(); }
    void setCurrentValue(const QVariant&) override {}
    // An invalid variant tells readers that there is no upper limit.
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TTimeLeftDisplay* FDisplay;
};

QAccessibleInterface* TimeLeftAccessibleFactory(const QString& className, QObject* object) {
    // Qt passes the meta-object's class name, namespaces included, so renaming or moving the class
    // must change this string too. A null return leaves the object to other factories.
    if (className == QLatin1String("kep::ui::TTimeLeftDisplay") && object && object->isWidgetType())
        return new TTimeLeftAccessible(static_cast<TTimeLeftDisplay*>(object));
    return nullptr;
}

}  // namespace

TTimeLeftDisplay::TTimeLeftDisplay(QWidget* parent) : QWidget(parent) {
    // Before anything asks for the display's interface, which is kept once made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TimeLeftAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName("pTimeLeft");
    setFixedSize(50, 36);
    setAccessibleName("Time left");
    // Siblings stack in order of creation, so the picture must be made before the digits to lie
    // under them.
    imTimer = new QLabel(this);
    imTimer->setObjectName("imTimer");
    imTimer->setAccessibleName("Time left");
    imTimer->setGeometry(0, 0, 50, 36);
    imTimer->setScaledContents(true);
    dgTimeLeft = SegmentDisplay(this, "dgTimeLeft", LitColor);
    // The display speaks for itself; the digits and the picture are parts of it.
    dgTimeLeft->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShowSeconds(0);
    hide();
}

void TTimeLeftDisplay::SetTimerPicture(const QPixmap& picture) {
    imTimer->setPixmap(picture);
    imTimer->setVisible(!picture.isNull());
    update();
}

void TTimeLeftDisplay::ShowSeconds(int seconds) {
    FSeconds = std::max(seconds, 0);
    // The count grows with the number, as one too wide would not be displayed: 7 keeps two digits,
    // 120 takes three, and 99 goes back to two.
    const int digits = std::max(2, static_cast<int>(QString::number(FSeconds).size()));
    if (dgTimeLeft->digitCount() != digits) dgTimeLeft->setDigitCount(digits);
    // Read before display() overwrites it, so that readers are told only when the number changes,
    // not on a repeat.
    const int previous = dgTimeLeft->intValue();
    dgTimeLeft->display(FSeconds);
    SetDigitColor(*dgTimeLeft, DigitColor());
    dgTimeLeft->setAccessibleName(QStringLiteral("Time left"));
    if (previous != FSeconds) {
        QAccessibleValueChangeEvent changed(this, FSeconds);
        QAccessible::updateAccessibility(&changed);
    }
}

QColor TTimeLeftDisplay::DigitColor() const {
    // 5 gives the alert colour; 6 and 0 give the lit one.
    return FSeconds > 0 && FSeconds <= kAlertSeconds ? AlertColor : LitColor;
}

void TTimeLeftDisplay::paintEvent(QPaintEvent*) {
    // Without the skin's picture, a plate of the display's own colour stands in.
    if (imTimer->isVisible()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on whole pixels, inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.fillPath(path, BackColor);
    p.setPen(QPen(QColor(0x8A, 0x89, 0x87), 1));
    p.drawPath(path);
}

}  // namespace kep::ui
