// swfcheck's XML mode: every movie that the object model reads comes back from its XML form as
// the same bytes that the file form writes; the project's seed movies and movies built here come
// back identical to their input.
#include "support/MovieFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::TempDir;

namespace {

// The JSON lines swfcheck prints for the files.
std::vector<std::string> Check(const std::vector<std::string>& options, const std::vector<std::string>& files) {
  std::vector<std::string> args = options;
  args.insert(args.end(), files.begin(), files.end());
  const testsupport::RunResult run = testsupport::RunProgram(SWFCHECK_PATH, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), files.size()) << run.out << run.err;
  return lines;
}

// The text of a field of a line whose value is true, false or a number; empty when absent.
std::string Field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  return line.substr(start, line.find_first_of(",}", start) - start);
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension = {}) {
  std::vector<std::string> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    if (item.is_regular_file() && (extension.empty() || item.path().extension() == extension))
      files.push_back(item.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every readable movie comes back from XML as the file form writes it, with no element dropped;
// returns how many came back identical to their input.
int ExpectXMLAsFileForm(const std::vector<std::string>& lines) {
  int identical = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    if (line.find("\"error\":") != std::string::npos) continue;  // not a movie at all
    EXPECT_EQ(line.find("\"xmlError\":"), std::string::npos);
    EXPECT_EQ(Field(line, "xmlResult"), "true");
    EXPECT_NE(line.find("\"xmlErrors\":[]"), std::string::npos);
    EXPECT_EQ(Field(line, "xmlAsFileForm"), "true");
    EXPECT_EQ(Field(line, "xmlIdentical"), Field(line, "identical"));
    identical += Field(line, "xmlIdentical") == "true" ? 1 : 0;
  }
  return identical;
}

// RECT 0, 0, 11000, 8000 twips, 24 frames per second, `frames` frames.
Bytes FramePart(std::uint8_t frames) { return Concat({Hex("78 00 05 5F 00 00 0F A0 00 00 18"), {frames, 0}}); }

}  // namespace

TEST(SwfCheckXML, SeedMoviesComeBackAsTheFileFormWritesThem) {
  std::vector<std::string> files = FilesIn(SWF_FUZZ_DIR "/seeds");
  const std::vector<std::string> crashes = FilesIn(SWF_FUZZ_DIR "/crashes");
  files.insert(files.end(), crashes.begin(), crashes.end());
  ASSERT_FALSE(files.empty());
  const TempDir out;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--xml"}, std::vector<std::string>{"--xml-folder=" + out.Path()}}) {
    SCOPED_TRACE(options[0]);
    // The well-formed seeds (one frame, plain, compressed and as a projector, sprites with raw
    // and nested tags, a colour too short to read) come back identical to their input.
    EXPECT_GE(ExpectXMLAsFileForm(Check(options, files)), 6);
  }
}

TEST(SwfCheckXML, MoviesBuiltHereComeBackIdentical) {
  Bytes arbitrary(300);
  for (std::size_t i = 0; i < arbitrary.size(); ++i) arbitrary[i] = static_cast<std::uint8_t>(i * 13 + 1);
  const Bytes sprite = Tag(39, Concat({Hex("03 00 02 00"), Tag(1), Tag(100, Hex("01 02"), true),
                                       Tag(9, Hex("10 20 30")), Tag(87, Hex("09 00 00 00 00 00 FF")),
                                       Tag(39, Hex("04 00 00 00 00 00")), Tag(1), Tag(0)}));
  struct Row {
    const char* name;
    Bytes movie;
  };
  const Row rows[] = {
      {"every-kind.swf",
       Movie(Concat({Tag(69, Hex("08 00 00 00")), Tag(9, Hex("11 22 33")),
                     Tag(87, Concat({Hex("05 00 00 00 00 00"), arbitrary})), sprite, Tag(2, arbitrary),
                     Tag(9, Hex("44 55")), Tag(1), Tag(0)}),
             8, FramePart(1))},
      {"every-kind-cws.swf",
       swftest::Compress(Movie(Concat({Tag(9, Hex("11 22 33")), sprite, Tag(2, arbitrary), Tag(1), Tag(0)}), 10,
                               FramePart(1)))},
      {"header-frames-differ.swf", Movie(Concat({Tag(1), Tag(1), Tag(0)}), 8, FramePart(7))},
      {"raw-header-forms.swf",
       Movie(Concat({Tag(100), Tag(100, {}, true), Tag(100, Bytes(62, 1)), Tag(100, Bytes(62, 2), true),
                     Tag(100, Bytes(63, 3)), Tag(19, Bytes(4, 4), true), Tag(1023, Hex("0A")), Tag(240, Hex("0B")),
                     Tag(0, Hex("0C")), Tag(1, Hex("0D")), Tag(0)}),
             8, FramePart(1))},
      {"no-end.swf", Movie(Concat({Tag(9, Hex("01 02 03")), Tag(1)}), 8, FramePart(1))},
      {"end-only.swf", Movie(Tag(0), 8, FramePart(0))},
  };
  const TempDir dir;
  std::vector<std::string> files;
  for (const Row& row : rows) {
    files.push_back(dir.File(row.name));
    testsupport::WriteFileBytes(files.back(), row.movie);
  }
  std::filesystem::create_directories(dir.File("xml"));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--xml"}, std::vector<std::string>{"--xml-folder=" + dir.File("xml")}}) {
    SCOPED_TRACE(options[0]);
    const std::vector<std::string> lines = Check(options, files);
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      EXPECT_EQ(Field(line, "identical"), "true");
      EXPECT_EQ(Field(line, "xmlIdentical"), "true");
      EXPECT_EQ(Field(line, "xmlResult"), "true");
    }
  }
  // With the folder, the payloads of raw tags lie in files beside each document.
  EXPECT_TRUE(std::filesystem::exists(dir.File("xml/every-kind.swf.xml")));
  // The first raw tag is the sprite's tag 100 (the binary data before it takes file 0).
  EXPECT_TRUE(std::filesystem::exists(dir.File("xml/every-kind.swf_notident1_100.dat")));
}

