// The reader against packs built byte by byte here, never by our writer.
#include "storage/uZPackage.h"

#include "PackBytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace kep {
namespace {

using test::Bytes;
using test::TBytes;
using test::TRawEntry;
using test::TRawPack;

// Gives repeatable letters from 'a' to 'w'. As 7 and 23 share no factor, the pattern repeats every
// 23 bytes, and different seeds start at different letters: seed 1 begins with 'b', seed 2 with
// 'c'.
TBytes Content(std::size_t size, uint8_t seed) {
    TBytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * 7 + seed) % 23 + 'a');
    return out;
}

// Extracts into a fresh stream and also checks that the position ends up behind the last byte
// written. A missing name records a failure but doesn't stop the test; the result is then empty.
TBytes Extracted(const TZPackage& pack, std::string_view name) {
    TMemoryStream stream;
    EXPECT_TRUE(pack.Extract(name, stream)) << name;
    EXPECT_EQ(stream.Position(), stream.Size());
    return TBytes(stream.Bytes().begin(), stream.Bytes().end());
}

class ZPackage : public test::TTempDir {
protected:
    // Three entries of different kinds; the reserved and padding bytes are not zero, as the
    // reader must ignore them.
    TRawPack Sample() const {
        TRawPack pack;
        pack.Padding = 0xEE;
        pack.FileKey = 0x1111111111111111;  // meaningless while plain
        // The last value is the entry's reserved field. All bits are set so that a reader giving
        // it any meaning would go astray; the content is held in uncompressed deflate blocks.
        pack.Entries.push_back(
            {"panel_top_left.bmp", test::StoredZlibStream(FBitmap), {}, {}, 0xFFFFFFFFFFFFFFFF});
        pack.Entries.push_back({"bling1.mp3", test::ZlibStream(FSound), {}, {}, 0});
        // The content is empty but the entry still holds a zlib stream, so extraction must succeed
        // and write nothing, unlike a missing name.
        pack.Entries.push_back({"empty.txt", test::ZlibStream({}), {}, {}, 5});
        pack.Entries.push_back({"caf\xE9.mp3", test::ZlibStream(Bytes("crema")), {}, {}, 0});
        return pack;
    }

    // Shared by the plain and enciphered tests, so a pack must give the same names and content
    // whichever way it was stored or opened. The count is asserted first because the lookups by
    // index depend on it.
    void ExpectSample(const TZPackage& pack, bool onDemand) const {
        ASSERT_EQ(pack.EntryCount(), 4u);
        EXPECT_EQ(pack.EntryName(0), "panel_top_left.bmp");
        EXPECT_EQ(pack.EntryName(1), "bling1.mp3");
        EXPECT_EQ(pack.EntryName(2), "empty.txt");
        EXPECT_EQ(pack.EntryName(3), "caf\xC3\xA9.mp3");  // UTF-8 of the Windows-1252 name
        EXPECT_EQ(pack.OnDemand(), onDemand);
        // 512 is 0x0200.
        EXPECT_EQ(pack.Version(), 512);
        EXPECT_EQ(Extracted(pack, "panel_top_left.bmp"), FBitmap);
        EXPECT_EQ(Extracted(pack, "bling1.mp3"), FSound);
        EXPECT_EQ(Extracted(pack, "empty.txt"), TBytes{});
        EXPECT_EQ(Extracted(pack, "caf\xC3\xA9.mp3"), Bytes("crema"));
    }

    TBytes FBitmap = Content(300, 1);
    TBytes FSound = Content(5000, 2);
};

