#pragma once
// The service's web side on a thread of its own: the server list (hostsa.txt), the round
// pictures, the user photos and the photo upload form. It opens its own connection to the
// accounts database and tells the game thread about new photos through a callback.
#include "server/uAccounts.h"
#include "server/uGuardedHttpServer.h"
#include "server/uPasswordGuard.h"
#include "server/uPhotoStore.h"
#include "server/uWebSite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kep::server {

// How a registration ended where it was stored.
struct TRegistration {
    enum TResult { Stored, Refused, NotStored };
    TResult Result = Stored;
    std::string Text;  // Refused: for the user; NotStored: for the log
};

struct TWebConfig {
    std::string Bind = "127.0.0.1";
    int Port = 7081;  // 0 picks a free port
    std::string PicturesDir;
    // When set, only the pictures it allows are served (a host's own folder may hold more).
    // Called on web threads.
    std::function<bool(const std::string& name)> PictureServed;
    std::string PhotosDir;
    std::string DatabasePath;
    THashCost HashCost = THashCost::Interactive;
    TPhotoLimits PhotoLimits;
    std::size_t RegistrationsPerMinute = 5;  // per address
    std::size_t AllRegistrationsPerMinute = 30;  // over all addresses together
    // Stores a member whose password is hashed already where the name can be checked against
    // who is logged on right now (the game thread); null: stored here, unchecked.
    std::function<TRegistration(const std::string& name, const std::string& hash)> AddMember;
    THttpLimits Http;
    int PasswordChecks = 2;  // password checks at once (each takes tens of MiB)
    // Shared with the game server's logon; null: the web side keeps one of its own.
    std::shared_ptr<TPasswordGuard> Passwords;
    // Runs on a web thread; must hand the news to the game thread itself.
    std::function<void(int32_t memberId, const std::string& file)> OnPhotoChanged;
};

class TWebSide {
public:
    explicit TWebSide(TWebConfig config);
    ~TWebSide();
    TWebSide(const TWebSide&) = delete;
    TWebSide& operator=(const TWebSide&) = delete;

    // Binds the listening socket; throws with a text when it cannot. Returns the port.
    int Bind();
    // The first line of hostsa.txt, "host:port" of the game server.
    void SetGameAddress(const std::string& hostPort);
    // What the home page shows of the rooms; the game thread hands a fresh copy now and then.
    void SetLobbySnapshot(TSiteSnapshot snapshot);
    void Start();
    void Stop();
    int Port() const { return FPort; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int FPort = 0;
};

}  // namespace kep::server
