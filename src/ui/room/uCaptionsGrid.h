#pragma once
// sgCaptions: the captions grid of the voting and results pages, every cell drawn by us.
// While the room votes a click on a caption, Enter or Space on the current row, or the digit
// of its row (1 to 9) casts the vote; the voted row shows white until the server confirms
// it and in the winner colour after. A table view, so readers of the screen and UI
// automation see a table of cells with their texts.
#include "ui/room/uCaptionsModel.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>

namespace kep {
class TKepClientRoom;
}

namespace kep::ui {

// Font and place of a caption cell's text: 12 points, 8 points when it wraps at 12, the row
// one pixel higher when it still wraps, never lower than 18 pixels.
struct TCaptionFit {
    QFont Font;
    QRect TextRect;  // where the word-wrapped text goes
    int Height = 0;  // the row height the cell asks for
};
TCaptionFit FitCaption(const QString& text, const QRect& cell, const QFont& gridFont);

class TCaptionsGrid;

class TCaptionsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TCaptionsDelegate(TCaptionsGrid& grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TCaptionsGrid& FGrid;
};

class TCaptionsGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int kPadding = 6;  // left and right of a cell's text
    static constexpr int kMinRowHeight = 18;
    inline static const QColor HoverColor{0xF7, 0xF7, 0xF8};
    inline static const QColor VotedColor{0xFF, 0xFF, 0xFF};

    explicit TCaptionsGrid(QWidget* parent = nullptr);

    TCaptionsModel& Model() { return FModel; }
    const TCaptionsModel& Model() const { return FModel; }

    // The grid rebuilt from the room's captions (voting or results layout); without a room
    // only repainted.
    void Fill(bool voting, const TKepClientRoom* room);
    // One empty row (a new round is being prepared).
    void Clear();
    // The voted row is drawn white until confirmed only while the room votes.
    void SetVotingState(bool voting);
    void ClearVoteConfirmation() { FVoteConfirmed = false; }
    // A vote for the caption in the cell: remembers the previous choice, marks the row,
    // disables the grid until the answer and announces the vote. False for a cell
    // without a caption.
    bool SelectCaption(int row, int column);
    // The server's answer to the last vote. stillVoting enables the grid again.
    void VoteResult(bool accepted, bool stillVoting);

    void SetColors(const QColor& content, const QColor& text, const QColor& winner);
    QColor CellColor(int row, int column) const;
    QColor TextColor() const { return FTextColor; }

    int CaptionColumn() const { return FModel.CaptionColumn(); }
    int VotedRow() const { return FVotedRow; }
    bool VoteConfirmed() const { return FVoteConfirmed; }
    int HoverRow() const { return FHoverRow; }

    // Column widths from the client width, then the row heights from the measured texts.
    void ApplyColumnWidths();
    void UpdateRowHeights();

signals:
    // The user chose the caption of this row.
    void VoteCast(int row);

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetHoverRow(int row);
    void UpdateCursor();

    TCaptionsModel FModel;
    TCaptionsDelegate FDelegate{*this};
    bool FVoting = true;
    int FVotedRow = -1;
    bool FVoteConfirmed = false;
    int FSavedVotedRow = -1;
    bool FSavedVoteConfirmed = false;
    int FHoverRow = -1;
    QColor FContentColor, FTextColor, FWinnerColor;
};

} // namespace kep::ui
