/*
 * Makes a push button stand in for one QAction: Bind follows the action's changed signal, Sync
 * copies its caption and shortcut, and a click triggers it.
 */
#include "ui/logon/uActionButton.h"

#include <QAction>

namespace kep::ui {

TActionButton::TActionButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
    setObjectName(objectName);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (FAction) FAction->trigger();  // a disabled (suspended) action does nothing
    });
}

void TActionButton::Bind(QAction* action) {
    disconnect(FChanged);
    FAction = action;
    if (action) FChanged = connect(action, &QAction::changed, this, &TActionButton::Sync);
    Sync();
}

void TActionButton::SetCaption(const QString& caption) {
    setText(caption);
    // Must follow setText, which takes a shortcut of its own from the caption's "&"; the action's
    // key, or none, replaces that one.
    setShortcut(FAction ? FAction->shortcut() : QKeySequence());
    setAccessibleName(QString(caption).remove('&'));
}

void TActionButton::Sync() {
    if (!FAction) return;
    SetCaption(FAction->text());
    if (!FAction->isEnabled()) setEnabled(false);
}

}  // namespace kep::ui