TEST_F(ZPackage, AHandBuiltPackReadsInBothModes) {
    const TRawPack raw = Sample();
    const std::string path = Put("sfx.dat", raw.Build());
    for (const bool onDemand : {true, false}) {
        TZPackage pack;
        pack.Open(path, onDemand);
        ExpectSample(pack, onDemand);
        EXPECT_EQ(pack.FileName(), path);
        EXPECT_FALSE(pack.Enciphered());
        EXPECT_EQ(pack.Entries()[0].Reserved, 0xFFFFFFFFFFFFFFFF);
        // The stored size counts the packed bytes, not the size of the content after extraction.
        EXPECT_EQ(pack.Entries()[1].StoredSize, static_cast<int64_t>(raw.Entries[1].Data.size()));

        // Offsets: file positions on demand, positions in the kept data otherwise.
        std::vector<int64_t> expected;
        // The file starts with 20 bytes of header, and 49 bytes of entry header stand before each
        // entry's data. The first data is therefore at 69 on demand and at 0 in the kept data. If
        // it is n bytes long, the second is at 118 + n and at n.
        int64_t position = 20, kept = 0;
        for (const TRawEntry& e : raw.Entries) {
            position += 49;
            expected.push_back(onDemand ? position : kept);
            position += static_cast<int64_t>(e.Data.size());
            kept += static_cast<int64_t>(e.Data.size());
        }
        EXPECT_EQ(pack.Offsets(), expected);
    }
}

// The file key travels in the pack and is reported after opening, while the program key must be
// supplied by the caller. File keys 0 and -1 are tried as well, since neither may be taken to mean
// that there is no cipher.
TEST_F(ZPackage, AnEncipheredPackReadsWithItsProgramKeyWhateverItsFileKey) {
    for (const int64_t fileKey :
         {int64_t{0x0123456789ABCDEF}, int64_t{-2}, int64_t{0}, int64_t{-1}}) {
        TRawPack raw = Sample();
        raw.Enciphered = 0x80;  // any value but 0
        raw.FileKey = fileKey;
        raw.ProgramKey = kSkinKey;
        const std::string path = Put("skin.dat", raw.Build());
        for (const bool onDemand : {true, false}) {
            TZPackage pack;
            pack.SetKey(kSkinKey);
            pack.Open(path, onDemand);
            EXPECT_TRUE(pack.Enciphered());
            EXPECT_EQ(pack.FileKey(), fileKey);
            ExpectSample(pack, onDemand);
        }
    }
    // No program key: the first register alone.
    TRawPack raw = Sample();
    raw.Enciphered = 1;
    raw.FileKey = 987654321;
    TZPackage pack;
    pack.Open(Put("music.dat", raw.Build()), true);
    ExpectSample(pack, true);
}

TEST_F(ZPackage, APlainPackReadsTheSameWhateverTheKeys) {
    for (const int64_t fileKey : {int64_t{0}, int64_t{-1}, int64_t{77}}) {
        TRawPack raw = Sample();
        raw.FileKey = fileKey;
        const std::string path = Put("plain.dat", raw.Build());
        // The flag in the pack decides whether anything is deciphered, so a program key that
        // happens to be set must not disturb a plain pack.
        for (const int64_t programKey : {int64_t{0}, kSkinKey}) {
            TZPackage pack;
            pack.SetKey(programKey);
            pack.Open(path, false);
            ExpectSample(pack, false);
        }
    }
}

