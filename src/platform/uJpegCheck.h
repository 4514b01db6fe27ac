#pragma once
// A walk over a JPEG's marker segments before the decoder sees it. The decoder trusts a
// Huffman table's symbol counts and writes past its table when they add up to more than
// 256; such files, and segments that run past the end, are refused here.
#include <cstdint>
#include <span>
#include <string>

namespace kep {

// Empty when the structure is sound enough to decode, else what is wrong.
std::string CheckJpegStructure(std::span<const uint8_t> data);

} // namespace kep
