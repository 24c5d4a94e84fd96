/*
 * Packs, unpacks, compares and formats module versions held as two 32-bit words, and reads the
 * leading integer of a text, which StrToVersion uses for each part. VersionToInt, VersionToStr and
 * IntToVersion go through DecodeVersion or EncodeVersion, so the word layout is set in those two
 * functions only. ExtractBits is a separate bit reader that keeps no state between calls.
 */
#include "VerInfo.h"

#include "common/AppSettings.h"
#include "platform/VersionResource.h"

#include <cstdio>
#include <limits>
#include <vector>

namespace common {

std::uint32_t ExtractBits(const std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count) {
  if (count == 0) return 0;
  std::uint64_t value = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t bit = offset + i;
    // Byte bit >> 3, and within it bit 7 - (bit & 7), so bits are taken high bit first: for the
    // byte 0xA0, offset 0 and count 3 give the bits 1, 0, 1, which is 5.
    value = value << 1 | ((buffer[bit >> 3] >> (7 - (bit & 7))) & 1u);
  }
  return static_cast<std::uint32_t>(value);
}

TModuleVersion EncodeVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                             std::uint16_t build) {
  return TModuleVersion{static_cast<std::uint32_t>(major) << 16 | minor,
                        static_cast<std::uint32_t>(release) << 16 | build};
}

void DecodeVersion(const TModuleVersion& version, std::uint16_t& major, std::uint16_t& minor,
                   std::uint16_t& release, std::uint16_t& build) {
  major = static_cast<std::uint16_t>(version.VersionMS >> 16);
  minor = static_cast<std::uint16_t>(version.VersionMS);
  release = static_cast<std::uint16_t>(version.VersionLS >> 16);
  build = static_cast<std::uint16_t>(version.VersionLS);
}

TModuleVersion GetFileVersion(const std::string& fileName) {
  const platform::TFixedFileVersion fixed = platform::ReadFixedFileVersion(fileName);
  return TModuleVersion{fixed.FileVersionMS, fixed.FileVersionLS};
}

std::uint8_t CompareVersions(const TModuleVersion& a, const TModuleVersion& b) {
  // Each word holds two 16-bit parts, high part first, so comparing the words compares the
  // parts in order.
  if (a.VersionMS != b.VersionMS) return a.VersionMS > b.VersionMS ? 1 : 2;
  if (a.VersionLS != b.VersionLS) return a.VersionLS > b.VersionLS ? 1 : 2;
  return 0;
}

std::int32_t VersionToInt(const TModuleVersion& version) {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  DecodeVersion(version, major, minor, release, build);
  // Unsigned arithmetic wraps where the signed form would overflow.
  const std::uint32_t value =
      ((static_cast<std::uint32_t>(major) * 256u + minor) * 256u + release) * 256u + build;
  return static_cast<std::int32_t>(value);
}

TModuleVersion IntToVersion(std::int32_t packed) {
  const auto bits = static_cast<std::uint32_t>(packed);
  return EncodeVersion(static_cast<std::uint16_t>(bits >> 24 & 0xFF),
                       static_cast<std::uint16_t>(bits >> 16 & 0xFF),
                       static_cast<std::uint16_t>(bits >> 8 & 0xFF),
                       static_cast<std::uint16_t>(bits & 0xFF));
}

std::string VersionToStr(const TModuleVersion& version) {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  DecodeVersion(version, major, minor, release, build);
  char text[32];
  // The longest text, "65535.65535.65535.65535", is 23 characters, so 32 bytes always hold it.
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", major, minor, release, build);
  return text;
}

TModuleVersion StrToVersion(std::string_view text) {
  std::vector<std::string> items;
  SplitToStrings(std::string(text), ".", items, true, true);
  // "1.2.3" has three items and so gives the zero version.
  if (items.size() != 4) return {};
  std::uint16_t parts[4];
  for (std::size_t i = 0; i < 4; ++i)
    parts[i] = static_cast<std::uint16_t>(static_cast<std::uint64_t>(TextToInt64(items[i])) & 0xFFFF);
  return EncodeVersion(parts[0], parts[1], parts[2], parts[3]);
}

std::int64_t TextToInt64(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The magnitude is kept at most one above INT64_MAX, the size of INT64_MIN.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else break;
    // Once this test saturates, later digits keep failing it, because limit is larger than (limit
    // - digit) / base, so the magnitude stays at limit.
    if (magnitude > (limit - digit) / base) {
      magnitude = limit;
    } else {
      magnitude = magnitude * base + digit;
    }
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // -magnitude in unsigned arithmetic, then read back as two's complement.
  return static_cast<std::int64_t>(~magnitude + 1);
}

}  // namespace common
