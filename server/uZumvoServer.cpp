#include "server/uZumvoServer.h"

#include "server/uAccounts.h"
#include "server/uBots.h"
#include "server/uGameServer.h"
#include "server/uPictureFolder.h"
#include "server/uPictures.h"
#include "server/uRoomsFile.h"
#include "server/uWebSide.h"
#include "protocol/uVocabulary.h"

#include <chrono>
#include <filesystem>
#include <future>

namespace kep::server {

namespace fs = std::filesystem;

namespace {

// Copies what the home page needs, so the web side does not read the core's live rooms. The lobby
// is not listed, a room without a game keeps an empty State, and user ids the core cannot find are
// skipped.
TSiteSnapshot LobbySnapshot(TServerCore& core) {
    TSiteSnapshot snapshot;
    snapshot.Online = core.UserCount();
    for (const auto& [id, room] : core.Rooms()) {
        if (id == kLobbyId) continue;
        TSiteRoom r;
        r.Id = id;
        r.Name = room.Config.Name;
        r.Description = room.Config.Description;
        r.MembersOnly = room.Config.MembersOnly;
        r.Clean = room.Config.Clean;
        if (room.Game) r.State = std::string(GameStateName(room.Game->State()));
        for (const int32_t userId : room.Users)
            if (const TServerUser* user = core.FindUser(userId)) r.Players.push_back(user->Name);
        snapshot.Rooms.push_back(std::move(r));
    }
    return snapshot;
}

}  // namespace

struct TZumvoServer::TParts {
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    std::unique_ptr<TAccounts> Accounts;
    std::unique_ptr<TWebSide> Web;
    std::unique_ptr<TGameServer> Game;
    std::unique_ptr<TServerCore> Core;
    std::unique_ptr<TBots> Bots;
    std::unique_ptr<TPictureFolder> Pictures;  // --pictures DIR: the host's own
    bool Running = false;

    int64_t Millis() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - Started)
            .count();
    }
};

TZumvoServer::TZumvoServer(TServerOptions options)
    : FOptions(std::move(options)), FParts(std::make_unique<TParts>()) {}

TZumvoServer::~TZumvoServer() { Stop(); }

