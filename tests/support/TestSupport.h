// Helpers shared by the tests: temporary folders, byte files and child processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Runs the test body from another working folder and comes back.
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(saved_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
  std::filesystem::path saved_;
};

// A folder that exists for the life of the object and is removed with everything in it.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

void WriteFileBytes(const std::string& fileName, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& fileName);
Bytes ToBytes(const std::string& text);
Bytes Concat(std::initializer_list<Bytes> parts);
// Bytes from a text of hexadecimal pairs, blanks ignored: "46 57 53".
Bytes Hex(const std::string& text);
// Four little-endian bytes.
Bytes LE32(std::uint32_t value);

// What a finished child process left.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with arguments in a folder (empty: the current one) and waits for it.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir = {});

// The folder of the shared sample movies, or an empty string when it is not there.
std::string CorpusDir();

// ---- permission bits ----

// The permission bits of a file (st_mode & 07777), or -1 when there is no such file.
int FileMode(const std::string& fileName);

// The process's umask as the kernel reports it, read without changing it; -1 where the kernel
// does not report it.
int ProcessUmask();

// Sets the umask for the life of the object and puts the old one back.
class ScopedUmask {
public:
  explicit ScopedUmask(unsigned mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
  unsigned old_;
};

// While it lives, the calling thread (and any process it forks) is held to the permission bits
// of files and folders even when the tests run as root: the thread gives up the rights to
// override them. Without root it changes nothing.
class ScopedPermissionsApply {
public:
  ScopedPermissionsApply();
  ~ScopedPermissionsApply();
  ScopedPermissionsApply(const ScopedPermissionsApply&) = delete;
  ScopedPermissionsApply& operator=(const ScopedPermissionsApply&) = delete;

private:
  bool dropped_ = false;
  std::uint32_t effective_[2] = {0, 0};
};

}  // namespace testsupport
