// Extracting an 8 MiB entry from a pack, plain and enciphered, opened on demand and in
// memory, beside zlib's own uncompress of the same compressed bytes from memory. All report
// bytes of content per second, so the ratio to BM_ZlibUncompress reads directly (and to
// BM_ZlibInflateRaw, which like the reader skips the Adler-32 check).
//
// Two kinds of content: 0 is text-like (compresses about 3:1, as bitmaps and texts do),
// 1 is noisy 16-bit audio (barely compresses, as sound files do).
#include "storage/uCryptedFileStream.h"
#include "storage/uZPackage.h"
#include "storage/uZPackageWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kEntrySize = 8 << 20;

std::vector<uint8_t> MakeContent(int kind) {
    std::vector<uint8_t> out;
    out.reserve(kEntrySize);
    uint32_t x = 12345;
    const auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    if (kind == 0) {
        static const char* const kWords[] = {
            "caption ", "round ", "winner ", "lobby ", "token ", "vote ",  "picture ",
            "players ", "chat ",  "room ",   "the ",   "a ",     "funny ", "wins!\r\n"};
        while (out.size() < kEntrySize) {
            const char* word = kWords[(next() >> 16) % 14];
            while (*word && out.size() < kEntrySize) out.push_back(static_cast<uint8_t>(*word++));
        }
    } else {
        for (std::size_t i = 0; out.size() < kEntrySize; ++i) {
            const double tone = 9000.0 * std::sin(static_cast<double>(i) * 0.031);
            const auto sample =
                static_cast<int16_t>(tone + static_cast<int>((next() >> 20) % 2048));
            out.push_back(static_cast<uint8_t>(sample));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        }
    }
    return out;
}

struct TFixture {
    std::filesystem::path Dir;
    std::vector<uint8_t> Content[2];
    std::vector<uint8_t> Compressed[2];
    std::string Plain[2], Enciphered[2];

    TFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-packs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        Dir = pattern;
        for (int kind = 0; kind < 2; ++kind) {
            Content[kind] = MakeContent(kind);
            uLongf size = compressBound(kEntrySize);
            Compressed[kind].resize(size);
            compress2(Compressed[kind].data(), &size, Content[kind].data(), kEntrySize, 6);
            Compressed[kind].resize(size);
            for (const bool encipher : {false, true}) {
                kep::TZPackageWriter writer;
                writer.SetEnciphered(encipher);
                writer.SetProgramKey(kep::kSkinKey);
                writer.Add("track.wav", Content[kind]);
                const std::string path =
                    (Dir / ((encipher ? "enciphered" : "plain") + std::to_string(kind) + ".dat"))
                        .string();
                writer.Save(path);
                (encipher ? Enciphered : Plain)[kind] = path;
            }
        }
    }
    ~TFixture() {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void SetThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kEntrySize));
}

void BM_ZlibUncompress(benchmark::State& state) {
    const auto& compressed = Fixture().Compressed[state.range(0)];
    std::vector<uint8_t> out(kEntrySize);
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, compressed.data(), compressed.size()) != Z_OK ||
            size != kEntrySize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] =
        static_cast<double>(kEntrySize) / static_cast<double>(compressed.size());
    SetThroughput(state);
}

// zlib's inflate without header or Adler-32 check, as the pack reader does it, into a
// buffer of the right size: the ceiling for extraction.
void BM_ZlibInflateRaw(benchmark::State& state) {
    const auto& compressed = Fixture().Compressed[state.range(0)];
    std::vector<uint8_t> out(kEntrySize);
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = const_cast<Bytef*>(compressed.data() + 2);
        s.avail_in = static_cast<uInt>(compressed.size() - 2);
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END || s.total_out != kEntrySize)
            state.SkipWithError("inflate failed");
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// range(0): content kind; range(1): enciphered; range(2): on demand.
void BM_Extract(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    kep::TZPackage pack;
    pack.SetKey(kep::kSkinKey);
    pack.Open(state.range(1) ? Fixture().Enciphered[kind] : Fixture().Plain[kind],
              state.range(2) != 0);
    kep::TMemoryStream stream;  // emptied before each extraction, as the callers do
    for (auto _ : state) {
        stream.Clear();
        if (!pack.Extract("track.wav", stream) || stream.Size() != kEntrySize)
            state.SkipWithError("extract failed");
        benchmark::DoNotOptimize(stream.Memory());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

// The keystream alone over 8 MiB in memory: what enciphering adds per byte read.
void BM_Decipher(benchmark::State& state) {
    kep::TCryptedFileStream stream(Fixture().Plain[0], kep::TFileMode::OpenRead);
    stream.SetStoredKey(kep::kSkinKey, 0x0123456789ABCDEF);
    std::vector<uint8_t> bytes = Fixture().Content[0];
    for (auto _ : state) {
        stream.Cipher(bytes.data(), bytes.size(), 69);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->ArgName("kind")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateRaw)->ArgName("kind")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extract)
    ->ArgNames({"kind", "enciphered", "ondemand"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
