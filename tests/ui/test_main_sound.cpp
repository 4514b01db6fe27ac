// The music over a session, with SDL's dummy driver: a minimise and a restore leave the track
// playing, the settings' live preview starts muted music at once (and Cancel stops it again),
// OK leaves the track alone unless the sound page changed (and stops what a preview taken
// back started), and a hand-back to the wizard leaves nothing playing or waiting to play.
#include "MainFixture.h"

#include "sound/uSounds.h"
#include "ui/chat/uChatView.h"
#include "ui/dialogs/uSettings.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTextCharFormat>
#include <QToolButton>
#include <QShowEvent>
#include <QTest>

namespace kep::test {
namespace {

class MainSound : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        profile->MuteAll = false;
        profile->MuteSound = true;  // the greeting does not hold the music back
        profile->MusicVolume = 200;
    }
    void TearDown() override {
        MainFixture::TearDown();
        GuardSound([] { CloseSound(); });
    }
    bool WaitForMusic() {
        return QTest::qWaitFor([this] { return sounds.IsMusicPlaying(); }, 10000);
    }
};

TEST_F(MainSound, MinimiseAndRestoreLeaveTheTrackAndTheChatAsTheyAre) {
    LogOn();
    auto& f = Open();
    ASSERT_TRUE(WaitForMusic());
    TSound* const track = sounds.CurrentTrack;
    const int index = sounds.TrackIndex;
    const int channel = track->Channel;  // a restarted track plays on a new channel
    ChatFromServer(mkInfo, "KEP server", "a line before the minimise", -1);
    auto* view = f.findChild<ui::TChatView*>();
    ASSERT_NE(view, nullptr);
    const QString lines = view->PlainText();

    f.showMinimized();
    f.tmIfaceTimer();
    f.showNormal();
    // What a window manager sends when it gives the window back.
    QShowEvent restored;
    QApplication::sendEvent(&f, &restored);
    for (int i = 0; i < 3; ++i) f.tmIfaceTimer();

    EXPECT_EQ(sounds.CurrentTrack, track);
    EXPECT_EQ(sounds.TrackIndex, index);
    EXPECT_EQ(track->Channel, channel);
    EXPECT_TRUE(sounds.IsMusicPlaying());
    EXPECT_EQ(view->PlainText(), lines);
}

TEST_F(MainSound, ThePreviewsUnmuteStartsThePlaylistAndCancelStopsItAgain) {
    profile->MuteMusic = true;
    LogOn();
    auto& f = Open();
    for (int i = 0; i < 3; ++i) f.tmIfaceTimer();  // the settings applied, the playlist set
    ASSERT_FALSE(sounds.Playlist.empty());
    EXPECT_FALSE(sounds.IsMusicPlaying());

    ui::TFormSettings dialog(*context, &f);
    dialog.LoadFromProfile();
    dialog.show();
    auto* mute = dialog.findChild<QPushButton*>("btMuteMusic");
    ASSERT_NE(mute, nullptr);
    ASSERT_TRUE(mute->isChecked());
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_FALSE(mute->isChecked());
    EXPECT_TRUE(sounds.IsMusicPlaying()) << "heard at once, not after OK";

    QTest::mouseClick(dialog.findChild<QPushButton*>("aCancel"), Qt::LeftButton);
    EXPECT_FALSE(sounds.IsMusicPlaying());
    EXPECT_TRUE(profile->MuteMusic);
    f.tmIfaceTimer();
    EXPECT_FALSE(sounds.IsMusicPlaying()) << "muted music is not started again";
}

TEST_F(MainSound, OkWithNothingChangedLeavesTheTrackAndTheChatAsTheyAre) {
    LogOn();
    auto& f = Open();
    ASSERT_TRUE(WaitForMusic());
    TSound* const track = sounds.CurrentTrack;
    const int index = sounds.TrackIndex;
    const int channel = track->Channel;  // a restarted track plays on a new channel
    auto* view = f.findChild<ui::TChatView*>();
    ASSERT_NE(view, nullptr);
    // A line the room does not hold: a reload of the chat would drop it.
    view->AppendLine("a line only the view has", QTextCharFormat());
    const QString lines = view->PlainText();

    AnswerDialog(
        f, "FormSettings", [](QDialog&) {}, true);
    f.aSettingsExecute();
    for (int i = 0; i < 3; ++i) f.tmIfaceTimer();

    EXPECT_EQ(sounds.CurrentTrack, track);
    EXPECT_EQ(sounds.TrackIndex, index);
    EXPECT_EQ(track->Channel, channel);
    EXPECT_TRUE(sounds.IsMusicPlaying());
    EXPECT_EQ(view->PlainText(), lines);
}

