// The main window's file work without the window: background colour, header rewrite, writing
// movies and projectors, the status-bar texts, the save dialog's filters, the recent-file list
// and the About dialog's player rows.
#include "MainWindowFixtures.h"

#include "app/AboutDlg.h"
#include "app/MovieDocument.h"
#include "app/RecentFiles.h"
#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Mutex.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <functional>
#include <string>
#include <vector>

using namespace mainwintest;
using common::TMediaKind;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Writes the bytes and then rewinds to position 0, so each reader starts at the signature; tests
// that need the stream read from another position move it after this call.
void Fill(platform::TMemoryStream& stream, const Bytes& bytes) {
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
}

// Parses the header fields of a movie held in memory; a failed read is recorded as a non-fatal
// test failure and the default-built info is still returned.
common::TMovieInfo InfoOf(const Bytes& movie) {
  platform::TMemoryStream stream;
  Fill(stream, movie);
  common::TMovieInfo info;
  EXPECT_TRUE(common::ReadMovieInfo(stream, info));
  return info;
}

}  // namespace

// ---- background colour ---------------------------------------------------------------------------

struct BackgroundCase {
  // Printed after every failing expectation of the case, so a broken row can be found in the
  // output.
  const char* name;
  Bytes movie;
  // The packed result with red in the lowest byte, e.g. Background(0x12, 0x34, 0x56) gives
  // 0x563412; -1 stands for no colour found on the main timeline.
  std::int32_t color;
};

// Only the first SetBackgroundColor tag directly in the main timeline counts: later ones, ones
// nested in a DefineSprite, and empty ones are passed over.
TEST(ReadBackgroundColor, FirstTagOfTheMainTimeline) {
  const std::vector<BackgroundCase> cases = {
      {"red movie", RedMovie(), 0x0000FF},
      {"colour bytes go red lowest", Movie({}, {Background(0x12, 0x34, 0x56)}), 0x563412},
      {"no SetBackgroundColor", Movie({}, {ShowFrame()}), -1},
      // An empty SetBackgroundColor is kept raw: it names no colour.
      {"an empty SetBackgroundColor", Movie({}, {Tag(9, {}), ShowFrame()}), -1},
      {"no tag at all", Movie({}, {}), -1},
      {"the first of two", Movie({}, {Background(1, 2, 3), ShowFrame(), Background(4, 5, 6)}), 0x030201},
      {"one inside a sprite is not looked at",
       Movie({}, {Sprite(1, Concat({Background(9, 9, 9), ShowFrame()})), Background(1, 1, 1)}), 0x010101},
      {"only inside a sprite", Movie({}, {Sprite(1, Background(9, 9, 9))}), -1},
      // A DefineShape whose body is garbage is never read: only SetBackgroundColor objects are made.
      {"other tags are not parsed", Movie({}, {Tag(2, {0xFF, 0xFF, 0xFF, 0xFF}), Background(7, 8, 9)}), 0x090807},
  };
  for (const BackgroundCase& c : cases) {
    platform::TMemoryStream stream;
    Fill(stream, c.movie);
    // The stream is left at its end before the call, and the colours are still found, so
    // ReadBackgroundColor does not depend on where the caller left the position.
    stream.SetPosition(stream.Size());
    EXPECT_EQ(app::ReadBackgroundColor(stream), c.color) << c.name;
  }
}

TEST(ReadBackgroundColor, CompressedMovieAndNoMovie) {
  // The same movie compressed gives the same colour.
  const Bytes movie = Movie({}, {Background(0x20, 0x40, 0x60)});
  platform::TMemoryStream plain;
  Fill(plain, movie);
  platform::TMemoryStream compressed;
  // An immediately invoked lambda lets the header be const; EXPECT is used inside because gtest's
  // ASSERT macros need a function returning void.
  const common::TMovieHeader header = [&] {
    common::TMovieHeader h;
    EXPECT_TRUE(common::ReadMovieHeader(plain, h));
    return h;
  }();
  // Rewriting with the movie's own header and compress set turns the version 8 movie into a
  // compressed one, which the 'C' of the signature confirms.
  ASSERT_TRUE(app::RewriteMovieHeader(plain, compressed, header, true));
  ASSERT_EQ(compressed.Memory()[0], 'C');
  // The compressed stream is read as the rewrite left it, with no rewind, and gives the colour
  // bytes 0x20, 0x40, 0x60 packed as 0x604020.
  EXPECT_EQ(app::ReadBackgroundColor(compressed), 0x604020);

  // Text without a movie signature yields -1, not an exception, unlike a compressed movie whose
  // body fails.
  platform::TMemoryStream garbage;
  Fill(garbage, testsupport::ToBytes("no movie here at all, really"));
  EXPECT_EQ(app::ReadBackgroundColor(garbage), -1);
}

