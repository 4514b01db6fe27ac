#pragma once
// TFormMain, the window a player lives in after logging on: the frame of the lobby, room,
// chat and users views, with the skin, the stored placement, the engine's events, the
// 40 ms interface timer and the navigation.
#include "engine/uKepUserInfo.h"
#include "engine/uKepEvent.h"
#include "platform/uDateTime.h"
#include "ui/uFrameServices.h"
#include "engine/uKepReconnect.h"
#include "ui/uColors.h"
#include "ui/uUiContext.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kep {
class TSound;
class TKepClientRoom;
class TKepGetHttpThread;
}  // namespace kep

namespace kep::ui {

class TWizardHost;
class TLobbyView;
class TChatPane;
class TUsersList;
class TRoomView;
class TImageButton;
class TFocusFrame;
class TFormUserInfo;
class TAttention;
struct TFormMainUi;

class TFormMain : public QWidget, public TFrameServices {
    Q_OBJECT

public:
    static constexpr int kTimerInterval = 40;  // ms
    static constexpr int kDesignWidth = 890;
    static constexpr int kDesignHeight = 634;
    static constexpr int kTopHeight = 115;  // the title area

    TFormMain(TUiContext& context, TWizardHost& wizard, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Operations the views and the dialogs use.
    void ShowRoomView(const TKepClientRoom* room);
    void ApplySettings();
    void ApplySkin();
    void UpdateTitle();
    void ShowOwnUserInfo();
    void PaintFocusFrame(QWidget* control);
    void ApplyAlwaysOnTop();

    // TFrameServices
    void FocusChatInput(bool restoreSelection) override;
    void PrefillChatCommand(const QString& command) override;
    void RepaintUsersList() override;
    bool ChatInputBusy() const override;
    bool AutoHeightLocked() const override;
    void FitPageAreaHeight(int height) override;
    int PageAreaHeight() const override;
    void SetCaptionsTitle(const QString& text) override;
    void SetCaptionsTitleVisible(bool visible) override;
    bool LobbyPageShown() const override;
    void ShowProfileSubmitError(const std::string& text) override;
    // The profile dialog while one is open, else null.
    TFormUserInfo* OpenProfileDialog() const;

    // The actions of the action list (captions and shortcuts as designed).
    void aExitExecute();
    void aBackExecute();
    void aNextExecute();
    void aRefreshExecute();
    void aSettingsExecute();
    void aMyInfoExecute();
    void aAboutExecute();
    void aTabExecute();
    // Shift+Tab: the focus groups in the other direction.
    void aTabBackExecute();
    void aHowToPlayExecute();
    void btMaximizeClick();
    void btMinimizeClick();

    // The connection label's text (lines parted by a carriage return).
    static QString ConnectionText(bool connected, TDateTime connectedAt, TDateTime disconnectedAt,
                                  TDateTime now);
    // The height a resize may take: not below the last one while the chat panel is under
    // 64 pixels.
    int AcceptedHeight(int requested);

    // The window is maximised in either of its two forms.
    bool IsMaximizedState() const;
    std::size_t QueuedProfiles() const;

    TLobbyView* LobbyView() const { return FLobby; }
    TChatPane* ChatPane() const { return FChat; }
    TUsersList* UsersList() const { return FUsers; }
    TRoomView* RoomView() const { return FRoom; }
    TAttention* Attention() const { return FAttention; }
    // The keyboard's stops in Tab order: the top buttons (one stop, the arrows move inside),
    // the page's list or caption entry, the captions grid, the chat input, the users list.
    std::vector<QWidget*> FocusStops() const;

    // One tick of tmIface (the timer calls it; tests may too).
    void tmIfaceTimer();

    // A lost connection being tried again (uMain_reconnect.cpp).
    bool Reconnecting() const { return FReconnect.Active(); }
    const TKepReconnect& ReconnectSchedule() const { return FReconnect; }
    void CancelReconnect();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (uMain_layout.cpp), one function per area.
    void CreateTitleArea();
    void CreateButtonsStrip();
    void CreateCaptionsTitle();
    void CreateFrame();
    void CreateWorkArea();
    void CreateActions();
    void CreateEdgeGrips();
    void LayoutTitleArea();
    void LayoutFrame();
    void PlaceAutoheightButton();
    // The chat panel's minimum height from the chat's and the users list's fonts.
    void FitChatRoom();
    void ReloadChatLines();
    // ApplySettings in two parts: the fonts and the interface flags; the volumes and the
    // playlist (the music stops, and the next tick starts the new playlist from its start).
    void ApplyShownSettings();
    void ApplySoundSettings();
    void PlaceCaptionsTitle();
    void StyleWindow();
    static const std::vector<QString>& SkinTable();
    TImageButton* TitleButton(QWidget* parent, const char* name, const char* hint, QSize size,
                              QPoint at);

    // Creation (uMain.cpp).
    void FormCreate();
    void StartSound();

    // Skin (uMain_skin.cpp).
    void ApplyPicture(const QString& entry, const QPixmap& picture);
    void ApplyDesignedLook();
    void ApplySkinColors();
    void RefreshViewPictures();

    // Engine events (uMain_events.cpp).
    void SubscribeEngine();
    void UnsubscribeEngine();
    void HandleDisconnected();
    void QueueProfile(const TProfileRecord& record);

    // Timer steps (uMain_timer.cpp).
    void ShowNextProfile();
    void UpdateConnectionLabel();
    void PaintFocusFrames();
    void CompletePhotoDownload();

    // Navigation (uMain_navigation.cpp).
    bool IsDragControl(QObject* watched, bool forDoubleClick) const;
    void StartWindowMove();
    bool InLobby() const;
    void CreateAttention();
    void MoveFocus(bool forward);
    // The top buttons in their order, for the group's arrow keys.
    std::vector<TImageButton*> TopButtons() const;
    bool TopButtonKey(QObject* watched, QEvent* event);
    // The controls that carry the focus frame (chat input, rooms list, caption entry).
    std::array<QWidget*, 3> FramedControls() const;

    // Reconnect (uMain_reconnect.cpp).
    void CreateReconnectPage();
    bool ReconnectWanted() const;
    void BeginReconnect(int32_t roomId);
    void StepReconnect();
    void TryReconnect();
    void ReconnectSucceeded();
    void HandBackAfterLoss();
    void ShowReconnectCountdown();
    void SayInChat(const std::string& text);

    // Placement (uMain_placement.cpp).
    void RestorePlacement();
    void SavePlacement();

    // Close (uMain_events.cpp).
    void FormClose();
    void FormDestroy();

    TUiContext& FContext;
    TWizardHost& FWizard;
    // The controls by their design names (uMain_ui.h, known to the frame's files only).
    std::unique_ptr<TFormMainUi> FUi;

    // Frame state.
    bool FReturnToLogon = false;
    bool FBusy = true;
    bool FSettingsPending = false;
    bool FClosed = false;
    int FLastHeight = 0;
    int FRestoredPageHeight = 0;  // applied once the work area has its size
    mutable std::mutex FProfileLock;
    std::deque<TProfileRecord> FProfileQueue;
    TKepGetHttpThread* FPhotoDownload = nullptr;
    TSound* FClosingSound = nullptr;
    QPointer<TFormUserInfo> FFormUserInfo;
    TKepSubscriptions FEvents;  // every engine event the window follows
    QString FConnectedText;
    TKepReconnect FReconnect{FContext.Clock};
    bool FReconnectTrying = false;  // inside a try (the engine's logon waits)
    bool FReconnectCancelled = false;
    int32_t FLostRoomId = -1;  // the game room the connection was lost in
    int32_t FRejoinRoomId = -1;  // joined again once the rooms list is in
    // While a lost connection is taken up again, the chat keeps the lines shown until the
    // player is back where they were (this room, the lobby's id when it was the lobby).
    int32_t FKeepChatFor = -1;
    std::string FSessionUserName;  // the name the server knew the player by
    int FShownSecondsLeft = -1;
    TSkinColors FColors;  // what the controls show now

    QTimer tmIface{this};

    TLobbyView* FLobby = nullptr;
    TRoomView* FRoom = nullptr;
    TChatPane* FChat = nullptr;
    TUsersList* FUsers = nullptr;
    TFocusFrame* FFocusFrame = nullptr;
    TAttention* FAttention = nullptr;
    QPointer<QWidget> FLastTopButton;  // the top button the keyboard reached last
};

}  // namespace kep::ui
