// The sound manager over the real library (dummy driver, mixed by hand): the cache, the
// queue, the playlist, the volume factors and the errors.
#include "SoundTestSupport.h"

#include "platform/uClock.h"
#include "sound/uSounds.h"
#include "storage/uUserProfile.h"

#include <algorithm>

namespace kep::test {
namespace {

// Drives the sound manager through pack files that SetUp writes anew for each test: effects in one
// pack, music in another. Sound time passes only when a test mixes frames by hand, and the queue
// and playlist move on only in Tick, so the usual course is to start a sound, mix until it ends,
// tick, and look at what the manager did. The tests read the manager's cache, queue and track
// index directly, and count library calls where the absence of a call is the point. Sound pointers
// come from the manager's cache and are good only as long as the sound stays there.
class Sounds : public TSoundTest {
protected:
    void SetUp() override {
        TSoundTest::SetUp();
        const TBytes shortTone = Wav(0.05);  // 1102 frames
        // The 3000 equal bytes of broken.mp3 are no sound in any format, so loading it has to fail
        // in the library although the pack holds the name.
        WritePack(
            FFolder / "sfx.dat",
            {{"long.wav", Wav(2.0)},
             {"a.wav", shortTone},
             {"b.wav", shortTone},
             {"c.wav", shortTone},
             {"bling1.mp3", Encode(TSoundFormat::Mp3, 22050, 1, Sine(0.3, 22050, 1, 880, 0.5))},
             {"broken.mp3", TBytes(3000, 0x5A)}});
        WritePack(
            FFolder / "music/tracks.dat",
            {{"t1.wav", shortTone},
             {"t2.wav", shortTone},
             {"tune.mod", TinyModule(8)},  // 0.96 s
             {"song.ogg", Encode(TSoundFormat::Ogg, 22050, 2, Sine(1.0, 22050, 2, 330, 0.5))}});
        // The flag tells music packs from the rest: with false here and true below, MusicPackCount
        // is 1. The effects pack goes in first and is therefore searched first.
        FSounds.AddPack(FFolder / "sfx.dat", false);
        FSounds.LoadPacks(FFolder / "music", "*.dat", true);
    }
    void TearDown() override {
        // FSounds is a member and is destroyed only after TearDown returns, so its sounds are
        // freed here, before the base class tears down its part.
        FSounds.Clear();
        TSoundTest::TearDown();
    }

    // Mixes until the sound has ended (at most ten seconds of sound); returns the frames.
    std::size_t Finish(const TSound* sound) {
        std::size_t frames = 0;
        // The cap keeps a looping sound from hanging the test. It is checked before each mix, so
        // at most 862 mixes or 220672 frames are made, and the result is a multiple of 256 that
        // can overshoot the true end.
        while (sound->IsPlaying() && frames < 220500) {
            Mix(256);
            frames += 256;
        }
        EXPECT_FALSE(sound->IsPlaying());
        return frames;
    }

    static std::size_t Count(const std::vector<std::string>& calls, const std::string& name) {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }

