#pragma once
// Sounds made here: tones encoded by libsndfile into memory (WAV, FLAC, OGG, MP3), a tiny
// ProTracker module written byte by byte, packs of them in a temporary folder, and a
// fixture that runs the real library on SDL's dummy driver with manual mixing, so a test
// decides exactly how much sound has played.
#include "sound/uSounds.h"
#include "storage/uZPackageWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kep::test {

using TBytes = std::vector<uint8_t>;

constexpr int kMixRate = 22050;

// Interleaved frames of a sine (every channel alike).
std::vector<float> Sine(double seconds, int rate, int channels, double hz, double amplitude);
// A square wave: full level held for half a period, the other sign for the other half.
std::vector<float> Square(double seconds, int rate, double hz, double amplitude);

// libsndfile's major format (SF_FORMAT_WAV, SF_FORMAT_FLAC, SF_FORMAT_OGG,
// SF_FORMAT_MPEG) with a fitting encoding, written into memory.
enum class TSoundFormat { Wav, Flac, Ogg, Mp3 };
TBytes Encode(TSoundFormat format, int rate, int channels, const std::vector<float>& frames);
inline TBytes Wav(double seconds, double amplitude = 0.5, int rate = kMixRate) {
    return Encode(TSoundFormat::Wav, rate, 1, Sine(seconds, rate, 1, 440, amplitude));
}

// A four-channel module of one pattern: a looped square-wave sample struck at row 0,
// the song ending after rows rows (speed 6, 125 beats a minute: 0.12 s a row).
TBytes TinyModule(int rows = 4);

// The peak of |sample| over interleaved 16-bit frames; side 0 left, 1 right, -1 both.
int Peak(const std::vector<int16_t>& frames, int side = -1, std::size_t from = 0);

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// Writes a plain pack of named contents; returns its path.
std::string WritePack(const std::string& path,
                      const std::vector<std::pair<std::string, TBytes>>& entries);

// The library on SDL's dummy driver with manual mixing, opened through InitSound.
class TSoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mixes frames frames and returns them (interleaved stereo).
    std::vector<int16_t> Mix(std::size_t frames);
    // The names of the library calls made while action runs.
    template <class F>
    std::vector<std::string> CallsDuring(F&& action) {
        std::vector<std::string> calls;
        SoundLibSetCallObserver([&](std::string_view call) { calls.emplace_back(call); });
        action();
        SoundLibSetCallObserver({});
        return calls;
    }

    TTempFolder FFolder;
};

}  // namespace kep::test
