// The resources of the hosted player as the program carries them, and the resource lookup.
#include "TestMovies.h"

#include "app/player/PlayerModule.h"
#include "app/player/PlayerPage.h"
#include "app/player/VolumeMovie.h"

#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "platform/ZLibStreams.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using playertest::Bytes;
using testsupport::Hex;

// Copies the named BIN resource into a vector, or returns an empty one when the lookup finds
// nothing, so a caller's size assertion fails with a clear count instead of touching an absent
// resource.
Bytes ResourceBytes(const char* name) {
  const auto resource = platform::FindResource(name, "BIN");
  if (!resource) return {};
  return Bytes(resource->bytes.begin(), resource->bytes.end());
}

// ---- the resource lookup ----------------------------------------------------------------------

TEST(Resources, FoundByNameAndTypeInAnyLetterCase) {
  // Name and type are matched in any letter case, but the type still has to match: the same name
  // under RCDATA is not found.
  const auto exact = platform::FindResource("SetVolume", "BIN");
  ASSERT_TRUE(exact);
  const auto other = platform::FindResource("SETVOLUME", "bin");
  ASSERT_TRUE(other);
  // Equal data pointers show that both lookups return the one stored resource, not two separate
  // buffers.
  EXPECT_EQ(exact->bytes.data(), other->bytes.data());
  EXPECT_FALSE(platform::FindResource("SetVolume", "RCDATA"));
  EXPECT_FALSE(platform::FindResource("NoSuchResource", "BIN"));
}

// The stream over a resource is read-only. Reads stop at its 203 bytes, and a seek before the
// start, a write or a resize throws EStreamError and leaves the size as it was.
TEST(Resources, StreamReadsSeeksAndRefusesWrites) {
  platform::TResourceStream stream("SetVolume", "BIN");
  EXPECT_EQ(stream.Size(), 203);
  std::uint8_t head[3] = {};
  stream.ReadBuffer(head, 3);
  EXPECT_EQ(std::string(head, head + 3), "FWS");
  // Seeking 2 back from the end of 203 bytes lands at 201, which leaves 2 bytes for the 4-byte
  // read that follows.
  EXPECT_EQ(stream.Seek(-2, platform::SeekOrigin::End), 201);
  std::uint8_t tail[4] = {};
  EXPECT_EQ(stream.Read(tail, 4), 2);  // only two bytes are left
  EXPECT_EQ(stream.Read(tail, 4), 0);
  // A position before the first byte is refused rather than clamped to 0.
  EXPECT_THROW(stream.Seek(-1, platform::SeekOrigin::Beginning), platform::EStreamError);
  EXPECT_THROW(stream.Write(tail, 1), platform::EStreamError);
  EXPECT_THROW(stream.SetSize(0), platform::EStreamError);
  EXPECT_EQ(stream.Size(), 203);
}

// Constructing a stream over an absent resource throws EResNotFound, and its message carries the
// requested name.
TEST(Resources, MissingResourceRaisesWithItsName) {
  try {
    platform::TResourceStream stream("NoSuchResource", "BIN");
    FAIL() << "no error";
  } catch (const platform::EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NoSuchResource not found");
  }
}

// ---- SetVolume ---------------------------------------------------------------------------------

// The volume movie, row by row: offset and bytes.
struct Row {
  // Where the row starts in the movie. Each row must start where the one before it ended.
  std::size_t offset;
  // The label SCOPED_TRACE shows when this row fails.
  const char* what;
  // The bytes expected at that offset.
  Bytes bytes;
};

