/*
 * Shows chat lines from a QTextDocument in a scroll area that does its own layout, painting,
 * selection and links, so that only the lines needed for the screen are measured. The scroll bar
 * counts lines, not pixels: its value is the number of a text block, and Placement turns it into
 * the first shown block and its top. Edits reach the view through TChatDocumentLayout and
 * DocumentChanged, which starts over with Relayout; single appends and drops set FAppending and
 * keep the cached sizes in FBoxes themselves. UpdateRange must follow each change of lines, width
 * or height, because painting and hit testing build on the bar.
 */
#include "ui/chat/uChatView.h"

#include "ui/chat/uChatLine.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace kep::ui {

namespace {

constexpr int kMargin = 6;  // around the lines, as the pane always had
constexpr int kOffScreen = TChatView::kOffScreen;

// Every line changes the bar's range, yet its handle moves by a pixel only every few dozen
// lines: the bar repaints only when what it draws changes. Changes made between Hold and
// Release are looked at once.
class TChatScrollBar : public QScrollBar {
public:
    explicit TChatScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

    // Until Release, sliderChange only notes that something changed. UpdateRange may set range,
    // page step and value in a row, and the handle is then compared once, with all three in place.
    void Hold() { FHeld = true; }
    void Release() {
        FHeld = false;
        if (FChanged) RepaintIfMoved(SliderValueChange);
        FChanged = false;
    }

protected:
    void sliderChange(SliderChange change) override {
        if (change == SliderOrientationChange) {
            // No real state of the ends equals -1, so the next comparison fails and the bar
            // repaints even if the handle rectangle happens to be the same.
            FEnds = -1;
            QScrollBar::sliderChange(change);
        } else if (FHeld) {
            FChanged = true;
        } else {
            RepaintIfMoved(change);
        }
    }

private:
    // Leaving out the base call only leaves out a repaint; the slider emits valueChanged on its
    // own. The ends are compared besides the handle because one step up from the bottom of a long
    // chat can leave the handle on the same pixel while ends goes from 2 to 0.
    void RepaintIfMoved(SliderChange change) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, this);
        const int ends = (value() <= minimum() ? 1 : 0) | (value() >= maximum() ? 2 : 0);
        if (handle == FHandle && ends == FEnds) return;
        FHandle = handle;
        FEnds = ends;
        QScrollBar::sliderChange(change);
    }

    QRect FHandle;
    int FEnds = -1;
    bool FHeld = false;
    bool FChanged = false;
};

}  // namespace

// The document's layout hands every change to the view; the view lays out only what it
// shows, so the document itself never lays out 10,000 lines.
class TChatDocumentLayout : public QAbstractTextDocumentLayout {
public:
    TChatDocumentLayout(QTextDocument* document, TChatView& view)
        : QAbstractTextDocumentLayout(document), FView(view) {}

    // Painting and hit testing are done by the view in paintEvent and PositionAt, so the document
    // gets neutral answers here.
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override {
        return QSizeF(FView.viewport()->width(), FView.viewport()->height());
    }
    QRectF frameBoundingRect(QTextFrame*) const override {
        return QRectF(QPointF(), documentSize());
    }
    // In viewport coordinates, not document coordinates. A line that is not on screen gets an
    // empty rectangle, which spares measuring all the lines above it.
    QRectF blockBoundingRect(const QTextBlock& block) const override {
        const int top = FView.TopOf(block.blockNumber());
        if (top == kOffScreen) return {};
        return QRectF(0, top, FView.viewport()->width(), FView.LineHeight(block.blockNumber()));
    }

protected:
    void documentChanged(int, int, int) override { FView.DocumentChanged(); }

private:
    TChatView& FView;
};

