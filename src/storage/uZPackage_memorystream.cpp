/*
 * Implements a byte buffer whose size, capacity and position are kept apart. Write and SetSize get
 * their memory through Reserve, which leaves new bytes uninitialised; each caller clears what it
 * exposes without writing. The position may lie past the size, and Read and Write both allow for
 * that.
 */
#include "storage/uZPackage_memorystream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace kep {

// The source is left as an empty stream: its counts must not outlive the pointer it gave away.
TMemoryStream::TMemoryStream(TMemoryStream&& other) noexcept
    : FData(std::move(other.FData)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FPosition(std::exchange(other.FPosition, 0)) {}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
    FData = std::move(other.FData);
    FSize = std::exchange(other.FSize, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
    FPosition = std::exchange(other.FPosition, 0);
    return *this;
}

void TMemoryStream::Reserve(std::size_t capacity) {
    if (capacity <= FCapacity) return;
    // realloc may move large blocks by remapping pages instead of copying them.
    auto* grown = static_cast<uint8_t*>(std::realloc(FData.get(), capacity));
    // On failure realloc leaves the old block alone and FData still owns it. On success the old
    // pointer is void, so it is released rather than freed a second time.
    if (!grown) throw std::bad_alloc();
    (void)FData.release();
    FData.reset(grown);
    FCapacity = capacity;
}

void TMemoryStream::SetFilledSize(std::size_t size) {
    if (size > FCapacity) throw std::length_error("TMemoryStream: size past the capacity");
    FSize = size;
}

void TMemoryStream::SetSize(std::size_t size) {
    if (size > FSize) {
        Reserve(size);
        // After Clear or a cut this memory may still hold old bytes.
        std::memset(FData.get() + FSize, 0, size - FSize);
    }
    FSize = size;
    FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear() {
    FSize = 0;
    FPosition = 0;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // Also keeps the subtraction below from wrapping.
    if (FPosition >= FSize) return 0;
    const std::size_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FData.get() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    if (count > SIZE_MAX - FPosition) throw std::length_error("TMemoryStream: too large");
    const std::size_t end = FPosition + count;
    if (end > FCapacity) {
        // Doubling keeps small appends cheap: with capacity 100, 20 bytes at position 90 end at
        // 110, and 200 are reserved.
        const std::size_t doubled = FCapacity > SIZE_MAX / 2 ? SIZE_MAX : FCapacity * 2;
        // A source inside our own memory must outlive the move.
        const auto begin = reinterpret_cast<std::uintptr_t>(FData.get());
        const auto source = reinterpret_cast<std::uintptr_t>(buffer);
        const bool inside = begin != 0 && source >= begin && source < begin + FCapacity;
        const std::size_t offset = inside ? source - begin : 0;
        Reserve(std::max(end, doubled));
        if (inside) buffer = FData.get() + offset;
    }
    if (FPosition > FSize) std::memset(FData.get() + FSize, 0, FPosition - FSize);
    // The source may overlap the target, which memcpy does not allow.
    std::memmove(FData.get() + FPosition, buffer, count);
    FPosition = end;
    FSize = std::max(FSize, end);
}

}  // namespace kep
