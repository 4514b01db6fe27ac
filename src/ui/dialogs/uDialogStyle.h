#pragma once
// The look of our dialogs as one style sheet: panel, content and text colours (the skin's
// when one is set, else the designed ones) with the focus colour as accent.
#include "ui/uColors.h"

#include <QString>

namespace kep::ui {

QString DialogStyleSheet(const TSkinColors& colors);
// The edge of fields, buttons and group boxes in that sheet, for a dialog's own additions.
QColor DialogBorderColor(const TSkinColors& colors);

} // namespace kep::ui