TChatView::TChatView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallAccessible();
    setObjectName("mMessages");
    setAccessibleName("Chat messages");
    setFrameShape(QFrame::NoFrame);
    // UpdateRange casts the bar to TChatScrollBar, so the bar has to be replaced before the
    // document and its layout exist and can cause a range update.
    setVerticalScrollBar(new TChatScrollBar(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar is always shown: a new range needs no new arrangement of the area, which the
    // area would otherwise redo after every line.
    disconnect(verticalScrollBar(), SIGNAL(rangeChanged(int, int)), this,
               SLOT(_q_showOrHideScrollBars()));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // We fill what we paint: the viewport is opaque, so scrolling blits what is on screen.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a pressed button too, or the pointing hand over links would not
    // appear.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);

    FDocument = new QTextDocument(this);
    // Lines are only added and dropped, and an undo stack would keep the text of dropped lines in
    // memory.
    FDocument->setUndoRedoEnabled(false);
    FDocument->setDocumentMargin(0);
    auto* layout = new TChatDocumentLayout(FDocument, *this);
    layout->setPaintDevice(viewport());
    FDocument->setDocumentLayout(layout);
    // One step is one chat line, however many rows it wraps to.
    verticalScrollBar()->setSingleStep(1);
    UpdateRange(true);
}

// --- lines -------------------------------------------------------------------------------

void TChatView::AppendLine(const QString& text, const QTextCharFormat& format) {
    AppendOne(text, format);
    // Within a batch the limits wait for EndBatch, which drops the surplus of all new lines in one
    // go.
    if (FBatch == 0) DropOldest();
}

// Adds one line at the end. In a batch it only inserts text, and sizes, range and painting follow
// in EndBatch. Otherwise it extends FBoxes by one entry, and if the view was at the bottom it
// shifts the picture up and paints just the new line.
void TChatView::AppendOne(const QString& text, const QTextCharFormat& format) {
    QTextCursor cursor(FDocument);
    cursor.movePosition(QTextCursor::End);
    // An empty document still has one block. The first line fills that block instead of starting a
    // second one.
    const bool wasEmpty = FDocument->isEmpty();
    if (FBatch > 0) {
        // Lines are separated, not terminated: no empty row under the newest line.
        if (!wasEmpty) cursor.insertBlock();
        InsertChatText(cursor, text, format);
        return;
    }
    // Must be read before UpdateRange: the new line raises the maximum, and a view that was at the
    // bottom would then look scrolled back.
    const bool follow = AtBottom();
    const int previous = FDocument->blockCount() - 1;
    // What is on screen before and after the line is found once each and passed on.
    const TPlacement shown = Placement();
    const int before = wasEmpty || !follow ? kOffScreen : TopOf(previous, shown);

    // Keeps DocumentChanged from running Relayout, which would throw away every cached size and
    // reset the selection. Positions before the end keep their meaning, so the selection can stay.
    FAppending = true;
    cursor.beginEditBlock();
    if (!wasEmpty) cursor.insertBlock();
    InsertChatText(cursor, text, format);
    cursor.endEditBlock();
    FAppending = false;

    if (QAccessible::isActive()) {
        const QTextBlock block = FDocument->lastBlock();
        // The separator in front of the line is part of the inserted text, so the insertion starts
        // one position before the block, except for the first line, which has none.
        QAccessibleTextInsertEvent inserted(this, wasEmpty ? 0 : block.position() - 1,
                                            wasEmpty ? block.text() : "\n" + block.text());
        QAccessible::updateAccessibility(&inserted);
    }
    const int added = FDocument->blockCount() - 1;
    // Earlier entries keep their sizes; the new one starts with height 0, which makes Box lay it
    // out when first asked.
    FBoxes.resize(static_cast<std::size_t>(added) + 1);
    FBoxes[static_cast<std::size_t>(added)] = {};
    UpdateRange(follow);
    // Not at the bottom: the new line is below what is shown, nothing on screen changes.
    if (!follow) return;
    const TPlacement now = Placement();
    // At the bottom the newest line is always on screen, right under the one before it.
    const int top = TopOf(added, now);
    if (before != kOffScreen) {
        const int after =
            previous < now.Block || top == kOffScreen ? kOffScreen : top - LineHeight(previous);
        if (after == kOffScreen) {
            viewport()->update();
            return;
        }
        // What is on screen moves up by the new line; only the line itself is painted.
        // Right of the widest line shown before and after there is only background.
        if (after != before)
            viewport()->scroll(0, after - before,
                               QRect(0, 0, ContentRight(shown.Block), viewport()->height()));
    }
    if (top != kOffScreen)
        viewport()->update(QRect(0, top, viewport()->width(), LineHeight(added)));
}

void TChatView::BeginBatch() {
    // Batches nest; only the outermost opens the edit block. Each BeginBatch needs its EndBatch,
    // or DocumentChanged stays silent and the view is not updated.
    if (FBatch++ == 0) QTextCursor(FDocument).beginEditBlock();
}

void TChatView::EndBatch() {
    // The one change of the whole batch reaches DocumentChanged here.
    if (--FBatch == 0) {
        // FBatch is already 0 here, so DocumentChanged lets the change through and Relayout runs.
        // DropOldest comes after it because it relies on the fresh sizes and range.
        QTextCursor(FDocument).endEditBlock();
        DropOldest();
    }
}

// Removes whole lines from the front until both limits hold. With three lines more than kMaxLines,
// drop starts at 3 and grows while the remaining characters exceed kMaxCharacters. The newest line
// is kept even if it alone is over the character limit.
void TChatView::DropOldest() {
    const int blocks = FDocument->blockCount();
    int drop = std::max(0, blocks - kMaxLines);
    const int characters = FDocument->characterCount();
    QTextBlock first = FDocument->findBlockByNumber(drop);
    while (first.next().isValid() && characters - first.position() > kMaxCharacters) {
        first = first.next();
        ++drop;
    }
    if (drop == 0) return;
    // The start of the first line kept, which equals the number of characters removed, separators
    // included. The selection is later moved back by the same amount.
    const int removed = first.position();
    const bool follow = AtBottom();
    // Read before UpdateRange lowers the maximum, since the bar may then cut its own value down.
    const int shownTop = verticalScrollBar()->value();
    QTextCursor cursor(FDocument);
    cursor.setPosition(removed, QTextCursor::KeepAnchor);
    const QString gone = QAccessible::isActive() ? cursor.selectedText() : QString();
    // The sizes go first: the document asks for the geometry of what is left while it
    // removes, and a list of the old length would have every line laid out again.
    FBoxes.erase(
        FBoxes.begin(),
        FBoxes.begin() + std::min<std::size_t>(FBoxes.size(), static_cast<std::size_t>(drop)));
    // The first line left may now live in the first line's block: laid out again.
    if (!FBoxes.empty()) FBoxes.front() = {};
    // The sizes and the selection are corrected by hand here, so DocumentChanged must not reset
    // them.
    FAppending = true;
    cursor.removeSelectedText();
    FAppending = false;
    if (QAccessible::isActive()) {
        QAccessibleTextRemoveEvent event(this, 0, gone);
        QAccessible::updateAccessibility(&event);
    }
    // With 80 characters removed, a selection from 50 to 100 becomes 0 to 20; one that lay wholly
    // in the dropped lines collapses to nothing at 0.
    FAnchor = std::max(0, FAnchor - removed);
    FPosition = std::max(0, FPosition - removed);
    UpdateRange(follow);
    if (follow) return;
    // Scrolled back: the same line stays on top, unless it was dropped.
    if (shownTop >= drop) {
        FSettingRange = true;
        verticalScrollBar()->setValue(shownTop - drop);
        FSettingRange = false;
        return;
    }
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// The document reports the change to its layout, and DocumentChanged then resets selection, sizes
// and range.
void TChatView::clear() { FDocument->clear(); }

QString TChatView::PlainText() const { return FDocument->toPlainText(); }

void TChatView::EnsureVisible(int position) {
    const int block = FDocument->findBlock(std::clamp(position, 0, FDocument->characterCount() - 1))
                          .blockNumber();
    const int top = TopOf(block);
    if (top != kOffScreen && top >= 0 && top + LineHeight(block) <= viewport()->height()) return;
    // Puts the line on top. A number beyond the maximum is cut to it by the bar, which shows the
    // last page, and the line is among those that fit there.
    verticalScrollBar()->setValue(block);
}

void TChatView::DocumentChanged() {
    // Single appends and drops do their own bookkeeping, and a batch is handled once when it ends.
    if (FAppending || FBatch > 0) return;
    // Positions may mean other text now.
    FAnchor = FPosition = 0;
    Relayout();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, PlainText());
        QAccessible::updateAccessibility(&changed);
    }
}

