// The built tarnil program driven as a user would, in a temporary folder.
#include "cli/ConsoleOut.h"
#include "cli/Restore.h"
#include "common/SWFMedia.h"
#include "platform/Streams.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// The program's output texts are compared whole, newline included, so a change of wording in the
// program has to be repeated here.
const std::string kRestored = "Shockwave Flash object is restored!\n";
const std::string kNotRestored = "Shockwave Flash object is not restored!\n";
const std::string kNotProjector = "Input is not valid Flash projector!\n";
const std::string kNotExists = "Input not exists!\n";
const std::string kIllegal = "Illegal call! Use -help switch for help.\n";
const std::string kHint = "Korvish Quillon Command Line\nUse -help switch for help.\n";
const std::string kUsage =
    "tarnil [Input Output] [-about]\n"
    "\n"
    "  Input    - projector executable path\n"
    "  Output   - Shockwave Flash object path\n"
    "  -about   - display application informations\n";

// Gives 64 bytes: the three signature letters, then the values 0, 1, 2 … 60, so a wrong offset or
// length in a copy shows up as a mismatch.
Bytes Movie() {
  Bytes movie = ToBytes("FWS");
  for (int i = 0; movie.size() < 64; ++i) movie.push_back(static_cast<std::uint8_t>(i));
  return movie;
}

// The tests expect a projector to be leading bytes, then the movie, then an eight-byte trailer of
// the marker and the movie's length, both little-endian, with the movie taken from just before the
// trailer.
Bytes Projector(const Bytes& movie) {
  return Concat({ToBytes("MZ player part"), movie, LE32(common::ProjectorMarker),
                 LE32(static_cast<std::uint32_t>(movie.size()))});
}

// Relative paths in `args` are given against `dir`, which the tests use as the program's working
// folder.
RunResult Tarnil(const std::vector<std::string>& args, const std::string& dir = {}) {
  return RunProgram(TARNIL_PATH, args, dir);
}

// Counts the direct entries of a folder, without recursing, to prove the program left no stray or
// temporary files.
std::size_t EntriesIn(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

// Every row runs in one empty folder, and none may create a file, write to the error stream or
// exit non-zero, even on a refusal. With two arguments the first is taken as the input path, even
// when it looks like a switch.
TEST(Tarnil, ArgumentCountsAndSwitches) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  const Row rows[] = {
      {{}, kHint},
      {{"a", "b", "c"}, kHint},
      {{"x"}, kIllegal},
      {{"-help"}, kUsage},
      {{"/H"}, kUsage},
      {{"-HELP"}, kUsage},
      {{"-h:x"}, kUsage},
      {{"-help", "extra"}, kNotExists},
      // An empty argument counts as none.
      {{"", "-help"}, kUsage},
      {{"", "x", ""}, kIllegal},
      {{""}, kHint},
  };
  TempDir dir;
  for (const auto& r : rows) {
    const RunResult result = Tarnil(r.args, dir.Path());
    EXPECT_EQ(result.out, r.out) << ::testing::PrintToString(r.args);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
  }
  EXPECT_EQ(EntriesIn(dir.Path()), 0u);
}

TEST(Tarnil, AboutText) {
  // The long, slash and short forms all print the same text; only its start and its line count are
  // checked.
  for (const char* sw : {"-about", "/A", "-a"}) {
    const RunResult result = Tarnil({sw});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("Korvish Quillon Command Line \nVersion 1.2.0.1050\n", 0), 0u) << result.out;
    // Four lines: name, version, notice, address.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  }
}

TEST(Tarnil, RestoresTheMovie) {
  TempDir dir;
  const Bytes movie = Movie();
  WriteFileBytes(dir.File("game.exe"), Projector(movie));
  const RunResult result = Tarnil({dir.File("game.exe"), dir.File("game.swf")});
  EXPECT_EQ(result.out, kRestored);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("game.swf")), movie);
  // Only the input and the output exist afterwards, so no temporary file is left behind.
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
  // Paths with blanks are one argument each.
  WriteFileBytes(dir.File("my game.exe"), Projector(movie));
  // Both paths resolve in the working folder, and the output's missing folder is created.
  EXPECT_EQ(Tarnil({"my game.exe", "my folder/my game.swf"}, dir.Path()).out, kRestored);
  EXPECT_EQ(ReadFileBytes(dir.File("my folder/my game.swf")), movie);
}

