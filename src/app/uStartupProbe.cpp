#include "app/uStartupProbe.h"

#include "ui/logon/uFormLogon.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace kep::app {

void WatchFirstPaint(ui::TFormLogon& wizard) {
    const char* value = std::getenv(kFirstPaintVariable);
    if (!value) return;
    const bool end = std::strcmp(value, kFirstPaintEnd) == 0;
    QObject::connect(&wizard, &ui::TFormLogon::FirstPainted, &wizard, [end] {
        std::cout << kFirstPaintLine << std::endl;
        if (end) std::_Exit(0);
    });
}

} // namespace kep::app
