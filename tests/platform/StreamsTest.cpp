#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Streams.h"

#include "FlushWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include <fcntl.h>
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

// Growing without zero-fill keeps what was there; SetSize and writes past the end still give zeros
// wherever nothing was written; the front removed moves neither the bytes nor the content.
TEST(MemoryStream, GrowsForOverwriteAndDropsItsFront) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetSizeForOverwrite(4);
  EXPECT_EQ(s.Size(), 4);
  EXPECT_EQ(s.Position(), 4);
  s.SetSizeForOverwrite(100000);
  EXPECT_EQ(s.Size(), 100000);
  EXPECT_EQ(Bytes(s.Memory(), s.Memory() + 4), testsupport::ToBytes("abcd"));
  std::memset(s.Memory() + 4, 0x55, 99996);
  s.SetSize(4);
  s.SetSize(8);
  EXPECT_EQ(s.Bytes(), testsupport::Hex("61 62 63 64 00 00 00 00"));
  s.SetPosition(12);
  s.WriteBuffer("z", 1);
  EXPECT_EQ(s.Bytes(), testsupport::Hex("61 62 63 64 00 00 00 00 00 00 00 00 7A"));

  const std::uint8_t* third = s.Memory() + 2;
  s.SetPosition(5);
  s.RemoveFront(2);
  EXPECT_EQ(s.Memory(), third);
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Bytes(), testsupport::Hex("63 64 00 00 00 00 00 00 00 00 7A"));
  // Growing past the room moves the content to the start of a new buffer.
  s.SetPosition(s.Size());
  const Bytes more = Pattern(300000);
  s.WriteBuffer(more.data(), static_cast<std::int64_t>(more.size()));
  EXPECT_EQ(s.Size(), 11 + 300000);
  EXPECT_EQ(Bytes(s.Memory(), s.Memory() + 3), testsupport::Hex("63 64 00"));
  EXPECT_TRUE(std::equal(more.begin(), more.end(), s.Memory() + 11));
  s.RemoveFront(1u << 30);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  s.WriteBuffer("q", 1);
  EXPECT_EQ(s.Bytes(), testsupport::ToBytes("q"));
  // The view compares by content and converts to a vector.
  const Bytes copy = s.Bytes();
  EXPECT_EQ(copy, testsupport::ToBytes("q"));
  EXPECT_FALSE(s.Bytes() == testsupport::ToBytes("qq"));
  s.Clear();
  EXPECT_TRUE(s.Bytes().empty());
  EXPECT_THROW(s.SetSizeForOverwrite(-1), EStreamError);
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
              ::alarm(testsupport::LoadedMachineWaitSeconds);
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
              ::alarm(testsupport::LoadedMachineWaitSeconds);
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

// The new file reaches the disk before it is renamed over the target, and the folder after the
// rename, so a power cut leaves the old file or the new one.
TEST(AtomicFileStream, FlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  TempDir dir;
  const std::string name = dir.File("doc.swf");
  for (const bool exists : {true, false}) {
    if (exists) WriteFileBytes(name, testsupport::ToBytes("old"));
    testsupport::FlushWatch watch([&] {
      if (!FileExists(name)) return std::string("none");
      const Bytes bytes = ReadFileBytes(name);
      return std::string(bytes.begin(), bytes.end());
    });
    {
      TAtomicFileStream out(name);
      out.WriteBuffer("new", 3);
      EXPECT_TRUE(watch.Flushes().empty());
      out.Commit();
    }
    const std::string before = exists ? "old" : "none";
    ASSERT_EQ(watch.Flushes().size(), 2u) << exists;
    EXPECT_EQ(watch.Flushes()[0].kind, TFlushKind::File);
    EXPECT_EQ(ExtractFileDir(watch.Flushes()[0].name), dir.Path());
    EXPECT_NE(watch.Flushes()[0].name, name);
    EXPECT_EQ(watch.Flushes()[0].target, before);
    EXPECT_EQ(watch.Flushes()[1].kind, TFlushKind::Folder);
    EXPECT_EQ(watch.Flushes()[1].name, dir.Path());
    EXPECT_EQ(watch.Flushes()[1].target, "new");
    platform::DeleteFile(name);
  }
  // A file named without a folder flushes the current one.
  testsupport::WorkingFolder here(dir.Path());
  testsupport::FlushWatch watch([] { return std::string(); });
  TAtomicFileStream out("plain.swf");
  out.Commit();
  ASSERT_EQ(watch.Flushes().size(), 2u);
  EXPECT_EQ(watch.Flushes()[1].name, ".");
  EXPECT_TRUE(FileExists(dir.File("plain.swf")));
}

// The written file's permission bits: a document keeps the bits of the file it replaces or is
// created with the umask's, a program is executable as far as the umask allows, and given bits
// are taken as they are.
TEST(AtomicFileStream, PermissionBitsFollowTheRule) {
  const testsupport::ScopedUmask mask(027);
  struct Row {
    const char* name;
    TFileModeRule rule;
    int targetMode;  // -1: no target
    int expected;
  };
  const Row rows[] = {
      {"new document", TFileModeRule::Document(), -1, 0640},
      {"replaced document keeps its bits", TFileModeRule::Document(), 0604, 0604},
      {"replaced private document", TFileModeRule::Document(), 0600, 0600},
      {"new program", TFileModeRule::Program(), -1, 0750},
      {"program over a document", TFileModeRule::Program(), 0644, 0750},
      {"given bits, new file", TFileModeRule::Exactly(0755), -1, 0755},
      {"given bits over another file", TFileModeRule::Exactly(0700), 0666, 0700},
  };
  TempDir dir;
  for (const Row& row : rows) {
    const std::string name = dir.File("target");
    platform::DeleteFile(name);
    if (row.targetMode >= 0) {
      WriteFileBytes(name, {1});
      ASSERT_EQ(::chmod(name.c_str(), static_cast<mode_t>(row.targetMode)), 0);
    }
    TAtomicFileStream out(name, row.rule);
    out.WriteBuffer("x", 1);
    out.Commit();
    EXPECT_EQ(testsupport::FileMode(name), row.expected) << row.name;
  }
}

// Saves never touch the process's umask: another thread that reads it, and creates files, while
// saves run finds it as it was set.
TEST(AtomicFileStream, NeverChangesTheUmask) {
  const testsupport::ScopedUmask mask(027);
  TempDir dir;
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::atomic<int> looks{0};
  std::thread watcher([&] {
    const std::string probe = dir.File("probe");
    while (!done.load()) {
      const int umask = testsupport::ProcessUmask();
      if (umask >= 0 && umask != 027) ++wrong;
      const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        if (testsupport::FileMode(probe) != 0640) ++wrong;
        ::unlink(probe.c_str());
      }
      ++looks;
    }
  });
  for (int i = 0; i < 300 || looks.load() < 50; ++i) {
    const std::string name = dir.File("saved" + std::to_string(i % 7));
    TAtomicFileStream out(name, i % 2 == 0 ? TFileModeRule::Document() : TFileModeRule::Program());
    out.WriteBuffer("x", 1);
    out.Commit();
    if (i > 100000) break;
  }
  done = true;
  watcher.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(testsupport::ProcessUmask() < 0 ? 027 : testsupport::ProcessUmask(), 027);
}