void TChatView::Relayout() {
    // Entries with height 0 mean not yet laid out. Nothing is measured here; UpdateRange then lays
    // out roughly the last page and painting the rest of what is shown.
    FBoxes.assign(static_cast<std::size_t>(FDocument->blockCount()), {});
    FLaidWidth = TextWidth();
    // AtBottom is evaluated before the range changes, so it still tells whether the user was at
    // the bottom of the old layout.
    UpdateRange(AtBottom());
    viewport()->update();
}

// --- geometry ----------------------------------------------------------------------------

int TChatView::TextWidth() const { return std::max(viewport()->width() - 2 * kMargin, 8); }

const TChatView::TLineBox& TChatView::Box(int blockNumber) const {
    // Every edit reaches Relayout or AppendLine; this only guards against a change seen
    // half-way (a geometry question in the middle of a batch).
    if (FBoxes.size() != static_cast<std::size_t>(FDocument->blockCount()))
        FBoxes.assign(static_cast<std::size_t>(FDocument->blockCount()), {});
    // Laid out on first use and cached until Relayout or DropOldest resets the entry. The call
    // also fills the block's QTextLayout, which painting and hit testing read directly.
    TLineBox& box = FBoxes[static_cast<std::size_t>(blockNumber)];
    if (box.Height > 0) return box;
    QTextLayout* layout = FDocument->findBlockByNumber(blockNumber).layout();
    // Long lines wrap between words, and inside a word only when it is wider than the pane.
    static const QTextOption option = [] {
        QTextOption o;
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return o;
    }();
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    qreal width = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(FLaidWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout->endLayout();
    // Whole pixels: a line moved by a blit lands where a full paint would draw it.
    box.Height = std::max(1, static_cast<int>(std::ceil(y)));
    box.Width = static_cast<int>(std::ceil(width));
    return box;
}

int TChatView::LineHeight(int blockNumber) const { return Box(blockNumber).Height; }

// AppendOne calls this at the bottom with the first block that was shown, so the loop covers about
// one screen of lines and not the whole chat.
int TChatView::ContentRight(int fromBlock) const {
    int widest = 0;
    for (int block = fromBlock; block < FDocument->blockCount(); ++block)
        widest = std::max(widest, Box(block).Width);
    // A little room for what a glyph draws beyond its advance (italics).
    return std::min(viewport()->width(), kMargin + widest + kMargin);
}

bool TChatView::AtBottom() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

// Scrolled back, the line numbered by the bar's value starts at the top margin. At the bottom,
// lines are stacked upwards from the lower edge, and the first may be cut off: with a height of
// 400 and 100 lines of 20 pixels, top goes from 394 down to -6 at block 80, so {80, -6} is
// returned although the bar stands at 81.
TChatView::TPlacement TChatView::Placement() const {
    if (!AtBottom()) return {verticalScrollBar()->value(), kMargin};
    // At the bottom the newest line sits on the bottom edge, unless every line fits.
    int top = viewport()->height() - kMargin;
    for (int block = FDocument->blockCount() - 1;; --block) {
        top -= LineHeight(block);
        if (top <= kMargin) return {block, top};
        if (block == 0) return {0, kMargin};
    }
}

int TChatView::TopOf(int blockNumber) const { return TopOf(blockNumber, Placement()); }

// Walks down from the first shown line and stops at the lower edge, so the cost depends on the
// screen and not on the length of the chat. The result can be negative for a first line that is
// cut off, which is why kOffScreen and not the sign marks a line that is not shown.
int TChatView::TopOf(int blockNumber, const TPlacement& at) const {
    if (blockNumber < at.Block || blockNumber >= FDocument->blockCount()) return kOffScreen;
    int top = at.Top;
    for (int block = at.Block; top < viewport()->height(); ++block) {
        if (block == blockNumber) return top;
        top += LineHeight(block);
    }
    return kOffScreen;
}

// Finds the line under y together with its top. A y above the lines gives the first shown one, and
// a y below them the last shown one, so a drag that leaves the pane still has a line to select in.
std::pair<QTextBlock, int> TChatView::LineAtY(int y) const {
    const TPlacement at = Placement();
    const int count = FDocument->blockCount();
    int top = at.Top;
    int block = at.Block;
    for (; block + 1 < count; ++block) {
        const int height = LineHeight(block);
        if (y < top + height || top + height >= viewport()->height()) break;
        top += height;
    }
    // The loop may stop at the last line without having measured it, and callers read the rows of
    // its layout.
    LineHeight(block);
    return {FDocument->findBlockByNumber(block), top};
}

// Sets maximum and page step from the number of lines that fit at the end. With a height of 400,
// room is 388: of 100 lines of 20 pixels 19 fit, so the maximum is 81 and a page is 19 lines. If
// all lines fit the maximum is 0, which counts as the bottom.
void TChatView::UpdateRange(bool stayAtBottom) {
    // The lines at the end that fit whole: the last page.
    const int room = viewport()->height() - 2 * kMargin;
    const int count = FDocument->blockCount();
    int fit = 0;
    for (int block = count - 1, used = 0; block >= 0; --block, ++fit) {
        used += LineHeight(block);
        if (used > room) break;
    }
    // A last line taller than the pane gives fit 0; counting it as 1 keeps the maximum at a line
    // that exists.
    const int maximum = std::max(0, count - std::max(fit, 1));
    auto* bar = static_cast<TChatScrollBar*>(verticalScrollBar());
    // Stops scrollContentsBy from repainting the whole viewport; callers decide what has to be
    // painted.
    FSettingRange = true;
    bar->Hold();
    if (bar->maximum() != maximum) bar->setRange(0, maximum);
    if (bar->pageStep() != std::max(fit, 1)) bar->setPageStep(std::max(fit, 1));
    if (stayAtBottom) bar->setValue(maximum);
    bar->Release();
    FSettingRange = false;
}

void TChatView::scrollContentsBy(int, int) {
    if (FSettingRange) return;
    viewport()->update();
}

void TChatView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (TextWidth() != FLaidWidth) {
        Relayout();
        return;
    }
    // The same width wraps the same way, so the cached sizes stay valid and only the number of
    // lines that fit is counted anew.
    UpdateRange(AtBottom());
    viewport()->update();
}

