/*
 * Builds a modal prompt with one masked field and a Submit button, and hands back the typed text
 * on request. Its two actions carry the keys: the button and Enter in the field trigger the OK
 * action, Esc the Cancel action. The same object can be shown repeatedly, since the field is
 * emptied at each showing and not at closing. The caller therefore reads the password after
 * acceptance and before the next showing.
 */
#include "ui/dialogs/uFormEnterPassword.h"

#include "ui/look/uLogonStyle.h"
#include "ui/widgets/uCentreOnScreen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kep::ui {

TFormEnterPassword::TFormEnterPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("FormEnterPassword");
    setWindowTitle("FormEnterPassword");
    setModal(true);

    // Created early but applied only at the end of the constructor, when the label, field and
    // button it has to reach exist.
    auto* style = new TLogonStyle(DesignedColors(), this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 16, 18, 14);
    v->setSpacing(8);
    auto* label = new QLabel("Enter current password:", this);
    label->setObjectName("lEnterPassword");
    label->setTextFormat(Qt::PlainText);
    v->addWidget(label);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName("ePassword");
    ePassword->setAccessibleName("Enter current password:");
    ePassword->setEchoMode(QLineEdit::Password);  // shown as "*" by the look
    label->setBuddy(ePassword);
    v->addWidget(ePassword);

    auto* aOK = new QAction("OK", this);
    aOK->setObjectName("aOK");
    aOK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    auto* aCancel = new QAction("Cancel", this);
    aCancel->setObjectName("aCancel");
    aCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(aOK);
    addAction(aCancel);
    connect(aOK, &QAction::triggered, this, &QDialog::accept);
    connect(aCancel, &QAction::triggered, this, &QDialog::reject);

    auto* btOK = new QPushButton("Submit", this);
    btOK->setObjectName("btOK");
    btOK->setAccessibleName("Submit");
    btOK->setProperty("role", "primary");
    btOK->setDefault(true);  // Enter in the field, even before the window is active
    // The click goes through the action instead of calling accept() directly, so there is one
    // place where confirming happens.
    connect(btOK, &QPushButton::clicked, aOK, &QAction::trigger);
    connect(ePassword, &QLineEdit::returnPressed, aOK, &QAction::trigger);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(btOK);
    v->addLayout(h);
    setMinimumWidth(280);
    style->Apply(this);
    ensurePolished();
    adjustSize();
}

// The text comes back exactly as typed, an empty field as an empty string; nothing is checked
// here.
QString TFormEnterPassword::EnteredPassword() const { return ePassword->text(); }

// The field is emptied before the base class handles the event, so an earlier password is gone by
// then.
void TFormEnterPassword::showEvent(QShowEvent* event) {
    ePassword->clear();
    QDialog::showEvent(event);
    CentreOnScreen(*this);
    ePassword->setFocus();
}

}  // namespace kep::ui