// A compressed movie whose body cannot be read is no movie: cut short behind its header,
// or with bytes behind the header that do not inflate.
TEST(ReadBackgroundColor, UnreadableCompressedBodyIsNoMovie) {
  // Three thousand bytes that vary with i, so the compressed body stays long enough to be cut at
  // several points.
  Bytes data;
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<std::uint8_t>(i * 7919 >> 3));
  const Bytes whole = Compressed(Movie({}, {Background(1, 2, 3), Tag(77, data), ShowFrame()}));
  ASSERT_FALSE(whole.empty());
  // Three prefixes of the compressed file: 24 bytes, half of it, and all but its last 8 bytes;
  // each must raise EInvalidSWDMedia rather than give a colour or -1.
  for (const std::size_t keep : {std::size_t{24}, whole.size() / 2, whole.size() - 8}) {
    platform::TMemoryStream cut;
    Fill(cut, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
    EXPECT_THROW(app::ReadBackgroundColor(cut), common::EInvalidSWDMedia) << keep;
  }
  // Bytes 0 to 7 (three signature bytes, the version and the four-byte length) are kept, so the
  // file still looks like a compressed movie while its body does not inflate.
  Bytes damaged = whole;
  for (std::size_t i = 8; i < damaged.size(); ++i) damaged[i] = 0xFF;
  platform::TMemoryStream bad;
  Fill(bad, damaged);
  EXPECT_THROW(app::ReadBackgroundColor(bad), common::EInvalidSWDMedia);
  // The untouched file must still give 0x030201, so the throws above come from the cutting and
  // damage, not from the large tag 77.
  platform::TMemoryStream intact;
  Fill(intact, whole);
  EXPECT_EQ(app::ReadBackgroundColor(intact), 0x030201);
}

// ---- header rewrite ------------------------------------------------------------------------------

struct RewriteCase {
  const char* name;
  // Version and compression of the source movie before the rewrite.
  std::uint8_t fromVersion;
  bool fromCompressed;
  // The version and compression asked of RewriteMovieHeader.
  std::uint8_t version;
  bool compress;
  // The expected signature and version afterwards, which differ from the request where version 6
  // is a bound.
  const char* signature;
  std::uint8_t resultVersion;
};

// The cases show compression is only applied at version 6 or above: FWS 5 with compress stays FWS
// 5, and a compressed movie asked for version 5 comes out at version 6.
TEST(RewriteMovieHeader, VersionCompressionRectangleAndRate) {
  const std::vector<RewriteCase> cases = {
      {"FWS 8 compressed", 8, false, 8, true, "CWS", 8},
      {"CWS 8 uncompressed", 8, true, 8, false, "FWS", 8},
      {"CWS 8 kept", 8, true, 10, true, "CWS", 10},
      {"FWS 5 raised to 6 and compressed", 5, false, 6, true, "CWS", 6},
      {"FWS 5 stays uncompressed below 6", 5, false, 5, true, "FWS", 5},
      {"CWS lowered below 6 is kept at 6, then uncompressed", 8, true, 5, false, "FWS", 6},
  };
  for (const RewriteCase& c : cases) {
    MovieLayout layout;
    layout.version = c.fromVersion;
    const Bytes original = Movie(layout, {Background(1, 2, 3), ShowFrame()});
    platform::TMemoryStream source;
    // Compressed sources are built by the fixture, which goes through RewriteMovieHeader itself.
    Fill(source, c.fromCompressed ? Compressed(original) : original);
    ASSERT_TRUE(common::IsMovieStream(source)) << c.name;
    common::TMovieHeader header;
    header.Version = c.version;
    // The rectangle is in twips; a negative Ymin checks that signed corners survive the rewrite.
    header.Xmin = 200;
    header.Xmax = 6000;
    header.Ymin = -40;
    header.Ymax = 4000;
    // 29.96875 is 29 plus 248/256, so the header must store 29 as FrameRateInt and 248 as
    // FrameRateFrac.
    header.FrameRate = 29.96875F;
    platform::TMemoryStream target;
    ASSERT_TRUE(app::RewriteMovieHeader(source, target, header, c.compress)) << c.name;
    common::TMovieInfo info;
    ASSERT_TRUE(common::ReadMovieInfo(target, info)) << c.name;
    EXPECT_EQ(info.SignatureText(), c.signature) << c.name;
    EXPECT_EQ(info.Version, c.resultVersion) << c.name;
    EXPECT_EQ(info.Rect(), (common::TMovieRect{200, 6000, -40, 4000})) << c.name;
    EXPECT_EQ(info.FrameRateInt, 29) << c.name;
    EXPECT_EQ(info.FrameRateFrac, 248) << c.name;
    // The body is carried over unchanged: the background tag still reads as 1, 2, 3.
    EXPECT_EQ(app::ReadBackgroundColor(target), 0x030201) << c.name;
  }
}

