// The engine's events, each forwarded to the view it concerns; the lost connection; the
// close sequence and the destruction.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "engine/uKepClientEngine.h"
#include "sound/uSounds.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/main/uAttention.h"
#include "ui/uWizardHost.h"
#include "ui/room/uRoomView.h"
#include "ui/uGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

namespace kep::ui {

void TFormMain::SubscribeEngine() {
    TKepClient& e = FContext.Engine;
    // Every handler runs through the guard: nothing may cross back into the engine's
    // dispatcher and on into Qt's event loop. The holds go with the window (or at the
    // close), and whatever handled an event before is back then.
    FEvents +=
        e.OnConnected.Subscribe([this](TKepClient*) { FUi->lConnected->setText("Connected"); });
    FEvents += e.OnDisconnected.Subscribe(
        [this](TKepClient*) { Guard([this] { HandleDisconnected(); }); });
    FEvents += e.OnRoomsList.Subscribe([this](TKepClient* engine) {
        Guard([=, this] {
            FLobby->FillRoomsList();
            // Reconnected: back into the room the connection was lost in.
            if (FRejoinRoomId >= 0) engine->JoinRoom(std::exchange(FRejoinRoomId, -1));
        });
    });
    FEvents += e.OnRoomEntered.Subscribe([this](TKepClient* engine, int32_t roomId, TDateTime) {
        Guard([=, this] {
            ShowRoomView(engine->CurrentRoom());
            engine->RequestRoomUsers(roomId);
        });
    });
    FEvents += e.OnRoomLeft.Subscribe([this](TKepClient* engine, int32_t roomId, TDateTime) {
        Guard([=, this] {
            // Left because the connection went: the window waits for it with its chat.
            if (!engine->IsConnected() && !FReconnectTrying && ReconnectWanted() &&
                !FWizard.LogonShowing()) {
                BeginReconnect(roomId == engine->LobbyRoom().Id() ? -1 : roomId);
                return;
            }
            ShowRoomView(nullptr);
            FLobby->FocusRoomsList();
        });
    });
    FEvents += e.OnRoomUsersChanged.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { Guard([this] { FUsers->FillUsersList(); }); });
    FEvents += e.OnRoomUsersList.Subscribe([this](TKepClient* engine, int32_t roomId, TDateTime) {
        if (engine->IsCurrentRoom(roomId)) Guard([this] { FUsers->FillUsersList(); });
    });
    FEvents += e.OnChatMessage.Subscribe([this](TKepClient*, uint8_t kind, int32_t roomId,
                                                const std::string& from, const std::string& text,
                                                TKepMessage* message) {
        Guard([&] {
            FChat->AddChatLine(kind, roomId, from, text, message);
            if (FAttention) FAttention->ChatLine(kind, roomId, from, text);
        });
    });
    FEvents += e.OnRoomStateChanged.Subscribe([this](TKepClient*, int32_t roomId, TDateTime) {
        Guard([=, this] { FRoom->HandleRoomState(roomId); });
    });
    FEvents += e.OnCaptionAccepted.Subscribe(
        [this](TKepClient*, int32_t, int32_t) { Guard([this] { FRoom->CaptionAccepted(); }); });
    FEvents += e.OnCaptionRetracted.Subscribe(
        [this](TKepClient*, int32_t, int32_t) { Guard([this] { FRoom->CaptionRetracted(); }); });
    FEvents +=
        e.OnVoteResult.Subscribe([this](TKepClient*, int32_t, int32_t, int32_t, bool accepted) {
            Guard([=, this] { FRoom->VoteResult(accepted); });
        });
    FEvents += e.OnVotingCaptions.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { Guard([this] { FRoom->FillCaptions(true); }); });
    FEvents += e.OnResultCaptions.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { Guard([this] { FRoom->FillCaptions(false); }); });
    FEvents += e.OnRoundResult.Subscribe(
        [this](TKepClient*, int32_t, TDateTime) { Guard([this] { FRoom->HandleRoundResult(); }); });
    FEvents += e.OnWhoisReply.Subscribe(
        [this](TKepClient*, const TProfileRecord& profile) { QueueProfile(profile); });
    FEvents +=
        e.OnWork.Subscribe([](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); });
    FEvents += e.OnHttpWorkBegin.Subscribe([](TKepClient*, int, int64_t) {});
    FEvents += e.OnHttpWorkEnd.Subscribe([](TKepClient*, int) {});
    // /bye closes like Exit, once the dispatcher that raised it has returned.
    FEvents += e.OnBye.Subscribe([this](TKepClient*) {
        QMetaObject::invokeMethod(
            this, [this] { aExitExecute(); }, Qt::QueuedConnection);
    });
    FEvents +=
        e.OnClearChat.Subscribe([this](TKepClient*) { Guard([this] { FChat->ReloadChat(); }); });
}

