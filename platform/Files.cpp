/*
 * Answers file and folder questions through stat, works on paths purely as text around PathDelim,
 * and flushes files and folders with fsync. ForceDirectories climbs through ExtractFileDir and
 * creates the folders on the way back down. ExpandFileName puts the current folder in front and
 * then resolves steps on the text alone. Both flush functions first call the observer that
 * SetFlushObserver installed, which a process-wide mutex guards.
 */
#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool FileExists(const std::string& fileName) {
  struct stat st {};
  return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& dirName) {
  struct stat st {};
  return !dirName.empty() && ::stat(dirName.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& dirName) {
  return !dirName.empty() && ::mkdir(dirName.c_str(), 0777) == 0;
}

// Recurses on the parent before creating the folder: for "a/b/c" with only "a" present, it creates
// "a/b" and then "a/b/c". The test parent != dir stops at the root, whose ExtractFileDir is "/"
// again. A failed create still succeeds when the folder is there afterwards.
bool ForceDirectories(const std::string& dirName) {
  const std::string dir = ExcludeTrailingPathDelimiter(dirName);
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  const std::string parent = ExtractFileDir(dir);
  if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
  return CreateDir(dir) || DirectoryExists(dir);
}

std::int64_t FileSizeOf(const std::string& fileName) {
  struct stat st {};
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool DeleteFile(const std::string& fileName) {
  return ::unlink(fileName.c_str()) == 0;
}

// Device and inode together name one file, so two spellings, or a link and its target, compare
// equal. A name that stat cannot examine gives false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ExtractFilePath(const std::string& fileName) {
  const auto pos = fileName.rfind(PathDelim);
  return pos == std::string::npos ? std::string() : fileName.substr(0, pos + 1);
}

// Unlike ExtractFilePath, drops the separator, except for a name directly under the root: "/x"
// gives "/" rather than an empty string.
std::string ExtractFileDir(const std::string& fileName) {
  const auto pos = fileName.rfind(PathDelim);
  if (pos == std::string::npos) return {};
  if (pos == 0) return std::string(1, PathDelim);
  return fileName.substr(0, pos);
}

std::string ExtractFileName(const std::string& fileName) {
  const auto pos = fileName.rfind(PathDelim);
  return pos == std::string::npos ? fileName : fileName.substr(pos + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  const std::string name = ExtractFileName(fileName);
  const auto pos = name.rfind('.');
  return pos == std::string::npos ? std::string() : name.substr(pos);
}

// A dot before the last separator belongs to a folder name: "a.d/f" with ".txt" gives "a.d/f.txt".
std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  const auto slash = fileName.rfind(PathDelim);
  const auto dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  std::string result = path;
  while (result.size() > 1 && result.back() == PathDelim) result.pop_back();
  return result;
}

std::string ExpandFileName(const std::string& fileName) {
  std::string full = fileName;
  if (full.empty() || full.front() != PathDelim) {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles until it fits.
    // Any other error gives back the name unchanged.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return fileName;
      buffer.resize(buffer.size() * 2);
    }
    full = IncludeTrailingPathDelimiter(buffer.data()) + full;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= also takes the text after the last separator. Empty parts and "." are skipped, and ".."
  // drops the previous part but never climbs above the root: "/a/../../b" gives "/b".
  while (start <= full.size()) {
    std::size_t end = full.find(PathDelim, start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& part : parts) result += PathDelim + part;
  return result.empty() ? std::string(1, PathDelim) : result;
}

// ---- flushing to the disk ---------------------------------------------------------------------

namespace {

std::mutex& ObserverMutex() {
  static std::mutex mutex;
  return mutex;
}

TFlushObserver& Observer() {
  static TFlushObserver observer;
  return observer;
}

// Copies the observer under the lock and calls the copy after releasing it. An observer may then
// call SetFlushObserver itself, and a concurrent replacement cannot destroy the function while it
// runs.
void Observe(TFlushKind kind, const std::string& name) {
  TFlushObserver observer;
  {
    std::lock_guard<std::mutex> guard(ObserverMutex());
    observer = Observer();
  }
  if (observer) observer(kind, name);
}

}  // namespace

void SetFlushObserver(TFlushObserver observer) {
  std::lock_guard<std::mutex> guard(ObserverMutex());
  Observer() = std::move(observer);
}

int FlushFile(int fd, const std::string& name) {
  Observe(TFlushKind::File, name);
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int FlushFolder(const std::string& dir) {
  const std::string name = dir.empty() ? std::string(".") : dir;
  Observe(TFlushKind::Folder, name);
  // O_DIRECTORY makes the open fail for a name that is not a folder.
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int result = 0;
  // The fsync error is kept before close runs, and the descriptor is closed on every path once the
  // open has succeeded.
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    result = errno;
    break;
  }
  ::close(fd);
  return result;
}

}  // namespace platform
