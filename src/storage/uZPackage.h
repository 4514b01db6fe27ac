#pragma once
// The resource pack reader. A pack is a 16-byte header that is never enciphered, then a
// body (enciphered as a whole when the header says so): a signed 32-bit entry count and
// the entries, each a 49-byte record followed by its data, one zlib stream. All integers
// little-endian. Packs are read either on demand (only the directory stays in memory) or
// in memory (the data of all entries is kept, deciphered).
#include "storage/uCryptedFileStream.h"
#include "storage/uZPackage_memorystream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

// A pack that is damaged, of the wrong version, or whose entry will not decompress.
class EZPackageError : public Exception {
public:
    using Exception::Exception;
};

constexpr uint16_t kPackVersion = 512;
constexpr std::size_t kPackHeaderSize = 16;
constexpr std::size_t kPackCountSize = 4;
constexpr std::size_t kPackEntrySize = 49;
constexpr std::size_t kPackNameMax = 32;  // Windows-1252 characters
// Entries are read with 32-bit sizes: a stored size must stay below this.
constexpr int64_t kPackStoredSizeLimit = int64_t{1} << 31;
// The program key of the skin packs; the client and zumvo-pack share it.
constexpr int64_t kSkinKey = 0x3A71C5E2904BD86F;

struct TPackEntry {
    int64_t StoredSize = 0;  // data bytes after the record
    uint64_t Reserved = 0;  // ignored
    std::string Name;  // as stored, in UTF-8 (untrimmed)
};

struct TPackMatch {
    std::size_t Index = 0;
    TPackEntry Entry;
    int64_t Offset = 0;  // of the data, in the file (on demand) or in the kept data
};

// The form in which names are compared: trimmed of blanks and control characters (bytes
// up to 0x20, and 0x7F) at both ends, ASCII letters in lower case, other characters kept.
std::string PackNameKey(std::string_view name);

class TZPackage {
public:
    // Packs declare no content size, so extraction stops here: a compressed stream cannot
    // grow without bound. Enough for any sound, track or bitmap of ours.
    static constexpr std::size_t kDefaultMaxExtractSize = std::size_t{256} << 20;

    TZPackage() = default;
    ~TZPackage() = default;
    TZPackage(const TZPackage&) = delete;
    TZPackage& operator=(const TZPackage&) = delete;

    // Used at the next Open and at each extraction; 0 until set.
    void SetKey(int64_t programKey) { FProgramKey = programKey; }
    int64_t ProgramKey() const { return FProgramKey; }

    // Reads header and directory (and in memory, all data). Throws EFileStreamError when
    // the file cannot be opened or read, EZPackageError when it is no valid pack; the
    // package is then empty.
    void Open(const std::string& fileName, bool onDemand);
    void Clear();

    std::size_t EntryCount() const { return FEntries.size(); }
    // Throws kep::Exception for an index past the directory.
    const std::string& EntryName(std::size_t index) const;
    const std::vector<TPackEntry>& Entries() const { return FEntries; }
    const std::vector<int64_t>& Offsets() const { return FOffsets; }

    // The first entry, in directory order, whose name equals the wanted one after both
    // went through PackNameKey.
    std::optional<TPackMatch> Find(std::string_view name) const;

    // False when no entry has the name; the destination is then untouched. Otherwise the
    // decompressed content is written at the destination's position (which moves past it)
    // and the result is true. Throws EZPackageError for data that will not decompress, is
    // cut short or grows past MaxExtractSize, and EFileStreamError when the file cannot be
    // read again; the destination is then as it was.
    bool Extract(std::string_view name, TMemoryStream& destination) const;

    std::size_t MaxExtractSize() const { return FMaxExtractSize; }
    void SetMaxExtractSize(std::size_t limit) { FMaxExtractSize = limit; }

    const std::string& FileName() const { return FFileName; }
    uint16_t Version() const { return FVersion; }
    bool Enciphered() const { return FEnciphered != 0; }
    int64_t FileKey() const { return FFileKey; }
    bool OnDemand() const { return FOnDemand; }

private:
    void Inflate(const TPackMatch& match, TMemoryStream& out) const;

    std::string FFileName;
    uint16_t FVersion = kPackVersion;
    uint8_t FEnciphered = 0;
    int64_t FFileKey = 0;
    std::vector<TPackEntry> FEntries;
    std::vector<std::string> FKeys;  // PackNameKey of each entry's name
    std::vector<int64_t> FOffsets;
    std::vector<uint8_t> FData;  // in memory: the data of all entries, deciphered
    bool FOnDemand = false;
    int64_t FProgramKey = 0;
    std::size_t FMaxExtractSize = kDefaultMaxExtractSize;
};

}  // namespace kep
