// The engine's events, each forwarded to the view it concerns; the lost connection; the
// close sequence and the destruction.
#include "ui/main/umain.h"

#include "engine/uKepClientEngine.h"
#include "protocol/uKepRecords.h"
#include "sound/USounds.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/main/uAttention.h"
#include "ui/main/uWizardHost.h"
#include "ui/room/uRoomView.h"
#include "ui/uGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

namespace kep::ui {

// Connects the engine's callback slots to the lobby, room, chat and users views and takes the
// handlers out again when the session ends. Profile replies wait instead in a queue guarded by
// FProfileLock. A lost connection, the close and the destruction may come one after another; each
// asks for the slots to be emptied, and FSubscribed turns the repeats into no-ops. FReturnToLogon,
// set when the connection is lost outside the logon page, decides in FormClose between showing the
// wizard again and closing it.
void TFormMain::SubscribeEngine() {
    TKepClient& e = FContext.Engine;
    // Every handler runs through the guard: nothing may cross back into the engine's
    // dispatcher and on into Qt's event loop.
    e.OnConnected = [this](TKepClient*) { lConnected->setText("Connected"); };
    e.OnDisconnected = [this](TKepClient*) { Guard([this] { HandleDisconnected(); }); };
    e.OnRoomsList = [this](TKepClient*) { Guard([this] { FLobby->FillRoomsList(); }); };
    e.OnRoomEntered = [this](TKepClient* engine, int32_t roomId, TDateTime) {
        Guard([=, this] {
            ShowRoomView(engine->CurrentRoom());
            engine->RequestRoomUsers(roomId);
        });
    };
    e.OnRoomLeft = [this](TKepClient*, int32_t, TDateTime) {
        Guard([this] {
            ShowRoomView(nullptr);
            FLobby->FocusRoomsList();
        });
    };
    e.OnRoomUsersChanged = [this](TKepClient*, int32_t, TDateTime) {
        Guard([this] { FUsers->FillUsersList(); });
    };
    e.OnRoomUsersList = [this](TKepClient* engine, int32_t roomId, TDateTime) {
        // A list that names another room is ignored; the view is refilled only for the current
        // one.
        if (engine->IsCurrentRoom(roomId)) Guard([this] { FUsers->FillUsersList(); });
    };
    e.OnChatMessage = [this](TKepClient*, uint8_t kind, int32_t roomId, const std::string& from,
                             const std::string& text, TKepMessage* message) {
        // Captured by reference: the texts and the message belong to the engine's call, so the
        // guard has to run this block at once and not queue it.
        Guard([&] {
            FChat->AddChatLine(kind, roomId, from, text, message);
            if (FAttention) FAttention->ChatLine(kind, roomId, from, text);
        });
    };
    e.OnRoomStateChanged = [this](TKepClient*, int32_t roomId, TDateTime) {
        Guard([=, this] { FRoom->HandleRoomState(roomId); });
    };
    e.OnCaptionAccepted = [this](TKepClient*, int32_t, int32_t) {
        Guard([this] { FRoom->CaptionAccepted(); });
    };
    e.OnCaptionRetracted = [this](TKepClient*, int32_t, int32_t) {
        Guard([this] { FRoom->CaptionRetracted(); });
    };
    e.OnVoteResult = [this](TKepClient*, int32_t, int32_t, int32_t, bool accepted) {
        Guard([=, this] { FRoom->VoteResult(accepted); });
    };
    e.OnVotingCaptions = [this](TKepClient*, int32_t, TDateTime) {
        Guard([this] { FRoom->FillCaptions(true); });
    };
    e.OnResultCaptions = [this](TKepClient*, int32_t, TDateTime) {
        Guard([this] { FRoom->FillCaptions(false); });
    };
    e.OnRoundResult = [this](TKepClient*, int32_t, TDateTime) {
        Guard([this] { FRoom->HandleRoundResult(); });
    };
    e.OnWhoisReply = [this](TKepClient*, std::span<const uint8_t> payload) { QueueProfile(payload); };
    // The event loop turns in the middle of the engine's work, so the window keeps painting; input
    // and timers are handled then too, and can re-enter this class.
    e.OnWork = [](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); };
    e.OnHttpWorkBegin = [](TKepClient*, int, int64_t) {};
    e.OnHttpWorkEnd = [](TKepClient*, int) {};
    // /bye closes like Exit, once the dispatcher that raised it has returned.
    e.OnBye = [this](TKepClient*) {
        QMetaObject::invokeMethod(this, [this] { aExitExecute(); }, Qt::QueuedConnection);
    };
    e.OnClearChat = [this](TKepClient*) { Guard([this] { FChat->ReloadChat(); }); };
    FSubscribed = true;
}

