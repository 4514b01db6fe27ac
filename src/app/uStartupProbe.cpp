/*
 * Reports the wizard's first painted frame on standard output when the environment asks for it,
 * then ends, stops or carries on depending on the variable's value.
 */
#include "app/uStartupProbe.h"

#include "ui/logon/uFormLogon.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace kep::app {

void WatchFirstPaint(ui::TFormLogon& wizard) {
    const char* value = std::getenv(kFirstPaintVariable);
    if (!value) return;
    const bool end = std::strcmp(value, kFirstPaintEnd) == 0;
    const bool stop = std::strcmp(value, kFirstPaintStop) == 0;
    QObject::connect(&wizard, &ui::TFormLogon::FirstPainted, &wizard, [end, stop] {
        std::cout << kFirstPaintLine << std::endl;
        // _Exit skips destructors and stream flushing, so the line above has to be flushed first.
        if (end) std::_Exit(0);
        if (stop) std::raise(SIGSTOP);
    });
}

}  // namespace kep::app
