/*
 * Checks the encrypting file stream against a reference cipher computed step by step from the
 * definition. Two 64-bit registers, started from the file key and the program key, are XORed to
 * give eight key bytes per block; the first steps once per block and the second twice. A key byte
 * thus depends only on the keys and the file position, so reads and writes in any order and of any
 * size must agree with one walk from the start. Most tests encipher random bytes with the
 * reference and read them back through the stream, or read a file of zeros to see the bare
 * keystream.
 */
#include "storage/uCryptedFileStream.h"

#include "PackBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace kep {
namespace {

using test::TBytes;

// Just bit 63 set: what an odd value gives when its quotient is zero, as with 1 and -1.
constexpr int64_t kMin = INT64_MIN;

// Lets the table give results as bit patterns. Literals above INT64_MAX are unsigned, and putting
// them into the int64_t fields directly would be a narrowing error.
int64_t Hex(uint64_t bits) { return static_cast<int64_t>(bits); }

TEST(StepRegister, HalvesTowardZeroAndSetsBit63ForOddValues) {
    // For 3 the quotient is 1, and being odd it gets bit 63 as well. For -3 the quotient -1
    // already has that bit, so nothing changes. -5 gives -2, where an arithmetic shift would give
    // -3.
    const struct {
        int64_t In, Out;
    } cases[] = {
        {1, kMin},
        {2, 1},
        {3, Hex(0x8000000000000001)},
        {0, 0},
        {-1, kMin},
        {-2, -1},
        {-3, -1},
        {-4, -2},
        {kMin, Hex(0xC000000000000000)},
        {INT64_MAX, Hex(0xBFFFFFFFFFFFFFFF)},  // a rotation for non-negative values
        {-5, -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepRegister(c.In), c.Out) << c.In;
        // The reference goes through the same table, because the tests below take its word for the
        // right keystream.
        EXPECT_EQ(test::ReferenceStep(c.In), c.Out) << c.In;
    }
}

TEST(StepRegister, AdvanceEqualsSteppingOneByOne) {
    std::mt19937_64 random(7);
    std::vector<int64_t> seeds = {0, 1, 2, 3, -1, -2, -3, kMin, INT64_MAX, kMin + 1, 1LL << 62};
    for (int i = 0; i < 200; ++i) seeds.push_back(static_cast<int64_t>(random()));
    for (const int64_t seed : seeds) {
        // At the top of each round x is the seed stepped n times; comparing before stepping covers
        // n = 0 too.
        int64_t x = seed;
        for (uint64_t n = 0; n <= 400; ++n) {
            ASSERT_EQ(AdvanceRegister(seed, n), x) << "seed " << seed << " n " << n;
            x = StepRegister(x);
        }
        // Far jumps agree with jumps made in parts.
        const uint64_t far = 1'000'000'000'007ULL;
        EXPECT_EQ(AdvanceRegister(seed, far),
                  AdvanceRegister(AdvanceRegister(seed, 333), far - 333));
        // Every register settles into a cycle. 0 stays 0; any other value reaches -1, steps to
        // INT64_MIN, and halves back to -1 in 63 steps, which makes a period of 64. Once settled,
        // 64 more steps change nothing.
        EXPECT_EQ(AdvanceRegister(seed, far), AdvanceRegister(seed, far + 64));
    }
}

class CryptedFileStream : public test::TTempDir {
protected:
    // A file of plain bytes, and the same file as the reference cipher leaves it.
    void Prepare(std::size_t size, int64_t programKey, int64_t fileKey, std::size_t startBlock) {
        // A fixed seed gives the same bytes in every run, so a failure can be repeated.
        std::mt19937 random(11);
        FPlain.resize(size);
        for (auto& b : FPlain) b = static_cast<uint8_t>(random());
        FCipher = FPlain;
        test::ReferenceCipher(FCipher, programKey, fileKey, startBlock);
        FPath = Put("stream.bin", FCipher);
    }

    TBytes ReadAt(TCryptedFileStream& s, int64_t position, std::size_t count) {
        TBytes out(count);
        s.SetPosition(position);
        // Cut to what Read delivered, so a short read shows up as a difference in length.
        out.resize(s.Read(out.data(), count));
        return out;
    }

