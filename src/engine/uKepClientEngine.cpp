/*
 * Builds and tears down the engine object, loads and saves its connection settings and puts
 * outgoing commands in the transport's queue. The constructor prepares two ways to learn of
 * received commands, a timer and a notifier on the transport's wake descriptor. The HTTP time-outs
 * are kept in FDownloads and copied to the upload client when it is made or they change, so both
 * agree whatever the order of calls.
 */
#include "engine/uKepClientEngine.h"

#include "engine/uKepPhotoUpload.h"
#include "engine/uKepTcpThread.h"
#include "engine/uKepTransport.h"
#include "platform/uIniFile.h"
#include "storage/uUserProfile.h"

#include <QCoreApplication>

#include <filesystem>

namespace kep {

namespace {

TRoomInfoRecord LobbyInfo() {
    TRoomInfoRecord info;
    info.RoomId = 0;
    info.Name = "Lobby";
    info.Description = "Lobby";
    info.MaxUsers = 99999;
    return info;
}

}  // namespace

TKepClient::TKepClient(TUserProfile* profile, TClock& clock, QObject* parent)
    : QObject(parent),
      FProfile(profile),
      FClock(clock),
      FTransport(std::make_unique<TKepTransport>(clock)),
      FLocalTimeBias(kep::LocalTimeBias()),
      FLobbyRoom(std::make_unique<TKepClientRoom>(this, LobbyInfo(), true)),
      FUserInfo(clock) {
    FMainTimer.setInterval(kMainTimerInterval);
    FMainTimer.setSingleShot(false);
    connect(&FMainTimer, &QTimer::timeout, this, [this] { tmMainTimer(); });
    // Without an application object no event loop would watch the descriptor, so the notifier is
    // left null.
    if (QCoreApplication::instance()) {
        FNewsNotifier =
            new QSocketNotifier(FTransport->NewsWake().Fd(), QSocketNotifier::Read, this);
        connect(FNewsNotifier, &QSocketNotifier::activated, this, [this] { NewsArrived(); });
    }
}

TKepClient::~TKepClient() {
    FMainTimer.stop();
    FTransport->StopRequested.Set(true);
    // Written at the end whatever happens; one failure to write must not stop the others
    // or the shutdown.
    for (void (TKepClient::*save)() : {&TKepClient::SaveBuddyList, &TKepClient::SaveIgnoreList,
                                       &TKepClient::SaveProxySettings}) {
        // An exception that left the destructor would end the program.
        try {
            (this->*save)();
        } catch (...) {}
    }
    FreeHttpDownloads();
    // The thread goes before the queues are emptied, so that it cannot fill them again, and before
    // the transport it works with.
    FNetworkThread.reset();
    FTransport->ClearIncoming();
    FTransport->ClearOutgoing();
    FRooms.clear();
    FTransport->SetTcp(nullptr);
}

std::string TKepClient::SettingsFileName() const {
    // No separator is put in between, so StoreFolder has to end with one.
    return FProfile ? FProfile->StoreFolder + kSettingsFileName : std::string();
}

void TKepClient::LoadSettings() {
    const std::string file = SettingsFileName();
    // The name is empty when there is no profile, so this check also guards the use of FProfile
    // below.
    if (file.empty()) return;
    if (!std::filesystem::exists(file)) FProfile->CreateDefaultFile(file);
    const TIniSnapshot ini = TIniFile(file).Snapshot();  // one read for both
    LoadTcpParams(ini);
    FProxySettings.Load(ini);
}

void TKepClient::LoadSettings(const std::string& iniFileName) {
    LoadTcpParams(TIniFile(iniFileName).Snapshot());
}

void TKepClient::LoadTcpParams(const TIniSnapshot& ini) {
    FReadTimeout = ini.ReadInteger("TCP_PARAMS", "read_timeout", -1);
    FConnectTimeout = ini.ReadInteger("TCP_PARAMS", "connect_timeout", 0);
    const THttpTimeouts defaults;
    // Starts from the built-in defaults, not the values in force: loading a file that lacks a key
    // sets that time-out back to its default.
    THttpTimeouts http = defaults;
    http.ConnectMs = ini.ReadInteger("TCP_PARAMS", "http_connect_timeout", defaults.ConnectMs);
    http.DeadlineMs = ini.ReadInteger("TCP_PARAMS", "http_timeout", defaults.DeadlineMs);
    http.LowSpeedSeconds =
        ini.ReadInteger("TCP_PARAMS", "http_low_speed_time", defaults.LowSpeedSeconds);
    SetHttpTimeouts(http);
}

void TKepClient::SetHttpTimeouts(const THttpTimeouts& timeouts) {
    FDownloads.SetTimeouts(timeouts);
    if (FHttp) FHttp->Timeouts = timeouts;
}

THttpClient& TKepClient::UploadClient() {
    if (!FHttp) {
        FHttp = std::make_unique<THttpClient>();
        SetUpUploadClient(*FHttp);
        // Set after SetUpUploadClient, so these time-outs stand whatever that call chose.
        FHttp->Timeouts = FDownloads.Timeouts();
    }
    return *FHttp;
}

void TKepClient::SaveProxySettings() {
    if (!FProfile) return;
    TIniFile ini(SettingsFileName());
    FProxySettings.Save(ini);
}

void TKepClient::SendCommand(const TCommandFields& fields, std::span<const uint8_t> payload) {
    // Only stamps and queues the command; the caller does not wait for it to be sent.
    FTransport->QueueOutgoing(NewCommand(fields, payload, FClock));
}

}  // namespace kep