    TSounds FSounds;
};

TEST_F(Sounds, APlayingSoundIsNotRestartedButTakesTheNewFactor) {
    TSound* sound = FSounds.PlaySound("long.wav", skEffect);
    ASSERT_NE(sound, nullptr);
    Mix(10000);
    const int channel = sound->Channel;
    // Setting the field reaches no playing sound by itself; the PlaySound below has to hand it on.
    // The volume is 255, so the library should get 255 * 156/255 = 156.
    FSounds.EffectsFactor = 156.0f / 255.0f;
    const auto calls =
        CallsDuring([&] { EXPECT_EQ(FSounds.PlaySound(" LONG.wav ", skEffect), sound); });
    EXPECT_EQ(Count(calls, "FSOUND_Stream_Play"), 0u);
    EXPECT_EQ(sound->Channel, channel);
    EXPECT_EQ(FSOUND_GetVolume(channel), 156);
    // Still 10000 frames in: it ends after the rest of its 44100.
    const std::size_t rest = Finish(sound);
    // 34100 frames remain, which Finish rounds up to 134 mixes or 34304 frames, hence the slack of
    // one mix either way. A restarted sound would need at least 44100.
    EXPECT_GE(rest, 44100u - 10000u - 256u);
    EXPECT_LE(rest, 44100u - 10000u + 256u);
}

TEST_F(Sounds, QueuedSoundsPlayOneAfterAnother) {
    TSound* a = FSounds.QueueSound("a.wav", skEffect);
    TSound* b = FSounds.QueueSound("b.wav", skEffect, 100);
    TSound* c = FSounds.QueueSound("c.wav", skEffect, -1, false);
    ASSERT_TRUE(a && b && c);
    // The first started at once, the others wait.
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_FALSE(c->IsPlaying());
    FSounds.Tick();  // a has not ended: nothing moves
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());

    Finish(a);
    // Finish only mixes. The end of a is noticed here, and b starts in the same tick.
    FSounds.Tick();
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(FSOUND_GetVolume(b->Channel), 100);  // its pending volume
    EXPECT_EQ(b->Volume, 255);  // an override is not kept
    EXPECT_FALSE(c->IsPlaying());

