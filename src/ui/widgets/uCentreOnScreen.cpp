/*
 * Subtracts the window's own centre from the free area's centre to get its new position; without a
 * primary screen nothing moves.
 */
#include "ui/widgets/uCentreOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kep::ui {

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

}  // namespace kep::ui
