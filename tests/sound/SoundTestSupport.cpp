/*
 * Makes test sounds in memory and runs the sound library by hand. Sine and Square fill float
 * samples, Encode passes such samples through libsndfile, whose I/O callbacks work on a growing
 * byte buffer instead of a file, and TinyModule lays out a module byte by byte. WritePack stores
 * bytes like these in a pack on disk, and a TTempFolder removes its folder when it is destroyed.
 * TSoundTest opens the library with manual mixing before a test and closes it afterwards; in
 * between, Mix pulls an exact number of frames and Peak measures them.
 */
#include "SoundTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <unistd.h>

namespace kep::test {

std::vector<float> Sine(double seconds, int rate, int channels, double hz, double amplitude) {
    // The cast drops a part frame: 0.25 s at 22050 Hz gives 5512 frames, not 5512.5.
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(n * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < n; ++i) {
        const double v =
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(v);
    }
    return out;
}

std::vector<float> Square(double seconds, int rate, double hz, double amplitude) {
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The position within the current period, from 0 up to but not including 1. At 50 Hz and
        // 22050 Hz a period is 441 frames: frame 220 gives 0.499 and is still positive, frame 221
        // gives 0.501 and is negative.
        const double phase = std::fmod(hz * static_cast<double>(i) / rate, 1.0);
        out[i] = static_cast<float>(phase < 0.5 ? amplitude : -amplitude);
    }
    return out;
}

namespace {

struct TSink {
    TBytes Bytes;
    sf_count_t Position = 0;
};

TSink& SinkOf(void* user) { return *static_cast<TSink*>(user); }

sf_count_t SinkLength(void* user) { return static_cast<sf_count_t>(SinkOf(user).Bytes.size()); }

sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
    TSink& s = SinkOf(user);
    const sf_count_t size = static_cast<sf_count_t>(s.Bytes.size());
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.Position : size;
    // A seek before the start fails and leaves Position as it was. One past the end is allowed,
    // because SinkWrite grows the buffer to reach it.
    if (base + offset < 0) return -1;
    s.Position = base + offset;
    return s.Position;
}

sf_count_t SinkRead(void* buffer, sf_count_t count, void* user) {
    TSink& s = SinkOf(user);
    const sf_count_t size = static_cast<sf_count_t>(s.Bytes.size());
    // Position may lie past the end after a seek; without the lower bound the negative count would
    // turn into a huge size in memcpy.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - s.Position));
    std::memcpy(buffer, s.Bytes.data() + s.Position, static_cast<std::size_t>(n));
    s.Position += n;
    return n;
}

sf_count_t SinkWrite(const void* buffer, sf_count_t count, void* user) {
    TSink& s = SinkOf(user);
    const std::size_t end = static_cast<std::size_t>(s.Position + count);
    // Only ever grows: libsndfile seeks back to complete a header once the data is written, and
    // the bytes after it must survive.
    if (s.Bytes.size() < end) s.Bytes.resize(end);
    std::memcpy(s.Bytes.data() + s.Position, buffer, static_cast<std::size_t>(count));
    s.Position += count;
    return count;
}

sf_count_t SinkTell(void* user) { return SinkOf(user).Position; }

}  // namespace

TBytes Encode(TSoundFormat format, int rate, int channels, const std::vector<float>& frames) {
    // The callbacks are matched by position: length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
    TSink sink;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
        case TSoundFormat::Wav:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            break;
        case TSoundFormat::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
        case TSoundFormat::Ogg:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        case TSoundFormat::Mp3:
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            break;
    }
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (!file) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));
    // Counts frames, not samples: 44100 floats in two channels are 22050 frames.
    sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size()) / channels);
    // Closing flushes the encoder and completes the header through the callbacks, so it has to
    // happen before the bytes are moved out of the sink.
    sf_close(file);
    return std::move(sink.Bytes);
}

namespace {

// High byte first, the order a module file uses: 32 becomes 00 20.
void Put16(TBytes& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

// rows must be 1 to 64, since the break is written into a pattern of 64 rows. The size does not
// depend on it: a 1084-byte header, 1024 bytes of pattern and 64 of sample make 2172.
TBytes TinyModule(int rows) {
    constexpr int kSampleBytes = 64;  // two periods of 32 bytes, looped
    TBytes out(20, 0);
    std::memcpy(out.data(), "tiny", 4);
    for (int i = 0; i < 31; ++i) {
        for (int c = 0; c < 22; ++c) out.push_back(0);
        // Lengths are stored in 16-bit words, so the 64 bytes are written as 32.
        Put16(out, i == 0 ? kSampleBytes / 2 : 0);
        out.push_back(0);  // finetune
        out.push_back(i == 0 ? 64 : 0);  // volume
        Put16(out, 0);  // loop start
        Put16(out, i == 0 ? kSampleBytes / 2 : 1);  // loop length
    }
    out.push_back(1);  // one order
    out.push_back(127);
    for (int i = 0; i < 128; ++i) out.push_back(0);
    for (char c : std::string("M.K.")) out.push_back(static_cast<uint8_t>(c));
    TBytes pattern(64 * 4 * 4, 0);
    // Row 0, channel 0: sample 1 at period 428.
    pattern[0] = 0x01;
    // The period's upper bits are in byte 0 and its lower eight here: 0x1AC is 428. The high half
    // of byte 2 holds the sample number.
    pattern[1] = 0xAC;
    pattern[2] = 0x10;
    // Pattern break on the last row: the song ends there.
    const std::size_t cell = static_cast<std::size_t>((rows - 1) * 16 + 4);
    // For 4 rows the cell is 3 * 16 + 4 = 52, the second channel of row 3. Using the second
    // channel keeps the note in the first one intact even when rows is 1.
    pattern[cell + 2] = 0x0D;
    out.insert(out.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < kSampleBytes; ++i)
        out.push_back(static_cast<uint8_t>(i % 32 < 16 ? 100 : -100));
    return out;
}

// from counts frames, hence the doubling; the start index is then even, so i % 2 is the side.
// Widening to int lets -32768 count as 32768.
int Peak(const std::vector<int16_t>& frames, int side, std::size_t from) {
    int peak = 0;
    for (std::size_t i = 2 * from; i < frames.size(); ++i)
        if (side < 0 || static_cast<int>(i % 2) == side)
            peak = std::max(peak, std::abs(static_cast<int>(frames[i])));
    return peak;
}

TTempFolder::TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zumvo-sound-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X's in place, so pattern holds the real name
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempFolder::~TTempFolder() {
    // With an error code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

std::string WritePack(const std::string& path,
                      const std::vector<std::pair<std::string, TBytes>>& entries) {
    TZPackageWriter writer;
    writer.SetCompressionLevel(1);
    for (const auto& [name, bytes] : entries) writer.Add(name, bytes);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writer.Save(path);
    return path;
}

void TSoundTest::SetUp() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A test may have set an older version, which InitSound would refuse.
    SoundLibSetVersion(kSoundLibVersion);
    SoundLibSetManualMixing(true);
    InitSound(nullptr, false);
    ASSERT_TRUE(SoundInitialised());
}

void TSoundTest::TearDown() {
    // Removed first, so that closing reports no calls to a test's observer.
    SoundLibSetCallObserver({});
    CloseSound();
    SoundLibSetManualMixing(false);
}

std::vector<int16_t> TSoundTest::Mix(std::size_t frames) {
    std::vector<int16_t> out(frames * 2);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(SoundLibMix(out.data(), frames), frames);
    return out;
}

}  // namespace kep::test
