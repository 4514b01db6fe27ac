// The captions grid: layouts, votes by mouse and key, the answers, the drawing colours,
// the row heights, the hover cursor and what accessibility sees.
#include "RoomTestFixture.h"

#include "ui/room/uCaptionsGrid.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QMouseEvent>

namespace kep::test {
namespace {

using ui::TCaptionsGrid;

class GridTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        grid = Find<TCaptionsGrid>("sgCaptions");
        Captions(true, {{"ann", "A cat in a hat"}, {"cid", "Hats off"}, {"dee", "Purrfect"}});
        State(3);
        Sent();
    }
    std::vector<int> Votes() {
        std::vector<int> out;
        for (auto& c : Sent())
            if (c->Code() == csVote) out.push_back(c->Sub());
        return out;
    }
    QPoint RowPoint(int row) const {
        return grid->visualRect(grid->model()->index(row, grid->CaptionColumn())).center();
    }
    void Click(int row) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(row)); }
    void Hover(const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
    }
    TCaptionsGrid* grid = nullptr;
};

TEST_F(GridTest, VotesAnswersAndColours) {
    const QColor content = ui::designed::Content, winner = ui::designed::Winner;
    Click(1);
    EXPECT_EQ(Votes(), std::vector<int>{1});
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_EQ(grid->CellColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(frame.FocusChatCalls, 1);

    Deliver(scVoteAccepted, {}, 7, 0, 1);
    view->VoteResult(true);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(grid->CellColor(1, 0), winner);

    // A new vote while the room still votes; the server says no: back to the old choice.
    Click(2);
    EXPECT_EQ(Votes(), std::vector<int>{2});
    EXPECT_EQ(grid->CellColor(2, 0), QColor(Qt::white));
    EXPECT_EQ(grid->CellColor(1, 0), content);
    view->VoteResult(false);
    EXPECT_EQ(grid->VotedRow(), 1);
    EXPECT_EQ(grid->CellColor(1, 0), winner);
    EXPECT_EQ(grid->CellColor(2, 0), content);
    EXPECT_TRUE(grid->isEnabled());

    // The drawn cell shows it, in pixels.
    const QImage shot = grid->viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(RowPoint(1) + QPoint(grid->columnWidth(0) / 2 - 4, 0))), winner);

    // An answer after the voting ended does not open the grid again.
    Click(0);
    State(4);
    view->VoteResult(true);
    EXPECT_FALSE(grid->isEnabled());
}

TEST_F(GridTest, RejectedFirstVoteLeavesNoRowAndDigitsVote) {
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_3);
    EXPECT_EQ(Votes(), std::vector<int>{2});
    view->VoteResult(false);
    EXPECT_EQ(grid->VotedRow(), -1);
    EXPECT_EQ(grid->CellColor(2, 0), ui::designed::Content);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_9);  // no ninth caption
    EXPECT_TRUE(Votes().empty());
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);  // the current row
    EXPECT_EQ(Votes(), std::vector<int>{1});
}

TEST_F(GridTest, HoverCursorIsAHandExceptOverTheVotedRow) {
    Click(0);
    view->VoteResult(true);
    Hover(RowPoint(1));
    EXPECT_EQ(grid->HoverRow(), 1);
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(grid->CellColor(1, 0), TCaptionsGrid::HoverColor);
    Hover(RowPoint(0));
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
    Hover(QPoint(5, grid->viewport()->height() - 2));  // below the rows
    EXPECT_EQ(grid->HoverRow(), -1);
    Hover(RowPoint(2));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid->viewport(), &leave);
    EXPECT_EQ(grid->HoverRow(), -1);
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GridTest, RowHeightsFollowTheMeasuredCaption) {
    // Where the caption paints: right of the row numbers.
    const int cellWidth =
        grid->visualRect(grid->model()->index(0, 0)).width() - TCaptionsGrid::kNumberWidth;
    const int width = cellWidth - 2 * TCaptionsGrid::kPadding;
    QFont at12("Arial"), at8("Arial");
    at12.setPixelSize(16);
    at8.setPixelSize(11);
    // Words until the text no longer fits one line at 12 points.
    QString middle = "Cat";
    while (QFontMetrics(at12).horizontalAdvance(middle) <= width) middle += " hat";
    QString longer = middle;
    while (QFontMetrics(at8).horizontalAdvance(longer) <= width * 1.5) longer += " mat";
    ASSERT_LE(QFontMetrics(at8).horizontalAdvance(middle), width);

    Captions(true,
             {{"ann", "Short"}, {"cid", middle.toStdString()}, {"dee", longer.toStdString()}});
    const QRect cell(0, 0, cellWidth, 18);
    const ui::TCaptionFit shortFit = ui::FitCaption("Short", cell, grid->font());
    const ui::TCaptionFit middleFit = ui::FitCaption(middle, cell, grid->font());
    const ui::TCaptionFit longFit = ui::FitCaption(longer, cell, grid->font());
    EXPECT_EQ(shortFit.Font.pixelSize(), 16);
    EXPECT_EQ(middleFit.Font.pixelSize(), 11);
    EXPECT_EQ(grid->rowHeight(0), std::max(18, QFontMetrics(at12).height()));
    EXPECT_EQ(grid->rowHeight(1), 18);  // one line at 8 points, never lower than 18
    EXPECT_EQ(longFit.Font.pixelSize(), 11);
    const QRect twoLines =
        QFontMetrics(at8).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, longer);
    ASSERT_GE(twoLines.height(), 2 * QFontMetrics(at8).height());
    EXPECT_EQ(grid->rowHeight(2), twoLines.height() + 1);
}

