#pragma once
// TProgram, the desktop client's start-up and shutdown in their order, so that the program
// and a test running it in-process go the same way. Start-up: the sound manager (empty), the
// settings store loaded from kep.ini and saved at once, the engine with its connection and
// proxy settings, then the application titled "Zumvo" with the logon wizard as its main
// form. Shutdown (the destructor) runs the other way round. The Qt application object must
// exist first, because the store may have to ask where to keep its files.
#include "app/uAppOptions.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/uPrompts.h"

#include <QString>

#include <memory>

class QSocketNotifier;

namespace kep {
class TKepClient;
class TSignalPipe;
}  // namespace kep

namespace kep::ui {
class TFormLogon;
class TLook;
struct TUiContext;
}  // namespace kep::ui

namespace kep::app {

class TProgram {
public:
    // What the application object needs before the program starts: it runs on when the
    // last window closes (the wizard's closing ends it), and numbers read with a point.
    static void PrepareApplication();

    // prompts: null picks the console prompts where no screen shows a box, the Qt prompts
    // elsewhere. instanceName: what the single-instance guard is named after (the
    // executable's file name when empty).
    explicit TProgram(const TAppOptions& options, std::unique_ptr<ui::TPrompts> prompts = nullptr,
                      const QString& instanceName = QString());
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Watches the end signals, shows the wizard, whose closing quits the application; false when
    // another copy runs (the program then ends with code 1 and no window).
    bool Start();
    // Start, then the application's event loop: the program's exit code.
    int Run();

    TKepClient& Engine() { return *FEngine; }
    TUserProfile& Profile() { return FProfile; }
    ui::TPrompts& Prompts() { return *FPrompts; }
    ui::TFormLogon& Wizard() { return *FWizard; }

private:
    // The error boxes of the guard and of the sound manager, cleared when the program ends.
    struct TErrorBoxes {
        explicit TErrorBoxes(ui::TPrompts& prompts);
        ~TErrorBoxes();
    };

    std::unique_ptr<ui::TPrompts> FPrompts;
    TErrorBoxes FErrorBoxes;
    TSounds FSounds;
    TUserProfile FProfile;
    std::unique_ptr<TKepClient> FEngine;
    std::unique_ptr<ui::TLook> FLook;
    std::unique_ptr<ui::TUiContext> FContext;
    std::unique_ptr<ui::TFormLogon> FWizard;
    // SIGTERM, SIGINT and SIGHUP end the program like Quit, from the event loop.
    std::unique_ptr<TSignalPipe> FSignals;
    std::unique_ptr<QSocketNotifier> FSignalNotifier;
};

}  // namespace kep::app