// ---- writing the document ------------------------------------------------------------------------

TEST(WriteMovie, MovieReplacesTheFileWhole) {
  // The old file of 5000 bytes is longer than the movie, so an exact byte match shows no tail is
  // left; one folder entry shows no temporary file remains.
  TempDir dir;
  const std::string path = dir.File("out.swf");
  WriteFileBytes(path, Bytes(5000, 0xAA));
  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  app::WriteMovie(path, TMediaKind::mkSWF, movie);
  EXPECT_EQ(ReadFileBytes(path), RedMovie());
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.swf"});
}

// The player part is taken from the file as it is when written, not as it was when the document
// was opened.
TEST(WriteMovie, ProjectorKeepsThePlayerPartOfTheFileAtThatMoment) {
  TempDir dir;
  const std::string path = dir.File("game.exe");
  const Bytes oldMovie = Movie({}, {Background(1, 1, 1)});
  WriteFileBytes(path, Projector(Player("first"), oldMovie));
  // The file changes after it was opened: its player part now is another.
  WriteFileBytes(path, Projector(Player("second"), oldMovie));
  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  app::WriteMovie(path, TMediaKind::mkProjector, movie);
  // The new movie follows the second player part, with the trailer built by Projector.
  EXPECT_EQ(ReadFileBytes(path), Projector(Player("second"), RedMovie()));
}

// With mkNone WriteMovie writes nothing, and no file is created at the path.
TEST(WriteMovie, NothingIsWrittenForNoMedia) {
  TempDir dir;
  const std::string path = dir.File("none.swf");
  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  app::WriteMovie(path, TMediaKind::mkNone, movie);
  EXPECT_FALSE(platform::FileExists(path));
}

// Both checks throw before the target is touched: its bytes stay as they were, and the folder
// holds no file besides target.exe.
TEST(WriteMovie, ProjectorChecksComeBeforeTheFileChanges) {
  TempDir dir;
  const Bytes projector = Projector(Player("p"), RedMovie());
  struct Case {
    const char* name;
    Bytes existing;
    Bytes stream;
  };
  const std::vector<Case> cases = {
      {"the file at the target is no projector", RedMovie(), RedMovie()},
      {"the document is no movie", projector, testsupport::ToBytes("this is not a movie, it is text")},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("target.exe");
    WriteFileBytes(path, c.existing);
    platform::TMemoryStream movie;
    Fill(movie, c.stream);
    EXPECT_THROW(app::WriteMovie(path, TMediaKind::mkProjector, movie), platform::Exception) << c.name;
    EXPECT_EQ(ReadFileBytes(path), c.existing) << c.name;
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 1U) << c.name;
  }
  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  // A projector target that does not exist raises EFOpenError, since its player part cannot be
  // read, and no file is created.
  EXPECT_THROW(app::WriteMovie(dir.File("missing.exe"), TMediaKind::mkProjector, movie), platform::EFOpenError);
  EXPECT_FALSE(platform::FileExists(dir.File("missing.exe")));
}

TEST(WriteMovie, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("big.swf");
  const Bytes old = Movie({}, {Background(3, 3, 3)});
  WriteFileBytes(path, old);
  // A movie larger than the file-size limit: the write stops half way.
  Bytes padding(200000, 0);
  const Bytes big = Movie({}, {Tag(77, padding)});
  platform::TMemoryStream movie;
  Fill(movie, big);

  // The file-size limit is lowered for this process only, and the old limit is kept for restoring.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, exceeding RLIMIT_FSIZE makes the write fail with an error instead of
  // ending the process.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // 65536 bytes is well below the movie of more than 200000 bytes, so the write stops part of the
  // way through.
  limited.rlim_cur = 65536;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool failed = false;
  try {
    app::WriteMovie(path, TMediaKind::mkSWF, movie);
  } catch (const platform::Exception&) {
    failed = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(failed);
  // The old file keeps its bytes and no temporary file is left beside it.
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"big.swf"});
}

