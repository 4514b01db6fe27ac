#pragma once
// A picture shown centred and stretched to its area, keeping its proportions, at a
// brightness level from 0 (black) to 100 (unchanged). The level always applies to the
// picture the box was loaded with, so a fade never compounds.
#include <QImage>
#include <QWidget>

namespace kep::ui {

class TPictureBox : public QWidget {
    Q_OBJECT

public:
    explicit TPictureBox(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }
    bool HasPicture() const { return !FPicture.isNull(); }
    // Back to the loaded picture at full brightness.
    void ResetEffects();
    // Clamped to 0..100.
    void SetBrightness(int level);
    int Brightness() const { return FBrightness; }
    // Where the picture lands inside the box (empty without a picture).
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
    // The picture scaled to where it lands, kept while only the brightness changes (a fade
    // repaints it every step).
    QImage FScaled;
    QSize FScaledSize;  // the picture's place it was scaled for, in device-independent pixels
    int FBrightness = 100;
};

}  // namespace kep::ui
