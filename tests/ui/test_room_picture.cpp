// The round's picture: loading, the page area's height, the failure texts and the fade.
#include "RoomTestFixture.h"

#include "ui/widgets/uPictureBox.h"

#include <QLabel>

namespace kep::test {
namespace {

// State 2 is the one that opens caption entry and brings the picture address. The banner has no
// switch of its own: it appears because the instruction text is not empty, so the flag only fills
// that text.
TRoomStateRecord PictureState(const std::string& url, bool finalRound = false) {
    TRoomStateRecord s = RoomTest::StateRecord(2);
    s.PictureAddress = url;
    if (finalRound) s.FinalRoundInstruction = "Use the word 'banana'";
    return s;
}

// A picture is scaled to the 256 pixel width and the window is asked for the scaled height plus
// 20: 512 x 384 becomes 256 x 192, hence 212. The banner adds 38 more, hence 250. The 2000 pixel
// picture is already 256 wide, so 2020 is requested without a cap here.
TEST_F(RoomTest, PictureSetsThePageAreaHeight) {
    struct TCase {
        const char* Name;
        int Width, Height;
        bool Banner, Locked;
        int Requested;  // -1: no request
    } cases[] = {
        {"fills the width", 512, 384, false, false, 212},
        {"with the final-round banner", 512, 384, true, false, 250},
        {"paperclip down", 512, 384, false, true, -1},
        {"taller than the work area", 256, 2000, false, false, 2020},  // the window fits it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new fake frame starts with an empty request list and no lock. Without it the requests
        // of earlier cases would add up and the exact count of one below would fail.
        frame = TRoomFakeFrame{};
        frame.Locked = c.Locked;
        view->ResetPicture();
        // The address must have its bytes before the state arrives, because the state starts the
        // download at once, as the next check shows.
        ServePicture(c.Width, c.Height);
        State(PictureState(web.Url("/round.png"), c.Banner));
        ASSERT_TRUE(view->PictureLoading());
        ASSERT_TRUE(WaitForPicture());
        EXPECT_EQ(Find<ui::TPictureBox>("imPicture")->width(), 256);
        EXPECT_TRUE(view->PictureShown());
        EXPECT_TRUE(Find<QLabel>("lPictureInfo")->isHidden());
        // With the frame locked the picture still loads and shows; it is only the height that is
        // left alone.
        if (c.Requested < 0) {
            EXPECT_TRUE(frame.HeightRequests.empty());
        } else {
            ASSERT_EQ(frame.HeightRequests.size(), 1u);
            EXPECT_EQ(frame.HeightRequests[0], c.Requested);
        }
        FadeIn();
        State(0);  // no banner, back to idle for the next case
        FadeIn();
    }
}

// One view goes through a 404, then bytes that are no picture, then a real picture. Each retry
// starts from the text the previous failure left, so the steps depend on their order.
TEST_F(RoomTest, PictureFailuresLeaveATextThatRetries) {
    EXPECT_EQ(view->PictureInfo(), "image not loaded\r\nclick here to reload");
    EXPECT_FALSE(view->PictureShown());

    // Both tries that follow one state have to meet the 404. The failure is lifted again further
    // down, before the same address serves bytes.
    web.Fail("/round.png", -1, 404);
    State(PictureState(web.Url("/round.png")));
    EXPECT_EQ(view->PictureInfo(), "Loading...");
    ASSERT_TRUE(WaitForPicture());
    // The comparison is exact down to the line ends: the text before a first load breaks with
    // \r\n, the failure texts with \r alone.
    EXPECT_EQ(view->PictureInfo(), "Didn't download image,\rclick here to retry image");
    EXPECT_EQ(web.RequestCount("/round.png"), 2u);  // two tries
    EXPECT_FALSE(view->PictureShown());

    // Served, but no picture: the download gives nothing to show.
    web.Fail("/round.png", 0);
    web.Serve("/round.png", "not a picture at all", "image/png");
    // The label itself starts the reload; no new room state is delivered, and loading is already
    // on when the click returns.
    QTest::mouseClick(Find<QLabel>("lPictureInfo"), Qt::LeftButton);
    ASSERT_TRUE(view->PictureLoading());
    ASSERT_TRUE(WaitForPicture());
    EXPECT_EQ(view->PictureInfo(),
              "Didn't download image,\r(internal error)\rclick here to retry image");

    // The keyboard retries too, and this time the picture comes.
    ServePicture(64, 48);
    Find<QLabel>("lPictureInfo")->setFocus();
    QTest::keyClick(Find<QLabel>("lPictureInfo"), Qt::Key_Space);
    ASSERT_TRUE(WaitForPicture());
    EXPECT_TRUE(view->PictureShown());
    EXPECT_EQ(view->PictureInfo(), "");
}

// Each step adds 8 and is held at 100: twelve steps give 96, the thirteenth would give 104 and
// gives 100. In time a step counts 40 ms of a 500 ms fade, so 300 ms are left after five steps and
// 260 after six, and the sound starts between the two.
TEST_F(RoomTest, FadeInPlaysTheSoundOnceAndFadeOutFollowsIdle) {
    ServePicture(512, 384);
    State(PictureState(web.Url("/round.png")));
    ASSERT_TRUE(WaitForPicture());
    // Loading leaves the picture dark. It becomes visible by the fade steps alone, so a test that
    // wants to see it must run them.
    EXPECT_EQ(view->Brightness(), 0);

    std::vector<int> levels;
    std::vector<bool> sound;
    for (int tick = 1; tick <= 14; ++tick) {
        view->StepPictureFade();
        levels.push_back(view->Brightness());
        sound.push_back(sounds.IsSoundPlaying("chfx1.mp3"));
    }
    EXPECT_EQ(levels, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 100, 100}));
    EXPECT_FALSE(sound[4]);  // fifth tick: 300 ms left
    EXPECT_TRUE(sound[5]);  // sixth tick: 260 ms left