    TBytes FPlain, FCipher;
    std::string FPath;
};

TEST_F(CryptedFileStream, KeystreamMatchesTheRegistersForEveryKindOfKey) {
    const struct {
        int64_t Program, File;
    } keys[] = {
        {0, 0},
        {0, 0x0123456789ABCDEF},  // the first register alone
        {0x0F1E2D3C4B5A6978, 0x1122334455667788},
        {-12345, -987654321},
        {kMin, -1},
        {0x3A71C5E2904BD86F, 42},
    };
    for (const auto& k : keys) {
        // XOR with zero leaves the key byte itself, so reading this file yields the keystream.
        Put("zeros.bin", TBytes(2000, 0));
        TCryptedFileStream s(PathOf("zeros.bin"), TFileMode::OpenRead);
        s.SetStoredKey(k.Program, k.File);
        EXPECT_EQ(ReadAt(s, 0, 2000), test::ReferenceKeystream(k.Program, k.File, 2000))
            << k.Program << " " << k.File;
    }
}

TEST_F(CryptedFileStream, WithAZeroProgramKeyEachKeyBlockIsTheFirstRegister) {
    Put("zeros.bin", TBytes(64, 0));
    TCryptedFileStream s(PathOf("zeros.bin"), TFileMode::OpenRead);
    // A program key of 0 keeps the second register at 0 for good. The blocks are then the first
    // register alone: 6, then 3, then 1 with bit 63 set, and so on.
    s.SetStoredKey(0, 6);
    const TBytes key = ReadAt(s, 0, 64);
    int64_t q = 6;
    for (std::size_t block = 0; block < 8; ++block) {
        uint64_t value = 0;
        // Key bytes are stored lowest first, so the value is put together from byte 7 down.
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | key[block * 8 + static_cast<std::size_t>(i)];
        EXPECT_EQ(static_cast<int64_t>(value), q) << "block " << block;
        q = StepRegister(q);
    }
}

TEST_F(CryptedFileStream, PartialReadsInAnyOrderGiveThePlainBytes) {
    Prepare(1500, 0x5DEECE66D, -77, 0);
    TCryptedFileStream s(FPath, TFileMode::OpenRead);
    s.SetStoredKey(0x5DEECE66D, -77);

    // Three bytes at 13 are bytes 5 to 7 of the sixteen at 8.
    const TBytes sixteen = ReadAt(s, 8, 16);
    EXPECT_EQ(ReadAt(s, 13, 3), TBytes(sixteen.begin() + 5, sixteen.begin() + 8));

    // The reads jump back and forth, cross a block edge (two bytes at 7), start and end inside
    // blocks, ask for nothing, and run up to the last byte.
    const struct {
        int64_t Position;
        std::size_t Count;
    } reads[] = {{0, 1},    {7, 2},    {1490, 10}, {3, 4},   {8, 8},    {9, 0},
                 {1000, 5}, {999, 17}, {1, 1499},  {64, 64}, {1495, 5}, {511, 514}};
    for (const auto& r : reads)
        EXPECT_EQ(ReadAt(s, r.Position, r.Count),
                  TBytes(FPlain.begin() + r.Position,
                         FPlain.begin() + r.Position + static_cast<int64_t>(r.Count)))
            << r.Position << "+" << r.Count;

    // Pieces read one after the other, as a reader walking the file does.
    std::mt19937 random(3);
    s.SetPosition(0);
    TBytes walked;
    while (walked.size() < FPlain.size()) {
        // Lengths of 1 to 40 bytes let a piece end inside a block, so the next one has to go on
        // from the middle of it.
        TBytes piece(1 + random() % 40);
        piece.resize(s.Read(piece.data(), piece.size()));
        walked.insert(walked.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(walked, FPlain);
}

TEST_F(CryptedFileStream, LongReadsInPiecesMatchTheRegisters) {
    // Long enough for the registers to settle, so the repeating part of the keystream is
    // taken, from the start of a read and in the middle of one.
    for (const int64_t programKey : {int64_t{0}, int64_t{0x7FFFFFFFFFFFFFFF}, int64_t{-6}}) {
        Prepare(20'000, programKey, 0x2468ACE013579BDF, 0);
        TCryptedFileStream s(FPath, TFileMode::OpenRead);
        s.SetStoredKey(programKey, 0x2468ACE013579BDF);
        TBytes walked;
        // The pieces add up to 20000. The first ends three bytes into a block, and the one-byte
        // piece moves the next start by one more.
        for (const std::size_t piece : {5003u, 1u, 700u, 7000u, 7296u}) {
            const TBytes part = ReadAt(s, static_cast<int64_t>(walked.size()), piece);
            walked.insert(walked.end(), part.begin(), part.end());
        }
        EXPECT_EQ(walked, FPlain) << programKey;
        EXPECT_EQ(ReadAt(s, 12'345, 4321),
                  TBytes(FPlain.begin() + 12'345, FPlain.begin() + 12'345 + 4321));
        EXPECT_EQ(ReadAt(s, 3, 19'997), TBytes(FPlain.begin() + 3, FPlain.end()));
    }
}

TEST_F(CryptedFileStream, BlocksBelowStartBlockPassUnchangedWhileTheRegistersAdvance) {
    for (const std::size_t start : {std::size_t{2}, std::size_t{5}}) {
        // Start blocks 2 and 5 leave the first 16 and 40 bytes plain. The first enciphered block
        // uses the key block of its own position, not the first one of the keystream.
        Prepare(200, 99, 1234567, start);
        TCryptedFileStream s(FPath, TFileMode::OpenRead);
        s.SetStartBlock(static_cast<int64_t>(start));
        s.SetStoredKey(99, 1234567);
        EXPECT_EQ(ReadAt(s, 0, 200), FPlain) << start;
        // Bytes 3 to 42 take in the edge at 40 when the start block is 5, so one read has both
        // plain and enciphered bytes.
        EXPECT_EQ(ReadAt(s, 3, 40), TBytes(FPlain.begin() + 3, FPlain.begin() + 43)) << start;
    }
    // A header read with StartBlock 2 is the same whatever the keys.
    Prepare(16, 0, 0, 0);
    for (const int64_t key : {int64_t{0}, int64_t{1}, int64_t{-1}, kMin}) {
        TCryptedFileStream s(FPath, TFileMode::OpenRead);
        s.SetStartBlock(2);
        s.SetStoredKey(key, ~key);
        EXPECT_EQ(ReadAt(s, 0, 16), FPlain);
    }
}

TEST_F(CryptedFileStream, WritesInAnyOrderReadBackAndLeaveTheEncipheredImage) {
    std::mt19937 random(5);
    TBytes plain(900);
    for (auto& b : plain) b = static_cast<uint8_t>(random());
    const std::string path = PathOf("written.bin");
    {
        TCryptedFileStream s(path, TFileMode::Create);
        s.SetStoredKey(-31337, 0x7EDCBA9876543210);
        // Pieces out of order, the last past the current end.
        const struct {
            std::size_t Position, Count;
        } writes[] = {{500, 400}, {0, 13}, {13, 487}, {250, 9}};
        // The first piece goes to position 500 of an empty file, the next two fill bytes 0 to 499,
        // and the last rewrites bytes 250 to 258 with the same content.
        for (const auto& w : writes) {
            s.SetPosition(static_cast<int64_t>(w.Position));
            EXPECT_EQ(s.Write(plain.data() + w.Position, w.Count), w.Count);
        }
        EXPECT_EQ(s.Size(), 900);
        EXPECT_EQ(ReadAt(s, 0, 900), plain);
        EXPECT_EQ(ReadAt(s, 251, 3), TBytes(plain.begin() + 251, plain.begin() + 254));
    }
    TBytes image = plain;
    test::ReferenceCipher(image, -31337, 0x7EDCBA9876543210, 0);
    // The stream went out of scope above, so the file is closed and complete when it is read here.
    EXPECT_EQ(Get(path), image);

    // The same bytes deciphered twice come back enciphered.
    TCryptedFileStream again(path, TFileMode::OpenRead);
    again.SetStoredKey(-31337, 0x7EDCBA9876543210);
    TBytes twice = ReadAt(again, 0, 900);
    again.Cipher(twice.data(), twice.size(), 0);
    EXPECT_EQ(twice, image);
}

TEST_F(CryptedFileStream, AReadAtTheEndDeliversWhatThereIs) {
    Prepare(20, 1, 2, 0);
    TCryptedFileStream s(FPath, TFileMode::OpenRead);
    s.SetStoredKey(1, 2);
    uint8_t buffer[64];
    s.SetPosition(15);
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 5u);
    // The position moves by the bytes delivered, not by the 64 asked for.
    EXPECT_EQ(s.Position(), 20);
    EXPECT_TRUE(std::equal(buffer, buffer + 5, FPlain.begin() + 15));
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 0u);
    // Going past the end is allowed and simply reads nothing; only a negative position is an
    // error.
    s.SetPosition(1 << 20);
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 0u);
    EXPECT_THROW(s.SetPosition(-1), EFileStreamError);
    EXPECT_EQ(s.Seek(-4, TSeekOrigin::End), 16);
    EXPECT_EQ(s.Seek(2, TSeekOrigin::Current), 18);
}

TEST_F(CryptedFileStream, FarPositionsNeedNoWalkYetGiveTheSameBytes) {
    // The file stays empty, since Cipher works on the caller's buffer and the position passed to
    // it.
    Put("any.bin", {});
    const std::size_t far = 1 << 20;
    const TBytes key = test::ReferenceKeystream(-5, 0x0BADF00D, far + 40);
    // The second position lies three bytes into a block, so the jump has to land inside a block as
    // well as on its edge.
    for (const int64_t at : {int64_t{far}, int64_t{far + 3}}) {
        TCryptedFileStream s(PathOf("any.bin"), TFileMode::OpenRead);
        s.SetStoredKey(-5, 0x0BADF00D);
        TBytes bytes(30, 0);
        s.Cipher(bytes.data(), bytes.size(), at);
        EXPECT_EQ(bytes, TBytes(key.begin() + at, key.begin() + at + 30));
        // Then back to the start: the cached state must not be used backwards.
        TBytes start(10, 0);
        s.Cipher(start.data(), start.size(), 0);
        EXPECT_EQ(start, TBytes(key.begin(), key.begin() + 10));
    }
}

TEST_F(CryptedFileStream, AFileKeyOfMinusOneAsksForARandomKey) {
    Put("zeros.bin", TBytes(64, 0));
    TCryptedFileStream a(PathOf("zeros.bin"), TFileMode::OpenRead);
    TCryptedFileStream b(PathOf("zeros.bin"), TFileMode::OpenRead);
    a.SetKey(7, -1);
    b.SetKey(7, -1);
    EXPECT_TRUE(a.Enciphered());
    EXPECT_NE(a.FileKey(), -1);
    // Both streams were given the same arguments, so only a key drawn for each can make them
    // differ.
    EXPECT_NE(a.FileKey(), b.FileKey());
    EXPECT_EQ(a.ProgramKey(), 7);
    // FileKey returns the key that was drawn, and that key gives the keystream in use. Whoever
    // reads the file later needs it.
    EXPECT_EQ(ReadAt(a, 0, 64), test::ReferenceKeystream(7, a.FileKey(), 64));

    // Any other key, and -1 given as a stored key, are used as they are.
    a.SetKey(7, -2);
    EXPECT_EQ(a.FileKey(), -2);
    // A key read from a file may happen to be -1. Replacing it with a random one would make the
    // file unreadable.
    a.SetStoredKey(7, -1);
    EXPECT_EQ(a.FileKey(), -1);
    EXPECT_EQ(ReadAt(a, 0, 64), test::ReferenceKeystream(7, -1, 64));
}

TEST_F(CryptedFileStream, WithoutKeysBytesPassStraight) {
    Prepare(50, 0, 0, 0);
    TCryptedFileStream s(FPath, TFileMode::OpenReadWrite);
    EXPECT_FALSE(s.Enciphered());
    EXPECT_EQ(s.StartBlock(), 0);
    // No key was set, so the bytes come back exactly as they lie in the file.
    EXPECT_EQ(ReadAt(s, 0, 50), FCipher);
}

TEST_F(CryptedFileStream, AFileThatCannotBeOpenedNamesItselfAndTheReason) {
    const std::string missing = PathOf("missing.dat");
    try {
        TCryptedFileStream s(missing, TFileMode::OpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFileStreamError& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    // On Linux a plain open for reading succeeds on a folder, so this case is not covered by the
    // missing file above.
    EXPECT_THROW(TCryptedFileStream(FDir.string(), TFileMode::OpenRead), EFileStreamError);
}

}  // namespace
}  // namespace kep