    Finish(b);
    FSounds.Tick();
    EXPECT_TRUE(c->IsPlaying());
    Finish(c);
    FSounds.Tick();
    EXPECT_TRUE(FSounds.Queue.empty());
    // Effects stay cached once loaded.
    EXPECT_EQ(FSounds.CachedSounds.size(), 3u);
}

TEST_F(Sounds, MissingTracksAdvanceOnePerTickAndNothingPlays) {
    for (const char* name : {"gone1.ogg", "gone2.ogg", "gone3.ogg"}) FSounds.AddToPlaylist(name);
    // Each tick tries one track and moves the index even when the track cannot be loaded, wrapping
    // from 2 back to 0. A playlist of missing names thus costs one attempt per tick instead of
    // looping inside one.
    for (int expected : {0, 1, 2, 0, 1}) {
        FSounds.Tick();
        EXPECT_EQ(FSounds.TrackIndex, expected);
        EXPECT_EQ(FSounds.CurrentTrack, nullptr);
        EXPECT_FALSE(FSounds.IsMusicPlaying());
    }
    EXPECT_TRUE(FSounds.CachedSounds.empty());
}

TEST_F(Sounds, StopMusicHoldsThePlaylistUntilStartPlaylist) {
    FSounds.AddToPlaylist("t1.wav");
    FSounds.AddToPlaylist("t2.wav");
    FSounds.StartPlaylist();
    ASSERT_TRUE(FSounds.IsMusicPlaying());
    EXPECT_EQ(FSounds.TrackIndex, 0);

    FSounds.StopMusic();
    EXPECT_FALSE(FSounds.IsMusicPlaying());
    // Five rounds mix 10240 frames, about nine times the length of t1.wav, so a playlist that was
    // not held would have moved on by now.
    for (int i = 0; i < 5; ++i) {
        Mix(2048);
        FSounds.Tick();
        EXPECT_EQ(FSounds.TrackIndex, 0);
        EXPECT_EQ(FSounds.CurrentTrack, nullptr);
    }
    // Stopping dropped the current track but kept the index, so the same track is started again,
    // not the next one.
    FSounds.StartPlaylist();
    EXPECT_TRUE(FSounds.IsMusicPlaying());
    EXPECT_EQ(FSounds.TrackIndex, 0);
    EXPECT_EQ(PackNameKey(FSounds.CurrentTrack->Name), "t1.wav");

    // Played through, the next tick moves on, and the ended track is let go.
    Finish(FSounds.CurrentTrack);
    FSounds.Tick();
    EXPECT_EQ(FSounds.TrackIndex, 1);
    ASSERT_NE(FSounds.CurrentTrack, nullptr);
    EXPECT_EQ(FSounds.CurrentTrack->Name, "t2.wav");
    EXPECT_EQ(FSounds.FindSound("t1.wav"), nullptr);
}

TEST_F(Sounds, StartPlaylistStartsAtTheFirstTrackWhenTheIndexIsOutOfRange) {
    // With three tracks the valid indexes are 0 to 2: -1, 3 (just past the end) and 7 fall back to
    // 0, while 1 and 2 are kept.
    struct {
        int Before, After;
    } const cases[] = {{-1, 0}, {3, 0}, {7, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Before);
        FSounds.StopMusic();
        FSounds.ClearPlaylist();
        for (const char* name : {"t1.wav", "t2.wav", "song.ogg"}) FSounds.AddToPlaylist(name);
        FSounds.TrackIndex = c.Before;
        FSounds.StartPlaylist();
        EXPECT_EQ(FSounds.TrackIndex, c.After);
        EXPECT_TRUE(FSounds.IsMusicPlaying());
    }
    // Cleared and filled again, the next tick starts at the first track too.
    FSounds.StopMusic();
    FSounds.ClearPlaylist();
    FSounds.AddToPlaylist("song.ogg");
    FSounds.AddToPlaylist("t1.wav");
    FSounds.StartPlaylist();
    FSounds.StopMusic();
    FSounds.ClearPlaylist();
    // Clearing resets the index to -1, so that the advance in the next Tick lands on 0.
    EXPECT_EQ(FSounds.TrackIndex, -1);
    FSounds.AddToPlaylist("t2.wav");
    FSounds.AddToPlaylist("t1.wav");
    // Lifts the hold by hand instead of calling StartPlaylist, so it is Tick itself that has to
    // start the music.
    FSounds.MusicStopped = false;
    FSounds.Tick();
    EXPECT_EQ(FSounds.TrackIndex, 0);
    EXPECT_EQ(FSounds.CurrentTrack->Name, "t2.wav");
}

TEST(SoundVolume, TheLibraryGetsVolumeTimesFactorRoundedHalfToEven) {
    // The halves show the rounding: 127.5 gives 128 and 1.5 gives 2, but 126.5 gives 126 and 0.5
    // gives 0. Products outside the range are clamped: 400 becomes 255 and -100 becomes 0.
    struct {
        int Volume;
        float Factor;
        int Expected;
    } const cases[] = {
        {255, 156.0f / 255.0f, 156},
        {255, 0.5f, 128},
        {253, 0.5f, 126},
        {1, 0.5f, 0},
        {3, 0.5f, 2},
        {255, 1.0f, 255},
        {255, 0.0f, 0},
        {200, 2.0f, 255},
        {100, -1.0f, 0},
    };
    TSound sound("x");
    for (const auto& c : cases) {
        sound.VolumeFactor = c.Factor;
        EXPECT_EQ(sound.LibraryVolume(c.Volume), c.Expected) << c.Volume << " * " << c.Factor;
    }
}

TEST_F(Sounds, StoredVolumesReachTheLibraryAndMuteKeepsTheMusicRunningSilently) {
    TUserProfile profile(FFolder / "store/");
    profile.MusicVolume = 156;
    profile.SoundVolume = 51;
    // Looped, so that it is still playing at the checks further down whatever has been mixed by
    // then.
    TSound* effect = FSounds.PlaySound("long.wav", skEffect, -1, true);
    FSounds.AddToPlaylist("tune.mod");
    FSounds.StartPlaylist();
    TSound* music = FSounds.CurrentTrack;
    ASSERT_NE(music, nullptr);
    // A module plays as a song, whose loudness is the song's master volume, while the effect is a
    // stream with a channel volume. The checks below need both kinds to see that each is reached.
    ASSERT_NE(music->Song, nullptr);

    profile.ApplyVolumes(FSounds);
    EXPECT_EQ(FMUSIC_GetMasterVolume(music->Song), 156);
    EXPECT_EQ(FSOUND_GetVolume(effect->Channel), 51);

    profile.MuteMusic = true;
    profile.ApplyVolumes(FSounds);
    EXPECT_EQ(FMUSIC_GetMasterVolume(music->Song), 0);
    EXPECT_EQ(FSOUND_GetVolume(effect->Channel), 51);

    profile.MuteAll = true;
    profile.ApplyVolumes(FSounds);
    EXPECT_EQ(FSOUND_GetVolume(effect->Channel), 0);
    Mix(256);  // the change glides in
    // The first 256 frames are left out because the old volume may still be heard in them.
    // Together 4352 frames are mixed, well under the module's 0.96 s, so the music cannot have
    // ended by itself.
    EXPECT_EQ(Peak(Mix(4096)), 0);
    EXPECT_TRUE(FSounds.IsMusicPlaying());  // running, silently
    EXPECT_TRUE(effect->IsPlaying());

    // A track started while muted starts silent.
    FSounds.StopMusic();
    FSounds.ClearPlaylist();
    FSounds.AddToPlaylist("song.ogg");
    FSounds.StartPlaylist();
    ASSERT_NE(FSounds.CurrentTrack->Stream, nullptr);
    // ApplyVolumes was not called again for this track: the factor is kept in the manager and
    // applied when the track starts.
    EXPECT_EQ(FSOUND_GetVolume(FSounds.CurrentTrack->Channel), 0);
}

TEST_F(Sounds, SetVolumeWithTheValueAlreadySetMakesNoLibraryCall) {
    TSound* sound = FSounds.PlaySound("long.wav", skEffect);
    ASSERT_NE(sound, nullptr);
    // A new sound starts with volume 255, so this asks for no change.
    EXPECT_TRUE(CallsDuring([&] { sound->SetVolume(255); }).empty());
    EXPECT_EQ(CallsDuring([&] { sound->SetVolume(100); }),
              std::vector<std::string>{"FSOUND_SetVolume"});
    EXPECT_EQ(FSOUND_GetVolume(sound->Channel), 100);
    EXPECT_TRUE(CallsDuring([&] { sound->SetVolume(100); }).empty());
    // A factor applies the volume again even though it did not change.
    EXPECT_EQ(CallsDuring([&] { sound->SetVolumeFactor(0.5f); }),
              std::vector<std::string>{"FSOUND_SetVolume"});
    // The factor scales the volume set before: 100 * 0.5 = 50.
    EXPECT_EQ(FSOUND_GetVolume(sound->Channel), 50);
}

TEST_F(Sounds, EndedMusicIsReleasedButEffectsStayCached) {
    TSound* effect = FSounds.PlaySound("a.wav", skEffect);
    TSound* track = FSounds.PlaySound("t1.wav", skMusic);
    // Made the current track by hand, so that Tick must also clear this pointer when it frees the
    // track.
    FSounds.CurrentTrack = track;
    FSounds.MusicStopped = true;  // keep Tick from starting anything
    Finish(track);
    Finish(effect);
    // Ending alone frees nothing; both sounds stay cached until the next tick.
    EXPECT_EQ(FSounds.CachedSounds.size(), 2u);
    FSounds.Tick();
    ASSERT_EQ(FSounds.CachedSounds.size(), 1u);
    // The remaining entry is the effect, so track now points to a freed sound and must not be used
    // again.
    EXPECT_EQ(FSounds.CachedSounds[0].get(), effect);
    EXPECT_EQ(FSounds.CurrentTrack, nullptr);

    // Music still waiting in the queue is not finished.
    TSound* first = FSounds.QueueSound("t1.wav", skMusic);
    TSound* waiting = FSounds.QueueSound("t2.wav", skMusic);
    // The waiting sound is not playing, just like one that has ended. Its place in the queue is
    // what must keep it from being released, or the queue would hold a dangling pointer.
    FSounds.ReleaseFinished(nullptr);
    EXPECT_EQ(FSounds.FindSound("t2.wav"), waiting);
    Finish(first);
    FSounds.Tick();
    EXPECT_TRUE(waiting->IsPlaying());
}

TEST_F(Sounds, NamesAreTrimmedAndCaseFoldedAndMissingOnesPlayNothing) {
    TSound* sound = FSounds.PlaySound("bling1.mp3", skEffect);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Stream != nullptr, true);
    EXPECT_EQ(FSounds.FindSound("  BLING1.MP3\t"), sound);
    EXPECT_TRUE(FSounds.IsSoundPlaying("Bling1.mp3"));
    EXPECT_EQ(FSounds.StopSound(" bling1.mp3"), sound);
    EXPECT_FALSE(FSounds.IsSoundPlaying("bling1.mp3"));

