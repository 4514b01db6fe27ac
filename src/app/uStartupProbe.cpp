#include "app/uStartupProbe.h"

#include "ui/logon/uFormLogon.h"

#include <cstdlib>
#include <iostream>

namespace kep::app {

void WatchFirstPaint(ui::TFormLogon& wizard) {
    if (!std::getenv(kFirstPaintVariable)) return;
    QObject::connect(&wizard, &ui::TFormLogon::FirstPainted, &wizard,
                     [] { std::cout << kFirstPaintLine << std::endl; });
}

} // namespace kep::app
