#pragma once
// The style sheet of the logon wizard and the small dialogs: the designed look, or the
// skin's six colours by role when a skin is set, so every one of them looks the same.
#include "ui/uColors.h"

#include <QString>

namespace kep::ui {

QString LogonStyleSheet(const TSkinColors& colors);

} // namespace kep::ui
