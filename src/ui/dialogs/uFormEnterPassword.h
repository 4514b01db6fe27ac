#pragma once
// Asks for the current password before a profile is submitted. The field is empty at
// every showing; Enter confirms, Esc cancels.
#include <QDialog>

class QLineEdit;

namespace kep::ui {

class TFormEnterPassword : public QDialog {
    Q_OBJECT

public:
    explicit TFormEnterPassword(QWidget* parent = nullptr);
    QString EnteredPassword() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* ePassword = nullptr;
};

}  // namespace kep::ui
