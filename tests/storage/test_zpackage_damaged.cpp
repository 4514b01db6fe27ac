// Damaged and hostile packs: each gives a clear error naming the pack, and nothing is read
// past the file or allocated beyond it.
#include "storage/uZPackage.h"

#include "PackBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kep {
namespace {

using test::Bytes;
using test::TBytes;
using test::TRawEntry;
using test::TRawPack;

// Fixture for packs built as raw bytes, so that a test can set a count, size or name length that
// disagrees with the data. Each entry's data directly follows its record, so the reader needs the
// size of one entry to find the record of the next.
class DamagedPack : public test::TTempDir {
protected:
    TRawPack TwoEntries() const {
        TRawPack raw;
        raw.Entries.push_back({"one.wav", test::ZlibStream(TBytes(3000, 'a'))});
        raw.Entries.push_back({"two.wav", test::ZlibStream(Bytes("second"))});
        return raw;
    }

    // Open must fail in the given mode with a message holding the pack's name and what.
    void ExpectOpenError(const TBytes& bytes, bool onDemand, const std::string& what) {
        const std::string path = Put("bad.dat", bytes);
        TZPackage pack;
        try {
            pack.Open(path, onDemand);
            // FAIL returns from this helper and skips the entry count check below, but the calling
            // test goes on. An exception of another type is not caught here and fails the test
            // through the framework.
            FAIL() << "opened; expected: " << what;
        } catch (const EZPackageError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match just at the start, so this asks
            // whether the message begins with the prefix. The reason is looked up separately
            // because it may stand anywhere after it.
            EXPECT_EQ(message.rfind("[E] error loading pack \"" + path + "\", ", 0), 0u) << message;
            EXPECT_NE(message.find(what), std::string::npos) << message;
        }
        // A failed Open must not keep the entries it had read before it met the damage.
        EXPECT_EQ(pack.EntryCount(), 0u);
    }

    // On demand, entry data is read at extraction; in memory, it is read by Open. Damage to the
    // header, the count or a record must give the same error either way.
    void ExpectOpenErrorBothModes(const TBytes& bytes, const std::string& what) {
        ExpectOpenError(bytes, true, what);
        ExpectOpenError(bytes, false, what);
    }

    // Extract must fail with the entry and pack named, and leave the destination as it was.
    void ExpectExtractError(const TZPackage& pack, const std::string& name,
                            const std::string& what) {
        // The stream starts with 6 bytes and its position at 6, so output written before the
        // error, a truncation or a moved position would all show in the two checks at the end.
        TMemoryStream stream;
        stream.Write(Bytes("before"));
        try {
            pack.Extract(name, stream);
            FAIL() << "extracted; expected: " << what;
        } catch (const EZPackageError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("[E] error extracting \"" + name + "\" from pack \"" +
                                        pack.FileName() + "\", ",
                                    0),
                      0u)
                << message;
            EXPECT_NE(message.find(what), std::string::npos) << message;
        }
        EXPECT_EQ(TBytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes("before"));
        EXPECT_EQ(stream.Position(), 6u);
    }
};

TEST_F(DamagedPack, ACutHeaderCountOrRecordIsAReadError) {
    const TBytes whole = TwoEntries().Build();
    // The header takes bytes 0 to 15 and the entry count bytes 16 to 19, so these two loops try
    // each possible cut before the first record, the empty file included.
    for (std::size_t size = 0; size < 16; ++size)
        ExpectOpenErrorBothModes(TBytes(whole.begin(), whole.begin() + size),
                                 "the file ends inside the header");
    for (std::size_t size = 16; size < 20; ++size)
        ExpectOpenErrorBothModes(TBytes(whole.begin(), whole.begin() + size),
                                 "the file ends inside the entry count");
    // A count that more records would fit, but the file ends inside the second record.
    TRawPack raw = TwoEntries();
    raw.Entries.pop_back();
    raw.Count = 2;
    TBytes cut = raw.Build();
    // The 30 zero bytes, together with the data of entry 0, leave enough room to pass the check of
    // the count, but they are too few for a whole second record. The error therefore comes from
    // reading the record, not from the count.
    cut.resize(cut.size() + 30, 0);
    ExpectOpenErrorBothModes(cut, "the file ends inside the record of entry 1");
}

