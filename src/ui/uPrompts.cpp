/*
 * Puts questions and choices to the user through Qt's modal dialogs and opens web addresses. The
 * message dialogs share one helper for title and plain text. Where a dialog returns an answer,
 * dismissing it gives false, Cancel or nullopt, so callers need no separate check.
 */
#include "ui/uPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace kep::ui {

// Needs a host as well as the scheme, so "file:" and "mailto:" addresses fail, and so does "http:"
// alone.
bool TPrompts::IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

namespace {
QString Title() {
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Zumvo") : t;
}

QMessageBox::StandardButton Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, Title(), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);  // texts may carry user or server words
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
}  // namespace

void TQtPrompts::Error(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void TQtPrompts::Message(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

bool TQtPrompts::Confirm(QWidget* parent, const QString& text) {
    // Anything but Yes is a refusal, including closing the box with Escape.
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

TPrompts::TAnswer TQtPrompts::Ask(QWidget* parent, const QString& text) {
    switch (Box(parent, QMessageBox::Question, text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return TAnswer::Yes;
        case QMessageBox::No:
            return TAnswer::No;
        // Covers the Cancel button and a box closed without a choice.
        default:
            return TAnswer::Cancel;
    }
}

std::optional<QString> TQtPrompts::BrowseFolder(QWidget* parent, const QString& title,
                                                const QString& start) {
    const QString dir = QFileDialog::getExistingDirectory(parent, title, start);
    // Qt returns an empty string when the dialog is cancelled.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

std::optional<QString> TQtPrompts::OpenFile(QWidget* parent, const QString& title,
                                            const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<QFont> TQtPrompts::ChooseFont(QWidget* parent, const QFont& initial) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    // Only the flag shows a cancel, because getFont then returns the initial font, which looks
    // like a choice.
    if (!ok) return std::nullopt;
    return f;
}

std::optional<QColor> TQtPrompts::ChooseColor(QWidget* parent, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent);
    // A cancelled colour dialog returns an invalid colour.
    if (!c.isValid()) return std::nullopt;
    return c;
}

bool TQtPrompts::OpenUrl(const QUrl& url) {
    // Checked before the desktop sees the address, since openUrl would start whatever program
    // handles another scheme. True means that the request was passed on, not that a page loaded.
    if (!IsWebAddress(url)) return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace kep::ui
