// Stream decoding: libsndfile over memory, then a linear resampler to the mix rate.
#include "uSoundLib_stream.h"

#include "uSoundLib.h"
#include "uSoundLib_apis.h"

#include <algorithm>
#include <cstdio>

namespace kep::soundlib {

namespace {

// Anything outside these is a damaged header, not a sound.
constexpr int kMaxSourceRate = 768000;
// With blocks of 1024 frames this bounds FRaw at 65536 floats.
constexpr int kMaxSourceChannels = 64;

TMemorySource& Source(void* user) { return *static_cast<TMemorySource*>(user); }

sf_count_t VioLength(void* user) { return Source(user).Size; }

// Returns the new position, or -1 with Position unchanged. With Size 120 and Position 100, an
// offset of 30 from SEEK_CUR is refused because only 20 bytes remain; an offset of 20 lands on the
// end, which is allowed.
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
    TMemorySource& s = Source(user);
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = s.Position;
            break;
        case SEEK_END:
            base = s.Size;
            break;
        default:
            return -1;
    }
    // Positions stay inside the bytes, so reads never leave them.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > s.Size - base)) return -1;
    s.Position = base + offset;
    return s.Position;
}

// Hands over what is left when less than count remains; 0 tells libsndfile that the bytes are used
// up.
sf_count_t VioRead(void* buffer, sf_count_t count, void* user) {
    TMemorySource& s = Source(user);
    if (count <= 0) return 0;
    const sf_count_t n = std::min(count, s.Size - s.Position);
    if (n <= 0) return 0;
    std::copy_n(s.Data + s.Position, static_cast<std::size_t>(n), static_cast<uint8_t*>(buffer));
    s.Position += n;
    return n;
}

// The file is opened with SFM_READ, so this only fills its place in the table.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VioTell(void* user) { return Source(user).Position; }

SF_VIRTUAL_IO kVirtualIo = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

int ErrorOf(int sndfileError) {
    switch (sndfileError) {
        case SF_ERR_UNRECOGNISED_FORMAT:
        case SF_ERR_UNSUPPORTED_ENCODING:
            return seFileFormat;
        default:
            return seFileBad;
    }
}

}  // namespace

std::unique_ptr<TStreamDecoder> TStreamDecoder::Open(const uint8_t* data, std::size_t size,
                                                     int& error) {
    std::unique_ptr<TStreamDecoder> d(new TStreamDecoder);
    d->FSource.Data = data;
    d->FSource.Size = static_cast<sf_count_t>(size);
    if (!d->OpenFile(error)) return nullptr;
    return d;
}

std::unique_ptr<TStreamDecoder> TStreamDecoder::Open(std::vector<uint8_t> owned, int& error) {
    std::unique_ptr<TStreamDecoder> d(new TStreamDecoder);
    d->FOwned = std::move(owned);
    // Taken after the move, so that FSource points at the buffer FOwned now holds.
    d->FSource.Data = d->FOwned.data();
    d->FSource.Size = static_cast<sf_count_t>(d->FOwned.size());
    if (!d->OpenFile(error)) return nullptr;
    return d;
}

TStreamDecoder::~TStreamDecoder() {
    if (FFile) FSf->close(FFile);
}

// Serves the first opening and the restarts in Rewind and Refill. On failure FFile is null; on
// success no frames are buffered, so the next Render begins with Refill.
bool TStreamDecoder::OpenFile(int& error) {
    if (FFile) {
        FSf->close(FFile);
        FFile = nullptr;
    }
    FSource.Position = 0;
    // libsndfile wants the format zero on entry when reading, and FInfo may still hold the values
    // of an earlier opening.
    FInfo = SF_INFO{};
    FSf = Sndfile();
    if (!FSf) {
        error = seFileFormat;  // no decoder knows any format
        return false;
    }
    // libsndfile keeps the address of FSource for its callbacks, so the decoder must not move
    // while the file is open; it lives on the heap and cannot be copied.
    FFile = FSf->open_virtual(&kVirtualIo, SFM_READ, &FInfo, &FSource);
    if (!FFile) {
        // A failed open leaves no handle to ask; null asks for the error of that open.
        error = ErrorOf(FSf->error(nullptr));
        return false;
    }
    if (FInfo.samplerate <= 0 || FInfo.samplerate > kMaxSourceRate || FInfo.channels <= 0 ||
        FInfo.channels > kMaxSourceChannels) {
        FSf->close(FFile);
        FFile = nullptr;
        error = seFileBad;
        return false;
    }
    FRaw.assign(kBlockFrames * static_cast<std::size_t>(FInfo.channels), 0.0f);
    // One frame more than a block, for the frame Refill carries over.
    FFrames.assign((kBlockFrames + 1) * 2, 0.0f);
    FAvailable = 0;
    FPosition = 0;
    FEnded = false;
    return true;
}

