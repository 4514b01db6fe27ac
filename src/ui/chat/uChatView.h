#pragma once
// mMessages: the read-only pane of coloured chat lines. A plain-text layout keeps appending
// and scrolling cheap however many lines the room has; the lines keep their character
// formats and the links in them. A click on a link reports it; every mouse release is
// reported so the pane can hand the focus back to the input.
#include <QPlainTextEdit>

class QMenu;

namespace kep::ui {

class TChatView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TChatView(QWidget* parent = nullptr);

    // The address of the link at a point of the viewport, or empty.
    QString LinkAt(const QPoint& viewportPos) const;
    // The pane's own menu (Copy, Select all, Clear), owned by the caller.
    QMenu* CreatePopup();

signals:
    void LinkClicked(const QString& href);
    void MouseReleased();
    void ClearRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString FPressedLink;
};

} // namespace kep::ui
