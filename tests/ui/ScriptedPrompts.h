#pragma once
// Prompts answered from a script: every question is recorded, answers are taken in order
// (a default when the script has run out).
#include "ui/uPrompts.h"

#include <QStringList>

#include <deque>

namespace kep::test {

class TScriptedPrompts : public ui::TPrompts {
public:
    struct TAsked {
        QString Kind;  // "error", "message", "confirm", "ask", "folder", "file", "font", "colour",
                       // "url"
        QString Text;
    };
    std::vector<TAsked> Asked;
    std::deque<TAnswer> Answers;  // for Confirm (Yes/No) and Ask
    std::deque<std::optional<QString>> Files;  // for OpenFile and BrowseFolder
    std::deque<std::optional<QFont>> Fonts;
    std::deque<std::optional<QColor>> Colours;
    std::vector<QUrl> OpenedUrls;

    QStringList Texts(const QString& kind) const {
        QStringList out;
        for (const auto& a : Asked)
            if (a.Kind == kind) out << a.Text;
        return out;
    }

    void Error(QWidget*, const QString& text) override { Asked.push_back({"error", text}); }
    void Message(QWidget*, const QString& text) override { Asked.push_back({"message", text}); }
    bool Confirm(QWidget*, const QString& text) override {
        Asked.push_back({"confirm", text});
        return Next(Answers, TAnswer::No) == TAnswer::Yes;
    }
    TAnswer Ask(QWidget*, const QString& text) override {
        Asked.push_back({"ask", text});
        return Next(Answers, TAnswer::Cancel);
    }
    std::optional<QString> BrowseFolder(QWidget*, const QString& title, const QString&) override {
        Asked.push_back({"folder", title});
        return Next(Files, std::optional<QString>());
    }
    std::optional<QString> OpenFile(QWidget*, const QString& title,
                                    const QString& filter) override {
        Asked.push_back({"file", title + "|" + filter});
        return Next(Files, std::optional<QString>());
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override {
        Asked.push_back({"font", QString()});
        return Next(Fonts, std::optional<QFont>());
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override {
        Asked.push_back({"colour", QString()});
        return Next(Colours, std::optional<QColor>());
    }
    bool OpenUrl(const QUrl& url) override {
        Asked.push_back({"url", url.toString()});
        if (!IsWebAddress(url)) return false;
        OpenedUrls.push_back(url);
        return true;
    }

private:
    // GCC's optimiser takes the copy of an optional answer (std::optional<QString>) for
    // maybe uninitialised once inlined; it is always constructed before it is read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    template <class T>
    static T Next(std::deque<T>& q, T fallback) {
        if (q.empty()) return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
};

}  // namespace kep::test
