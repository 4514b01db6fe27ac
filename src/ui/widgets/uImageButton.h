#pragma once
// An image button of the skinned window: four glyphs (active, inactive, pushed, mask) and
// for some a fifth (disabled). The mask says which pixels of a glyph are drawn; the
// button lights up while the mouse is over it or it has the keyboard focus, shows the
// pushed glyph shifted by one pixel while pressed, and can blink. It takes the focus and
// is clicked with Space or Enter like any button; its hint is its tooltip and accessible
// name.
#include <QAbstractButton>
#include <QPixmap>
#include <QTimer>

namespace kep::ui {

class TImageButton : public QAbstractButton {
    Q_OBJECT

public:
    enum TGlyph { gActive = 0, gInactive = 1, gPushed = 2, gMask = 3, gDisabled = 4 };

    // designSize: the button's size in device-independent pixels.
    TImageButton(const QString& objectName, const QString& hint, QSize designSize,
                 QWidget* parent = nullptr);

    void SetGlyph(TGlyph which, const QPixmap& glyph);
    QPixmap Glyph(TGlyph which) const;
    // Blinks between the active and the inactive look until stopped.
    void SetBlinking(bool on);
    bool Blinking() const { return FBlinkTimer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap Masked(const QPixmap& glyph) const;

    QSize FDesignSize;
    QPixmap FGlyphs[5];
    bool FHover = false;
    bool FBlinkOn = false;
    QTimer FBlinkTimer;
};

} // namespace kep::ui
