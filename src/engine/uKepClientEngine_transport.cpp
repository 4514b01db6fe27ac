// The connection, the queues and the main timer of TKepClient.
#include "engine/uKepClientEngine.h"

#include "engine/uKepTcpThread.h"
#include "protocol/uKepCodes.h"

#include <QMetaObject>

namespace kep {

std::shared_ptr<TTcpClient> TKepClient::Tcp() const {
    std::lock_guard<std::mutex> g(FTcpLock);
    return FTcp;
}

void TKepClient::Connect(const std::string& host) {
    if (IsConnected()) Tcp()->Disconnect(true);
    // An error of the old connection must not end the new one's logon: it goes to the log.
    if (const std::string stale = ErrorText.Exchange(std::string()); !stale.empty())
        AddErrorLine(stale);

    auto tcp = std::make_shared<TTcpClient>();
    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(FTcpLock);
        generation = ++FTcpGeneration;
    }
    tcp->OnConnected = [this] { tcpConnected(); };
    tcp->OnDisconnected = [this] { tcpDisconnected(); };
    tcp->OnStatus = [this](TTcpStatus status, const std::string& text) { tcpStatus(status, text); };
    // Found on the network thread; handled on the GUI thread, and only while this client
    // is still the current one. Dropped with the engine if it goes first.
    tcp->OnPeerLost = [this, generation] {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                bool current;
                {
                    std::lock_guard<std::mutex> g(FTcpLock);
                    current = generation == FTcpGeneration && FTcp;
                }
                if (current) tcpDisconnected();
            },
            Qt::QueuedConnection);
    };
    tcp->Host = host.empty() ? ServerHost : host;
    tcp->Port = static_cast<uint16_t>(ServerPort);
    tcp->ReadTimeout = FReadTimeout;
    tcp->ConnectTimeout = FConnectTimeout;
    {
        std::lock_guard<std::mutex> g(FTcpLock);
        FTcp = tcp;
    }
    if (OnWork) OnWork(nullptr, 0, 0);
    tcp->Connect();
}

void TKepClient::Disconnect() {
    SaveIgnoreListOrReport();
    if (IsConnected()) Tcp()->Disconnect(true);
    if (FNetworkThread) {
        FNetworkThread->Terminate();
        FSendWake.Signal();
        FMainTimer.start();
    }
}

void TKepClient::StartNetwork() {
    StopRequested.Set(false);
    if (FNetworkThread && FNetworkThread->Terminated()) FNetworkThread.reset();
    if (!FNetworkThread) {
        FNetworkThread = std::make_unique<TKepTcpThread>(*this, FClock);
        FNetworkThread->Start();
    }
    FMainTimer.start();
}

void TKepClient::StopNetwork() {
    StopRequested.Set(true);
    if (FNetworkThread) FNetworkThread->Terminate();
    FSendWake.Signal();  // out of its read wait at once
}

bool TKepClient::IsConnected() const {
    try {
        auto tcp = Tcp();
        return tcp && tcp->Connected();
    } catch (...) {
        return false;
    }
}

void TKepClient::QueueOutgoing(std::unique_ptr<TKepCommand> command) {
    FOutgoingQueue.Add(std::move(command));
    FSendWake.Signal();  // the network thread sends it now, not after its read wait
}

void TKepClient::QueueIncoming(std::unique_ptr<TKepCommand> command) {
    if (FIncomingQueue.Add(std::move(command))) {
        AnnounceNews();
        return;
    }
    throw ETcpError(std::string(kIncomingOverflowText) + " (more than " +
                    std::to_string(FIncomingQueue.MaxCount()) + " commands or " +
                    std::to_string(FIncomingQueue.MaxBytes()) +
                    " bytes waiting); the connection is closed.");
}

std::unique_ptr<TKepCommand> TKepClient::PullOutgoing() {
    auto item = FOutgoingQueue.PullFirst();
    return item ? std::move(*item) : nullptr;
}

std::unique_ptr<TKepCommand> TKepClient::PullIncoming() { return FIncomingQueue.PullFirst(); }

void TKepClient::ClearOutgoing() { FOutgoingQueue.Clear(); }
void TKepClient::ClearIncoming() { FIncomingQueue.Clear(); }

bool TKepClient::IsQueued(uint8_t code) const {
    return FOutgoingQueue.Any([code](const std::unique_ptr<TKepCommand>& c) { return c->HasCode(code); });
}

