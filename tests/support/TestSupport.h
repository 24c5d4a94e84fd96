// Helpers shared by the tests: temporary folders, byte files and child processes.
#pragma once

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// How long a test waits for something that is bound to come (a window, a drawn frame, a folder
// listing, a child process): long enough for a machine loaded to three times its cores under the
// sanitizers. It costs time only when the thing never comes, and then the test fails.
inline constexpr int LoadedMachineWaitMs = 60000;
inline constexpr int LoadedMachineWaitSeconds = LoadedMachineWaitMs / 1000;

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

// The names in a folder ("." and ".." left out), sorted; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

void WriteFileBytes(const std::string& fileName, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& fileName);
Bytes ToBytes(const std::string& text);
Bytes Concat(std::initializer_list<Bytes> parts);
// Bytes from a text of hexadecimal pairs, blanks ignored: "46 57 53".
Bytes Hex(const std::string& text);
// Four little-endian bytes.
Bytes LE32(std::uint32_t value);

// Bit fields written by hand, most significant bit first; a last partial byte is padded with
// zero bits.
class BitWriter {
public:
  // The low `count` bits of the value.
  void Put(std::uint32_t value, int count);
  const Bytes& Written() const { return bytes_; }
  // Appends the bytes written so far to `out`.
  void AppendTo(Bytes& out) const { out.insert(out.end(), bytes_.begin(), bytes_.end()); }

private:
  Bytes bytes_;
  int used_ = 0;  // bits used of the last byte
};

// What a finished child process left.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with arguments in a folder (empty: the current one) and waits for it.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir = {});

// The folder of the shared sample movies (the environment variable QUILLON_CORPUS_DIR when set,
// else the one beside the repository), or an empty string when it is not there. When the
// environment variable CI is set (to anything), a missing folder is a failure of the calling test
// as well: CI must never pass by skipping the tests of the sample movies.
std::string CorpusDir();
// The folder when it is there; else an empty string, and under CI a failure of the calling test.
std::string SampleMoviesDir(const std::string& folder);

// ---- movie comparisons ----

// Two movie bodies (sequences of tags, as a movie's body or a sprite's tags hold them) compared
// tag by tag. Where they differ, the message names the first tag that differs: its index, its
// code in each, its offset, its length in each and the first differing byte (offset, expected
// and actual value), with the bytes of both tags around it; inside a DefineSprite it goes on to
// the sprite's first differing sub-tag. The bodies themselves are not printed.
testing::AssertionResult SameMovieBody(const char* expectedText, const char* actualText, const Bytes& expected,
                                       const Bytes& actual);
// Two whole movies: the header part by part (signature, version, file length, then the frame
// rectangle, rate and count), then the bodies as SameMovieBody compares them. Compressed movies
// ("CWS") are compared in their uncompressed form, and then byte for byte.
testing::AssertionResult SameMovie(const char* expectedText, const char* actualText, const Bytes& expected,
                                   const Bytes& actual);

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

// The message of the error `run` raises; a test failure, and an empty text, when it raises none.
template <typename TRun>
std::string RaisedMessage(TRun&& run) {
  try {
    run();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no error was raised";
  return {};
}

}  // namespace testsupport

// The tests of the sample movies begin with this: `variable` holds the folder of the sample
// movies; without the folder the test is skipped, or fails when CI is set (CorpusDir).
#define QUILLON_SAMPLE_MOVIES_OR_SKIP(variable)                  \
  const std::string variable = ::testsupport::CorpusDir();        \
  if (variable.empty()) GTEST_SKIP() << "no sample movies in " << QUILLON_CORPUS_DIR

// Movie bodies and whole movies that must be the same; a failure names the first differing tag.
#define EXPECT_SAME_MOVIE_BODY(expected, actual) EXPECT_PRED_FORMAT2(::testsupport::SameMovieBody, expected, actual)
#define ASSERT_SAME_MOVIE_BODY(expected, actual) ASSERT_PRED_FORMAT2(::testsupport::SameMovieBody, expected, actual)
#define EXPECT_SAME_MOVIE(expected, actual) EXPECT_PRED_FORMAT2(::testsupport::SameMovie, expected, actual)
#define ASSERT_SAME_MOVIE(expected, actual) ASSERT_PRED_FORMAT2(::testsupport::SameMovie, expected, actual)