void TStreamDecoder::Rewind() {
    FAvailable = 0;
    FPosition = 0;
    FEnded = false;
    if (FFile && FSf->seek(FFile, 0, SEEK_SET) == 0) return;
    // Some decoders cannot seek: reading the header again starts over just the same.
    int error = 0;
    // With FEnded set, Refill gives up before it reads, and Render returns 0 frames.
    if (!OpenFile(error)) FEnded = true;
}

// frames must not exceed kBlockFrames, the room there is in FRaw.
std::size_t TStreamDecoder::ReadStereo(float* out, std::size_t frames) {
    if (!FFile) return 0;
    const sf_count_t got = FSf->readf_float(FFile, FRaw.data(), static_cast<sf_count_t>(frames));
    if (got <= 0) return 0;
    const std::size_t n = static_cast<std::size_t>(got);
    const std::size_t channels = static_cast<std::size_t>(FInfo.channels);
    if (channels == 1) {
        for (std::size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = FRaw[i];
    } else {
        // Front left and right; further channels are left out.
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] = FRaw[i * channels];
            out[2 * i + 1] = FRaw[i * channels + 1];
        }
    }
    return n;
}

// Loads the next block when Render needs a frame beyond FAvailable. With FAvailable 1025 and
// FPosition 1024.5, frame 1024 moves to slot 0, FPosition becomes 0.5 and a full new block fills
// slots 1 to 1024.
bool TStreamDecoder::Refill(bool loop) {
    if (FEnded) return false;
    std::size_t keep = 0;
    if (FAvailable > 0) {
        // The last frame stays in front, so interpolation runs on across the blocks.
        FFrames[0] = FFrames[2 * (FAvailable - 1)];
        FFrames[1] = FFrames[2 * (FAvailable - 1) + 1];
        FPosition -= static_cast<double>(FAvailable - 1);
        keep = 1;
    }
    std::size_t got = ReadStereo(&FFrames[2 * keep], kBlockFrames);
    // At the end of a looping stream the kept frame stays in front, so the last frame blends into
    // the first.
    if (got == 0 && loop) {
        if (!FFile || FSf->seek(FFile, 0, SEEK_SET) != 0) {
            int error = 0;
            // OpenFile clears FFrames and FPosition, so the carried frame and the position are
            // saved across it.
            const float last[2] = {FFrames[0], FFrames[1]};
            const double position = FPosition;
            if (OpenFile(error)) {
                FFrames[0] = last[0];
                FFrames[1] = last[1];
                FPosition = position;
            }  // else nothing more can be read: the stream ends below
        }
        got = ReadStereo(&FFrames[2 * keep], kBlockFrames);
    }
    FAvailable = keep + got;
    if (got == 0) {
        FEnded = true;
        return false;
    }
    return true;
}

std::size_t TStreamDecoder::Render(float* out, std::size_t frames, int mixRate, bool loop) {
    // Source frames per output frame: 22050 Hz at a mix rate of 44100 gives 0.5, so the second
    // output frame lies halfway between the first two source frames.
    const double step = static_cast<double>(FInfo.samplerate) / mixRate;
    std::size_t n = 0;
    while (n < frames) {
        const std::size_t i = static_cast<std::size_t>(FPosition);
        // Interpolation needs frames i and i + 1. A large step can pass over a short block, so the
        // test runs again after each refill.
        if (i + 1 >= FAvailable) {
            if (!Refill(loop)) break;
            continue;
        }
        const float f = static_cast<float>(FPosition - static_cast<double>(i));
        const float* a = &FFrames[2 * i];
        out[2 * n] = a[0] + (a[2] - a[0]) * f;
        out[2 * n + 1] = a[1] + (a[3] - a[1]) * f;
        FPosition += step;
        ++n;
    }
    return n;
}

}  // namespace kep::soundlib
