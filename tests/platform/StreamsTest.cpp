#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Streams.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::Bytes;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
  return bytes;
}

// Runs `body` in a child process and returns its exit code.
template <typename F>
int InChild(F body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(MemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Position(), 6);
  s.SetPosition(2);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 4);
  EXPECT_EQ(std::string(buf, 4), "cdef");
  EXPECT_EQ(s.Read(buf, 1), 0);
  // Writing past the end leaves no gap unaccounted for.
  s.SetPosition(10);
  s.WriteBuffer("z", 1);
  EXPECT_EQ(s.Size(), 11);
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_THROW(s.Seek(-1, SeekOrigin::Beginning), EStreamError);
}

// Positions near the 64-bit limit: a seek that would pass it is refused, and a write whose end
// would pass it moves nothing, instead of wrapping round to a place inside or before the memory.
TEST(MemoryStream, PositionsBeyondTheLimitAreRefused) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  EXPECT_THROW(s.Seek(kMax, SeekOrigin::Current), EStreamError);
  EXPECT_THROW(s.Seek(kMax, SeekOrigin::End), EStreamError);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Seek(kMax - 5, SeekOrigin::Beginning), kMax - 5);
  EXPECT_EQ(s.Write("0123456789", 10), 0);
  EXPECT_THROW(s.WriteBuffer("0123456789", 10), EWriteError);
  EXPECT_EQ(s.Size(), 3);
}

TEST(ResourceStream, SeeksLikeAMemoryStream) {
  static const std::uint8_t kBytes[] = {'a', 'b', 'c'};
  RegisterResource({"StreamsTestBytes", "BIN", kBytes});
  TResourceStream s("streamstestbytes", "bin");
  EXPECT_EQ(s.Seek(1, SeekOrigin::End), 4);
  char c = 0;
  EXPECT_EQ(s.Read(&c, 1), 0);
  EXPECT_EQ(s.Seek(-2, SeekOrigin::End), 1);
  EXPECT_EQ(s.Read(&c, 1), 1);
  EXPECT_EQ(c, 'b');
  EXPECT_THROW(s.Seek(-3, SeekOrigin::Current), EStreamError);
  EXPECT_THROW(s.Seek(std::numeric_limits<std::int64_t>::max(), SeekOrigin::Current), EStreamError);
  EXPECT_EQ(s.Position(), 2);
}

TEST(MemoryStream, ReadBufferRaisesReadErrorWhenShort) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buf[4];
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
}

TEST(Stream, CopyFromCopiesExactCountAcrossBufferBoundaries) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{(1 << 20) - 1}, std::size_t{1 << 20},
                           std::size_t{(1 << 20) * 2 + 5}}) {
    const Bytes data = Pattern(size + 10);
    TMemoryStream src;
    src.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    src.SetPosition(10);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(src, static_cast<std::int64_t>(size)), static_cast<std::int64_t>(size));
    ASSERT_EQ(dst.Size(), static_cast<std::int64_t>(size));
    EXPECT_TRUE(std::equal(dst.Bytes().begin(), dst.Bytes().end(), data.begin() + 10)) << size;
  }
}

TEST(Stream, CopyFromMoreThanTheSourceHoldsRaisesReadError) {
  TMemoryStream src;
  src.WriteBuffer("abc", 3);
  src.SetPosition(0);
  TMemoryStream dst;
  EXPECT_THROW(dst.CopyFrom(src, 4), EReadError);
  EXPECT_THROW(dst.CopyFrom(src, -1), EReadError);
}

TEST(FileStream, OpenErrorsNameTheFile) {
  TempDir dir;
  try {
    TFileStream s(dir.File("missing"), fmOpenRead | fmShareDenyWrite);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("missing"), std::string::npos);
    EXPECT_STREQ(e.ClassName(), "EFOpenError");
  }
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir.File("no/such/folder"), fmCreate), EFCreateError);
}

TEST(FileStream, WritesAndReadsBack) {
  TempDir dir;
  const Bytes data = Pattern(300000);
  {
    TFileStream out(dir.File("f"), fmCreate);
    out.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  }
  TFileStream in(dir.File("f"), fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(in.Size(), 300000);
  in.SetPosition(299990);
  Bytes tail(10);
  in.ReadBuffer(tail.data(), 10);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.end() - 10));
  EXPECT_THROW(in.ReadBuffer(tail.data(), 1), EReadError);
}