// Compares the whole 203-byte volume movie with a table of its parts, so any change to the
// resource is reported along with the part it touched.
TEST(SetVolume, IsTheVolumeMovieByteForByte) {
  const Bytes movie = ResourceBytes("SetVolume");
  ASSERT_EQ(movie.size(), 203U);
  // The constants row builds its string with an explicit length of 90 so the NUL bytes between the
  // seven strings stay in it; 36 + 90 = 126, where the pushes start. The ConstantPool's 92 bytes
  // are its 2-byte count plus those 90. The DoAction body runs 168 bytes from 31 to 199, where
  // ShowFrame follows.
  const std::vector<Row> rows = {
      {0, "signature", Hex("46 57 53")},
      {3, "version 6", Hex("06")},
      {4, "file length 203", Hex("CB 00 00 00")},
      {8, "frame rectangle 8000 x 6000 twips", Hex("70 00 0F A0 00 00 BB 80")},
      {16, "12 frames per second", Hex("00 0C")},
      {18, "one frame", Hex("01 00")},
      {20, "SetBackgroundColor white", Hex("43 02 FF FF FF")},
      {25, "DoAction, long header, 168 bytes", Hex("3F 03 A8 00 00 00")},
      {31, "ConstantPool, 92 bytes, 7 constants", Hex("88 5C 00 07 00")},
      {36, "the constants",
       playertest::ToBytes(std::string("soundvolume\0globalsound\0Sound\0setVolume\0module\0text\0"
                                       "Korvish Quillon Volume Control Module\0",
                                       90))},
      {126, "push soundvolume", Hex("96 02 00 08 00")},
      {131, "push integer 85", Hex("96 05 00 07 55 00 00 00")},
      {139, "SetVariable", Hex("1D")},
      {140, "push globalsound, 0", Hex("96 07 00 08 01 07 00 00 00 00")},
      {150, "push Sound", Hex("96 02 00 08 02")},
      {155, "NewObject, DefineLocal", Hex("40 3C")},
      {157, "push soundvolume, GetVariable", Hex("96 02 00 08 00 1C")},
      {163, "push 1, globalsound, GetVariable", Hex("96 07 00 07 01 00 00 00 08 01 1C")},
      {174, "push setVolume, CallMethod, Pop", Hex("96 02 00 08 03 52 17")},
      {181, "module.text := constant 6", Hex("96 02 00 08 04 1C 96 02 00 08 05 96 02 00 08 06 4F")},
      {198, "end of actions", Hex("00")},
      {199, "ShowFrame", Hex("40 00")},
      {201, "End", Hex("00 00")},
  };
  // The end of the last matched row. It starts at 0 and must reach 203 after the last row.
  std::size_t covered = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.offset, covered);  // the rows follow each other without a gap
    // Stops before slicing past the movie's end when a row would run beyond it.
    ASSERT_LE(row.offset + row.bytes.size(), movie.size());
    EXPECT_EQ(Bytes(movie.begin() + std::ptrdiff_t(row.offset),
                    movie.begin() + std::ptrdiff_t(row.offset + row.bytes.size())),
              row.bytes);
    covered = row.offset + row.bytes.size();
  }
  // Together with the gap check, this makes the rows cover every byte exactly once.
  EXPECT_EQ(covered, 203U);
}

// The volume the player receives is the integer pushed at offset 131. After the push code, the two
// length bytes and the type byte, its low byte sits at 131 + 4 = 135, so rewriting that one byte
// changes what ReadMovieVolume reports.
TEST(SetVolume, PatchedByteIsTheVolumeThePlayerGets) {
  Bytes movie = ResourceBytes("SetVolume");
  ASSERT_EQ(movie.size(), 203U);
  EXPECT_EQ(app::ReadMovieVolume(movie), 85);
  // Each of these values fits in that single low byte; the other three bytes of the integer stay
  // zero.
  for (int volume : {0, 100, 37}) {
    movie[135] = static_cast<std::uint8_t>(volume);
    EXPECT_EQ(app::ReadMovieVolume(movie), volume);
  }
}

// ---- reading the volume out of a movie -----------------------------------------------------------

