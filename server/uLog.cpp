/*
 * Writes leveled records to standard error: an atomic threshold filters them without a lock, and a
 * mutex covers only the write.
 */
#include "server/uLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace kep::server {

namespace {

std::atomic<TLogLevel> GLevel{TLogLevel::Info};
std::mutex GLock;

const char* LevelTag(TLogLevel level) {
    switch (level) {
        case TLogLevel::Debug:
            return "debug";
        case TLogLevel::Info:
            return "info";
        case TLogLevel::Warning:
            return "warning";
        case TLogLevel::Error:
            return "error";
        case TLogLevel::Silent:
            break;
    }
    return "";
}

}  // namespace

void SetLogLevel(TLogLevel level) { GLevel.store(level); }
TLogLevel GetLogLevel() { return GLevel.load(); }

void Log(TLogLevel level, const std::string& text) {
    // Silent as the threshold outranks the four other levels, so nothing passes; as a record's own
    // level it needs the second test, since Silent < Silent is false.
    if (level < GLevel.load() || level == TLogLevel::Silent) return;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    // localtime_r fills the caller's own struct, so threads may convert before taking the lock.
    localtime_r(&now, &parts);
    char clock[32];
    std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &parts);
    std::lock_guard<std::mutex> g(GLock);
    std::fprintf(stderr, "%s zumvo-server %s: %s\n", clock, LevelTag(level), text.c_str());
    std::fflush(stderr);
}

}  // namespace kep::server
