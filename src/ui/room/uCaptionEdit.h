#pragma once
// eCaption: the caption being written, one paragraph of centred plain text. Enter never
// makes a line break: it asks whether to send (the room view decides).
#include <QTextEdit>

#include <functional>

namespace kep::ui {

class TCaptionEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TCaptionEdit(QWidget* parent = nullptr);

    // Enter or Return: true swallows the key (the send button is enabled).
    std::function<bool()> OnEnterKey;

    QString Text() const { return toPlainText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// The text without characters below 32; anchor and position follow the characters kept.
QString WithoutControls(const QString& text, int* anchor = nullptr, int* position = nullptr);

}  // namespace kep::ui
