// The frame: construction and the creation event, the view switch, the title and the
// user's own information, and the services the views use.
#include "ui/main/uMain.h"
#include "ui/main/uMain_ui.h"

#include "engine/uKepClientEngine.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"
#include "ui/chat/uChatPane.h"
#include "ui/chat/uUsersList.h"
#include "ui/lobby/uLobbyView.h"
#include "ui/main/uEdgeGrip.h"
#include "ui/main/uFramePicture.h"
#include "ui/dialogs/uUserInfo.h"
#include "ui/look/uLook.h"
#include "ui/uWizardHost.h"
#include "ui/room/uRoomView.h"
#include "ui/uGuard.h"
#include "ui/uShownText.h"
#include "ui/widgets/uFocusFrame.h"
#include "ui/widgets/uFonts.h"
#include "ui/widgets/uImageButton.h"
#include "ui/widgets/uCentreOnScreen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

namespace kep::ui {

TFormMain::TFormMain(TUiContext& context, TWizardHost& wizard, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      FContext(context),
      FWizard(wizard),
      FUi(std::make_unique<TFormMainUi>()) {
    setObjectName("FormMain");
    setFont(PixelFont("MS Sans Serif", 11));
    setWindowIcon(FContext.Look.AppIcon());

    FLobby = new TLobbyView(FContext, *this);
    FRoom = new TRoomView(FContext, *this);
    FChat = new TChatPane(FContext, *this);
    FUsers = new TUsersList(FContext, *this);
    FFocusFrame = new TFocusFrame(this);

    CreateTitleArea();
    CreateFrame();
    CreateReconnectPage();
    CreateCaptionsTitle();
    CreateActions();
    CreateEdgeGrips();
    for (QWidget* w : {FUi->pTop, FUi->pTopMiddle, FUi->pTopRight, FUi->pBottom, FUi->pBevelTop,
                       FUi->pBevelBottom})
        w->installEventFilter(this);
    for (QWidget* w :
         {static_cast<QWidget*>(FUi->imTopLeft), static_cast<QWidget*>(FUi->imTopMiddle),
          static_cast<QWidget*>(FUi->imTopRight), static_cast<QWidget*>(FUi->imUserPicture),
          static_cast<QWidget*>(FUi->lConnected), FUi->pInfo,
          static_cast<QWidget*>(FUi->lLocationInfo), static_cast<QWidget*>(FUi->lUserInfo),
          FUi->pRankInfo, static_cast<QWidget*>(FUi->lRankInfo), FUi->pCaptionsTitle,
          static_cast<QWidget*>(FUi->lCaptionsTitle),
          static_cast<QWidget*>(FUi->imPanelCaptionsTitle_Left),
          static_cast<QWidget*>(FUi->imPanelCaptionsTitle_Middle),
          static_cast<QWidget*>(FUi->imPanelCaptionsTitle_Right)})
        w->installEventFilter(this);
    for (QWidget* w : FramedControls())
        if (w) w->installEventFilter(this);

    tmIface.setObjectName("tmIface");
    tmIface.setInterval(kTimerInterval);
    connect(&tmIface, &QTimer::timeout, this, [this] { tmIfaceTimer(); });

    // Construction: the queue exists, every engine event is ours, no download, no sound.
    SubscribeEngine();
    FUi->lConnected->clear();
    FormCreate();
}

void TFormMain::FormCreate() {
    FBusy = true;
    FReturnToLogon = false;
    FLastHeight = 0;
    TKepClient& engine = FContext.Engine;

    ApplyDesignedLook();
    ApplySkin();
    resize(kDesignWidth, kDesignHeight);
    CentreOnScreen(*this);
    RestorePlacement();

    FUsers->Clear();
    FChat->Clear();
    ShowRoomView(nullptr);
    UpdateTitle();
    ShowOwnUserInfo();
    // The label never shows empty: its text and visibility are there before the first tick.
    UpdateConnectionLabel();
    FUi->lConnected->setVisible(FContext.Profile.ShowConnectedTime);
    ShowRoomView(engine.CurrentRoom());
    // Back to back: the two requests' stamps differ without a pause between them.
    Guard([&] { engine.RequestRoomUsers(engine.CurrentRoomId()); });
    Guard([&] { FLobby->RequestRoomsList(); });

    ApplyAlwaysOnTop();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) ApplyAlwaysOnTop();
    });

    StartSound();
    // The first tick, after showing, applies the settings (once: a restore from the task
    // bar is a show too, and must not restart the music).
    FSettingsPending = true;
    FBusy = false;
    tmIface.start();
}

void TFormMain::StartSound() {
    TSounds& sounds = FContext.Sounds;
    // A failure (no sound device, sfx.dat missing) ends the start-up where it happened.
    GuardSound([&] {
        InitSound(this, false);
        sounds.AddPack(EffectsPackFileName(), false);
        sounds.LoadPacks(MusicPacksFolder(), "*.dat", true);
        SyncMusicPacks(FContext.Profile, sounds);
        sounds.PlaySound("intro_voice.mp3", skEffect, -1, false);
    });
}

TFormMain::~TFormMain() {
    // Freed before the deletion its close asked for: that one must not come on top (the
    // wait for the closing sound lets events run).
    QCoreApplication::removePostedEvents(this, QEvent::DeferredDelete);
    FormDestroy();
}

