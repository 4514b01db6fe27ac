#include "ui/chat/uChatView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>

namespace kep::ui {

TChatView::TChatView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("mMessages");
    setAccessibleName("Chat messages");
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    document()->setDocumentMargin(6);
    viewport()->setMouseTracking(true);
}

QString TChatView::LinkAt(const QPoint& viewportPos) const {
    // The format of the character under the point, not the one before the caret.
    QTextCursor cursor = cursorForPosition(viewportPos);
    const QTextBlock block = cursor.block();
    const int at = cursor.position() - block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - block.position();
        if (!fragment.charFormat().isAnchor()) continue;
        if (at >= start && at <= start + fragment.length()) {
            // Only when the point is over the text itself, not the empty rest of the row.
            const QRect caret = cursorRect(cursor);
            if (std::abs(caret.center().y() - viewportPos.y()) > caret.height()) return {};
            return fragment.charFormat().anchorHref();
        }
    }
    return {};
}

void TChatView::mousePressEvent(QMouseEvent* event) {
    FPressedLink = event->button() == Qt::LeftButton ? LinkAt(event->position().toPoint()) : QString();
    QPlainTextEdit::mousePressEvent(event);
}

void TChatView::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(LinkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                      : Qt::PointingHandCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

void TChatView::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    const QString link = event->button() == Qt::LeftButton ? LinkAt(event->position().toPoint()) : QString();
    // A click, not the end of a selection that started on the link.
    if (!link.isEmpty() && link == FPressedLink && !textCursor().hasSelection()) emit LinkClicked(link);
    FPressedLink.clear();
    emit MouseReleased();
}

QMenu* TChatView::CreatePopup() {
    auto* menu = new QMenu(this);
    menu->setObjectName("pmMessages");
    QAction* copy = menu->addAction("Copy", this, &QPlainTextEdit::copy);
    copy->setObjectName("pmiCopy");
    copy->setEnabled(textCursor().hasSelection());
    QAction* all = menu->addAction("Select all", this, &QPlainTextEdit::selectAll);
    all->setObjectName("pmiSelectAll");
    all->setEnabled(!document()->isEmpty());
    menu->addSeparator();
    QAction* clear = menu->addAction("Clear", this, &TChatView::ClearRequested);
    clear->setObjectName("pmiClear");
    return menu;
}

void TChatView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreatePopup();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace kep::ui
