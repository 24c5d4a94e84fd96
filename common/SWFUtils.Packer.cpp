#include "SWFUtils.Packer.h"

#include "platform/Exceptions.h"

#include <cstring>

namespace common {

namespace {

constexpr std::int64_t kSignatureSize = 3;
constexpr std::int64_t kCountSize = 4;
constexpr std::int64_t kEntryHeaderSize = 16;

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Get32(p)) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}

// Reads the table; false at the first thing the file cannot hold.
bool ReadTable(platform::TStream& file, TFlashPackage& package) {
  const std::int64_t size = file.Size();
  char signature[kSignatureSize];
  file.ReadBuffer(signature, kSignatureSize);
  if (std::memcmp(signature, "FPC", 3) == 0)
    package.Kind = TPackageKind::pkPlayerControl;
  else if (std::memcmp(signature, "FPS", 3) == 0)
    package.Kind = TPackageKind::pkProjector;
  else
    return false;

  std::uint8_t countBytes[kCountSize];
  file.ReadBuffer(countBytes, kCountSize);
  const auto count = static_cast<std::int32_t>(Get32(countBytes));
  if (count <= 0) return false;
  // Every entry has a 16-byte header, so a count the file cannot hold is refused before any of
  // the table is read.
  std::int64_t position = kSignatureSize + kCountSize;
  if (count > (size - position) / kEntryHeaderSize) return false;

  package.Entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t header[kEntryHeaderSize];
    if (position > size - kEntryHeaderSize) return false;
    file.SetPosition(position);
    file.ReadBuffer(header, kEntryHeaderSize);
    TFlashPackageEntry entry;
    entry.Version = TModuleVersion{Get32(header), Get32(header + 4)};
    entry.DataOffset = position + kEntryHeaderSize;
    entry.DataSize = static_cast<std::int64_t>(Get64(header + 8));
    if (entry.DataSize < 0) return false;
    package.Entries.push_back(entry);
    // The last entry's data is not looked at: a file cut inside it still reads, the entries in
    // front of it stay usable and copying the cut one fails. Any other entry's data must end
    // inside the file, since the next header follows it; checking that first also keeps the next
    // position from overflowing.
    if (i + 1 == count) break;
    if (entry.DataSize > size - entry.DataOffset) return false;
    position = entry.DataOffset + entry.DataSize;
  }
  return true;
}

}  // namespace

bool ReadFlashPackage(const std::string& fileName, TFlashPackage& package) {
  package.Entries.clear();
  package.Kind = TPackageKind::pkUnknown;
  try {
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    if (ReadTable(file, package)) return true;
  } catch (const platform::Exception&) {
    // Missing, locked or ending inside the table.
  }
  package.Entries.clear();
  return false;
}

bool ExtractPackageEntry(const std::string& fileName, const TFlashPackageEntry& entry,
                         platform::TStream& output) {
  try {
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    const std::int64_t size = file.Size();
    // Checked before anything is copied, so a short file never yields a partial copy.
    if (entry.DataOffset < 0 || entry.DataSize < 0 || entry.DataOffset > size ||
        entry.DataSize > size - entry.DataOffset)
      return false;
    if (entry.DataSize == 0) return true;
    file.SetPosition(entry.DataOffset);
    output.CopyFrom(file, entry.DataSize);
    return true;
  } catch (const platform::Exception&) {
    return false;
  }
}

}  // namespace common
