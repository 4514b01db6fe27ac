/*
 * Reads resource packs: Open turns the header and directory into entries, name keys and offsets,
 * Find looks a name up by its key, and Extract inflates the match into a memory stream. The three
 * lists share one index, so they must be filled and cleared together. The mode given to Open
 * decides what an offset means: a position in the file, which is opened again for each extraction,
 * or a position in FData. An enciphered pack needs SetKey before Open, because the entry count is
 * already part of the enciphered body.
 */
#include "storage/uZPackage.h"

#include "platform/uByteStream.h"
#include "platform/uCodePage.h"
#include "platform/uText.h"
#include "storage/uZPackage_inflate.h"

#include <algorithm>
#include <span>

namespace kep {

namespace {

// On-demand extraction reads the file in pieces of this size.
constexpr std::size_t kReadChunk = 256 * 1024;

// The low half comes first in the file. The two reads are separate statements because their order
// matters; halves of 1 and 1 give 4294967297.
int64_t ReadInt64(TByteReader& reader) {
    const uint64_t low = reader.ReadUInt32();
    const uint64_t high = reader.ReadUInt32();
    return static_cast<int64_t>(low | (high << 32));
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Keeps the message prefix with the file name so that each check in Open adds just its detail.
// Calling it always throws, so the code after a failed check is not reached.
class TOpenError {
public:
    explicit TOpenError(const std::string& fileName)
        : FPrefix("[E] error loading pack " + Quoted(fileName) + ", ") {}
    [[noreturn]] void operator()(const std::string& detail) const {
        throw EZPackageError(FPrefix + detail);
    }

private:
    std::string FPrefix;
};

std::string EntryLabel(std::size_t index, const std::string& name) {
    return "entry " + std::to_string(index) + " (" + Quoted(name) + ")";
}

}  // namespace

std::string PackNameKey(std::string_view name) { return LowerAscii(TrimControlsAndDelete(name)); }

// Leaves the program key and the extraction limit in place, so the package can be opened again
// without setting them. The file name and header fields stay too; Open resets those itself.
void TZPackage::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FEntries.clear();
    FKeys.clear();
    FOffsets.clear();
}

const std::string& TZPackage::EntryName(std::size_t index) const {
    if (index >= FEntries.size())
        throw Exception("Pack entry index " + std::to_string(index) + " out of range (" +
                        std::to_string(FEntries.size()) + " entries)");
    return FEntries[index].Name;
}

// Reads strictly forward: header, count, then each record followed by its data. The lists are
// built in locals and moved into the members after the last check.
void TZPackage::Open(const std::string& fileName, bool onDemand) {
    Clear();
    FOnDemand = onDemand;
    // Everything is gathered here first, so a failure leaves the package empty.
    FFileName.clear();
    FVersion = kPackVersion;
    FEnciphered = 0;
    FFileKey = 0;

    const TOpenError fail(fileName);
    TCryptedFileStream file(fileName, TFileMode::OpenRead);
    file.SetStartBlock(2);  // the header is never enciphered
    const int64_t fileSize = file.Size();

    uint8_t head[kPackHeaderSize];
    if (file.Read(head, sizeof head) != sizeof head) fail("the file ends inside the header");
    TByteReader header(head, "pack header");
    const uint16_t version = header.ReadUInt16();
    const uint8_t enciphered = header.ReadUInt8();
    // The fields take 2 + 1 + 5 + 8 bytes, the 16 of the header; these five are not used.
    header.Skip(5);
    const int64_t fileKey = ReadInt64(header);
    if (version != kPackVersion) fail("incorrect version");
    // Must come before the count is read, since the count is the first enciphered field.
    if (enciphered != 0) file.SetStoredKey(FProgramKey, fileKey);

    uint8_t countBytes[kPackCountSize];
    if (file.Read(countBytes, sizeof countBytes) != sizeof countBytes)
        fail("the file ends inside the entry count");
    const int32_t count = TByteReader(countBytes).ReadInt32();
    if (count < 0) fail("its entry count " + std::to_string(count) + " is negative");
    // The most records the file could hold if no entry had data: a file of 1000 bytes has room for
    // (1000 - 20) / 49 = 20. Testing the count against this keeps a damaged one from driving the
    // reservations below. A count of 0 is a valid, empty pack.
    const int64_t room = (fileSize - static_cast<int64_t>(kPackHeaderSize + kPackCountSize)) /
                         static_cast<int64_t>(kPackEntrySize);
    if (count > room)
        fail("its entry count " + std::to_string(count) + " is more than the file can hold");

    std::vector<TPackEntry> entries;
    std::vector<std::string> keys;
    std::vector<int64_t> offsets;
    std::vector<uint8_t> data;
    entries.reserve(static_cast<std::size_t>(count));
    keys.reserve(static_cast<std::size_t>(count));
    offsets.reserve(static_cast<std::size_t>(count));
    // One reservation up front keeps the resize for each entry from moving the data already read.
    if (!onDemand)  // the data is at most what the file holds past the directory
        data.reserve(static_cast<std::size_t>(std::max<int64_t>(
            0, fileSize - file.Position() - static_cast<int64_t>(kPackEntrySize) * count)));

    for (int32_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        uint8_t recordBytes[kPackEntrySize];
        if (file.Read(recordBytes, sizeof recordBytes) != sizeof recordBytes)
            fail("the file ends inside the record of entry " + std::to_string(i));
        TByteReader record(recordBytes, "pack entry");
        TPackEntry entry;
        entry.StoredSize = ReadInt64(record);
        entry.Reserved = static_cast<uint64_t>(ReadInt64(record));
        const uint8_t nameLength = record.ReadUInt8();
        // Checked before the name is read: 8 + 8 + 1 bytes are gone from the record, which leaves
        // 32 of its 49 for the name. The whole record is already read, so a shorter name does not
        // shift what follows.
        if (nameLength > kPackNameMax)
            fail("entry " + std::to_string(i) + " has a name of " + std::to_string(nameLength) +
                 " characters, more than " + std::to_string(kPackNameMax));
        const auto nameBytes = record.ReadBytes(nameLength);
        // The name can grow here, as a character above 0x7F takes more than one byte in UTF-8; the
        // limit of 32 applies to the stored form.
        entry.Name = Cp1252ToUtf8(
            std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()));

        // Negative sizes must be refused before the cast to size_t below, which would turn them
        // into huge ones.
        if (entry.StoredSize < 0) fail(EntryLabel(index, entry.Name) + " has a negative size");
        if (entry.StoredSize >= kPackStoredSizeLimit)
            fail(EntryLabel(index, entry.Name) + " has a size of " +
                 std::to_string(entry.StoredSize) + " bytes, too large for a pack");
        const int64_t position = file.Position();
        // On demand a cut last entry is only noticed when it is extracted; the others
        // are usable.
        const bool lastOnDemand = onDemand && i + 1 == count;
        // In memory the last entry is tested too, and before the resize that would allocate
        // whatever size it claims.
        if (entry.StoredSize > fileSize - position && !lastOnDemand)
            fail(EntryLabel(index, entry.Name) + " claims " + std::to_string(entry.StoredSize) +
                 " bytes of data, past the end of the file");

        if (onDemand) {
            offsets.push_back(position);
            // Skips the data, so the next read starts at the following record. For a cut last
            // entry the position may lie past the end, but nothing more is read.
            file.SetPosition(position + entry.StoredSize);
        } else {
            const auto size = static_cast<std::size_t>(entry.StoredSize);
            // Taken before the resize, so it marks where this entry's data begins: entries of 10
            // and 5 bytes get offsets 0 and 10.
            offsets.push_back(static_cast<int64_t>(data.size()));
            data.resize(data.size() + size);
            if (file.Read(data.data() + data.size() - size, size) != size)
                fail("the file ends inside the data of " + EntryLabel(index, entry.Name));
        }
        keys.push_back(PackNameKey(entry.Name));
        entries.push_back(std::move(entry));
    }