    EXPECT_EQ(FSounds.PlaySound("nowhere.mp3", skEffect), nullptr);
    EXPECT_EQ(FSounds.QueueSound("nowhere.mp3", skEffect), nullptr);
    EXPECT_EQ(FSounds.StopSound("nowhere.mp3"), nullptr);
    EXPECT_FALSE(FSounds.IsSoundPlaying("nowhere.mp3"));
    EXPECT_TRUE(FSounds.Queue.empty());
    // Only bling1.mp3 is cached: the failed lookups left no empty entries behind.
    EXPECT_EQ(FSounds.CachedSounds.size(), 1u);
}

TEST_F(Sounds, TheFirstPackThatHoldsANameServesIt) {
    WritePack(FFolder / "other.dat", {{"long.wav", Wav(0.05)}, {"only.wav", Wav(0.05)}});
    TZPackage* other = FSounds.AddPack(FFolder / "other.dat", false);
    EXPECT_EQ(FSounds.AddPack(FFolder / "other.dat", true), other);  // the same file name
    // The effects pack, the music pack and other.dat: adding the last a second time gave back the
    // existing pack.
    EXPECT_EQ(FSounds.Packs.size(), 3u);
    TSound* sound = FSounds.LoadSound("long.wav");
    ASSERT_NE(sound, nullptr);
    // The short version has a fortieth of the frames, so the size alone tells which pack served
    // the name.
    EXPECT_GT(sound->Data.size(), 80000u);  // two seconds from sfx.dat, not 0.05 from other
    EXPECT_NE(FSounds.LoadSound("only.wav"), nullptr);
}

