#pragma once
// TSplitterGrip: the grip a splitter's handle shows, a row of dots across its middle, so
// the player sees that the handle can be dragged. It sits on the handle, takes no mouse
// events (the handle keeps its drag and double click) and follows the handle's size.
#include <QColor>
#include <QWidget>

class QSplitterHandle;

namespace kep::ui {

class TSplitterGrip : public QWidget {
    Q_OBJECT

public:
    // Puts a grip on handle (owned by it), or gives back the one it has.
    static TSplitterGrip* On(QSplitterHandle* handle);
    void SetColour(const QColor& colour);
    QColor Colour() const { return FColour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TSplitterGrip(QSplitterHandle* handle);
    void Place();

    QSplitterHandle* FHandle;
    QColor FColour{0x6E, 0x6E, 0x6E};
};

}  // namespace kep::ui