TEST(WriteMovieAs, ProjectorOnAPackageEntry) {
  TempDir dir;
  const std::string package = dir.File("flash.fps");
  // Each entry is major, minor, release, build and the player bytes; two entries let the test pick
  // the second.
  WriteFileBytes(package, Package("FPS", {{9, 0, 0, 0, Player("nine")}, {10, 1, 0, 0, Player("ten")}}));
  common::TFlashPackage projectors;
  ASSERT_TRUE(common::ReadFlashPackage(package, projectors));
  ASSERT_EQ(projectors.Entries.size(), 2U);

  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  // The player part comes from entry 1 of the package ("ten"), read from the package file at the
  // time of the write.
  app::WriteMovieAs(dir.File("game.exe"), TMediaKind::mkProjector, package, projectors.Entries[1], movie);
  EXPECT_EQ(ReadFileBytes(dir.File("game.exe")), Projector(Player("ten"), RedMovie()));

  // For mkSWF the package entry is not used: the file holds the movie alone.
  app::WriteMovieAs(dir.File("plain.swf"), TMediaKind::mkSWF, package, projectors.Entries[1], movie);
  EXPECT_EQ(ReadFileBytes(dir.File("plain.swf")), RedMovie());
}

TEST(WriteMovieAs, AnEntryCutShortWritesNothing) {
  TempDir dir;
  const std::string package = dir.File("flash.fps");
  const Bytes whole = Package("FPS", {{10, 1, 0, 0, Player("ten")}});
  WriteFileBytes(package, whole);
  common::TFlashPackage projectors;
  ASSERT_TRUE(common::ReadFlashPackage(package, projectors));
  // The package changes after the window read it: its entry ends early now.
  WriteFileBytes(package, Bytes(whole.begin(), whole.end() - 10));
  WriteFileBytes(dir.File("game.exe"), RedMovie());
  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  // EReadError is raised before game.exe is opened for writing, so it keeps its old bytes.
  EXPECT_THROW(app::WriteMovieAs(dir.File("game.exe"), TMediaKind::mkProjector, package, projectors.Entries[0], movie),
               platform::EReadError);
  EXPECT_EQ(ReadFileBytes(dir.File("game.exe")), RedMovie());
}

// ---- a movie cut short -------------------------------------------------------------------------

// Which documents are cut: only an uncompressed movie whose header states more bytes than it
// holds. Storing the held length mends exactly those and leaves every other stream as it is.
TEST(CutMovie, OnlyAnUncompressedMovieShorterThanItsHeaderIsCut) {
  // HalfMovie states the full length in its header but holds half of those bytes.
  const Bytes half = HalfMovie();
  const Bytes whole = RedMovie();
  struct Case {
    const char* name;
    Bytes stream;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"cut in half", half, true},
      {"one byte short", Bytes(whole.begin(), whole.end() - 1), true},
      {"whole", whole, false},
      {"longer than its header states", Concat({whole, Bytes(16, 0)}), false},
      // A compressed movie's header states its inflated size, more than the stream holds.
      {"compressed", Compressed(whole), false},
      {"no movie", testsupport::ToBytes("GIF89a, and then some more bytes"), false},
      {"shorter than a length field", Bytes{'F', 'W', 'S', 8, 0xFF, 0xFF, 0xFF}, false},
  };
  for (const Case& c : cases) {
    platform::TMemoryStream stream;
    Fill(stream, c.stream);
    // IsCutMovie is asked before StoreHeldLength, since the latter mends the stream;
    // StoreHeldLength returns true only when it changed the header.
    EXPECT_EQ(app::IsCutMovie(stream), c.cut) << c.name;
    EXPECT_EQ(app::StoreHeldLength(stream), c.cut) << c.name;
    // A mended stream equals the original with the length field set to its held size; any other
    // stream is left byte for byte.
    EXPECT_EQ(stream.Bytes(), c.cut ? WithStatedLength(c.stream, c.stream.size()) : c.stream) << c.name;
    EXPECT_FALSE(app::IsCutMovie(stream)) << c.name;
  }
}