TEST(ReadMovieVolume, FollowsTheScriptAsThePlayerRunsIt) {
  using namespace playertest;
  struct Case {
    const char* name;
    Bytes movie;
    int volume;
  };
  // Every case builds a version 6 movie with a 10-by-10 stage and one frame. The text "62.6" is
  // read as a number and rounds to 63, the last of two calls wins, and values outside 0..100 are
  // clamped to the nearer end.
  const std::vector<Case> cases = {
      {"an integer", Movie(6, 10, 10, 1, {DoAction(CallSetVolume(PushInteger(40))), ShowFrame()}), 40},
      {"a text that reads as a number",
       Movie(6, 10, 10, 1, {DoAction(CallSetVolume(PushString("62.6"))), ShowFrame()}), 63},
      {"the last of two calls",
       Movie(6, 10, 10, 1,
             {DoAction(CallSetVolume(PushInteger(10))), DoAction(CallSetVolume(PushInteger(20))),
              ShowFrame()}),
       20},
      {"above 100 is kept at 100",
       Movie(6, 10, 10, 1, {DoAction(CallSetVolume(PushInteger(150))), ShowFrame()}), 100},
      {"below 0 is kept at 0",
       Movie(6, 10, 10, 1, {DoAction(CallSetVolume(PushInteger(-5))), ShowFrame()}), 0},
      {"a compressed movie",
       Compressed(Movie(6, 10, 10, 1, {DoAction(CallSetVolume(PushInteger(33))), ShowFrame()})), 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::ReadMovieVolume(c.movie), c.volume);
  }
}

// Every case must throw. Where a case names a message, the EFlashPlayerError's text is compared;
// where it names none, an error of either type is accepted.
TEST(ReadMovieVolume, RefusesWhatSetsNoVolume) {
  using namespace playertest;
  const Bytes volumeMovie = ResourceBytes("SetVolume");
  ASSERT_EQ(volumeMovie.size(), 203U);
  // setVolume called on something that is not a Sound object: o = 5; o.setVolume(40)
  Bytes notSound = PushString("o");
  for (const Bytes& b : {PushInteger(5), Action(0x1D), PushInteger(40), PushInteger(1), PushString("o"),
                         Action(0x1C), PushString("setVolume"), Action(0x52)})
    notSound.insert(notSound.end(), b.begin(), b.end());
  // An action the reading does not follow, placed before an otherwise valid call, makes the whole
  // script yield no volume instead of being skipped.
  Bytes unknownFirst = {0x0A};  // Add, which the reading does not follow
  const Bytes call = CallSetVolume(PushInteger(40));
  unknownFirst.insert(unknownFirst.end(), call.begin(), call.end());
  struct Case {
    const char* name;
    Bytes movie;
    const char* message;  // nothing: the compression layer's error
  };
  const char* noVolume = "The movie for player layer 1 sets no sound volume.";
  const char* cut = "The volume movie is cut short.";
  // "header only" keeps 12 bytes, fewer than the 20 that come before the volume movie's first tag.
  // "compressed garbage" is a CWS header claiming 40 bytes, followed by six bytes that do not
  // inflate.
  const std::vector<Case> cases = {
      {"empty", {}, cut},
      {"not a movie", ToBytes("GIF89a and then some"), "The stream is not a Flash movie."},
      {"header only", Bytes(volumeMovie.begin(), volumeMovie.begin() + 12), cut},
      // The DoAction says 168 bytes but the movie ends 40 bytes into them.
      {"cut inside the script", Bytes(volumeMovie.begin(), volumeMovie.begin() + 71), cut},
      {"no script", Movie(6, 10, 10, 1, {ShowFrame()}), noVolume},
      {"a script without setVolume", Movie(6, 10, 10, 1, {DoAction(PushInteger(5)), ShowFrame()}),
       noVolume},
      {"setVolume on something else", Movie(6, 10, 10, 1, {DoAction(notSound), ShowFrame()}), noVolume},
      {"an action it does not follow comes first", Movie(6, 10, 10, 1, {DoAction(unknownFirst), ShowFrame()}),
       noVolume},
      {"compressed garbage", Bytes{'C', 'W', 'S', 6, 40, 0, 0, 0, 1, 2, 3, 4, 5, 6}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      app::ReadMovieVolume(c.movie);
      ADD_FAILURE() << "no error";
    } catch (const app::EFlashPlayerError& e) {
      // With no message expected, any EFlashPlayerError passes as it is; with one expected, an
      // EZLibError fails the check in the next handler.
      if (c.message) {
        EXPECT_EQ(e.Message(), c.message);
      }
    } catch (const platform::EZLibError&) {
      EXPECT_EQ(c.message, nullptr);  // the compression layer's own error for corrupt data
    }
  }
}

// ---- the player module ---------------------------------------------------------------------------

