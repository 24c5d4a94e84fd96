// Player package files: "FPS" holds standalone players (the player part of projectors), "FPC"
// player modules for the player control. After the three signature bytes comes a signed 32-bit
// entry count, then per entry VersionMS, VersionLS (unsigned 32-bit), a signed 64-bit data size
// and the data; all little-endian, nothing else.
#pragma once

#include "common/VerInfo.h"
#include "platform/Streams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace common {

enum class TPackageKind : std::uint8_t { pkPlayerControl = 0, pkProjector = 1, pkUnknown = 255 };

// Where one player lies in a package file.
struct TFlashPackageEntry {
  TModuleVersion Version;
  std::int64_t DataOffset = 0;
  std::int64_t DataSize = 0;
};

struct TFlashPackage {
  TPackageKind Kind = TPackageKind::pkUnknown;
  std::vector<TFlashPackageEntry> Entries;
};

// Reads the signature and the table of entries, opening the file read-only and denying others
// write access. True when the whole table was read. False, with no entries, for a missing or
// locked file, an unknown signature, a count of 0 or less, a table or a data size the file
// cannot hold (past its end or negative); Kind is pkUnknown when the signature was not read.
bool ReadFlashPackage(const std::string& fileName, TFlashPackage& package);

// Copies exactly the entry's DataSize bytes from DataOffset of the package file to Output's
// current position. False, with nothing written, when the file cannot be opened or does not
// hold all of the entry's data; False also when Output refuses the bytes. Raises nothing.
bool ExtractPackageEntry(const std::string& fileName, const TFlashPackageEntry& entry,
                         platform::TStream& output);

}  // namespace common
