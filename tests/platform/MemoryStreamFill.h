// Puts test bytes into a memory stream.
#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// Makes the stream hold exactly the bytes, at position 0.
inline void Fill(platform::TMemoryStream& stream, const std::vector<std::uint8_t>& bytes) {
  stream.SetSize(0);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
}

}  // namespace testsupport
