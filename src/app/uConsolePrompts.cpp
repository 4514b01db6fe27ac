/*
 * Answers the program's prompts without waiting for anyone, so code that asks carries on at once.
 * Questions and the file and folder dialogs leave a line on standard error with the answer given,
 * then return the one that declines. Headless tells the start-up code whether to use these
 * prompts.
 */
#include "app/uConsolePrompts.h"

#include <QGuiApplication>

#include <iostream>

namespace kep::app {

namespace {
void Write(const char* kind, const QString& text) {
    std::cerr << "zumvo: " << kind << ": " << text.toStdString() << std::endl;
}
}  // namespace

// The platform name is known only once the Qt application object exists, so this must not be asked
// earlier.
bool TConsolePrompts::Headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

void TConsolePrompts::Error(QWidget*, const QString& text) { Write("error", text); }
void TConsolePrompts::Message(QWidget*, const QString& text) { Write("message", text); }

bool TConsolePrompts::Confirm(QWidget*, const QString& text) {
    Write("question (answered No)", text);
    return false;
}

ui::TPrompts::TAnswer TConsolePrompts::Ask(QWidget*, const QString& text) {
    Write("question (answered Cancel)", text);
    return TAnswer::Cancel;
}

std::optional<QString> TConsolePrompts::BrowseFolder(QWidget*, const QString& title,
                                                     const QString&) {
    Write("folder browser (cancelled)", title);
    return std::nullopt;
}

std::optional<QString> TConsolePrompts::OpenFile(QWidget*, const QString& title, const QString&) {
    Write("file dialog (cancelled)", title);
    return std::nullopt;
}

// Unlike the file dialogs, the font and colour choosers are cancelled without writing a line.
std::optional<QFont> TConsolePrompts::ChooseFont(QWidget*, const QFont&) { return std::nullopt; }
std::optional<QColor> TConsolePrompts::ChooseColor(QWidget*, const QColor&) { return std::nullopt; }

bool TConsolePrompts::OpenUrl(const QUrl& url) {
    Write("not opened", url.toString());
    return false;
}

}  // namespace kep::app
