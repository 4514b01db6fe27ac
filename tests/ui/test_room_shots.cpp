// Pictures of the room page in each state of a round, for people to look at.
#include "RoomTestFixture.h"

#include "ui/room/uCaptionsGrid.h"

#include <QMouseEvent>
#include <QTextEdit>

namespace kep::test {
namespace {

// One view walks through the states 0 to 5 in the order of a round. Captions and the result are
// delivered before the state that shows them, since the page is filled from what has arrived by
// then.
TEST_F(RoomTest, ShotsOfARound) {
    State(0);
    Shot(*host, "room_idle");
    State(1);
    Shot(*host, "room_prepare");
    ServePicture(512, 384);
    // The time left is given in milliseconds, so this is 23 seconds.
    TRoomStateRecord s = StateRecord(2, 23000);
    s.PictureAddress = web.Url("/round.png");
    s.FinalRoundInstruction = "Final round: write your caption as a question";
    State(s);
    ASSERT_TRUE(WaitForPicture());
    // A loaded picture starts at brightness 0; without the fade the shot would show it black.
    FadeIn();
    QTest::keyClicks(Find<QTextEdit>("eCaption"), "Is this the hut where the sun sleeps?");
    Shot(*host, "room_picture");
    Shot(*view->TimeLeftDisplay(), "room_timeleft");

    Captions(true, {{"ann", "Is this the hut where the sun sleeps?"},
                    {"cid", "Who left the lights on over the hills?"},
                    {"dee",
                     "Are those two eyes watching us from the little brown house, or is it just "
                     "the way the window frames catch the last of the evening light?"},
                    {"eve", "Why is the sun always late on Mondays?"},
                    {"bob", "Is that a chimney or a very tall mushroom?"}});
    // The same record is sent on with only its state changed, so picture address and instruction
    // stay as they were.
    s.GameState = 3;
    State(s);
    auto* grid = Find<ui::TCaptionsGrid>("sgCaptions");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    // The vote on row 1 is confirmed before the pointer moves on to row 3, so one shot holds both
    // a voted row and a hovered one.
    view->VoteResult(true);
    const QPoint over = grid->visualRect(grid->model()->index(3, 0)).center();
    // The move is built by hand, with no button held, and sent straight to the viewport, where the
    // rows are drawn.
    QMouseEvent move(QEvent::MouseMove, over, grid->viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    Shot(*host, "room_voting");

    // This second list carries vote counts, and bob, who was in the voting list, is not in it.
    Captions(false, {{"ann", "Is this the hut where the sun sleeps?", 1},
                     {"cid", "Who left the lights on over the hills?", 3},
                     {"dee", "Are those two eyes watching us from the little brown house?", 0},
                     {"eve", "Why is the sun always late on Mondays?", 2}});
    s.GameState = 4;
    State(s);
    Shot(*host, "room_captions");

    TRoundResultRecord r;
    r.WinnerName = "cid";
    r.GameOver = 1;
    r.GameWinnerRankUp = 1;
    r.WinnerVoted = 0;
    r.GameWinnerName = "cid";
    r.CaptionText = "Who left the lights on over the hills?";
    // Delivery only hands the record over; the page takes it up in the call that follows.
    Deliver(scRoundResult, r.Encode(), 7);
    view->HandleRoundResult();
    s.GameState = 5;
    State(s);
    Shot(*host, "room_ending");
    EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsWinner");
}

}  // namespace
}  // namespace kep::test
