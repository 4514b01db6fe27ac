// Logon and logout over an open connection, and the logon reply.
#include "engine/uKepClientEngine.h"
#include "engine/uKepTransport.h"

#include "protocol/uKepCodes.h"
#include "protocol/uKepRecords.h"
#include "engine/uKepTcpThread.h"
#include "engine/uTextWords.h"

namespace kep {

template <typename Done>
void TKepClient::WaitFor(Done done, int passMs, const char* timeoutText, bool timeoutInclusive) {
    const TDateTime start = FClock.Now();
    const TDateTime limit = SecondsSpan(kLogonWaitSeconds);
    // The error text is this wait's to fail with; the main timer takes it afterwards.
    const bool outerWait = FWaiting;
    FWaiting = true;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FWaiting, outerWait};
    while (!done()) {
        // Until the network thread has news (the reply, a confirmation, an error) or the
        // pass is up; then what came is dispatched and the window gets its turn.
        WaitForNews(passMs);
        HandleWaiting();
        if (OnWork) OnWork(this, 0, 0);
        if (done()) break;
        if (FTransport->StopRequested.Get()) {
            // A lost connection stops the network too: that is its failure, not a cancel.
            if (const auto tcp = Tcp(); tcp && tcp->PeerLost()) throw Exception(tcp->LostReason());
            throw Exception("User cancel");
        }
        // Left in place: the main timer logs it.
        if (const std::string error = FTransport->ErrorText.Get(); !error.empty())
            throw Exception(error);
        const TDateTime waited = FClock.Now() - start;
        if (timeoutInclusive ? waited >= limit : waited > limit) throw Exception(timeoutText);
    }
}

void TKepClient::Logon(const std::string& userName, const std::string& password,
                       uint8_t accountKind) {
    if (!IsConnected()) return;
    SaveIgnoreListOrReport();
    if (FLoggedOn) Logout();
    FTransport->ClearIncoming();
    FTransport->ClearOutgoing();

    TLogonRequest request;
    request.AccountKind = accountKind;
    request.UserName = userName;
    request.Password = password;
    TCommandFields f;
    f.Code = csLogon;
    FTransport->QueueOutgoing(NewCommand(f, request.Encode(), FClock));

    WaitFor([this] { return FLoggedOn; }, 10, "Logon reply timeout", true);
    LoadIgnoreList();
    LoadBuddyList();
}

void TKepClient::ConnectAndLogon(const std::string& userName, const std::string& password,
                                 uint8_t accountKind, const TWorkHandler& work) {
    Disconnect();
    // What the close set going (the peer's answer, the thread's end) runs before the rest.
    if (work) work(this, 0, 0);
    StopNetwork();
    Disconnect();
    // The old thread's last pass ends before the new connection starts, so nothing it
    // still finds wrong with the old one can end this logon (Connect logs what it left).
    if (FNetworkThread && FNetworkThread->Terminated()) FNetworkThread.reset();
    OnWork = work;
    Connect();
    StartNetwork();
    Logon(TrimBlanks(userName), TrimBlanks(password), accountKind);
}

void TKepClient::Logout() {
    if (!IsConnected() || !FLoggedOn) return;
    SaveIgnoreListOrReport();
    TCommandFields f;
    f.Code = csLogout;
    auto command = NewCommand(f, {}, FClock);
    const TDateTime stamp = command->Stamp();
    FTransport->QueueOutgoing(std::move(command));
    WaitFor([this, stamp] { return FTransport->LastConfirmedStamp.Get() == stamp; }, 50,
            "Logout reply timeout", false);
    FLoggedOn = false;
}

void TKepClient::HandleLogonReply(const TKepCommand& command) {
    // Only the whole code byte 2 is a logon reply.
    if (!command.HasCode(scLogonReply)) return;
    const TLogonReplyRecord reply = TLogonReplyRecord::Decode(command.PayloadBytes());
    FLoggedOn = true;
    FUserInfo.ReadLogonReply(reply);
    FServerTimeBias = reply.ServerTimeBias;
    FStaffMessage = reply.StaffMessage;
    // Raised before FNeverLoggedOn is cleared, so during the very first logon the handler still
    // finds that flag as it was.
    if (OnLogon) OnLogon(this);
    FNeverLoggedOn = false;
}

}  // namespace kep
