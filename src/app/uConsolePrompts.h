#pragma once
// The prompts of a program running where nobody can see a window (the offscreen and
// minimal platforms): every box is written to standard error, questions answer No or
// Cancel, dialogs are cancelled and nothing is opened. A box that waited for a click there
// would hang the program for ever.
#include "ui/uPrompts.h"

namespace kep::app {

class TConsolePrompts : public ui::TPrompts {
public:
    void Error(QWidget* parent, const QString& text) override;
    void Message(QWidget* parent, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& text) override;
    TAnswer Ask(QWidget* parent, const QString& text) override;
    std::optional<QString> BrowseFolder(QWidget* parent, const QString& title,
                                        const QString& start) override;
    std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                    const QString& filter) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    bool OpenUrl(const QUrl& url) override;

    // Whether the running platform has no screen to show a box on.
    static bool Headless();
};

}  // namespace kep::app
