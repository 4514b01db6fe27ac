#pragma once
// TKepClient, the one non-visual engine object of the program: the connection and its
// network thread, logon, the dispatcher and the model it keeps (lobby, current room, the
// user's own record), the chat language and the ignore and buddy lists. Windows subscribe
// to its events, read its accessors and act through its operations; they never see a
// command.
#include "engine/uKepUserInfo.h"
#include "engine/uKepClientRoom.h"
#include "engine/uKepEvent.h"
#include "engine/uKepHttpDownloads.h"
#include "engine/uKepMessage.h"
#include "engine/uKepNameList.h"
#include "engine/uKepProxySettings.h"
#include "platform/uClock.h"
#include "platform/uHttpClient.h"
#include "platform/uImages.h"
#include "platform/uTcpClient.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace kep {

class TKepCommand;
class TKepTcpThread;
class TKepTransport;
class TUserProfile;
struct TCommandFields;
struct TWhereIsReply;
struct TUserIpReply;

class TKepClient : public QObject {
    Q_OBJECT

public:
    static constexpr int kMainTimerInterval = 61;  // ms
    static constexpr int kLogonWaitSeconds = 20;
    // Received commands are handled as soon as the network thread announces them, as many
    // as fit in this much time per turn of the event loop (at least one); the rest at the
    // next turn, so painting and input go on between. The main timer is the fallback.
    static constexpr double kDispatchBudgetMs = 4;

    // The settings store gives the folder of the per-user files and the chat's time flag;
    // without one nothing is read or written there.
    explicit TKepClient(TUserProfile* profile = nullptr, TClock& clock = SystemClock(),
                        QObject* parent = nullptr);
    ~TKepClient() override;

    // ---- Events: single subscriber each, taken through owned subscriptions (Subscribe);
    // the previous handler is back when the subscription goes.
    using TEvent = TKepEvent<void(TKepClient*)>;
    using TRoomEvent = TKepEvent<void(TKepClient*, int32_t roomId, TDateTime time)>;
    using TGameEvent = TKepEvent<void(TKepClient*, int32_t roomId, int32_t gameNumber)>;
    using TWorkEvent = TKepEvent<void(TKepClient*, int, int64_t)>;

    TEvent OnConnected;
    TEvent OnDisconnected;
    // (sender or null, work mode, work count): lets the user interface process its
    // messages while a blocking operation waits.
    TWorkEvent OnWork;
    // The engine's own HTTP client (the photo upload): a transfer begins (work mode,
    // expected count) and ends (work mode).
    TWorkEvent OnHttpWorkBegin;
    TKepEvent<void(TKepClient*, int)> OnHttpWorkEnd;

    TEvent OnLogon;
    TEvent OnRoomsList;
    TEvent OnProfileUpdated;
    TEvent OnSignal4;
    TEvent OnSignal26;
    TKepEvent<void(TKepClient*, const std::string&)> OnServerText;

    TRoomEvent OnRoomEntered;
    TRoomEvent OnRoomLeft;
    TRoomEvent OnRoomUsersChanged;
    TRoomEvent OnRoomUsersList;
    TRoomEvent OnRoomStateChanged;
    TRoomEvent OnVotingCaptions;
    TRoomEvent OnResultCaptions;
    TRoomEvent OnRoundResult;
    TGameEvent OnCaptionAccepted;
    TGameEvent OnCaptionRetracted;
    TKepEvent<void(TKepClient*, int32_t roomId, int32_t gameNumber, int32_t captionIndex,
                   bool accepted)>
        OnVoteResult;

    // (kind byte as received, room id or -1, from, text, stored message or null)
    TKepEvent<void(TKepClient*, uint8_t, int32_t, const std::string&, const std::string&,
                   TKepMessage*)>
        OnChatMessage;
    // The decoded reply, valid during the call. A whois only when this engine asked for it
    // within the last minute and it reads as a whole profile record.
    TKepEvent<void(TKepClient*, const TProfileRecord&)> OnWhoisReply;
    TKepEvent<void(TKepClient*, const TWhereIsReply&)> OnWhereIsReply;
    TKepEvent<void(TKepClient*, const TUserIpReply&)> OnUserIpReply;
    TEvent OnBye;
    TEvent OnClearChat;

    // ---- Settings.
    // At start-up: the settings file of the store (created with its defaults when missing),
    // its "TCP_PARAMS", then the proxy settings.
    void LoadSettings();
    // The "TCP_PARAMS" of a given file (no default file is made).
    void LoadSettings(const std::string& iniFileName);
    // kep.ini in the store folder, or empty without a settings store.
    std::string SettingsFileName() const;

