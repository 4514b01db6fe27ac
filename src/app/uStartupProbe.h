#pragma once
// For the start-up benchmark: with ZUMVO_REPORT_FIRST_PAINT set in the environment, the
// program writes the line "first paint" to standard output when the wizard's first frame is
// drawn; with the value "end" it then ends at once, so that a profiler sees the start alone.
namespace kep::ui {
class TFormLogon;
}

namespace kep::app {

constexpr const char* kFirstPaintVariable = "ZUMVO_REPORT_FIRST_PAINT";
constexpr const char* kFirstPaintLine = "first paint";
constexpr const char* kFirstPaintEnd = "end";

void WatchFirstPaint(ui::TFormLogon& wizard);

} // namespace kep::app