// Every way of saving writes a cut movie as the bytes it holds with that length in its header,
// on its own and inside a projector; the document keeps the length it states, also when the
// write fails. The header edit gives the length the new movie has.
TEST(CutMovie, EveryWriteGivesTheLengthItHolds) {
  TempDir dir;
  const Bytes cut = HalfMovie();
  // The expected file body: the cut bytes with their own size stored in the header length.
  const Bytes mended = WithStatedLength(cut, cut.size());
  const std::string package = dir.File("flash.fps");
  WriteFileBytes(package, Package("FPS", {{10, 1, 0, 0, Player("ten")}}));
  common::TFlashPackage projectors;
  ASSERT_TRUE(common::ReadFlashPackage(package, projectors));
  WriteFileBytes(dir.File("own.exe"), Projector(Player("own"), RedMovie()));
  struct Case {
    const char* name;
    std::string file;
    // Each writer takes the target path and the document stream, so one loop covers Save and Save
    // As for movie and projector.
    std::function<void(const std::string&, platform::TMemoryStream&)> write;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"Save of a movie", "cut.swf",
       [](const std::string& path, platform::TMemoryStream& s) { app::WriteMovie(path, TMediaKind::mkSWF, s); },
       mended},
      {"Save of a projector", "own.exe",
       [](const std::string& path, platform::TMemoryStream& s) { app::WriteMovie(path, TMediaKind::mkProjector, s); },
       Projector(Player("own"), mended)},
      {"Save As a movie", "as.swf",
       [&](const std::string& path, platform::TMemoryStream& s) {
         app::WriteMovieAs(path, TMediaKind::mkSWF, package, projectors.Entries[0], s);
       },
       mended},
      {"Save As a projector", "as.exe",
       [&](const std::string& path, platform::TMemoryStream& s) {
         app::WriteMovieAs(path, TMediaKind::mkProjector, package, projectors.Entries[0], s);
       },
       Projector(Player("ten"), mended)},
  };
  for (const Case& c : cases) {
    platform::TMemoryStream stream;
    Fill(stream, cut);
    c.write(dir.File(c.file), stream);
    EXPECT_EQ(ReadFileBytes(dir.File(c.file)), c.expected) << c.name;
    // The document stream keeps its wrong length: the held length is stored only in what is
    // written.
    EXPECT_EQ(stream.Bytes(), cut) << c.name;
    // Into a folder that is not there: the write fails, the document is as it was.
    EXPECT_THROW(c.write(dir.File("gone/" + c.file), stream), platform::Exception) << c.name;
    EXPECT_EQ(stream.Bytes(), cut) << c.name;
  }

  platform::TMemoryStream source;
  Fill(source, cut);
  common::TMovieHeader header;
  ASSERT_TRUE(common::ReadMovieHeader(source, header));
  // 160000 twips needs more bits per corner than the old rectangle, so the rewritten header is
  // longer than the original.
  header.Xmax = 160000;  // a frame rectangle of more bits: the header grows
  platform::TMemoryStream edited;
  app::RewriteMovieHeader(source, edited, header, false);
  common::TMovieInfo info;
  ASSERT_TRUE(common::ReadMovieInfo(edited, info));
  // The stated length equals the rewritten stream's size, so it is computed from the new movie,
  // not copied from the cut header.
  EXPECT_EQ(info.FileLength, static_cast<std::uint32_t>(edited.Bytes().size()));
  EXPECT_NE(edited.Bytes().size(), cut.size());
}

// A projector is a program: a movie saved as one is executable as far as the umask allows, a
// projector saved again (over itself or as another file) keeps its bits, and a movie keeps the
// bits of a document.
TEST(WriteMovieAs, ProjectorsAreWrittenAsPrograms) {
  // With umask 022 a new program comes out as 0755 and a new document as 0644.
  const testsupport::ScopedUmask mask(022);
  TempDir dir;
  const std::string package = dir.File("flash.fps");
  WriteFileBytes(package, Package("FPS", {{10, 1, 0, 0, Player("ten")}}));
  common::TFlashPackage projectors;
  ASSERT_TRUE(common::ReadFlashPackage(package, projectors));
  platform::TMemoryStream movie;
  Fill(movie, RedMovie());
  const std::string source = dir.File("source.exe");
  WriteFileBytes(source, Projector(Player("old"), RedMovie()));
  // 0750 differs from both defaults, so rows that keep the source's bits can be told apart.
  ASSERT_EQ(::chmod(source.c_str(), 0750), 0);

  struct Row {
    const char* name;
    std::string savedFrom;
    // Mode given to an existing file at the target before the write; -1 leaves none.
    int targetMode;  // -1: no file at the target yet
    int expected;
  };
  const Row rows[] = {
      {"a movie saved as a projector", "", -1, 0755},
      {"a movie saved as a projector over a document", "", 0644, 0755},
      {"a projector saved as another", source, -1, 0750},
      {"a projector saved over a document", source, 0644, 0750},
      {"a projector whose file is gone", dir.File("gone.exe"), -1, 0755},
  };
  for (const Row& row : rows) {
    const std::string target = dir.File("saved.exe");
    // The target is removed before each row, so no row sees the file or bits of the one before.
    platform::DeleteFile(target);
    if (row.targetMode >= 0) {
      WriteFileBytes(target, RedMovie());
      ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(row.targetMode)), 0);
    }
    // The last argument names the file the document was opened from; an empty one means it came
    // from a movie.
    app::WriteMovieAs(target, TMediaKind::mkProjector, package, projectors.Entries[0], movie, row.savedFrom);
    EXPECT_EQ(ReadFileBytes(target), Projector(Player("ten"), RedMovie())) << row.name;
    // The mode follows the source projector when it exists (0750), and otherwise the program
    // default (0755), whatever mode the target had before.
    EXPECT_EQ(testsupport::FileMode(target), row.expected) << row.name;
  }

  // Save over the projector itself keeps its bits, a private one too.
  ASSERT_EQ(::chmod(source.c_str(), 0700), 0);
  // Saving a projector over itself keeps its 0700.
  app::WriteMovie(source, TMediaKind::mkProjector, movie);
  EXPECT_EQ(testsupport::FileMode(source), 0700);
  // A movie saved from a projector gets document bits (0644), not the source's bits.
  app::WriteMovieAs(dir.File("movie.swf"), TMediaKind::mkSWF, package, projectors.Entries[0], movie, source);
  EXPECT_EQ(testsupport::FileMode(dir.File("movie.swf")), 0644);
}

