/*
 * Slows down password guessing by counting failures per address and name together, per address,
 * and per name. Begin returns a wait in milliseconds, or 0 after reserving a place; each 0 needs
 * one later Finish or Cancel with the same address and name, or the place stays taken. FLock
 * guards the three maps, and WaitFor, Entry and Prune run with it held.
 */
#include "server/uPasswordGuard.h"

#include "platform/uText.h"

#include <algorithm>
#include <vector>

namespace kep::server {

namespace {
// Names from outside may be long (a web form's field); no real one is longer than this.
std::string NameKey(const std::string& name) {
    return LowerAscii(std::string_view(name).substr(0, 64));
}
}  // namespace

TPasswordGuard::TPasswordGuard(TPasswordGuardLimits limits, TMillis millis)
    : FLimits(limits), FMillis(std::move(millis)) {}

int64_t TPasswordGuard::WaitFor(const TCount& count, int free, int64_t maxWait, int64_t now) const {
    const int tries = count.Failures + count.Pending;
    if (tries < free) return 0;
    // Checks still running hold their places: a host can not start a crowd of them at once.
    if (count.Failures < free) return FLimits.FirstWaitMs;
    // With FirstWaitMs 1000, free 3 and nothing pending, three failures give 1000 ms, four 2000,
    // five 4000, up to maxWait. The cap of 30 keeps the shift count within a 64-bit value.
    const int doublings = std::min(tries - free, 30);
    const int64_t wait = std::min(maxWait, FLimits.FirstWaitMs << doublings);
    return std::max<int64_t>(0, count.LastFailure + wait - now);
}

TPasswordGuard::TCount& TPasswordGuard::Entry(std::map<std::string, TCount>& map,
                                              const std::string& key, int64_t now) {
    TCount& count = map[key];
    if (count.Pending == 0 && count.Failures > 0 && now - count.LastFailure > FLimits.ForgetAfterMs)
        count = TCount{};
    count.LastUse = now;
    return count;
}

// Runs before Begin takes its references, since erasing would leave them dangling; the insertions
// in Entry do not. Entries with pending checks stay, or a running check would lose its place.
void TPasswordGuard::Prune(int64_t now) {
    for (auto* map : {&FByPair, &FByAddress, &FByName}) {
        if (map->size() <= FLimits.MaxEntries) continue;
        std::erase_if(*map, [&](const auto& e) {
            return e.second.Pending == 0 &&
                   (e.second.Failures == 0 || now - e.second.LastFailure > FLimits.ForgetAfterMs);
        });
        if (map->size() <= FLimits.MaxEntries) continue;
        // Still too many: the counts used longest ago go.
        std::vector<int64_t> uses;
        for (const auto& [key, count] : *map) uses.push_back(count.LastUse);
        // Last uses of 10, 20, 30 and 40 give a cut of 30: the entries of 10 and 20 go.
        auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
        std::nth_element(uses.begin(), middle, uses.end());
        const int64_t cut = *middle;
        std::erase_if(
            *map, [&](const auto& e) { return e.second.Pending == 0 && e.second.LastUse < cut; });
    }
}

int64_t TPasswordGuard::Begin(const std::string& address, const std::string& name) {
    const std::string lower = NameKey(name);
    std::lock_guard<std::mutex> g(FLock);
    const int64_t now = FMillis();
    Prune(now);
    TCount& pair = Entry(FByPair, address + " " + lower, now);
    TCount& host = Entry(FByAddress, address, now);
    TCount& global = Entry(FByName, lower, now);
    const int64_t wait =
        std::max({WaitFor(pair, FLimits.FreePerName, FLimits.MaxWaitMs, now),
                  WaitFor(host, FLimits.FreePerAddress, FLimits.MaxWaitMs, now),
                  WaitFor(global, FLimits.FreeGlobal, FLimits.MaxGlobalWaitMs, now)});
    // A refused try reserves nothing, so neither Finish nor Cancel may follow it.
    if (wait > 0) return wait;
    ++pair.Pending;
    ++host.Pending;
    return 0;
}

void TPasswordGuard::Finish(const std::string& address, const std::string& name, bool ok) {
    const std::string lower = NameKey(name);
    std::lock_guard<std::mutex> g(FLock);
    const int64_t now = FMillis();
    TCount& pair = FByPair[address + " " + lower];
    TCount& host = FByAddress[address];
    pair.Pending = std::max(0, pair.Pending - 1);
    host.Pending = std::max(0, host.Pending - 1);
    if (ok) {
        // Success clears the pair only; the address keeps its failures, so one good logon does not
        // wipe out wrong guesses at other names. The reference pair dangles from here on.
        FByPair.erase(address + " " + lower);
        return;
    }
    // Tested before pair.Failures grows below: with CountedPerAddress 3, one address adds three
    // failures to the name's own count, and no more until its pair count starts afresh.
    if (pair.Failures < FLimits.CountedPerAddress) {
        TCount& global = FByName[lower];
        ++global.Failures;
        global.LastFailure = global.LastUse = now;
    }
    for (TCount* count : {&pair, &host}) {
        ++count->Failures;
        count->LastFailure = count->LastUse = now;
    }
}

void TPasswordGuard::Cancel(const std::string& address, const std::string& name) {
    std::lock_guard<std::mutex> g(FLock);
    for (auto* count : {&FByPair[address + " " + NameKey(name)], &FByAddress[address]})
        count->Pending = std::max(0, count->Pending - 1);
}

std::string TPasswordGuard::Refusal(int64_t waitMs) {
    // Rounds up, so 1001 ms reads as 2 seconds and nobody is told to retry too early.
    const int64_t seconds = std::max<int64_t>(1, (waitMs + 999) / 1000);
    return "Too many wrong passwords; try again in " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

}  // namespace kep::server