void TFormMain::UnsubscribeEngine() { FEvents.Clear(); }

void TFormMain::QueueProfile(const TProfileRecord& record) {
    std::lock_guard lock(FProfileLock);
    FProfileQueue.push_back(record);
}

std::size_t TFormMain::QueuedProfiles() const {
    std::lock_guard lock(FProfileLock);
    return FProfileQueue.size();
}

void TFormMain::HandleDisconnected() {
    FUi->lConnected->setText("Disconnected");
    FConnectedText.clear();
    // A try's own drop, or the loss that started the tries.
    if (FReconnectTrying || FReconnect.Active()) return;
    if (!FWizard.LogonShowing() && ReconnectWanted()) {
        BeginReconnect(-1);
        return;
    }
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
    FClosed = true;
    tmIface.stop();
    // A reconnect stops here; a try that waits ends at once.
    FReconnect.End();
    if (FReconnectTrying) GuardQuiet([this] { FContext.Engine.SetStopRequested(true); });
    FBusy = true;
    // The placement is kept now: a program killed later does not lose it.
    GuardQuiet([this] { SavePlacement(); });
    GuardQuiet([this] { FWizard.HideWizard(); });
    TSounds& sounds = FContext.Sounds;
    if (FReturnToLogon) {
        // The wizard is quiet: no music, no announcement left to come.
        GuardSound([&] {
            sounds.ClearQueue();
            sounds.StopMusic();
            sounds.StopAll();
        });
    } else {
        GuardSound([&] {
            sounds.ClearQueue();
            sounds.StopAll();
            ReinitSound(nullptr);
            FClosingSound = sounds.PlaySound("bling1.mp3", skEffect, -1, false);
        });
    }
    UnsubscribeEngine();
    // A profile that waited for this window is not shown to the next one.
    {
        std::lock_guard lock(FProfileLock);
        FProfileQueue.clear();
    }
    // Closing always completes: a failing disconnect is ignored.
    TKepClient& engine = FContext.Engine;
    GuardQuiet([&] {
        engine.Disconnect();
        FContext.Clock.Sleep(50);
        QCoreApplication::processEvents();
        engine.StopNetwork();
        engine.Disconnect();
    });
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    if (FReturnToLogon) {
        FReturnToLogon = false;
        Guard([this] { FWizard.ShowWizard(); });
    } else {
        Guard([this] { FWizard.CloseWizard(); });
    }
    // The window of this session goes once its close is over; a new logon makes a new one.
    deleteLater();
}

void TFormMain::FormDestroy() {
    FBusy = true;
    tmIface.stop();
    if (!FClosed) GuardQuiet([this] { SavePlacement(); });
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
    if (FClosingSound) {
        GuardQuiet([&] {
            WaitForSoundEnd(FClosingSound, FContext.Clock,
                            [] { QCoreApplication::processEvents(); });
        });
        FClosingSound = nullptr;
    }
    GuardQuiet([&] { sounds.StopMusic(); });
    GuardQuiet([&] { sounds.StopAll(); });
}

}  // namespace kep::ui