    // ---- Connection.
    void Connect(const std::string& host = std::string());
    void Disconnect();
    void StartNetwork();
    void StopNetwork();
    // Cancel and Exit: also end a server discovery that is waiting.
    void SetStopRequested(bool value);
    bool StopRequested() const;
    bool IsConnected() const;
    // What the network thread or the dispatcher found wrong, until the main timer takes it.
    std::string ErrorText() const;

    // The queues, the receive side and the flags shared with the network thread; for the
    // network thread and tests (its header is not for windows).
    TKepTransport& Transport() { return *FTransport; }

    void AddErrorLine(const std::string& text);
    std::vector<std::string> ErrorLog() const;

    // One tick of the main timer (normally called by tmMain).
    void tmMainTimer();
    // The error text and the received commands waiting, within kDispatchBudgetMs; what the
    // network thread's announcement runs on the GUI thread. Not re-entered from a handler.
    void HandleWaiting();

    // ---- Server discovery (blocking; calls OnWork while it waits).
    // Reads the server list named by the store's server_list_url; true when it had a line.
    // Fails within the HTTP time-outs, and with "User cancel" at SetStopRequested(true).
    bool DiscoverServer();
    // The time-outs of every HTTP request of the engine from now on: the downloads (the
    // server list among them) and the photo upload. kep.ini's [TCP_PARAMS]
    // http_connect_timeout and http_timeout (ms) and http_low_speed_time (s) set them too.
    void SetHttpTimeouts(const THttpTimeouts& timeouts);
    THttpTimeouts HttpTimeouts() const { return FDownloads.Timeouts(); }
    double ClientVersion() const { return FClientVersion; }
    double ServerVersion() const { return FServerVersion; }

    // ---- HTTP downloads, each on a worker of its own; handles are polled and released.
    static std::string EncodeAddress(const std::string& text) {
        return TKepHttpDownloads::EncodeAddress(text);
    }
    TKepHttpDownload StartHttpDownload(const std::string& url, bool asBitmap, int tries) {
        return FDownloads.StartHttpDownload(url, asBitmap, tries);
    }
    bool HttpDownloadDone(TKepHttpDownload h) const { return FDownloads.HttpDownloadDone(h); }
    std::string HttpDownloadError(TKepHttpDownload h) const {
        return FDownloads.HttpDownloadError(h);
    }
    const std::vector<uint8_t>* HttpDownloadStream(TKepHttpDownload h) const {
        return FDownloads.HttpDownloadStream(h);
    }
    void ReleaseHttpDownload(TKepHttpDownload h) { FDownloads.ReleaseHttpDownload(h); }
    void FreeHttpDownloads() { FDownloads.FreeHttpDownloads(); }
    // The current room's picture as a bitmap download, or null in no room.
    TKepHttpDownload LoadRoomPicture(int tries);
    // Scales, stores and posts a new photo; the reply text (or the failure's message).
    std::string UploadPhoto(const TBitmap32& graphic, const std::string& password);

    // ---- Proxy settings of every download, kept in kep.ini.
    const TKepProxySettings& ProxySettings() const { return FProxySettings; }
    void SetProxySettings(const TKepProxySettings& settings) { FProxySettings = settings; }
    void SaveProxySettings();
    void ApplyProxySettings(THttpClient& client) const { FProxySettings.Apply(client); }

    // ---- Logon and logout (blocking; they call OnWork while they wait).
    void Logon(const std::string& userName, const std::string& password, uint8_t accountKind);
    void Logout();
    // The logon sequence every front end runs: drop the connection, let pending events run
    // (through work), stop the network, drop it again, make work the OnWork handler (under
    // any subscription), connect to the discovered server, start the network and log on
    // with the trimmed name and password. Failures raise Exception with the engine's own text.
    using TWorkHandler = std::function<void(TKepClient*, int, int64_t)>;
    void ConnectAndLogon(const std::string& userName, const std::string& password,
                         uint8_t accountKind, const TWorkHandler& work);
    bool LoggedOn() const { return FLoggedOn; }
    bool NeverLoggedOn() const { return FNeverLoggedOn; }
    const std::string& StaffMessage() const { return FStaffMessage; }
    int32_t ServerTimeBias() const { return FServerTimeBias; }
    int32_t LocalTimeBias() const { return FLocalTimeBias; }

