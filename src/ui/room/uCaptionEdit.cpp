/*
 * Keeps a caption editor to plain, centred text and decides what becomes of the Enter key. Key
 * presses pass through a callback set by the owner, while pasted or dropped content is cut down to
 * its text. A separate helper strips control characters and line breaks from a string and moves a
 * cursor or selection along with the cut.
 */
#include "ui/room/uCaptionEdit.h"

#include <QKeyEvent>
#include <QMimeData>

namespace kep::ui {

TCaptionEdit::TCaptionEdit(QWidget* parent) : QTextEdit(parent) {
    setObjectName("eCaption");
    setAccessibleName("Caption");
    setAccessibleDescription("Enter your caption for this picture:");
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document()->setDefaultTextOption(option);
}

void TCaptionEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Ctrl+Enter belongs to the retract action; no variant of Enter breaks the line.
        if (event->modifiers() & Qt::ControlModifier) {
            event->accept();
            return;
        }
        // The callback may be unset; without one, or when it answers false, the key goes on to
        // QTextEdit.
        if (OnEnterKey && OnEnterKey()) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TCaptionEdit::insertFromMimeData(const QMimeData* source) {
    // Pasted text only, never markup.
    if (source && source->hasText()) insertPlainText(source->text());
}

QString WithoutControls(const QString& text, int* anchor, int* position) {
    QString out;
    out.reserve(text.size());
    int a = anchor ? *anchor : 0, p = position ? *position : 0;
    const int a0 = a, p0 = p;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A paragraph break inside the document counts as a line break.
        if (c.unicode() < 32 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            // i counts in the input, so it is compared with the untouched a0 and p0. For "a\nb"
            // with position 2 the break at 1 lies before it, giving 1; a position right at a
            // removed character stays.
            if (i < a0) --a;
            if (i < p0) --p;
            continue;
        }
        out.append(c);
    }
    if (anchor) *anchor = a;
    if (position) *position = p;
    return out;
}

}  // namespace kep::ui