void TChatView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Cached heights and widths were measured with the old font or style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Relayout();
}

QRect TChatView::cursorRect(const QTextCursor& cursor) const {
    const QTextBlock block = cursor.block();
    const int top = TopOf(block.blockNumber());
    if (top == kOffScreen) return {};
    // TopOf stops on reaching the line without measuring it, so its rows may not exist yet.
    LineHeight(block.blockNumber());
    const QTextLayout* layout = block.layout();
    const int at = cursor.position() - block.position();
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid()) return {};
    const int x = kMargin + static_cast<int>(line.cursorToX(at));
    return QRect(x, top + static_cast<int>(line.y()), 1,
                 static_cast<int>(std::ceil(line.height())));
}

// Takes the last row that starts at or above y, or the first row if y is above them all. The
// result is a position in the whole document, as Select expects.
int TChatView::PositionAt(const QPoint& viewportPos) const {
    const auto [block, top] = LineAtY(viewportPos.y());
    const QTextLayout* layout = block.layout();
    const qreal y = viewportPos.y() - top;
    QTextLine line = layout->lineAt(0);
    for (int i = 0; i < layout->lineCount(); ++i) {
        if (y >= layout->lineAt(i).y()) line = layout->lineAt(i);
    }
    return block.position() + line.xToCursor(viewportPos.x() - kMargin);
}

