#pragma once
// Little-endian readers and writers for the packed records that cross the wire. Every
// read is bounds-checked: a read past the end throws EReadPastEnd and moves nothing.
#include "uException.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kep {

class EReadPastEnd : public Exception {
public:
    using Exception::Exception;
};

class TByteReader {
public:
    explicit TByteReader(std::span<const uint8_t> data, std::string what = "record")
        : FData(data), FWhat(std::move(what)) {}

    std::size_t Size() const { return FData.size(); }
    std::size_t Position() const { return FPos; }
    std::size_t Remaining() const { return FData.size() - FPos; }
    // Moves to an absolute offset; throws when the offset lies beyond the end.
    void Seek(std::size_t offset);
    void Skip(std::size_t count);

    uint8_t ReadUInt8();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    uint16_t ReadUInt16();
    float ReadFloat32();
    double ReadFloat64();
    std::span<const uint8_t> ReadBytes(std::size_t count);

    // A slot of N+1 bytes: length byte, then characters. Takes exactly the length (cut to
    // N when the byte claims more) and leaves the reader after the whole slot. UTF-8 out.
    std::string ReadShortString(std::size_t n);
    // A slot whose size is its own length byte plus that many characters (no fixed N).
    std::string ReadShortStringOpen();
    // count Windows-1252 bytes as UTF-8 text.
    std::string ReadText(std::size_t count);

private:
    void Need(std::size_t count, const char* field) const;

    std::span<const uint8_t> FData;
    std::size_t FPos = 0;
    std::string FWhat;
};

class TByteWriter {
public:
    TByteWriter() = default;
    explicit TByteWriter(std::size_t reserve) { FData.reserve(reserve); }

    void WriteUInt8(uint8_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt16(uint16_t value);
    void WriteFloat32(float value);
    void WriteFloat64(double value);
    void WriteBytes(std::span<const uint8_t> bytes);
    void WriteZeros(std::size_t count);

    // UTF-8 in; cut to N Windows-1252 characters; the rest of the slot is zero.
    void WriteShortString(std::string_view text, std::size_t n);
    // Windows-1252 bytes of the text, no length, no terminator; returns the byte count.
    std::size_t WriteText(std::string_view text);

    std::size_t Size() const { return FData.size(); }
    const std::vector<uint8_t>& Data() const { return FData; }
    std::vector<uint8_t> Take() { return std::move(FData); }

private:
    std::vector<uint8_t> FData;
};

}  // namespace kep
