/*
 * Shows the round's captions as a table that paints its own cells and turns clicks and keys into
 * votes. A fill copies the room's captions into the model, sets the column widths, then measures
 * the captions to set the row heights. The delegate paints from the same cached measures, and the
 * cache is emptied when the model, a column width or the font changes. A pick ends in
 * SelectCaption, which marks the row, disables the grid and emits the vote; VoteResult then
 * confirms the row or puts the earlier choice back.
 */
#include "ui/room/uCaptionsGrid.h"

#include "engine/uKepClientRoom.h"
#include "ui/look/uSkinParts.h"
#include "ui/uColors.h"
#include "ui/widgets/uFonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kep::ui {

namespace {

// The cells' sizes are given in points at the classic 96 dots per inch.
QFont PointFont(const QFont& base, int points) {
    QFont f(base);
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11, where plain
    // division of 768 would give 10.
    f.setPixelSize((points * 96 + 36) / 72);
    return f;
}

int WrappedHeight(const QFont& font, int width, const QString& text) {
    const QFontMetrics fm(font);
    return fm.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text)
        .height();
}

// A caption's font and height for the width of its cell.
TCellMeasure MeasureCaption(const QString& text, int cellWidth, const QFont& gridFont) {
    TCellMeasure m;
    m.Font = PointFont(gridFont, 12);
    const int width = cellWidth - 2 * TCaptionsGrid::kPadding;
    int h = WrappedHeight(m.Font, width, text);
    // Text height over line height counts the lines: 36 over 18 is 2, so the text wrapped and is
    // measured again at 8 points. The max keeps a font height of zero from dividing.
    if (h / std::max(QFontMetrics(m.Font).height(), 1) > 1) {
        m.Font = PointFont(gridFont, 8);
        m.Shift = 1;
        h = WrappedHeight(m.Font, width, text);
        if (h / std::max(QFontMetrics(m.Font).height(), 1) > 1) h += 1;
    }
    m.TextHeight = h;
    m.Height = std::max(h, TCaptionsGrid::kMinRowHeight);
    return m;
}

// In an 18 pixel cell a text 11 high with shift 1 starts 1 + (18 - 11 - 1) / 2 = 4 below the
// cell's top. A text taller than its cell starts at the top plus the shift.
TCaptionFit PlaceCaption(const TCellMeasure& m, const QRect& cell) {
    TCaptionFit fit;
    fit.Font = m.Font;
    fit.Height = m.Height;
    // A short text sits in the middle of a row taller than it.
    const int top =
        cell.top() + m.Shift + std::max(0, (cell.height() - m.TextHeight - m.Shift) / 2);
    fit.TextRect = QRect(cell.left() + TCaptionsGrid::kPadding, top,
                         cell.width() - 2 * TCaptionsGrid::kPadding, m.TextHeight);
    return fit;
}

}  // namespace

TCaptionFit FitCaption(const QString& text, const QRect& cell, const QFont& gridFont) {
    return PlaceCaption(MeasureCaption(text, cell.width(), gridFont), cell);
}

// The grid is the parent although it holds the delegate as a member. Members are destroyed before
// the QObject base, so the delegate has left the child list by then and is not deleted twice.
TCaptionsDelegate::TCaptionsDelegate(TCaptionsGrid& grid)
    : QStyledItemDelegate(&grid), FGrid(grid) {}

void TCaptionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const int row = index.row(), column = index.column();
    const QRect rect = option.rect;
    const QColor back = FGrid.CellColor(row, column);
    painter->save();
    painter->fillRect(rect, back);
    const bool captionColumn = column == FGrid.CaptionColumn();
    if (captionColumn && row == FGrid.VotedRow()) {
        // A stripe in the focus colour marks the chosen caption beside its background.
        painter->fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), designed::FocusFrame);
    }
    painter->setPen(FGrid.TextColor());
    painter->setBackground(back);
    painter->setBackgroundMode(Qt::OpaqueMode);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!captionColumn) {
        QRect r = rect.adjusted(TCaptionsGrid::kPadding, 0, -TCaptionsGrid::kPadding, 0);
        if (column == TCaptionsModel::cAuthor) r.translate(0, 1);
        const TCellMeasure m = FGrid.Measured(column, text, rect.width());
        painter->setFont(m.Font);
        r.setTop(r.top() + std::max(0, (r.height() - m.TextHeight) / 2));
        painter->drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    } else if (!text.isEmpty()) {
        const int gutter = FGrid.NumberGutter();
        const QRect textCell = rect.adjusted(gutter, 0, 0, 0);
        const TCaptionFit fit =
            PlaceCaption(FGrid.Measured(column, text, textCell.width()), textCell);
        if (gutter > 0) {
            // The digit that votes for the row, at the height of the caption's first line.
            painter->setFont(PointFont(FGrid.font(), 10));
            painter->setPen(FGrid.Text2Color());
            // Starting 3 pixels in keeps the digit clear of the vote stripe. The rectangle is one
            // line of the caption's font high, so the digit centres on the first line even when
            // the caption wraps.
            const QRect number(rect.left() + 3, fit.TextRect.top(), gutter - 3,
                               QFontMetrics(fit.Font).height());
            painter->drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(row + 1));
        }
        painter->setFont(fit.Font);
        painter->setPen(FGrid.Model().IsOwn(row) ? FGrid.Text2Color() : FGrid.TextColor());
        painter->drawText(fit.TextRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    }
    if (FGrid.hasFocus() && FGrid.isEnabled() && FGrid.currentIndex().row() == row) {
        // An opaque background would fill the gaps between the dots. The frame is one pixel
        // smaller because drawRect puts its right and bottom lines just outside the rectangle
        // given.
        painter->setBackgroundMode(Qt::TransparentMode);
        QPen pen(designed::FocusFrame);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

TCaptionsGrid::TCaptionsGrid(QWidget* parent) : QTableView(parent) {
    setObjectName("sgCaptions");
    setAccessibleName("Captions");
    setModel(&FModel);
    setItemDelegate(&FDelegate);
    // A fill resets the model; new captions or widths make the measures of no more use.
    connect(&FModel, &QAbstractItemModel::modelReset, this, [this] { FMeasured.clear(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FMeasured.clear(); });
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum could hold rows above the 18 pixels that short captions ask for.
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFont(PixelFont("Arial", 11));
    SetColors(designed::Content, designed::Text, designed::Winner);
    ApplyColumnWidths();
}

// The order matters: the model's layout decides which columns get widths, and the widths decide
// the row heights. The reset drops the current index, so the first row is made current again.
// FVoteConfirmed is left as it was; ClearVoteConfirmation resets it.
void TCaptionsGrid::Fill(bool voting, const TKepClientRoom* room) {
    if (room) {
        FModel.Fill(voting ? TCaptionsModel::TLayout::Voting : TCaptionsModel::TLayout::Results,
                    *room);
        FVotedRow = -1;
        // Rows and engine indices match one to one, so i serves as the row. For the results layout
        // the loop does not run and no row is marked.
        for (std::size_t i = 0; voting && i < room->CaptionCount(); ++i) {
            const TKepCaption* caption = room->CaptionAt(i);
            if (caption && room->IsVotedCaption(*caption)) FVotedRow = static_cast<int>(i);
        }
        ApplyColumnWidths();
        UpdateRowHeights();
        if (FModel.rowCount() > 0) setCurrentIndex(FModel.index(0, FModel.CaptionColumn()));
    }
    UpdateCursor();
    viewport()->update();
}

void TCaptionsGrid::Clear() {
    FModel.Clear();
    FVotedRow = -1;
    ApplyColumnWidths();
    UpdateRowHeights();
    viewport()->update();
}

void TCaptionsGrid::SetVotingState(bool voting) {
    FVoting = voting;
    viewport()->update();
}

// The lone empty row left by Clear has caption index -1, so it gets no gutter.
int TCaptionsGrid::NumberGutter() const {
    return FModel.Layout() == TCaptionsModel::TLayout::Voting && FModel.CaptionIndex(0, 0) >= 0
               ? kNumberWidth
               : 0;
}

bool TCaptionsGrid::SelectCaption(int row, int column) {
    if (row < 0 || column < 0 || FModel.CaptionIndex(row, column) < 0) return false;
    if (FModel.IsOwn(row)) {
        emit OwnCaptionPicked();
        return false;
    }
    // Saved first, so that a refusal can bring back both the row and its confirmation. One saved
    // choice is enough because the disabled grid takes no picks from the user until the answer.
    FSavedVotedRow = FVotedRow;
    FSavedVoteConfirmed = FVoteConfirmed;
    FVotedRow = row;
    setEnabled(false);
    FVoteConfirmed = false;
    UpdateCursor();
    viewport()->update();
    // Emitted last: a directly connected slot runs inside this call and may already deliver the
    // answer through VoteResult.
    emit VoteCast(row);
    return true;
}

void TCaptionsGrid::VoteResult(bool accepted, bool stillVoting) {
    if (accepted) {
        FVoteConfirmed = true;
    } else {
        // With row 2 confirmed and a vote for row 4 refused, row 2 comes back and shows as
        // confirmed.
        FVotedRow = FSavedVotedRow;
        FVoteConfirmed = FSavedVoteConfirmed;
    }
    if (stillVoting) setEnabled(true);
    UpdateCursor();
    viewport()->update();
}

void TCaptionsGrid::SetColors(const QColor& content, const QColor& text, const QColor& winner) {
    FContentColor = content;
    FTextColor = text;
    FWinnerColor = winner;
    StyleCaptionsGrid(*this, content, text);
    viewport()->update();
}

// The vote's colour wins over the hover colour, but only in the caption cell; the other cells of
// that row still show the hover.
QColor TCaptionsGrid::CellColor(int row, int column) const {
    QColor c = row == FHoverRow ? HoverColor : FContentColor;
    if (row == FVotedRow && column == CaptionColumn())
        c = FVoting && !FVoteConfirmed ? VotedColor : FWinnerColor;
    return c;
}

// In a viewport of 400 the results layout leaves 400 - 30 - 90 = 280 for the caption. Column 0 is
// set in both layouts, so a change of layout leaves no old width behind.
void TCaptionsGrid::ApplyColumnWidths() {
    const int client = viewport()->width();
    if (FModel.Layout() == TCaptionsModel::TLayout::Voting) {
        setColumnWidth(0, client);
    } else {
        setColumnWidth(TCaptionsModel::cVotes, 30);
        setColumnWidth(TCaptionsModel::cAuthor, 90);
        setColumnWidth(TCaptionsModel::cCaption, std::max(client - 30 - 90, 1));
    }
}

// Only the caption decides the height. For a voting column of 400 the width is 400 - 1 - 20 = 379,
// the same the delegate passes, so painting finds these measures in the cache and wraps alike.
void TCaptionsGrid::UpdateRowHeights() {
    const int column = CaptionColumn();
    // The width the delegate paints in: the grid line takes the column's last pixel.
    const int width = columnWidth(column) - (showGrid() ? 1 : 0) - NumberGutter();
    for (int row = 0; row < FModel.rowCount(); ++row) {
        const QString text = FModel.Text(row, column);
        const int h = text.isEmpty() ? kMinRowHeight : Measured(column, text, width).Height;
        if (rowHeight(row) != h) setRowHeight(row, h);
    }
}

TCellMeasure TCaptionsGrid::Measured(int column, const QString& text, int cellWidth) const {
    const bool caption = column == CaptionColumn();
    // Captions use 0 since their size, 12 or 8 points, is known only after measuring. The grid's
    // base font is not in the key, which is why a font change must empty the cache.
    const int points = caption ? 0 : column == TCaptionsModel::cAuthor ? 10 : 12;
    const TMeasureKey key{points, cellWidth, text};
    if (const auto found = FMeasured.constFind(key); found != FMeasured.cend()) return *found;
    TCellMeasure m;
    if (caption) {
        m = MeasureCaption(text, cellWidth, font());
    } else {
        m.Font = PointFont(font(), points);
        m.TextHeight = WrappedHeight(m.Font, cellWidth - 2 * kPadding, text);
    }
    FMeasured.insert(key, m);
    return m;
}

void TCaptionsGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) FMeasured.clear();
    QTableView::changeEvent(event);
}

