/*
 * Gathers named entries in memory and writes them out as one pack. The adding methods end in
 * Append, which checks the name and keeps the entries in the order of the calls. Save then writes
 * the header, the count and, for each entry, a fixed-size record with its data right behind it.
 * The keys and the cipher switch are read at Save, so they may be set after entries are added; the
 * compression level has to be set before, because Add compresses at once. The entries stay after
 * Save, so one writer can save again.
 */
#include "storage/uZPackageWriter.h"

#include "platform/uByteStream.h"
#include "platform/uCodePage.h"
#include "storage/uCryptedFileStream.h"
#include "storage/uZPackage.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>
#include <zlib.h>

namespace kep {

namespace {

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// The low half goes first: 0x100000002 is written as 2, then 1.
void WriteInt64(TByteWriter& writer, int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    writer.WriteUInt32(static_cast<uint32_t>(bits));
    writer.WriteUInt32(static_cast<uint32_t>(bits >> 32));
}

std::vector<uint8_t> Compress(std::span<const uint8_t> content, int level) {
    // compressBound gives the worst case for this length, so compress2 does not run out of room.
    // It takes size as the room available and leaves the true length there, to which the vector is
    // then cut. A level zlib does not know ends in the throw below.
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::vector<uint8_t> out(size);
    const int result =
        compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), level);
    if (result != Z_OK)
        throw EZPackageWriterError(std::string("Cannot compress an entry: ") + zError(result));
    out.resize(size);
    return out;
}

