#pragma once
// TKepClient, the one non-visual engine object of the program. This file holds its
// transport half: the connection, the two command queues between the network thread and
// the GUI thread, the error channel and the main timer that dispatches received commands.
#include "platform/uClock.h"
#include "platform/uLocked.h"
#include "platform/uTcpClient.h"
#include "protocol/uKEPCommand.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kep {

class TKepTcpThread;

class TKepClient : public QObject {
    Q_OBJECT

public:
    static constexpr int kMainTimerInterval = 61;  // ms

    explicit TKepClient(TClock& clock = SystemClock(), QObject* parent = nullptr);
    ~TKepClient() override;

    // Events: single subscriber each; a window that borrows one saves and restores it.
    std::function<void(TKepClient*)> OnConnected;
    std::function<void(TKepClient*)> OnDisconnected;
    // (sender or null, work mode, work count): lets the user interface process its
    // messages while a blocking operation waits.
    std::function<void(TKepClient*, int, int64_t)> OnWork;

    // Reads "TCP_PARAMS" from the settings file.
    void LoadSettings(const std::string& iniFileName);

    // Connection.
    void Connect(const std::string& host = std::string());
    void Disconnect();
    void StartNetwork();
    void StopNetwork();
    void SetStopRequested(bool value) { StopRequested.Set(value); }
    bool IsConnected() const;

    // Queues; each owns its commands.
    void QueueOutgoing(std::unique_ptr<TKepCommand> command);
    void QueueIncoming(std::unique_ptr<TKepCommand> command);
    std::unique_ptr<TKepCommand> PullOutgoing();
    std::unique_ptr<TKepCommand> PullIncoming();
    void ClearOutgoing();
    void ClearIncoming();
    std::size_t OutgoingCount() const { return FOutgoingQueue.Count(); }
    std::size_t IncomingCount() const { return FIncomingQueue.Count(); }
    // A command with this whole code byte is waiting to be sent.
    bool IsQueued(uint8_t code) const;

    // Network thread only.
    std::unique_ptr<TKepCommand> ReadCommand(int timeoutMs);
    void WriteCommand(TKepCommand& command);

    void AddErrorLine(const std::string& text);
    std::vector<std::string> ErrorLog() const { return FErrorLog.Snapshot(); }

    // One tick of the main timer (normally called by tmMain).
    void tmMainTimer();

    // Handlers of the TCP client's events.
    void tcpConnected();
    void tcpDisconnected();
    void tcpStatus(TTcpStatus status, const std::string& text);

    // Shared with the network thread, each under its own lock.
    TLockedString ErrorText;
    TLockedBoolean StopRequested{false};
    TLockedDateTime LastConfirmedStamp{0.0};

    TDateTime ConnectedAt() const { return FConnectedAt; }
    TDateTime DisconnectedAt() const { return FDisconnectedAt; }
    int ReadTimeout() const { return FReadTimeout; }
    int ConnectTimeout() const { return FConnectTimeout; }
    bool LoggedOn() const { return FLoggedOn; }

    // Where Connect goes when given no host.
    std::string ServerHost = "localhost";
    int ServerPort = 0;

    TKepTcpThread* NetworkThread() const { return FNetworkThread.get(); }
    QTimer& tmMain() { return FMainTimer; }
    TClock& Clock() const { return FClock; }
    // The current TCP client, kept alive for the caller even if Connect replaces it.
    std::shared_ptr<TTcpClient> Tcp() const;

protected:
    // Handles one received command on the GUI thread.
    virtual void Dispatch(TKepCommand& command);
    // Leaves the room the user is in, as of the given time.
    void LeaveCurrentRoom(TDateTime when);
    bool FLoggedOn = false;

private:
    friend class TKepTcpThread;

    // OnDisconnected once per connection, whichever path notices the loss first.
    void RaiseDisconnected();

    TClock& FClock;
    QTimer FMainTimer;

    mutable std::mutex FTcpLock;  // guards FTcp and FTcpGeneration only
    std::shared_ptr<TTcpClient> FTcp;
    uint64_t FTcpGeneration = 0;

    std::unique_ptr<TKepTcpThread> FNetworkThread;
    TLockedList<std::unique_ptr<TKepCommand>> FIncomingQueue;
    TLockedList<std::unique_ptr<TKepCommand>> FOutgoingQueue;
    TLockedList<std::string> FErrorLog;

    // Network thread only.
    TReceiveBuffer FReceiveBuffer;
    TKepCommand FParseCommand;

    TDateTime FConnectedAt = 0;
    TDateTime FDisconnectedAt = 0;
    bool FDisconnectRaised = true;
    int FReadTimeout = -1;
    int FConnectTimeout = 0;
};

} // namespace kep
