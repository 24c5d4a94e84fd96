// A minimal PE image with one resource section that holds a version resource, for the tests of
// the version reader. Offsets of the parts are given so that tests can damage them on purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

struct PeImage {
  std::vector<std::uint8_t> bytes;
  // File offsets of the parts.
  std::size_t peHeader = 0;           // "PE\0\0"
  std::size_t optionalHeader = 0;     // the optional header's magic
  std::size_t resourceDirectory = 0;  // data directory 2: RVA, size
  std::size_t sectionTable = 0;
  std::size_t resources = 0;  // the resource section's data: the root directory
  std::size_t typeEntry = 0;  // the root's entry of type 16
  std::size_t nameDirectory = 0;
  std::size_t nameEntry = 0;
  std::size_t languageEntry = 0;
  std::size_t dataEntry = 0;
  std::size_t versionInfo = 0;  // VS_VERSIONINFO
  std::size_t fixedInfo = 0;    // VS_FIXEDFILEINFO
  std::size_t versionInfoEnd = 0;

  void Put16(std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void Put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

// An image whose version resource says major.minor.release.build (PE32, or PE32+ when asked).
inline PeImage BuildPeImage(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                            std::uint16_t build, bool pe32Plus = false) {
  constexpr std::uint32_t kSectionRva = 0x1000;
  PeImage image;
  image.bytes.assign(0x400, 0);
  auto& b = image.bytes;
  b[0] = 'M';
  b[1] = 'Z';
  image.peHeader = 0x40;
  image.Put32(0x3C, static_cast<std::uint32_t>(image.peHeader));
  std::memcpy(&b[image.peHeader], "PE\0\0", 4);
  const std::size_t coff = image.peHeader + 4;
  const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
  image.Put16(coff + 0, pe32Plus ? 0x8664 : 0x14C);  // machine
  image.Put16(coff + 2, 1);                          // one section
  image.Put16(coff + 16, optionalSize);
  image.Put16(coff + 18, 0x0102);  // executable image
  image.optionalHeader = coff + 20;
  image.Put16(image.optionalHeader, pe32Plus ? 0x20B : 0x10B);
  const std::size_t countField = image.optionalHeader + (pe32Plus ? 108 : 92);
  image.Put32(countField, 16);
  image.resourceDirectory = countField + 4 + 2 * 8;

  image.sectionTable = image.optionalHeader + optionalSize;
  image.resources = 0x200;
  const std::size_t r = image.resources;
  // Root: one ID entry, type 16, pointing at the name directory.
  image.Put16(r + 14, 1);
  image.typeEntry = r + 16;
  image.Put32(image.typeEntry, 16);
  image.Put32(image.typeEntry + 4, 0x80000000u | 0x18);
  // Name directory: name 1, pointing at the language directory.
  image.nameDirectory = r + 0x18;
  image.Put16(image.nameDirectory + 14, 1);
  image.nameEntry = image.nameDirectory + 16;
  image.Put32(image.nameEntry, 1);
  image.Put32(image.nameEntry + 4, 0x80000000u | 0x30);
  // Language directory: US English, pointing at the data entry.
  image.Put16(r + 0x30 + 14, 1);
  image.languageEntry = r + 0x40;
  image.Put32(image.languageEntry, 0x409);
  image.Put32(image.languageEntry + 4, 0x48);
  // Data entry: the version information right behind it.
  image.dataEntry = r + 0x48;
  image.versionInfo = r + 0x58;
  constexpr std::uint16_t kInfoLength = 40 + 52;
  image.Put32(image.dataEntry, kSectionRva + 0x58);
  image.Put32(image.dataEntry + 4, kInfoLength);
  // VS_VERSIONINFO: length, value length, type, the key in UTF-16, padding, the fixed part.
  image.Put16(image.versionInfo, kInfoLength);
  image.Put16(image.versionInfo + 2, 52);
  const char key[] = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < sizeof key; ++i)
    image.Put16(image.versionInfo + 6 + 2 * i, static_cast<std::uint8_t>(key[i]));
  image.fixedInfo = image.versionInfo + 40;
  image.Put32(image.fixedInfo, 0xFEEF04BD);
  image.Put32(image.fixedInfo + 4, 0x00010000);
  image.Put32(image.fixedInfo + 8, static_cast<std::uint32_t>(major) << 16 | minor);
  image.Put32(image.fixedInfo + 12, static_cast<std::uint32_t>(release) << 16 | build);
  image.Put32(image.fixedInfo + 16, static_cast<std::uint32_t>(major) << 16 | minor);
  image.Put32(image.fixedInfo + 20, static_cast<std::uint32_t>(release) << 16 | build);
  image.versionInfoEnd = image.versionInfo + kInfoLength;

  const auto resourceSize = static_cast<std::uint32_t>(image.versionInfoEnd - r);
  image.Put32(image.resourceDirectory, kSectionRva);
  image.Put32(image.resourceDirectory + 4, resourceSize);
  // The one section, ".rsrc".
  const std::size_t s = image.sectionTable;
  std::memcpy(&b[s], ".rsrc\0\0\0", 8);
  image.Put32(s + 8, resourceSize);                    // virtual size
  image.Put32(s + 12, kSectionRva);                    // virtual address
  image.Put32(s + 16, 0x200);                          // raw size
  image.Put32(s + 20, static_cast<std::uint32_t>(r));  // raw offset
  image.Put32(s + 36, 0x40000040);                     // initialised, readable data
  return image;
}

}  // namespace testsupport