// A row is as high as its caption needs where the delegate paints it, one pixel inside the
// column for the grid line: at every width the painted fit and the row height agree.
TEST_F(GridTest, RowHeightsAreMeasuredAtTheWidthTheCaptionIsPaintedAt) {
    const QString text = "A cat in a hat sat on the mat and would not come down for the dog";
    Captions(true, {{"ann", text.toStdString()}, {"cid", "Hats off"}});
    for (int width = 90; width <= 330; ++width) {
        grid->setColumnWidth(grid->CaptionColumn(), width);
        grid->UpdateRowHeights();
        const QRect painted = grid->visualRect(grid->model()->index(0, grid->CaptionColumn()));
        // The row's number takes the left of the cell while the room votes.
        const int textWidth = painted.width() - grid->NumberGutter();
        const ui::TCaptionFit fit = ui::FitCaption(text, QRect(0, 0, textWidth, 18), grid->font());
        ASSERT_EQ(grid->rowHeight(0), fit.Height) << "column " << width;
    }
}

// Texts measured for one width or font are measured again for another: a grid changed after
// it was drawn draws what a grid made that way draws, and asks for the same row heights.
TEST_F(GridTest, AfterAWidthOrFontChangeTheGridDrawsWhatANewOneDraws) {
    Captions(false, {{"ann", "A cat in a hat that sat on the mat and would not move at all", 3},
                     {"cid", "Hats off", 1},
                     {"dee with a long name", "Purrfect, and then some more words after it", 0}});
    const TKepClientRoom* room = engine->CurrentRoom();
    ASSERT_NE(room, nullptr);
    // The cells set their own sizes: only the family and the weight of the grid's font count.
    auto font = [](bool bold) {
        QFont f("Arial");
        f.setPixelSize(11);
        f.setBold(bold);
        return f;
    };
    TCaptionsGrid changed;
    changed.resize(420, 400);
    changed.show();
    changed.Fill(false, room);
    changed.grab();
    struct TStep {
        const char* What;
        QSize Size;
        bool Bold;
    };
    const TStep steps[] = {
        {"narrower", {230, 400}, false},
        {"a bold font", {230, 400}, true},
        {"wider, plain again", {520, 400}, false},
    };
    for (const TStep& step : steps) {
        changed.resize(step.Size);
        changed.setFont(font(step.Bold));
        QCoreApplication::processEvents();
        changed.UpdateRowHeights();
        TCaptionsGrid made;
        made.setFont(font(step.Bold));
        made.resize(step.Size);
        made.show();
        QCoreApplication::processEvents();
        made.Fill(false, room);
        // The window shown last has the focus, and with it the focus frame.
        made.clearFocus();
        changed.clearFocus();
        for (int row = 0; row < made.Model().rowCount(); ++row)
            EXPECT_EQ(changed.rowHeight(row), made.rowHeight(row)) << step.What << ", row " << row;
        EXPECT_TRUE(changed.grab().toImage() == made.grab().toImage()) << step.What;
    }
}

TEST_F(GridTest, ControlCharactersInCaptionsAndAuthorsShowAsEscapes) {
    Captions(false, {{"a\x1b"
                      "n",
                      "hat\x07\r\nbox\x7f", 2}});
    EXPECT_EQ(grid->Model().Text(0, 1), "a^[n");
    EXPECT_EQ(grid->Model().Text(0, 2), "hat^G^M^Jbox^?");
}

TEST_F(GridTest, ResultsLayoutAndWhatAccessibilitySees) {
    TRoomStateRecord s = StateRecord(4);
    s.HasVote = 1;
    s.Vote = "cid";
    Deliver(scRoomState, s.Encode(), 7);
    Captions(false, {{"ann", "A cat in a hat", 3}, {"cid", "Hats off", 1}});
    view->HandleRoomState(7);
    QAbstractItemModelTester tester(grid->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(1), 90);
    EXPECT_EQ(grid->columnWidth(2), grid->viewport()->width() - 120);
    EXPECT_EQ(grid->Model().Text(0, 0), "3");
    EXPECT_EQ(grid->Model().Text(0, 1), "ann");
    EXPECT_EQ(grid->Model().Text(1, 2), "Hats off");
    EXPECT_EQ(grid->Model().CaptionIndex(1, 2), 1);
    EXPECT_EQ(grid->Model().CaptionIndex(1, 1), -1);  // the author cannot be voted for

    // A voting fill marks the caption of the state record's vote; outside the voting state
    // the voted row is drawn in the winner colour.
    Captions(true, {{"ann", "A cat in a hat"}, {"cid", "Hats off"}});
    EXPECT_EQ(grid->VotedRow(), 1);
    EXPECT_EQ(grid->CellColor(1, 0), ui::designed::Winner);

    Captions(false, {{"ann", "A cat in a hat", 3}, {"cid", "Hats off", 1}});
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->columnCount(), 3);
    QAccessibleInterface* cell = cells->cellAt(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Hats off");
    EXPECT_EQ(cells->cellAt(0, 1)->text(QAccessible::Name), "ann");
}

}  // namespace
}  // namespace kep::test
