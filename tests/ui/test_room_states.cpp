// The caption pages following the game state, the final-round banner, the time left with
// its clock, and what readers of the screen are told.
#include "RoomTestFixture.h"

#include "ui/room/uCaptionsGrid.h"
#include "ui/room/uWinnerPage.h"
#include "ui/widgets/uAnimatedLabel.h"

#include <QLCDNumber>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

namespace kep::test {
namespace {

using ui::TAnimatedLabel;

// Round numbers count from 0, so 2 reads as round 3. An instruction turns the text into the final
// round's, but a new game goes before it: the last case has both and announces the game.
TEST_F(RoomTest, PrepareTellsWhatComes) {
    struct TCase {
        uint8_t Round;
        bool NewGame;
        std::string Instruction;
        QString Text;
    } cases[] = {
        {2, false, "", "Preparing for a new round 3"},
        {0, true, "", "Preparing for a new game"},
        {4, false, "Use a rhyme", "Preparing for a final round"},
        {4, true, "Use a rhyme", "Preparing for a new game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // Leftovers of the last round go.
        Captions(true, {{"ann", "one"}, {"cid", "two"}});
        auto* winner = host->findChild<ui::TWinnerPage*>("tsWinner");
        // The winner page is filled directly, without a round result, just to have something that
        // the prepare state must clear.
        winner->ShowResult("ann wins the round!", "one", "");
        TRoomStateRecord s = StateRecord(1);
        s.RoundNumber = c.Round;
        s.NewGamePreparing = c.NewGame ? 1 : 0;
        s.FinalRoundInstruction = c.Instruction;
        State(s);
        EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsPrepare");
        EXPECT_EQ(Find<QLabel>("lPrepare")->text(), c.Text);
        auto* grid = Find<ui::TCaptionsGrid>("sgCaptions");
        // A cleared grid keeps one empty row, so the count to expect is 1 and not 0.
        EXPECT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->Model().Text(0, 0), "");
        EXPECT_EQ(winner->WonUser()->text(), "");
        EXPECT_EQ(winner->WonCaption()->text(), "");
        // Screen readers get the same words as the label shows.
        EXPECT_EQ(view->LastAnnouncement(), c.Text);
        EXPECT_FALSE(frame.CaptionsTitleVisible);
    }
}

// Caption entry is opened, closed by a sent caption and opened again on the same view. Each state
// therefore has to undo what the one before left in the edit, the button and the focus.
TEST_F(RoomTest, PictureStateOpensCaptionEntryUnlessTheCaptionWasSent) {
    State(2);
    auto* edit = Find<QTextEdit>("eCaption");
    auto* button = Find<QToolButton>("btSendCaption");
    EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsEnterCaption");
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->hasFocus());  // AutoJumpCaret
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Send caption");
    EXPECT_EQ(Find<QLabel>("lCaptionResult")->text(), "");
    EXPECT_EQ(Find<QLabel>("lCaptionPrompt")->text(), "Enter your caption for this picture:");
    EXPECT_FALSE(Find<QLabel>("lInstruction")->isVisible());

    TRoomStateRecord sent = StateRecord(2);
    sent.HasVote = 1;
    sent.CaptionSent = 1;
    State(sent);
    // The notice is written into the caption edit itself. The next open entry must therefore empty
    // the edit, or the player would find the notice as their caption.
    EXPECT_EQ(edit->toPlainText(), "The caption has been already sent...");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(Find<QLabel>("lCaptionResult")->text(), "");

    // Without AutoJumpCaret the caret stays where it was.
    profile->AutoJumpCaret = false;
    // The focus is first put somewhere else, so that the last check tells whether the state moved
    // it.
    Find<QLabel>("lPictureInfo")->setFocus();
    State(2);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->toPlainText(), "");
    EXPECT_FALSE(edit->hasFocus());
}

