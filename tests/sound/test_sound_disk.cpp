// The whole path to the output device, on SDL's disk driver: the mixed samples land in a
// file, written as fast as they are mixed. A playing sound must show there, a muted one
// must not.
#include "SoundTestSupport.h"

#include "sound/uSounds.h"

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace kep::test {
namespace {

class SoundDisk : public ::testing::Test {
protected:
    void SetUp() override {
        FOutput = FFolder / "output.raw";
        // Overrides whatever driver the environment asks for.
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", FOutput.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "0", 1);
        SoundLibSetVersion(kSoundLibVersion);
        SoundLibSetManualMixing(false);
        InitSound(nullptr, true);
        ASSERT_EQ(SoundLibOutputDriver(), "disk");
        WritePack(FFolder / "sfx.dat", {{"tone.wav", Wav(0.5)}, {"ding.wav", Wav(0.3)}});
        FSounds.AddPack(FFolder / "sfx.dat", false);
    }
    void TearDown() override {
        FSounds.Clear();
        CloseSound();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::size_t FileSize() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(FOutput, ec);
        return ec ? 0 : static_cast<std::size_t>(size);
    }

    // frames stereo frames written after the file had grown by skip bytes from now.
    std::vector<int16_t> FramesAfter(std::size_t skip, std::size_t frames) const {
        const std::size_t from = (FileSize() + skip) / 4 * 4;
        const std::size_t bytes = frames * 4;
        for (int i = 0; i < 5000 && FileSize() < from + bytes; ++i) ::usleep(1000);
        std::vector<int16_t> out(frames * 2);
        std::ifstream in(FOutput, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(bytes));
        EXPECT_EQ(static_cast<std::size_t>(in.gcount()), bytes);
        return out;
    }

    // More than the blocks the device may have mixed before a change took effect.
    static constexpr std::size_t kMargin = 32768;

    TTempFolder FFolder;
    std::string FOutput;
    TSounds FSounds;
};

TEST_F(SoundDisk, APlayingSoundReachesTheDeviceAndAMutedOneIsSilent) {
    TSound* music = FSounds.PlaySound("tone.wav", skMusic, -1, true);
    ASSERT_NE(music, nullptr);
    FSounds.CurrentTrack = music;
    EXPECT_GT(Peak(FramesAfter(kMargin, 8192)), 12000);  // a 0.5 sine: about 16383

    FSounds.SetMusicVolume(0.0f);
    EXPECT_EQ(Peak(FramesAfter(kMargin, 8192)), 0);
    EXPECT_TRUE(FSounds.IsMusicPlaying());

    FSounds.SetMusicVolume(1.0f);
    EXPECT_GT(Peak(FramesAfter(kMargin, 8192)), 12000);

    // An effect started while effects are muted is silent from its first sample.
    FSounds.StopMusic();
    FSounds.SetEffectsVolume(0.0f);
    TSound* ding = FSounds.PlaySound("ding.wav", skEffect, -1, true);
    ASSERT_TRUE(ding->IsPlaying());
    EXPECT_EQ(Peak(FramesAfter(kMargin, 8192)), 0);
}

TEST_F(SoundDisk, SoundsEndWhileTheGuiThreadOnlyPolls) {
    TSound* ding = FSounds.PlaySound("ding.wav", skEffect);
    ASSERT_NE(ding, nullptr);
    for (int i = 0; i < 5000 && ding->IsPlaying(); ++i) ::usleep(1000);
    EXPECT_FALSE(ding->IsPlaying());
    EXPECT_GT(FileSize(), 0u);
}

}  // namespace
}  // namespace kep::test