// The process id keeps two programs apart, the atomic counter two saves within one. The name only
// gains a suffix, so the file lies in the target's folder and the later rename stays on one file
// system.
std::string TemporaryName(const std::string& fileName) {
    static std::atomic<unsigned> counter{0};
    return fileName + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

void TZPackageWriter::SetFileKey(int64_t key) {
    if (key == TCryptedFileStream::kRandomFileKey)
        throw EZPackageWriterError(
            "A file key of -1 is refused: readers take it as the "
            "request for a random key and could not read the pack");
    FFileKey = key;
}

void TZPackageWriter::CheckName(std::string_view name) {
    if (PackNameKey(name).empty()) throw EZPackageWriterError("An entry name is empty");
    // Encoding and decoding again must give back the same text; a character without a place in the
    // code page would not survive the trip. The length is then measured on the encoded form, one
    // byte per character: an accented letter of two UTF-8 bytes counts once.
    const std::string encoded = Utf8ToCp1252(name);
    if (Cp1252ToUtf8(encoded) != name)
        throw EZPackageWriterError("The entry name " + Quoted(name) +
                                   " holds a character that Windows-1252 lacks");
    if (encoded.size() > kPackNameMax)
        throw EZPackageWriterError("The entry name " + Quoted(name) + " has " +
                                   std::to_string(encoded.size()) + " characters, more than " +
                                   std::to_string(kPackNameMax));
    if (name.find_first_of("/\\") != std::string_view::npos)
        throw EZPackageWriterError("The entry name " + Quoted(name) + " holds a folder");
}

void TZPackageWriter::Append(std::string_view name, std::vector<uint8_t> stored) {
    // AddStored comes here without a check of its own, so the name is checked here even though Add
    // has done it already.
    CheckName(name);
    std::string key = PackNameKey(name);
    for (const TEntry& entry : FEntries)
        if (entry.Key == key)
            throw EZPackageWriterError("The entry name " + Quoted(name) +
                                       " is already in the pack as " +
                                       Quoted(Cp1252ToUtf8(entry.Name)));
    // The limit itself is already too large: an entry must stay below it.
    if (static_cast<uint64_t>(stored.size()) >= static_cast<uint64_t>(kPackStoredSizeLimit))
        throw EZPackageWriterError("The entry " + Quoted(name) + " is too large for a pack");
    FEntries.push_back({Utf8ToCp1252(name), std::move(key), std::move(stored)});
}

void TZPackageWriter::Add(std::string_view name, std::span<const uint8_t> content) {
    // Checked before the compression, so a bad name costs no work.
    CheckName(name);
    if (content.size() > TZPackage::kDefaultMaxExtractSize)
        throw EZPackageWriterError("The entry " + Quoted(name) + " has " +
                                   std::to_string(content.size()) +
                                   " bytes, more than readers extract (" +
                                   std::to_string(TZPackage::kDefaultMaxExtractSize) + ")");
    Append(name, Compress(content, FLevel));
}

// The extraction limit is not applied here; the name, the duplicate test and the stored size limit
// still are.
void TZPackageWriter::AddStored(std::string_view name, std::vector<uint8_t> stored) {
    Append(name, std::move(stored));
}

void TZPackageWriter::AddFile(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // A path that ends in a slash gives an empty name and is refused here, before the file is
    // opened.
    CheckName(name);
    TCryptedFileStream file(path, TFileMode::OpenRead);
    const int64_t size = file.Size();
    if (size > static_cast<int64_t>(TZPackage::kDefaultMaxExtractSize))
        throw EZPackageWriterError("The file " + Quoted(path) + " has " + std::to_string(size) +
                                   " bytes, more than readers extract (" +
                                   std::to_string(TZPackage::kDefaultMaxExtractSize) + ")");
    std::vector<uint8_t> content(static_cast<std::size_t>(size));
    // Fewer bytes than Size reported would leave the zeros of the fresh vector at the end of the
    // content, so a short read is refused.
    if (file.Read(content.data(), content.size()) != content.size())
        throw EZPackageWriterError("The file " + Quoted(path) + " changed while it was read");
    Add(name, content);
}

void TZPackageWriter::Save(const std::string& fileName) {
    // The count is written as a signed 32-bit number.
    if (FEntries.size() > static_cast<std::size_t>(INT32_MAX))
        throw EZPackageWriterError("Too many entries for a pack");
    const std::string temporary = TemporaryName(fileName);
    try {
        TCryptedFileStream file(temporary, TFileMode::Create);
        file.SetStartBlock(2);  // the header stays plain
        int64_t fileKey = 0;
        if (FEnciphered) {
            if (FFileKey) {
                file.SetKey(FProgramKey, *FFileKey);
            } else {
                // A drawn key can happen to equal the marker for a random key, which SetFileKey
                // refuses as well; then another is drawn.
                do file.SetKey(FProgramKey, TCryptedFileStream::kRandomFileKey);
                while (file.FileKey() == TCryptedFileStream::kRandomFileKey);
            }
            // Read back from the stream, since a drawn key is known only there. A plain pack keeps
            // 0.
            fileKey = file.FileKey();
        }

        // The header is 2 bytes of version, 1 of cipher flag, 5 zeros and 8 of file key, 16 in
        // all; the 4 bytes of the count follow.
        TByteWriter head(kPackHeaderSize + kPackCountSize);
        head.WriteUInt16(kPackVersion);
        head.WriteUInt8(FEnciphered ? 1 : 0);
        head.WriteZeros(5);
        WriteInt64(head, fileKey);
        head.WriteInt32(static_cast<int32_t>(FEntries.size()));
        file.Write(head.Data().data(), head.Size());

        for (const TEntry& entry : FEntries) {
            // Size 8, zeros 8, name length 1, then the name padded to 32: 49 bytes. A name of 5
            // bytes gets 27 zeros. The padding cannot go negative, because Append let no longer
            // name in.
            TByteWriter record(kPackEntrySize);
            WriteInt64(record, static_cast<int64_t>(entry.Stored.size()));
            record.WriteZeros(8);
            record.WriteUInt8(static_cast<uint8_t>(entry.Name.size()));
            record.WriteBytes(
                {reinterpret_cast<const uint8_t*>(entry.Name.data()), entry.Name.size()});
            record.WriteZeros(kPackNameMax - entry.Name.size());
            file.Write(record.Data().data(), record.Size());
            file.Write(entry.Stored.data(), entry.Stored.size());
        }
        FSavedFileKey = fileKey;
    } catch (...) {
        // The stream was declared inside the try block, so it is already destroyed when the file
        // is removed.
        std::remove(temporary.c_str());
        throw;
    }
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        // Kept before the remove, which may set errno anew.
        const int error = errno;
        std::remove(temporary.c_str());
        throw EZPackageWriterError("Cannot write the pack " + Quoted(fileName) + ": " +
                                   std::system_category().message(error));
    }
}

}  // namespace kep
