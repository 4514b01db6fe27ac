// What tells a player where the game is and what to do: the round line under the pages in
// each state, the idle room waiting for players, no download error without a picture, the
// winning caption's author, the numbered captions with the player's own refused, the
// keyboard following the vote, the time left turning to the alert colour, and a caption the
// code page can not carry refused before it is sent.
#include "RoomTestFixture.h"

#include "engine/uKepGameTexts.h"
#include "ui/room/uCaptionsGrid.h"
#include "ui/room/uTimeLeftDisplay.h"
#include "ui/room/uWinnerPage.h"

#include <QAccessible>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

namespace kep::test {
namespace {

class GuidanceTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    QString RoundLine() { return Find<QLabel>("lRoundLine")->text(); }
    std::vector<std::string> SentVotes() { return SentCodes(csVote); }
};

TEST_F(GuidanceTest, TheRoundLineSaysWhereTheGameIsInEachState) {
    const struct {
        uint8_t State;
        uint8_t Round;
        bool Final, NewGame, CaptionSent;
        const char* Line;
    } cases[] = {
        {0, 0, false, false, false, "Waiting for players: a game starts when two or more are here"},
        {1, 0, false, true, false, "A new game: get ready, the picture comes next"},
        {1, 1, false, false, false, "Round 2: get ready, the picture comes next"},
        {2, 1, false, false, false, "Round 2: write a caption for the picture"},
        {2, 1, false, false, true, "Round 2: your caption is in; the vote comes next"},
        {3, 1, false, false, false,
         "Round 2: vote for the best caption not yours; only players who vote score"},
        {4, 1, false, false, false, "Round 2: the votes are in"},
        {5, 1, false, false, false, "Round 2: results"},
        {1, 4, true, false, false, "Final round: get ready, the picture comes next"},
        {3, 4, true, false, false,
         "Final round: vote for the best caption not yours; only players who vote score"},
        {5, 4, true, false, false, "Final round: results"},
    };
    for (const auto& c : cases) {
        TRoomStateRecord s = StateRecord(c.State);
        s.RoundNumber = c.Round;
        s.NewGamePreparing = c.NewGame ? 1 : 0;
        if (c.Final)
            s.FinalRoundInstruction =
                "Final round! Whoever has the most points after it wins the game.";
        s.CaptionSent = c.CaptionSent ? 1 : 0;
        s.HasVote = c.CaptionSent ? 1 : 0;
        State(s);
        EXPECT_EQ(RoundLine().toStdString(), c.Line) << int(c.State) << " round " << int(c.Round);
        // The prepare page's own text stays as it was.
        if (c.State == 1) {
            EXPECT_EQ(Find<QLabel>("lPrepare")->text().toStdString(),
                      PrepareText(*engine->CurrentRoom()));
        }
    }
    // The line fits under the pages without widening them, and the rules are one click away.
    EXPECT_LE(Find<QWidget>("pRoundLine")->height(), 24);
    int asked = 0;
    QObject::connect(view, &ui::TRoomView::HowToPlayRequested, [&] { ++asked; });
    QTest::mouseClick(Find<QToolButton>("btHowToPlay"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
}

TEST_F(GuidanceTest, AnIdleRoomWaitsForPlayersAndNoPictureIsNoFailure) {
    State(0);
    const QString waiting = QString::fromStdString(WaitingForPlayersText());
    EXPECT_EQ(view->PictureInfo(), waiting);
    EXPECT_EQ(Find<QLabel>("lIdle")->text().toStdString(), IdleRoomHint());
    EXPECT_TRUE(Find<QLabel>("lIdle")->isVisible());
    auto* info = Find<QLabel>("lPictureInfo");
    EXPECT_EQ(info->cursor().shape(), Qt::ArrowCursor);
    // Nothing to reload: a click starts no download.
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_FALSE(view->PictureLoading());
    EXPECT_EQ(view->PictureInfo(), waiting);

    // Every prepare state comes without a picture address: no download, no error.
    for (int round = 0; round < 3; ++round) {
        TRoomStateRecord s = StateRecord(1);
        s.RoundNumber = static_cast<uint8_t>(round);
        State(s);
        for (int tick = 0; tick < 5; ++tick) view->CompletePictureDownload();
        EXPECT_FALSE(view->PictureLoading());
        EXPECT_FALSE(view->PictureInfo().contains("Didn't download"))
            << view->PictureInfo().toStdString();
        EXPECT_EQ(view->PictureInfo(), "The picture comes\rin a moment");
        EXPECT_EQ(info->cursor().shape(), Qt::ArrowCursor);
    }
    // The picture state brings the address and the picture comes.
    ServePicture(64, 48);
    TRoomStateRecord s = StateRecord(2);
    s.PictureAddress = web.Url("/round.png");
    State(s);
    ASSERT_TRUE(WaitForPicture());
    EXPECT_TRUE(view->PictureShown());
}

TEST_F(GuidanceTest, TheWinnerPageNamesTheCaptionsAuthor) {
    const struct {
        bool GameOver;
        const char* WonUser;
    } cases[] = {{false, "cid wins the round!"},
                 {true, "ann is the game winner, who receives a Token!"}};
    for (const auto& c : cases) {
        TRoundResultRecord r;
        r.WinnerName = "cid";
        r.WinnerVoted = 1;
        r.GameOver = c.GameOver ? 1 : 0;
        r.GameWinnerName = "ann";
        r.CaptionText = "Who left the lights on?";
        Deliver(scRoundResult, r.Encode(), 7);
        view->HandleRoundResult();
        State(5);
        auto* page = Find<ui::TWinnerPage>("tsWinner");
        EXPECT_EQ(page->WonUser()->text().toStdString(), c.WonUser);
        EXPECT_EQ(page->WonCaption()->text(), "Who left the lights on?");
        EXPECT_EQ(page->WonAuthor()->text(), "caption by cid");
        EXPECT_TRUE(page->WonAuthor()->isVisible());
    }
    // A new round's preparation empties it with the rest.
    State(1);
    EXPECT_TRUE(Find<QLabel>("lWonAuthor")->text().isEmpty());
    EXPECT_TRUE(Find<QLabel>("lWonAuthor")->isHidden());
}

TEST_F(GuidanceTest, CaptionsAreNumberedAndTheOwnOneIsRefusedWithoutAVote) {
    std::vector<std::string> said;
    QObject::connect(view, &ui::TRoomView::Announced,
                     [&](const QString& t) { said.push_back(t.toStdString()); });
    Captions(true, {{"ann", "A cat"}, {"bob", "My own hat"}, {"cid", "A dog"}});
    State(3);
    auto* grid = Find<ui::TCaptionsGrid>("sgCaptions");
    EXPECT_EQ(grid->NumberGutter(), ui::TCaptionsGrid::kNumberWidth);
    EXPECT_TRUE(grid->Model().IsOwn(1));
    EXPECT_FALSE(grid->Model().IsOwn(0));
    EXPECT_EQ(grid->Model().Text(1, 0), "Your caption: My own hat");
    Sent();
    said.clear();

    // A click and the digit on the own caption: said once each, nothing sent, grid still open.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_TRUE(SentVotes().empty());
    EXPECT_EQ(said, std::vector<std::string>{OwnCaptionRefusal()});
    EXPECT_EQ(RoundLine().toStdString(), OwnCaptionRefusal());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(grid->VotedRow(), -1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_2);
    EXPECT_TRUE(SentVotes().empty());
    EXPECT_EQ(said.size(), 2u);
    // No pointing hand over it either.
    const QPoint over = grid->visualRect(grid->model()->index(1, 0)).center();
    QMouseEvent move(QEvent::MouseMove, over, grid->viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);

    // Another caption's digit votes for it.
    QTest::keyClick(grid, Qt::Key_3);
    EXPECT_EQ(SentVotes(), std::vector<std::string>{"2"});
    // The results show every caption plainly, with its author.
    Captions(false, {{"ann", "A cat", 1}, {"bob", "My own hat", 1}, {"cid", "A dog", 1}});
    State(4);
    EXPECT_EQ(grid->NumberGutter(), 0);
    EXPECT_EQ(grid->Model().Text(1, 2), "My own hat");
}

TEST_F(GuidanceTest, AfterSendingACaptionADigitVotesInsteadOfTypingIntoTheChat) {
    TRoomStateRecord s = StateRecord(2);
    State(s);
    auto* edit = Find<QTextEdit>("eCaption");
    edit->setFocus();
    QTest::keyClicks(edit, "A cat");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(SentCodes(csSendCaption).size(), 1u);
    EXPECT_EQ(frame.FocusChatCalls, 0);

    Captions(true, {{"ann", "A hat"}, {"bob", "A cat"}, {"cid", "A dog"}});
    s.GameState = 3;
    State(s);
    auto* grid = Find<ui::TCaptionsGrid>("sgCaptions");
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 2000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    EXPECT_EQ(SentVotes(), std::vector<std::string>{"2"});
}

TEST_F(GuidanceTest, VotingTakesTheKeyboardUnlessAChatLineIsBeingTyped) {
    for (const bool typing : {true, false}) {
        State(1);
        auto* other = Find<QLabel>("lPictureInfo");
        other->setFocus();
        frame.ChatBusy = typing;
        Captions(true, {{"ann", "A hat"}, {"cid", "A dog"}});
        State(3);
        auto* grid = Find<ui::TCaptionsGrid>("sgCaptions");
        EXPECT_EQ(grid->hasFocus(), !typing) << typing;
        // A second record of the same voting state moves nothing.
        other->setFocus();
        State(3);
        EXPECT_TRUE(other->hasFocus()) << typing;
        // Nor does a new round's caption entry take a typed chat line's keys.
        State(2);
        EXPECT_EQ(Find<QTextEdit>("eCaption")->hasFocus(), !typing) << typing;
    }
}

TEST_F(GuidanceTest, SendCaptionTakesTheFocusOnlyByTab) {
    State(2);
    auto* send = Find<QToolButton>("btSendCaption");
    EXPECT_EQ(send->focusPolicy(), Qt::TabFocus);
    QTest::keyClicks(Find<QTextEdit>("eCaption"), "A cat");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_FALSE(send->hasFocus());
    EXPECT_EQ(SentCodes(csSendCaption).size(), 1u);
}

TEST_F(GuidanceTest, TimeLeftShowsLitSegmentsOnlyAndTheAlertColourInTheLastFiveSeconds) {
    auto* display = static_cast<ui::TTimeLeftDisplay*>(view->TimeLeftDisplay());
    EXPECT_EQ(display->findChildren<QLCDNumber*>().size(), 1)
        << "no unlit digits behind the lit ones";
    const struct {
        int Seconds;
        bool Alert;
    } cases[] = {{30, false}, {6, false}, {5, true}, {3, true}, {1, true}, {0, false}};
    for (const auto& c : cases) {
        State(2, c.Seconds * 1000);
        EXPECT_EQ(display->Seconds(), c.Seconds);
        EXPECT_EQ(display->DigitColor(),
                  c.Alert ? ui::TTimeLeftDisplay::AlertColor : ui::TTimeLeftDisplay::LitColor)
            << c.Seconds;
        EXPECT_EQ(display->Digits()->palette().color(QPalette::WindowText), display->DigitColor())
            << c.Seconds;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(display);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->valueInterface(), nullptr);
        EXPECT_EQ(a->valueInterface()->currentValue().toInt(), c.Seconds);
        EXPECT_EQ(a->text(QAccessible::Value), QString::number(c.Seconds));
        if (c.Seconds == 3) Shot(*display, "room_timeleft_alert");
    }
    // The second's count-down crosses into the alert.
    State(2, 6000);
    view->TimeLeftTick();
    EXPECT_EQ(display->Seconds(), 5);
    EXPECT_EQ(display->DigitColor(), ui::TTimeLeftDisplay::AlertColor);
}

TEST_F(GuidanceTest, ACaptionTheCodePageCanNotCarryIsRefusedBeforeSending) {
    State(2);
    auto* edit = Find<QTextEdit>("eCaption");
    const QString cyrillic = QString::fromUtf8("\u041A\u043E\u0442 in a hat");
    edit->setPlainText(cyrillic);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(SentCodes(csSendCaption).empty());
    const QString result = Find<QLabel>("lCaptionResult")->text();
    EXPECT_TRUE(result.startsWith("Not sent")) << result.toStdString();
    for (const char* c : {"\u041A", "\u043E", "\u0442"})
        EXPECT_TRUE(result.contains(QString::fromUtf8(c))) << c;
    // Nothing changed: the caption stays to be mended, and then goes.
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->toPlainText(), cyrillic);
    edit->setPlainText("Cat in a hat");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(SentCodes(csSendCaption).size(), 1u);
}

}  // namespace
}  // namespace kep::test
