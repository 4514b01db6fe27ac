// The caption pages following the room's game state, and what readers of the screen are told.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "protocol/uKepTopBit.h"
#include "protocol/uVocabulary.h"
#include "sound/USounds.h"
#include "ui/uFrameServices.h"
#include "ui/room/uCaptionEdit.h"
#include "ui/room/uCaptionsGrid.h"
#include "ui/room/uTimeLeftDisplay.h"
#include "ui/room/uWinnerPage.h"
#include "ui/widgets/uAnimatedLabel.h"
#include "ui/widgets/uPictureBox.h"
#include "ui/uShownText.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace kep::ui {

void TRoomView::HandleRoomState(int32_t roomId) {
    TKepClient& engine = FContext.Engine;
    if (!engine.IsConnected() || roomId != engine.CurrentRoomId() || !engine.CurrentRoom()) {
        FFrame.RepaintUsersList();
        return;
    }
    TKepClientRoom& room = *engine.CurrentRoom();
    const TRoomStateRecord state = room.State;
    ShowFinalRound(room);

    const uint8_t gameState = WithoutTopBit(state.GameState);
    const bool entered = FShownGameState != gameState;
    FShownGameState = gameState;
    switch (gameState) {
    case gsIdle:
        ShowIdlePage();
        if (FPicture->Brightness() == 100) StartFadeOut();
        ShowIdlePicture();
        break;
    case gsPrepare: {
        FPrepare->clear();
        FPictureInfo->show();
        const QString text = ShownText(PrepareText(room));
        FPrepare->setText(text);
        FPrepare->setAccessibleName(text);
        FCaptions->setCurrentWidget(FPreparePage);
        FGrid->Clear();
        FWinnerPage->Clear();
        Announce(text);
        break;
    }
    case gsPicture:
        ShowPicturePage(room);
        if (entered) emit NewRoundPicture();
        break;
    case gsVoting:
    case gsCaptions: {
        const bool voting = gameState == gsVoting;
        const QString title = QString::fromStdString(CaptionsTitle(gameState));
        FFrame.SetCaptionsTitle(title);
        FGrid->setEnabled(voting);
        FGrid->SetVotingState(voting);
        FCaptions->setCurrentWidget(FCaptionsPage);
        if (voting) {
            // The banner stays, without its animation.
            FRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::None);
            FRoundInfo->Stop();
            FGrid->ClearVoteConfirmation();
        }
        FillCaptions(voting);
        Announce(title);
        if (voting && entered) {
            // The keyboard goes to the captions unless the player is typing a chat line.
            if (!FFrame.ChatInputBusy()) FGrid->setFocus(Qt::OtherFocusReason);
            emit VotingStarted();
        }
        break;
    }
    case gsEnding:
        FGrid->setEnabled(false);
        FGrid->SetVotingState(false);
        FCaptions->setCurrentWidget(FWinnerPage);
        FWinnerPage->FitLabels();
        FFrame.RepaintUsersList();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        break;
    default:
        break;
    }

    if (!FPictureInfo->isHidden()) LoadPicture();
    // The room may have gone while messages ran.
    if (FTimeLeft) {
        if (const TKepClientRoom* now = engine.CurrentRoom()) FTimeLeft->ShowSeconds(now->TimeLeft() / 1000);
        FTimeLeft->show();
    }
    FFrame.SetCaptionsTitleVisible((gameState == gsVoting || gameState == gsCaptions) &&
                                   !FFrame.LobbyPageShown());
    UpdateRoundLine();
    FFrame.RepaintUsersList();
}

QString TRoomView::RoundLineText() const { return FRoundLine->text(); }

void TRoomView::UpdateRoundLine() {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    const QString text = room && !room->IsLobby ? QString::fromStdString(RoundLine(*room)) : QString();
    FRoundLine->setText(text);
    FRoundLine->setAccessibleName(text);
    FRoundLine->setToolTip(text);
}

