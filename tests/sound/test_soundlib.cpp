// The sound library's calls on SDL's dummy driver, mixed by hand: what the sound manager
// relies on (handles, channels, volumes, pan, looping, the end of a sound) and what keeps
// the output sane (decoding each format from memory, resampling, the limiter).
#include "SoundTestSupport.h"

#include "sound/uSoundLib.h"

#include <cstdlib>
#include <list>

namespace kep::test {
namespace {

// Drives the library's stream, module and setup calls with sounds built in memory, and checks the
// mixed samples, the return values and the last error code. Most tests open a stream through the
// fixture, play it on a free channel and call Mix to move on, so sound time passes by frames mixed
// and not by the wall clock. The fixture holds the encoded bytes and the open streams, and closes
// the streams before the base fixture's own teardown. The last test stands apart: it picks the
// driver through the environment, turns manual mixing off and waits in real time.
constexpr unsigned kMemory = FSOUND_LOADMEMORY;

class SoundLib : public TSoundTest {
protected:
    // Opens bytes kept alive by the fixture.
    TSoundStream* Open(TBytes bytes, unsigned loop = FSOUND_LOOP_OFF) {
        // The bytes become a member's before the library sees their address, so the pointer stays
        // good until the fixture is destroyed, which is after TearDown has closed the stream.
        FKept.push_back(std::move(bytes));
        const TBytes& b = FKept.back();
        TSoundStream* stream = FSOUND_Stream_Open(b.data(), FSOUND_NORMAL | loop | kMemory, 0,
                                                  static_cast<int>(b.size()));
        // A failed open is not recorded, so TearDown closes real handles only. The null still
        // reaches the test, which has to check it.
        if (stream) FStreams.push_back(stream);
        return stream;
    }
    void TearDown() override {
        // A stream that came from Open belongs to this list. A test that closed one itself would
        // have it closed a second time here.
        for (TSoundStream* s : FStreams) FSOUND_Stream_Close(s);
        TSoundTest::TearDown();
    }
    // Frames mixed until the channel stops, in blocks of 256; at most limit.
    std::size_t PlayedFrames(int channel, std::size_t limit) {
        // The count is a multiple of 256, so it rounds a sound's length up: 2205 frames read as
        // 2304. A channel that has already stopped gives 0, and one that does not stop gives limit
        // rounded up to a whole block.
        std::size_t frames = 0;
        while (FSOUND_IsPlaying(channel) && frames < limit) {
            Mix(256);
            frames += 256;
        }
        return frames;
    }

