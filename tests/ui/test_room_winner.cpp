// The winner page: the round result's texts and announcer sounds, and the fitting of its
// one-line labels.
#include "RoomTestFixture.h"

#include "ui/room/uWinnerPage.h"

namespace kep::test {
namespace {

// The names come out in queue order, so a comparison checks the order of the announcer's sounds
// too.
std::vector<std::string> QueuedNames(const TSounds& sounds) {
    std::vector<std::string> out;
    for (const TSound* s : sounds.Queue) out.push_back(s->Name);
    return out;
}

// On game over the game winner takes the line of the round winner, with the rank or the token
// deciding its ending and the first sound. A round winner who did not vote adds the second text
// and the boo; in the token case, where they voted, applause stands in its place.
TEST_F(RoomTest, RoundResultTextsAndSounds) {
    struct TCase {
        const char* Name;
        bool GameOver, RankUp, Voted;
        QString WonUser, GameWinInfo;
        std::vector<std::string> Sounds;
    } cases[] = {
        {"round only", false, false, true, "ann wins the round!", "", {}},
        {"token winner",
         true,
         false,
         true,
         "zed is the game winner, who receives a Token!",
         "",
         {"WeHaveATokenWinner.mp3", "clap3.mp3"}},
        {"ranks winner who never voted",
         true,
         true,
         false,
         "zed is the game winner, who moves up the ranks!",
         "ann gets the votes but not the points. They never voted!",
         {"LookWhoMovesUpTheRanks.mp3", "boo2.mp3"}},
        {"round winner who never voted",
         false,
         false,
         false,
         "ann wins the round!",
         "ann gets the votes but not the points. They never voted!",
         {"boo2.mp3"}},
    };
    auto* page = Find<ui::TWinnerPage>("tsWinner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Sounds queue up from case to case, so each one starts with an empty queue.
        sounds.Queue.clear();
        TRoundResultRecord r;
        r.WinnerName = "ann";
        r.GameOver = c.GameOver;
        r.GameWinnerRankUp = c.RankUp;
        r.WinnerVoted = c.Voted;
        // The two winners have different names so that a text built from the wrong one is noticed.
        // The name is set even when the game is not over, where it must not show.
        r.GameWinnerName = "zed";
        r.CaptionText = "A cat in a hat";
        Deliver(scRoundResult, r.Encode(), 7);
        view->HandleRoundResult();
        EXPECT_EQ(page->WonUser()->text(), c.WonUser);
        EXPECT_EQ(page->WonCaption()->text(), "A cat in a hat");
        EXPECT_EQ(page->GameWinInfo()->text(), c.GameWinInfo);
        EXPECT_EQ(QueuedNames(sounds), c.Sounds);
    }
    // Out of the room a result changes nothing.
    Deliver(scUserLeft, {}, 7, engine->OwnUserId());
    // The page is emptied first. The result of the last case is no longer visible then, and if the
    // view still took it up, the text would come back.
    page->Clear();
    view->HandleRoundResult();
    EXPECT_EQ(page->WonUser()->text(), "");
}

// A line is tried in Arial, then in Arial Narrow, and is cut only when the narrow font is too wide
// as well. The three cases each stop at one of these steps.
TEST_F(RoomTest, WinnerLabelsNarrowThenCutTheirText) {
    // The winner page is made the current one before the label's width is read, as the names below
    // are built to fit that width.
    State(5);
    auto* page = Find<ui::TWinnerPage>("tsWinner");
    auto* label = page->WonUser();
    const int width = label->contentsRect().width();
    QFont arial("Arial"), narrow("Arial Narrow");
    // The widths measured here predict the label's choice only as long as the label uses the same
    // 21 pixels.
    arial.setPixelSize(21);
    narrow.setPixelSize(21);
    // Names that make the line just too long for "Arial" but not for "Arial Narrow", and
    // one too long for both.
    QString name = "Bo";
    auto line = [](const QString& n) { return n + " is the game winner, who moves up the ranks!"; };
    while (QFontMetrics(arial).horizontalAdvance(line(name)) <= width) name += "b";
    // The name was grown until Arial just failed. This makes sure that the narrow font still takes
    // it; on a machine that has no narrower font the test stops here, not at a puzzling family
    // below.
    ASSERT_LT(QFontMetrics(narrow).horizontalAdvance(line(name)), width);
    QString huge = name;
    while (QFontMetrics(narrow).horizontalAdvance(line(huge)) <= width * 1.3) huge += " Bigname";

    struct TCase {
        QString Text;
        QString Family;
        bool Elided;
    } cases[] = {
        {"ann wins the round!", "Arial", false},
        {line(name), "Arial Narrow", false},
        {line(huge), "Arial Narrow", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        page->ShowResult(c.Text, "caption", "");
        EXPECT_EQ(label->font().family(), c.Family);
        EXPECT_EQ(label->Elided(), c.Elided);
        // Each label is fitted on its own: the long winner line does not narrow its neighbour.
        EXPECT_EQ(page->GameWinInfo()->font().family(), "Arial");  // empty: one line
    }
    // Narrower window: fitted again.
    page->ShowResult("ann wins the round! What a round it was, everyone", "caption", "");
    // The text fits in Arial at the full page width, so the change after the resize can only come
    // from a new fitting.
    EXPECT_EQ(label->font().family(), "Arial");
    host->resize(kPageWidth - 250, kPageHeight);
    // The new size reaches the label through the event loop, so the test waits for the font to
    // change instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->font().family() != "Arial"; }, 5000));
    // Readers get the complete text whatever the fitting did to the visible one.
    EXPECT_EQ(label->accessibleName(), "ann wins the round! What a round it was, everyone");
}

}  // namespace
}  // namespace kep::test
