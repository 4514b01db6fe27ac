// The game's chat echo while the web site registers new members flat out: one guest says a
// line in the lobby every 20 ms and another times how long it takes to arrive, while
// registration threads post the form with real password hashing. Arguments: registering threads (0
// for the baseline). Reported: echo p50, p99 and max in ms, and the registrations stored per
// second. Goal: p99 under 20 ms.
#include "TTestClient.h"
#include "server/uZumvoServer.h"

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace kep;
using TSteady = std::chrono::steady_clock;

constexpr auto kRun = std::chrono::seconds(10);

// One registration as a browser sends it; true when stored.
bool Register(httplib::Client& http, const std::string& name) {
    const auto form = http.Get("/register");
    if (!form || form->status != 200) return false;
    const std::string set = form->get_header_value("Set-Cookie");
    const std::string mark = "name=\"token\" value=\"";
    const std::size_t at = form->body.find(mark);
    if (at == std::string::npos) return false;
    const std::size_t start = at + mark.size();
    const httplib::Headers headers{{"Cookie", set.substr(0, set.find(';'))}};
    const httplib::Params params{
        {"name", name},
        {"password", "secret12"},
        {"password2", "secret12"},
        {"token", form->body.substr(start, form->body.find('"', start) - start)}};
    const auto res = http.Post("/register", headers, params);
    return res && res->status == 200;
}

void BM_ChatEchoWhileRegistering(benchmark::State& state) {
    const int registering = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() /
            ("zumvo-bench-registrations-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        server::TServerOptions options;
        options.GamePort = 0;
        options.WebPort = 0;
        options.DataDir = data.string();
        options.LogLevel = server::TLogLevel::Warning;
        options.RegistrationsPerAddress = 1000000;
        options.RegistrationsAll = 1000000;
        // All from 127.0.0.1: only the hashing limits how fast they go.
        options.Web.MaxPerAddress = 64;
        server::TZumvoServer zumvo(options);
        zumvo.Start();

        test::TTestClient talker(zumvo.GamePort());
        talker.Logon("Talker", "", kLogonGuest);
        test::TTestClient listener(zumvo.GamePort());
        listener.Logon("Listener", "", kLogonGuest);
        listener.Pump(300);

        std::atomic<bool> stop{false};
        std::atomic<int> stored{0};
        std::vector<std::thread> registrars;
        for (int t = 0; t < registering; ++t)
            registrars.emplace_back([&, t] {
                httplib::Client http("127.0.0.1", zumvo.WebPort());
                http.set_keep_alive(true);
                for (int i = 0; !stop; ++i)
                    if (Register(http, "r" + std::to_string(t) + "x" + std::to_string(i))) ++stored;
            });

        std::vector<double> echoes;
        const auto until = TSteady::now() + kRun;
        for (int i = 0; TSteady::now() < until; ++i) {
            const std::string text = "echo " + std::to_string(i);
            const auto sent = TSteady::now();
            talker.Chat(1, text, 0);
            if (listener.WaitForChat(text, 10000))
                echoes.push_back(
                    std::chrono::duration<double, std::milli>(TSteady::now() - sent).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop = true;
        for (std::thread& r : registrars) r.join();
        zumvo.Stop();
        std::filesystem::remove_all(data);

        std::sort(echoes.begin(), echoes.end());
        const auto at = [&](double q) {
            return echoes.empty() ? 0.0
                                  : echoes[std::min(echoes.size() - 1,
                                                    static_cast<std::size_t>(q * echoes.size()))];
        };
        state.counters["echo_p50_ms"] = at(0.50);
        state.counters["echo_p99_ms"] = at(0.99);
        state.counters["echo_max_ms"] = echoes.empty() ? 0.0 : echoes.back();
        state.counters["registrations_per_s"] =
            stored.load() / std::chrono::duration<double>(kRun).count();
    }
}

BENCHMARK(BM_ChatEchoWhileRegistering)
    ->ArgName("registering")
    ->Arg(0)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
