#include "app/uProgram.h"

#include "app/uConsolePrompts.h"
#include "app/uStartupProbe.h"
#include "engine/uKepClientEngine.h"
#include "platform/uClock.h"
#include "platform/uSignalPipe.h"
#include "ui/logon/uFormLogon.h"
#include "ui/look/uLook.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"
#include "ui/uUiContext.h"

#include <QApplication>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <cstring>

namespace kep::app {

namespace {
std::unique_ptr<ui::TPrompts> PlatformPrompts() {
    if (TConsolePrompts::Headless()) return std::make_unique<TConsolePrompts>();
    return std::make_unique<ui::TQtPrompts>();
}

// An existing kep.ini that cannot be read loads as the defaults; the store then refuses to
// write over it, so nothing is lost, but the player must hear of it.
void ReportUnreadableSettings(const TUserProfile& profile, ui::TPrompts& prompts) {
    const int error = profile.SettingsReadError();
    if (error == 0) return;
    const std::string path = profile.StoreFolder + kSettingsFileName;
    prompts.Error(nullptr, QString::fromStdString("Cannot read the settings file \"" + path +
                                                  "\": " + std::strerror(error) +
                                                  "\nThe default settings are used."));
}
}  // namespace

void TProgram::PrepareApplication() {
    QApplication::setQuitOnLastWindowClosed(false);  // the wizard's closing ends the program
    std::setlocale(LC_NUMERIC, "C");  // numbers in the server list use a point
}

TProgram::TErrorBoxes::TErrorBoxes(ui::TPrompts& prompts) {
    const auto errorBox = [&prompts](const std::string& text) {
        prompts.Error(nullptr, QString::fromStdString(text));
    };
    ui::SetGuardErrorBox(errorBox);
    SetSoundErrorBox(errorBox);
}

TProgram::TErrorBoxes::~TErrorBoxes() {
    SetSoundErrorBox(nullptr);
    ui::SetGuardErrorBox(nullptr);
}

TProgram::TProgram(const TAppOptions& options, std::unique_ptr<ui::TPrompts> prompts,
                   const QString& instanceName)
    : FPrompts(prompts ? std::move(prompts) : PlatformPrompts()), FErrorBoxes(*FPrompts) {
    FProfile.OnConfirm = [this](const std::string& text) {
        return FPrompts->Confirm(nullptr, QString::fromStdString(text));
    };
    FProfile.OnBrowseFolder = [this]() -> std::optional<std::string> {
        const auto folder = FPrompts->BrowseFolder(nullptr, "Choose the folder for your settings",
                                                   QString::fromStdString(FProfile.StoreFolder));
        if (!folder) return std::nullopt;
        return folder->toStdString();
    };
    // A store folder that is missing, a file or unwritable.
    FProfile.OnError = [this](const std::string& text) {
        FPrompts->Error(nullptr, QString::fromStdString(text));
    };
    try {
        FProfile.Load(kSettingsFileName);
    } catch (const std::exception& e) {
        // A broken key file: everything else was read; the stored password is kept.
        FPrompts->Error(nullptr, QString::fromStdString(e.what()));
    }
    ReportUnreadableSettings(FProfile, *FPrompts);
    FProfile.Save(kSettingsFileName, true);
    // After the save: one-run addresses never reach kep.ini (the SERVICE keys are not written).
    if (!options.ServerListUrl.empty()) FProfile.ServerListUrl = options.ServerListUrl;
    if (!options.WebHost.empty()) FProfile.WebHost = options.WebHost;
    if (!options.WebSite.empty()) FProfile.WebSite = options.WebSite;

    FEngine = std::make_unique<TKepClient>(&FProfile);
    ui::Guard([this] { FEngine->LoadSettings(); });

    QApplication::setApplicationName("zumvo");
    QApplication::setApplicationDisplayName("Zumvo");
    // Lets the desktop match the windows to the installed entry (and its icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(ZUMVO_APP_ID));
    FLook = std::make_unique<ui::TLook>();
    FContext = std::make_unique<ui::TUiContext>(
        ui::TUiContext{*FEngine, FProfile, FSounds, *FPrompts, *FLook, SystemClock()});
    FWizard = std::make_unique<ui::TFormLogon>(*FContext, nullptr, instanceName);
}

TProgram::~TProgram() {
    FSignalNotifier.reset();
    FSignals.reset();
    FWizard.reset();
    FEngine->OnWork = nullptr;
    FContext.reset();
    FLook.reset();
    FEngine.reset();  // the engine saves the proxy settings and the users lists
    if (!FProfile.Save(kSettingsFileName, false))
        FPrompts->Error(nullptr, QString::fromStdString(FProfile.LastSaveError()));
}  // then the sound manager frees its sounds and packs

bool TProgram::Start() {
    if (FWizard->Terminated()) return false;
    ui::GuardQuiet([this] {
        FSignals =
            std::make_unique<TSignalPipe>(std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP});
        FSignalNotifier =
            std::make_unique<QSocketNotifier>(FSignals->ReadFd(), QSocketNotifier::Read);
        QObject::connect(FSignalNotifier.get(), &QSocketNotifier::activated, qApp, [this] {
            while (FSignals->TakeSignal() != 0) {}
            ui::Guard([this] { FWizard->QuitProgram(); });
        });
    });
    WatchFirstPaint(*FWizard);
    // The icon in all its sizes is decoded once the wizard is on screen.
    QObject::connect(
        FWizard.get(), &ui::TFormLogon::FirstPainted, qApp,
        [look = FLook.get()] { QApplication::setWindowIcon(look->AppIcon()); },
        Qt::QueuedConnection);
    QObject::connect(FWizard.get(), &ui::TFormLogon::Closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    FWizard->show();
    return true;
}

int TProgram::Run() { return Start() ? QApplication::exec() : 1; }

}  // namespace kep::app