void TZumvoServer::Start() {
    SetLogLevel(FOptions.LogLevel);
    FDataDir = FOptions.DataDir.empty() ? DefaultDataDir() : FOptions.DataDir;
    const std::string pictures = FOptions.PicturesDir.empty()
                                     ? (fs::path(FDataDir) / "pictures").string()
                                     : FOptions.PicturesDir;
    PrepareDataDir(FDataDir);
    const std::string database = (fs::path(FDataDir) / "accounts.db").string();

    TParts& p = *FParts;
    p.Accounts = std::make_unique<TAccounts>(database, FOptions.HashCost);
    const std::vector<TRoomConfig> rooms =
        LoadOrCreateRoomsFile((fs::path(FDataDir) / "rooms.ini").string());
    // The host's own pictures when named, else the drawn ones in the data folder.
    std::vector<std::string> pictureNames;
    if (FOptions.PicturesDir.empty()) {
        pictureNames = PreparePictures(pictures);
    } else {
        std::error_code error;
        if (!fs::is_directory(pictures, error))
            throw Exception("the pictures folder \"" + pictures + "\" is not a folder");
        FParts->Pictures = std::make_unique<TPictureFolder>(pictures, FOptions.Photos);
        pictureNames = FParts->Pictures->Refresh();
    }

    const auto millis = [parts = FParts.get()] { return parts->Millis(); };
    // Logons and photo uploads count wrong passwords together.
    const auto passwords = std::make_shared<TPasswordGuard>(FOptions.Passwords, millis);
    TWebConfig web;
    web.Http = FOptions.Web;
    web.PhotoLimits = FOptions.Photos;
    web.PasswordChecks = FOptions.Net.WorkThreads;
    web.Passwords = passwords;
    web.Bind = FOptions.Bind;
    web.Port = FOptions.WebPort;
    web.PicturesDir = pictures;
    if (FParts->Pictures)
        web.PictureServed = [folder = FParts->Pictures.get()](const std::string& name) {
            return folder->IsUsable(name);
        };
    web.PhotosDir = (fs::path(FDataDir) / "photos").string();
    web.DatabasePath = database;
    web.HashCost = FOptions.HashCost;
    web.OnPhotoChanged = [this](int32_t memberId, const std::string& file) {
        FParts->Game->Post([this, memberId, file] { FParts->Core->PhotoChanged(memberId, file); });
    };
    web.RegistrationsPerMinute = FOptions.RegistrationsPerAddress;
    web.AllRegistrationsPerMinute = FOptions.RegistrationsAll;
    // Checked and stored in one step on the game thread: nobody can log on with the name in
    // between. The web thread waits; the game thread never does.
    web.AddMember = [this](const std::string& name, const std::string& hash) {
        auto done = std::make_shared<std::promise<TRegistration>>();
        std::future<TRegistration> result = done->get_future();
        FParts->Game->Post([this, done, name, hash] {
            TRegistration r;
            try {
                if (FParts->Core->FindUserByName(name))
                    r = {TRegistration::Refused,
                         "The name \"" + name +
                             "\" is in use in the game right now; please choose another"};
                else
                    FParts->Accounts->AddMemberHashed(name, hash, false, Now());
            } catch (const EAccount& e) {
                r = {TRegistration::Refused, e.what()};
            } catch (const std::exception& e) {
                r = {TRegistration::NotStored, e.what()};
            }
            done->set_value(std::move(r));
        });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return TRegistration{TRegistration::NotStored, "the game thread did not answer"};
        return result.get();
    };
    p.Web = std::make_unique<TWebSide>(web);
    FWebPort = static_cast<uint16_t>(p.Web->Bind());

    p.Game = std::make_unique<TGameServer>(FOptions.Net);
    FGamePort = p.Game->Bind(FOptions.Bind, static_cast<uint16_t>(FOptions.GamePort));

    const bool everyAddress = FOptions.Bind == "0.0.0.0" || FOptions.Bind == "::";
    FPublicHost = ChoosePublicHost(FOptions.Bind, FOptions.PublicHost,
                                   everyAddress ? FirstNonLoopbackAddress() : std::string());
    if (everyAddress && FOptions.PublicHost.empty())
        LogInfo("bound to every address; the server list names " + FPublicHost +
                " (set --public-host to choose another)");
    TCoreConfig core = FOptions.Core;
    core.WebBase = "http://" + FPublicHost + ":" + std::to_string(FWebPort);
    core.Passwords = passwords;
    p.Core = std::make_unique<TServerCore>(core, *p.Accounts, rooms, std::move(pictureNames),
                                           SystemClock(), millis, p.Game->WorkRunner());
    // Looked at again before a round, but not more than once a second for all the rooms.
    if (p.Pictures)
        p.Core->SetPictureSource(
            [folder = p.Pictures.get(), millis, last = int64_t{-1000}]() mutable {
                if (const int64_t now = millis(); now - last >= 1000) {
                    last = now;
                    return folder->Refresh();
                }
                return folder->Names();
            });
    p.Core->OnShutdown = [this](const std::string&) { FShutdownRequested.store(true); };
    p.Bots = std::make_unique<TBots>(*p.Core, *p.Accounts, FOptions.Bots, FOptions.Fast,
                                     FOptions.Core.Seed);
    p.Core->AddTickHook([bots = p.Bots.get()](int64_t now) { bots->Tick(now); });
    // The web site's picture of the rooms, refreshed once a second on the game thread.
    p.Core->AddTickHook([this, last = int64_t{-1000}](int64_t now) mutable {
        if (now - last < 1000) return;
        last = now;
        FParts->Web->SetLobbySnapshot(LobbySnapshot(*FParts->Core));
    });

    p.Web->SetGameAddress(FPublicHost + ":" + std::to_string(FGamePort));
    p.Game->Start(*p.Core, SystemClock(), millis);
    p.Web->Start();
    p.Running = true;
    // The ports line itself goes to standard output, once (main.cpp).
    LogInfo("started: " + std::to_string(rooms.size()) + " rooms, " +
            std::to_string(FOptions.Bots) + " bots, data in " + FDataDir);
}

// The web side stops first, since its photo callback posts to the game server. The null checks
// allow for a Start that threw halfway, and Running keeps "stopped" from being logged again when
// the destructor repeats the call.
void TZumvoServer::Stop() {
    TParts& p = *FParts;
    if (p.Web) p.Web->Stop();
    if (p.Game) p.Game->Stop();
    if (p.Running) LogInfo("stopped");
    p.Running = false;
}

std::string TZumvoServer::PortsLine() const {
    return "zumvo-server: game " + FOptions.Bind + ":" + std::to_string(FGamePort) + " web " +
           FOptions.Bind + ":" + std::to_string(FWebPort);
}

}  // namespace kep::server