TEST(PlayerCode, IsAPlayerBundleOfThePinnedVersion) {
  // The PlayerCode resource is read as a bundle. Its version text is packed one byte per field
  // with the first field in the top byte, so "0.6.0" becomes 0x00060000.
  platform::TResourceStream stream("PlayerCode", "BIN");
  const auto module = app::TPlayerModule::FromStream(stream);
  EXPECT_EQ(module->VersionText(), "0.6.0");
  EXPECT_EQ(module->Version(), 0x00060000U);
  const auto names = module->FileNames();
  // Counts the file names in the bundle that end with the given suffix.
  const auto count = [&](const char* suffix) {
    return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(suffix); });
  };
  EXPECT_EQ(count(".wasm"), 1);  // one WebAssembly build
  EXPECT_GE(count(".js"), 2);    // the loader and its core chunks
  EXPECT_TRUE(module->File("ruffle.js"));
  EXPECT_TRUE(module->File("LICENSE_MIT"));
  // The bundle carries no source maps.
  EXPECT_EQ(count(".map"), 0);
  // The resource's bytes are used where they are, not copied.
  const auto resource = platform::FindResource("PlayerCode", "BIN");
  const auto loader = module->File("ruffle.js");
  EXPECT_GE(loader->data(), resource->bytes.data());
  EXPECT_LT(loader->data(), resource->bytes.data() + resource->bytes.size());
}

// The page fetches the WebAssembly build it is told of from its first moment; the name goes into
// a script literal and a URL unquoted, so only a plain file name may reach it.
TEST(PlayerPage, NamesOnlyAPlainWebAssemblyBuild) {
  const struct {
    const char* file;
    const char* named;
  } cases[] = {
      {"826bb0938097485a2c9d.wasm", "826bb0938097485a2c9d.wasm"},
      {"core_player-1.0.wasm", "core_player-1.0.wasm"},
      {"", ""},
      {"ruffle.js", ""},                 // not a WebAssembly build
      {"a\"+alert(1)+\".wasm", ""},     // would end the string literal
      {"</script>.wasm", ""},           // would end the script
      {"sub/dir.wasm", ""},             // a path, not a file of the module folder
      {"two words.wasm", ""},
      {"x.wasm\n", ""},
  };
  // Every page is built with the same token. A refused name leaves the module literal empty, and
  // both placeholders are replaced whatever the name is.
  for (const auto& c : cases) {
    const QByteArray page = app::PlayerPageHtml(QStringLiteral("quillon-token:"), QString::fromUtf8(c.file));
    EXPECT_TRUE(page.contains(QByteArray("const moduleFile = \"") + c.named + "\";")) << c.file;
    EXPECT_FALSE(page.contains("@MODULE@")) << c.file;
    EXPECT_FALSE(page.contains("@TOKEN@")) << c.file;
    EXPECT_TRUE(page.contains("const quillonToken = \"quillon-token:\";")) << c.file;
  }
}

TEST(PlayerModule, PacksVersionTexts) {
  const std::vector<std::pair<const char*, std::uint32_t>> cases = {
      {"0.6.0", 0x00060000},        {"11.2.202.235", 0x0B02CAEB}, {"1.2", 0x01020000},
      {"0.1.0-nightly.2024.3.1", 0x00010000}, {"300.1.2.3", 0xFF010203}, {"", 0},
      {"v1.0", 0},                  {"7", 0x07000000},
  };
  for (const auto& [text, packed] : cases) EXPECT_EQ(app::PackModuleVersion(text), packed) << text;
}

// A package.json holding only a name and the given version, which is the field the module reads.
Bytes PackageJson(const std::string& version) {
  return playertest::ToBytes(R"({"name":"player","version":")" + version + R"("})");
}

