// Interim: built with the dialogs.
#include "ui/dialogs/uFormEnterPassword.h"

namespace kep::ui {

TFormEnterPassword::TFormEnterPassword(QWidget* parent) : QDialog(parent) {
    setObjectName("FormEnterPassword");
}

QString TFormEnterPassword::EnteredPassword() const { return {}; }

} // namespace kep::ui
