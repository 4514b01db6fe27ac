// zumvo: the desktop client. Start-up runs in this order: the sound manager (empty), the
// settings store loaded from kep.ini and saved at once, the engine with its connection and
// proxy settings, then the application titled "Zumvo" with the logon wizard as its main
// form. Shutdown runs the other way round. The Qt application object itself comes first,
// because the store may have to ask where to keep its files.
#include "app/uAppOptions.h"
#include "app/uConsolePrompts.h"
#include "app/uStartupProbe.h"
#include "engine/uKepClientEngine.h"
#include "platform/uClock.h"
#include "platform/uFiles.h"
#include "sound/USounds.h"
#include "storage/uUserProfile.h"
#include "ui/logon/uFormLogon.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"

#include <QApplication>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <memory>

namespace {
constexpr const char* kSettingsFile = "kep.ini";

// An existing kep.ini that cannot be read loads as the defaults; the store then refuses to
// write over it, so nothing is lost, but the player must hear of it.
void ReportUnreadableSettings(const kep::TUserProfile& profile, kep::ui::TPrompts& prompts) {
    const std::string path = profile.StoreFolder + kSettingsFile;
    int error = 0;
    if (kep::ReadWholeFile(path, &error) || error == ENOENT) return;
    prompts.Error(nullptr, QString::fromStdString("Cannot read the settings file \"" + path +
                                                  "\": " + std::strerror(error) +
                                                  "\nThe default settings are used."));
}
} // namespace

int main(int argc, char** argv) {
    std::string message;
    const auto options = kep::app::ParseAppOptions(std::vector<std::string>(argv, argv + argc), message);
    if (!options) {
        std::cerr << message;
        return 2;
    }
    if (options->Help || options->Version) {
        std::cout << (options->Help ? kep::app::UsageText() : kep::app::VersionText());
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the wizard's closing ends the program
    std::setlocale(LC_NUMERIC, "C");                  // numbers in the server list use a point

    std::unique_ptr<kep::ui::TPrompts> prompts;
    if (kep::app::TConsolePrompts::Headless())
        prompts = std::make_unique<kep::app::TConsolePrompts>();
    else
        prompts = std::make_unique<kep::ui::TQtPrompts>();
    const auto errorBox = [&prompts](const std::string& text) {
        prompts->Error(nullptr, QString::fromStdString(text));
    };
    kep::ui::SetGuardErrorBox(errorBox);
    kep::SetSoundErrorBox(errorBox);

    int code = 0;
    {
        kep::TSounds sounds;
        kep::TUserProfile profile;
        profile.OnConfirm = [&prompts](const std::string& text) {
            return prompts->Confirm(nullptr, QString::fromStdString(text));
        };
        profile.OnBrowseFolder = [&prompts, &profile]() -> std::optional<std::string> {
            const auto folder = prompts->BrowseFolder(nullptr, "Choose the folder for your settings",
                                                      QString::fromStdString(profile.StoreFolder));
            if (!folder) return std::nullopt;
            return folder->toStdString();
        };
        profile.OnError = errorBox;  // a store folder that cannot serve
        try {
            profile.Load(kSettingsFile);
        } catch (const std::exception& e) {
            // A broken key file: everything else was read; the stored password is kept.
            errorBox(e.what());
        }
        ReportUnreadableSettings(profile, *prompts);
        profile.Save(kSettingsFile, true);
        if (!options->ServerListUrl.empty()) profile.ServerListUrl = options->ServerListUrl;

        {
            kep::TKepClient engine(&profile);
            kep::ui::Guard([&engine] { engine.LoadSettings(); });

            QApplication::setApplicationName("zumvo");
            QApplication::setApplicationDisplayName("Zumvo");
            kep::ui::TLook look;
            QApplication::setWindowIcon(look.AppIcon());
            kep::ui::TUiContext context{engine, profile, sounds, *prompts, look, kep::SystemClock()};
            {
                kep::ui::TFormLogon wizard(context);
                if (wizard.Terminated()) {
                    code = 1;
                } else {
                    kep::app::WatchFirstPaint(wizard);
                    QObject::connect(&wizard, &kep::ui::TFormLogon::Closed, &app, &QCoreApplication::quit,
                                     Qt::QueuedConnection);
                    wizard.show();
                    code = app.exec();
                }
            }
            engine.OnWork = nullptr;
        }  // the engine saves the proxy settings and the users lists
        profile.Save(kSettingsFile, false);
    }  // the sound manager frees its sounds and packs
    kep::SetSoundErrorBox(nullptr);
    kep::ui::SetGuardErrorBox(nullptr);
    return code;
}
