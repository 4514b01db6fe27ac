// The chat pane over the real engine: every kind's line, colour and style, the rebuild,
// links, scrolling, the input's history, cut, sending and the remembered selection.
#include "test_chat_fixture.h"

#include "protocol/uVocabulary.h"
#include "ui/chat/uChatLine.h"
#include "ui/uColors.h"
#include "ui/widgets/uImageButton.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QMap>
#include <QTest>

#include <fstream>
#include <unistd.h>

namespace kep::test {
namespace {

// Drives the chat pane from both ends: lines come in through ChatFromServer or AddChatLine and are
// read back from the text document, while typed keys go out through the engine and are read back
// from the sent commands. SetUp gives the colour settings seven different values, so a colour
// check also tells which setting was used, then logs bob on and enters room 7. Tests that need
// real focus, scrolling or screen pixels show the window first.
constexpr TColor kChat = 0x101010, kJoinLeave = 0x808080, kTo = 0x008000, kFrom = 0x0000C0,
                 kMe = 0x9C009C, kServer = 0xC00000, kErrors = 0x0000FF;

class ChatPaneTest : public LobbyChatFixture {
protected:
    void SetUp() override {
        LobbyChatFixture::SetUp();
        if (HasFatalFailure()) return;
        profile->ChatFont = {"Arial", 10, kChat, {}};
        profile->JoinLeaveColor = kJoinLeave;
        profile->PrivateToColor = kTo;
        profile->PrivateFromColor = kFrom;
        profile->MeColor = kMe;
        profile->ServerColor = kServer;
        profile->ErrorsColor = kErrors;
        profile->MeItalic = true;
        LogOn("bob", 7);
        Lobby();
        Enter(7);
        // Reading the sent commands also empties them, so those of logging on and entering the
        // room do not show up in a test's first ChatSent.
        Sent();
    }
    // The keys are added at the caret to what the input already holds; nothing is sent until a
    // test presses Return or clicks the button.
    void Type(const QString& text) {
        Input()->setFocus();
        QTest::keyClicks(Input(), text);
    }
    // Takes everything sent since the last call and decodes the chat messages; other commands are
    // dropped and will not be seen again. The kinds list gets one entry per returned message, in
    // the same order, and is appended to without being cleared.
    std::vector<TChatMessageRecord> ChatSent(std::vector<uint8_t>* kinds = nullptr) {
        std::vector<TChatMessageRecord> out;
        for (const auto& c : Sent()) {
            if (c->Code() != csChatMessage) continue;
            out.push_back(TChatMessageRecord::Decode(c->PayloadBytes()));
            if (kinds) kinds->push_back(c->Sub());
        }
        return out;
    }
};

// The process's resident memory in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    // The first two numbers are the total and the resident size in pages. With pages of 4096
    // bytes, 25600 resident pages come to 100 MB. If the file can not be opened both stay 0.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainAllocator = false;  // freed memory is held back in quarantine
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
// The feature test has an #if of its own because a preprocessor without __has_feature could not
// parse the call, even behind a defined() check on the same line.
constexpr bool kPlainAllocator = false;
#else
constexpr bool kPlainAllocator = true;
#endif
#else
constexpr bool kPlainAllocator = true;
#endif

// One row of the table: Make puts a line through the pane and the other fields say what must show.
// When Text is empty the colour and style are not looked at, so such rows just give 0 as the
// colour.
struct TLineCase {
    const char* Name;
    std::function<void()> Make;
    QString Text;  // empty: no line
    TColor Color;
    bool Bold = false;
    bool Italic = false;
};

TEST_F(ChatPaneTest, EveryKindsLineColourAndStyle) {
    const auto server = [this](uint8_t kind, std::string from, std::string text, int32_t room,
                               std::string to = "") {
        // The arguments are captured by copy because the lambda runs later, in the loop, when this
        // call's parameters are gone.
        return [=, this] { ChatFromServer(kind, from, text, room, to); };
    };
    const auto direct = [this](uint8_t kind, std::string from, std::string text) {
        // Goes past the engine with no room and no message, so the pane has only kind, sender and
        // text to work from. That is why a private line made this way is expected without the
        // "from" or "to".
        return [=, this] { pane->AddChatLine(kind, -1, from, text, nullptr); };
    };
    // Bob is in room 7, so the lines for room 12 must leave the pane empty. The two private rows
    // sent through the server differ in the sender: "self" stands for bob's own line and must show
    // the recipient instead.
    const TLineCase cases[] = {
        {"room line", server(mkRoom, "alice", "hello all", 7), "<alice> hello all", kChat},
        {"room line, other room", server(mkRoom, "alice", "elsewhere", 12), "", 0},
        {"action", server(mkAction, "alice", "waves", 7), "* alice waves", kMe, false, true},
        {"action, other room", server(mkAction, "alice", "waves", 12), "", 0},
        {"private from", server(mkPrivate, "alice", "psst", 7, "bob"), "*MSG* from <alice> psst",
         kFrom},
        {"private, self", server(mkPrivate, "self", "hi there", 7, "alice"),
         "*MSG* to <alice> hi there", kTo},
        {"private without message", direct(mkPrivate, "alice", "psst"), "*MSG* <alice> psst",
         kFrom},
        {"notice join", server(mkNotice, "server", "Joins: alice", 7), "[00:00] *** Joins: alice",
         kJoinLeave},
        {"notice leave", server(mkNotice, "server", "Leave: alice", 7), "[00:00] *** Leave: alice",
         kJoinLeave},
        {"notice other", server(mkNotice, "server", "Round starts", 7), "[00:00] *** Round starts",
         kServer},
        {"broadcast", server(mkBroadcast, "admin", "Restart soon", -1), "[00:00] *** Restart soon",
         kServer},
        {"own profile line", direct(mkNotice, "KEP server", "Profile was updated successfully"),
         "[KEP server] Profile was updated successfully", kJoinLeave},
        {"server renamed", direct(mkBroadcast, "server", "Hello"), "[KEP server] Hello",
         kJoinLeave},
        {"error from parser", [this] { engine->ParseChatLine("/join nowhere", 7); },
         "[E] Can't join to non-existent room \"nowhere\"", kErrors},
        {"error without message", direct(mkError, "server", "Bad"), "[KEP server] Bad", kErrors},
        {"info command line bold", direct(mkInfo, "parser", "/msg <user> <text>"),
         "/msg <user> <text>", kServer, true},
        {"info text plain", direct(mkInfo, "parser", "Some help"), "Some help", kServer},
        {"unknown kind", direct(8, "x", "nothing"), "", 0},
        {"kind with the top bit", direct(0x81, "x", "nothing"), "", 0},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        pane->Clear();
        c.Make();
        const QStringList lines = Lines();
        if (c.Text.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        // The clock of notices is the message's time; only its shape is ours to check.
        QString text = lines[0];
        // A stamp such as "[12:34]" has its colon at index 3 and its bracket at index 6. "[KEP
        // server]" has a P at index 3, so it is left as it is.
        if (text.startsWith('[') && text.size() > 7 && text[3] == ':' && text[6] == ']')
            text.replace(1, 5, "00:00");
        EXPECT_EQ(text, c.Text);
        const QTextCharFormat f = FormatOf(0);
        EXPECT_EQ(f.foreground().color(), ui::ToQColor(c.Color));
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.Bold);
        EXPECT_EQ(f.fontItalic(), c.Italic);
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Arial");
        EXPECT_EQ(f.fontPointSize(), 10);
        // A screen reader is told the same through the text's attributes.
        QAccessibleTextInterface* reader =
            QAccessible::queryAccessibleInterface(pane->Messages())->textInterface();
        // The reader answers for the run of text around offset 1 with pairs such as
        // "font-weight:bold;" and sets start and end to the run's bounds. Each pair is split at
        // its first colon only.
        int start = -1, end = -1;
        QMap<QString, QString> heard;
        for (const QString& pair :
             reader->attributes(1, &start, &end).split(';', Qt::SkipEmptyParts))
            heard.insert(pair.section(':', 0, 0), pair.section(':', 1));
        const QColor colour = ui::ToQColor(c.Color);
        EXPECT_EQ(
            heard.value("color"),
            QString("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
        EXPECT_EQ(heard.value("font-weight"), c.Bold ? "bold" : "normal");
        EXPECT_EQ(heard.value("font-style"), c.Italic ? "italic" : "normal");
        // The run is half open, so it holds offset 1 when start is at most 1 and end is above 1.
        EXPECT_LE(start, 1);
        EXPECT_GT(end, 1);
    }
}

TEST_F(ChatPaneTest, ActionPlainWithoutMeItalicAndChatFontStyleCarried) {
    profile->MeItalic = false;
    // Bold is checked on the action and underline on the room line, so the chat font's style must
    // reach both kinds, whatever MeItalic says.
    profile->ChatFont.Style = {fsBold, fsUnderline};
    ChatFromServer(mkAction, "alice", "waves", 7);
    ChatFromServer(mkRoom, "alice", "hi", 7);
    ASSERT_EQ(Lines().size(), 2);
    EXPECT_FALSE(FormatOf(0).fontItalic());
    EXPECT_EQ(FormatOf(0).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(1).fontUnderline());
}

TEST_F(ChatPaneTest, HelpLinesBoldOnlyForCommands) {
    Type("/?");
    QTest::keyClick(Input(), Qt::Key_Return);
    const QStringList lines = Lines();
    // The help is one line per entry of HelpLines, with no echo of the typed command.
    ASSERT_EQ(lines.size(), static_cast<int>(HelpLines().size()));
    int bold = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const bool isBold = FormatOf(i).fontWeight() == QFont::Bold;
        EXPECT_EQ(isBold, lines[i].startsWith('/')) << lines[i].toStdString();
        bold += isBold;
    }
    // Both sorts must occur, or the loop above would prove nothing about telling them apart.
    EXPECT_GT(bold, 0);
    EXPECT_LT(bold, lines.size());
    EXPECT_TRUE(ChatSent().empty());
}

TEST_F(ChatPaneTest, ReloadRebuildsTheRoomsLinesAndClearEmptiesThem) {
    ChatFromServer(mkRoom, "alice", "one", 7);
    ChatFromServer(mkAction, "alice", "two", 7);
    pane->AddChatLine(mkNotice, -1, "KEP server", "not kept", nullptr);
    EXPECT_EQ(Lines().size(), 3);
    // A new colour does not need new messages: the reload formats the room's kept lines again with
    // the profile as it is now.
    profile->MeColor = 0x006000;
    pane->ReloadChat();
    // The window's own line was in no room's list; the others come back in the new colours.
    ASSERT_EQ(Lines(), (QStringList{"<alice> one", "* alice two"}));
    EXPECT_EQ(FormatOf(1).foreground().color(), ui::ToQColor(0x006000));

    // The handler only reloads the pane, so an empty result shows that the room's own list was
    // emptied as well; otherwise the lines would come back.
    engine->OnClearChat = [this](TKepClient*) { pane->ReloadChat(); };
    Type("/clear");
    QTest::keyClick(Input(), Qt::Key_Return);
    EXPECT_TRUE(Lines().isEmpty());
    engine->OnClearChat = nullptr;
}

TEST_F(ChatPaneTest, AFloodOfLongLinesCostsABoundedAmountOfMemory) {
    ShowWindow();
    // Only the pane takes the lines: the fixture's own record of them would grow.
    engine->OnChatMessage = [this](TKepClient*, uint8_t kind, int32_t room, const std::string& from,
                                   const std::string& text, TKepMessage* message) {
        pane->AddChatLine(kind, room, from, text, message);
    };
    std::string words;
    while (words.size() < 1000) words += "flood of words ";
    words.resize(1000);
    const auto line = [&](int i) {
        // The number, a blank and the filler make exactly 1000 characters: for 19999 that is 5 + 1
        // + 994. The number in front makes every line different, so the newest can be recognised
        // below.
        return std::to_string(i) + " " + words.substr(0, 1000 - std::to_string(i).size() - 1);
    };
    // The first 200 lines come before the first reading, so what the pane and the room allocate
    // once at the start is not counted as growth.
    for (int i = 0; i < 200; ++i) ChatFromServer(mkRoom, "alice", line(i), 7);
    QCoreApplication::processEvents();
    const std::size_t before = ResidentBytes();

    const int flood = 20000;
    for (int i = 200; i < flood; ++i) {
        ChatFromServer(mkRoom, "alice", line(i), 7);
        // Posted scrolls and repaints are worked off along the way; without this they would wait
        // in the event queue and could count as memory of the pane.
        if (i % 500 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const std::size_t after = ResidentBytes();

    const TKepClientRoom* room = engine->CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_LE(room->MessageCount(), TKepClientRoom::kMaxMessages);
    EXPECT_GE(room->MessageCount(), 900u) << "a room keeps a thousand lines even of this length";
    EXPECT_EQ(room->MessageAt(room->MessageCount() - 1)->Text, line(flood - 1));
    EXPECT_LE(Document()->blockCount(), ui::TChatView::kMaxLines);
    EXPECT_EQ(Document()->lastBlock().text(), QString::fromStdString("<alice> " + line(flood - 1)));
    // The pane scrolls over what is kept, from its oldest line to the newest.
    QScrollBar* bar = pane->Messages()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }));
    // The expected range is counted in lines, not pixels: 1000 blocks with a page of 12 give a
    // maximum of 988.
    EXPECT_EQ(bar->maximum(), Document()->blockCount() - bar->pageStep());
    pane->ReloadChat();
    // After a reload the document holds exactly one block for each message the room kept.
    EXPECT_EQ(static_cast<std::size_t>(Document()->blockCount()), room->MessageCount());
    // The skip comes after the checks on counts and scrolling, so those still run under a
    // sanitizer.
    if (!kPlainAllocator) GTEST_SKIP() << "memory not measured under a sanitizer's allocator";
    const double growthMb =
        (static_cast<double>(after) - static_cast<double>(before)) / (1024.0 * 1024.0);
    EXPECT_LT(growthMb, 100.0) << "resident memory grew from " << before / (1024 * 1024)
                               << " MB to " << after / (1024 * 1024) << " MB";
}

TEST_F(ChatPaneTest, PanesOwnClearForgetsTheRoomsLines) {
    ChatFromServer(mkRoom, "alice", "one", 7);
    std::unique_ptr<QMenu> menu(pane->Messages()->CreatePopup());
    QAction* clear = menu->findChild<QAction*>("pmiClear");
    ASSERT_NE(clear, nullptr);
    // Nothing is selected, so there is nothing to copy.
    EXPECT_FALSE(menu->findChild<QAction*>("pmiCopy")->isEnabled());
    clear->trigger();
    EXPECT_TRUE(Lines().isEmpty());
    // A reload reads the room's list again; it stays empty only if the menu's clear emptied that
    // list and not just the view.
    pane->ReloadChat();
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(ChatPaneTest, WebAddressesBecomeLinksAndOnlyWebLinksOpen) {
    ShowWindow();
    ChatFromServer(mkRoom, "alice",
                   "see http://example.com/a?b=1. or www.example.org, ftp://files.example.com x",
                   7);
    const QTextBlock block = Document()->begin();
    QStringList hrefs;
    // A block is split into fragments wherever the character format changes, so each link comes
    // out as a fragment of its own.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) hrefs << it.fragment().charFormat().anchorHref();
    EXPECT_EQ(hrefs, (QStringList{"http://example.com/a?b=1", "http://www.example.org",
                                  "ftp://files.example.com"}));

    const auto clickOn = [&](const QString& shown) {
        // Three characters in, the click falls inside the shown text and not on the edge of a
        // link.
        const int at = static_cast<int>(block.text().indexOf(shown)) + 3;
        QTextCursor c(Document());
        c.setPosition(block.position() + at);
        const QRect r = pane->Messages()->cursorRect(c);
        QTest::mouseClick(pane->Messages()->viewport(), Qt::LeftButton, {}, r.center());
    };
    clickOn("example.com/a");
    clickOn("www.example.org");
    clickOn("ftp://files");
    clickOn("see");
    // Four clicks, two opened: the ftp link and the plain word must do nothing.
    ASSERT_EQ(prompts.OpenedUrls.size(), 2u);
    EXPECT_EQ(prompts.OpenedUrls[0], QUrl("http://example.com/a?b=1"));
    EXPECT_EQ(prompts.OpenedUrls[1], QUrl("http://www.example.org"));
    EXPECT_TRUE(prompts.Texts("url").size() == 2) << "ftp must not even be handed on";
    EXPECT_FALSE(ui::IsOpenableLink("javascript:alert(1)"));
    EXPECT_FALSE(ui::IsOpenableLink("file:///etc/passwd"));
    EXPECT_TRUE(ui::IsOpenableLink("HTTPS://example.com"));
}

TEST_F(ChatPaneTest, UserTextIsNeverMarkup) {
    // Tags and an entity in both name and text must come through character for character; "&amp;"
    // stays five characters and does not turn into one.
    ChatFromServer(mkRoom, "<b>eve</b>", "<a href='http://x'>click</a> &amp; <img src=x>", 7);
    ASSERT_EQ(Lines().size(), 1);
    EXPECT_EQ(Lines()[0], "<<b>eve</b>> <a href='http://x'>click</a> &amp; <img src=x>");
}

TEST_F(ChatPaneTest, PaneScrollsToTheBottomAfterLinesAndOnRequest) {
    ShowWindow();
    // Far more lines than the window can hold, so the bar gets a range to scroll over.
    for (int i = 0; i < 200; ++i) ChatFromServer(mkRoom, "alice", "line " + std::to_string(i), 7);
    QScrollBar* bar = pane->Messages()->verticalScrollBar();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    pane->ScrollChat(ui::TChatPane::TScroll::Top);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the scroll is posted, not done at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }));
    pane->ScrollChat(ui::TChatPane::TScroll::PageDown);
    // Scrolls are carried out by the event loop, so every step waits for the bar to arrive before
    // the next one builds on its position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->pageStep(); }))
        << bar->value() << " " << bar->pageStep() << " " << bar->maximum();
    pane->ScrollChat(ui::TChatPane::TScroll::LineDown);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->value() == bar->pageStep() + bar->singleStep(); }));
    pane->ScrollChat(ui::TChatPane::TScroll::LineUp);
    // The two scrolls are posted together and must both be carried out: from one page plus one
    // line down, a line up and a page up lead back to 0.
    pane->ScrollChat(ui::TChatPane::TScroll::PageUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }));
    pane->ScrollChat(ui::TChatPane::TScroll::Bottom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }));

    pane->ScrollChat(ui::TChatPane::TScroll::Top);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }));
    // Even a line that shows nothing brings the pane back down.
    ChatFromServer(mkRoom, "alice", "elsewhere", 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }));
}

