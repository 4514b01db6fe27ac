#pragma once
// One picture of the skinned frame (the title panels, the bevel pieces, the buttons
// strip): drawn at its own size or stretched over the control; a null picture draws
// nothing, so the panel behind it shows.
#include <QPixmap>
#include <QWidget>

namespace kep::ui {

class TFramePicture : public QWidget {
    Q_OBJECT

public:
    TFramePicture(const QString& objectName, bool stretch, QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return FPicture; }
    bool Stretch() const { return FStretch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    bool FStretch;
};

}  // namespace kep::ui