TEST(SwfCheckXML, AShowFrameKeptRawIsAFrameOfTheXMLForm) {
  // A ShowFrame, then a ShowFrame that claims 5 bytes with 1 left: the header's one frame differs
  // from the two that the XML form counts, so the XML form carries it.
  const TempDir dir;
  const std::string file = dir.File("show-frame-cut.swf");
  testsupport::WriteFileBytes(file, Movie(Concat({Tag(1), Hex("45 00 AA")}), 8, FramePart(1)));
  const std::vector<std::string> lines = Check({"--xml"}, {file});
  ExpectXMLAsFileForm(lines);
}

TEST(SwfCheckXML, SampleMoviesComeBackAsTheFileFormWritesThem) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  const std::vector<std::string> files = FilesIn(corpus + "/swf-format-tests", ".swf");
  ASSERT_FALSE(files.empty());
  const TempDir out;
  EXPECT_GT(ExpectXMLAsFileForm(Check({"--xml-folder=" + out.Path()}, files)), 0);
}

// Every movie saved compressed is one intact zlib stream that zlib itself inflates, with its own
// compression or with --compress; --save-folder keeps the saved movies under their names.
TEST(SwfCheck, CompressedSavesAreIntactZlibStreams) {
  const TempDir dir;
  std::vector<std::string> files = {dir.File("built-cws.swf"), dir.File("built-fws.swf")};
  const Bytes body = Concat({Tag(9, Hex("11 22 33")), Tag(87, Bytes(100000, 7)), Tag(1), Tag(0)});
  testsupport::WriteFileBytes(files[0], swftest::Compress(Movie(body, 10, FramePart(1))));
  testsupport::WriteFileBytes(files[1], Movie(body, 10, FramePart(1)));
  const std::string corpus = testsupport::CorpusDir();
  if (!corpus.empty()) {
    const std::vector<std::string> samples = FilesIn(corpus + "/swf-format-tests", ".swf");
    files.insert(files.end(), samples.begin(), samples.end());
  }
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "--compress" : "as they were");
    const std::string folder = dir.File(compress ? "compressed" : "saved");
    std::filesystem::create_directories(folder);
    std::vector<std::string> options = {"--save-folder=" + folder};
    if (compress) options.push_back("--compress");
    int compressed = 0;
    int read = 0;
    for (const std::string& line : Check(options, files)) {
      SCOPED_TRACE(line);
      if (line.find("\"error\":") != std::string::npos) continue;  // not a movie the model reads
      ++read;
      const std::filesystem::path file = line.substr(9, line.find('"', 9) - 9);
      const Bytes saved = testsupport::ReadFileBytes(folder + "/" + file.filename().string());
      ASSERT_GE(saved.size(), 8u);
      EXPECT_EQ(Field(line, "zlibIntact"), saved[0] == 'C' ? "true" : "");
      compressed += saved[0] == 'C' ? 1 : 0;
    }
    EXPECT_GE(compressed, compress ? read : 1);
  }
}