TEST_F(MainSound, OkAfterAVolumeOrPlaylistChangeRestartsThePlaylist) {
    const struct {
        const char* Name;
        std::function<void(QDialog&)> Edit;
    } cases[] = {
        {"music volume", [](QDialog& d) { d.findChild<QSlider*>("slMusic")->setValue(150); }},
        {"the first track moved down",
         [](QDialog& d) {
             d.findChild<QListWidget*>("plUserTracks")->setCurrentRow(0);
             d.findChild<QToolButton*>("btMoveTrackDown")->click();
         }},
    };
    LogOn();
    auto& f = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(WaitForMusic());
        ASSERT_GE(sounds.Playlist.size(), 2u);
        // Somewhere past the first track, so the restart shows.
        GuardSound([&] {
            sounds.StopMusic();
            sounds.TrackIndex = 1;
            sounds.StartPlaylist();
        });
        ASSERT_TRUE(sounds.IsMusicPlaying());
        const std::vector<std::string> before = sounds.Playlist;

        AnswerDialog(f, "FormSettings", c.Edit, true);
        f.aSettingsExecute();
        EXPECT_FALSE(sounds.IsMusicPlaying());
        EXPECT_EQ(sounds.Playlist, profile->Playlist);
        f.tmIfaceTimer();
        EXPECT_TRUE(sounds.IsMusicPlaying());
        EXPECT_EQ(sounds.TrackIndex, 0);
        ASSERT_NE(sounds.CurrentTrack, nullptr);
        EXPECT_EQ(sounds.CurrentTrack->Name, sounds.Playlist[0]);
        if (c.Name == std::string("music volume")) {
            EXPECT_EQ(profile->MusicVolume, 150);
            EXPECT_FLOAT_EQ(sounds.MusicFactor, 150.0f / 255);
        } else {
            EXPECT_EQ(sounds.Playlist[0], before[1]);
        }
    }
}

TEST_F(MainSound, OkAfterAnUnmuteTakenBackLeavesNoMusicPlayingUnheard) {
    profile->MuteMusic = true;
    LogOn();
    auto& f = Open();
    for (int i = 0; i < 3; ++i) f.tmIfaceTimer();
    ASSERT_FALSE(sounds.IsMusicPlaying());

    bool previewed = false;
    AnswerDialog(
        f, "FormSettings",
        [&](QDialog& d) {
            auto* mute = d.findChild<QPushButton*>("btMuteMusic");
            QTest::mouseClick(mute, Qt::LeftButton);
            previewed = sounds.IsMusicPlaying();
            QTest::mouseClick(mute, Qt::LeftButton);
        },
        true);
    f.aSettingsExecute();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(profile->MuteMusic);
    EXPECT_FALSE(sounds.IsMusicPlaying());
    f.tmIfaceTimer();
    EXPECT_FALSE(sounds.IsMusicPlaying());
}

TEST_F(MainSound, AfterAHandBackNothingPlaysOrWaits) {
    LogOn();
    Lobby();
    Enter(0);
    auto& f = Open();
    ASSERT_TRUE(WaitForMusic());
    // An announcement waiting behind another.
    profile->MuteSound = false;
    GuardSound([&] {
        sounds.QueueSound("intro_voice.mp3", skEffect);
        sounds.QueueSound("bling1.mp3", skEffect);
    });
    ASSERT_FALSE(sounds.Queue.empty());

    f.findChild<QAction*>("aBack")->trigger();
    f.tmIfaceTimer();
    ASSERT_EQ(wizard.Shown, 1);
    EXPECT_FALSE(sounds.IsMusicPlaying());
    EXPECT_TRUE(sounds.Queue.empty());
    // The wizard ticks nothing; even a tick would start nothing.
    GuardSound([&] { sounds.Tick(); });
    EXPECT_FALSE(sounds.IsMusicPlaying());
    for (const auto& s : sounds.CachedSounds) EXPECT_FALSE(s->IsPlaying()) << s->Name;
}

}  // namespace
}  // namespace kep::test