QString TChatView::LinkAt(const QPoint& viewportPos) const {
    const auto [block, top] = LineAtY(viewportPos.y());
    const QTextLayout* layout = block.layout();
    const qreal x = viewportPos.x() - kMargin;
    const qreal y = viewportPos.y() - top;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // Only over the text itself, not the empty rest of the row.
        if (y < line.y() || y >= line.y() + line.height() || x < 0 || x >= line.naturalTextWidth())
            continue;
        // Asks for the character under x and not the nearest gap between two, or the right half of
        // a link's last letter would count as the text after it.
        const int at = line.xToCursor(x, QTextLine::CursorOnCharacter);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments carry document positions and rows count from the block's start. In a block
            // at 100, a fragment at 110 with 5 characters covers 10 to 14.
            const int start = fragment.position() - block.position();
            if (at >= start && at < start + fragment.length())
                return fragment.charFormat().isAnchor() ? fragment.charFormat().anchorHref()
                                                        : QString();
        }
    }
    return {};
}

// --- painting ----------------------------------------------------------------------------

void TChatView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect clip = event->rect();
    // The viewport is marked opaque, so Qt does not clear it and each exposed pixel has to be
    // filled here.
    painter.fillRect(clip, palette().brush(QPalette::Base));
    if (FDocument->isEmpty()) return;
    painter.setPen(palette().color(QPalette::Text));
    const int selStart = SelectionStart();
    const int selEnd = SelectionEnd();
    const TPlacement at = Placement();
    int top = at.Top;
    for (int number = at.Block; number < FDocument->blockCount() && top <= clip.bottom();
         ++number) {
        const int height = LineHeight(number);
        if (top + height > clip.top()) {
            const QTextBlock block = FDocument->findBlockByNumber(number);
            QList<QTextLayout::FormatRange> selection;
            // Cuts the selection to this block and makes it relative to it. For a selection from 5
            // to 30 and a block at 20 with length 15, from is 20 and to is 30, giving start 0 and
            // length 10.
            const int from = std::max(selStart, block.position());
            const int to = std::min(selEnd, block.position() + block.length());
            if (from < to) {
                QTextLayout::FormatRange range;
                range.start = from - block.position();
                range.length = to - from;
                range.format.setBackground(palette().brush(QPalette::Highlight));
                range.format.setForeground(palette().brush(QPalette::HighlightedText));
                selection << range;
            }
            block.layout()->draw(&painter, QPointF(kMargin, top), selection, clip);
        }
        top += height;
    }
}