TEST_F(Sounds, LibraryFailuresRaiseTheErrorTextAndTheStep) {
    try {
        FSounds.PlaySound("broken.mp3", skEffect);
        FAIL() << "no error";
    } catch (const ESoundError& e) {
        // The message is the library's text followed directly by the step, here with no space
        // between them.
        EXPECT_STREQ(e.what(), "Unknown file formatLoad error");
    }
    EXPECT_EQ(FSounds.FindSound("broken.mp3"), nullptr);

    // Both are loaded while the library is still open, so the errors below come from playing and
    // not from loading.
    TSound* effect = FSounds.LoadSound("a.wav");
    TSound* song = FSounds.LoadSound("tune.mod");
    FSOUND_Close();  // behind the manager's back: playing now fails
    try {
        effect->Play(false);
        FAIL() << "no error";
    } catch (const ESoundError& e) {
        EXPECT_STREQ(e.what(),
                     "This command failed because FSOUND_Init was not called Play stream");
    }
    try {
        song->Play(false);
        FAIL() << "no error";
    } catch (const ESoundError& e) {
        EXPECT_STREQ(e.what(), "This command failed because FSOUND_Init was not called Play song");
    }
}

TEST_F(Sounds, ModulesAndStreamsLoadAsSuch) {
    TSound module("tune.mod");
    const TBytes song = TinyModule();
    std::vector<std::string> calls;
    calls = CallsDuring([&] { EXPECT_EQ(module.LoadFromMemory(song.data(), song.size()), 1); });
    EXPECT_EQ(Count(calls, "FMUSIC_SetPanSeperation"), 1u);  // a MOD
    EXPECT_NE(module.Song, nullptr);
    EXPECT_EQ(module.Stream, nullptr);

    TSound stream("a.wav");
    TMemoryStream bytes;
    bytes.Write(Wav(0.1));
    stream.LoadFromStream(bytes);
    EXPECT_NE(stream.Stream, nullptr);
    EXPECT_EQ(stream.Song, nullptr);
    // The memory stream is not rewound after the write or between the two loads, yet the whole
    // content is expected.
    EXPECT_EQ(stream.Data.size(), bytes.Size());
    // Loading again replaces the stream without leaking the first.
    stream.LoadFromStream(bytes);
    stream.Play(true);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_TRUE(stream.Looping);
}

