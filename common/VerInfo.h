// Version values and the bit reader of the movie header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// `count` (0..32) bits starting at bit `offset` of the buffer, most significant bit first (bit 0
// is the high bit of the first byte); 0 for a count of 0. The caller guarantees that the buffer
// holds offset + count bits.
std::uint32_t ExtractBits(const std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count);

// A module version in the layout of a Windows file version: major << 16 | minor, then
// release << 16 | build. The zero value stands for no version.
struct TModuleVersion {
  std::uint32_t VersionMS = 0;
  std::uint32_t VersionLS = 0;

  friend bool operator==(const TModuleVersion&, const TModuleVersion&) = default;
};

TModuleVersion EncodeVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                             std::uint16_t build);
void DecodeVersion(const TModuleVersion& version, std::uint16_t& major, std::uint16_t& minor,
                   std::uint16_t& release, std::uint16_t& build);

// The file version of a module's version information; zero when the file is missing, cannot be
// read or carries no version information.
TModuleVersion GetFileVersion(const std::string& fileName);

// 0 when A equals B, 1 when A is greater, 2 when A is smaller; major, minor, release and build
// are compared in this order.
std::uint8_t CompareVersions(const TModuleVersion& a, const TModuleVersion& b);

// ((major * 256 + minor) * 256 + release) * 256 + build in 32 bits: parts above 255 spill into
// the next one, so the value is only good for a test against 0.
std::int32_t VersionToInt(const TModuleVersion& version);
// A version packed one byte per part, major in the highest byte (as the player control reports
// the version of the module in use).
TModuleVersion IntToVersion(std::int32_t packed);

// "major.minor.release.build".
std::string VersionToStr(const TModuleVersion& version);
// Exactly four "."-separated items, each read with TextToInt64 and cut to 16 bits; any other
// number of items gives zero.
TModuleVersion StrToVersion(std::string_view text);

// The leading integer of a text: blanks are skipped, a sign may follow, "$", "x", "X", "0x" or
// "0X" introduce hexadecimal digits; reading stops at the first other character, and 0 is the
// result when no digit was read. A value beyond the 64-bit range saturates at its limit.
std::int64_t TextToInt64(std::string_view text);

}  // namespace common
