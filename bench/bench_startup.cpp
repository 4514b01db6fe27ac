// Cold start of zumvo until the wizard's first paint, and its resident memory then, each
// against a bare Qt Widgets window started the same way (offscreen, fresh folders). Each
// run's counters are the ratios: time_ratio (goal <= 1.5) and rss_ratio (goal <= 1.3 plus
// the size of sfx.dat against the bare window). The *_text ratios are against the same
// window drawing one line of text: what is left there is the wizard's own cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TStart {
    double Seconds = 0;
    double RssKb = 0;
};

double ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

// Starts program, waits for its "first paint" line, reads its memory, ends it.
TStart Start(const char* program, const char* argument, const std::filesystem::path& home) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "run");
    ::chmod((home / "run").c_str(), 0700);
    int out[2];
    if (::pipe(out) != 0) std::abort();
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ZUMVO_REPORT_FIRST_PAINT", "1", 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        std::freopen("/dev/null", "w", stderr);
        if (argument)
            ::execl(program, program, argument, nullptr);
        else
            ::execl(program, program, "--server-list", "http://127.0.0.1:1/hostsa.txt", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    char buffer[256];
    TStart result;
    while (seen.find("first paint") == std::string::npos) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.RssKb = ResidentKb(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return result;
}

void BM_ColdStartToFirstPaint(benchmark::State& state) {
    const auto home = std::filesystem::temp_directory_path() / ("zumvo-bench-" + std::to_string(::getpid()));
    double time = 0, bareTime = 0, textTime = 0, rss = 0, bareRss = 0, textRss = 0;
    for (auto _ : state) {
        const TStart bare = Start(ZUMVO_BARE_WINDOW, "--bare", home);
        const TStart text = Start(ZUMVO_BARE_WINDOW, "--text", home);
        const TStart app = Start(ZUMVO_APP, nullptr, home);
        time += app.Seconds;
        bareTime += bare.Seconds;
        textTime += text.Seconds;
        rss += app.RssKb;
        bareRss += bare.RssKb;
        textRss += text.RssKb;
    }
    std::filesystem::remove_all(home);
    std::error_code ec;
    const auto sfx = std::filesystem::file_size(ZUMVO_SFX, ec);
    state.counters["time_ratio"] = bareTime > 0 ? time / bareTime : 0;
    state.counters["rss_ratio"] = bareRss > 0 ? rss / bareRss : 0;
    state.counters["time_ratio_text"] = textTime > 0 ? time / textTime : 0;
    state.counters["rss_ratio_text"] = textRss > 0 ? rss / textRss : 0;
    state.counters["rss_kb"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
    state.counters["bare_rss_kb"] = benchmark::Counter(bareRss, benchmark::Counter::kAvgIterations);
    state.counters["rss_goal_ratio"] =
        bareRss > 0 ? (1.3 * bareRss / state.iterations() + (ec ? 0.0 : sfx / 1024.0)) /
                          (bareRss / state.iterations())
                    : 0;
}
BENCHMARK(BM_ColdStartToFirstPaint)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
