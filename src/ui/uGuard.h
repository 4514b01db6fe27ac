#pragma once
// The one exception barrier of the windows: every slot, timer and event handler that calls
// into the engine, the store or the sound manager runs through Guard, so that no exception
// crosses Qt's event loop. What is caught goes to the error box the program sets.
#include <functional>
#include <string>

namespace kep::ui {

// Unset: the text goes to standard error.
void SetGuardErrorBox(std::function<void(const std::string& text)> box);
void ShowGuardError(const std::string& text);

// Runs action; true when it raised nothing. An exception's text goes to the error box.
bool Guard(const std::function<void()>& action);
// The same, but a failure is only swallowed (closing, dragging, focus moves).
bool GuardQuiet(const std::function<void()>& action);

}  // namespace kep::ui
