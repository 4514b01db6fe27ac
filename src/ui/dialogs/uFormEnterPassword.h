#pragma once
// Asks for the current password before a profile is submitted.
#include <QDialog>

namespace kep::ui {

class TFormEnterPassword : public QDialog {
    Q_OBJECT

public:
    explicit TFormEnterPassword(QWidget* parent = nullptr);
    QString EnteredPassword() const;
};

} // namespace kep::ui