// Stored names and wanted names are both trimmed, control characters included, and then compared
// with only A to Z folded. Each entry's content is its own stored name, so extraction shows which
// entry was really picked, even between "dup.bmp" and "DUP.BMP".
TEST_F(ZPackage, NamesMatchTrimmedAndWithoutAsciiCase) {
    TRawPack raw;
    for (const char* name : {"logo.bmp", "Music.MP3", "  spaced.wav\t", "caf\xC9.bmp", "dup.bmp",
                             "DUP.BMP", "abcdefghijklmnopqrstuvwxyz012345"})
        raw.Entries.push_back({name, test::ZlibStream(Bytes(name))});
    TZPackage pack;
    pack.Open(Put("names.dat", raw.Build()), true);

    // Wanted names are UTF-8 while the pack holds Windows-1252. The pair of 32 and 33 characters
    // shows that an overlong name is a miss and isn't cut down until it fits.
    const struct {
        const char* Wanted;
        std::optional<std::size_t> Index;
    } cases[] = {
        {"logo.bmp", 0},
        {" Logo.BMP ", 0},
        {"LOGO.BMP\r\n", 0},
        {"\x01logo.bmp\x7F", 0},
        {"music.mp3", 1},
        {"spaced.wav", 2},
        {"  SPACED.WAV  ", 2},
        {"caf\xC3\x89.bmp", 3},  // the same É
        {"CAF\xC3\x89.BMP", 3},
        {"caf\xC3\xA9.bmp", std::nullopt},  // é: only ASCII letters are folded
        {"Dup.bmp", 4},  // the first in directory order
        {"abcdefghijklmnopqrstuvwxyz012345", 6},
        {"abcdefghijklmnopqrstuvwxyz0123456", std::nullopt},  // 33 characters
        {"logo", std::nullopt},
        {"logo.bmp.x", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto match = pack.Find(c.Wanted);
        // Whether there is a match must agree with the table before either optional is read;
        // expected misses then skip the remaining checks.
        ASSERT_EQ(match.has_value(), c.Index.has_value()) << '"' << c.Wanted << '"';
        if (!match) continue;
        EXPECT_EQ(match->Index, *c.Index) << c.Wanted;
        EXPECT_EQ(match->Entry.Name, pack.EntryName(*c.Index));
        EXPECT_EQ(match->Offset, pack.Offsets()[*c.Index]);
        EXPECT_EQ(Extracted(pack, c.Wanted), Bytes(raw.Entries[*c.Index].Name)) << c.Wanted;
    }
    // Seven entries have indexes 0 to 6, so 7 is the first one out of range.
    EXPECT_THROW(pack.EntryName(7), Exception);
}

TEST_F(ZPackage, AMissingNameReturnsFalseAndLeavesTheDestination) {
    TZPackage pack;
    pack.Open(Put("sfx.dat", Sample().Build()), false);
    TMemoryStream stream;
    stream.Write(Bytes("keep"));
    // The position is set neither at the start nor at the end, so a rewind, a clear or a stray
    // write would each show up below.
    stream.SetPosition(1);
    EXPECT_FALSE(pack.Extract("missing.mp3", stream));
    EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes("keep"));
    EXPECT_EQ(stream.Position(), 1u);
}

// Extract neither clears nor shortens the destination. The second call replaces "cde" at positions
// 2 to 4 and leaves the bytes behind them, so callers reusing a stream must empty it themselves.
TEST_F(ZPackage, ContentIsWrittenAtTheDestinationsPosition) {
    TRawPack raw;
    raw.Entries.push_back({"a", test::ZlibStream(Bytes("XYZ"))});
    TZPackage pack;
    pack.Open(Put("a.dat", raw.Build()), true);

    TMemoryStream stream;
    stream.Write(Bytes("abcdef"));
    ASSERT_TRUE(pack.Extract("a", stream));  // at the end: appended
    EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes("abcdefXYZ"));
    EXPECT_EQ(stream.Position(), 9u);
    stream.SetPosition(2);
    ASSERT_TRUE(pack.Extract("a", stream));  // inside: overwritten
    EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes("abXYZfXYZ"));
    EXPECT_EQ(stream.Position(), 5u);
}

TEST_F(ZPackage, AWrongVersionNamesTheFileAndLeavesNoDirectory) {
    const std::string good = Put("good.dat", Sample().Build());
    // 0x0002 is the accepted 0x0200 with its two bytes swapped, so it also catches a version read
    // in the wrong byte order.
    for (const uint16_t version : {uint16_t{0x0201}, uint16_t{0}, uint16_t{0x0002}}) {
        TRawPack raw = Sample();
        raw.Version = version;
        const std::string path = Put("old.dat", raw.Build());
        for (const bool onDemand : {true, false}) {
            TZPackage pack;
            // A good pack is opened first so that there is a directory to lose: the failed opening
            // must drop the old entries, not leave them usable under the new file.
            pack.Open(good, onDemand);
            ASSERT_EQ(pack.EntryCount(), 4u);
            try {
                pack.Open(path, onDemand);
                // FAIL records the failure and returns without throwing, so the handler below only
                // sees what Open threw.
                FAIL() << "version " << version << " opened";
            } catch (const EZPackageError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "[E] error loading pack \"" + path + "\", incorrect version");
            }
            EXPECT_EQ(pack.EntryCount(), 0u);
            // After the failure the object can still be asked: lookups report a miss instead of
            // throwing.
            EXPECT_FALSE(pack.Find("bling1.mp3"));
            TMemoryStream stream;
            EXPECT_FALSE(pack.Extract("bling1.mp3", stream));
        }
    }
}