TEST_F(DamagedPack, CountsThatLieAreRefusedBeforeAnythingIsAllocated) {
    // The count is compared with the file's size, so even 3, one more than is stored, is refused.
    // 0x7FFFFFFF is the largest count a signed 32-bit field can hold.
    for (const int32_t count : {3, 1000, 0x7FFFFFFF}) {
        TRawPack raw = TwoEntries();
        raw.Count = count;
        ExpectOpenErrorBothModes(raw.Build(), "is more than the file can hold");
    }
    TRawPack raw = TwoEntries();
    raw.Count = -1;
    ExpectOpenErrorBothModes(raw.Build(), "entry count -1 is negative");
    raw.Count = INT32_MIN;
    ExpectOpenErrorBothModes(raw.Build(), "is negative");

    // Fewer entries claimed than stored: the rest is ignored.
    raw.Count = 1;
    TZPackage pack;
    pack.Open(Put("one.dat", raw.Build()), false);
    EXPECT_EQ(pack.EntryCount(), 1u);
}

TEST_F(DamagedPack, SizesPastTheEndOrOutOfRangeAreRefused) {
    // The first entry claims more than the rest of the file.
    TRawPack raw = TwoEntries();
    // The size of a first entry is checked in both modes, because the second record would have to
    // start after it.
    raw.Entries[0].StoredSize = 1 << 20;
    ExpectOpenErrorBothModes(raw.Build(),
                             "entry 0 (\"one.wav\") claims 1048576 bytes of data, "
                             "past the end of the file");

    raw = TwoEntries();
    raw.Entries[1].StoredSize = -5;
    ExpectOpenErrorBothModes(raw.Build(), "entry 1 (\"two.wav\") has a negative size");
    raw.Entries[1].StoredSize = INT64_MIN;
    ExpectOpenErrorBothModes(raw.Build(), "has a negative size");
    // 2147483648 is one more than the largest signed 32-bit value. It gets its own message, apart
    // from that for sizes that merely pass the end of the file.
    raw.Entries[1].StoredSize = int64_t{1} << 31;
    ExpectOpenErrorBothModes(raw.Build(), "too large for a pack");
    // Cut to 32 bits this value would be 6, a believable size, so the range check has to come
    // before any narrowing.
    raw.Entries[1].StoredSize = (int64_t{1} << 32) + 6;  // low 32 bits look right
    ExpectOpenErrorBothModes(raw.Build(), "too large for a pack");

    // In memory a cut last entry is refused at once.
    raw = TwoEntries();
    raw.Entries[1].StoredSize = 10'000;
    // In memory mode alone is tried here, since on demand nothing has to be read after the last
    // record until that entry is extracted.
    ExpectOpenError(raw.Build(), false, "entry 1 (\"two.wav\") claims 10000 bytes");
}

TEST_F(DamagedPack, OnDemandACutLastEntryFailsOnlyWhenExtracted) {
    TBytes bytes = TwoEntries().Build();
    // A zlib stream ends in a 4-byte checksum, so taking 10 bytes removes that and 6 bytes before
    // it.
    bytes.resize(bytes.size() - 10);  // into the deflate data of the last entry
    TZPackage pack;
    pack.Open(Put("cut.dat", bytes), true);
    ASSERT_EQ(pack.EntryCount(), 2u);
    TMemoryStream stream;
    EXPECT_TRUE(pack.Extract("one.wav", stream));
    EXPECT_EQ(stream.Size(), 3000u);
    ExpectExtractError(pack, "two.wav", "the file ends inside the entry's data");
}

TEST_F(DamagedPack, APackCutAfterOpeningFailsAtExtraction) {
    const std::string path = Put("music.dat", TwoEntries().Build());
    TZPackage pack;
    pack.Open(path, true);
    // At 75 bytes the file still holds the first record and just the start of its data. Open has
    // already succeeded, so the cut can be noticed only when the data is read.
    std::filesystem::resize_file(path, 75);
    ExpectExtractError(pack, "one.wav", "the file ends inside the entry's data");
    std::filesystem::remove(path);
    TMemoryStream stream;
    // An on-demand pack opens its file again for an extraction. A handle kept from Open would
    // still work on POSIX after the removal, and no error would come.
    EXPECT_THROW(pack.Extract("one.wav", stream), EFileStreamError);
    EXPECT_EQ(stream.Size(), 0u);
}

TEST_F(DamagedPack, NamesLongerThanTheirSlotAreRefused) {
    // 33 is the first length that does not fit the slot, and 255 is the largest that the length
    // byte can hold.
    for (const int length : {33, 200, 255}) {
        TRawPack raw = TwoEntries();
        raw.Entries[1].NameLength = static_cast<uint8_t>(length);
        ExpectOpenErrorBothModes(raw.Build(), "entry 1 has a name of " + std::to_string(length) +
                                                  " characters, more than 32");
    }
    // Bytes of the slot past the length are not part of the name.
    TRawPack raw = TwoEntries();
    // The explicit length of 15 keeps the zero byte and the text after it, where a plain literal
    // would end at the zero.
    raw.Entries[0].Name = std::string("one.wav\0garbage", 15);
    raw.Entries[0].NameLength = 7;
    TZPackage pack;
    pack.Open(Put("slot.dat", raw.Build()), true);
    EXPECT_EQ(pack.EntryName(0), "one.wav");
}