    // Where Connect goes when given no host.
    const std::string& ServerHost() const { return FServerHost; }
    int ServerPort() const { return FServerPort; }
    void SetServerHost(const std::string& host) { FServerHost = host; }
    void SetServerPort(int port) { FServerPort = port; }

    // ---- Lobby and the user's own record.
    virtual void Dispatch(TKepCommand& command);
    std::size_t RoomCount() const { return FRooms.size(); }
    const TKepClientRoom* RoomAt(std::size_t index) const;
    const TKepClientRoom* FindRoom(int32_t id) const;
    const TKepClientRoom& LobbyRoom() const { return *FLobbyRoom; }
    TKepClientRoom* CurrentRoom() const { return FCurrentRoom.get(); }
    int32_t CurrentRoomId() const { return FCurrentRoom ? FCurrentRoom->Id() : -1; }
    bool IsCurrentRoom(int32_t id) const { return id == CurrentRoomId(); }
    const TKEPUserInfo& UserInfo() const { return FUserInfo; }
    void RequestRooms();
    int32_t OwnUserId() const { return FUserInfo.UserId; }
    std::string OwnUserName() const;
    std::string OwnRankName() const;
    uint8_t OwnAccountType() const;
    std::string OwnPhotoAddress() const;

    // ---- Rooms and the game.
    void JoinRoom(int32_t roomId);
    void LeaveRoom(int32_t roomId = -1);
    void LeaveCurrentRoom(TDateTime when);
    void RequestRoomUsers(int32_t roomId);
    void SendCaption(const std::string& text, double typingMilliseconds);
    void RetractCaption();
    void Vote(int32_t captionIndex);
    void SubmitProfile(const TProfileSubmission& profile);

    // ---- Chat and the slash-command language.
    void ParseChatLine(const std::string& line, int32_t roomId);
    void SendChatMessage(uint8_t kind, const std::string& text, int32_t roomId,
                         const std::string& recipient);
    void RequestWhois(const std::string& userName);
    void RequestWhereIs(const std::string& userName);
    void RequestUserIp(const std::string& userName);
    void KickUser(const std::string& userName);
    void BanUser(const std::string& userName);
    void RoomBanUser(const std::string& userName);
    void RoomUnbanUser(const std::string& userName);
    void ControlServer(const std::string& message, int32_t delay, uint8_t kind);
    void RequestUptime();
    void BootAll();
    void SetAway();
    void SetBack();
    // Takes a user name and sends nothing: the service has no report request.
    void ReportUser(const std::string& userName);
    void ClearChat();
    void ShowInfoLine(const std::string& text, const std::string& from);
    std::string FormatChatLine(const TKepMessage& message) const;
    const std::string& LastPrivatePartner() const { return FLastPrivatePartner; }

    void AddHistoryLine(const std::string& line);
    std::string HistoryPrevious();
    std::string HistoryNext();

    // ---- Ignore and buddy lists.
    void LoadIgnoreList();
    void SaveIgnoreList();
    // SaveIgnoreList where a failure must not stop what comes next (a logon, a logout, a
    // disconnect): the failure goes to the error log and the chat as an error line.
    void SaveIgnoreListOrReport();
    bool AddIgnore(const std::string& name, std::string& answer);
    bool RemoveIgnore(const std::string& name, std::string& answer);
    bool IsIgnored(const std::string& name) const;
    void LoadBuddyList(const std::string& userName = std::string());
    void SaveBuddyList();
    bool AddBuddy(const std::string& name, std::string& answer);
    bool RemoveBuddy(const std::string& name, std::string& answer);
    bool IsBuddy(const std::string& name) const;
    const std::vector<std::string>& IgnoreList() const { return FIgnore.Names(); }
    const std::vector<std::string>& BuddyList() const { return FBuddies.Names(); }

    TDateTime ConnectedAt() const { return FConnectedAt; }
    TDateTime DisconnectedAt() const { return FDisconnectedAt; }
    int ReadTimeout() const { return FReadTimeout; }
    int ConnectTimeout() const { return FConnectTimeout; }

    TKepTcpThread* NetworkThread() const { return FNetworkThread.get(); }
    QTimer& tmMain() { return FMainTimer; }
    TClock& Clock() const { return FClock; }
    TUserProfile* Profile() const { return FProfile; }

private:
    // Handlers of the TCP client's events.
    void tcpConnected();
    void tcpDisconnected();
    void tcpStatus(TTcpStatus status, const std::string& text);
    // The current TCP client, kept alive for the caller even if Connect replaces it.
    std::shared_ptr<TTcpClient> Tcp() const;