TEST_F(ChatPaneTest, LinesAddedAtTheBottomShowWhatAFullRepaintShows) {
    ShowWindow();
    for (int i = 0; i < 60; ++i) ChatFromServer(mkRoom, "alice", "line " + std::to_string(i), 7);
    QScrollBar* bar = pane->Messages()->verticalScrollBar();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    // What is on the screen (grab() would draw afresh): the offscreen screen's picture of
    // the window is its backing store.
    const auto onScreen = [&] {
        // Pending paints have to reach the backing store before the picture is taken.
        QCoreApplication::processEvents();
        const QPoint at = pane->Messages()->viewport()->mapTo(window.get(), QPoint(0, 0));
        const QSize size = pane->Messages()->viewport()->size();
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), size.width(), size.height())
            .toImage();
    };
    for (int i = 0; i < 5; ++i) {
        ChatFromServer(
            mkRoom, "bob",
            "new line " + std::to_string(i) + " with http://example.com/" + std::to_string(i), 7);
        // Working off the events after each line makes the pane scroll and paint five times,
        // instead of once for all of them.
        QCoreApplication::processEvents();
    }
    ChatFromServer(mkAction, "bob", "waves", 7);
    const QImage incremental = onScreen();
    // Draws the whole viewport at once, which gives the picture that the piecemeal painting has to
    // match.
    pane->Messages()->viewport()->repaint();
    const QImage full = onScreen();
    // Two null images compare equal, so a failed grab would otherwise pass.
    ASSERT_FALSE(full.isNull());
    EXPECT_TRUE(incremental == full) << "the pane shows stale pixels after appending";
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ChatPaneTest, HistoryUpAndDown) {
    ShowWindow();
    Type("draft");
    QTest::keyClick(Input(), Qt::Key_Up);
    EXPECT_EQ(Input()->text(), "draft") << "an empty history leaves the input alone";
    // Otherwise "first" would be typed onto the draft and the history would hold "draftfirst".
    Input()->clear();
    for (const char* line : {"first", "second"}) {
        Type(line);
        QTest::keyClick(Input(), Qt::Key_Return);
    }
    QTest::keyClick(Input(), Qt::Key_Up);
    EXPECT_EQ(Input()->text(), "second");
    EXPECT_EQ(Input()->cursorPosition(), 6);
    EXPECT_FALSE(Input()->hasSelectedText());
    QTest::keyClick(Input(), Qt::Key_Up);
    EXPECT_EQ(Input()->text(), "first");
    // At the oldest line a further Up stays there and does not wrap round.
    QTest::keyClick(Input(), Qt::Key_Up);
    EXPECT_EQ(Input()->text(), "first");
    QTest::keyClick(Input(), Qt::Key_Down);
    EXPECT_EQ(Input()->text(), "second");
    QTest::keyClick(Input(), Qt::Key_Down);
    EXPECT_EQ(Input()->text(), "") << "past the newest line the input is emptied";
}