// --- selection ---------------------------------------------------------------------------

void TChatView::Select(int anchor, int position) {
    // characterCount includes the final separator, so a text of 10 characters counts 11 and the
    // last valid position is 10.
    const int end = std::max(0, FDocument->characterCount() - 1);
    anchor = std::clamp(anchor, 0, end);
    position = std::clamp(position, 0, end);
    // A drag sends many moves within one character; they end here without a repaint or
    // accessibility events.
    if (anchor == FAnchor && position == FPosition) return;
    const bool caretMoved = position != FPosition;
    FAnchor = anchor;
    FPosition = position;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, SelectionStart(), SelectionEnd());
        selected.setCursorPosition(FPosition);
        QAccessible::updateAccessibility(&selected);
        if (caretMoved) {
            QAccessibleTextCursorEvent moved(this, FPosition);
            QAccessible::updateAccessibility(&moved);
        }
    }
}

QString TChatView::SelectedText() const {
    if (!HasSelection()) return {};
    QTextCursor cursor(FDocument);
    cursor.setPosition(FAnchor);
    cursor.setPosition(FPosition, QTextCursor::KeepAnchor);
    // Going through the fragment gives line breaks between chat lines, where the cursor's own
    // selectedText would give paragraph separators.
    return cursor.selection().toPlainText();
}

void TChatView::copy() {
    if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void TChatView::selectAll() { Select(0, FDocument->characterCount() - 1); }

// --- mouse and keys ----------------------------------------------------------------------

void TChatView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Cleared for every button, so that a link remembered from an earlier press cannot be opened
    // by this one's release.
    FPressedLink.clear();
    if (event->button() != Qt::LeftButton) return;
    FPressedLink = LinkAt(at);
    const int position = PositionAt(at);
    // A plain press sets both ends to one position and so removes the old selection; with Shift
    // the old anchor stays and the selection is extended.
    Select(event->modifiers() & Qt::ShiftModifier ? FAnchor : position, position);
    FSelecting = true;
}

void TChatView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    viewport()->setCursor(LinkAt(at).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    if (FSelecting && (event->buttons() & Qt::LeftButton)) Select(FAnchor, PositionAt(at));
}

void TChatView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FSelecting = false;
        const QString link = LinkAt(event->position().toPoint());
        // A click, not the end of a selection that started on the link.
        if (!link.isEmpty() && link == FPressedLink && !HasSelection()) emit LinkClicked(link);
        // On platforms with a separate mouse selection, selected text can be pasted with the
        // middle button without an explicit copy.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (HasSelection() && clipboard->supportsSelection())
            clipboard->setText(SelectedText(), QClipboard::Selection);
    }
    FPressedLink.clear();
    emit MouseReleased();
}

// The release of the first click has cleared FSelecting and FPressedLink, so small moves do not
// disturb the selected word and the second release does not open a link.
void TChatView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QTextCursor cursor(FDocument);
    cursor.setPosition(PositionAt(event->position().toPoint()));
    cursor.select(QTextCursor::WordUnderCursor);
    Select(cursor.anchor(), cursor.position());
}

void TChatView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->key() == Qt::Key_Home)
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (event->key() == Qt::Key_End)
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (event->key() == Qt::Key_PageUp)
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    else if (event->key() == Qt::Key_PageDown)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (event->key() == Qt::Key_Up)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (event->key() == Qt::Key_Down)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else {
        // Other keys go on to the base class, and accept below is not reached for them.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TChatView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString link = LinkAt(help->pos());
        if (link.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), link, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The entries are enabled by the state at this moment, so a menu is built for each use. Clear only
// emits ClearRequested, leaving the emptying to whoever is connected.
QMenu* TChatView::CreatePopup() {
    auto* menu = new QMenu(this);
    menu->setObjectName("pmMessages");
    QAction* copy = menu->addAction("Copy", this, &TChatView::copy);
    copy->setObjectName("pmiCopy");
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction("Select all", this, &TChatView::selectAll);
    all->setObjectName("pmiSelectAll");
    all->setEnabled(!FDocument->isEmpty());
    menu->addSeparator();
    QAction* clear = menu->addAction("Clear", this, &TChatView::ClearRequested);
    clear->setObjectName("pmiClear");
    return menu;
}

void TChatView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreatePopup();
    // popup returns at once, so the menu has to delete itself on closing; otherwise each right
    // click would leave one more child in the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace kep::ui
