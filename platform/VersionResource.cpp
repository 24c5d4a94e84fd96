#include "VersionResource.h"

#include "Exceptions.h"
#include "Files.h"
#include "Streams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Layout constants of the PE format.
constexpr std::uint32_t kDosHeaderSize = 64;
constexpr std::uint32_t kPeOffsetField = 0x3C;
constexpr std::uint32_t kCoffHeaderSize = 20;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kResourceDirectorySize = 16;
constexpr std::uint32_t kResourceEntrySize = 8;
constexpr std::uint32_t kResourceDataEntrySize = 16;
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr std::uint32_t kNamedEntryFlag = 0x80000000u;
constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kVersionResourceName = 1;
// VS_VERSIONINFO: three 16-bit words, the key "VS_VERSION_INFO" in UTF-16 with its terminator,
// padding to a 32-bit boundary, then the 52-byte fixed part.
constexpr std::uint32_t kVersionKeyOffset = 6;
constexpr char kVersionKey[] = "VS_VERSION_INFO";
constexpr std::uint32_t kFixedInfoOffset = 40;
constexpr std::uint32_t kFixedInfoSize = 52;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Section {
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  std::uint32_t rawSize = 0;
  std::uint32_t rawOffset = 0;
};

// A byte range of the file in which a structure must lie.
struct Extent {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Reads byte ranges of one file, each checked against the file's length first.
class ImageReader {
public:
  explicit ImageReader(const std::string& fileName)
      : file_(fileName, fmOpenRead | fmShareDenyNone), size_(static_cast<std::uint64_t>(file_.Size())) {}

  std::uint64_t Size() const { return size_; }

  bool ReadAt(std::uint64_t offset, void* buffer, std::uint64_t count) {
    if (offset > size_ || count > size_ - offset) return false;
    file_.SetPosition(static_cast<std::int64_t>(offset));
    return file_.Read(buffer, static_cast<std::int64_t>(count)) == static_cast<std::int64_t>(count);
  }

private:
  TFileStream file_;
  std::uint64_t size_;
};

// Where the bytes of a relative virtual address lie in the file: from the address to the end of
// the raw data of the section that holds it (cut at the file's end).
std::optional<Extent> MapAddress(const std::vector<Section>& sections, std::uint64_t fileSize,
                                 std::uint32_t rva) {
  for (const Section& s : sections) {
    const std::uint64_t start = s.virtualAddress;
    if (rva < start) continue;
    const std::uint64_t delta = rva - start;
    if (delta >= s.rawSize) continue;
    const std::uint64_t begin = static_cast<std::uint64_t>(s.rawOffset) + delta;
    const std::uint64_t end =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(s.rawOffset) + s.rawSize, fileSize);
    if (begin >= end) return std::nullopt;
    return Extent{begin, end};
  }
  return std::nullopt;
}

// Reads `count` bytes at `offset` from the start of `extent`, only when they lie inside it.
bool ReadIn(ImageReader& image, const Extent& extent, std::uint64_t offset, void* buffer,
            std::uint64_t count) {
  const std::uint64_t length = extent.end - extent.begin;
  if (offset > length || count > length - offset) return false;
  return image.ReadAt(extent.begin + offset, buffer, count);
}

// One level of the resource tree: the OffsetToData field of the entry with the ID `id` (or of the
// first entry when `id` is empty) in the directory at `offset` of the resource section.
std::optional<std::uint32_t> FindResourceEntry(ImageReader& image, const Extent& resources,
                                               std::uint32_t offset, std::optional<std::uint32_t> id) {
  std::array<std::uint8_t, kResourceDirectorySize> directory{};
  if (!ReadIn(image, resources, offset, directory.data(), directory.size())) return std::nullopt;
  const std::uint32_t count = static_cast<std::uint32_t>(Get16(&directory[12])) + Get16(&directory[14]);
  if (count == 0) return std::nullopt;
  const std::uint64_t tableSize = static_cast<std::uint64_t>(count) * kResourceEntrySize;
  std::vector<std::uint8_t> table(static_cast<std::size_t>(tableSize));
  if (!ReadIn(image, resources, static_cast<std::uint64_t>(offset) + kResourceDirectorySize, table.data(),
              tableSize))
    return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &table[static_cast<std::size_t>(i) * kResourceEntrySize];
    const std::uint32_t name = Get32(entry);
    if (!id || ((name & kNamedEntryFlag) == 0 && name == *id)) return Get32(entry + 4);
  }
  return std::nullopt;
}

