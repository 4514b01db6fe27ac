/*
 * Animates a label's text while the full caption stays in FCaption. Start resets the state for the
 * chosen behaviour and runs the timer, whose ticks call Step; Step rewrites the text until typing
 * ends or Stop is called. FRunning is kept apart from the timer, so Active also holds when the
 * timer is disabled.
 */
#include "ui/widgets/uAnimatedLabel.h"

namespace kep::ui {

TAnimatedLabel::TAnimatedLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
    connect(&FTimer, &QTimer::timeout, this, &TAnimatedLabel::Step);
}

void TAnimatedLabel::SetCaption(const QString& caption) {
    FCaption = caption;
    setAccessibleName(caption.trimmed());
    // A running animation keeps its text here; the next Step draws from the new caption.
    if (!Active()) setText(caption);
}

// Takes effect on the text at the next Start or Step.
void TAnimatedLabel::SetBehaviour(TBehaviour behaviour) { FBehaviour = behaviour; }

void TAnimatedLabel::Run(int intervalMs) {
    FRunning = true;
    if (FTimerEnabled) FTimer.start(intervalMs);
}

void TAnimatedLabel::Halt() {
    FRunning = false;
    FTimer.stop();
}

void TAnimatedLabel::Start() {
    Halt();
    switch (FBehaviour) {
        case TBehaviour::None:
            setText(FCaption);
            return;
        case TBehaviour::Typing:
            FShown = 0;
            setText(QString());
            Run(kTypingIntervalMs);
            return;
        case TBehaviour::Blinking:
            FShown = 1;
            setText(FCaption);
            Run(kBlinkIntervalMs);
            return;
    }
}

void TAnimatedLabel::Stop() {
    Halt();
    setText(FCaption);
}

void TAnimatedLabel::Step() {
    if (FBehaviour == TBehaviour::Typing) {
        // Blanks come out with the letter after them, so no step looks idle.
        do {
            // For "a b" the first step shows "a" and the second passes the blank and finishes. An
            // empty caption finishes on its first step.
            ++FShown;
        } while (FShown < FCaption.size() && FCaption.at(FShown - 1).isSpace());
        if (FShown >= FCaption.size()) {
            Halt();
            setText(FCaption);
            emit AnimationFinished();
            return;
        }
        setText(FCaption.left(FShown));
    } else if (FBehaviour == TBehaviour::Blinking) {
        FShown = 1 - FShown;
        setText(FShown ? FCaption : QString());
    } else {
        Halt();
    }
}

}  // namespace kep::ui