    // The network thread's news (a command, a confirmation, an error) on the GUI thread's
    // event loop.
    void NewsArrived();
    // Another turn of HandleWaiting at the next turn of the event loop (GUI thread).
    void PostHandleWaiting();
    // The GUI thread's wait in the blocking operations: until news or ms, on the clock.
    void WaitForNews(int ms);

    void LoadTcpParams(const TIniSnapshot& ini);

    // The common way out for every sender: stamp (distinct without waiting) and queue.
    void SendCommand(const TCommandFields& fields, std::span<const uint8_t> payload = {});
    void SendNameRequest(uint8_t code, const std::string& userName);
    void SendHeaderOnly(uint8_t code, uint8_t sub, int32_t roomId);

    // OnDisconnected once per connection, whichever path notices the loss first.
    void RaiseDisconnected();

    void HandleLogonReply(const TKepCommand& command);
    void HandleError(const TKepCommand& command);
    void HandleRoomsList(const TKepCommand& command);
    void HandleRoomCommand(const TKepCommand& command);
    void HandleChatMessage(const TKepCommand& command);
    void HandleWhereIsReply(const TKepCommand& command);
    void HandleUserIpReply(const TKepCommand& command);
    void HandleWhoisReply(const TKepCommand& command);
    // A line of the parser's own (kind 5 or 6) for the pane.
    void ParserLine(uint8_t kind, const std::string& text);
    void RunChatCommand(const std::string& word, std::string rest, int32_t roomId);
    void RaiseChat(uint8_t kind, int32_t roomId, const std::string& from, const std::string& text,
                   TKepMessage* message);
    // Blocks, calling OnWork every pass, until done() or a failure; see Logon.
    template <typename Done>
    void WaitFor(Done done, int passMs, const char* timeoutText, bool timeoutInclusive);

    std::string ListFileName(const char* file) const;
    bool NameGuardStops(const std::string& userName) const;

    TUserProfile* FProfile;
    TClock& FClock;
    QTimer FMainTimer;

    std::unique_ptr<TKepTransport> FTransport;  // outlives the network thread
    std::unique_ptr<TKepTcpThread> FNetworkThread;
    QSocketNotifier* FNewsNotifier = nullptr;  // on the news wake, when there is an event loop
    bool FHandlePosted = false;
    bool FHandling = false;
    bool FWaiting = false;  // a blocking logon or logout waits
    std::string FListSaveError;  // the last failure of SaveIgnoreListOrReport, told once
    struct TWhoisAsked {
        std::string Name;
        TDateTime At;
    };
    std::vector<TWhoisAsked> FWhoisAsked;  // answered or a minute old: gone

    TDateTime FConnectedAt = 0;
    TDateTime FDisconnectedAt = 0;
    bool FDisconnectRaised = true;
    int FReadTimeout = -1;
    int FConnectTimeout = 0;

    double FClientVersion = 0;
    double FServerVersion = 0;
    std::string FServerHost = "localhost";
    int FServerPort = 0;
    TKepProxySettings FProxySettings;
    TKepHttpDownloads FDownloads{FProxySettings};
    // The photo upload's own client, made at the first upload: the HTTP library's start
    // (TLS and all) need not delay the program's.
    std::unique_ptr<THttpClient> FHttp;
    THttpClient& UploadClient();
    bool FDiscoveryCancelled = false;

    bool FLoggedOn = false;
    bool FNeverLoggedOn = true;
    std::string FStaffMessage;
    int32_t FServerTimeBias = 0;
    int32_t FLocalTimeBias;

    std::vector<std::unique_ptr<TKepClientRoom>> FRooms;
    std::unique_ptr<TKepClientRoom> FLobbyRoom;
    std::unique_ptr<TKepClientRoom> FCurrentRoom;
    TKEPUserInfo FUserInfo;

    std::string FLastPrivatePartner;
    mutable std::mutex FHistoryLock;  // guards the typed-line history only
    std::vector<std::string> FTypedLines;
    int FTypedLinesCursor = -1;

    // Ignored users in kep.ini, buddies in buddies.ini, each with its own answers.
    static TKepNameList NewIgnoreList();
    static TKepNameList NewBuddyList();
    TKepNameList FIgnore = NewIgnoreList();
    TKepNameList FBuddies = NewBuddyList();
};

}  // namespace kep
