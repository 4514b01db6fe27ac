#pragma once
// Prompts for benchmarks: no one is there to answer, so every question gets its negative
// answer and errors go to stderr, where a run that went wrong shows why.
#include "ui/uPrompts.h"

#include <iostream>

namespace kep::bench {

class TBenchPrompts : public ui::TPrompts {
public:
    void Error(QWidget*, const QString& text) override {
        std::cerr << "error: " << text.toStdString() << "\n";
    }
    void Message(QWidget*, const QString& text) override {
        std::cerr << text.toStdString() << "\n";
    }
    bool Confirm(QWidget*, const QString&) override { return false; }
    TAnswer Ask(QWidget*, const QString&) override { return TAnswer::Cancel; }
    std::optional<QString> BrowseFolder(QWidget*, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> OpenFile(QWidget*, const QString&, const QString&) override {
        return {};
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override { return {}; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return {}; }
    bool OpenUrl(const QUrl&) override { return false; }
};

}  // namespace kep::bench