    std::list<TBytes> FKept;
    std::vector<TSoundStream*> FStreams;
};

TEST_F(SoundLib, ReportsItsVersionAndTheDriverItFellBackTo) {
    EXPECT_FLOAT_EQ(FSOUND_GetVersion(), 3.75f);
    EXPECT_EQ(SoundLibOutputDriver(), "dummy");
    // The version is a setting of the running library: the getter has to return the new value
    // without another init.
    SoundLibSetVersion(3.61f);
    EXPECT_FLOAT_EQ(FSOUND_GetVersion(), 3.61f);
}

TEST_F(SoundLib, StreamsOfEveryFormatDecodeFromMemoryAndEndOnTime) {
    const std::vector<float> tone = Sine(0.25, 22050, 1, 440, 0.5);
    for (TSoundFormat format :
         {TSoundFormat::Wav, TSoundFormat::Flac, TSoundFormat::Ogg, TSoundFormat::Mp3}) {
        // All formats share one loop, so the trace is what tells a failure which format it belongs
        // to.
        SCOPED_TRACE(static_cast<int>(format));
        TSoundStream* stream = Open(Encode(format, 22050, 1, tone));
        ASSERT_NE(stream, nullptr) << SoundErrorText(FSOUND_GetError());
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
        ASSERT_GE(channel, 0);
        EXPECT_TRUE(FSOUND_IsPlaying(channel));
        // 2048 frames hold about 40 periods of 440 Hz, enough to reach the tone's peak. The bound
        // sits well below 16383 because lossy coding changes the samples.
        EXPECT_GT(Peak(Mix(2048)), 10000);  // 0.5 of full scale is 16383
        // 0.25 s is 5512 frames; lossy coders add some padding.
        const std::size_t total = 2048 + PlayedFrames(channel, 44100);
        // An exact 5512 frames would read as 5632: 2048 mixed above, then 14 blocks of 256 for the
        // remaining 3464. The upper bound leaves room for a coder's padding.
        EXPECT_GE(total, 5200u);
        EXPECT_LE(total, 8000u);
        EXPECT_FALSE(FSOUND_IsPlaying(channel));
        EXPECT_EQ(Peak(Mix(512)), 0);
        // Played again, it starts over and plays through once more.
        const int again = FSOUND_Stream_Play(FSOUND_FREE, stream);
        EXPECT_GT(Peak(Mix(2048)), 10000);
        // Both totals are 2048 plus whole blocks, so the tolerance of 512 allows a difference of
        // two blocks.
        EXPECT_NEAR(static_cast<double>(2048 + PlayedFrames(again, 44100)),
                    static_cast<double>(total), 512);
    }
}

TEST_F(SoundLib, BytesThatAreNoSoundOpenNoStream) {
    const TBytes junk(4000, 0x5A);
    EXPECT_EQ(FSOUND_Stream_Open(junk.data(), kModeLoopOff | kMemory, 0, 4000), nullptr);
    EXPECT_EQ(FSOUND_GetError(), seFileFormat);
    // The same pointer with length 0 has to fail as a bad parameter, not as an unknown format, so
    // the two cases can be told apart by the error code.
    EXPECT_EQ(FSOUND_Stream_Open(junk.data(), kModeLoopOff | kMemory, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), seInvalidParam);
    // Without kMemory the first argument is a path and the length is not used, hence a third error
    // code.
    EXPECT_EQ(FSOUND_Stream_Open("/nonexistent/zumvo.wav", kModeLoopOff, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), seFileNotFound);
}

TEST_F(SoundLib, AStreamAtAnotherRateIsResampledToTheMixRate) {
    // 0.1 s at 44100 Hz plays 0.1 s at 22050 Hz: 2205 frames, not 4410.
    TSoundStream* stream = Open(Encode(TSoundFormat::Wav, 44100, 1, Sine(0.1, 44100, 1, 440, 0.5)));
    ASSERT_NE(stream, nullptr);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    const std::size_t frames = PlayedFrames(channel, 20000);
    // PlayedFrames returns whole blocks, and 2304 is the one multiple of 256 between these bounds.
    // Played without resampling, the 4410 frames would read as 4608.
    EXPECT_GE(frames, 2205u);
    EXPECT_LE(frames, 2205u + 256);
}

TEST_F(SoundLib, FullStereoKeepsTheSidesAndAPanMovesASoundToOneSide) {
    // Left at +0.5, right at -0.5 throughout.
    std::vector<float> frames;
    // One interleaved frame per round makes one second of sound, well beyond the 2048 frames mixed
    // below.
    for (int i = 0; i < 22050; ++i) frames.insert(frames.end(), {0.5f, -0.5f});
    TSoundStream* stream = Open(Encode(TSoundFormat::Wav, 22050, 2, frames));
    ASSERT_NE(stream, nullptr);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_TRUE(FSOUND_SetPan(channel, FSOUND_STEREOPAN));
    std::vector<int16_t> out = Mix(1024);
    // Left and right alternate, so frame 1000 is at 2000 and 2001. Reading late in the block keeps
    // the start of playing out of the comparison.
    EXPECT_NEAR(out[2 * 1000], 16383, 200);
    EXPECT_NEAR(out[2 * 1000 + 1], -16383, 200);

    ASSERT_TRUE(FSOUND_SetPan(channel, 0));  // all the way left
    out = Mix(1024);
    // The left side must keep its own +0.5. A pan that folded both sides into the left would add
    // +0.5 and -0.5 and give 0.
    EXPECT_NEAR(out[2 * 1000], 16383, 200);
    // The right side is measured past the first part of the block, where the old pan may still be
    // fading, and then has to be exactly silent.
    EXPECT_EQ(Peak(out, 1, 100), 0);
    // Pan runs from 0 to 255, so 256 is the first value to be refused.
    EXPECT_FALSE(FSOUND_SetPan(channel, 256));
    EXPECT_EQ(FSOUND_GetError(), seInvalidParam);
}

TEST_F(SoundLib, VolumeScalesEachChannelOnItsOwn) {
    // Quiet enough that both together stay below the limiter.
    TSoundStream* a = Open(Wav(1.0, 0.25));
    TSoundStream* b = Open(Wav(1.0, 0.25));
    // Both streams hold the same tone and start before anything is mixed. They therefore run in
    // phase and their peaks add up, which the halving below depends on.
    const int ca = FSOUND_Stream_Play(FSOUND_FREE, a);
    const int cb = FSOUND_Stream_Play(FSOUND_FREE, b);
    ASSERT_NE(ca, cb);
    EXPECT_EQ(FSOUND_GetVolume(ca), 255);
    const int both = Peak(Mix(2048), 0, 512);

    ASSERT_TRUE(FSOUND_SetVolume(cb, 0));
    Mix(256);  // the change glides in
    const int one = Peak(Mix(2048), 0);
    // The tolerance is a tenth of the expected value: if both gave 16000, one alone must lie
    // within 800 of 8000.
    EXPECT_NEAR(one, both / 2, both / 20);
    EXPECT_EQ(FSOUND_GetVolume(cb), 0);

    ASSERT_TRUE(FSOUND_SetVolume(ca, 0));
    Mix(256);
    // Exact silence also shows that the glide is over within the 256 frames mixed before.
    EXPECT_EQ(Peak(Mix(2048)), 0);
    EXPECT_TRUE(FSOUND_IsPlaying(ca));  // silent, still playing
    EXPECT_FALSE(FSOUND_SetVolume(ca, 256));
    // -1 is what a failed play returns. Passing it on must be refused and not reach some real
    // channel.
    EXPECT_FALSE(FSOUND_SetVolume(-1, 100));
}

TEST_F(SoundLib, LoopingKeepsAStreamGoingUntilItIsTurnedOff) {
    TSoundStream* stream = Open(Wav(0.05), FSOUND_LOOP_NORMAL);  // 1102 frames
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    // One second is about 20 passes over the 1102 frames, so a stream that played once would have
    // stopped long before.
    Mix(22050);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_GT(Peak(Mix(1024)), 10000);
    // The mode changes while the stream plays: the current pass runs to its end and no new one
    // begins, which leaves at most 1102 frames and a part block.
    ASSERT_TRUE(FSOUND_Stream_SetMode(stream, kModeLoopOff));
    EXPECT_LE(PlayedFrames(channel, 22050), 1102u + 256);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

TEST_F(SoundLib, PlayingAgainStartsFromTheBeginning) {
    TSoundStream* stream = Open(Wav(0.2));  // 4410 frames
    int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    Mix(3000);
    ASSERT_TRUE(FSOUND_Stream_Stop(stream));
    // No frames are mixed between the stop and this check, so stopping has to take effect at once.
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    Mix(3000);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));  // 3000 frames in, not 6000
    // 1410 of the 4410 frames are left, which PlayedFrames reads as six blocks, 1536.
    EXPECT_LE(PlayedFrames(channel, 10000), 4410u - 3000u + 256u);
}

TEST_F(SoundLib, AHandleGoesStaleWhenItsChannelServesAnotherSound) {
    TSoundStream* first = Open(Wav(0.01));
    TSoundStream* second = Open(Wav(1.0));
    const int old = FSOUND_Stream_Play(FSOUND_FREE, first);
    Mix(1024);  // first ends; its channel is free again
    const int fresh = FSOUND_Stream_Play(FSOUND_FREE, second);
    ASSERT_GE(fresh, 0);
    // The freed channel may be given out again, so a handle has to tell one use of a channel from
    // the next. With a bare channel number, calls through the old handle would reach the second
    // sound.
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(FSOUND_IsPlaying(fresh));
    EXPECT_FALSE(FSOUND_IsPlaying(old));
    EXPECT_FALSE(FSOUND_SetVolume(old, 0));  // must not silence the second sound
    EXPECT_EQ(FSOUND_GetVolume(fresh), 255);
}

TEST_F(SoundLib, ManySoundsPlayAtOnceUntilTheChannelsRunOut) {
    // InitSound asked for 128 channels.
    std::vector<int> channels;
    for (int i = 0; i < 128; ++i) {
        TSoundStream* s = Open(Wav(0.5, 0.01));
        channels.push_back(FSOUND_Stream_Play(FSOUND_FREE, s));
        ASSERT_GE(channels.back(), 0) << i;
    }
    TSoundStream* extra = Open(Wav(0.5, 0.01));
    // The 129th sound must fail and not take a channel from one that is playing; the loop below
    // checks that all 128 still run.
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, extra), -1);
    EXPECT_EQ(FSOUND_GetError(), seChannelAlloc);
    // 1024 frames are far less than the 11025 of each sound, so none has ended by itself.
    Mix(1024);
    for (int c : channels) EXPECT_TRUE(FSOUND_IsPlaying(c));
    // Open appends in order, so index 5 is the sixth of the playing streams and not the extra one.
    ASSERT_TRUE(FSOUND_Stream_Stop(FStreams[5]));
    EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, extra), 0);  // the freed channel
}

