#pragma once
// "How to play": the rules of the game as this client and its reference service play them,
// reachable from the main window (Shift+F1, the room's "How to play") and the about box.
#include "ui/uUiContext.h"

#include <QDialog>

class QTextBrowser;

namespace kep::ui {

class TFormHowToPlay : public QDialog {
    Q_OBJECT

public:
    explicit TFormHowToPlay(TUiContext& context, QWidget* parent = nullptr);

    // The rules as plain text, headings included (what the dialog shows).
    QString RulesText() const;

private:
    void FillRules();

    TUiContext& FContext;
    QTextBrowser* mRules = nullptr;
};

}  // namespace kep::ui
