#pragma once
// An image button of the skinned window: four glyphs (active, inactive, pushed, mask) and
// for some a fifth (disabled). The mask says which pixels of a glyph are drawn; the
// button lights up while the mouse is over it or it has the keyboard focus, shows the
// pushed glyph shifted by one pixel while pressed, and can blink. It takes the focus and
// is clicked with Space or Enter like any button; its hint is its tooltip and accessible
// name.
//
// The mask rule: a mask pixel's darkness is the opacity of the glyph pixel under it. Black
// is drawn, white is left out (the window behind shows), greys blend, so our masks give
// soft edges and a two-colour mask of a skin works as it always did. A glyph without a
// mask is drawn whole. A missing disabled glyph is the inactive one, faded.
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

    // The glyph drawn now, as it looks through the mask (for tests and the frame's shots).
    TGlyph Shown() const;
    // A glyph with the mask applied as its alpha channel; the glyph itself when the mask is
    // null or of another size.
    static QPixmap ApplyMask(const QPixmap& glyph, const QPixmap& mask);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPixmap Masked(TGlyph which) const;
    void Remask();

    QSize FDesignSize;
    QPixmap FGlyphs[5];
    QPixmap FMasked[5];  // the glyphs through the mask, made when a glyph changes
    bool FHover = false;
    bool FBlinkOn = false;
    bool FKeyboardFocus = false;  // the focus came by keyboard: the ring shows
    QTimer FBlinkTimer;
};

}  // namespace kep::ui
