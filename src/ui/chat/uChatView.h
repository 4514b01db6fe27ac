#pragma once
// mMessages: the read-only pane of coloured chat lines. The lines live in a QTextDocument
// (one block a line, with its character formats and links); the view draws them itself,
// laying out only the lines it shows, so a line added at the bottom costs one layout, one
// blit of what is already on screen and the paint of the new line, however many lines the
// room holds. The scroll bar counts lines: its value is the top line, and at its maximum
// the newest line sits on the bottom edge and the view follows new lines.
// The view keeps the newest lines within a count and a size, as the room does; older lines
// are dropped and what is on screen stays put.
// A click on a link reports it; every mouse release is reported so the pane can hand the
// focus back to the input.
#include <QAbstractScrollArea>
#include <QTextCharFormat>

#include <limits>
#include <utility>
#include <vector>

class QMenu;
class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace kep::ui {

class TChatView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kOffScreen = std::numeric_limits<int>::min();
    static constexpr int kMaxLines = 5000;
    // A laid-out line costs some 40 bytes a character: a megabyte of text is 40 MB.
    static constexpr int kMaxCharacters = 1 << 20;

    explicit TChatView(QWidget* parent = nullptr);

    // The lines: one block each.
    QTextDocument* document() const { return FDocument; }
    // Adds a line at the bottom, its web addresses as links.
    void AppendLine(const QString& text, const QTextCharFormat& format);
    // Lines appended between these two are laid out once, at the end.
    void BeginBatch();
    void EndBatch();
    class TBatch {
    public:
        explicit TBatch(TChatView& view) : FView(view) { FView.BeginBatch(); }
        ~TBatch() { FView.EndBatch(); }
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;

    private:
        TChatView& FView;
    };
    void clear();
    bool isReadOnly() const { return true; }

    // The address of the link at a point of the viewport, or empty.
    QString LinkAt(const QPoint& viewportPos) const;
    // Where a cursor of the document is drawn, in viewport coordinates (null when the
    // line is not on screen).
    QRect cursorRect(const QTextCursor& cursor) const;
    // The document position nearest a point of the viewport.
    int PositionAt(const QPoint& viewportPos) const;

    bool HasSelection() const { return FAnchor != FPosition; }
    QString SelectedText() const;
    // Positions are clamped to the text.
    void Select(int anchor, int position);
    int SelectionStart() const { return std::min(FAnchor, FPosition); }
    int SelectionEnd() const { return std::max(FAnchor, FPosition); }
    // The end a Shift+click or key moves: where the caret is.
    int CaretPosition() const { return FPosition; }
    void copy();
    void selectAll();
    // The text of every line, one a row.
    QString PlainText() const;
    // Scrolls so the line holding a document position is on screen.
    void EnsureVisible(int position);

    // The pane's own menu (Copy, Select all, Clear), owned by the caller.
    QMenu* CreatePopup();

signals:
    void LinkClicked(const QString& href);
    void MouseReleased();
    void ClearRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TChatDocumentLayout;
    // What screen readers are given of the view (uChatView_accessible.cpp).
    static void InstallAccessible();
    // The first line on screen and the y of its top in the viewport.
    struct TPlacement {
        int Block = 0;
        int Top = 0;
    };
    // A line laid out: its height and the width of its widest row, in pixels.
    struct TLineBox {
        int Height = 0;
        int Width = 0;
    };

    // Lays the line out for the current width when it is not yet; its height in pixels.
    const TLineBox& Box(int blockNumber) const;
    int LineHeight(int blockNumber) const;
    // The right edge of the text of the lines from this one to the newest.
    int ContentRight(int fromBlock) const;
    int TextWidth() const;
    TPlacement Placement() const;
    bool AtBottom() const;
    // The top of a line in the viewport, or kOffScreen when it is not on screen.
    int TopOf(int blockNumber) const;
    int TopOf(int blockNumber, const TPlacement& at) const;
    // The line under a y of the viewport (clamped to the first and last lines on screen),
    // laid out, and its top.
    std::pair<QTextBlock, int> LineAtY(int y) const;
    // How many lines at the end fit the viewport whole; the scroll bar's range follows.
    void UpdateRange(bool stayAtBottom);
    void AppendOne(const QString& text, const QTextCharFormat& format);
    // Removes the oldest lines over the limits.
    void DropOldest();
    // Anything but an append at the bottom: every layout is redone on demand.
    void Relayout();
    void DocumentChanged();

    QTextDocument* FDocument = nullptr;
    // The size of every line for the width laid out, 0 while not laid out.
    mutable std::vector<TLineBox> FBoxes;
    int FLaidWidth = 0;
    int FBatch = 0;
    bool FAppending = false;  // the document changes from AppendLine handle themselves
    bool FSettingRange = false;
    int FAnchor = 0;
    int FPosition = 0;
    bool FSelecting = false;
    QString FPressedLink;
};

}  // namespace kep::ui
