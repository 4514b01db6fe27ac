// The chat view on its own: what it shows after lines are added (at the bottom, scrolled
// up, after a resize) against a full repaint, wrapping at word boundaries, selecting and
// copying with the mouse and the keys, the link cursor, and what screen readers get.
#include "ui/chat/uChatView.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace kep::test {
namespace {

// Runs a real chat view inside a shown window and judges it by pixels, scroll bar values, document
// positions, mouse and key events and its accessible interface. SetUp gives each test a fresh
// window; lines go in through Add, which lets the events run, or straight through AppendLine when
// several should reach the view before it paints. OnScreen reads what painting has left so far,
// while Repainted draws the whole pane first, so a difference between the two means stale pixels.
// PointOf turns a document position into the place where the mouse tests press.
class ChatViewTest : public ::testing::Test {
protected:
    // The size is fixed because wrapping and the scroll range depend on it. The wait matters for
    // the pixel tests, which need an exposed window to grab, and a fatal failure here keeps the
    // test body from running.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(420, 240);
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the view fills the window, so resizing the window sets the width at
        // which lines wrap.
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ui::TChatView(window.get());
        layout->addWidget(view);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // One family and one size for the whole suite, so formats differ only in colour and slant.
    static QTextCharFormat Format(QColor color, bool italic = false) {
        QTextCharFormat f;
        f.setFontFamilies({"Arial"});
        f.setFontPointSize(10);
        f.setForeground(color);
        f.setFontItalic(italic);
        return f;
    }
    void Add(const QString& text, QColor color = Qt::black) {
        view->AppendLine(text, Format(color));
        QCoreApplication::processEvents();
    }
    // What is on the screen (grab() would draw afresh): the offscreen screen's picture of the
    // window is its backing store.
    QImage OnScreen() {
        // Lets pending layout and paint events finish; otherwise the picture would show the state
        // before the last change.
        QCoreApplication::processEvents();
        // grabWindow counts from the window's corner, so the viewport's own corner has to be
        // mapped into the window.
        const QPoint at = view->viewport()->mapTo(window.get(), QPoint(0, 0));
        const QSize size = view->viewport()->size();
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), size.width(), size.height())
            .toImage();
    }
    QImage Repainted() {
        // repaint() paints at once, where update() would only queue a paint that could be merged
        // with others.
        view->viewport()->repaint();
        return OnScreen();
    }
    // Gives viewport coordinates, which hold only until the next scroll or resize. The extra pixel
    // to the right puts the point inside the character that follows the position, and the row's
    // centre keeps it off the neighbouring rows.
    QPoint PointOf(int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        const QRect r = view->cursorRect(c);
        return QPoint(r.left() + 1, r.center().y());
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it must not be deleted here.
    ui::TChatView* view = nullptr;
};

TEST_F(ChatViewTest, AddedLinesShowWhatAFullRepaintShowsScrolledOrNot) {
    QScrollBar* bar = view->verticalScrollBar();
    // A different colour for each line (red runs from 0 to 39 * 5 = 195) makes a row painted in
    // the wrong place show up in the comparison.
    for (int i = 0; i < 40; ++i) Add("line " + QString::number(i), QColor(i * 5, 0, 100));
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the view follows new lines at the bottom";

    // Long lines that wrap, italic ones, links: each added at the bottom.
    const QString words =
        "a rather long line of chat that has to wrap over more than one row of the pane";
    // This line and the next are appended with no events between them, so the view has to cope
    // with two new lines before one paint.
    view->AppendLine(words + " http://example.com/x", Format(Qt::darkGreen, true));
    view->AppendLine("short", Format(Qt::red));
    QCoreApplication::processEvents();
    view->AppendLine(words, Format(Qt::blue));
    // Kept in a variable so that the picture is taken before Repainted draws over any stale
    // pixels.
    const QImage incremental = OnScreen();
    EXPECT_TRUE(incremental == Repainted()) << "stale pixels after appending at the bottom";

    // Scrolled up, a new line changes nothing on screen and the view stays where it is.
    bar->setValue(5);
    // The reference is a full repaint at position 5, so the later comparison finds whatever the
    // append changes on screen.
    const QImage up = Repainted();
    Add("not shown yet");
    EXPECT_EQ(bar->value(), 5);
    EXPECT_TRUE(OnScreen() == up);

    // Narrower, the lines wrap anew; at the bottom again, appending still matches.
    bar->setValue(bar->maximum());
    // The resize is handled before the next line is added, so Add works on rows already wrapped to
    // the new width.
    window->resize(300, 200);
    QCoreApplication::processEvents();
    Add(words);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QImage narrow = OnScreen();
    EXPECT_TRUE(narrow == Repainted());
}

