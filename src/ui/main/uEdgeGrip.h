#pragma once
// An invisible strip along one edge or corner of the borderless main window: the cursor
// shows the resize direction and a press hands the resize to the window system.
#include <QWidget>

namespace kep::ui {

class TEdgeGrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 5;

    TEdgeGrip(Qt::Edges edges, QWidget* window);
    Qt::Edges Edges() const { return FEdges; }
    // Follows the window's size.
    void Place();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Qt::Edges FEdges;
};

}  // namespace kep::ui
