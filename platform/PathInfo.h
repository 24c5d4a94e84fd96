// What a path names on the file system, and the path with its links resolved: the checks the
// object model makes before it reads or replaces an external file of its XML form, and the bits
// a saved projector takes from the one it was read from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class TPathKind : std::uint8_t { None, File, Directory, Link, Other };

struct TPathInfo {
  TPathKind Kind = TPathKind::None;
  // The size of a regular file.
  std::int64_t Size = 0;
  // The permission bits (rwx for owner, group and others, with set-id and sticky bits).
  std::uint32_t Mode = 0;
};

// What the path names: with followLinks, what a link leads to (None for a dangling one); without,
// a link is Link. None for a path that does not exist or cannot be examined.
TPathInfo GetPathInfo(const std::string& path, bool followLinks);

// The absolute path of an existing file or folder with every link and "." or ".." step
// resolved; none when it does not exist.
std::optional<std::string> ResolvedPath(const std::string& path);

}  // namespace platform
