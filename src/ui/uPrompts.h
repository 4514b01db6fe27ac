#pragma once
// Every message box, confirmation, folder browser, file, font and colour dialog and every
// opened web address goes through this one interface: the program gives its windows the
// Qt implementation (TQtPrompts), tests give a scripted one.
#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace kep::ui {

class TPrompts {
public:
    enum class TAnswer { Yes, No, Cancel };

    virtual ~TPrompts() = default;

    // The standard error box (OK button), titled with the program's title.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // A warning or information box with an OK button.
    virtual void Message(QWidget* parent, const QString& text) = 0;
    // Yes / No; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;
    // Yes / No / Cancel.
    virtual TAnswer Ask(QWidget* parent, const QString& text) = 0;
    virtual std::optional<QString> BrowseFolder(QWidget* parent, const QString& title,
                                                const QString& start) = 0;
    // filter in Qt's form: "Pictures (*.jpg *.bmp);;All files (*)".
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                            const QString& filter) = 0;
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
    // Opens a web address in the default browser; only http and https are opened.
    // True when it was handed on.
    virtual bool OpenUrl(const QUrl& url) = 0;

    static bool IsWebAddress(const QUrl& url);
};

// The program's prompts: Qt's dialogs and QDesktopServices.
class TQtPrompts : public TPrompts {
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
};

}  // namespace kep::ui
