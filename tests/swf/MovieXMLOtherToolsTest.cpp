// The XML form of a movie opened and saved by another XML tool: read with a conforming parser's
// default options (pugixml's: line ends normalised, tabs and line breaks in attribute values
// turned into spaces, text of white space only between elements dropped), saved with its default
// output (indented), and read by the model again, the movie comes back byte for byte; the
// external XML files of action code and fonts go through the same tool.
#include "support/MovieFixtures.h"

#include "support/MovieXMLWriter.h"
#include "support/MovieSupport.h"
#include "support/TestSupport.h"

#include "swf/SWFObject.h"
#include "swf/SWFStreamReader.h"
#include "swf/XMLSettings.h"

#include "platform/Streams.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::TempDir;
using testsupport::SavedMovie;

namespace {

// The text as another XML tool leaves it.
std::string ThroughAnotherTool(const std::string& xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  EXPECT_TRUE(parsed) << parsed.description();
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

std::string FileText(const std::string& fileName) {
  const Bytes bytes = testsupport::ReadFileBytes(fileName);
  return std::string(bytes.begin(), bytes.end());
}

// The codes of the tags (sprites' tags included) that were kept as bytes although they have a
// class.
void CollectRaw(const std::vector<std::unique_ptr<swf::TSWFTagInfo>>& entries, std::vector<int>& raw) {
  for (const auto& entry : entries) {
    if (const auto* tag = dynamic_cast<const swf::TSWFByteCodeTag*>(entry->TagObject()))
      if (!swf::IsUnknownTag(*tag)) raw.push_back(tag->OriginalCode);
    CollectRaw(entry->SubTags, raw);
  }
}

// The movie's XML form, with its code and fonts inside it or in external XML files, through
// another tool and back: the same bytes as the movie written from its tags. False when the model
// does not read the bytes as a movie.
bool ExpectBackThroughAnotherTool(const Bytes& movie, bool externalFiles) {
  auto stream = swftest::StreamOf(movie);
  swf::TSWFStreamReader reader(*stream);
  if (!reader.ValidSignature) return false;
  reader.ReadTags(true, true);
  reader.RebuildBody();
  const Bytes expected = SavedMovie(reader);

  const TempDir dir;
  const std::string xmlFile = dir.File("movie.xml");
  reader.Settings.ExternalKinds = {};
  if (externalFiles) {
    reader.Settings.ExternalKinds.Include(swf::dkActions);
    reader.Settings.ExternalKinds.Include(swf::dkFont);
    reader.Settings.SetXMLFileName(xmlFile);
  }
  reader.Settings.StartWrite();
  platform::TXMLDocument doc;
  swftest::WriteMovieXML(reader, doc);
  doc.SaveToFile(xmlFile);
  // Every file of the write is an XML file: the document and its code and font files.
  for (const auto& item : std::filesystem::directory_iterator(dir.Path())) {
    const std::string text = ThroughAnotherTool(FileText(item.path().string()));
    testsupport::WriteFileBytes(item.path().string(), Bytes(text.begin(), text.end()));
  }

  platform::TXMLDocument loaded;
  loaded.LoadFromFile(xmlFile);
  swf::TSWFStreamReader back;
  std::vector<std::string> errors;
  back.OnXMLError = [&](swf::TBasedSWFStream&, const swf::TBasedSWFStream::TXMLNodeError& error) {
    errors.push_back(error.Reason);
  };
  EXPECT_TRUE(back.LoadFromXML(loaded, true));
  EXPECT_EQ(errors, std::vector<std::string>{});
  back.RebuildBody();
  EXPECT_SAME_MOVIE(expected, SavedMovie(back));
  return true;
}

Bytes Str(const std::string& text) { return Concat({Bytes(text.begin(), text.end()), Hex("00")}); }
Bytes U16(std::size_t value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }
// An action with a body: its code, the body's length, the body.
Bytes Action(std::uint8_t code, const Bytes& body) { return Concat({Bytes{code}, U16(body.size()), body}); }

// Every line end and a tab inside a text, and texts of white space only.
const std::string Lines = "a\rb\nc\r\nd\te";
const std::vector<std::string> Blanks = {"\r", "\n", "\r\n", "\t", " ", " \t\r\n "};

// Actions that hold texts: a constant pool, pushed strings, a URL and its target, a label, a
// target, functions with their names and parameters.
Bytes ActionsWithTexts() {
  Bytes pool = U16(4 + Blanks.size());
  for (const std::string& text : {Lines, std::string("\r\n\r\n"), std::string("#$\r\n"), std::string()})
    pool = Concat({pool, Str(text)});
  for (const std::string& text : Blanks) pool = Concat({pool, Str(text)});
  Bytes push;
  for (const std::string& text : {Lines, std::string()}) push = Concat({push, Hex("00"), Str(text)});
  for (const std::string& text : Blanks) push = Concat({push, Hex("00"), Str(text)});
  return Concat({
      Action(0x88, pool),
      Action(0x96, push),
      Action(0x83, Concat({Str(Lines), Str("\r\n")})),
      Action(0x8C, Str(Lines)),
      Action(0x8B, Str(" ")),
      Action(0x9B, Concat({Str(Lines), U16(2), Str("\r"), Str(" "), U16(0)})),
      Action(0x8E, Concat({Str(Lines), U16(1), Hex("00 00 00 00"), Str("\n"), U16(0)})),
      Hex("00"),
  });
}

// A block of byte code (46.16) named by the texts, with the texts in its string table.
Bytes ABCWithTexts() {
  Bytes strings = {static_cast<std::uint8_t>(2 + Blanks.size())};
  for (const std::string& text : Blanks)
    strings = Concat({strings, {static_cast<std::uint8_t>(text.size())}, Bytes(text.begin(), text.end())});
  strings = Concat({strings, {static_cast<std::uint8_t>(Lines.size())}, Bytes(Lines.begin(), Lines.end())});
  return Concat({Hex("01 00 00 00"), Str(Lines), Hex("10 00 2E 00 00 00 00"), strings, Hex("00 00 00 00 00 00 00 00")});
}

// A movie with line ends, tabs and texts of white space only in every kind of text the model
// holds: metadata, font names, edit texts (variable and text), an instance name, frame labels,
// asset names and URLs, class names, scenes and their labels, a password hash, actions and byte
// code.
Bytes MovieWithLineEnds() {
  Bytes exports = U16(1 + Blanks.size());
  exports = Concat({exports, U16(1), Str(Lines)});
  for (std::size_t i = 0; i < Blanks.size(); ++i) exports = Concat({exports, U16(10 + i), Str(Blanks[i])});
  Bytes scenes = {static_cast<std::uint8_t>(1 + Blanks.size()), 0x00};
  scenes = Concat({scenes, Str(Lines)});
  for (std::size_t i = 0; i < Blanks.size(); ++i)
    scenes = Concat({scenes, {static_cast<std::uint8_t>(i + 1)}, Str(Blanks[i])});
  scenes = Concat({scenes, Hex("02 00"), Str(Lines), Hex("01"), Str(" ")});
  const Bytes body = Concat({
      Tag(69, Hex("18 00 00 00")),
      Tag(77, Str("<rdf>" + Lines + "]]>\r</rdf>\r")),
      Tag(24, Concat({Hex("00 00"), Str(Lines)})),
      Tag(48, Concat({Hex("01 00 00 00"), {static_cast<std::uint8_t>(Lines.size())}, Bytes(Lines.begin(), Lines.end()),
                      Hex("00 00 02 00")})),
      Tag(88, Concat({Hex("01 00"), Str(Lines), Str(" \t\r\n")})),
      Tag(37, Concat({Hex("02 00 00 80 00"), Str(Lines), Str(Lines)})),
      Tag(37, Concat({Hex("03 00 00 80 00"), Str("\t"), Str("\r\n")})),
      Tag(37, Concat({Hex("04 00 00 80 00"), Str(" "), Str("\r")})),
      Tag(26, Concat({Hex("22 01 00 02 00"), Str(Lines)})),
      Tag(56, exports),
      Tag(57, Concat({Str("\r"), U16(1), U16(6), Str(Lines)})),
      Tag(71, Concat({Str(Lines), Hex("01 00"), U16(2), U16(4), Str("\n"), U16(5), Str("\t")})),
      Tag(76, Concat({U16(2), U16(0), Str(Lines), U16(2), Str("\r\n")})),
      Tag(86, scenes),
      Tag(89, Concat({Str(Lines), Hex("00")})),
      Tag(12, ActionsWithTexts()),
      Tag(59, Concat({Hex("02 00"), ActionsWithTexts()})),
      Tag(82, ABCWithTexts()),
      Tag(39, Concat({Hex("07 00 01 00"), Tag(43, Str(" ")), Tag(12, ActionsWithTexts()), Tag(1), Tag(0)})),
      Tag(43, Str(Lines)),
      Tag(1),
      Tag(43, Concat({Str("\r\n"), Hex("01")})),
      Tag(1),
      Tag(0),
  });
  return Movie(body, 10);
}

}  // namespace

TEST(MovieXMLOtherTools, LineEndsAndTabsInEveryKindOfTextComeBack) {
  const Bytes movie = MovieWithLineEnds();
  {
    const auto reader = testsupport::ReadMovie(movie);
    std::vector<int> raw;
    CollectRaw(reader->TagList, raw);
    ASSERT_EQ(raw, std::vector<int>{}) << "tags kept as bytes";
    reader->RebuildBody();
    ASSERT_SAME_MOVIE(movie, SavedMovie(*reader));
  }
  for (const bool externalFiles : {false, true}) {
    SCOPED_TRACE(externalFiles ? "code and fonts in external files" : "all in the document");
    EXPECT_TRUE(ExpectBackThroughAnotherTool(movie, externalFiles));
  }
}

TEST(MovieXMLOtherTools, SampleMoviesComeBack) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  int movies = 0;
  for (const std::filesystem::path& file : testsupport::MovieFilesIn(corpus + "/swf-format-tests")) {
    for (const bool externalFiles : {false, true}) {
      SCOPED_TRACE(file.string() + (externalFiles ? ", code and fonts in external files" : ""));
      movies += ExpectBackThroughAnotherTool(testsupport::ReadFileBytes(file.string()), externalFiles) ? 1 : 0;
    }
  }
  EXPECT_GT(movies, 0);
}
