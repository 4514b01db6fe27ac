// Caption entry: cleaning and cutting the text, sending, retracting and their answers.
#include "ui/room/uRoomView.h"

#include "engine/uKepClientEngine.h"
#include "engine/uKepGameTexts.h"
#include "ui/uFrameServices.h"
#include "ui/room/uCaptionEdit.h"

#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kep::ui {

namespace {

// Both ends are clamped to the text, since a cursor refuses a position beyond it. The first
// setPosition drops the old selection and sets the anchor, the second drags the cursor from there,
// so anchor 5 with position 2 stays a backward selection.
void SetSelection(QTextEdit& edit, int anchor, int position) {
    QTextCursor cursor = edit.textCursor();
    const int length = static_cast<int>(edit.toPlainText().size());
    cursor.setPosition(std::clamp(anchor, 0, length));
    cursor.setPosition(std::clamp(position, 0, length), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

}  // namespace

void TRoomView::SetCaptionResult(const QString& text, Qt::Alignment alignment) {
    lCaptionResult->setAlignment(alignment | Qt::AlignVCenter);
    lCaptionResult->setText(text);
    lCaptionResult->setAccessibleName(text);
}

void TRoomView::CaptionChanged() {
    // The setPlainText calls below change the text again; the flag makes those nested calls return
    // at once.
    if (FSettingCaption) return;
    const QString text = eCaption->toPlainText();
    QTextCursor cursor = eCaption->textCursor();
    int anchor = cursor.anchor(), position = cursor.position();
    // The anchor and position go in by pointer so that they can follow the characters taken out
    // before them.
    QString clean = WithoutControls(text, &anchor, &position);
    if (clean != text) {
        FSettingCaption = true;
        eCaption->setPlainText(clean);
        SetSelection(*eCaption, anchor, position);
        FSettingCaption = false;
    }
    // A locked entry shows a notice or a caption already sent, so it is cleaned but neither cut
    // nor counted.
    if (!eCaption->isEnabled()) return;
    if (clean.size() > kMaxCaptionLength) {
        const int start = std::min(anchor, position);
        const int length = std::abs(anchor - position);
        clean.truncate(kMaxCaptionLength);
        // With 310 characters and a selection of 10 starting at 295, the start stays 295 and the
        // length drops to 5, ending at the limit of 300.
        const int newStart = std::min(start, kMaxCaptionLength);
        const int newLength = std::min(length, kMaxCaptionLength - newStart);
        FSettingCaption = true;
        eCaption->setPlainText(clean);
        // The selection keeps its start and length, its end at the cursor side.
        if (position >= anchor)
            SetSelection(*eCaption, newStart, newStart + newLength);
        else
            SetSelection(*eCaption, newStart + newLength, newStart);
        FSettingCaption = false;
    }
    SetCaptionResult(QStringLiteral("chars: %1/%2").arg(clean.size()).arg(kMaxCaptionLength),
                     Qt::AlignLeft);
}

// True means the key is used up, even for a blank caption that sends nothing; false leaves it to
// the caller while the button is disabled.
bool TRoomView::CaptionEnterKey() {
    if (!btSendCaption->isEnabled()) return false;
    if (!eCaption->toPlainText().trimmed().isEmpty()) SendCaption();
    return true;
}

void TRoomView::SendCaption() {
    const QString caption = eCaption->toPlainText().trimmed();
    if (caption.isEmpty()) return;
    const std::string refusal = CodePageRefusal(caption.toStdString());
    if (!refusal.empty()) {
        // Nothing goes out changed: the player fixes the caption and sends again.
        SetCaptionResult(QString::fromStdString(refusal), Qt::AlignHCenter);
        Announce(QString::fromStdString(refusal));
        return;
    }
    // Everything is locked before the engine is called, so a second Enter finds the button
    // disabled and cannot send twice.
    btSendCaption->setEnabled(false);
    btSendCaption->hide();
    eCaption->setEnabled(false);
    // The keyboard stays with the game pages, so the digits of the coming vote reach the
    // captions instead of the chat input.
    pcCaptions->setFocus(Qt::OtherFocusReason);
    SetCaptionResult("Sending caption to server...", Qt::AlignHCenter);
    // The clock counts in days, so the difference times 86400000 is milliseconds: 0.0001 day gives
    // 8640. A clock set back meanwhile would give a negative time, which is sent as 0.
    const double typing = (FContext.Clock.Now() - FCaptionStart) * 86400000.0;
    FContext.Engine.SendCaption(caption.toStdString(), std::max(0.0, std::round(typing)));
}

void TRoomView::RetractCaption() {
    // Retracting needs the state CaptionAccepted leaves behind: the entry page in front, the
    // button in its retract role and the entry still locked.
    if (pcCaptions->currentWidget() != tsEnterCaption || FSendButtonAction != aRetractCaption ||
        eCaption->isEnabled())
        return;
    btSendCaption->setEnabled(false);
    btSendCaption->hide();
    eCaption->setEnabled(false);
    SetCaptionResult("Retracting caption...", Qt::AlignHCenter);
    Announce("Retracting caption...");
    FContext.Engine.RetractCaption();
}

// The entry stays locked; only the button comes back, now running aRetractCaption.
void TRoomView::CaptionAccepted() {
    SetCaptionResult("Your caption was accepted", Qt::AlignHCenter);
    SetSendAction(aRetractCaption);
    btSendCaption->setEnabled(true);
    btSendCaption->show();
    Announce("Your caption was accepted");
}

void TRoomView::CaptionRetracted() {
    SetCaptionResult("Your caption was retracted", Qt::AlignHCenter);
    SetSendAction(aSendCaption);
    btSendCaption->setEnabled(true);
    btSendCaption->show();
    eCaption->setEnabled(true);
    // Typing time for the next send counts from the retraction, not from the opening of the page.
    FCaptionStart = FContext.Clock.Now();
    if (eCaption->isVisible()) eCaption->setFocus();
    Announce("Your caption was retracted");
}

}  // namespace kep::ui