    // The sound is stopped by hand so that the checks in the next loop would notice a second start
    // instead of the first one still playing.
    sounds.StopSound("chfx1.mp3");
    State(0);
    EXPECT_EQ(view->CurrentCaptionPage()->objectName(), "tsIdle");
    levels.clear();
    for (int tick = 1; tick <= 13; ++tick) {
        view->StepPictureFade();
        levels.push_back(view->Brightness());
        EXPECT_FALSE(sounds.IsSoundPlaying("chfx1.mp3")) << tick;
    }
    // Down goes by the same 8: 100 to 92 on the first step, 4 after twelve, and the thirteenth is
    // held at 0 instead of going to -4.
    EXPECT_EQ(levels.front(), 92);
    EXPECT_EQ(levels.back(), 0);
}

// Thirteen steps would be enough for a whole fade, so a brightness still at 0 means that none was
// begun.
TEST_F(RoomTest, NoFadeWhenNoPictureWasShown) {
    State(0);
    for (int tick = 0; tick < 13; ++tick) view->StepPictureFade();
    EXPECT_EQ(view->Brightness(), 0);
    EXPECT_FALSE(sounds.IsSoundPlaying("chfx1.mp3"));
    // Idle also loads nothing.
    EXPECT_FALSE(view->PictureLoading());
}

TEST(PictureBox, BrightnessAlwaysAppliesToTheLoadedPicture) {
    ui::TPictureBox box;
    box.resize(40, 20);
    QImage white(20, 10, QImage::Format_ARGB32);
    white.fill(Qt::white);
    box.SetPicture(white);
    EXPECT_EQ(box.PictureRect(), QRect(0, 0, 40, 20));  // stretched, proportions kept
    // Going down, repeating a level and coming back from 100 would each leave a trace if a level
    // were applied to the already darkened pixels. White at 50 percent is 127.5, so about 128 is
    // expected.
    for (int level : {30, 50, 50, 100, 50}) box.SetBrightness(level);
    const QImage shown = box.grab().toImage();
    EXPECT_NEAR(qRed(shown.pixel(20, 10)), 128, 2);  // half, not a half of a half
    // Levels above 100 are held at 100.
    box.SetBrightness(250);
    EXPECT_EQ(box.Brightness(), 100);
    box.resize(40, 40);
    // The 20 x 10 picture grows to 40 x 20 in the square box; the 20 rows left over are split, 10
    // above and 10 below.
    EXPECT_EQ(box.PictureRect(), QRect(0, 10, 40, 20));  // centred
}

// Red on the left, blue on the right: where it lands shows how it was scaled.
QImage HalvesPicture(QColor left, QColor right) {
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(left);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            picture.setPixelColor(x, y, right);
    return picture;
}

// Grabbing paints the widget, so comparisons see the borders around the picture as well as the
// picture.
QImage Shown(ui::TPictureBox& box) { return box.grab().toImage(); }

// One box is taken through several changes and compared after each with a new box that was given
// only the final values. Anything kept from an earlier size, picture or level shows up as a
// difference.
TEST(PictureBox, MidFadeANewPictureOrSizeShowsWhatAFreshBoxShows) {
    const QImage first = HalvesPicture(Qt::red, Qt::blue),
                 second = HalvesPicture(Qt::green, Qt::yellow);
    ui::TPictureBox box;
    box.resize(40, 20);
    box.SetPicture(first);
    box.SetBrightness(60);
    // The box paints once before the steps, so that it has an earlier result which the first
    // change must replace.
    Shown(box);
    struct TStep {
        const char* What;
        QSize Size;
        const QImage* Picture;
        int Brightness;
    };
    const TStep steps[] = {
        {"darker only", {40, 20}, &first, 30},     {"another picture", {40, 20}, &second, 30},
        {"larger", {80, 30}, &second, 30},         {"smaller", {30, 30}, &second, 70},
        {"the first again", {30, 30}, &first, 70},
    };
    for (const TStep& step : steps) {
        box.resize(step.Size);
        box.SetPicture(*step.Picture);
        box.SetBrightness(step.Brightness);
        ui::TPictureBox fresh;
        fresh.resize(step.Size);
        fresh.SetPicture(*step.Picture);
        fresh.SetBrightness(step.Brightness);
        EXPECT_TRUE(Shown(box) == Shown(fresh)) << step.What;
    }
    // What the last step shows: the first picture's halves, darkened, across the whole width.
    const QImage last = Shown(box);
    const QRect where = box.PictureRect();
    // In a 30 x 30 box the 2:1 picture is limited by the width and becomes 30 x 15.
    EXPECT_EQ(where.width(), 30);
    // Two pixels in from each side keeps the samples clear of the edges and far from the seam
    // between the halves.
    const QColor left = last.pixelColor(where.left() + 2, where.center().y());
    const QColor right = last.pixelColor(where.right() - 2, where.center().y());
    // 70 percent of 255 is 178.5. The other channel must be exactly 0, which it would not be if
    // the second picture's yellow or any mixing were left.
    EXPECT_NEAR(left.red(), 179, 3);
    EXPECT_EQ(left.blue(), 0);
    EXPECT_NEAR(right.blue(), 179, 3);
    EXPECT_EQ(right.red(), 0);
}

}  // namespace
}  // namespace kep::test
