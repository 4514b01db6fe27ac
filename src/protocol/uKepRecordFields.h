#pragma once
// The field visitors behind the records' Encode and Decode. Each record describes its layout
// once, as a function template Fields(v, record) that names its fields in wire order; the
// reader visitor fills a record from the bounds-checked byte reader, the writer visitor puts
// a (const) record through the byte writer. Internal to the records units.
#include "protocol/uKepRecords.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace kep::fields {

// R is T or const T: one Fields template serves the reader and the writer.
template <typename R, typename T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

class TFieldReader {
public:
    static constexpr bool kWrites = false;

    explicit TFieldReader(TByteReader& reader) : FReader(reader) {}

    void operator()(uint8_t& value) { value = FReader.ReadUInt8(); }
    void operator()(int32_t& value) { value = FReader.ReadInt32(); }
    void operator()(float& value) { value = FReader.ReadFloat32(); }
    void operator()(double& value) { value = FReader.ReadFloat64(); }
    // A slot of n + 1 bytes.
    void ShortString(std::string& text, std::size_t n) { text = FReader.ReadShortString(n); }
    // Length byte and that many characters, no fixed slot.
    void OpenShortString(std::string& text) { text = FReader.ReadShortStringOpen(); }
    // Like OpenShortString where the payload goes on; empty where it ends here.
    void OptionalOpenShortString(std::string& text) {
        if (FReader.Remaining() > 0) text = FReader.ReadShortStringOpen();
    }
    // int32 byte count, then the text.
    void SizedText(std::string& text, const char* field) { text = ReadSizedText(FReader, field); }
    // Bytes not read: they must be there, and are written as zeros.
    void Gap(std::size_t count) { FReader.Skip(count); }
    // Trailing bytes written as zeros that a payload may leave out.
    void Spare(std::size_t) {}
    // The int32 count of a list; each element takes at least minElementSize bytes.
    template <typename T>
    void Count(std::vector<T>& list, std::size_t minElementSize, const char* name) {
        list.resize(ReadListCount(FReader, minElementSize, name));
    }
    // A nested record, by its own description.
    template <typename T>
    void Record(T& record) {
        record = T::Decode(FReader);
    }

private:
    TByteReader& FReader;
};

class TFieldWriter {
public:
    static constexpr bool kWrites = true;

    explicit TFieldWriter(TByteWriter& writer) : FWriter(writer) {}

    void operator()(uint8_t value) { FWriter.WriteUInt8(value); }
    void operator()(int32_t value) { FWriter.WriteInt32(value); }
    void operator()(float value) { FWriter.WriteFloat32(value); }
    void operator()(double value) { FWriter.WriteFloat64(value); }
    void ShortString(const std::string& text, std::size_t n) { FWriter.WriteShortString(text, n); }
    void OpenShortString(const std::string& text) { WriteOpenShortString(FWriter, text); }
    void OptionalOpenShortString(const std::string& text) { WriteOpenShortString(FWriter, text); }
    void SizedText(const std::string& text, const char*) { WriteSizedText(FWriter, text); }
    void Gap(std::size_t count) { FWriter.WriteZeros(count); }
    void Spare(std::size_t count) { FWriter.WriteZeros(count); }
    template <typename T>
    void Count(const std::vector<T>& list, std::size_t, const char* name) {
        if (list.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
            throw Exception(std::string(name) + ": too many elements");
        FWriter.WriteInt32(static_cast<int32_t>(list.size()));
    }
    template <typename T>
    void Record(const T& record) {
        record.Encode(FWriter);
    }

private:
    TByteWriter& FWriter;
};

// A list of records: four bytes not read, the int32 count, the records one after another.
template <typename V, typename TList>
void ListFields(V& v, TList& list, std::size_t minElementSize, const char* name) {
    v.Gap(4);
    v.Count(list, minElementSize, name);
    for (auto& element : list) v.Record(element);
}

template <typename T>
T ReadRecord(TByteReader& reader) {
    T record;
    TFieldReader visitor(reader);
    Fields(visitor, record);
    return record;
}

template <typename T>
T ReadRecord(std::span<const uint8_t> payload, const char* what) {
    TByteReader reader(payload, what);
    return ReadRecord<T>(reader);
}

template <typename T>
void WriteRecord(TByteWriter& writer, const T& record) {
    TFieldWriter visitor(writer);
    Fields(visitor, record);
}

template <typename T>
std::vector<uint8_t> WriteRecord(const T& record, std::size_t reserve) {
    TByteWriter writer(reserve);
    WriteRecord(writer, record);
    return writer.Take();
}

}  // namespace kep::fields

// The entry points of a record in namespace kep, each by the record's description: Encode
// into a writer and into bytes (reserving `reserve`, an expression over the record's
// members), and Decode from a payload (named `what` in errors).
#define KEP_RECORD_CODEC(T, reserve, what)                                                 \
    void T::Encode(TByteWriter& writer) const { fields::WriteRecord(writer, *this); }      \
    std::vector<uint8_t> T::Encode() const { return fields::WriteRecord(*this, reserve); } \
    T T::Decode(std::span<const uint8_t> payload) { return fields::ReadRecord<T>(payload, what); }

// Decode from a reader, for a record that also stands inside other payloads.
#define KEP_RECORD_READER(T) \
    T T::Decode(TByteReader& reader) { return fields::ReadRecord<T>(reader); }
