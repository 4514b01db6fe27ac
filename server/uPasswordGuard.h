#pragma once
// Slows password guessing down: wrong passwords make the next check from the same address
// wait, longer after each one. Three counts decide:
//  - address and name: a few free tries, then waits that double up to a long bound;
//  - address, any name: more free tries, the same waits (one host trying many names);
//  - name, any address: a gentler bound to which each address adds at most a few of its
//    failures, so one address alone never slows a name down for anyone else.
// A right password clears its address-and-name count; the others fade after a quiet while.
// Shared by the game thread and the web side; thread-safe.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kep::server {

// The answer when too many password checks are waiting already.
inline constexpr const char* kPasswordsBusyText =
    "The server is busy checking passwords; please try again in a moment";

struct TPasswordGuardLimits {
    int FreePerName = 3;  // wrong passwords from an address for one name before waits
    int FreePerAddress = 10;  // wrong passwords from an address for any names
    int FreeGlobal = 20;  // counted wrong passwords for a name from every address
    int CountedPerAddress = 5;  // what one address may add to a name's global count
    int64_t FirstWaitMs = 1000;  // doubling from here
    int64_t MaxWaitMs = 5 * 60 * 1000;
    int64_t MaxGlobalWaitMs = 30 * 1000;
    int64_t ForgetAfterMs = 15 * 60 * 1000;
    std::size_t MaxEntries = 100000;  // memory bound: the oldest counts go first
};

class TPasswordGuard {
public:
    using TMillis = std::function<int64_t()>;
    TPasswordGuard(TPasswordGuardLimits limits, TMillis millis);

    // 0 when a check of name's password from address may run now (it is then in progress
    // until Finish); otherwise how many milliseconds to wait.
    int64_t Begin(const std::string& address, const std::string& name);
    void Finish(const std::string& address, const std::string& name, bool ok);
    // A check that Begin allowed did not run after all.
    void Cancel(const std::string& address, const std::string& name);
    // "Too many wrong passwords; try again in N seconds"
    static std::string Refusal(int64_t waitMs);

private:
    struct TCount {
        int Failures = 0;
        int Pending = 0;
        int64_t LastFailure = 0;
        int64_t LastUse = 0;
    };
    int64_t WaitFor(const TCount& count, int free, int64_t maxWait, int64_t now) const;
    TCount& Entry(std::map<std::string, TCount>& map, const std::string& key, int64_t now);
    void Prune(int64_t now);

    TPasswordGuardLimits FLimits;
    TMillis FMillis;
    std::mutex FLock;
    std::map<std::string, TCount> FByPair;  // "address name" (names are lower case)
    std::map<std::string, TCount> FByAddress;
    std::map<std::string, TCount> FByName;
};

}  // namespace kep::server
