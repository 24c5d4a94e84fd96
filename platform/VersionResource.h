// The file version carried in the version resource of a PE executable or library.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The file version of a version resource's fixed part: the most significant word holds
// major << 16 | minor, the least significant one release << 16 | build.
struct TFixedFileVersion {
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
};

// The signature that opens the fixed part of a version resource.
inline constexpr std::uint32_t FixedFileInfoSignature = 0xFEEF04BD;

// Reads the fixed file version of a PE file's version resource (resource type 16, name 1, the
// first language). Every read is checked against the file's length and the sections' data, and
// the resource tree is walked exactly three levels deep, so a damaged file cannot lead the
// reader astray. A missing file, a file that is no PE image, one without a version resource and
// anything malformed or truncated give the zero version; nothing is raised.
TFixedFileVersion ReadFixedFileVersion(const std::string& fileName);

}  // namespace platform