TEST_F(ChatViewTest, FewLinesStartAtTheTopAndTheFirstLineFillsTheEmptyView) {
    Add("first");
    // An empty QTextDocument already holds one block. The first line has to fill it, as adding a
    // block would leave an empty row on top and a count of 2.
    EXPECT_EQ(view->document()->blockCount(), 1);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    QTextCursor c(view->document());
    EXPECT_EQ(view->cursorRect(c).top(), 6) << "lines begin under the top margin";
    EXPECT_TRUE(OnScreen() == Repainted());
    Add("second");
    EXPECT_EQ(view->PlainText(), "first\nsecond");
    view->clear();
    // After clear() the document is empty, and the picture must lose the old lines as well.
    EXPECT_TRUE(view->document()->isEmpty());
    EXPECT_TRUE(OnScreen() == Repainted());
}

TEST_F(ChatViewTest, LongLinesWrapAtWordBoundaries) {
    window->resize(200, 200);
    QCoreApplication::processEvents();
    const QString text =
        "the quick brown fox jumps over the lazy dog and keeps on running far away";
    Add(text);
    // A wrapped line is still one block, so offsets into the text map to document positions by
    // adding the block's start.
    const int start = view->document()->lastBlock().position();
    int rows = 1;
    int lastTop = view->cursorRect(QTextCursor(view->document())).top();
    // Walks the text character by character and takes a change of the cursor's top as the start of
    // a new row. Position i is then the first character of that row, so the one before it has to
    // be the space at which the line broke.
    for (int i = 1; i < text.size(); ++i) {
        QTextCursor c(view->document());
        c.setPosition(start + i);
        const int top = view->cursorRect(c).top();
        if (top == lastTop) continue;
        ++rows;
        lastTop = top;
        EXPECT_EQ(text[i - 1], ' ') << "a row broke inside a word at " << i;
    }
    // Guards the loop above: if nothing wrapped, its check would never run and the test would pass
    // for no reason.
    EXPECT_GE(rows, 3);
    view->AppendLine("* someone waves at http://example.com/a/long/address from far away",
                     Format(Qt::magenta, true));
    QDir().mkpath(ZUMVO_SHOTS_DIR);
    view->grab().save(QString(ZUMVO_SHOTS_DIR) + "chat_view_wrap.png");
}

TEST_F(ChatViewTest, OldestLinesGoOverTheLimitsWhatIsShownStays) {
    QScrollBar* bar = view->verticalScrollBar();
    const QTextCharFormat format = Format(Qt::black);
    const int limit = ui::TChatView::kMaxLines;
    // Fills the view exactly to the limit, so nothing is dropped until the next append.
    for (int i = 0; i < limit; ++i) view->AppendLine("line " + QString::number(i), format);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->document()->blockCount(), limit);

    // At the bottom: the oldest line goes, the view follows and shows what a repaint shows.
    view->AppendLine("line " + QString::number(limit), format);
    EXPECT_EQ(view->document()->blockCount(), limit);
    EXPECT_EQ(view->document()->firstBlock().text(), "line 1");
    EXPECT_EQ(view->document()->lastBlock().text(), "line " + QString::number(limit));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(OnScreen() == Repainted());

    // Scrolled back with a selection: the same lines stay on screen and selected.
    bar->setValue(100);
    const QTextBlock shown = view->document()->findBlockByNumber(100);
    const QString top = shown.text();
    // A block's length counts its separator, so one is taken off to select the text alone.
    view->Select(shown.position(), shown.position() + shown.length() - 1);
    const QImage before = Repainted();
    for (int i = 1; i <= 30; ++i) view->AppendLine("more " + QString::number(i), format);
    EXPECT_EQ(view->document()->blockCount(), limit);
    EXPECT_EQ(view->document()->findBlockByNumber(bar->value()).text(), top);
    EXPECT_EQ(view->SelectedText(), top);
    EXPECT_TRUE(OnScreen() == before) << "what was shown moved";
    EXPECT_TRUE(OnScreen() == Repainted());

    // The lines shown are dropped themselves: the view shows the oldest lines kept.
    for (int i = 0; i < 200; ++i) view->AppendLine("later " + QString::number(i), format);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view->document()->firstBlock().text(), "line 231");
    EXPECT_TRUE(OnScreen() == Repainted());

    // Long lines: the size limit holds as well.
    const QString longLine(20000, 'y');
    // 60 lines of 20000 characters make 1.2 million, few enough lines that the character limit is
    // what counts. The one extra allowed below is for the paragraph separator that characterCount
    // includes even in an empty document.
    for (int i = 0; i < 60; ++i) view->AppendLine(longLine, format);
    EXPECT_LE(view->document()->characterCount(), ui::TChatView::kMaxCharacters + 1);
    EXPECT_EQ(view->document()->lastBlock().text(), longLine);
}

