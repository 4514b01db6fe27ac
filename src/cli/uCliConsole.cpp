/*
 * Joins an output stream and the standard input reader into one console, flushing after each line
 * so a pipe's reader sees it at once.
 */
#include "cli/uCliConsole.h"

#include "cli/uCliInput.h"

namespace kep::cli {

TCliStreamConsole::TCliStreamConsole(std::ostream& out) : FOut(out) {}

TCliStreamConsole::~TCliStreamConsole() = default;

void TCliStreamConsole::PrintLine(const std::string& line) {
    FOut << line << '\n';
    FOut.flush();
}

void TCliStreamConsole::Start() {
    // A second call keeps the running reader and its unfinished line.
    if (FInput) return;
    FInput = std::make_unique<TCliInput>();
    FInput->OnLine = [this](const std::string& line) {
        if (OnLine) OnLine(line);
    };
    FInput->OnEnd = [this] {
        if (OnEnd) OnEnd();
    };
}

}  // namespace kep::cli
