// A lost connection tried again from the open window: the game area says it waits, the chat
// says when the next try comes, Cancel (or Esc) gives up; on success the player is back in
// the room, and a refusal, a cancel or the end of the five minutes hand back to the wizard.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepMessage.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/uWizardHost.h"
#include "ui/uGuard.h"
#include "ui/widgets/uFonts.h"
#include "ui/widgets/uImageButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kep::ui {

void TFormMain::CreateReconnectPage() {
    FUi->tsReconnect = new QWidget(FUi->pcDesignTabs);
    FUi->tsReconnect->setObjectName("tsReconnect");
    FUi->tsReconnect->setAccessibleName("Reconnecting");
    auto* column = new QVBoxLayout(FUi->tsReconnect);
    column->addStretch(1);
    FUi->lReconnect = new QLabel(FUi->tsReconnect);
    FUi->lReconnect->setObjectName("lReconnect");
    FUi->lReconnect->setTextFormat(Qt::PlainText);
    FUi->lReconnect->setAlignment(Qt::AlignCenter);
    FUi->lReconnect->setFont(PixelFont("Arial", 15, true));
    column->addWidget(FUi->lReconnect);
    FUi->btCancelReconnect = new QPushButton("Cancel", FUi->tsReconnect);
    FUi->btCancelReconnect->setObjectName("btCancelReconnect");
    FUi->btCancelReconnect->setAccessibleDescription("Cancel reconnecting");
    FUi->btCancelReconnect->setToolTip("Stop reconnecting and go back to the logon (Esc)");
    column->addWidget(FUi->btCancelReconnect, 0, Qt::AlignHCenter);
    column->addStretch(1);
    FUi->pcDesignTabs->addWidget(FUi->tsReconnect);
    connect(FUi->btCancelReconnect, &QPushButton::clicked, this,
            [this] { Guard([this] { CancelReconnect(); }); });

    FUi->aCancelReconnect = new QAction("Cancel reconnecting", this);
    FUi->aCancelReconnect->setObjectName("aCancelReconnect");
    FUi->aCancelReconnect->setShortcut(QKeySequence(Qt::Key_Escape));
    FUi->aCancelReconnect->setShortcutContext(Qt::WindowShortcut);
    FUi->aCancelReconnect->setEnabled(false);  // only while reconnecting: Esc is free otherwise
    addAction(FUi->aCancelReconnect);
    connect(FUi->aCancelReconnect, &QAction::triggered, this,
            [this] { Guard([this] { CancelReconnect(); }); });
}

bool TFormMain::ReconnectWanted() const {
    return FContext.Profile.AutoReconnect && !FClosed && !FReturnToLogon &&
           FWizard.LastLogon().Valid;
}

void TFormMain::SayInChat(const std::string& text) {
    FChat->AddChatLine(mkInfo, FContext.Engine.CurrentRoomId(), "KEP server", text, nullptr);
}

void TFormMain::BeginReconnect(int32_t roomId) {
    if (FReconnect.Active()) return;
    FReconnect.Begin();
    FReconnectCancelled = false;
    FLostRoomId = roomId;
    FKeepChatFor = roomId >= 0 ? roomId : FContext.Engine.LobbyRoom().Id();
    FShownSecondsLeft = -1;
    // The chat stays as it was; the game area says what happens.
    SetCaptionsTitleVisible(false);
    FUi->pcDesignTabs->setCurrentWidget(FUi->tsReconnect);
    FUi->lLocationInfo->setText("Reconnecting");
    FUi->btNext->setEnabled(false);
    FUi->btRefresh->setEnabled(false);
    FLobby->ClearRoomsList();
    FUsers->FillUsersList();
    FUi->aCancelReconnect->setEnabled(true);
    ShowReconnectCountdown();
    SayInChat("Connection lost; reconnecting in " + std::to_string(FReconnect.Delay()) + " s");
}

