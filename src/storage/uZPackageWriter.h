#pragma once
// Builds resource packs in the format TZPackage reads: version 512, the reserved bytes of
// the header and of each entry record zero, each entry's content compressed as one zlib
// stream, the body enciphered through TCryptedFileStream when asked.
#include "platform/uException.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

// A name, key or content the pack format cannot hold, or a pack that cannot be written.
class EZPackageWriterError : public Exception {
public:
    using Exception::Exception;
};

class TZPackageWriter {
public:
    void SetEnciphered(bool on) { FEnciphered = on; }
    void SetProgramKey(int64_t key) { FProgramKey = key; }
    // -1 is refused: readers of other makes take it as the request for a random key and
    // cannot read such a pack. Without a key, each Save draws a random one other than -1.
    void SetFileKey(int64_t key);
    void SetCompressionLevel(int level) { FLevel = level; }

    // The name is UTF-8: 1 to 32 characters that Windows-1252 has, no folder. Refused
    // (EZPackageWriterError) when it is longer, empty once trimmed, holds a character the
    // code page lacks or a folder separator, or names the same entry as one added before
    // (the reader compares trimmed and without ASCII case). Content larger than the
    // reader's extraction limit is refused too.
    void Add(std::string_view name, std::span<const uint8_t> content);
    // The file's content under its file name without folder.
    void AddFile(const std::string& path);
    // Data stored as given, not compressed: for packs built on purpose odd.
    void AddStored(std::string_view name, std::vector<uint8_t> stored);

    std::size_t Count() const { return FEntries.size(); }

    // Writes into a temporary file beside fileName and renames it into place, so a failed
    // write leaves an existing pack untouched. Throws EZPackageWriterError or the stream's
    // EFileStreamError.
    void Save(const std::string& fileName);
    // The file key the last Save wrote (meaningful when enciphered).
    int64_t SavedFileKey() const { return FSavedFileKey; }

    // The checks Add makes on a name; throws EZPackageWriterError.
    static void CheckName(std::string_view name);

private:
    struct TEntry {
        std::string Name;  // Windows-1252
        std::string Key;  // as the reader compares it
        std::vector<uint8_t> Stored;
    };
    void Append(std::string_view name, std::vector<uint8_t> stored);

    bool FEnciphered = false;
    int64_t FProgramKey = 0;
    std::optional<int64_t> FFileKey;
    int FLevel = 6;
    std::vector<TEntry> FEntries;
    int64_t FSavedFileKey = 0;
};

}  // namespace kep