std::optional<TFixedFileVersion> ReadVersion(const std::string& fileName) {
  ImageReader image(fileName);

  std::array<std::uint8_t, kDosHeaderSize> dos{};
  if (!image.ReadAt(0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
  const std::uint64_t peOffset = Get32(&dos[kPeOffsetField]);

  std::array<std::uint8_t, 4 + kCoffHeaderSize> pe{};
  if (!image.ReadAt(peOffset, pe.data(), pe.size()) || std::memcmp(pe.data(), "PE\0\0", 4) != 0)
    return std::nullopt;
  const std::uint16_t sectionCount = Get16(&pe[4 + 2]);
  const std::uint16_t optionalSize = Get16(&pe[4 + 16]);
  const std::uint64_t optionalOffset = peOffset + pe.size();

  // The resource table's entry of the optional header's data directories.
  std::vector<std::uint8_t> optional(optionalSize);
  if (optionalSize < 2 || !image.ReadAt(optionalOffset, optional.data(), optionalSize)) return std::nullopt;
  const std::uint16_t magic = Get16(optional.data());
  std::uint32_t countField = 0;
  if (magic == kPe32Magic)
    countField = 92;
  else if (magic == kPe32PlusMagic)
    countField = 108;
  else
    return std::nullopt;
  const std::uint32_t directoriesField = countField + 4;
  if (optionalSize < directoriesField) return std::nullopt;
  const std::uint32_t directoryCount = Get32(&optional[countField]);
  const std::uint64_t resourceField =
      directoriesField + static_cast<std::uint64_t>(kResourceDirectoryIndex) * 8;
  if (directoryCount <= kResourceDirectoryIndex || resourceField + 8 > optionalSize) return std::nullopt;
  const std::uint32_t resourceRva = Get32(&optional[resourceField]);
  const std::uint32_t resourceSize = Get32(&optional[resourceField + 4]);
  if (resourceRva == 0 || resourceSize == 0) return std::nullopt;

  std::vector<std::uint8_t> table(static_cast<std::size_t>(sectionCount) * kSectionHeaderSize);
  if (!image.ReadAt(optionalOffset + optionalSize, table.data(), table.size())) return std::nullopt;
  std::vector<Section> sections(sectionCount);
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::uint8_t* h = &table[i * kSectionHeaderSize];
    sections[i] = Section{Get32(h + 12), Get32(h + 8), Get32(h + 16), Get32(h + 20)};
  }

  // Offsets inside the resource tree count from the tree's start, within its section's data.
  const std::optional<Extent> resources = MapAddress(sections, image.Size(), resourceRva);
  if (!resources) return std::nullopt;

  // Type, name and language: two subdirectory levels, then a data entry. A fixed depth means a
  // directory that points back at itself cannot keep the walk going.
  const auto type = FindResourceEntry(image, *resources, 0, kResourceTypeVersion);
  if (!type || (*type & kSubdirectoryFlag) == 0) return std::nullopt;
  const auto name = FindResourceEntry(image, *resources, *type & ~kSubdirectoryFlag, kVersionResourceName);
  if (!name || (*name & kSubdirectoryFlag) == 0) return std::nullopt;
  const auto language = FindResourceEntry(image, *resources, *name & ~kSubdirectoryFlag, std::nullopt);
  if (!language || (*language & kSubdirectoryFlag) != 0) return std::nullopt;

  std::array<std::uint8_t, kResourceDataEntrySize> dataEntry{};
  if (!ReadIn(image, *resources, *language, dataEntry.data(), dataEntry.size())) return std::nullopt;
  const std::uint32_t dataRva = Get32(&dataEntry[0]);
  const std::uint32_t dataSize = Get32(&dataEntry[4]);
  const std::optional<Extent> data = MapAddress(sections, image.Size(), dataRva);
  if (!data || dataSize < kFixedInfoOffset + kFixedInfoSize) return std::nullopt;

  std::array<std::uint8_t, kFixedInfoOffset + kFixedInfoSize> info{};
  if (!ReadIn(image, *data, 0, info.data(), info.size())) return std::nullopt;
  const std::uint16_t length = Get16(&info[0]);
  const std::uint16_t valueLength = Get16(&info[2]);
  if (length < info.size() || length > dataSize || valueLength < kFixedInfoSize) return std::nullopt;
  for (std::size_t i = 0; i < sizeof kVersionKey; ++i) {
    if (Get16(&info[kVersionKeyOffset + 2 * i]) != static_cast<std::uint8_t>(kVersionKey[i]))
      return std::nullopt;
  }
  const std::uint8_t* fixed = &info[kFixedInfoOffset];
  if (Get32(fixed) != FixedFileInfoSignature) return std::nullopt;
  return TFixedFileVersion{Get32(fixed + 8), Get32(fixed + 12)};
}

}  // namespace

TFixedFileVersion ReadFixedFileVersion(const std::string& fileName) {
  // Only regular files are opened: a pipe or a device could block or never end.
  if (!FileExists(fileName)) return {};
  try {
    return ReadVersion(fileName).value_or(TFixedFileVersion{});
  } catch (const Exception&) {
    return {};
  }
}

}  // namespace platform