void TFormMain::ShowReconnectCountdown() {
    const int left = FReconnectTrying ? 0 : FReconnect.SecondsLeft();
    if (left == FShownSecondsLeft && !FReconnectTrying) return;
    FShownSecondsLeft = left;
    const QString text = FReconnectTrying
                             ? QString("Connection lost; reconnecting...")
                             : QString("Connection lost; reconnecting in %1 s").arg(left);
    FUi->lReconnect->setText(text);
    FUi->lReconnect->setAccessibleName(text);
}

void TFormMain::StepReconnect() {
    if (!FReconnect.Active() || FReconnectTrying) return;
    ShowReconnectCountdown();
    if (!FReconnect.Due()) return;
    // The try blocks while it waits; it runs outside the tick, so the tick goes on.
    FReconnectTrying = true;
    QTimer::singleShot(0, this, [this] { Guard([this] { TryReconnect(); }); });
}

void TFormMain::TryReconnect() {
    TKepClient& engine = FContext.Engine;
    const TLogonIdentity who = FWizard.LastLogon();
    FReconnectTrying = true;
    ShowReconnectCountdown();
    bool refused = false;
    std::string failure;
    {
        // A refusal comes as the server's error line: shown, and remembered.
        TKepSubscription watch = engine.OnChatMessage.Subscribe(
            [this, &refused](TKepClient*, uint8_t kind, int32_t roomId, const std::string& from,
                             const std::string& text, TKepMessage* message) {
                if (MessageKind(kind) == mkError) refused = true;
                FChat->AddChatLine(kind, roomId, from, text, message);
            });
        // A guest who gave no name comes back under the one the server gave.
        const std::string& name = who.UserName.empty() ? FSessionUserName : who.UserName;
        try {
            engine.ConnectAndLogon(
                name, who.Password, who.AccountKind,
                [](TKepClient*, int, int64_t) { QCoreApplication::processEvents(); });
            if (!engine.LoggedOn()) failure = "Not logged on";
        } catch (const std::exception& e) {
            failure = *e.what() ? e.what() : "Logon failed";
        }
    }
    FReconnectTrying = false;
    if (FClosed) return;  // the window closed while the try waited
    if (failure.empty() && !FReconnectCancelled) {
        ReconnectSucceeded();
        return;
    }
    GuardQuiet([&] { engine.Disconnect(); });
    if (FReconnectCancelled || refused || !FReconnect.ScheduleNext()) {
        HandBackAfterLoss();
        return;
    }
    FShownSecondsLeft = -1;
    ShowReconnectCountdown();
    SayInChat("Connection lost; reconnecting in " + std::to_string(FReconnect.Delay()) + " s");
}

void TFormMain::ReconnectSucceeded() {
    TKepClient& engine = FContext.Engine;
    FReconnect.End();
    FUi->aCancelReconnect->setEnabled(false);
    // Back where the player was: the room is joined once the rooms list is in.
    FRejoinRoomId = std::exchange(FLostRoomId, -1);
    ShowRoomView(engine.CurrentRoom());
    ShowOwnUserInfo();
    UpdateTitle();
    SayInChat("Reconnected");
    FConnectedText.clear();
    UpdateConnectionLabel();
    FLobby->RequestRoomsList();
    engine.RequestRoomUsers(engine.CurrentRoomId());
}

void TFormMain::CancelReconnect() {
    if (!FReconnect.Active()) return;
    FReconnectCancelled = true;
    // A try that waits ends with "User cancel" and hands back itself.
    if (FReconnectTrying)
        FContext.Engine.SetStopRequested(true);
    else
        HandBackAfterLoss();
}

void TFormMain::HandBackAfterLoss() {
    FReconnect.End();
    FLostRoomId = FRejoinRoomId = FKeepChatFor = -1;
    FUi->aCancelReconnect->setEnabled(false);
    ShowRoomView(nullptr);
    FLobby->ClearRoomsList();
    // The next tick closes the window; the wizard comes back saying "Disconnected".
    FReturnToLogon = true;
}

}  // namespace kep::ui
