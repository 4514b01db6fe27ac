// The default assets the build made: every effect the program plays is in sfx.dat, short,
// and decodes; the music pack holds a module and a stream, each a proper track.
#include "SoundTestSupport.h"

#include "sound/uSounds.h"
#include "storage/uZPackage.h"

#include <filesystem>

namespace kep::test {
namespace {

// File names are appended directly, so the value has to end in a slash.
const std::string kData = ZUMVO_TEST_DATA_DIR;

class DefaultAssets : public TSoundTest {
protected:
    void SetUp() override {
        // Skipping returns before the library is opened, but TearDown still runs; that is why it
        // asks SoundInitialised first.
        if (!std::filesystem::exists(kData + "sfx.dat"))
            GTEST_SKIP() << "no default assets in " << kData << " (espeak-ng, sox or lame missing)";
        TSoundTest::SetUp();
    }
    void TearDown() override {
        // The sounds are released while the library is still open.
        FSounds.Clear();
        if (SoundInitialised()) TSoundTest::TearDown();
    }
    // Mixes until the sound ends; the seconds it played.
    double Seconds(const TSound* sound, double limit) {
        std::size_t frames = 0;
        int peak = 0;
        // The limit stops a sound that never ends. Whole blocks are counted, so the result then
        // lands at or just over the limit: for 300 s, 6460 blocks make 300.002 s, which fails the
        // music test's upper bound.
        while (sound->IsPlaying() && frames < limit * kMixRate) {
            peak = std::max(peak, Peak(Mix(1024)));
            frames += 1024;
        }
        EXPECT_GT(peak, 3000) << sound->Name << " is (nearly) silent";
        return static_cast<double>(frames) / kMixRate;
    }

    TSounds FSounds;
};

TEST_F(DefaultAssets, EveryEffectIsThereShortAndPlays) {
    FSounds.AddPack(kData + "sfx.dat", false);
    ASSERT_FALSE(FSounds.Packs[0]->OnDemand());
    const struct {
        const char* Name;
        double Longest;  // seconds
    } effects[] = {
        {"intro_voice.mp3", 4}, {"bling1.mp3", 2},
        {"final_round.mp3", 3}, {"clock3.mp3", 6},
        {"chfx1.mp3", 1.5},     {"LookWhoMovesUpTheRanks.mp3", 4},
        {"gasp.mp3", 2},        {"WeHaveATokenWinner.mp3", 4},
        {"clap3.mp3", 4},       {"boo2.mp3", 4},
    };
    // An exact count, so an effect added to the pack without a row in this table fails as well.
    EXPECT_EQ(FSounds.Packs[0]->EntryCount(), std::size(effects));
    for (const auto& e : effects) {
        SCOPED_TRACE(e.Name);
        TSound* sound = FSounds.PlaySound(e.Name, skEffect);
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound->Stream, nullptr);
        // The 10 s limit is above every Longest, so an effect that runs on is reported as too long
        // rather than cut to a passing length.
        const double seconds = Seconds(sound, 10);
        EXPECT_GT(seconds, 0.3);
        EXPECT_LE(seconds, e.Longest);
    }
}

TEST_F(DefaultAssets, TheMusicPackHoldsAModuleAndAStreamThatPlayThrough) {
    FSounds.LoadPacks(kData + "music/", "*.dat", true);
    ASSERT_GE(FSounds.MusicPackCount(), 1);
    const std::vector<std::string> tracks = PackTracks(FSounds.Packs[0].get());
    ASSERT_GE(tracks.size(), 2u);
    // Collected over all tracks of the first pack: one module and one stream are enough, in
    // whatever order they come.
    bool module = false, stream = false;
    for (const std::string& name : tracks) {
        SCOPED_TRACE(name);
        TSound* track = FSounds.PlaySound(name, skMusic);
        ASSERT_NE(track, nullptr);
        if (track->Song) {
            module = true;
            EXPECT_EQ(FMUSIC_GetType(track->Song), mtMod);
        }
        if (track->Stream) stream = true;
        const double seconds = Seconds(track, 300);
        EXPECT_GT(seconds, 30);  // long enough to be a piece
        EXPECT_LT(seconds, 300);  // and it ends
    }
    EXPECT_TRUE(module);
    EXPECT_TRUE(stream);
}

}  // namespace
}  // namespace kep::test
