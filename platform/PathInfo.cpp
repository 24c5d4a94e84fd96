/*
 * Examines a path with stat or lstat and sorts its mode into a kind, and resolves a path with
 * realpath.
 */
#include "PathInfo.h"

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace platform {

TPathInfo GetPathInfo(const std::string& path, bool followLinks) {
  struct stat st {};
  // An empty path or a failed call gives the default info, whose Kind is None.
  if (path.empty() || (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return {};
  TPathInfo info;
  info.Mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  if (S_ISREG(st.st_mode)) {
    info.Kind = TPathKind::File;
    info.Size = static_cast<std::int64_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    info.Kind = TPathKind::Directory;
  } else if (S_ISLNK(st.st_mode)) {
    info.Kind = TPathKind::Link;
  } else {
    info.Kind = TPathKind::Other;
  }
  return info;
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  // With a null buffer realpath allocates its result with malloc, so the unique_ptr releases it
  // with free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace platform