// A slot filled in SubscribeEngine has to be retired here as well, or the engine would keep a
// handler that holds this window's pointer.
void TFormMain::UnsubscribeEngine() {
    if (!FSubscribed) return;
    FSubscribed = false;
    TKepClient& e = FContext.Engine;
    // The handler that is running now (a lost connection) must not be destroyed under
    // itself: the slots are emptied, their old contents freed once the event is over.
    auto retired = std::make_shared<std::vector<std::function<void()>>>();
    auto retire = [&](auto& slot) {
        using T = std::decay_t<decltype(slot)>;
        // The slots have different signatures; wrapping each old handler in a function without
        // arguments lets one vector hold them all.
        retired->push_back([held = std::make_shared<T>(std::move(slot))] {});
        slot = nullptr;
    };
    retire(e.OnConnected);
    retire(e.OnDisconnected);
    retire(e.OnRoomsList);
    retire(e.OnRoomEntered);
    retire(e.OnRoomLeft);
    retire(e.OnRoomUsersChanged);
    retire(e.OnRoomUsersList);
    retire(e.OnChatMessage);
    retire(e.OnRoomStateChanged);
    retire(e.OnCaptionAccepted);
    retire(e.OnCaptionRetracted);
    retire(e.OnVoteResult);
    retire(e.OnVotingCaptions);
    retire(e.OnResultCaptions);
    retire(e.OnRoundResult);
    retire(e.OnWhoisReply);
    retire(e.OnWork);
    retire(e.OnHttpWorkBegin);
    retire(e.OnHttpWorkEnd);
    retire(e.OnBye);
    retire(e.OnClearChat);
    // The posted call does nothing itself: its captured pointer keeps the old handlers alive until
    // the event loop has delivered it.
    QMetaObject::invokeMethod(qApp, [retired] {}, Qt::QueuedConnection);
}

void TFormMain::QueueProfile(std::span<const uint8_t> record) {
    // A private copy of the record; a short reply is padded so the dialog always reads a
    // whole record.
    std::vector<uint8_t> copy(TProfileRecord::kSize, 0);
    // The smaller size wins: a longer record is cut at kSize, a shorter one leaves the zeros
    // behind it.
    std::copy_n(record.begin(), std::min(record.size(), TProfileRecord::kSize), copy.begin());
    std::lock_guard lock(FProfileLock);
    FProfileQueue.push_back(std::move(copy));
}

std::size_t TFormMain::QueuedProfiles() const {
    std::lock_guard lock(FProfileLock);
    return FProfileQueue.size();
}

void TFormMain::HandleDisconnected() {
    lConnected->setText("Disconnected");
    FConnectedText.clear();
    // With the logon page already showing there is nothing to return to, so the flag stays as it
    // was.
    if (!FWizard.LogonShowing()) {
        ShowRoomView(nullptr);
        FReturnToLogon = true;
    }
    FLobby->ClearRoomsList();
    UnsubscribeEngine();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!FClosed) FormClose();
    event->accept();
}

void TFormMain::FormClose() {
    // Set first, because processEvents below can deliver another close, and closeEvent must then
    // skip this sequence.
    FClosed = true;
    tmIface.stop();
    FBusy = true;
    GuardQuiet([this] { FWizard.HideWizard(); });
    TSounds& sounds = FContext.Sounds;
    // The closing sound belongs to a real exit only; FormDestroy later waits for it to end.
    if (!FReturnToLogon)
        GuardSound([&] {
            sounds.StopAll();
            ReinitSound(nullptr);
            FClosingSound = sounds.PlaySound("bling1.mp3", skEffect, -1, false);
        });
    // Before Disconnect, so that the disconnect made here cannot come back as a lost connection:
    // HandleDisconnected could set FReturnToLogon and turn an exit into a return to the logon
    // page.
    UnsubscribeEngine();
    // Closing always completes: a failing disconnect is ignored.
    TKepClient& engine = FContext.Engine;
    GuardQuiet([&] {
        engine.Disconnect();
        FContext.Clock.Sleep(50);
        QCoreApplication::processEvents();
        engine.StopNetwork();
        engine.Disconnect();
    });
    if (FReturnToLogon) {
        // The request is used up here, so it counts for one close.
        FReturnToLogon = false;
        Guard([this] { FWizard.ShowWizard(); });
    } else {
        Guard([this] { FWizard.CloseWizard(); });
    }
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
}

// Repeats the stop and the unsubscribe of FormClose, so that both are done even when the window is
// destroyed without a close.
void TFormMain::FormDestroy() {
    FBusy = true;
    tmIface.stop();
    GuardQuiet([this] { SavePlacement(); });
    UnsubscribeEngine();
    {
        std::lock_guard lock(FProfileLock);
        FProfileQueue.clear();
    }
    if (FPhotoDownload) {
        GuardQuiet([this] { FContext.Engine.ReleaseHttpDownload(FPhotoDownload); });
        FPhotoDownload = nullptr;
    }
    TSounds& sounds = FContext.Sounds;
    // Has to come before StopAll, which would cut the closing sound short.
    if (FClosingSound) {
        GuardQuiet([&] {
            WaitForSoundEnd(FClosingSound, FContext.Clock, [] { QCoreApplication::processEvents(); });
        });
        FClosingSound = nullptr;
    }
    GuardQuiet([&] { sounds.StopMusic(); });
    GuardQuiet([&] { sounds.StopAll(); });
}

} // namespace kep::ui
