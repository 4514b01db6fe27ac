#pragma once
// cpp-httplib's server with the guards a public web side needs: each request must be read
// and answered within a deadline as a whole (its own read and write time-outs hold per call
// only, so one byte every few seconds would keep a thread for ever), and one address may have
// only a few requests in progress, so the threads always outnumber what one host can hold.
#include "server/uHttpLimits.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

namespace kep::server {

class TGuardedHttpServer final : public httplib::Server {
public:
    explicit TGuardedHttpServer(THttpLimits limits);

    // "Too many requests from your address at once; try again in a moment"
    static const char* const kBusyText;

private:
    bool process_and_close_socket(socket_t sock) override;
    bool TakeSlot(const std::string& address);
    void GiveSlot(const std::string& address);

    THttpLimits FLimits;
    std::mutex FLock;
    std::map<std::string, int> FInProgress;
};

} // namespace kep::server
