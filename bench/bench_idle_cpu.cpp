// The desktop client at rest: the logon wizard and the main window over the real engine,
// logged on as a guest to the local game service (zumvo-server with four bots on free
// loopback ports), music muted, the main window open in the lobby. Measured is the CPU time
// this process spent (getrusage: every thread of the client; the service is a child and not
// counted) over the span. Counter cpu_percent: the share of one core (goal: under 1).
//   bench_idle_cpu [--seconds=N] [benchmark options]     N defaults to 30
#include "BenchPrompts.h"
#include "BenchService.h"
#include "engine/uKepClientEngine.h"
#include "platform/uClock.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/logon/uFormLogon.h"
#include "ui/look/uLook.h"
#include "ui/main/uMain.h"
#include "ui/uGuard.h"
#include "ui/uPrompts.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace kep;
using bench::RunEvents;
using bench::WaitFor;

// Length of the measured span in seconds; main sets it from the command line before the benchmark
// runs.
double gSeconds = 30;

// CPU seconds of each thread of this process by name (/proc/self/task/*/stat).
std::map<std::string, double> ThreadSeconds() {
    std::map<std::string, double> out;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The thread name stands in parentheses and may itself hold spaces or parentheses, so it
        // runs from the first '(' to the last ')'.
        const auto open = stat.find('('), close = stat.rfind(')');
        // A thread that ended after the directory was listed leaves an empty text here and is
        // passed over.
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        // Skipping ") " puts the stream at field 3 of the stat line, so counting starts at 3;
        // fields 14 and 15 are user and system time in clock ticks.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        // The thread id is part of the key, so threads that share a name stay apart.
        out[stat.substr(open + 1, close - open - 1) + " " + task.path().filename().string()] +=
            (utime + stime) / tick;
    }
    return out;
}

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_IdleInTheLobby(benchmark::State& state) {
    const fs::path home = fs::temp_directory_path() / ("zumvo-idle-" + std::to_string(::getpid()));
    fs::remove_all(home);
    for (const char* d : {"run", "config", "data", "store", "service"})
        fs::create_directories(home / d);
    ::chmod((home / "run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);

    double cpu = 0, wall = 0;
    for (auto _ : state) {
        bench::TService service(home / "service", "4");
        if (service.WebPort() == 0) {
            state.SkipWithError("zumvo-server did not start");
            break;
        }
        bench::TBenchPrompts prompts;
        ui::SetGuardErrorBox([&prompts](const std::string& text) {
            prompts.Error(nullptr, QString::fromStdString(text));
        });
        TSounds sounds;
        TUserProfile profile((home / "store").string() + "/");
        profile.ServerListUrl =
            "http://127.0.0.1:" + std::to_string(service.WebPort()) + "/hostsa.txt";
        profile.MuteAll = true;
        {
            TKepClient engine(&profile, SystemClock());
            ui::TLook look;
            ui::TUiContext context{engine, profile, sounds, prompts, look, SystemClock()};
            ui::TFormLogon wizard(context);
            wizard.show();
            if (!WaitFor([&] { return wizard.Settled(); }, 20)) {
                state.SkipWithError("the wizard did not find the service");
                break;
            }
            wizard.findChild<QComboBox*>("cbUserName")->setCurrentText("idler");
            wizard.findChild<QAbstractButton*>("btGuestLogin")->click();
            ui::TFormMain* main = wizard.MainForm();
            if (!main ||
                !WaitFor([&] { return engine.CurrentRoom() && engine.CurrentRoom()->IsLobby; },
                         20)) {
                state.SkipWithError("no main window in the lobby");
                break;
            }
            RunEvents(3);  // the greeting, the rooms list, the first settings
            // The timers that keep the GUI thread awake.
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QTimer* t : top->findChildren<QTimer*>())
                    if (t->isActive())
                        std::fprintf(stderr, "timer %-20s %5d ms in %s\n",
                                     qPrintable(t->objectName()), t->interval(),
                                     qPrintable(t->parent()->objectName()));
            const auto begin = std::chrono::steady_clock::now();
            const auto threadsBefore = ThreadSeconds();
            const double before = CpuSeconds();
            RunEvents(gSeconds);
            const double used = CpuSeconds() - before;
            // Where the time went, for whoever has to bring it down.
            for (const auto& [thread, seconds] : ThreadSeconds()) {
                const auto was = threadsBefore.find(thread);
                const double spent = seconds - (was == threadsBefore.end() ? 0.0 : was->second);
                if (spent > 0)
                    std::fprintf(stderr, "thread %-28s %6.3f s\n", thread.c_str(), spent);
            }
            const double span =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            state.SetIterationTime(span);
            cpu += used;
            wall += span;
            if (!engine.IsConnected()) state.SkipWithError("the connection was lost");
            main->close();
            RunEvents(0.2);
        }
        sounds.Clear();
        CloseSound();
        ui::SetGuardErrorBox(nullptr);
    }
    state.counters["cpu_seconds"] = cpu;
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    fs::remove_all(home);
}
BENCHMARK(BM_IdleInTheLobby)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // Our own option first; the rest goes to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            gSeconds = std::max(1.0, std::atof(argv[i] + 10));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(count, rest.data());
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
