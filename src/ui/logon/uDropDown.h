#pragma once
// The drop-down field of our windows: the style sheet draws the box, we draw the chevron,
// so the field looks the same under every skin.
#include <QComboBox>

namespace kep::ui {

class TDropDown : public QComboBox {
    Q_OBJECT

public:
    TDropDown(const QString& objectName, const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kep::ui