TEST(Tarnil, ReplacesAnExistingOutputAndCreatesOneFolderLevel) {
  TempDir dir;
  const Bytes movie = Movie();
  WriteFileBytes(dir.File("p.exe"), Projector(movie));
  // The old contents are longer than the movie, so the equality below proves the file was
  // truncated and not merely overwritten at its start.
  WriteFileBytes(dir.File("old.swf"), ToBytes("old contents that are longer than the movie itself, by far......"));
  EXPECT_EQ(Tarnil({"p.exe", "old.swf"}, dir.Path()).out, kRestored);
  EXPECT_EQ(ReadFileBytes(dir.File("old.swf")), movie);
  EXPECT_EQ(Tarnil({"p.exe", "new/m.swf"}, dir.Path()).out, kRestored);
  EXPECT_EQ(ReadFileBytes(dir.File("new/m.swf")), movie);
  // Two missing levels are not created.
  EXPECT_EQ(Tarnil({"p.exe", "a/b/m.swf"}, dir.Path()).out, kNotRestored);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a/b")));
}

TEST(Tarnil, InputsThatAreNoProjector) {
  TempDir dir;
  WriteFileBytes(dir.File("movie.swf"), Movie());
  WriteFileBytes(dir.File("short.exe"), Bytes(22, 0));
  std::filesystem::create_directory(dir.File("folder"));
  // A plain movie and a short all-zero file both lack the trailer and give the not-a-projector
  // text, while a folder counts as a missing input.
  EXPECT_EQ(Tarnil({"movie.swf", "out.swf"}, dir.Path()).out, kNotProjector);
  EXPECT_EQ(Tarnil({"short.exe", "out.swf"}, dir.Path()).out, kNotProjector);
  EXPECT_EQ(Tarnil({"folder", "out.swf"}, dir.Path()).out, kNotExists);
  EXPECT_EQ(Tarnil({"missing.exe", "out.swf"}, dir.Path()).out, kNotExists);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.swf")));
}

