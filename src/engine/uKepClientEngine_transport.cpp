// The connection, the network thread and the main timer of TKepClient.
#include "engine/uKepClientEngine.h"

#include "engine/uKepTcpThread.h"
#include "engine/uKepTransport.h"
#include "protocol/uKepCodes.h"

#include <QMetaObject>

namespace kep {

std::shared_ptr<TTcpClient> TKepClient::Tcp() const { return FTransport->Tcp(); }

void TKepClient::Connect(const std::string& host) {
    if (IsConnected()) Tcp()->Disconnect(true);
    // An error of the old connection must not end the new one's logon: it goes to the log.
    if (const std::string stale = FTransport->ErrorText.Exchange(std::string()); !stale.empty())
        AddErrorLine(stale);

    auto tcp = std::make_shared<TTcpClient>();
    const uint64_t generation = FTransport->NextGeneration();
    tcp->OnConnected = [this] { tcpConnected(); };
    tcp->OnDisconnected = [this] { tcpDisconnected(); };
    tcp->OnStatus = [this](TTcpStatus status, const std::string& text) { tcpStatus(status, text); };
    // Found on the network thread; handled on the GUI thread, and only while this client
    // is still the current one. Dropped with the engine if it goes first.
    tcp->OnPeerLost = [this, generation] {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (FTransport->IsCurrent(generation)) tcpDisconnected();
            },
            Qt::QueuedConnection);
    };
    tcp->Host = host.empty() ? FServerHost : host;
    tcp->Port = static_cast<uint16_t>(FServerPort);
    tcp->ReadTimeout = FReadTimeout;
    tcp->ConnectTimeout = FConnectTimeout;
    FTransport->SetTcp(tcp);
    if (OnWork) OnWork(nullptr, 0, 0);
    tcp->Connect();
}

void TKepClient::Disconnect() {
    SaveIgnoreListOrReport();
    if (IsConnected()) Tcp()->Disconnect(true);
    if (FNetworkThread) {
        FNetworkThread->Terminate();
        FTransport->SendWake().Signal();
        FMainTimer.start();
    }
}

void TKepClient::StartNetwork() {
    FTransport->StopRequested.Set(false);
    if (FNetworkThread && FNetworkThread->Terminated()) FNetworkThread.reset();
    if (!FNetworkThread) {
        FNetworkThread = std::make_unique<TKepTcpThread>(*FTransport, FClock);
        FNetworkThread->Start();
    }
    FMainTimer.start();
}

void TKepClient::StopNetwork() {
    FTransport->StopRequested.Set(true);
    if (FNetworkThread) FNetworkThread->Terminate();
    FTransport->SendWake().Signal();  // out of its read wait at once
}

bool TKepClient::IsConnected() const {
    try {
        auto tcp = Tcp();
        return tcp && tcp->Connected();
    } catch (...) {
        return false;
    }
}

void TKepClient::SetStopRequested(bool value) {
    FTransport->StopRequested.Set(value);
    if (value) FDiscoveryCancelled = true;
}

bool TKepClient::StopRequested() const { return FTransport->StopRequested.Get(); }
std::string TKepClient::ErrorText() const { return FTransport->ErrorText.Get(); }

void TKepClient::AddErrorLine(const std::string& text) { FTransport->AddErrorLine(text); }
std::vector<std::string> TKepClient::ErrorLog() const { return FTransport->ErrorLog(); }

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
void TKepClient::NewsArrived() {
    FTransport->NewsWake().Take();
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

void TKepClient::WaitForNews(int ms) { FClock.SleepUnless(FTransport->NewsWake(), ms); }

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
        const std::string text =
            FWaiting ? std::string() : FTransport->ErrorText.Exchange(std::string());
        if (!text.empty()) {
            AddErrorLine(text);
            if (text.starts_with(TKepTransport::kIncomingOverflowText)) {
                // Said where the user looks, then the connection goes with what it left.
                ParserLine(mkError, "[E] " + text);
                FTransport->ClearIncoming();
                // A reset, so the kernel drops what the flood still holds at once.
                if (auto tcp = Tcp()) tcp->Disconnect(false);
                tcpDisconnected();
            } else if (text.find("Connection reset by peer") != std::string::npos) {
                LeaveCurrentRoom(FClock.Now());
                RaiseDisconnected();
            }
        }
    } catch (...) {}

    // At least one command; more while the turn's budget lasts.
    const TDateTime start = FClock.Now();
    do {
        try {
            if (auto command = FTransport->PullIncoming()) Dispatch(*command);
        } catch (...) {}
    } while (FTransport->IncomingCount() > 0 &&
             FClock.Now() - start < MillisecondsSpan(kDispatchBudgetMs));
    if (FTransport->IncomingCount() > 0) PostHandleWaiting();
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

}  // namespace kep