// The share modes hold between processes: readers that deny writing share the file, and a file
// held by such a reader can be neither created over nor opened exclusively.
TEST(FileStream, ShareModesConflictAcrossProcesses) {
  TempDir dir;
  const std::string name = dir.File("shared");
  WriteFileBytes(name, {1, 2, 3});
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(InChild([&] {
              try {
                TFileStream second(name, fmOpenRead | fmShareDenyWrite);
                return 0;
              } catch (const EFOpenError&) {
                return 1;
              }
            }),
            0);
  EXPECT_EQ(InChild([&] {
              try {
                TFileStream writer(name, fmCreate);
                return 0;
              } catch (const EFCreateError&) {
                return 1;
              }
            }),
            1);
  // The refused creation did not empty the file.
  EXPECT_EQ(ReadFileBytes(name), (Bytes{1, 2, 3}));
}

TEST(FileStream, ExclusiveHolderBlocksReaders) {
  TempDir dir;
  const std::string name = dir.File("held");
  WriteFileBytes(name, {1});
  TFileStream holder(name, fmOpenReadWrite | fmShareExclusive);
  EXPECT_EQ(InChild([&] {
              try {
                TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
                return 0;
              } catch (const EFOpenError&) {
                return 1;
              }
            }),
            1);
}

TEST(AtomicFileStream, ReplacesTargetOnlyOnCommit) {
  TempDir dir;
  const std::string name = dir.File("target");
  WriteFileBytes(name, {9, 9});
  {
    TAtomicFileStream out(name);
    out.WriteBuffer("new", 3);
    EXPECT_EQ(ReadFileBytes(name), (Bytes{9, 9}));
  }
  // Dropped without Commit: the old file stays and no temporary file is left.
  EXPECT_EQ(ReadFileBytes(name), (Bytes{9, 9}));
  {
    TAtomicFileStream out(name);
    out.WriteBuffer("new", 3);
    out.Commit();
  }
  EXPECT_EQ(ReadFileBytes(name), testsupport::ToBytes("new"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// The temporary file beside the target must itself be a valid name when the target's name
// is as long as a name can be.
TEST(AtomicFileStream, WritesTargetsWithTheLongestNames) {
  TempDir dir;
  for (const std::size_t length : {250u, 255u}) {
    const std::string name = dir.File(std::string(length - 4, 'n') + ".swf");
    WriteFileBytes(name, {1});
    {
      TAtomicFileStream out(name);
      out.WriteBuffer("long", 4);
      out.Commit();
    }
    EXPECT_EQ(ReadFileBytes(name), testsupport::ToBytes("long")) << length;
  }
}

// Opening a pipe that no one writes to neither waits for a writer nor fails: it is an empty file.
TEST(FileStream, APipeOpensWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InChild([&] {
              ::alarm(10);
              TFileStream in(fifo, fmOpenRead | fmShareDenyWrite);
              char c = 0;
              return in.Size() == 0 && in.Read(&c, 1) == 0 ? 0 : 1;
            }),
            0);
}

// Only a regular file can be replaced by a written one: a pipe or a device is refused at once,
// neither waited on nor renamed over.
TEST(AtomicFileStream, RefusesTargetsThatAreNoRegularFiles) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InChild([&] {
              ::alarm(10);
              try {
                TAtomicFileStream out(fifo);
                return 1;
              } catch (const EFCreateError&) {
                return 0;
              }
            }),
            0);
  EXPECT_FALSE(FileExists(fifo));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(AtomicFileStream, RefusesTargetHeldByAReader) {
  TempDir dir;
  const std::string name = dir.File("busy");
  WriteFileBytes(name, {5});
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(InChild([&] {
              try {
                TAtomicFileStream out(name);
                return 0;
              } catch (const EFCreateError&) {
                return 1;
              }
            }),
            1);
  EXPECT_THROW(TAtomicFileStream(dir.Path()), EFCreateError);
}
