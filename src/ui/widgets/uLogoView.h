#pragma once
// The program's logo: the designed picture or the skin's, shown whole at its design size
// or scaled down, keeping its proportions, to a given height (the wizard's heading).
#include <QPixmap>
#include <QWidget>

namespace kep::ui {

class TLogoView : public QWidget {
    Q_OBJECT

public:
    TLogoView(const QString& objectName, QWidget* parent = nullptr);

    // height 0: the picture's design size; else scaled to that height.
    void SetPicture(const QPixmap& picture, int height = 0);
    QPixmap Picture() const { return FPicture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    int FHeight = 0;
};

}  // namespace kep::ui
