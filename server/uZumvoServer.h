#pragma once
// The whole service in one object: data folder, accounts, rooms, pictures, the game server,
// the web side and the bots. The program and the tests start it the same way.
#include "server/uServerOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kep::server {

class TZumvoServer {
public:
    explicit TZumvoServer(TServerOptions options);
    ~TZumvoServer();
    TZumvoServer(const TZumvoServer&) = delete;
    TZumvoServer& operator=(const TZumvoServer&) = delete;

    // Prepares the data folder, binds both ports and starts the threads; throws with a text.
    void Start();
    void Stop();

    uint16_t GamePort() const { return FGamePort; }
    uint16_t WebPort() const { return FWebPort; }
    const std::string& PublicHost() const { return FPublicHost; }
    const std::string& DataDir() const { return FDataDir; }
    // "zumvo-server: game ADDR:PORT web ADDR:PORT" with the bound address and ports
    std::string PortsLine() const;
    // An administrator asked for a shutdown and its delay has passed.
    bool ShutdownRequested() const { return FShutdownRequested.load(); }

private:
    struct TParts;
    TServerOptions FOptions;
    std::unique_ptr<TParts> FParts;
    std::string FDataDir;
    std::string FPublicHost;
    uint16_t FGamePort = 0;
    uint16_t FWebPort = 0;
    std::atomic<bool> FShutdownRequested{false};
};

}  // namespace kep::server