TEST_F(ZPackage, RawDeflateWrongAdlerAndTrailingBytesAllExtract) {
    const TBytes text = Content(4000, 9);
    TBytes badAdler = test::ZlibStream(text);
    // XOR with a non-zero value always changes the byte, so the checksum is certain to be wrong
    // while the deflate data stays whole.
    badAdler.back() ^= 0x5A;
    TBytes noTrailer = test::ZlibStream(text);
    // A zlib stream ends with a four-byte Adler-32 checksum; cutting it off leaves the header and
    // the complete deflate data.
    noTrailer.resize(noTrailer.size() - 4);
    TBytes trailing = test::ZlibStream(text);
    // These bytes belong to the entry's stored size but lie behind the end of the stream, so
    // decoding must stop where the stream ends, not where the data does.
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});

    TRawPack raw;
    // This entry has no zlib header or checksum at all, so the reader must recognise both forms.
    raw.Entries.push_back({"raw.bin", test::RawDeflate(text)});
    raw.Entries.push_back({"adler.bin", badAdler});
    raw.Entries.push_back({"short.bin", noTrailer});
    raw.Entries.push_back({"tail.bin", trailing});
    raw.Entries.push_back({"stored.bin", test::StoredZlibStream(Bytes("by hand"))});
    const std::string path = Put("deflate.dat", raw.Build());
    for (const bool onDemand : {true, false}) {
        TZPackage pack;
        pack.Open(path, onDemand);
        for (const char* name : {"raw.bin", "adler.bin", "short.bin", "tail.bin"})
            EXPECT_EQ(Extracted(pack, name), text) << name;
        EXPECT_EQ(Extracted(pack, "stored.bin"), Bytes("by hand"));
    }
}

// Changing the key doesn't require opening the pack again. The directory read with the first key
// remains, so the name is still found and the wrong key shows up as an error rather than as a
// return value of false.
TEST_F(ZPackage, TheKeyAtExtractionIsTheOneInForceThen) {
    TRawPack raw = Sample();
    raw.Enciphered = 1;
    raw.FileKey = 5;
    raw.ProgramKey = 1234;
    TZPackage pack;
    pack.SetKey(1234);
    pack.Open(Put("k.dat", raw.Build()), true);
    EXPECT_EQ(Extracted(pack, "bling1.mp3"), FSound);
    pack.SetKey(4321);
    TMemoryStream stream;
    EXPECT_THROW(pack.Extract("bling1.mp3", stream), EZPackageError);
    // The failure must leave nothing half written in the destination.
    EXPECT_EQ(stream.Size(), 0u);
}

TEST_F(ZPackage, OpeningAgainReplacesTheDirectory) {
    TRawPack other;
    other.Entries.push_back({"only.txt", test::ZlibStream(Bytes("1"))});
    const std::string first = Put("first.dat", Sample().Build());
    const std::string second = Put("second.dat", other.Build());
    TZPackage pack;
    pack.Open(first, false);
    // The mode changes along with the file, so neither entries nor kept data of the first pack may
    // carry over.
    pack.Open(second, true);
    EXPECT_EQ(pack.FileName(), second);
    ASSERT_EQ(pack.EntryCount(), 1u);
    EXPECT_EQ(Extracted(pack, "only.txt"), Bytes("1"));
    EXPECT_FALSE(pack.Find("bling1.mp3"));
    pack.Clear();
    EXPECT_EQ(pack.EntryCount(), 0u);

    // A pack with no entries is valid: it opens without an error and has an empty directory.
    TRawPack none;
    pack.Open(Put("none.dat", none.Build()), false);
    EXPECT_EQ(pack.EntryCount(), 0u);
}

}  // namespace
}  // namespace kep
