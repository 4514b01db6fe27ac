#pragma once
// The top bit of the protocol's one-byte codes, chat kinds, game states, publicity and
// cleanness values. A receiver chooses what to do by the value with the bit cleared; where
// the byte is stored or passed on, it is kept whole. Our side never sets the bit.
#include <cstdint>

namespace kep {

constexpr uint8_t kKepTopBit = 0x80;
constexpr uint8_t kKepValueBits = 0x7f;  // what is left of a byte with its top bit cleared

constexpr uint8_t WithoutTopBit(uint8_t byte) { return byte & kKepValueBits; }
constexpr bool HasTopBit(uint8_t byte) { return (byte & kKepTopBit) != 0; }

}  // namespace kep
