#pragma once
// A label that can write its caption out letter by letter ("Typing") or blink it
// ("Blinking"). Readers of the screen always get the whole caption as its name.
#include <QLabel>
#include <QTimer>

namespace kep::ui {

class TAnimatedLabel : public QLabel {
    Q_OBJECT

public:
    enum class TBehaviour { None, Typing, Blinking };

    static constexpr int kTypingIntervalMs = 70;
    static constexpr int kBlinkIntervalMs = 530;

    explicit TAnimatedLabel(const QString& caption, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return FCaption; }
    void SetBehaviour(TBehaviour behaviour);
    TBehaviour Behaviour() const { return FBehaviour; }
    // Starts the behaviour from its beginning; None shows the caption still.
    void Start();
    // Shows the whole caption, still.
    void Stop();
    bool Active() const { return FRunning; }
    // One step of the animation (the timer's; tests call it directly).
    void Step();
    // Without the timer, only Step moves the animation (tests step it themselves, so a
    // busy machine cannot slip a step in between).
    void SetTimerEnabled(bool enabled) { FTimerEnabled = enabled; }

signals:
    // The typing has written the whole caption.
    void AnimationFinished();

private:
    QString FCaption;
    TBehaviour FBehaviour = TBehaviour::None;
    int FShown = 0;  // letters written (typing) or 1/0 for on/off (blinking)
    QTimer FTimer;
    bool FRunning = false;
    bool FTimerEnabled = true;

    void Run(int intervalMs);
    void Halt();
};

}  // namespace kep::ui
