// Cold start of zumvo until the wizard's first paint, and its resident memory then, each
// against two baselines started the same way (fresh folders): a Qt Widgets window of the
// same size drawing one line of text (the goal's baseline: what any window with words pays,
// the font database, a font file, shaping) and the same window drawing nothing. Runs under
// the platform the environment names (QT_QPA_PLATFORM; without it xcb when DISPLAY is set,
// as under xvfb-run, else offscreen). Counters are ratios of medians: time_ratio (goal
// <= 1.2) and rss_ratio (goal <= rss_goal_ratio: 1.1 plus the size of sfx.dat) against the
// text window; *_bare against the bare one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The platform every program of a run starts under.
const std::string& Platform() {
    static const std::string platform = [] {
        if (const char* named = std::getenv("QT_QPA_PLATFORM"); named && *named)
            return std::string(named);
        const char* display = std::getenv("DISPLAY");
        return std::string(display && *display ? "xcb" : "offscreen");
    }();
    return platform;
}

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

// Starts program, waits for its "first paint" line (after which it stops itself), reads its
// memory, ends it.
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
        ::setenv("QT_QPA_PLATFORM", Platform().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ZUMVO_REPORT_FIRST_PAINT", "stop", 1);  // memory read where the frame is drawn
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
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.RssKb = ResidentKb(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return result;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The three programs take turns, so a machine that slows down for a while slows all three;
// medians keep one disturbed start from moving a ratio.
void BM_ColdStartToFirstPaint(benchmark::State& state) {
    const auto home =
        std::filesystem::temp_directory_path() / ("zumvo-bench-" + std::to_string(::getpid()));
    std::vector<double> time, bareTime, textTime, rss, bareRss, textRss;
    for (auto _ : state) {
        const TStart bare = Start(ZUMVO_BARE_WINDOW, "--bare", home);
        const TStart text = Start(ZUMVO_BARE_WINDOW, "--text", home);
        const TStart app = Start(ZUMVO_APP, nullptr, home);
        time.push_back(app.Seconds);
        bareTime.push_back(bare.Seconds);
        textTime.push_back(text.Seconds);
        rss.push_back(app.RssKb);
        bareRss.push_back(bare.RssKb);
        textRss.push_back(text.RssKb);
    }
    std::filesystem::remove_all(home);
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        const double base = Median(b);
        return base > 0 ? Median(a) / base : 0;
    };
    std::error_code ec;
    const auto sfx = std::filesystem::file_size(ZUMVO_SFX, ec);
    state.SetLabel(Platform());
    state.counters["time_ratio"] = ratio(time, textTime);
    state.counters["rss_ratio"] = ratio(rss, textRss);
    state.counters["time_ratio_bare"] = ratio(time, bareTime);
    state.counters["rss_ratio_bare"] = ratio(rss, bareRss);
    state.counters["app_ms"] = Median(time) * 1e3;
    state.counters["text_ms"] = Median(textTime) * 1e3;
    state.counters["bare_ms"] = Median(bareTime) * 1e3;
    state.counters["rss_kb"] = Median(rss);
    state.counters["text_rss_kb"] = Median(textRss);
    state.counters["bare_rss_kb"] = Median(bareRss);
    const double textKb = Median(textRss);
    state.counters["rss_goal_ratio"] =
        textKb > 0 ? (1.1 * textKb + (ec ? 0.0 : sfx / 1024.0)) / textKb : 0;
}
BENCHMARK(BM_ColdStartToFirstPaint)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
