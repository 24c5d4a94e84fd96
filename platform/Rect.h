// A rectangle of the windowing layer: left, top, right and bottom edges.
#pragma once

#include <cstdint>

namespace platform {

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace platform
