#pragma once
// Puts a window in the middle of the primary screen's free area, whatever manages windows.
class QWidget;

namespace kep::ui {

void CentreOnScreen(QWidget& window);

}  // namespace kep::ui