TEST(Tarnil, TrailerLongerThanTheFileLeavesNoOutput) {
  TempDir dir;
  const Bytes movie = Movie();
  // The trailer claims 10000 movie bytes in a far shorter file. Whether or not the output exists,
  // nothing is written, and an existing output keeps its contents.
  Bytes bad = Concat({ToBytes("MZ"), movie, LE32(common::ProjectorMarker), LE32(10000)});
  WriteFileBytes(dir.File("bad.exe"), bad);
  WriteFileBytes(dir.File("keep.swf"), ToBytes("keep me"));
  EXPECT_EQ(Tarnil({"bad.exe", "out.swf"}, dir.Path()).out, kNotRestored);
  EXPECT_EQ(Tarnil({"bad.exe", "keep.swf"}, dir.Path()).out, kNotRestored);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.swf")));
  EXPECT_EQ(ReadFileBytes(dir.File("keep.swf")), ToBytes("keep me"));
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(Tarnil, OutputNamingTheInputLeavesItIntact) {
  TempDir dir;
  const Bytes projector = Projector(Movie());
  WriteFileBytes(dir.File("p.exe"), projector);
  ASSERT_EQ(::symlink("p.exe", dir.File("link.exe").c_str()), 0);
  // The same path, a dotted path, a link and a path through the parent folder all name the input
  // itself, and each is refused with the input unchanged.
  for (const char* output : {"p.exe", "./p.exe", "link.exe"}) {
    EXPECT_EQ(Tarnil({"p.exe", output}, dir.Path()).out, kNotRestored) << output;
    EXPECT_EQ(ReadFileBytes(dir.File("p.exe")), projector) << output;
  }
  EXPECT_EQ(Tarnil({dir.File("p.exe"), dir.Path() + "/../" + std::filesystem::path(dir.Path()).filename().string() + "/p.exe"}).out,
            kNotRestored);
  EXPECT_EQ(ReadFileBytes(dir.File("p.exe")), projector);
  // Only the input and the link remain.
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(Tarnil, OutputHeldOpenIsNotReplaced) {
  TempDir dir;
  WriteFileBytes(dir.File("p.exe"), Projector(Movie()));
  WriteFileBytes(dir.File("busy.swf"), ToBytes("in use"));
  // The holder opens the output and denies others write access for the rest of the test, so the
  // program cannot replace it and reports failure.
  platform::TFileStream holder(dir.File("busy.swf"), platform::fmOpenRead | platform::fmShareDenyWrite);
  EXPECT_EQ(Tarnil({"p.exe", "busy.swf"}, dir.Path()).out, kNotRestored);
  EXPECT_EQ(ReadFileBytes(dir.File("busy.swf")), ToBytes("in use"));
}

TEST(Tarnil, InputHeldForWritingIsAnUnhandledFailure) {
  TempDir dir;
  WriteFileBytes(dir.File("p.exe"), Projector(Movie()));
  // With the input opened exclusively, the open error escapes the program: standard output stays
  // empty, the exit code is 1, and the error stream names the exception class.
  platform::TFileStream holder(dir.File("p.exe"), platform::fmOpenReadWrite | platform::fmShareExclusive);
  const RunResult result = Tarnil({"p.exe", "out.swf"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("EFOpenError"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.swf")));
}

TEST(Tarnil, InputsOfTwoGigabytesAreRefused) {
  TempDir dir;
  const std::string name = dir.File("huge.exe");
  {
    // A sparse file of exactly 2 GiB whose last eight bytes are a valid trailer.
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate grows the file without writing data, and pwrite then puts the trailer in the last
    // eight bytes, so the file is exactly 0x80000000 bytes long yet takes almost no disk space.
    ASSERT_EQ(::ftruncate(fd, 0x80000000LL - 8), 0);
    const Bytes trailer = Concat({LE32(common::ProjectorMarker), LE32(100)});
    ASSERT_EQ(::pwrite(fd, trailer.data(), 8, 0x80000000LL - 8), 8);
    ::close(fd);
  }
  const RunResult result = Tarnil({"huge.exe", "out.swf"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  // The size alone refuses the input despite the valid trailer, with exit code 0 and no output
  // file.
  EXPECT_EQ(result.out, "Input is too large! Projectors of 2 GiB or more are not supported.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.swf")));
}

TEST(RestoreMovieFile, FalseForANonProjectorAndNoOutputLeft) {
  TempDir dir;
  WriteFileBytes(dir.File("movie.swf"), Movie());
  // Calls the restore routine directly, without the program's messages; a false result leaves no
  // output file behind.
  EXPECT_FALSE(tarnil::RestoreMovieFile(dir.File("movie.swf"), dir.File("out.swf")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.swf")));
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  WriteFileBytes(dir.File("p.exe"), Projector(Movie()));
  EXPECT_TRUE(tarnil::RestoreMovieFile(dir.File("p.exe"), dir.File("out.swf")));
  EXPECT_EQ(ReadFileBytes(dir.File("out.swf")), Movie());
}

TEST(ConsoleOut, AlignedColumns) {
  struct Row {
    std::uint16_t width;
    std::size_t length;
    std::uint8_t alignment;
    std::uint8_t column;
  };
  // Centring 30 in 80 gives (80 − 30) / 2 = 25, and 31 gives 49 / 2 = 24. A width of 300 is kept
  // whole when centring, (300 − 30) / 2 = 135, while right alignment uses only its low byte.
  const Row rows[] = {
      {80, 30, tarnil::taLeft, 0},
      {80, 30, tarnil::taRight, 50},
      {80, 30, tarnil::taCenter, 25},
      {80, 31, tarnil::taCenter, 24},  // halves truncate
      {300, 30, tarnil::taRight, 14},  // the low byte of the width: 44 - 30
      {300, 30, tarnil::taCenter, 135},
      {80, 100, tarnil::taRight, 236},   // computed on bytes: -20 modulo 256
      {80, 101, tarnil::taCenter, 246},  // -10 toward zero, as a byte
  };
  for (const Row& r : rows)
    EXPECT_EQ(tarnil::ConsoleOut::AlignedColumn(r.width, r.length, r.alignment), r.column)
        << r.width << " " << r.length << " " << static_cast<int>(r.alignment);
}