void TFormMain::ShowRoomView(const TKepClientRoom* room) {
    SetCaptionsTitleVisible(false);
    const bool lobby = !room || room->IsLobby;
    if (lobby) {
        FUi->lLocationInfo->setText(room ? "Lobby" : "Lock");
        FUi->pcDesignTabs->setCurrentWidget(FLobby);
    } else {
        FUi->lLocationInfo->setText(QString("Room: %1").arg(ShownText(room->Name())));
        FUi->pcDesignTabs->setCurrentWidget(FRoom);
        FRoom->ShowIdlePage();
        FocusChatInput(false);
    }
    FUi->btNext->setEnabled(lobby);
    FUi->btRefresh->setEnabled(lobby);
    FUsers->FillUsersList();
    // After a reconnect the lines from before the loss stay, through the lobby, until the
    // player is back in the room they were in.
    const int32_t id = room ? room->Id() : -1;
    bool keep = false;
    if (FKeepChatFor != -1) {
        keep = id == -1 || id == FContext.Engine.LobbyRoom().Id() || id == FKeepChatFor;
        // A room shown while the try still waits (the service puts the player into the
        // lobby at the logon) is not yet the way back.
        if (!keep || (id == FKeepChatFor && !FReconnectTrying)) FKeepChatFor = -1;
    }
    if (!keep) FChat->ReloadChat();
    FRoom->ResetPicture();
}

void TFormMain::ReloadChatLines() {
    // While a lost connection is taken up again, the lines shown have no room behind them.
    if (FKeepChatFor == -1) FChat->ReloadChat();
}

void TFormMain::UpdateTitle() {
    const QString title =
        QString("%1 - %2").arg("Wendle", ShownText(FContext.Engine.OwnUserName()));
    // The user is named by this window only: the program's display name stays its own, so
    // the dialogs' titles never carry a user's name.
    setWindowTitle(title);
}

void TFormMain::ShowOwnUserInfo() {
    TKepClient& engine = FContext.Engine;
    if (engine.LoggedOn()) FSessionUserName = engine.OwnUserName();
    FUi->lUserInfo->setText(QString("User: %1").arg(ShownText(engine.OwnUserName())));
    FUi->lRankInfo->setText(QString("Rank: %1").arg(ShownText(engine.OwnRankName())));
    FUi->imUserPicture->hide();
    if (!FPhotoDownload)
        FPhotoDownload = engine.StartHttpDownload(engine.OwnPhotoAddress(), true, 1);
}

std::array<QWidget*, 3> TFormMain::FramedControls() const {
    return {FChat->Input(), FLobby->RoomsList(), FRoom->CaptionEntry()};
}

bool TFormMain::InLobby() const {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    return !room || room->IsLobby;
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FUi->pTop->setGeometry(0, 0, width(), kTopHeight);
    FUi->pBottom->setGeometry(0, kTopHeight, width(), std::max(0, height() - kTopHeight));
    LayoutTitleArea();
    LayoutFrame();
    PlaceCaptionsTitle();
    PlaceAutoheightButton();
    for (auto* g : findChildren<TEdgeGrip*>(Qt::FindDirectChildrenOnly)) g->Place();
    // The stored size follows the window.
    if (FUi->bFormSize && !IsMaximizedState()) FUi->bFormSize->resize(width(), height());
    AcceptedHeight(height());
}

// ---- TFrameServices

void TFormMain::FocusChatInput(bool restoreSelection) { FChat->FocusChatInput(restoreSelection); }
void TFormMain::PrefillChatCommand(const QString& command) { FChat->PrefillChatCommand(command); }
void TFormMain::RepaintUsersList() { FUsers->Repaint(); }
bool TFormMain::AutoHeightLocked() const { return FUi->btAutoheight->isChecked(); }

void TFormMain::FitPageAreaHeight(int height) {
    // The chat panel keeps its minimum; the page area its own.
    const int area = FUi->pBottomWorkArea->height();
    const int s = FUi->splMain->handleWidth();
    const int m = FUi->pChat->minimumHeight();
    if (area - height - s < m) height = area - m - s;
    height = std::max(height, FUi->pcDesignTabs->minimumHeight());
    FUi->splMain->setSizes({height, std::max(0, area - height - s)});
    PlaceAutoheightButton();
}

int TFormMain::PageAreaHeight() const { return FUi->pcDesignTabs->height(); }
void TFormMain::SetCaptionsTitle(const QString& text) { FUi->lCaptionsTitle->setText(text); }

void TFormMain::SetCaptionsTitleVisible(bool visible) {
    FUi->pCaptionsTitle->setVisible(visible);
    if (visible) FUi->pCaptionsTitle->raise();
}

bool TFormMain::LobbyPageShown() const { return FUi->pcDesignTabs->currentWidget() == FLobby; }
QWidget* NewSessionWindow(TUiContext& context, TWizardHost& wizard) {
    return new TFormMain(context, wizard, nullptr);
}

TFormUserInfo* TFormMain::OpenProfileDialog() const { return FFormUserInfo.data(); }

void TFormMain::ShowProfileSubmitError(const std::string& text) {
    if (TFormUserInfo* dialog = OpenProfileDialog()) dialog->ShowSubmitError(text);
}

}  // namespace kep::ui
