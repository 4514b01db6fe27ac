#pragma once
// A growable byte buffer with a position, the destination of pack extraction. Writing at
// the position overwrites and extends; a position past the end leaves a gap of zeros at
// the next write. Memory grows without being cleared first, so producers that fill it in
// place (the inflater) pay for each byte once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace kep {

class TMemoryStream {
public:
    TMemoryStream() = default;
    TMemoryStream(TMemoryStream&& other) noexcept;
    TMemoryStream& operator=(TMemoryStream&& other) noexcept;

    std::size_t Size() const { return FSize; }
    std::size_t Position() const { return FPosition; }
    void SetPosition(std::size_t position) { FPosition = position; }
    // New bytes are zero; the position moves back to the end when it lay past it.
    void SetSize(std::size_t size);
    // Size and position 0; the memory is kept for the next use.
    void Clear();

    // Up to count bytes from the position; returns how many.
    std::size_t Read(void* buffer, std::size_t count);
    void Write(const void* buffer, std::size_t count);
    void Write(std::span<const uint8_t> bytes) { Write(bytes.data(), bytes.size()); }

    std::span<const uint8_t> Bytes() const { return {FData.get(), FSize}; }
    const uint8_t* Memory() const { return FData.get(); }

    // For producers that fill memory in place: Reserve room, write through Memory() past
    // Size(), then SetFilledSize to take in what was written (or to cut back).
    std::size_t Capacity() const { return FCapacity; }
    void Reserve(std::size_t capacity);
    uint8_t* Memory() { return FData.get(); }
    void SetFilledSize(std::size_t size);  // at most Capacity(); the position is not moved

private:
    struct TFree {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, TFree> FData;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    std::size_t FPosition = 0;
};

}  // namespace kep
