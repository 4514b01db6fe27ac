#pragma once
// Forms that cannot be sent from another site, and a cap on how often one address may
// send them. A form carries a token bound to a random cookie of our own (SameSite=Strict),
// keyed with a secret made at start: another site can neither read the token nor set the
// cookie.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace kep::server {

class TFormGuard {
public:
    TFormGuard();

    static constexpr const char* kCookieName = "zumvo_form";

    // A fresh random cookie value.
    std::string NewCookie() const;
    // The token a form served with this cookie carries.
    std::string TokenFor(const std::string& cookie) const;
    bool Check(const std::string& cookie, const std::string& token) const;
    // The cookie's value in a Cookie header, or empty.
    static std::string CookieFrom(const std::string& header);

private:
    std::array<unsigned char, 32> FKey{};
};

// At most Limit events per address in any Window; thread-safe.
class TRateLimit {
public:
    using TClockPoint = std::chrono::steady_clock::time_point;
    TRateLimit(std::size_t limit, std::chrono::seconds window) : FLimit(limit), FWindow(window) {}
    // True (and counted) when the address may go on.
    bool Allow(const std::string& address, TClockPoint now = std::chrono::steady_clock::now());

private:
    std::size_t FLimit;
    std::chrono::seconds FWindow;
    std::mutex FLock;
    std::map<std::string, std::deque<TClockPoint>> FEvents;
};

}  // namespace kep::server
