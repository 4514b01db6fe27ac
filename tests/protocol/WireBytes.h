#pragma once
// Reading expected values straight out of encoded bytes, independently of the byte reader,
// so layout tests compare against hand-written offsets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kep::test {

using TBytes = std::vector<uint8_t>;

inline int32_t I32At(const TBytes& b, std::size_t at) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
        static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24);
}

inline float F32At(const TBytes& b, std::size_t at) {
    const uint32_t bits = static_cast<uint32_t>(I32At(b, at));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline double F64At(const TBytes& b, std::size_t at) {
    uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b.at(at + i)) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The characters a short-string slot at `at` holds, as raw bytes.
inline std::string SlotAt(const TBytes& b, std::size_t at) {
    const std::size_t length = b.at(at);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(b.at(at + 1 + i)));
    return text;
}

// True when every byte in [from, from + count) is zero.
inline bool ZerosAt(const TBytes& b, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (b.at(i) != 0) return false;
    return true;
}

inline void PutI32(TBytes& b, std::size_t at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace kep::test