TEST_F(Sounds, ClearFreesSoundsAndPacks) {
    FSounds.PlaySound("long.wav", skEffect);
    FSounds.QueueSound("a.wav", skEffect);
    FSounds.AddToPlaylist("t1.wav");
    FSounds.StartPlaylist();
    ASSERT_EQ(FSounds.MusicPackCount(), 1);
    EXPECT_EQ(FSounds.MusicPackName(0), "tracks.dat");
    FSounds.StopAll();
    EXPECT_FALSE(FSounds.IsSoundPlaying("long.wav"));
    FSounds.Clear();
    EXPECT_TRUE(FSounds.CachedSounds.empty());
    EXPECT_TRUE(FSounds.Packs.empty());
    EXPECT_TRUE(FSounds.Queue.empty());
    EXPECT_TRUE(FSounds.Playlist.empty());
    // The current track pointed into the cache emptied above; left set, it would dangle and the
    // Tick below would follow it.
    EXPECT_EQ(FSounds.CurrentTrack, nullptr);
    EXPECT_EQ(FSounds.MusicPackCount(), 0);
    EXPECT_THROW(FSounds.MusicPackName(0), Exception);
    FSounds.Tick();  // nothing left to touch
}

TEST_F(Sounds, WaitingForASoundEndsWhenItEndsOrAfterTheLongestWait) {
    TManualClock clock;
    TSound* bling = FSounds.PlaySound("bling1.mp3", skEffect);
    int pumps = 0;
    // Each round of messages lets 10 ms of sound play.
    EXPECT_TRUE(WaitForSoundEnd(bling, clock, [&] {
        ++pumps;
        // At 22050 frames a second, 221 frames are 10 ms. The 0.3 s tone is 6615 frames or about
        // 30 rounds; the upper bound of 60 leaves room for the padding MP3 coding adds.
        Mix(221);
    }));
    EXPECT_FALSE(bling->IsPlaying());
    EXPECT_GE(pumps, 25);  // 0.3 s
    EXPECT_LE(pumps, 60);

    TSound* loop = FSounds.PlaySound("long.wav", skEffect, -1, true);
    const TDateTime start = clock.Now();
    // With no message callback nothing is mixed, and the sound loops besides, so only the limit of
    // 500 ms can end this wait.
    EXPECT_FALSE(WaitForSoundEnd(loop, clock, {}, 10, 500));
    // A TDateTime counts days, so the difference is multiplied by the milliseconds in a day. The
    // wait may overshoot by one step of 10 ms, and 0.1 ms allows for rounding.
    const double waited = (clock.Now() - start) * 86400000.0;
    EXPECT_GE(waited, 499.9);
    EXPECT_LE(waited, 510.1);
    // PlaySound returns null for a missing name, and such a sound counts as already ended.
    EXPECT_TRUE(WaitForSoundEnd(nullptr, clock, {}));
}

}  // namespace
}  // namespace kep::test