std::unique_ptr<TKepCommand> TKepClient::ReadCommand(int timeoutMs) {
    std::shared_ptr<TTcpClient> tcp;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(FTcpLock);
        tcp = FTcp;
        generation = FTcpGeneration;
    }
    if (generation != FReceiveGeneration) {
        // A new connection: half a command left from the old one must not start its stream.
        FReceiveBuffer = TReceiveBuffer();
        FParseCommand.Reset();
        FReceiveGeneration = generation;
    }
    bool parsed = FParseCommand.ReadFromStream(FReceiveBuffer);
    if (!parsed) {
        if (!tcp) throw ETcpError("Not connected.");
        if (tcp->Readable(timeoutMs, FSendWake.Fd())) {
            // One byte, then whatever else the socket layer already holds.
            tcp->ReadAvailable(FReceiveBuffer.Storage(), 1 + tcp->BufferedCount());
            parsed = FParseCommand.ReadFromStream(FReceiveBuffer);
        }
    }
    std::unique_ptr<TKepCommand> result;
    if (parsed) {
        result = std::make_unique<TKepCommand>();
        result->TakeOver(FParseCommand);  // the payload moves, it is not copied again
    }
    FReceiveBuffer.CompactIfDrained();
    return result;
}

void TKepClient::WriteCommand(TKepCommand& command) {
    auto tcp = Tcp();
    if (!tcp) throw ETcpError("Not connected.");
    command.SendTo(*tcp);
}

void TKepClient::AddErrorLine(const std::string& text) {
    FErrorLog.Add("[E] " + DateTimeToText(FClock.Now()) + ": " + text);
}

void TKepClient::tmMainTimer() {
    FMainTimer.stop();

    if (FNetworkThread && FNetworkThread->Terminated()) {
        if (!FNetworkThread->IsCurrentThread()) FNetworkThread.reset();
        return;
    }
    HandleWaiting();
    FMainTimer.start();
}

// A write to a descriptor the GUI thread's event loop watches (and a waiting logon polls):
// nothing else crosses between the threads.
void TKepClient::AnnounceNews() { FNewsWake.Signal(); }

void TKepClient::NewsArrived() {
    FNewsWake.Take();
    HandleWaiting();
}

void TKepClient::PostHandleWaiting() {
    if (FHandlePosted) return;
    FHandlePosted = true;
    // Dropped with the engine if it goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FHandlePosted = false;
            HandleWaiting();
        },
        Qt::QueuedConnection);
}

void TKepClient::WaitForNews(int ms) { FClock.SleepUnless(FNewsWake, ms); }

void TKepClient::HandleWaiting() {
    // A handler that lets window messages run must not find the dispatcher entered again;
    // the outer turn goes on with what is waiting.
    if (FHandling) return;
    FHandling = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FHandling};

    try {
        // A waiting logon or logout fails with the text; it is taken once the wait is over.
        const std::string text = FWaiting ? std::string() : ErrorText.Exchange(std::string());
        if (!text.empty()) {
            AddErrorLine(text);
            if (text.starts_with(kIncomingOverflowText)) {
                // Said where the user looks, then the connection goes with what it left.
                ParserLine(mkError, "[E] " + text);
                ClearIncoming();
                // A reset, so the kernel drops what the flood still holds at once.
                if (auto tcp = Tcp()) tcp->Disconnect(false);
                tcpDisconnected();
            } else if (text.find("Connection reset by peer") != std::string::npos) {
                LeaveCurrentRoom(FClock.Now());
                RaiseDisconnected();
            }
        }
    } catch (...) {
    }

    // At least one command; more while the turn's budget lasts.
    const TDateTime start = FClock.Now();
    do {
        try {
            if (auto command = PullIncoming()) Dispatch(*command);
        } catch (...) {
        }
    } while (IncomingCount() > 0 && FClock.Now() - start < MillisecondsSpan(kDispatchBudgetMs));
    if (IncomingCount() > 0) PostHandleWaiting();
}

void TKepClient::tcpConnected() {
    FConnectedAt = FClock.Now();
    FDisconnectRaised = false;
    if (OnConnected) OnConnected(this);
}

void TKepClient::tcpDisconnected() {
    FDisconnectedAt = FClock.Now();
    if (auto tcp = Tcp()) tcp->Disconnect(true);
    FLoggedOn = false;
    StopNetwork();
    LeaveCurrentRoom(FClock.Now());
    RaiseDisconnected();
}

void TKepClient::tcpStatus(TTcpStatus status, const std::string& /*text*/) {
    if (status != TTcpStatus::Disconnected) return;
    Disconnect();
    FLoggedOn = false;
    StopNetwork();
    LeaveCurrentRoom(FClock.Now());
    RaiseDisconnected();
}

void TKepClient::RaiseDisconnected() {
    if (FDisconnectRaised) return;
    FDisconnectRaised = true;
    if (OnDisconnected) OnDisconnected(this);
}

} // namespace kep