TEST(PlayerModule, ReadsTheBundleLayouts) {
  using playertest::Tar;
  using playertest::ToBytes;
  // The npm layout below "package/", with the file names of the real package.
  const auto npm = app::TPlayerModule::FromBytes(Tar({{"package/package.json", PackageJson("0.7.1")},
                                                      {"package/ruffle.js", ToBytes("loader")},
                                                      {"package/core.ruffle.1.js", ToBytes("core")},
                                                      {"package/a.wasm", ToBytes("wasm")}}));
  // "0.7.1" packs to 0x00070100. Files stored below package/ are found by their names without that
  // prefix.
  EXPECT_EQ(npm->Version(), 0x00070100U);
  ASSERT_TRUE(npm->File("core.ruffle.1.js"));
  EXPECT_EQ(Bytes(npm->File("core.ruffle.1.js")->begin(), npm->File("core.ruffle.1.js")->end()), ToBytes("core"));

  // A long name in a GNU header, and a folder entry, which carries nothing.
  const std::string longName = std::string(120, 'x') + ".wasm";
  // The 125-character name does not fit the header's 100-byte name field, so it travels in a
  // preceding entry of type L. Its data, with the terminating NUL, takes 126 bytes, and padding to
  // 1024 closes that header and its data block.
  Bytes gnu = playertest::TarHeader("././@LongLink", longName.size() + 1, 'L');
  gnu.insert(gnu.end(), longName.begin(), longName.end());
  gnu.resize(1024, 0);
  const Bytes wasm = playertest::TarHeader("short", 4);
  gnu.insert(gnu.end(), wasm.begin(), wasm.end());
  gnu.insert(gnu.end(), {'w', 'a', 's', 'm'});
  // Pads the 4 data bytes up to the next 512-byte boundary, at 2048.
  gnu.resize(2048, 0);
  // A type 5 folder entry of size 0, which adds no file.
  const Bytes folder = playertest::TarHeader("sub/", 0, '5');
  gnu.insert(gnu.end(), folder.begin(), folder.end());
  const Bytes rest = Tar({{"package.json", PackageJson("1.0")}, {"ruffle.js", ToBytes("x")}});
  gnu.insert(gnu.end(), rest.begin(), rest.end());
  const auto module = app::TPlayerModule::FromBytes(gnu);
  // The long name replaces the following header's own name "short", so the 4-byte file is found
  // only under the long name.
  EXPECT_TRUE(module->File(longName));
  EXPECT_FALSE(module->File("short"));
  // "1.0" from the plain layout's package.json packs to 0x01000000.
  EXPECT_EQ(module->Version(), 0x01000000U);
}

// Every case must throw EFlashPlayerError whose message is the fixed prefix followed by the case's
// reason; a case that does not throw is reported as a failure.
TEST(PlayerModule, RefusesWhatIsNoBundle) {
  using playertest::Tar;
  using playertest::ToBytes;
  const Bytes good = Tar({{"package.json", PackageJson("0.6.0")}, {"ruffle.js", ToBytes("loader")},
                          {"a.wasm", ToBytes("wasm")}});
  Bytes badChecksum = good;
  // The first name is package.json, so turning 'p' into 'q' raises the header's byte sum by one
  // without resealing, and the stored checksum no longer matches.
  badChecksum[0] = 'q';  // the first header's name changes under its checksum
  Bytes badSize = playertest::TarHeader("ruffle.js", 0);
  std::fill(badSize.begin() + 124, badSize.begin() + 136, std::uint8_t('9'));  // not octal
  // Resealing after the edit keeps the checksum valid, so the only thing refused is the size
  // field.
  playertest::SealTarHeader(badSize);
  Bytes hugeSize = Tar({{"ruffle.js", ToBytes("x")}});
  {
    Bytes h = playertest::TarHeader("ruffle.js", std::size_t{1} << 40);  // a terabyte, in 600 bytes
    std::copy(h.begin(), h.end(), hugeSize.begin());
  }
  struct Case {
    const char* name;
    Bytes bytes;
    const char* why;
  };
  // The good tar holds package.json's 35-byte body at 512..547, so a cut at 530 ends inside that
  // file, and a cut at 1100 ends inside the second header, at 1024. Bytes that are all zero, 1024
  // of them, are read as the end marker, which leaves no package.json.
  const std::vector<Case> cases = {
      {"empty", {}, "it ends inside a tar header at offset 0"},
      {"end blocks only", Bytes(1024, 0), "package.json is missing"},
      {"a movie", playertest::TwoRectanglesMovie(), "it ends inside a tar header at offset 0"},
      {"cut inside a header", Bytes(good.begin(), good.begin() + 1100),
       "it ends inside a tar header at offset 1024"},
      {"cut inside a file", Bytes(good.begin(), good.begin() + 530), "the entry at offset 0 is cut short"},
      {"wrong checksum", badChecksum, "the tar header at offset 0 has a wrong checksum"},
      {"size not a number", badSize, "the tar header at offset 0 has no size"},
      {"size beyond the bytes", hugeSize, "the entry at offset 0 is cut short"},
      {"a name that climbs out", Tar({{"../ruffle.js", ToBytes("x")}}),
       "it holds a file named \"../ruffle.js\", outside the bundle"},
      {"an absolute name", Tar({{"/etc/ruffle.js", ToBytes("x")}}),
       "it holds a file named \"/etc/ruffle.js\", outside the bundle"},
      {"no loader", Tar({{"package.json", PackageJson("0.6.0")}, {"a.wasm", ToBytes("w")}}),
       "the loader ruffle.js is missing"},
      {"no WebAssembly", Tar({{"package.json", PackageJson("0.6.0")}, {"ruffle.js", ToBytes("x")}}),
       "it has no WebAssembly build"},
      {"no version", Tar({{"package.json", ToBytes("{}")}, {"ruffle.js", ToBytes("x")}, {"a.wasm", {}}}),
       "package.json names no version"},
      {"package.json not JSON",
       Tar({{"package.json", ToBytes("version 1")}, {"ruffle.js", ToBytes("x")}, {"a.wasm", {}}}),
       "package.json names no version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      app::TPlayerModule::FromBytes(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const app::EFlashPlayerError& e) {
      EXPECT_EQ(e.Message(), std::string("The player module is not a valid player bundle: ") + c.why + ".");
    }
  }
}