// The list that arrived last decides the grid's columns: one while voting, three once the votes
// are in. The state decides the title and whether the grid can be used, which is in voting only.
TEST_F(RoomTest, VotingAndCaptionsStatesShowTheGridWithTheirTitles) {
    Captions(true, {{"ann", "A cat in a hat"}, {"cid", "Hats off"}});
    State(3);
    auto* grid = Find<ui::TCaptionsGrid>("sgCaptions");
    EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsCaptions");
    EXPECT_EQ(frame.CaptionsTitle, "Choose your best caption!");
    EXPECT_TRUE(frame.CaptionsTitleVisible);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(grid->model()->columnCount(), 1);

    // The third value of each entry is its number of votes, which the voting list above leaves
    // out.
    Captions(false, {{"ann", "A cat in a hat", 2}, {"cid", "Hats off", 1}});
    State(4);
    EXPECT_EQ(frame.CaptionsTitle, "Votes received");
    EXPECT_TRUE(frame.CaptionsTitleVisible);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_EQ(grid->model()->columnCount(), 3);

    frame.LobbyShown = true;  // the title never floats over the lobby
    // The same state is sent again so that the title is decided anew with the lobby in front.
    State(4);
    EXPECT_FALSE(frame.CaptionsTitleVisible);
    frame.LobbyShown = false;

    // The counter runs on through the whole test, so a difference is measured. At least two
    // repaints are asked for, leaving room for more.
    const int repaints = frame.UsersRepaints;
    State(5);
    EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsWinner");
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(frame.CaptionsTitleVisible);
    EXPECT_GE(frame.UsersRepaints, repaints + 2);
}

TEST_F(RoomTest, StateOfAnotherRoomOnlyRepaintsTheUsers) {
    State(1);
    const int repaints = frame.UsersRepaints;
    // The view is in room 7 and this state is for room 12. Its record says voting, yet the page
    // stays on prepare and no title is set.
    Deliver(scRoomState, StateRecord(3).Encode(), 12);
    view->HandleRoomState(12);
    EXPECT_EQ(frame.UsersRepaints, repaints + 1);
    EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsPrepare");
    EXPECT_TRUE(frame.CaptionsTitle.isEmpty());
}

// The banner goes through typing, blinking, standing still and hidden. The test drives it with
// Step, so each phase can be checked letter by letter without waiting for a timer.
TEST_F(RoomTest, FinalRoundBannerTypesThenBlinksUntilVoting) {
    auto* banner = Find<TAnimatedLabel>("lRoundInfo");
    EXPECT_FALSE(banner->isVisible());
    TRoomStateRecord s = StateRecord(1);
    s.FinalRoundInstruction = "Write it as a question";
    State(s);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->Behaviour(), TAnimatedLabel::TBehaviour::Typing);
    EXPECT_TRUE(banner->Active());
    EXPECT_TRUE(sounds.IsSoundPlaying("final_round.mp3"));
    // Typing starts from an empty text; the first letter needs a step.
    EXPECT_EQ(banner->text(), "");
    banner->Step();
    EXPECT_EQ(banner->text(), "   F");  // the leading blanks come with the first letter
    // With the first sound stopped, a restart by the next state would be heard as a new one.
    sounds.StopSound("final_round.mp3");

    s.GameState = 2;
    State(s);  // the banner is up already: no new start, no new sound
    EXPECT_FALSE(sounds.IsSoundPlaying("final_round.mp3"));
    EXPECT_EQ(banner->text(), "   F");
    EXPECT_TRUE(Find<QLabel>("lInstruction")->isVisible());
    EXPECT_EQ(Find<QLabel>("lInstruction")->text(), "Write it as a question");

    // One step per letter needs far fewer than 40 for this text. The limit is there so that a
    // banner which never stops typing fails the check below instead of hanging the test.
    for (int i = 0; i < 40 && banner->Behaviour() == TAnimatedLabel::TBehaviour::Typing; ++i)
        banner->Step();
    EXPECT_EQ(banner->Behaviour(), TAnimatedLabel::TBehaviour::Blinking);
    EXPECT_EQ(banner->text(), "   Final round:");
    // Blinking swaps the whole text for an empty one and back, one change a step.
    banner->Step();
    EXPECT_EQ(banner->text(), "");
    banner->Step();
    EXPECT_EQ(banner->text(), "   Final round:");

    s.GameState = 3;
    State(s);
    EXPECT_TRUE(banner->isVisible());
    // Voting ends the blinking but leaves the text standing in full, not in whichever half of the
    // blink it was.
    EXPECT_EQ(banner->Behaviour(), TAnimatedLabel::TBehaviour::None);
    EXPECT_FALSE(banner->Active());
    EXPECT_EQ(banner->text(), "   Final round:");

    // This state comes without an instruction, and that takes both the banner and the instruction
    // line away.
    State(1);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(Find<QLabel>("lInstruction")->isVisible());
}

