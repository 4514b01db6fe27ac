// The caption pages following the room's game state, and what readers of the screen are told.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "protocol/uVocabulary.h"
#include "sound/uSounds.h"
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

// A state for another room, or one arriving without a connection, only repaints the users list.
// Otherwise the final round banner is set first, the switch picks the page, and the tail shared by
// all states updates the picture, the time left, the title and the round line.
void TRoomView::HandleRoomState(int32_t roomId) {
    TKepClient& engine = FContext.Engine;
    if (!engine.IsConnected() || roomId != engine.CurrentRoomId() || !engine.CurrentRoom()) {
        FFrame.RepaintUsersList();
        return;
    }
    TKepClientRoom& room = *engine.CurrentRoom();
    ShowFinalRound(room);

    const uint8_t gameState = room.GameStateValue();
    // Compared before the stored state is overwritten. A repeat of the same state refreshes its
    // page but does not signal a new picture or a vote again.
    const bool entered = FShownGameState != gameState;
    FShownGameState = gameState;
    switch (gameState) {
        case gsIdle:
            ShowIdlePage();
            // Only a picture at full brightness starts to fade. The first step already lowers it
            // to 92, so a repeated idle state does not restart a fade under way.
            if (imPicture->Brightness() == 100) StartFadeOut();
            ShowIdlePicture();
            break;
        case gsPrepare: {
            lPrepare->clear();
            // Making this label visible is what lets the check after the switch call LoadPicture,
            // even if the last round's picture is still shown.
            lPictureInfo->show();
            const QString text = ShownText(PrepareText(room));
            lPrepare->setText(text);
            lPrepare->setAccessibleName(text);
            pcCaptions->setCurrentWidget(tsPrepare);
            sgCaptions->Clear();
            tsWinner->Clear();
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
            // The same grid serves both states: it takes input while voting and is only for
            // reading afterwards.
            sgCaptions->setEnabled(voting);
            sgCaptions->SetVotingState(voting);
            pcCaptions->setCurrentWidget(tsCaptions);
            if (voting) {
                // The banner stays, without its animation.
                lRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::None);
                lRoundInfo->Stop();
                sgCaptions->ClearVoteConfirmation();
            }
            FillCaptions(voting);
            Announce(title);
            if (voting && entered) {
                // The keyboard goes to the captions unless the player is typing a chat line.
                if (!FFrame.ChatInputBusy()) sgCaptions->setFocus(Qt::OtherFocusReason);
                emit VotingStarted();
            }
            break;
        }
        case gsEnding:
            sgCaptions->setEnabled(false);
            sgCaptions->SetVotingState(false);
            pcCaptions->setCurrentWidget(tsWinner);
            tsWinner->FitLabels();
            FFrame.RepaintUsersList();
            // Lets the winner page paint at once, with user input held back. Messages handled here
            // can change the engine's room, so the room reference taken above is not used after
            // this point.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            break;
        default:
            break;
    }

    // A visible info text means no picture is up yet, so each further state tries the load again.
    // LoadPicture itself returns early for an idle room.
    if (!lPictureInfo->isHidden()) LoadPicture();
    // The room may have gone while messages ran.
    if (pTimeLeft) {
        // The room is fetched again because LoadPicture also runs messages. TimeLeft is in
        // milliseconds and the display takes seconds.
        if (const TKepClientRoom* now = engine.CurrentRoom())
            pTimeLeft->ShowSeconds(now->TimeLeft() / 1000);
        pTimeLeft->show();
    }
    // gameState is a copy taken before any messages ran, so it can be read here even if the room
    // is gone.
    FFrame.SetCaptionsTitleVisible((gameState == gsVoting || gameState == gsCaptions) &&
                                   !FFrame.LobbyPageShown());
    UpdateRoundLine();
    FFrame.RepaintUsersList();
}

QString TRoomView::RoundLineText() const { return lRoundLine->text(); }

// The lobby, or having no room at all, leaves the line empty.
void TRoomView::UpdateRoundLine() {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    const QString text =
        room && !room->IsLobby ? QString::fromStdString(RoundLine(*room)) : QString();
    lRoundLine->setText(text);
    lRoundLine->setAccessibleName(text);
    lRoundLine->setToolTip(text);
}

void TRoomView::OwnCaptionPicked() {
    // Said once per try, here and to readers of the screen; nothing goes to the server.
    const QString text = QString::fromStdString(OwnCaptionRefusal());
    // The refusal replaces the round line until the next UpdateRoundLine, which HandleRoomState
    // runs for every state of the current room. The tooltip keeps the round line's own text.
    lRoundLine->setText(text);
    lRoundLine->setAccessibleName(text);
    Announce(text);
}

