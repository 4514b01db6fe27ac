#include "cli/uCliInput.h"

#include <unistd.h>

#include <vector>

namespace kep::cli {

namespace {
constexpr std::size_t kMaxLine = 1 << 20;  // a runaway line is cut, not kept growing
}  // namespace

TCliInput::TCliInput(QObject* parent) : QObject(parent) {
    FNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
}

void TCliInput::ReadAvailable() {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        FNotifier->setEnabled(false);
        if (!FPending.empty() && OnLine) OnLine(std::exchange(FPending, std::string()));
        if (OnEnd) OnEnd();
        return;
    }
    FPending.append(buffer, static_cast<std::size_t>(n));
    // Lines are taken out before any is handled: a handler may run the event loop (a logout
    // waits that way) and come back here.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = FPending.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = FPending.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    FPending.erase(0, start);
    if (FPending.size() > kMaxLine) FPending.resize(kMaxLine);
    for (const std::string& line : lines)
        if (OnLine) OnLine(line);
}

}  // namespace kep::cli
