#pragma once
// The check box of our windows: a rounded box in the content colour that fills with the
// focus colour and a white tick when checked; its caption in the text colour. Drawn by us,
// so it looks the same under every style sheet and skin.
#include <QCheckBox>

namespace kep::ui {

class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    TCheckBox(const QString& objectName, const QString& caption, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace kep::ui