bool TCaptionsGrid::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Leave:
            SetHoverRow(-1);
            break;
        case QEvent::Resize: {
            // The base class handles the event first and must not get it twice, hence the early
            // return. New row heights can bring in the scroll bar, which narrows the viewport and
            // leads to another Resize.
            const bool done = QTableView::viewportEvent(event);
            ApplyColumnWidths();
            UpdateRowHeights();
            viewport()->update();
            return done;
        }
        default:
            break;
    }
    return QTableView::viewportEvent(event);
}

void TCaptionsGrid::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    SetHoverRow(index.isValid() ? index.row() : -1);
}

// The base class is not called, so its own selection handling stays out. A click on a votes or
// author cell moves the current row, but SelectCaption turns it down as a cell without a caption.
void TCaptionsGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    setCurrentIndex(index);
    SelectCaption(index.row(), index.column());
}

void TCaptionsGrid::mouseReleaseEvent(QMouseEvent*) {}
// Qt reports the second press of a double click here, so it casts no second vote.
void TCaptionsGrid::mouseDoubleClickEvent(QMouseEvent*) {}

void TCaptionsGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys of the number pad carry KeypadModifier, so it is masked out.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Key 3 gives row 2. A digit past the last row is swallowed without effect.
        const int row = key - Qt::Key_1;
        if (row < FModel.rowCount()) {
            setCurrentIndex(FModel.index(row, CaptionColumn()));
            SelectCaption(row, CaptionColumn());
        }
        event->accept();
        return;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (currentIndex().isValid()) SelectCaption(currentIndex().row(), CaptionColumn());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    // Arrow keys move the current row, and its dotted frame runs through every cell of the row, so
    // the whole viewport is repainted.
    viewport()->update();
}

void TCaptionsGrid::SetHoverRow(int row) {
    if (row == FHoverRow) return;
    FHoverRow = row;
    UpdateCursor();
    viewport()->update();
}

void TCaptionsGrid::UpdateCursor() {
    // The hand shows only over rows that a click could newly vote for.
    if (FHoverRow != -1 && FHoverRow != FVotedRow && !FModel.IsOwn(FHoverRow))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

}  // namespace kep::ui
