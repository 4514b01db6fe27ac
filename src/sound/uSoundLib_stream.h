#pragma once
// Inside the sound library: one stream's decoder. libsndfile reads the bytes through its
// virtual I/O, a block of frames at a time; a linear resampler turns the stream's rate and
// channels into stereo frames at the mix rate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <sndfile.h>

namespace kep::soundlib {

struct TSndfileApi;

// The bytes libsndfile reads through its virtual I/O.
struct TMemorySource {
    const uint8_t* Data = nullptr;
    sf_count_t Size = 0;
    sf_count_t Position = 0;
};

class TStreamDecoder {
public:
    // Over bytes the caller keeps alive; null when libsndfile cannot read them (or is
    // missing), with the library's error code in error.
    static std::unique_ptr<TStreamDecoder> Open(const uint8_t* data, std::size_t size, int& error);
    // Over its own copy of the bytes.
    static std::unique_ptr<TStreamDecoder> Open(std::vector<uint8_t> owned, int& error);
    ~TStreamDecoder();
    TStreamDecoder(const TStreamDecoder&) = delete;
    TStreamDecoder& operator=(const TStreamDecoder&) = delete;

    // Back to the first frame.
    void Rewind();
    // Up to frames stereo frames at mixRate into out (interleaved); fewer when the stream
    // ended (never when looping, unless it holds no frames at all).
    std::size_t Render(float* out, std::size_t frames, int mixRate, bool loop);

    int SampleRate() const { return FInfo.samplerate; }
    int Channels() const { return FInfo.channels; }

private:
    TStreamDecoder() = default;
    bool OpenFile(int& error);
    bool Refill(bool loop);
    std::size_t ReadStereo(float* out, std::size_t frames);

    static constexpr std::size_t kBlockFrames = 1024;

    std::vector<uint8_t> FOwned;
    TMemorySource FSource;
    SF_INFO FInfo{};
    const TSndfileApi* FSf = nullptr;  // set while FFile is open
    SNDFILE* FFile = nullptr;
    std::vector<float> FRaw;  // one block as libsndfile delivers it
    std::vector<float> FFrames;  // stereo: the frame before the block, then the block
    std::size_t FAvailable = 0;  // frames in FFrames
    double FPosition = 0;  // read position in FFrames, in frames
    bool FEnded = false;
};

}  // namespace kep::soundlib
