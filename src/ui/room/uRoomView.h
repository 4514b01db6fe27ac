#pragma once
// The room page tsRoom: the picture with its fade and automatic height, the game-state
// pages pcCaptions (idle, prepare, caption entry, captions grid, winner), and the time-left
// display that the frame places in its title area.
#include "engine/uKepHttpDownloads.h"
#include "platform/uDateTime.h"
#include "ui/uColors.h"
#include "ui/uUiContext.h"

#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QAction;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace kep {
class TSound;
class TKepClientRoom;
}  // namespace kep

namespace kep::ui {

class TFrameServices;
class TPictureBox;
class TAnimatedLabel;
class TCaptionEdit;
class TCaptionsGrid;
class TWinnerPage;
class TTimeLeftDisplay;

class TRoomView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeDuration = 500;
    static constexpr int kFadeStep = 40;  // the frame's interface timer
    static constexpr int kTimeLeftStep = 1000;
    static constexpr int kMaxCaptionLength = 300;
    static constexpr int kPictureTries = 2;

    TRoomView(TUiContext& context, TFrameServices& frame, QWidget* parent = nullptr);
    ~TRoomView() override;

    // ShowRoomView: the picture reset, the first caption page shown.
    void ResetPicture();
    void ShowIdlePage();
    // Engine events the frame forwards.
    void HandleRoomState(int32_t roomId);
    void CaptionAccepted();
    void CaptionRetracted();
    void VoteResult(bool accepted);
    void FillCaptions(bool voting);
    void HandleRoundResult();
    // Each interface timer tick.
    void CompletePictureDownload();
    void StepPictureFade();

    QWidget* TimeLeftDisplay() const;  // pTimeLeft, in the frame's title area
    QWidget* CaptionEntry() const;  // eCaption
    QWidget* CaptionsGrid() const;  // sgCaptions, for the frame's focus cycling
    // "pcCaptions.Tag" of the placement.
    int CaptionsTag() const;
    void SetCaptionsTag(int tag);
    // "timer.bmp" changed (a skin was loaded).
    void RefreshPictures();
    void ApplySkinColors(const TSkinColors& colors);

    // The actions (aLoadPicture, aSendCaption, aRetractCaption, aSendVote).
    void LoadPicture();
    void SendCaption();
    void RetractCaption();
    void SendVote();
    // One second of tmTimeLeft.
    void TimeLeftTick();

    // What the view shows, for the frame and for tests.
    int Brightness() const;
    bool PictureShown() const;
    QString PictureInfo() const;
    bool PictureLoading() const { return FPictureDownload != nullptr; }
    // The width of the picture area: the design's at the design size, growing with the page.
    int PicturePanelWidth() const;
    // The picture as it is drawn (empty while none is shown).
    QSize PictureDrawnSize() const;
    QWidget* CurrentCaptionPage() const;
    // The last text announced to readers of the screen.
    const QString& LastAnnouncement() const { return FAnnouncement; }

    // The line under the game-state pages: where the game is and what to do now.
    QString RoundLineText() const;

signals:
    // A text was announced to readers of the screen (a state change, the winner).
    void Announced(const QString& text);
    // The player asked for the rules ("How to play" under the pages).
    void HowToPlayRequested();
    // A round's picture state began, or its voting: the player may be wanted back.
    void NewRoundPicture();
    void VotingStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Building, one function per area.
    void BuildPicture();
    void BuildCaptionPages();
    QWidget* BuildIdlePage();
    QWidget* BuildPreparePage();
    QWidget* BuildEnterCaptionPage();
    QWidget* BuildCaptionsPage();
    QWidget* BuildRoundLine();

    // Picture.
    void ShowPictureInfo(const QString& text);
    void FitPictureHeight();
    void GrowPicture();
    void StartFadeOut();
    void RoundInfoFinished();
    // States.
    void ShowFinalRound(const TKepClientRoom& room);
    void ShowPicturePage(const TKepClientRoom& room);
    void Announce(const QString& text);
    void UpdateRoundLine();
    void OwnCaptionPicked();
    void ShowIdlePicture();
    // Caption entry.
    void CaptionChanged();
    bool CaptionEnterKey();
    void SetCaptionResult(const QString& text, Qt::Alignment alignment);
    void SetSendAction(QAction* action);
    void VoteCast(int row);

    TUiContext& FContext;
    TFrameServices& FFrame;

    // tsRoom
    QFrame* pPicture = nullptr;
    QWidget* Bevel4 = nullptr;
    TPictureBox* imPicture = nullptr;
    QLabel* lPictureInfo = nullptr;
    TAnimatedLabel* lRoundInfo = nullptr;
    QStackedWidget* pcCaptions = nullptr;
    QWidget* pRoundLine = nullptr;  // under the pages
    QLabel* lRoundLine = nullptr;
    QToolButton* btHowToPlay = nullptr;
    QWidget* tsIdle = nullptr;
    QLabel* lIdle = nullptr;
    QWidget* tsPrepare = nullptr;
    QLabel* lPrepare = nullptr;
    QWidget* tsEnterCaption = nullptr;
    QLabel* lInstruction = nullptr;
    QLabel* lCaptionPrompt = nullptr;
    QFrame* pCaption = nullptr;
    TCaptionEdit* eCaption = nullptr;
    QWidget* pCaptionButtons = nullptr;
    QLabel* lCaptionResult = nullptr;
    QToolButton* btSendCaption = nullptr;
    QWidget* tsCaptions = nullptr;
    TCaptionsGrid* sgCaptions = nullptr;
    TWinnerPage* tsWinner = nullptr;
    QLabel* lAnnounce = nullptr;  // the live text for screen readers
    // pTimeLeft, placed by the frame in its title area, which may be destroyed first.
    QPointer<TTimeLeftDisplay> pTimeLeft;
    QAction* aLoadPicture = nullptr;
    QAction* aSendCaption = nullptr;
    QAction* aRetractCaption = nullptr;
    QAction* aSendVote = nullptr;
    QAction* FSendButtonAction = nullptr;  // the action btSendCaption runs
    QTimer* tmTimeLeft = nullptr;

    TKepHttpDownload FPictureDownload = nullptr;
    int FFadeTime = 0;
    bool FFadeIn = true;
    TSound* FFadeSound = nullptr;
    bool FFadeSoundPlayed = false;  // "none" can also be a sound no pack holds
    TDateTime FCaptionStart = 0;
    bool FSettingCaption = false;
    int FCaptionsTag = 0;
    int FShownGameState = -1;  // the state the pages last followed, -1 before any
    QString FAnnouncement;
    QString FPictureInfoText;
    TSkinColors FColors;
};

}  // namespace kep::ui