TEST_F(DamagedPack, DataThatWillNotInflateIsADecompressorError) {
    const TBytes text(20'000, 'q');
    TBytes cut = test::ZlibStream(TBytes(text));
    cut.resize(cut.size() / 2);
    TBytes dictionary = test::ZlibStream(Bytes("x"));
    dictionary[0] = 0x78;
    // The header's 16 bits must be a multiple of 31: 0x78BB is 30907, which is 31 times 997. With
    // that check passed, the dictionary bit 0x20 in 0xBB is what causes the refusal.
    dictionary[1] = 0xBB;  // FDICT set, check bits right
    TBytes emptyStored;

    TRawPack raw;
    raw.Entries.push_back({"cut.bin", cut});
    raw.Entries.push_back({"garbage.bin", Bytes("\x78\x9C this is not deflate data at all")});
    // 0x07 ends in the bits 111: the final-block flag, then type 3, which deflate reserves. The
    // bytes are no zlib header, so the expected message relies on their being read as bare deflate
    // data.
    raw.Entries.push_back({"badtype.bin", TBytes{0x07, 0x00}});  // block type 3
    raw.Entries.push_back({"empty.bin", emptyStored});
    raw.Entries.push_back({"dict.bin", dictionary});
    raw.Entries.push_back({"ok.bin", test::ZlibStream(Bytes("fine"))});
    const std::string path = Put("bad.dat", raw.Build());
    for (const bool onDemand : {true, false}) {
        TZPackage pack;
        // Open succeeds because counts, names and sizes all agree with the file; the contents are
        // first inflated by Extract.
        pack.Open(path, onDemand);
        ExpectExtractError(pack, "cut.bin", "the compressed data ends before its final block");
        ExpectExtractError(pack, "garbage.bin", "invalid");
        ExpectExtractError(pack, "badtype.bin", "invalid block type");
        ExpectExtractError(pack, "empty.bin", "ends before its final block");
        ExpectExtractError(pack, "dict.bin", "preset dictionary");
        TMemoryStream stream;
        EXPECT_TRUE(pack.Extract("ok.bin", stream));  // the pack stays usable
    }
}

TEST_F(DamagedPack, ContentPastTheLimitStopsTheInflation) {
    // 16 MiB of zeros in some 16 KiB: the kind of entry that would exhaust memory.
    const TBytes bomb = test::ZlibStream(TBytes(16 << 20, 0), 9);
    TRawPack raw;
    raw.Entries.push_back({"bomb.bin", bomb});
    raw.Entries.push_back({"limit.bin", test::ZlibStream(TBytes(4096, 'z'))});
    const std::string path = Put("bomb.dat", raw.Build());
    for (const bool onDemand : {true, false}) {
        TZPackage pack;
        pack.SetMaxExtractSize(4096);
        pack.Open(path, onDemand);
        ExpectExtractError(pack, "bomb.bin", "grows past the limit of 4096 bytes");
        TMemoryStream stream;
        ASSERT_TRUE(pack.Extract("limit.bin", stream));  // exactly the limit is fine
        EXPECT_EQ(stream.Size(), 4096u);
        // The limit is looked up at extraction, so changing it on an open pack takes effect at
        // once. One byte less now refuses the entry that just fitted.
        pack.SetMaxExtractSize(4095);
        ExpectExtractError(pack, "limit.bin", "grows past the limit of 4095 bytes");
    }
}

TEST_F(DamagedPack, AWrongProgramKeyFailsClearly) {
    TRawPack raw = TwoEntries();
    raw.Enciphered = 1;
    raw.FileKey = 0x55AA55AA55AA55AA;
    raw.ProgramKey = kSkinKey;
    const std::string path = Put("skin.dat", raw.Build());
    for (const bool onDemand : {true, false}) {
        TZPackage pack;
        // A key off by one stands for any wrong key. The exception's type is checked but not its
        // text, unlike in the other tests of Open.
        pack.SetKey(kSkinKey + 1);
        EXPECT_THROW(pack.Open(path, onDemand), EZPackageError);
        EXPECT_EQ(pack.EntryCount(), 0u);
    }
}

TEST_F(DamagedPack, AMissingFileIsTheFileSystemsError) {
    TZPackage pack;
    try {
        pack.Open(PathOf("nowhere.dat"), true);
        FAIL();
    } catch (const EFileStreamError& e) {
        // The system's error arrives as EFileStreamError with the file's name, so callers can tell
        // a missing pack from a damaged one.
        EXPECT_NE(std::string(e.what()).find("nowhere.dat"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
    }
}

}  // namespace
}  // namespace kep