TEST_F(SoundLib, LoudSoundsTogetherAreLimitedNotWrappedAround) {
    // Eight full-scale squares in phase: eight times full scale before the limiter.
    for (int i = 0; i < 8; ++i) {
        TSoundStream* s = Open(Encode(TSoundFormat::Wav, 22050, 1, Square(1.0, 22050, 50, 0.99)));
        ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, s), 0);
    }
    const std::vector<int16_t> out = Mix(11025);
    // Each half period is 220 frames of one sign; wrap-around would flip signs inside it.
    int flips = 0;
    // The step of 2 compares neighbouring samples of the left side. The first 2000 frames are
    // skipped so that the limiter has settled.
    for (std::size_t i = 2 * 2000; i + 2 < out.size(); i += 2)
        if ((out[i] > 0) != (out[i + 2] > 0)) ++flips;
    EXPECT_LE(flips, 2 * 41);  // the square's own edges, 50 Hz over 0.41 s
    // The two bounds belong together: the limiter must not push the mix down to a whisper, and no
    // sample may sit at full scale.
    EXPECT_GT(Peak(out, -1, 2000), 25000);
    EXPECT_LT(Peak(out, -1, 2000), 32767);
}

TEST_F(SoundLib, ModulesLoadPlayLoopAndEnd) {
    const TBytes song = TinyModule(4);  // 0.48 s
    TMusicModule* module = FMUSIC_LoadSongEx(song.data(), 0, static_cast<int>(song.size()),
                                             kModeLoopOff | kMemory, nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(FMUSIC_GetType(module), mtMod);
    EXPECT_FALSE(FMUSIC_IsPlaying(module));
    ASSERT_TRUE(FMUSIC_PlaySong(module));
    EXPECT_TRUE(FMUSIC_IsPlaying(module));
    EXPECT_GT(Peak(Mix(4096)), 1000);

    ASSERT_TRUE(FMUSIC_SetMasterVolume(module, 0));
    EXPECT_EQ(FMUSIC_GetMasterVolume(module), 0);
    Mix(256);
    EXPECT_EQ(Peak(Mix(1024)), 0);
    // By now 5376 frames are mixed, about half of the song's 10584. A silent song has to keep
    // advancing, or the end checked below would not come.
    EXPECT_TRUE(FMUSIC_IsPlaying(module));
    Mix(22050);
    EXPECT_FALSE(FMUSIC_IsPlaying(module));  // ended

    // Looping is set while the song is stopped and must hold for the next play. Three seconds are
    // about six passes of 0.48 s.
    ASSERT_TRUE(FMUSIC_SetLooping(module, true));
    ASSERT_TRUE(FMUSIC_PlaySong(module));
    Mix(3 * 22050);
    EXPECT_TRUE(FMUSIC_IsPlaying(module));
    EXPECT_TRUE(FMUSIC_StopAllSongs());
    EXPECT_FALSE(FMUSIC_IsPlaying(module));
    EXPECT_TRUE(FMUSIC_FreeSong(module));
    EXPECT_FALSE(FMUSIC_FreeSong(module));  // a freed handle is refused, not touched
    EXPECT_EQ(FSOUND_GetError(), seInvalidParam);
}

TEST_F(SoundLib, PlainSoundFilesAreNoModules) {
    for (TSoundFormat format : {TSoundFormat::Wav, TSoundFormat::Mp3, TSoundFormat::Ogg}) {
        const TBytes bytes = Encode(format, 22050, 1, Sine(0.2, 22050, 1, 440, 0.5));
        // A format error, not merely a null, is what lets a caller tell this case from a bad call
        // and try the bytes as a stream.
        EXPECT_EQ(FMUSIC_LoadSongEx(bytes.data(), 0, static_cast<int>(bytes.size()),
                                    kModeLoopOff | kMemory, nullptr, 0),
                  nullptr);
        EXPECT_EQ(FSOUND_GetError(), seFileFormat);
    }
}

TEST_F(SoundLib, SettingsWaitForCloseAndPlayingWaitsForInit) {
    // The fixture has the library running, and both setting the output and a second init are
    // refused until it is closed.
    EXPECT_FALSE(FSOUND_SetOutput(kOutputDirectSound));
    EXPECT_EQ(FSOUND_GetError(), seBusy);
    EXPECT_FALSE(FSOUND_Init(22050, 128, 0));
    EXPECT_EQ(FSOUND_GetError(), seBusy);

    TSoundStream* stream = Open(Wav(0.5));
    const TBytes song = TinyModule();
    TMusicModule* module = FMUSIC_LoadSongEx(song.data(), 0, static_cast<int>(song.size()),
                                             kModeLoopOff | kMemory, nullptr, 0);
    ASSERT_NE(module, nullptr);
    FSOUND_Close();
    EXPECT_EQ(SoundLibOutputDriver(), "");
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    EXPECT_EQ(FSOUND_GetError(), seUninitialized);
    EXPECT_FALSE(FMUSIC_PlaySong(module));
    EXPECT_EQ(FSOUND_GetError(), seUninitialized);
    EXPECT_TRUE(FSOUND_SetOutput(kOutputDirectSound));
    // An init with no channels must leave the library closed; otherwise the valid init below would
    // be refused as busy.
    EXPECT_FALSE(FSOUND_Init(22050, 0, 0));
    EXPECT_EQ(FSOUND_GetError(), seInvalidParam);

    // Handles outlive a close: they play after the next init.
    ASSERT_TRUE(FSOUND_Init(22050, 128, 0));
    EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(FMUSIC_PlaySong(module));
    // The fixture tracks streams but not modules, so the test frees this one itself.
    EXPECT_TRUE(FMUSIC_FreeSong(module));
}

TEST(SoundLibDevice, WithoutAUsableDriverItRunsSilentOnTheDummyOne) {
    // A driver that does not exist stands for a machine without a sound card.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundLibSetManualMixing(false);
    ASSERT_TRUE(FSOUND_SetOutput(kOutputDirectSound));
    ASSERT_TRUE(FSOUND_Init(22050, 16, 0)) << FSOUND_GetError();
    EXPECT_EQ(SoundLibOutputDriver(), "dummy");

    // Sounds still end, in real time.
    const TBytes bytes = Wav(0.05);
    TSoundStream* stream =
        FSOUND_Stream_Open(bytes.data(), kModeLoopOff | kMemory, 0, static_cast<int>(bytes.size()));
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    for (int i = 0; i < 400 && FSOUND_IsPlaying(channel); ++i) ::usleep(5000);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    FSOUND_Stream_Close(stream);
    FSOUND_Close();

    // Asking for no sound goes straight to the dummy driver.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(FSOUND_SetOutput(kOutputNoSound));
    ASSERT_TRUE(FSOUND_Init(22050, 16, 0));
    EXPECT_EQ(SoundLibOutputDriver(), "dummy");
    FSOUND_Close();
    FSOUND_SetOutput(kOutputAutodetect);
}

}  // namespace
}  // namespace kep::test