TEST_F(ChatPaneTest, LongPasteIsCutTo2000WithTheCaretAtTheEnd) {
    ShowWindow();
    Input()->setFocus();
    Input()->insert(QString(2500, 'x'));
    EXPECT_EQ(Input()->text().size(), 2000);
    EXPECT_EQ(Input()->cursorPosition(), 2000);
    // Setting the text is cut like inserting it, and from the end: of 2101 characters the "a" and
    // 1999 of the "y" remain.
    Input()->setText(QString("a") + QString(2100, 'y'));
    EXPECT_EQ(Input()->text(), QString("a") + QString(1999, 'y'));
}

TEST_F(ChatPaneTest, SendButtonFollowsTheTextAndTheSetting) {
    ui::TImageButton* send = pane->SendButton();
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->objectName(), "btSend");
    EXPECT_FALSE(send->isEnabled());
    // Only blanks count as no text, which matches Return not sending a blank line.
    Input()->setText("   ");
    EXPECT_FALSE(send->isEnabled());
    Input()->setText(" a ");
    EXPECT_TRUE(send->isEnabled());
    Input()->clear();
    EXPECT_FALSE(send->isEnabled());

    ShowWindow();
    QWidget* panel = pane->findChild<QWidget*>("pSend");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "ShowSendButton is off by default";
    // Taken while the button's panel is hidden; once shown, it must cost the input exactly the
    // panel's width and one layout spacing.
    const int wide = Input()->width();
    pane->ShowSendButton(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && Input()->width() < wide; }));
    EXPECT_EQ(wide - Input()->width(),
              panel->width() + pane->findChild<QWidget*>("pMessage")->layout()->spacing());
    Input()->setText("by button");
    QTest::mouseClick(send, Qt::LeftButton);
    const auto sent = ChatSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text, "by button");
    // Sending by the button empties the input too, which disables the button again.
    EXPECT_FALSE(send->isEnabled());
    pane->ShowSendButton(false);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ChatPaneTest, WhatTheServerReceivesForTypedLines) {
    ShowWindow();
    std::vector<uint8_t> kinds;
    Type("  hello there ");
    QTest::keyClick(Input(), Qt::Key_Return);
    EXPECT_TRUE(Input()->text().isEmpty());
    EXPECT_TRUE(Input()->hasFocus());
    Type("/me waves");
    QTest::keyClick(Input(), Qt::Key_Return);
    Type("   ");
    QTest::keyClick(Input(), Qt::Key_Return);
    EXPECT_EQ(Input()->text(), "   ") << "a blank line is not sent and stays";
    const auto sent = ChatSent(&kinds);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Text, "  hello there ") << "sent as typed";
    EXPECT_EQ(kinds[0], mkRoom);
    EXPECT_EQ(sent[1].Text, "waves");
    EXPECT_EQ(kinds[1], mkAction);
    // The history keeps the line as typed, not the "waves" that was sent, and the blank line has
    // not become its newest entry.
    EXPECT_EQ(engine->HistoryPrevious(), "/me waves");
}

