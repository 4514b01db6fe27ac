/*
 * Shows a colour as the background of a label and turns a left click, Space, Return or Enter into
 * the clicked signal. SetColor and ShowColorName both end in Restyle, which builds the style sheet
 * from FColor and FWhiteText. SetColor leaves the caption and the text colour as they were, so
 * ShowColorName has to follow it to bring them in line.
 */
#include "ui/dialogs/uSettings_swatch.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace kep::ui {

TColorSwatch::TColorSwatch(const QString& objectName, const QString& caption, QWidget* parent)
    : QLabel(parent) {
    setObjectName(objectName);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setMinimumSize(150, 24);
    Restyle();
}

void TColorSwatch::SetColor(const QColor& color) {
    FColor = color;
    Restyle();
}

QString TColorSwatch::ColorName(const QColor& color) {
    // The first name of each colour in the toolkit's list (aqua before cyan and so on).
    static const QHash<QRgb, QString> names = [] {
        QHash<QRgb, QString> map;
        for (const QString& name : QColor::colorNames()) {
            const QRgb rgb = QColor::fromString(name).rgb();
            if (!map.contains(rgb)) map.insert(rgb, name);
        }
        return map;
    }();
    // rgb() leaves out the alpha, so a half transparent red is still found as "red".
    const auto it = names.constFind(color.rgb());
    if (it != names.constEnd()) return *it;
    return color.name(QColor::HexRgb).toUpper();
}

bool TColorSwatch::WantsWhiteText(const QColor& color) {
    // The largest component decides, not the brightness: (130, 130, 130) gets white text, while
    // pure blue (0, 0, 255) gets black.
    return std::max({color.red(), color.green(), color.blue()}) <= 130;
}

void TColorSwatch::ShowColorName() {
    setText(ColorName(FColor));
    setAccessibleDescription(text());  // named by its caption, it tells its colour here
    FWhiteText = WantsWhiteText(FColor);
    Restyle();
}

void TColorSwatch::Restyle() {
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid #8C8A89;"
                                 " border-radius: 3px; padding: 2px 8px; }"
                                 "QLabel:focus { border: 2px solid #003873; }")
                      .arg(FColor.name(),
                           FWhiteText ? QStringLiteral("#ffffff") : QStringLiteral("#000000")));
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the swatch and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TColorSwatch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

}  // namespace kep::ui