TEST_F(ChatViewTest, MouseSelectsKeysAndMenuCopy) {
    Add("alpha beta");
    Add("gamma delta");
    const int second = view->document()->lastBlock().position();
    // "alpha beta" has 10 characters and a separator, so the second line starts at 11. The drag
    // runs from 6, the "b" of "beta", to 16, the end of "gamma", and so crosses the line break.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, PointOf(6));
    QTest::mouseMove(view->viewport(), PointOf(second + 5));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, PointOf(second + 5));
    EXPECT_EQ(view->SelectedText(), "beta\ngamma");

    // Emptied first, so that text left on the clipboard earlier cannot satisfy the check.
    QApplication::clipboard()->clear();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "beta\ngamma");

    // The caller owns the popup. Its actions are found by object name, so renaming one makes
    // findChild return null here.
    std::unique_ptr<QMenu> menu(view->CreatePopup());
    EXPECT_TRUE(menu->findChild<QAction*>("pmiCopy")->isEnabled());
    menu->findChild<QAction*>("pmiSelectAll")->trigger();
    EXPECT_EQ(view->SelectedText(), "alpha beta\ngamma delta");
    menu.reset(view->CreatePopup());
    menu->findChild<QAction*>("pmiCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha beta\ngamma delta");

    // A click without a drag leaves nothing selected, and a double click takes a word.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(2));
    EXPECT_FALSE(view->HasSelection());
    // Offset 8 of "gamma delta" lies inside "delta", which covers offsets 6 to 10.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, PointOf(second + 8));
    EXPECT_EQ(view->SelectedText(), "delta");
}

TEST_F(ChatViewTest, LinkUnderTheMouseShowsAHandAndAClickReportsIt) {
    // The format carries no anchor, so the view has to find the address in the plain text itself.
    QTextCharFormat link = Format(Qt::black);
    view->AppendLine("see http://example.com/p for it", link);
    QCoreApplication::processEvents();
    QStringList clicked;
    QObject::connect(view, &ui::TChatView::LinkClicked,
                     [&](const QString& href) { clicked << href; });
    // The address covers positions 4 to 23: position 8 is inside it, 1 is in "see" and 28, used
    // for the drag below, is after "for".
    QTest::mouseMove(view->viewport(), PointOf(8));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view->viewport(), PointOf(1));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::IBeamCursor);
    EXPECT_TRUE(view->LinkAt(QPoint(view->viewport()->width() - 4, PointOf(8).y())).isEmpty())
        << "the empty rest of the row is no link";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(8));
    EXPECT_EQ(clicked, QStringList{"http://example.com/p"});
    // A drag that starts on the link selects, it does not open.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, PointOf(8));
    QTest::mouseMove(view->viewport(), PointOf(28));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, PointOf(28));
    // Still the one report from the click before, so the drag added none.
    EXPECT_EQ(clicked.size(), 1);
}

TEST_F(ChatViewTest, KeysScrollThePane) {
    for (int i = 0; i < 100; ++i) view->AppendLine("line " + QString::number(i), Format(Qt::black));
    QScrollBar* bar = view->verticalScrollBar();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    // Starting from 0, one page down lands exactly on pageStep. The line down and the page up that
    // follow then end at pageStep + 1 - pageStep = 1.
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(bar->value(), bar->pageStep() + 1);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 1);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The newest line is on screen, its bottom on the pane's bottom margin.
    QTextCursor last(view->document());
    last.movePosition(QTextCursor::End);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1. The 6 is the
    // same margin that lines have at the top.
    EXPECT_EQ(view->cursorRect(last).bottom() + 1, view->viewport()->height() - 6);
}

TEST_F(ChatViewTest, ScreenReadersReadTheLines) {
    Add("hello there");
    Add("second line");
    // Qt keeps and frees the interface, so it is not deleted here.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_TRUE(a->state().multiLine);
    EXPECT_EQ(a->text(QAccessible::Name), "Chat messages");
    EXPECT_EQ(a->text(QAccessible::Value), "hello there\nsecond line");
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    // Two lines of 11 characters and one line break make 23, so the second line starts at offset
    // 12.
    EXPECT_EQ(text->characterCount(), 23);
    EXPECT_EQ(text->text(6, 11), "there");
    int start = 0, end = 0;
    // Offset 14 is in the second line. The text is trimmed because a line may be reported with its
    // line break.
    EXPECT_EQ(text->textAtOffset(14, QAccessible::LineBoundary, &start, &end).trimmed(),
              "second line");
    const QRect r = text->characterRect(13);
    ASSERT_FALSE(r.isEmpty());
    // A round trip: the point just inside the left edge of character 13 has to lead back to 13,
    // which fails if the two calls use different coordinates.
    EXPECT_EQ(text->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), 13);
    text->setSelection(0, 0, 5);
    EXPECT_EQ(view->SelectedText(), "hello");
    EXPECT_EQ(text->selectionCount(), 1);

    // The caret is the moving end of the selection.
    view->Select(11, 6);
    EXPECT_EQ(text->cursorPosition(), 6);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(6, 11));
    // Moving the caret without selecting drops the selection, hence the count of 0.
    text->setCursorPosition(3);
    EXPECT_EQ(text->cursorPosition(), 3);
    EXPECT_EQ(text->selectionCount(), 0);
}

}  // namespace
}  // namespace kep::test
