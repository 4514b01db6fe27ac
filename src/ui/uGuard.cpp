/*
 * Runs an action and turns an exception into a false result. Guard reports its text through the
 * box that was set, or on standard error if none is set or the box throws; GuardQuiet reports
 * nothing.
 */
#include "ui/uGuard.h"

#include <exception>
#include <iostream>

namespace kep::ui {

namespace {
// A local static is built on first use, so the box can be set during static initialisation.
std::function<void(const std::string&)>& Box() {
    static std::function<void(const std::string&)> box;
    return box;
}
}  // namespace

void SetGuardErrorBox(std::function<void(const std::string& text)> box) { Box() = std::move(box); }

void ShowGuardError(const std::string& text) {
    try {
        if (Box()) {
            Box()(text);
            return;
        }
    } catch (...) {
        // A failing box must not take the program down; fall back to standard error.
    }
    std::cerr << text << '\n';
}

bool Guard(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowGuardError(e.what());
    } catch (...) {
        ShowGuardError("Unknown error");
    }
    return false;
}

bool GuardQuiet(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace kep::ui
