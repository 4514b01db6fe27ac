#pragma once
// For the start-up benchmark: with ZUMVO_REPORT_FIRST_PAINT set in the environment, the
// program writes the line "first paint" to standard output when the wizard first paints.
namespace kep::ui {
class TFormLogon;
}

namespace kep::app {

constexpr const char* kFirstPaintVariable = "ZUMVO_REPORT_FIRST_PAINT";
constexpr const char* kFirstPaintLine = "first paint";

void WatchFirstPaint(ui::TFormLogon& wizard);

} // namespace kep::app
