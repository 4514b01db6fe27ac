#pragma once
// The focus frame of the framed input controls (chat input, rooms list, caption entry):
// two one-pixel rectangles over the control's border, the focus colour while it has the
// focus, the content colour otherwise. Drawn by a transparent overlay that follows the
// control, so the control paints as usual underneath.
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace kep::ui {

class TFocusFrame : public QObject {
    Q_OBJECT

public:
    explicit TFocusFrame(QObject* parent = nullptr);
    ~TFocusFrame() override;

    void SetColors(const QColor& focused, const QColor& unfocused);
    // Paints the frame of control in the colour its focus calls for.
    void Paint(QWidget* control);
    // The colour the frame of control shows now (invalid when none was painted).
    QColor FrameColor(QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TOverlay;
    TOverlay* OverlayOf(QWidget* control);
    void Place(QWidget* control, TOverlay* overlay);

    QColor FFocused, FUnfocused;
    QHash<QWidget*, QPointer<TOverlay>> FOverlays;
};

}  // namespace kep::ui