// ---- texts of a loaded movie ---------------------------------------------------------------------

struct CaptionCase {
  const char* name;
  // The layout braces fill version, xmin, xmax, ymin, ymax, rateInt, rateFrac, frames in that
  // order.
  MovieLayout layout;
  const char* separator;
  const char* version;
  const char* scene;
  const char* frames;
};

// Scene size is xmax and ymax divided by 20 and truncated toward zero, e.g. -39 gives -1 and 419
// gives 20; xmin of 200 still gives 550. The frame rate shows two decimals only with a fraction
// byte: 248/256 gives 29.97.
TEST(StatusTexts, VersionSceneAndFrames) {
  const std::vector<CaptionCase> cases = {
      {"the red movie", {}, ".", "8.0", "550\u00D7400 px", "1 frame (24 fps)"},
      {"maximum corner, not width", {10, 200, 11000, 0, 8000, 12, 0, 2}, ".", "10.0", "550\u00D7400 px",
       "2 frames (12 fps)"},
      {"no frames", {6, 0, 20, 0, 20, 30, 0, 0}, ".", "6.0", "1\u00D71 px", "0 frames (30 fps)"},
      {"a fraction byte", {9, 0, 8000, 0, 6000, 29, 248, 300}, ".", "9.0", "400\u00D7300 px",
       "300 frames (29.97 fps)"},
      {"a decimal comma", {9, 0, 8000, 0, 6000, 24, 128, 5}, ",", "9.0", "400\u00D7300 px", "5 frames (24,50 fps)"},
      {"twips truncated toward zero", {8, -500, -39, -10, 419, 1, 0, 1}, ".", "8.0", "-1\u00D720 px",
       "1 frame (1 fps)"},
  };
  for (const CaptionCase& c : cases) {
    // The separator is global state; it is reset after the loop, which also runs on when an
    // expectation fails.
    platform::SetDecimalSeparator(c.separator);
    const common::TMovieInfo info = InfoOf(Movie(c.layout, {Background(0, 0, 0)}));
    EXPECT_EQ(app::VersionCaption(info), c.version) << c.name;
    EXPECT_EQ(app::SceneSizeCaption(info), c.scene) << c.name;
    // "frame" is singular for one frame only: 0 and 2 give "frames".
    EXPECT_EQ(app::FramesCaption(info), c.frames) << c.name;
  }
  platform::ResetDecimalSeparator();
}

TEST(OpenErrorMessage, ByTheKindOfFailure) {
  // The path goes into the message as it is; its '&' is not doubled.
  const std::string prefix = "There is a problem with opening /m/a&b.swf file. ";
  EXPECT_EQ(app::OpenErrorMessage("/m/a&b.swf", common::EInvalidSWDMedia()), prefix + "Invalid SWF stream.");
  EXPECT_EQ(app::OpenErrorMessage("/m/a&b.swf", platform::EFOpenError("Cannot open file")),
            prefix + "Access denied or file not found.");
  EXPECT_EQ(app::OpenErrorMessage("/m/a&b.swf", platform::EReadError("Stream read error")),
            prefix + "An unknown exception occurred (EReadError) with message: Stream read error. Please report "
                     "this event to software provider.");
  EXPECT_EQ(app::OpenErrorMessage("/m/a&b.swf", common::EMediaTooLarge()),
            prefix + "The file is too large: files of 2 GiB or more are not supported.");
  // std::bad_alloc is reported as EOutOfMemory with its what() text, by the generic message used
  // for EReadError.
  EXPECT_EQ(app::OpenErrorMessage("/m/a&b.swf", std::bad_alloc()),
            prefix + "An unknown exception occurred (EOutOfMemory) with message: std::bad_alloc. Please report "
                     "this event to software provider.");
}

