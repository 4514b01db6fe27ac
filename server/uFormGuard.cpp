/*
 * Makes form tokens and checks them with libsodium, and caps events per address over a sliding
 * window. A cookie is random hex text and its token is the keyed MAC of that text, so a check
 * computes the token again and nothing is stored per form. The key is drawn when the guard is
 * constructed, so tokens made before a restart no longer match.
 */
#include "server/uFormGuard.h"

#include <sodium.h>

#include <stdexcept>

namespace kep::server {

namespace {
std::string Hex(const unsigned char* bytes, std::size_t n) {
    // sodium_bin2hex also writes a terminating zero, so the buffer is one byte longer than the
    // digits and that byte is dropped below.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}
}  // namespace

TFormGuard::TFormGuard() {
    if (sodium_init() < 0) throw std::runtime_error("the random source cannot start");
    crypto_auth_keygen(FKey.data());
}

std::string TFormGuard::NewCookie() const {
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

std::string TFormGuard::TokenFor(const std::string& cookie) const {
    unsigned char mac[crypto_auth_BYTES];
    crypto_auth(mac, reinterpret_cast<const unsigned char*>(cookie.data()), cookie.size(),
                FKey.data());
    return Hex(mac, sizeof mac);
}

bool TFormGuard::Check(const std::string& cookie, const std::string& token) const {
    // NewCookie gives 24 bytes as 48 digits. The token's length must be settled here, because the
    // comparison below reads expected.size() bytes from both strings.
    if (cookie.size() != 48 || token.size() != crypto_auth_BYTES * 2) return false;
    const std::string expected = TokenFor(cookie);
    return sodium_memcmp(expected.data(), token.data(), expected.size()) == 0;
}

std::string TFormGuard::CookieFrom(const std::string& header) {
    const std::string key = std::string(kCookieName) + "=";
    std::size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
        const std::size_t end = header.find(';', at);
        const std::string piece =
            header.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // With "a=1; zumvo_form=ab" the piece "a=1" does not match, the next one does, and "ab" is
        // returned.
        if (piece.rfind(key, 0) == 0) return piece.substr(key.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

bool TRateLimit::Allow(const std::string& address, TClockPoint now) {
    std::lock_guard<std::mutex> g(FLock);
    // Forget addresses that have been quiet for a window, so the map stays small.
    if (FEvents.size() > 4096)
        std::erase_if(FEvents, [&](const auto& e) {
            return e.second.empty() || now - e.second.back() >= FWindow;
        });
    auto& events = FEvents[address];
    while (!events.empty() && now - events.front() >= FWindow) events.pop_front();
    // A refused event is not recorded, so repeated tries do not lengthen the wait.
    if (events.size() >= FLimit) return false;
    events.push_back(now);
    return true;
}

}  // namespace kep::server