    FVersion = version;
    FEnciphered = enciphered;
    FFileKey = fileKey;
    FEntries = std::move(entries);
    FKeys = std::move(keys);
    FOffsets = std::move(offsets);
    FData = std::move(data);
    FFileName = fileName;
}

// A linear search, so the first of several equal names wins. The match holds a copy of the entry,
// but its offset has meaning only until the package is opened again or cleared.
std::optional<TPackMatch> TZPackage::Find(std::string_view name) const {
    const std::string wanted = PackNameKey(name);
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (FKeys[i] == wanted) return TPackMatch{i, FEntries[i], FOffsets[i]};
    return std::nullopt;
}

void TZPackage::Inflate(const TPackMatch& match, TMemoryStream& out) const {
    const auto size = static_cast<std::size_t>(match.Entry.StoredSize);
    TEntryInflater inflater(out, FMaxExtractSize, size);
    if (!FOnDemand) {
        inflater.Feed(FData.data() + match.Offset, size);
        inflater.Finish();
        return;
    }
    // A new stream for each extraction, so no file stays open in between. The offsets date from
    // Open, so the file on disk must not have changed since.
    TCryptedFileStream file(FFileName, TFileMode::OpenRead);
    if (FEnciphered != 0) file.SetStoredKey(FProgramKey, FFileKey);
    file.SetPosition(match.Offset);
    // Sized to the entry when that is smaller than a full piece; an entry of 600 KB is read as
    // 256, 256 and 88. With a size of 0 the loop is skipped and Finish is called at once.
    std::vector<uint8_t> chunk(std::min(size, kReadChunk));
    std::size_t left = size;
    while (left > 0) {
        const std::size_t want = std::min(left, chunk.size());
        // A read may return less than asked for, so the remainder falls by what arrived. Getting
        // nothing means the file ends early, which is how a cut last entry shows up.
        const std::size_t got = file.Read(chunk.data(), want);
        if (got == 0) throw EZPackageError("the file ends inside the entry's data");
        left -= got;
        if (inflater.Feed(chunk.data(), got)) break;  // the trailer is not needed
    }
    inflater.Finish();
}

bool TZPackage::Extract(std::string_view name, TMemoryStream& destination) const {
    const auto match = Find(name);
    if (!match) return false;

    const std::size_t before = destination.Size();
    // Appending, the usual case: inflate straight into the destination.
    const bool inPlace = destination.Position() == before;
    TMemoryStream scratch;
    TMemoryStream& out = inPlace ? destination : scratch;
    try {
        Inflate(*match, out);
    } catch (const EZPackageError& e) {
        // Cuts off the partial output. With scratch the destination has not been touched yet.
        if (inPlace) destination.SetFilledSize(before);
        throw EZPackageError("[E] error extracting " + Quoted(match->Entry.Name) + " from pack " +
                             Quoted(FFileName) + ", " + e.what());
    } catch (...) {
        // Other failures, such as a file that cannot be opened, need the same rollback but pass on
        // unchanged.
        if (inPlace) destination.SetFilledSize(before);
        throw;
    }
    // Either way the position ends just after the new content: appending 40 bytes to 100 leaves it
    // at 140.
    if (inPlace)
        destination.SetPosition(destination.Size());
    else
        destination.Write(scratch.Bytes());
    return true;
}

}  // namespace kep
