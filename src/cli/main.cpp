// zumvo-cli: the whole game from a terminal.
#include "cli/uCliConsole.h"
#include "cli/uCliLineEditor.h"
#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "cli/uPasswordPrompt.h"
#include "engine/uKepClientEngine.h"
#include "platform/uSignalPipe.h"
#include "storage/uUserProfile.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <unistd.h>

#include <clocale>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    std::string message;
    int exitCode = 0;
    const auto options = kep::cli::ParseOptions(argc, argv, message, exitCode);
    if (!options) {
        (exitCode == 0 ? std::cout : std::cerr) << message;
        return exitCode;
    }

    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // numbers in the server list use a point

    kep::TUserProfile profile;
    profile.OnError = [](const std::string& text) { std::cerr << "zumvo-cli: " << text << '\n'; };
    try {
        profile.Load(kep::kSettingsFileName);
    } catch (const std::exception& e) {
        // A broken key file: everything else was read; the run goes on without the
        // stored secrets, which stay in the file.
        std::cerr << "zumvo-cli: " << e.what() << '\n';
    }
    if (!profile.Save(kep::kSettingsFileName, false))
        std::cerr << "zumvo-cli: " << profile.LastSaveError() << '\n';
    // For this run only: the store never writes the [SERVICE] addresses.
    if (!options->ServerListUrl.empty()) profile.ServerListUrl = options->ServerListUrl;

    int code = kep::cli::ecOk;
    {
        kep::TKepClient engine(&profile);
        try {
            engine.LoadSettings();
        } catch (const std::exception& e) {
            std::cerr << "zumvo-cli: " << e.what() << '\n';  // the proxy password, as above
        }

        std::string password;
        if (profile.RememberPassword && !profile.Password.empty()) {
            password = profile.Password;
        } else if (!options->Guest) {
            const auto typed = kep::cli::ReadPassword("Password: ");
            if (!typed) {
                std::cerr << "zumvo-cli: no password given\n";
                return kep::cli::ecLogon;
            }
            password = *typed;
        }

        // A terminal gets the line editor; --plain, pipes and files the plain stream.
        std::unique_ptr<kep::cli::TCliConsole> console;
        if (!options->Plain && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
            auto editor = std::make_unique<kep::cli::TCliLineEditor>();
            editor->HistoryPrevious = [&engine] { return engine.HistoryPrevious(); };
            editor->HistoryNext = [&engine] { return engine.HistoryNext(); };
            console = std::move(editor);
        } else {
            console = std::make_unique<kep::cli::TCliStreamConsole>(std::cout);
        }

        kep::cli::TCliSession session(engine, profile, *options, *console);
        // SIGTERM, SIGINT and SIGHUP end the run like :quit, from the event loop: a search
        // or logon that waits is cancelled, a session logs out.
        bool started = false, signalled = false;
        std::unique_ptr<kep::TSignalPipe> endSignals;
        std::unique_ptr<QSocketNotifier> signalNotifier;
        try {
            endSignals = std::make_unique<kep::TSignalPipe>(
                std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP});
            signalNotifier =
                std::make_unique<QSocketNotifier>(endSignals->ReadFd(), QSocketNotifier::Read);
            QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &app, [&] {
                while (endSignals->TakeSignal() != 0) {}
                signalled = true;
                if (started)
                    session.Quit();
                else
                    engine.SetStopRequested(true);
            });
        } catch (const std::exception& e) {
            std::cerr << "zumvo-cli: " << e.what() << '\n';
        }
        if (!session.Start(password)) {
            signalNotifier.reset();
            profile.Save(kep::kSettingsFileName, false);
            return signalled ? kep::cli::ecOk : session.ExitCode();
        }
        started = true;

        session.OnFinished = [&](int finished) {
            code = finished;
            // Leave the loop from the top, not from inside an engine event.
            QTimer::singleShot(0, &app, [&app, finished] { app.exit(finished); });
        };
        console->OnLine = [&](const std::string& line) { session.HandleLine(line); };
        console->OnEnd = [&] { session.HandleLine(":quit"); };
        console->Start();
        if (!signalled)
            app.exec();
        else
            code = kep::cli::ecOk;
        signalNotifier.reset();
        session.Unsubscribe();
        try {
            engine.Disconnect();
        } catch (...) {}
    }
    if (!profile.Save(kep::kSettingsFileName, false)) {
        std::cerr << "zumvo-cli: " << profile.LastSaveError() << '\n';
        if (code == kep::cli::ecOk) code = kep::cli::ecSettingsNotSaved;
    }
    return code;
}
