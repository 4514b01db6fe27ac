#pragma once
// pTimeLeft: the seconds left in the room's game state, seven-segment digits over the
// skin's "timer.bmp": only the lit segments are drawn (an unlit "8" behind a "6" read as
// "86"), black, and in the alert colour for the last seconds. Readers of the screen get the
// number shown as the display's value. The frame places it in its title area.
#include <QLCDNumber>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace kep::ui {

class TTimeLeftDisplay : public QWidget {
    Q_OBJECT

public:
    inline static const QColor LitColor{0x00, 0x00, 0x00};
    // A deep red: dark enough on the grey plate and the light "timer.bmp" of either skin,
    // and unlike black at a glance.
    inline static const QColor AlertColor{0xC8, 0x10, 0x10};
    inline static const QColor BackColor{0xB9, 0xB8, 0xB6};
    static constexpr int kAlertSeconds = 5;

    explicit TTimeLeftDisplay(QWidget* parent = nullptr);

    void SetTimerPicture(const QPixmap& picture);
    void ShowSeconds(int seconds);
    int Seconds() const { return FSeconds; }
    QLCDNumber* Digits() const { return dgTimeLeft; }
    // The colour the digits are drawn in now.
    QColor DigitColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* imTimer;
    QLCDNumber* dgTimeLeft;
    int FSeconds = 0;
};

}  // namespace kep::ui
