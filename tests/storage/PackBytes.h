#pragma once
// Packs built byte by byte, and the cipher computed straight from its definition, so the
// reader is checked against the format itself rather than against our writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace kep::test {

using TBytes = std::vector<uint8_t>;

inline TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

// The register step as defined: the quotient truncated toward zero, bit 63 set for odd.
inline int64_t ReferenceStep(int64_t x) {
    const int64_t q = x / 2;
    if (x % 2 != 0) return static_cast<int64_t>(static_cast<uint64_t>(q) | (uint64_t{1} << 63));
    return q;
}

// Key bytes for file positions 0..length-1, walking the registers block by block.
inline TBytes ReferenceKeystream(int64_t programKey, int64_t fileKey, std::size_t length) {
    TBytes key(length);
    int64_t q = fileKey, r = programKey;
    for (std::size_t block = 0; block * 8 < length; ++block) {
        const auto k = static_cast<uint64_t>(q ^ r);
        for (std::size_t i = 0; i < 8 && block * 8 + i < length; ++i)
            key[block * 8 + i] = static_cast<uint8_t>(k >> (8 * i));
        q = ReferenceStep(q);
        r = ReferenceStep(ReferenceStep(r));
    }
    return key;
}

// Enciphers (or deciphers) whole-file bytes in place from block startBlock on.
inline void ReferenceCipher(TBytes& file, int64_t programKey, int64_t fileKey,
                            std::size_t startBlock) {
    const TBytes key = ReferenceKeystream(programKey, fileKey, file.size());
    for (std::size_t p = startBlock * 8; p < file.size(); ++p) file[p] ^= key[p];
}

inline void PutLE(TBytes& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline TBytes ZlibStream(const TBytes& content, int level = 6) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    TBytes out(size);
    EXPECT_EQ(
        compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), level),
        Z_OK);
    out.resize(size);
    return out;
}

// Deflate data without zlib header or trailer.
inline TBytes RawDeflate(const TBytes& content) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    TBytes out(deflateBound(&s, static_cast<uLong>(content.size())));
    s.next_in = const_cast<Bytef*>(content.data());
    s.avail_in = static_cast<uInt>(content.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// A zlib stream written by hand: header 78 01, one final stored block, Adler-32.
inline TBytes StoredZlibStream(const TBytes& content) {
    TBytes out = {0x78, 0x01, 0x01};
    const auto len = static_cast<uint16_t>(content.size());
    PutLE(out, len, 2);
    PutLE(out, static_cast<uint16_t>(~len), 2);
    out.insert(out.end(), content.begin(), content.end());
    uint32_t a = 1, b = 0;
    for (uint8_t c : content) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = (b << 16) | a;
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(adler >> (8 * i)));
    return out;
}

struct TRawEntry {
    TRawEntry(std::string name, TBytes data, std::optional<int64_t> storedSize = {},
              std::optional<uint8_t> nameLength = {}, uint64_t reserved = 0)
        : Name(std::move(name)),
          Data(std::move(data)),
          StoredSize(storedSize),
          NameLength(nameLength),
          Reserved(reserved) {}

    std::string Name;  // Windows-1252 bytes
    TBytes Data;  // stored as is
    std::optional<int64_t> StoredSize;  // default: Data.size()
    std::optional<uint8_t> NameLength;  // default: Name.size()
    uint64_t Reserved = 0;
};

struct TRawPack {
    uint16_t Version = 512;
    uint8_t Enciphered = 0;
    int64_t FileKey = 0;
    int64_t ProgramKey = 0;  // used to encipher when Enciphered != 0
    std::optional<int32_t> Count;  // default: the number of entries
    std::vector<TRawEntry> Entries;
    uint8_t Padding = 0;  // value of the five ignored header bytes

    TBytes Build() const {
        TBytes out;
        PutLE(out, Version, 2);
        out.push_back(Enciphered);
        for (int i = 0; i < 5; ++i) out.push_back(Padding);
        PutLE(out, static_cast<uint64_t>(FileKey), 8);
        PutLE(out, static_cast<uint32_t>(Count.value_or(static_cast<int32_t>(Entries.size()))), 4);
        for (const TRawEntry& e : Entries) {
            PutLE(out,
                  static_cast<uint64_t>(e.StoredSize.value_or(static_cast<int64_t>(e.Data.size()))),
                  8);
            PutLE(out, e.Reserved, 8);
            out.push_back(e.NameLength.value_or(static_cast<uint8_t>(e.Name.size())));
            std::string slot = e.Name;
            slot.resize(32, '\0');
            out.insert(out.end(), slot.begin(), slot.begin() + 32);
            out.insert(out.end(), e.Data.begin(), e.Data.end());
        }
        if (Enciphered != 0) ReferenceCipher(out, ProgramKey, FileKey, 2);
        return out;
    }
};

// A fresh temporary folder per test.
class TTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zumvo-packs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }

    std::string PathOf(const std::string& name) const { return (FDir / name).string(); }

    std::string Put(const std::string& name, const TBytes& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TBytes Get(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path FDir;
};

}  // namespace kep::test