void TRoomView::OwnCaptionPicked() {
    // Said once per try, here and to readers of the screen; nothing goes to the server.
    const QString text = QString::fromStdString(OwnCaptionRefusal());
    FRoundLine->setText(text);
    FRoundLine->setAccessibleName(text);
    Announce(text);
}

void TRoomView::ShowFinalRound(const TKepClientRoom& room) {
    const QString instruction = ShownText(room.FinalRoundText());
    if (!instruction.isEmpty()) {
        if (FRoundInfo->isHidden()) {
            FRoundInfo->Stop();
            FRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::Typing);
            FRoundInfo->Start();
            FRoundInfo->show();
            FContext.Sounds.PlaySound("final_round.mp3", skEffect);
        }
        FInstruction->setText(instruction);
        FInstruction->setAccessibleName(instruction);
        FInstruction->show();
    } else {
        FInstruction->hide();
        FRoundInfo->hide();
        FRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::None);
        FRoundInfo->Stop();
    }
}

void TRoomView::RoundInfoFinished() {
    FRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::Blinking);
    FRoundInfo->Start();
}

void TRoomView::ShowPicturePage(const TKepClientRoom& room) {
    FCaptions->setCurrentWidget(FEnterCaptionPage);
    if (room.State.HasVote != 0 && room.State.CaptionSent != 0) {
        FCaptionEdit->setEnabled(false);
        FCaptionEdit->setPlainText("The caption has been already sent...");
        FSendButton->setEnabled(false);
        FSendButton->hide();
        Announce("The caption has been already sent...");
    } else {
        FCaptionEdit->clear();
        FCaptionEdit->setEnabled(true);
        FCaptionStart = FContext.Clock.Now();
        // A half-typed chat line keeps the keyboard.
        if (FContext.Profile.AutoJumpCaret && !FFrame.ChatInputBusy()) FCaptionEdit->setFocus();
        FSendButton->setEnabled(true);
        FSendButton->show();
        SetSendAction(FSendCaptionAction);
        Announce(FCaptionPrompt->text());
    }
    FCaptionResult->clear();
}

void TRoomView::FillCaptions(bool voting) {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    if (room) FGrid->SetVotingState(WithoutTopBit(room->GameState()) == gsVoting);
    FGrid->Fill(voting, room);
}

void TRoomView::VoteCast(int) {
    SendVote();
    FFrame.FocusChatInput(true);
}

void TRoomView::SendVote() {
    if (FGrid->VotedRow() >= 0) FContext.Engine.Vote(FGrid->VotedRow());
}

void TRoomView::VoteResult(bool accepted) {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    const bool shown = FCaptions->currentWidget() == FCaptionsPage;
    const bool voting = room && WithoutTopBit(room->GameState()) == gsVoting;
    FGrid->VoteResult(accepted, shown && voting);
    Announce(accepted ? QStringLiteral("Your vote was accepted") : QStringLiteral("Your vote was rejected"));
}

void TRoomView::HandleRoundResult() {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    if (!room) return;
    const TRoundResultTexts texts = RoundResultTexts(*room);
    FWinnerPage->ShowResult(ShownText(texts.WonUser), ShownText(texts.WinningCaption),
                            ShownText(texts.GameWinInfo), ShownText(CaptionAuthorText(*room)));
    for (const std::string& sound : texts.Sounds) FContext.Sounds.QueueSound(sound, skEffect, -1, false);
    QString spoken = QString::fromStdString(texts.WonUser);
    if (!texts.WinningCaption.empty()) spoken += " " + QString::fromStdString(texts.WinningCaption);
    if (const std::string author = CaptionAuthorText(*room); !author.empty())
        spoken += ", " + QString::fromStdString(author);
    if (!texts.GameWinInfo.empty()) spoken += " " + QString::fromStdString(texts.GameWinInfo);
    Announce(spoken);
}

void TRoomView::Announce(const QString& text) {
    FAnnouncement = text;
    FAnnouncer->setText(text);
    FAnnouncer->setAccessibleName(text);
    QAccessibleEvent changed(FAnnouncer, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(FAnnouncer, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    emit Announced(text);
}

} // namespace kep::ui