// Each tick takes 1000 ms off the time left. The clock sounds from 5 seconds down, and only while
// a caption can still be written, so 7000 ms gives 6 in silence, then 5 and 4 with the clock.
TEST_F(RoomTest, ClockTicksInTheLastSecondsOfCaptionEntryOnly) {
    State(2, 7000);
    auto* display = view->TimeLeftDisplay();
    auto* digits = display->findChild<QLCDNumber*>("dgTimeLeft");
    EXPECT_FALSE(display->isHidden());
    EXPECT_EQ(digits->intValue(), 7);
    // Digits and sound are read after each tick, so both lists describe the time already reduced.
    std::vector<int> shown;
    std::vector<bool> ticking;
    for (int i = 0; i < 3; ++i) {
        view->TimeLeftTick();
        shown.push_back(digits->intValue());
        ticking.push_back(sounds.IsSoundPlaying("clock3.mp3"));
    }
    EXPECT_EQ(shown, (std::vector<int>{6, 5, 4}));
    EXPECT_EQ(ticking, (std::vector<bool>{false, true, true}));

    QTest::keyClicks(Find<QTextEdit>("eCaption"), "Late again");
    // Return sends the caption. That does not stop the clock by itself: the next tick finds the
    // caption sent and ends the sound.
    QTest::keyClick(Find<QTextEdit>("eCaption"), Qt::Key_Return);
    EXPECT_TRUE(sounds.IsSoundPlaying("clock3.mp3"));  // until the next second
    view->TimeLeftTick();
    EXPECT_FALSE(sounds.IsSoundPlaying("clock3.mp3"));

    // Still writing when the time runs out: the clock stops at 0 and the display goes.
    State(2, 1500);
    // 1500 less 1000 leaves 500 ms, shown as 0 because only whole seconds count. Time is still
    // running, so the display stays and the clock goes on.
    view->TimeLeftTick();
    EXPECT_TRUE(sounds.IsSoundPlaying("clock3.mp3"));
    EXPECT_EQ(digits->intValue(), 0);  // 500 ms left
    EXPECT_FALSE(display->isHidden());
    // Another 1000 ms would go below zero. The time is held at 0, and this is the tick that hides
    // the display and stops the sound.
    view->TimeLeftTick();
    EXPECT_FALSE(sounds.IsSoundPlaying("clock3.mp3"));
    EXPECT_TRUE(display->isHidden());
    EXPECT_EQ(engine->CurrentRoom()->TimeLeft(), 0);

    // Voting in its last seconds is silent.
    State(3, 4000);
    // 3 seconds are left, well inside the range in which caption entry ticks, so the silence comes
    // from the state and not from the time.
    view->TimeLeftTick();
    EXPECT_FALSE(sounds.IsSoundPlaying("clock3.mp3"));

    // Out of the room: the display hides.
    State(2, 4000);
    view->TimeLeftTick();
    EXPECT_TRUE(sounds.IsSoundPlaying("clock3.mp3"));
    // Our own user leaving ends the room in the engine. The tick after it runs with no current
    // room and has to clean up the sound and the display without one.
    Deliver(scUserLeft, {}, 7, engine->OwnUserId());
    ASSERT_EQ(engine->CurrentRoom(), nullptr);
    view->TimeLeftTick();
    EXPECT_TRUE(display->isHidden());
    EXPECT_FALSE(sounds.IsSoundPlaying("clock3.mp3"));
    EXPECT_TRUE(display->isEnabled());
}

// The whole list is compared, so it also shows what is not announced: the arrival of the captions
// adds no entry, and no text comes twice.
TEST_F(RoomTest, StateChangesAndTheWinnerAreAnnouncedToScreenReaders) {
    std::vector<std::string> alerts;
    QObject::connect(view, &ui::TRoomView::Announced,
                     [&](const QString& text) { alerts.push_back(text.toStdString()); });
    State(1);
    Captions(true, {{"ann", "A cat in a hat"}});
    // Going from prepare straight to voting skips caption entry, so no announcement of that state
    // comes between the two.
    State(3);
    TRoundResultRecord result;
    result.WinnerName = "ann";
    result.WinnerVoted = 1;
    result.CaptionText = "A cat in a hat";
    // The winner is announced as soon as the result is handled; state 5 is not needed for it.
    Deliver(scRoundResult, result.Encode(), 7);
    view->HandleRoundResult();
    EXPECT_EQ(alerts,
              (std::vector<std::string>{"Preparing for a new round 2", "Choose your best caption!",
                                        "ann wins the round! A cat in a hat, caption by ann"}));
    // The live label carries the last one as its name.
    EXPECT_EQ(Find<QLabel>("lAnnounce")->accessibleName(),
              "ann wins the round! A cat in a hat, caption by ann");
    // The time display and the caption entry are named for readers too.
    EXPECT_FALSE(view->TimeLeftDisplay()->accessibleName().isEmpty());
    EXPECT_EQ(Find<QTextEdit>("eCaption")->accessibleName(), "Caption");
}

}  // namespace
}  // namespace kep::test
