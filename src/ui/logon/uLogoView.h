#pragma once
// The program's logo: the designed picture, the skin's when one replaced it, and our own
// drawing of the mark while there is no picture at all. Sized to its picture.
#include <QPixmap>
#include <QWidget>

namespace kep::ui {

class TLogoView : public QWidget {
    Q_OBJECT

public:
    // drawnSize: the size of our own drawing, when there is no picture.
    TLogoView(const QString& objectName, QSize drawnSize, QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    QPixmap Picture() const { return FPicture; }
    QSize sizeHint() const override;

    // Our mark: a caption bubble on a blue tile.
    static void DrawMark(QPainter& painter, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize FDrawnSize;
    QPixmap FPicture;
};

} // namespace kep::ui