// A file of 2 GiB or more, movie or projector, is refused by its size before a byte of it is read
// (the files are sparse: they take no room), with the message that says so.
TEST(OpenErrorMessage, FilesOf2GiBAreTooLarge) {
  // truncate makes files of 2 GiB and 3 GiB that hold only their two or three head bytes; the size
  // alone must make them be refused.
  TempDir dir;
  struct Case {
    const char* name;
    const char* head;
    std::int64_t size;
  };
  // 1 << 31 is exactly 2 GiB, the smallest size refused; 3 << 30 is 3 GiB.
  for (const Case& c : {Case{"movie.swf", "FWS", std::int64_t{1} << 31}, Case{"game.exe", "MZ", std::int64_t{3} << 30}}) {
    const std::string path = dir.File(c.name);
    WriteFileBytes(path, testsupport::ToBytes(c.head));
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
    platform::TMemoryStream out;
    try {
      common::ReadMovieOrProjectorFile(path, out);
      // Reached only when no exception was raised; the catch checks the message shown for the
      // error.
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::exception& error) {
      EXPECT_EQ(app::OpenErrorMessage(path, error), "There is a problem with opening " + path + " file. " +
                                                       app::TooLargeText) << c.name;
    }
    // Nothing was copied into the stream before the refusal.
    EXPECT_EQ(out.Size(), 0) << c.name;
  }
}

// ---- the save dialog -----------------------------------------------------------------------------

namespace {

// Entries hold only a version (release and build 0) and no player bytes, enough for the dialog
// functions.
common::TFlashPackage Players(common::TPackageKind kind, std::initializer_list<std::pair<int, int>> versions) {
  common::TFlashPackage package;
  package.Kind = kind;
  for (const auto& [major, minor] : versions) {
    common::TFlashPackageEntry entry;
    entry.Version = common::EncodeVersion(static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor), 0, 0);
    package.Entries.push_back(entry);
  }
  return package;
}

}  // namespace

TEST(SaveDialog, FiltersPerProjectorEntry) {
  using common::TPackageKind;
  // Only pkProjector packages add projector filters; the other kinds give the single movie filter.
  EXPECT_EQ(app::SaveDialogFilter(Players(TPackageKind::pkUnknown, {})), "Flash object (*.swf)|*.swf");
  EXPECT_EQ(app::SaveDialogFilter(Players(TPackageKind::pkPlayerControl, {{10, 1}})), "Flash object (*.swf)|*.swf");
  // One filter per entry in entry order; the vendor word depends on the major version, e.g. 1
  // FutureWave, 8 Macromedia, 10 Adobe, and 0 none, which leaves a leading space.
  EXPECT_EQ(app::SaveDialogFilter(Players(TPackageKind::pkProjector, {{1, 0}, {8, 0}, {10, 1}, {0, 3}})),
            "Flash object (*.swf)|*.swf"
            "|FutureWave projector 1.0 (*.exe)|*.exe"
            "|Macromedia projector 8.0 (*.exe)|*.exe"
            "|Adobe projector 10.1 (*.exe)|*.exe"
            "| projector 0.3 (*.exe)|*.exe");
}

// Filter 1 is the movie filter and entry i is filter i + 2; the first entry whose major version
// equals the movie version is picked, but a package of one entry still gives 1.
TEST(SaveDialog, PreselectedFilter) {
  using common::TPackageKind;
  struct Case {
    const char* name;
    common::TFlashPackage package;
    std::uint8_t version;
    int filter;
  };
  const std::vector<Case> cases = {
      {"no package", Players(TPackageKind::pkUnknown, {}), 10, 1},
      {"one player, whatever its version", Players(TPackageKind::pkProjector, {{10, 0}}), 10, 1},
      {"the player of the movie's version", Players(TPackageKind::pkProjector, {{9, 0}, {10, 1}}), 10, 3},
      {"the first of that version", Players(TPackageKind::pkProjector, {{10, 0}, {10, 1}}), 10, 2},
      {"no player of that version", Players(TPackageKind::pkProjector, {{9, 0}, {10, 1}}), 8, 1},
      {"players that give no filters", Players(TPackageKind::pkPlayerControl, {{9, 0}, {10, 1}}), 10, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(app::PreselectedSaveFilter(c.package, c.version), c.filter) << c.name;
}

// The index counts description and pattern pairs from 1; the extension comes from the first
// pattern, an empty pattern gives "", and 0 or an index past the last pair gives "".
TEST(SaveDialog, ExtensionOfTheChosenFilter) {
  const std::string filter = "Flash objects (*.swf;*.swt)|*.swf;*.swt|Adobe projector 10.1 (*.exe)|*.exe|odd|";
  EXPECT_EQ(app::FilterExtension(filter, 1), ".swf");
  EXPECT_EQ(app::FilterExtension(filter, 2), ".exe");
  EXPECT_EQ(app::FilterExtension(filter, 3), "");
  EXPECT_EQ(app::FilterExtension(filter, 4), "");
  EXPECT_EQ(app::FilterExtension(filter, 0), "");
  EXPECT_EQ(app::SaveExtension(1), std::string(".swf"));
  // Filter 3 is past the first projector entry and still gives ".exe".
  EXPECT_EQ(app::SaveExtension(3), std::string(".exe"));
}

// ---- the recent-file list ------------------------------------------------------------------------

namespace {

// Reads back the menu texts in list order, newest first.
std::vector<std::string> Captions(const app::TMRUList& list) {
  std::vector<std::string> captions;
  for (const app::TMRUItem& item : list.Items()) captions.push_back(item.Caption);
  return captions;
}

}  // namespace

// Adding a path already listed moves it to the top, and adding past the limit drops the oldest:
// one, three, two then four leaves three last.
TEST(RecentFiles, NewestFirstMovedAndCut) {
  app::TMRUList list;
  list.SetMaxItems(3);
  for (const char* path : {"/a/one.swf", "/b/two.swf", "/c/three.swf"}) list.Add(path);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"&1 three.swf", "&2 two.swf", "&3 one.swf"}));
  list.Add("/a/one.swf");
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"&1 one.swf", "&2 three.swf", "&3 two.swf"}));
  list.Add("/d/four.swf");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(2).FileName, "/c/three.swf");
  // Names that differ only in letter case are two files.
  list.Add("/D/FOUR.swf");
  EXPECT_EQ(list.Item(0).FileName, "/D/FOUR.swf");
  EXPECT_EQ(list.Item(1).FileName, "/d/four.swf");
  // Lowering the limit trims the list at once, keeping the newest.
  list.SetMaxItems(1);
  EXPECT_EQ(list.Count(), 1);
}

