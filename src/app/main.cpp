// zumvo: the desktop client. The command line first, then the Qt application object, then
// the program's own start-up and shutdown (app/uProgram.h).
#include "app/uAppOptions.h"
#include "app/uProgram.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    std::string message;
    const auto options =
        kep::app::ParseAppOptions(std::vector<std::string>(argv, argv + argc), message);
    if (!options) {
        std::cerr << message;
        return 2;
    }
    if (options->Help || options->Version) {
        std::cout << (options->Help ? kep::app::UsageText() : kep::app::VersionText());
        return 0;
    }

    QApplication app(argc, argv);
    kep::app::TProgram::PrepareApplication();

    kep::app::TProgram program(*options);
    return program.Run();
}
