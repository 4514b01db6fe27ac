#include "uByteStream.h"

#include "uCodePage.h"

#include <algorithm>
#include <bit>

namespace kep {

namespace {

std::string_view AsChars(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void TByteReader::Need(std::size_t count, const char* field) const {
    if (count <= Remaining()) return;
    throw EReadPastEnd(FWhat + ": need " + std::to_string(count) + " bytes at offset " +
                       std::to_string(FPos) + " for " + field + ", " + std::to_string(Remaining()) +
                       " left");
}

void TByteReader::Seek(std::size_t offset) {
    if (offset > FData.size())
        throw EReadPastEnd(FWhat + ": cannot seek to offset " + std::to_string(offset) + ", size " +
                           std::to_string(FData.size()));
    FPos = offset;
}

void TByteReader::Skip(std::size_t count) {
    Need(count, "skip");
    FPos += count;
}

uint8_t TByteReader::ReadUInt8() {
    Need(1, "uint8");
    return FData[FPos++];
}

uint16_t TByteReader::ReadUInt16() {
    Need(2, "uint16");
    // The low byte comes first: 34 12 in hex reads as 0x1234.
    const uint16_t v = static_cast<uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
    FPos += 2;
    return v;
}

uint32_t TByteReader::ReadUInt32() {
    Need(4, "uint32");
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | FData[FPos + static_cast<std::size_t>(i)];
    FPos += 4;
    return v;
}

int32_t TByteReader::ReadInt32() {
    // Checked here too, so the error names int32 and not the uint32 it is read through.
    Need(4, "int32");
    return static_cast<int32_t>(ReadUInt32());
}

float TByteReader::ReadFloat32() {
    Need(4, "float32");
    return std::bit_cast<float>(ReadUInt32());
}

double TByteReader::ReadFloat64() {
    Need(8, "float64");
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | FData[FPos + static_cast<std::size_t>(i)];
    FPos += 8;
    return std::bit_cast<double>(v);
}

std::span<const uint8_t> TByteReader::ReadBytes(std::size_t count) {
    Need(count, "bytes");
    // A view into the source and not a copy, so it must not outlive those bytes.
    const auto part = FData.subspan(FPos, count);
    FPos += count;
    return part;
}

std::string TByteReader::ReadShortString(std::size_t n) {
    const std::string field = "short string[" + std::to_string(n) + "]";
    // n + 1 without wrapping: SIZE_MAX can never be present anyway.
    Need(n == SIZE_MAX ? n : n + 1, field.c_str());
    // The length byte may claim more than the slot holds: 200 in a slot of 10 yields 10
    // characters. The position still moves by the full 11 bytes.
    const std::size_t length = std::min<std::size_t>(FData[FPos], n);
    const std::string text = Cp1252ToUtf8(AsChars(FData.subspan(FPos + 1, length)));
    FPos += n + 1;
    return text;
}

std::string TByteReader::ReadShortStringOpen() {
    Need(1, "short string");
    const std::size_t length = FData[FPos];
    // Counts the length byte again because the position has not moved yet.
    Need(1 + length, "short string");
    const std::string text = Cp1252ToUtf8(AsChars(FData.subspan(FPos + 1, length)));
    FPos += 1 + length;
    return text;
}

std::string TByteReader::ReadText(std::size_t count) {
    Need(count, "text");
    const std::string text = Cp1252ToUtf8(AsChars(FData.subspan(FPos, count)));
    FPos += count;
    return text;
}

void TByteWriter::WriteUInt8(uint8_t value) { FData.push_back(value); }

void TByteWriter::WriteUInt16(uint16_t value) {
    FData.push_back(static_cast<uint8_t>(value));
    FData.push_back(static_cast<uint8_t>(value >> 8));
}

void TByteWriter::WriteUInt32(uint32_t value) {
    for (int i = 0; i < 4; ++i) FData.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void TByteWriter::WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }

void TByteWriter::WriteFloat32(float value) { WriteUInt32(std::bit_cast<uint32_t>(value)); }

void TByteWriter::WriteFloat64(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) FData.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void TByteWriter::WriteBytes(std::span<const uint8_t> bytes) {
    FData.insert(FData.end(), bytes.begin(), bytes.end());
}

void TByteWriter::WriteZeros(std::size_t count) { FData.insert(FData.end(), count, 0); }

void TByteWriter::WriteShortString(std::string_view text, std::size_t n) {
    // The length byte cannot count beyond 255, whatever the slot.
    const std::string chars = Utf8ToCp1252(text, std::min<std::size_t>(n, 255));
    WriteUInt8(static_cast<uint8_t>(chars.size()));
    FData.insert(FData.end(), chars.begin(), chars.end());
    // Fills the slot to n + 1 bytes, as ReadShortString expects: "abc" with n = 5 is written as 3,
    // the three letters and two zeros.
    WriteZeros(n - chars.size());
}

std::size_t TByteWriter::WriteText(std::string_view text) {
    // No length or terminator is written. The returned count is in converted bytes, which is what
    // ReadText needs; "é" takes two bytes in UTF-8 but counts as 1.
    const std::string chars = Utf8ToCp1252(text);
    FData.insert(FData.end(), chars.begin(), chars.end());
    return chars.size();
}

}  // namespace kep
