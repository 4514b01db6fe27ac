#pragma once
// pTimeLeft: the seconds left in the room's game state, seven-segment digits (lit black,
// unlit in amber) over the skin's "timer.bmp". The frame places it in its title area.
#include <QLCDNumber>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace kep::ui {

class TTimeLeftDisplay : public QWidget {
    Q_OBJECT

public:
    inline static const QColor LitColor{0x00, 0x00, 0x00};
    inline static const QColor UnlitColor{0xE4, 0xB4, 0x24};
    inline static const QColor BackColor{0xB9, 0xB8, 0xB6};

    explicit TTimeLeftDisplay(QWidget* parent = nullptr);

    void SetTimerPicture(const QPixmap& picture);
    void ShowSeconds(int seconds);
    int Seconds() const { return FSeconds; }
    QLCDNumber* Digits() const { return FDigits; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* FTimer;
    QLCDNumber* FUnlit;   // "88" behind the digits: the segments that are off
    QLCDNumber* FDigits;  // dgTimeLeft
    int FSeconds = 0;
};

} // namespace kep::ui
