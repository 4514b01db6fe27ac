/*
 * Runs the network loop: Execute repeats Pass until termination, and a pass first sends, then
 * receives. A sent command stays in FPending until a confirmation with its stamp arrives or its
 * resends run out. FPending and FLastPass have no lock and belong to the thread that runs Pass;
 * what other threads share goes through the transport. An exception in either phase becomes the
 * transport's error text, and while that text is set, passes only pause.
 */
#include "engine/uKepTcpThread.h"

#include "engine/uKepTransport.h"
#include "platform/uThreadName.h"
#include "protocol/uKepCodes.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace kep {

namespace {

std::string ErrorMessage(const std::exception& e) { return e.what(); }

}  // namespace

TKepTcpThread::TKepTcpThread(TKepTransport& transport, TClock& clock)
    : FTransport(transport), FClock(clock), FLastPass(clock.Now()) {}

TKepTcpThread::~TKepTcpThread() {
    // Terminate only sets a flag and does not wake the read, so the join lasts until the pass
    // under way has ended.
    Terminate();
    if (FThread.joinable()) FThread.join();
}

void TKepTcpThread::Start() {
    FThread = std::thread([this] { Execute(); });
}

bool TKepTcpThread::IsCurrentThread() const {
    return FThread.joinable() && FThread.get_id() == std::this_thread::get_id();
}

void TKepTcpThread::Execute() {
    SetCurrentThreadName(kName);
    // Time between construction and the thread's start must not count as elapsed in the first
    // pass.
    FLastPass = FClock.Now();
    while (!Terminated()) Pass();
    FPending.clear();
}

void TKepTcpThread::Pass() {
    const TDateTime now = FClock.Now();
    const TDateTime elapsed = now - FLastPass;
    FLastPass = now;

    // Taken before the queue is looked at: a command queued from now on wakes the read.
    FTransport.SendWake().Take();
    const std::string errorText = FTransport.ErrorText.Get();
    const bool stop = FTransport.StopRequested.Get();
    if (!Terminated() && errorText.empty() && !stop) {
        try {
            SendPhase(elapsed);
        } catch (const std::exception& e) {
            FTransport.ErrorText.Set(ErrorMessage(e));
            FTransport.AnnounceNews();
        }
        // A separate try, so a failed send does not keep this pass from reading. If both fail, the
        // later error text replaces the first.
        try {
            ReceivePhase();
        } catch (const std::exception& e) {
            FTransport.ErrorText.Set(ErrorMessage(e));
            FTransport.AnnounceNews();
        }
    }
    // errorText is the copy from the start of the pass, so an error raised in this pass pauses
    // from the next one; a stop request is read afresh and pauses at once.
    if (!errorText.empty() || FTransport.StopRequested.Get()) Pause(kPauseMs);
}

void TKepTcpThread::SendPhase(TDateTime elapsed) {
    // Newest first, as confirmations are searched.
    for (std::size_t i = FPending.size(); i-- > 0;) {
        TPending& entry = FPending[i];
        entry.Remaining -= elapsed;
        if (entry.Remaining > 0) continue;
        entry.Remaining = SecondsSpan(kResendSeconds);
        // Starting from 10, the command is written again after about 7, 14 and so on to 70
        // seconds; at about 77 the count falls to -1 and the command is given up.
        if (--entry.ResendsLeft < 0) {
            char line[64];
            std::snprintf(line, sizeof line, "no confirmation on cmd:[%d]",
                          entry.Command->CodeValue());
            FTransport.AddErrorLine(line);
            // Walking backwards makes this erase harmless to the loop: only entries already
            // visited shift down.
            FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        FTransport.WriteCommand(*entry.Command);
    }

    if (auto command = FTransport.PullOutgoing()) {
        // Stored before it is written, so a command whose write throws is still pending and can be
        // resent.
        FPending.push_back({std::move(command), SecondsSpan(kResendSeconds), kMaxResends});
        FTransport.WriteCommand(*FPending.back().Command);
    }
}

void TKepTcpThread::ReceivePhase() {
    // More to send: a look at the socket only, and on to the next pass.
    const int wait = FTransport.OutgoingCount() > 0 ? 0 : kReadWaitMs;
    std::unique_ptr<TKepCommand> command = FTransport.ReadCommand(wait);
    if (!command) return;
    if (!command->HasCode(scConfirm)) {
        FTransport.QueueIncoming(std::move(command));
        return;
    }
    const TDateTime confirmed = command->ConfirmedStamp();
    for (std::size_t i = FPending.size(); i-- > 0;) {
        if (FPending[i].Command->Stamp() == confirmed) {
            // Set before the signal, so whoever wakes finds the new stamp. A confirmation that
            // matches no pending command, such as a second one after a resend, changes nothing.
            FTransport.LastConfirmedStamp.Set(confirmed);
            FTransport.NewsWake().Signal();  // a logout waits for this one
            FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

void TKepTcpThread::Pause(int ms) {
    // In slices, so a thread told to terminate is released without waiting the whole pause.
    constexpr int kSlice = 10;
    for (int waited = 0; waited < ms && !Terminated(); waited += kSlice)
        FClock.Sleep(std::min(kSlice, ms - waited));
}

}  // namespace kep