// ---- PlayerImage -------------------------------------------------------------------------------

TEST(PlayerImage, IsAOneFramePictureMovie) {
  // PlayerImage is a compressed (CWS) version 10 movie. Bytes 4..7 hold the uncompressed length,
  // little-endian, and that length counts the 8-byte header too, so the inflated body is 8 bytes
  // shorter.
  const Bytes movie = ResourceBytes("PlayerImage");
  ASSERT_GT(movie.size(), 8U);
  EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "CWS");
  EXPECT_EQ(movie[3], 10);
  const std::uint32_t length = movie[4] | movie[5] << 8 | movie[6] << 16 | std::uint32_t(movie[7]) << 24;
  const Bytes body = platform::InflateBytes(movie.data() + 8, movie.size() - 8, length);
  ASSERT_EQ(body.size() + 8, length);
  // 307 x 89 pixels: 14 bits a field, 0..6140 and 0..1780 twips.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), Hex("70 00 0B FE 00 00 37 A0"));
  EXPECT_EQ(Bytes(body.begin() + 8, body.begin() + 12), Hex("00 0C 01 00"));  // 12 fps, one frame

  // Walks the tags after the 12 bytes of frame rectangle, rate and count. Each 16-bit
  // little-endian header holds the code in its top 10 bits and the length in its low 6, where 0x3F
  // means a 32-bit length follows.
  std::vector<unsigned> codes;
  std::size_t at = 12;
  while (at + 2 <= body.size()) {
    const unsigned header = body[at] | body[at + 1] << 8;
    std::size_t size = header & 0x3F;
    at += 2;
    if (size == 0x3F) {
      size = body[at] | body[at + 1] << 8 | body[at + 2] << 16 | std::size_t(body[at + 3]) << 24;
      at += 4;
    }
    codes.push_back(header >> 6);
    at += size;
  }
  // The walk must end exactly at the body's end, so that no tag runs past it and no stray bytes
  // are left over.
  EXPECT_EQ(at, body.size());
  const auto count = [&](unsigned code) { return std::count(codes.begin(), codes.end(), code); };
  EXPECT_EQ(count(20), 1);  // the bitmap
  EXPECT_EQ(count(2), 1);   // the shape that shows it
  EXPECT_EQ(count(39), 2);  // two sprites
  EXPECT_EQ(count(26), 1);  // one placement in the movie itself
  EXPECT_EQ(count(1), 1);   // one frame
  // The last tag is the End tag, code 0.
  EXPECT_EQ(codes.back(), 0U);
}

}  // namespace
