// mMessages for screen readers: a read-only, multi-line text whose characters, selection
// and geometry are the view's.
#include "ui/chat/uChatView.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kep::ui {

namespace {

// Keeps no text of its own: each answer is read from the view when the screen reader asks, so
// nothing here can go stale. Offsets are positions in the view's document, where the break between
// two lines counts as one character; characterCount, text, characterRect and the selection methods
// all have to agree on that.
class TChatViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The role says text field; state() adds readOnly, so that the pane is not announced as one to
    // type in.
    explicit TChatViewAccessible(TChatView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    // The text interface is the second base, so it has its own address inside the object. The cast
    // moves the pointer there; a plain this sent through void* would be read as the wrong type.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return View()->PlainText();
        return QAccessibleWidget::text(t);
    }

    // The view has one selection at most, so an index other than 0 is answered like no selection,
    // with 0 and 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const bool has = selectionIndex == 0 && View()->HasSelection();
        *startOffset = has ? View()->SelectionStart() : 0;
        *endOffset = has ? View()->SelectionEnd() : 0;
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        View()->Select(startOffset, endOffset);
    }
    // Collapses the selection onto its end, which is also where the caret goes: anchor 9 and caret
    // 4 become 9 and 9.
    void removeSelection(int) override {
        View()->Select(View()->SelectionEnd(), View()->SelectionEnd());
    }
    void setSelection(int, int startOffset, int endOffset) override {
        View()->Select(startOffset, endOffset);
    }
    int cursorPosition() const override { return View()->CaretPosition(); }
    void setCursorPosition(int position) override { View()->Select(position, position); }
    QString text(int startOffset, int endOffset) const override {
        const int count = characterCount();
        startOffset = std::clamp(startOffset, 0, count);
        // The lower bound is the start already clamped, so a reversed pair gives an empty text and
        // not a negative length. With 10 characters, (8, 3) becomes (8, 8) and (4, 50) becomes (4,
        // 10).
        endOffset = std::clamp(endOffset, startOffset, count);
        return View()->PlainText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override {
        // QTextDocument counts the closing paragraph separator too: an empty document reports 1
        // and a line "ab" reports 3, which become 0 and 2 here.
        return std::max(0, View()->document()->characterCount() - 1);
    }
    // Measures the character as the gap between the caret before it and the caret after it, then
    // maps the result to the screen. A line that is not on screen has no caret rectangle and gives
    // an empty one.
    QRect characterRect(int offset) const override {
        QTextCursor cursor(View()->document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        const QRect start = View()->cursorRect(cursor);
        if (start.isNull()) return {};
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect next = View()->cursorRect(cursor);
        // The gap is a width only while both carets stand on the same row. Where the next one
        // wraps to a new row, or cannot move at the end of the text, the width falls back to 1.
        const int width = next.top() == start.top() && next.left() > start.left()
                              ? next.left() - start.left()
                              : 1;
        return QRect(View()->viewport()->mapToGlobal(start.topLeft()),
                     QSize(width, start.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = View()->viewport()->mapFromGlobal(point);
        // PositionAt answers with the nearest position even for a point beside the text, so points
        // outside the viewport have to be turned away first.
        if (!View()->viewport()->rect().contains(at)) return -1;
        return View()->PositionAt(at);
    }
    void scrollToSubstring(int startIndex, int) override { View()->EnsureVisible(startIndex); }
    // The run of equal formatting around offset, as "name:value;" pairs: what tells a
    // private line from a room line, a /me line from a plain one.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int count = characterCount();
        if (offset < 0 || offset >= count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        const QTextBlock block = View()->document()->findBlock(offset);
        // Stands for an offset that no fragment holds, the line break. For a first line "ab",
        // offset 2 gives the run 2 to 3 with the block's own format; offsets 0 and 1 find their
        // fragment in the loop.
        QTextCharFormat format = block.charFormat();
        *startOffset = offset;
        *endOffset = offset + 1;  // the line break between two lines
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.contains(offset)) continue;
            format = fragment.charFormat();
            *startOffset = fragment.position();
            *endOffset = fragment.position() + fragment.length();
            break;
        }
        return Attributes(format);
    }

private:
    TChatView* View() const { return static_cast<TChatView*>(widget()); }

    // What the format leaves unset is drawn with the view's font and palette, so those fill the
    // gaps here.
    QString Attributes(const QTextCharFormat& format) const {
        const QFont base = View()->font();
        // An unset weight has to be told from one set to normal, or a bold view font would be
        // reported as normal. Any set weight above Normal, such as Medium, counts as bold.
        const bool bold = format.hasProperty(QTextFormat::FontWeight)
                              ? format.fontWeight() > QFont::Normal
                              : base.bold();
        const bool italic =
            format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
        // A foreground that was never set has the style NoBrush, which leads to the palette's text
        // colour.
        const QColor colour = format.foreground().style() == Qt::SolidPattern
                                  ? format.foreground().color()
                                  : View()->palette().color(QPalette::Text);
        const auto rgb = [](const QColor& c) {
            return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
        };
        QString out = QStringLiteral("color:%1;font-weight:%2;font-style:%3;")
                          .arg(rgb(colour), bold ? "bold" : "normal", italic ? "italic" : "normal");
        if (format.background().style() == Qt::SolidPattern)
            out += QStringLiteral("background-color:%1;").arg(rgb(format.background().color()));
        if (format.fontUnderline() || format.isAnchor())
            out += QStringLiteral("text-underline-style:solid;");
        return out;
    }
};

// Qt offers it objects of other classes as well; nullptr lets the search go on to the next
// factory. The cast decides, not the class name passed in.
QAccessibleInterface* ChatViewAccessibleFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<TChatView*>(object)) return new TChatViewAccessible(view);
    return nullptr;
}

}  // namespace

void TChatView::InstallAccessible() {
    // The initialiser of a local static runs once, so repeated calls register the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(ChatViewAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace kep::ui