void TRoomView::ShowFinalRound(const TKepClientRoom& room) {
    const QString instruction = ShownText(room.FinalRoundText());
    if (!instruction.isEmpty()) {
        // The hidden banner marks the start of the final round, so repeated states neither restart
        // the typing nor replay the sound. An empty text hides it again, which arms it for the
        // next final round.
        if (lRoundInfo->isHidden()) {
            lRoundInfo->Stop();
            lRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::Typing);
            lRoundInfo->Start();
            lRoundInfo->show();
            FContext.Sounds.PlaySound("final_round.mp3", skEffect);
        }
        lInstruction->setText(instruction);
        lInstruction->setAccessibleName(instruction);
        lInstruction->show();
    } else {
        lInstruction->hide();
        lRoundInfo->hide();
        lRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::None);
        lRoundInfo->Stop();
    }
}

// Once the text is typed out the banner blinks, until voting begins or the final round text is
// gone and its behaviour is set back to None.
void TRoomView::RoundInfoFinished() {
    lRoundInfo->SetBehaviour(TAnimatedLabel::TBehaviour::Blinking);
    lRoundInfo->Start();
}

void TRoomView::ShowPicturePage(const TKepClientRoom& room) {
    pcCaptions->setCurrentWidget(tsEnterCaption);
    if (room.State.HasVote != 0 && room.State.CaptionSent != 0) {
        // Disabled before the notice is set, so that CaptionChanged does not count the notice as a
        // caption.
        eCaption->setEnabled(false);
        eCaption->setPlainText("The caption has been already sent...");
        btSendCaption->setEnabled(false);
        btSendCaption->hide();
        Announce("The caption has been already sent...");
    } else {
        eCaption->clear();
        eCaption->setEnabled(true);
        // SendCaption measures the typing time from here.
        FCaptionStart = FContext.Clock.Now();
        // A half-typed chat line keeps the keyboard.
        if (FContext.Profile.AutoJumpCaret && !FFrame.ChatInputBusy()) eCaption->setFocus();
        btSendCaption->setEnabled(true);
        btSendCaption->show();
        SetSendAction(aSendCaption);
        Announce(lCaptionPrompt->text());
    }
    // Comes last because emptying or filling the entry above can make CaptionChanged write a
    // character count here.
    lCaptionResult->clear();
}

// The grid's voting state comes from the room itself, while Fill gets the caller's flag. Without a
// room that state is left as it was and Fill receives null.
void TRoomView::FillCaptions(bool voting) {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    if (room) sgCaptions->SetVotingState(room->GameStateValue() == gsVoting);
    sgCaptions->Fill(voting, room);
}

// The row is not needed, since SendVote reads the voted row from the grid. The vote goes out
// before the keyboard moves to the chat input.
void TRoomView::VoteCast(int) {
    SendVote();
    FFrame.FocusChatInput(true);
}

void TRoomView::SendVote() {
    // A negative row means that nothing has been voted for, and then nothing is sent.
    if (sgCaptions->VotedRow() >= 0) FContext.Engine.Vote(sgCaptions->VotedRow());
}

void TRoomView::VoteResult(bool accepted) {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    const bool shown = pcCaptions->currentWidget() == tsCaptions;
    const bool voting = room && room->GameStateValue() == gsVoting;
    // The answer can arrive after the room has moved on, so the grid is told whether the captions
    // page is in front and voting still runs. The answer is announced either way.
    sgCaptions->VoteResult(accepted, shown && voting);
    Announce(accepted ? QStringLiteral("Your vote was accepted")
                      : QStringLiteral("Your vote was rejected"));
}

// Fills the winner page but does not switch to it; the gsEnding state does that. The page gets
// texts passed through ShownText, while the announcement is built from the unprocessed ones.
void TRoomView::HandleRoundResult() {
    const TKepClientRoom* room = FContext.Engine.CurrentRoom();
    if (!room) return;
    const TRoundResultTexts texts = RoundResultTexts(*room);
    tsWinner->ShowResult(ShownText(texts.WonUser), ShownText(texts.WinningCaption),
                         ShownText(texts.GameWinInfo), ShownText(CaptionAuthorText(*room)));
    for (const std::string& sound : texts.Sounds)
        FContext.Sounds.QueueSound(sound, skEffect, -1, false);
    // Empty parts are left out with their separators: user A, caption B, author C and game info D
    // are spoken as "A B, C D", and without an author as "A B D".
    QString spoken = QString::fromStdString(texts.WonUser);
    if (!texts.WinningCaption.empty()) spoken += " " + QString::fromStdString(texts.WinningCaption);
    if (const std::string author = CaptionAuthorText(*room); !author.empty())
        spoken += ", " + QString::fromStdString(author);
    if (!texts.GameWinInfo.empty()) spoken += " " + QString::fromStdString(texts.GameWinInfo);
    Announce(spoken);
}

// The label gets its new text and name before the events go out, so a screen reader that asks on
// the event finds the new words. Both events are sent even when the text repeats the last one.
void TRoomView::Announce(const QString& text) {
    FAnnouncement = text;
    lAnnounce->setText(text);
    lAnnounce->setAccessibleName(text);
    QAccessibleEvent changed(lAnnounce, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(lAnnounce, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    emit Announced(text);
}

}  // namespace kep::ui
