// Version values and the bit reader of the movie header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// `count` (0..32) bits starting at bit `offset` of the buffer, most significant bit first (bit 0
// is the high bit of the first byte); 0 for a count of 0. The caller guarantees that the buffer
// holds offset + count bits.
std::uint32_t ExtractBits(const std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count);

}  // namespace common
