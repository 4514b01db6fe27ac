#pragma once
// For the start-up benchmark: with ZUMVO_REPORT_FIRST_PAINT set in the environment, the
// program writes the line "first paint" to standard output when the wizard's first frame is
// drawn; with the value "end" it then ends at once, so that a profiler sees the start alone,
// and with "stop" it stops itself (SIGSTOP), so that its memory is read at that very point.
namespace kep::ui {
class TFormLogon;
}  // namespace kep::ui

namespace kep::app {

constexpr const char* kFirstPaintVariable = "ZUMVO_REPORT_FIRST_PAINT";
constexpr const char* kFirstPaintLine = "first paint";
constexpr const char* kFirstPaintEnd = "end";
constexpr const char* kFirstPaintStop = "stop";

void WatchFirstPaint(ui::TFormLogon& wizard);

}  // namespace kep::app