TEST_F(ChatPaneTest, EnterSendsWithOrWithoutShift) {
    ShowWindow();
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {{Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_Return, Qt::ShiftModifier},
                 {Qt::Key_Enter, Qt::KeypadModifier},
                 {Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Modifiers));
        Type("line");
        QTest::keyClick(Input(), c.Key, c.Modifiers);
        EXPECT_TRUE(Input()->text().isEmpty());
        // This also empties the record, so each round must find exactly its own line.
        const auto sent = ChatSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Text, "line");
    }
}

TEST_F(ChatPaneTest, SelectionIsRememberedAndRestoredAfterAClickInThePane) {
    ShowWindow();
    ChatFromServer(mkRoom, "alice", "something to click on", 7);
    Type("hello world");
    // Five characters from position 6 of "hello world" are "world".
    Input()->setSelection(6, 5);
    QTest::keyClick(Input(), Qt::Key_Shift);  // a key down remembers the selection
    EXPECT_EQ(pane->ChatSelStart(), 6);
    EXPECT_EQ(pane->ChatSelLength(), 5);
    QTest::mouseClick(pane->Messages()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(Input()->hasFocus());
    EXPECT_EQ(Input()->selectedText(), "world");

    // Without restoring, the selection is dropped and the caret goes to the end, which is 11 for
    // "hello world".
    pane->FocusChatInput(false);
    EXPECT_FALSE(Input()->hasSelectedText());
    EXPECT_EQ(Input()->cursorPosition(), 11);
    // A caret moved by hand is remembered too, and comes back after the focus was away.
    Input()->setCursorPosition(2);
    lobby->RoomsList()->setFocus();
    // Moves the caret while the focus is on the rooms list. This must not replace the remembered
    // position 2, or the restore would put the caret at 11.
    Input()->end(false);
    pane->FocusChatInput(true);
    EXPECT_EQ(Input()->cursorPosition(), 2);
}

TEST_F(ChatPaneTest, PrefillPutsTheCommandBeforeTheTrimmedInput) {
    ShowWindow();
    Input()->setText("  hi ");
    pane->PrefillChatCommand("msg alice");
    // The command is passed without its slash; the pane adds it, then a blank and the trimmed
    // "hi".
    EXPECT_EQ(Input()->text(), "/msg alice hi");
    EXPECT_TRUE(Input()->hasFocus());
    EXPECT_EQ(Input()->cursorPosition(), Input()->text().size());
}

TEST_F(ChatPaneTest, DesignNames) {
    EXPECT_EQ(pane->objectName(), "pMessages");
    EXPECT_EQ(pane->Messages()->objectName(), "mMessages");
    EXPECT_EQ(Input()->objectName(), "eMessage");
    EXPECT_TRUE(pane->Messages()->isReadOnly());
    // The class test goes by name through the meta-object, so widgets derived from these classes
    // count as well. Each needs a name a screen reader can speak.
    for (QWidget* w : pane->findChildren<QWidget*>()) {
        if (w->inherits("QLineEdit") || w->inherits("QAbstractButton") ||
            w->inherits("QPlainTextEdit")) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

}  // namespace
}  // namespace kep::test
