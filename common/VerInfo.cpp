#include "VerInfo.h"

namespace common {

std::uint32_t ExtractBits(const std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count) {
  if (count == 0) return 0;
  std::uint64_t value = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t bit = offset + i;
    value = value << 1 | ((buffer[bit >> 3] >> (7 - (bit & 7))) & 1u);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace common
