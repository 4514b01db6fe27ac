#pragma once
// A push button bound to an action, as a wizard button is: it shows the action's caption,
// answers the action's shortcut (only that one: a caption's "&" underlines without adding a
// second key), and a click runs the action. Rebinding changes all three at once.
#include <QPointer>
#include <QPushButton>

class QAction;

namespace kep::ui {

class TActionButton : public QPushButton {
    Q_OBJECT

public:
    TActionButton(const QString& objectName, QWidget* parent = nullptr);

    void Bind(QAction* action);
    QAction* Action() const { return FAction; }
    // A caption of the button's own over the bound action's ("Retry").
    void SetCaption(const QString& caption);

private:
    void Sync();

    QPointer<QAction> FAction;
    QMetaObject::Connection FChanged;
};

}  // namespace kep::ui
