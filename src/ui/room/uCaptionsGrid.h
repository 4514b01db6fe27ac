#pragma once
// sgCaptions: the captions grid of the voting and results pages, every cell drawn by us.
// While the room votes a click on a caption, Enter or Space on the current row, or the digit
// of its row (1 to 9, drawn left of each caption) casts the vote; the player's own caption
// is marked and refused; the voted row shows white until the server confirms
// it and in the winner colour after. A table view, so readers of the screen and UI
// automation see a table of cells with their texts.
#include "ui/room/uCaptionsModel.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>

namespace kep {
class TKepClientRoom;
}  // namespace kep

namespace kep::ui {

// Font and place of a caption cell's text: 12 points, 8 points when it wraps at 12, the row
// one pixel higher when it still wraps, never lower than 18 pixels.
struct TCaptionFit {
    QFont Font;
    QRect TextRect;  // where the word-wrapped text goes
    int Height = 0;  // the row height the cell asks for
};
TCaptionFit FitCaption(const QString& text, const QRect& cell, const QFont& gridFont);

// What a cell's text needs whatever cell it is placed in: the font and the height of the
// wrapped text (a caption also its shift down and its row height).
struct TCellMeasure {
    QFont Font;
    int TextHeight = 0;
    int Shift = 0;
    int Height = 0;
};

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
    static constexpr int kNumberWidth = 20;  // the row's digit, left of a caption while voting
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
    QColor Text2Color() const { return FText2Color; }
    void SetText2Color(const QColor& color) {
        FText2Color = color;
        viewport()->update();
    }
    // Width of the row numbers' gutter in the caption cells: only the voting layout has it.
    int NumberGutter() const;

    int CaptionColumn() const { return FModel.CaptionColumn(); }
    int VotedRow() const { return FVotedRow; }
    bool VoteConfirmed() const { return FVoteConfirmed; }
    int HoverRow() const { return FHoverRow; }

    // Column widths from the client width, then the row heights from the measured texts.
    void ApplyColumnWidths();
    void UpdateRowHeights();
    // The measure of a cell's text for the width of its cell, kept until the captions, the
    // widths or the font change: painting measures no text.
    TCellMeasure Measured(int column, const QString& text, int cellWidth) const;

signals:
    // The user chose the caption of this row.
    void VoteCast(int row);
    // The user picked their own caption: no vote goes out.
    void OwnCaptionPicked();

protected:
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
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
    QColor FText2Color{0x80, 0x80, 0x80};
    struct TMeasureKey {
        int Points;  // 0 for a caption, else the size of the cell's font
        int Width;
        QString Text;
        bool operator==(const TMeasureKey&) const = default;
        friend size_t qHash(const TMeasureKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.Points, key.Width, key.Text);
        }
    };
    mutable QHash<TMeasureKey, TCellMeasure> FMeasured;
};

}  // namespace kep::ui
