#pragma once
// Panel1 of the update page: a download travelling from the service to the player's
// computer. Image2 moves one step every 70 ms along a fixed path; at the end of each pass
// it settles and one more of the computer's screens (Image1, then Image6, then Image5)
// appears for good; 800 ms later the next pass begins. A timer on the GUI thread paces it.
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace kep::ui {

class TLook;

// One picture of the panel, at its place in the look and its design size.
class TAnimationPicture : public QWidget {
    Q_OBJECT

public:
    TAnimationPicture(int index, const QPixmap& picture, QWidget* parent);
    int Index() const { return FIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FIndex;
    QPixmap FPicture;
};

class TUpdateAnimation : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStepMs = 70;
    static constexpr int kPauseMs = 800;

    TUpdateAnimation(const TLook& look, QWidget* parent = nullptr);

    // The positions of Image2 in one pass, in order, before the pass's end position.
    static const std::vector<QPoint>& PassPositions();
    // Where Image2 rests after pass n (1, 2, 3 and later).
    static QPoint EndPosition(int pass);

    void Start();
    void Stop();
    bool Running() const { return FTimer.isActive(); }
    int Interval() const { return FTimer.interval(); }
    // One tick: the next position, or the end of the pass. Public so that a test can run
    // the animation step by step.
    void Step();
    int Pass() const { return FPass; }
    TAnimationPicture* Image(int index) const;  // 1..6

private:
    TAnimationPicture* FImages[6] = {};
    QTimer FTimer;
    int FPass = 1;
    std::size_t FIndex = 0;
};

}  // namespace kep::ui