// A leading '&' is dropped and each '&' in the rest doubled; a caption with no leading '&' is
// returned unchanged.
TEST(RecentFiles, TidyCaption) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&1 movie.swf", "1 movie.swf"},
      {"&2 a&b.swf", "2 a&&b.swf"},
      {"&3 &&.swf", "3 &&&&.swf"},
      {"2 a&&b.swf", "2 a&&b.swf"},  // treated before: unchanged
      {"", ""},
  };
  for (const auto& [caption, tidy] : cases) EXPECT_EQ(app::TidyRecentCaption(caption), tidy) << caption;
}

// ---- the About dialog's player rows --------------------------------------------------------------

TEST(AboutRows, ModuleInUseAgainstTheInstalledPlayer) {
  // Shorthand for building a version from its four parts.
  const auto v = [](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return common::EncodeVersion(a, b, c, d);
  };
  struct Case {
    const char* name;
    common::TModuleVersion usingVersion, installed;
    bool isInstalled;
    std::vector<std::pair<std::string, std::string>> rows;
  };
  // Equal versions give one Using row; otherwise both rows appear, the newer one first, and
  // without an installed player the Installed row reads "(none)".
  const std::vector<Case> cases = {
      {"built-in, none installed", v(0, 6, 0, 0), {}, false, {{"Using", "0.6.0.0"}, {"Installed", "(none)"}}},
      {"built-in newer than installed", v(11, 2, 202, 235), v(10, 3, 183, 7), true,
       {{"Using", "11.2.202.235"}, {"Installed", "10.3.183.7"}}},
      {"installed in use", v(11, 2, 202, 235), v(11, 2, 202, 235), true, {{"Using", "11.2.202.235"}}},
      {"equal at one byte a part", v(11, 2, 255, 255), v(11, 2, 300, 1050), true, {{"Using", "11.2.300.1050"}}},
      {"older module from a package", v(10, 0, 0, 0), v(11, 2, 202, 235), true,
       {{"Installed", "11.2.202.235"}, {"Using", "10.0.0.0"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const app::TVersionRow& row : app::PlayerVersionRows(c.usingVersion, c.installed, c.isInstalled)) {
      rows.emplace_back(row.Caption, row.Value);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

// ---- the start-up mutex -------------------------------------------------------------------------

TEST(StartupMutex, ASecondHolderStartsLikeTheFirst) {
  // Two holders of the same name are both valid and share one backing file, so a second start
  // proceeds like the first.
  const platform::TNamedMutex first("Korvish.Quillon.test");
  const platform::TNamedMutex second("Korvish.Quillon.test");
  EXPECT_TRUE(first.Valid());
  EXPECT_TRUE(second.Valid());
  EXPECT_EQ(first.FileName(), second.FileName());
  EXPECT_TRUE(platform::FileExists(first.FileName()));
  // The backing file stays after the holders are built, so the test deletes it to leave nothing
  // behind.
  platform::DeleteFile(first.FileName());
}
