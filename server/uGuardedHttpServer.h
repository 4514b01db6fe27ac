#pragma once
// cpp-httplib's server with the guards a public web side needs: request heads are read by one
// thread polling every connection, within a short deadline and a size cap, so slow senders
// hold no web thread; each request must be read and answered within a deadline as a whole
// (cpp-httplib's own time-outs hold per call only); one address may have only a few
// connections in progress, all addresses together only so many heads in progress (the
// oldest make room); and the server list is answered by the head reader at once.
#include "server/uHttpLimits.h"

#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kep::server {

class TGuardedHttpServer final : public httplib::Server {
public:
    explicit TGuardedHttpServer(THttpLimits limits);
    ~TGuardedHttpServer() override;

    // "Too many requests from your address at once; try again in a moment"
    static const char* const kBusyText;
    // "The server is busy; try again in a moment": too many heads in progress from everyone.
    static const char* const kServerBusyText;

    // A GET of exactly this path is answered with body() (text/plain) by the thread that
    // reads request heads, without waiting for a web thread. Set before listening.
    void SetQuickAnswer(std::string path, std::function<std::string()> body);

private:
    struct TConnection;
    struct TDispatch;

    bool process_and_close_socket(socket_t sock) override;
    bool TakeSlot(const std::string& address);
    void GiveSlot(const std::string& address);

    THttpLimits FLimits;
    std::mutex FLock;
    std::map<std::string, int> FInProgress;
    std::string FQuickPath;
    std::function<std::string()> FQuickBody;
    std::unique_ptr<TDispatch> FDispatch;
};

}  // namespace kep::server
