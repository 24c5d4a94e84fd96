// The XML form of a whole movie: LoadFromXML with its header, its per-element error report and
// its tag entries, and movies that go to XML and back to the same bytes, with payloads inside the
// document or in external files.
#include "swf/tags/Sprite.h"
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include "support/MovieFixtures.h"

#include "support/MovieSupport.h"
#include "support/MovieXMLWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace swf;
using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::TempDir;

namespace {

// Restores the unit-wide coordinate factor when a test ends.
class CoordFactorScope {
public:
  // Saves the global CoordFactor, which a header load sets (20 for pixels, 1 for twips), and puts
  // it back in the destructor, so a later test does not start from the value this one left.
  CoordFactorScope() : saved_(CoordFactor) {}
  ~CoordFactorScope() { CoordFactor = saved_; }
  // A copy would put back its own saved value again when it is destroyed, so scopes are not
  // copyable.
  CoordFactorScope(const CoordFactorScope&) = delete;
  CoordFactorScope& operator=(const CoordFactorScope&) = delete;

private:
  std::uint8_t saved_;
};

using testsupport::WorkingFolder;
using testsupport::SavedMovie;

// A reader that records what LoadFromXML reports.
struct TRecordingReader {
  TSWFStreamReader reader;
  std::vector<TBasedSWFStream::TXMLNodeError> errors;

  TRecordingReader() {
    // The handler captures this, so the errors land in the object that was built; a copy of a
    // TRecordingReader would still push its errors into the original.
    reader.OnXMLError = [this](TBasedSWFStream&, const TBasedSWFStream::TXMLNodeError& e) { errors.push_back(e); };
  }
  // Parses into a new document on each call; withHeader false keeps the reader's header and
  // appends the tags, and the result is LoadFromXML's own, which is false when an element was
  // dropped or the root is not SWF.
  bool Load(const std::string& xml, bool withHeader = true) {
    TXMLDocument doc;
    doc.LoadFromXML(xml);
    return reader.LoadFromXML(doc, withHeader);
  }
};

std::vector<std::uint16_t> Codes(const TSWFStreamReader& reader) {
  std::vector<std::uint16_t> codes;
  for (const auto& entry : reader.TagList) codes.push_back(entry->TagCode);
  return codes;
}

// A movie with every kind of tag this layer knows, each once: a colour, binary data, a sprite
// with a raw tag in a long header, a raw tag 2 of arbitrary bytes, a tag without a class, a
// colour too short to read (kept raw), and a header frame count (3) that its frames do not give.
Bytes EveryKindOfTag() {
  Bytes arbitrary(300);
  // i * 7 + 3 is cut to a byte, so the values wrap: for i = 37, 262 becomes 6, which gives bytes
  // that do not repeat in a short cycle.
  for (std::size_t i = 0; i < arbitrary.size(); ++i) arbitrary[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const Bytes body = Concat({
      Tag(9, Hex("11 22 33")),
      Tag(87, Concat({Hex("05 00 00 00 00 00"), arbitrary})),
      Tag(39, Concat({Hex("03 00 02 00"), Tag(1), Tag(100, Hex("01 02"), true), Tag(9, Hex("10 20 30")), Tag(1),
                      Tag(0)})),
      Tag(2, arbitrary),
      Tag(100, Hex("AB CD EF"), true),
      Tag(9, Hex("44 55")),
      Tag(1),
      Tag(0),
  });
  // RECT 0, 0, 11000, 8000 twips, 24 frames per second, three frames.
  return Movie(body, 8, Hex("78 00 05 5F 00 00 0F A0 00 00 18 03 00"));
}

}  // namespace

// ---- LoadFromXML -----------------------------------------------------------------------------

TEST(MovieXML, HeaderAndTagsOfAPixelMovie) {
  CoordFactorScope factor;
  TRecordingReader r;
  // The unknown element Bogus is skipped without a report: the error list stays empty and the
  // codes hold only ShowFrame and End.
  ASSERT_TRUE(r.Load(
      "<SWF SystemCoord=\"Pixels\" XMax=\"550\" YMax=\"400\" FPS=\"24\" Version=\"8\"><ShowFrame/><Bogus/><End/></SWF>"));
  // Pixel values are multiplied by the factor 20: 550 and 400 give 11000 and 8000 twips.
  EXPECT_EQ(r.reader.MovieRect, (TRect{0, 0, 11000, 8000}));
  // The rate is 8.8 fixed point: 24 * 256 = 6144 = 0x1800.
  EXPECT_EQ(r.reader.FrameRate(), 0x1800);
  EXPECT_EQ(r.reader.Version(), 8);
  EXPECT_FALSE(r.reader.Compressed());
  EXPECT_TRUE(r.reader.PixelCoords());
  EXPECT_EQ(CoordFactor, 20);
  EXPECT_EQ(Codes(r.reader), (std::vector<std::uint16_t>{1, 0}));
  // No FrameCount attribute is given, so the count comes from the one ShowFrame.
  EXPECT_EQ(r.reader.FrameCount, 1);
  EXPECT_TRUE(r.errors.empty());
  // Entries made from XML have no place in a body yet.
  for (const auto& entry : r.reader.TagList) {
    EXPECT_TRUE(entry->OwnsObject());
    EXPECT_EQ(entry->Frame, 0);
    EXPECT_EQ(entry->Offset, 0);
    EXPECT_EQ(entry->Length, 0);
    EXPECT_FALSE(entry->LongHeader);
  }
  // The body is built from them.
  r.reader.RebuildBody();
  // 0x0040 is code 1 shifted left by 6 with length 0, stored little-endian as 40 00, and 00 00 is
  // End.
  EXPECT_SAME_MOVIE_BODY(Hex("40 00 00 00"), r.reader.GetBodyStream().Bytes());
}

TEST(MovieXML, HeaderAttributes) {
  CoordFactorScope factor;
  struct Row {
    const char* what;
    const char* root;
    TRect rect;
    std::uint16_t rate;
    std::uint8_t version;
    bool compressed;
    std::uint8_t factor;
  };
  // Worked rates: 29.97 * 256 = 7672.32, kept as 7672 = 0x1DF8, and 12,5 read as 12.5 gives 3200 =
  // 0x0C80; in the pixel row, 1 and 2 times 20 give 20 and 40 twips.
  const Row rows[] = {
      {"twips in any letter case", R"(SystemCoord="tWiPs" XMin="-20" YMin="10" XMax="11000" YMax="8000" FPS="12" Version="5")",
       {-20, 10, 11000, 8000}, 0x0C00, 5, false, 1},
      {"any other system is pixels", R"(SystemCoord="Inches" XMax="1" YMax="2" FPS="29.97" Version="9")",
       {0, 0, 20, 40}, 0x1DF8, 9, false, 20},
      {"decimal comma", R"(SystemCoord="Twips" XMax="1" YMax="2" FPS="12,5" Version="6")", {0, 0, 1, 2}, 0x0C80, 6,
       false, 1},
      {"compressed lifts the version to 6", R"(SystemCoord="Twips" XMax="1" YMax="1" FPS="1" Version="4" Compressed="TRUE")",
       {0, 0, 1, 1}, 0x0100, 6, true, 1},
      {"compressed as a number", R"(SystemCoord="Twips" XMax="1" YMax="1" FPS="1" Version="8" Compressed="1")",
       {0, 0, 1, 1}, 0x0100, 8, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TRecordingReader r;
    ASSERT_TRUE(r.Load(std::string("<SWF ") + row.root + "/>"));
    EXPECT_EQ(r.reader.MovieRect, row.rect);
    EXPECT_EQ(r.reader.FrameRate(), row.rate);
    EXPECT_EQ(r.reader.Version(), row.version);
    EXPECT_EQ(r.reader.Compressed(), row.compressed);
    EXPECT_EQ(r.reader.CoordFactor(), row.factor);
    // The reader's own factor and the global one must agree after the header is read.
    EXPECT_EQ(CoordFactor, row.factor);
    EXPECT_TRUE(r.reader.TagList.empty());
  }
}

TEST(MovieXML, TheHeaderReplacesThatOfACompressedMovie) {
  auto reader = testsupport::ReadMovie(swftest::Compress(Movie(Tag(0), 8)));
  ASSERT_TRUE(reader->Compressed());
  TXMLDocument doc;
  doc.LoadFromXML(R"(<SWF SystemCoord="Twips" XMax="1" YMax="1" FPS="1" Version="5"/>)");
  // The new header has no Compressed attribute, so the loaded movie's compressed flag is cleared
  // and its version replaced.
  ASSERT_TRUE(reader->LoadFromXML(doc, true));
  EXPECT_FALSE(reader->Compressed());
  EXPECT_EQ(reader->Version(), 5);
}

TEST(MovieXML, AHeaderThatCannotBeReadChangesNothing) {
  CoordFactorScope factor;
  CoordFactor = 1;
  // Numbers that overflow: 300 * 256 = 76800 does not fit the 16 bits of 8.8, and 200000000 pixels
  // * 20 = 4e9 twips.
  const char* roots[] = {
      R"(<SWF XMax="550" YMax="400" FPS="24" Version="8"/>)",                          // no SystemCoord
      R"(<SWF SystemCoord="Pixels" XMax="550" YMax="400" Version="8"/>)",              // no FPS
      R"(<SWF SystemCoord="Pixels" XMax="550" YMax="400" FPS="24"/>)",                 // no Version
      R"(<SWF SystemCoord="Pixels" YMax="400" FPS="24" Version="8"/>)",                // no XMax
      R"(<SWF SystemCoord="Pixels" XMax="550" YMax="400" FPS="24" Version="256"/>)",   // version beyond a byte
      R"(<SWF SystemCoord="Pixels" XMax="550" YMax="400" FPS="300" Version="8"/>)",    // rate beyond 8.8
      R"(<SWF SystemCoord="Pixels" XMax="550" YMax="400" FPS="NAN" Version="8"/>)",
      R"(<SWF SystemCoord="Pixels" XMax="550" YMax="400" FPS="24" Version="8" Compressed="no"/>)",
      R"(<SWF SystemCoord="Pixels" XMax="200000000" YMax="400" FPS="24" Version="8"/>)",  // twips beyond 32 bits
  };
  for (const char* root : roots) {
    SCOPED_TRACE(root);
    TRecordingReader r;
    // Gives the reader a known state first (one tag, version 3, twips), which each failing header
    // must leave untouched, tag list included.
    ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"3\"><ShowFrame/></SWF>"));
    EXPECT_THROW(r.Load(root), platform::Exception);
    EXPECT_EQ(r.reader.MovieRect, (TRect{0, 0, 1, 1}));
    EXPECT_EQ(r.reader.Version(), 3);
    EXPECT_EQ(r.reader.TagList.size(), 1u);
    EXPECT_EQ(r.reader.CoordFactor(), 1);
    EXPECT_EQ(CoordFactor, 1);
  }
}

// The root's "RectBits" is the kept choice of the RECT's row: read with that row's range check,
// and written only while the frame rectangle keeps a form the rule would not give it.
TEST(MovieXML, TheRootsRectBitsGoThroughTheirRow) {
  CoordFactorScope factor;
  TRecordingReader r;
  // A try block instead of EXPECT_THROW, so that the message text can be compared; a 5-bit field
  // holds at most 31.
  try {
    r.Load(R"(<SWF SystemCoord="Twips" XMax="1" YMax="1" FPS="1" Version="8" RectBits="32"/>)");
    ADD_FAILURE() << "a bit count beyond the row's 5 bits was read";
  } catch (const platform::ERangeError& error) {
    EXPECT_EQ(error.Message(), "RectBits: value 32 does not fit in a 5-bit field");
  }
  ASSERT_TRUE(r.Load(R"(<SWF SystemCoord="Twips" XMax="100" YMax="100" FPS="1" Version="8" RectBits="15"/>)"));
  // 15 fits in 5 bits and is kept, so the writer names it again on the root.
  EXPECT_EQ(r.reader.HeaderRectBits(), 15u);
  TXMLDocument kept;
  swftest::WriteMovieXML(r.reader, kept);
  EXPECT_EQ(kept.DocumentElement().Attribute("RectBits"), "15");
  // A rectangle set otherwise takes the rule's form, which the root does not name.
  r.reader.MovieRect.Right = 50;
  TXMLDocument canonical;
  swftest::WriteMovieXML(r.reader, canonical);
  EXPECT_FALSE(canonical.DocumentElement().HasAttribute("RectBits"));
}

TEST(MovieXML, ARootThatIsNotSWFGivesFalseAndChangesNothing) {
  // The root name is matched with case, so "swf" is refused like any other root: false, no report,
  // and the earlier load stays.
  for (const char* xml : {"<swf SystemCoord=\"Twips\" FPS=\"1\" Version=\"1\"/>", "<Movie><ShowFrame/></Movie>"}) {
    SCOPED_TRACE(xml);
    TRecordingReader r;
    ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"3\"><End/></SWF>"));
    EXPECT_FALSE(r.Load(xml));
    EXPECT_EQ(Codes(r.reader), (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(r.reader.Version(), 3);
    EXPECT_TRUE(r.errors.empty());
  }
  // An empty document has no root at all.
  TSWFStreamReader reader;
  // A default-built document has no root element.
  EXPECT_FALSE(reader.LoadFromXML(TXMLDocument(), true));
}

TEST(MovieXML, AnElementThatCannotBeReadIsReportedOnceAndDropped) {
  TRecordingReader r;
  // Index counts the root's child elements from 0: ShowFrame 0, DefineBinaryData 1,
  // SetBackgroundColor 2, DefineSprite 3, End 4; the sprite fails as a whole on one of its
  // sub-elements and is reported once under its own index.
  EXPECT_FALSE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\">"
                      "<ShowFrame/><DefineBinaryData>01</DefineBinaryData><SetBackgroundColor Color=\"#112233\"/>"
                      "<DefineSprite ID=\"1\"><ShowFrame/><tag5>0</tag5><SetBackgroundColor Color=\"x\"/></DefineSprite>"
                      "<End/></SWF>"));
  EXPECT_EQ(Codes(r.reader), (std::vector<std::uint16_t>{1, 9, 0}));
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].Index, 1);
  // The text joins "Error reading node: ", the index, a carriage return and the element's XML.
  EXPECT_EQ(r.errors[0].Text, "Error reading node: 1\r <DefineBinaryData>01</DefineBinaryData>");
  EXPECT_NE(r.errors[0].Reason.find("ID"), std::string::npos) << r.errors[0].Reason;
  EXPECT_EQ(r.errors[1].Index, 3);
  EXPECT_TRUE(r.errors[1].Text.starts_with("Error reading node: 3\r <DefineSprite ID=\"1\">")) << r.errors[1].Text;
  // Without a handler nothing is shown, and the result still tells.
  r.reader.OnXMLError = nullptr;
  EXPECT_FALSE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\"><DefineBinaryData/></SWF>"));
  EXPECT_TRUE(r.reader.TagList.empty());
}

TEST(MovieXML, HostileElementsAreEachReportedAndTheWalkGoesOn) {
  const TempDir dir;
  std::filesystem::create_directories(dir.File("folder"));
  // A plain folder and a link to a folder outside the base folder, for the rows whose File
  // attribute names them.
  std::filesystem::create_symlink("/etc", dir.File("out"));
  struct Row {
    const char* what;
    const char* element;
  };
  // Each row is inserted as element 1 between ShowFrame and End; 18446744073709551617 is 2^64 + 1,
  // and 70000 is above 65535.
  const Row rows[] = {
      {"required ID missing", "<DefineBinaryData>01</DefineBinaryData>"},
      {"negative ID", "<DefineBinaryData ID=\"-1\"/>"},
      {"ID of 64 bits", "<DefineBinaryData ID=\"18446744073709551617\"/>"},
      {"payload not hex", "<tag100>ZZ</tag100>"},
      {"payload with a blank", "<tag100>0A 0B</tag100>"},
      {"header form not a boolean", "<tag100 LongHeader=\"2x\">00</tag100>"},
      {"file above the base folder", "<tag100 File=\"../x\"/>"},
      {"absolute file", "<tag100 File=\"/etc/passwd\"/>"},
      {"file through a link outside", "<tag100 File=\"out/passwd\"/>"},
      {"file that is a folder", "<DefineBinaryData ID=\"1\" File=\"folder\"/>"},
      {"colour cut short", "<SetBackgroundColor Color=\"#1\"/>"},
      {"colour escape cut short", "<SetBackgroundColor Color=\"%\"/>"},
      {"sprite inside a sprite", "<DefineSprite ID=\"1\"><DefineSprite ID=\"2\"><End/></DefineSprite></DefineSprite>"},
      {"sprite frame count beyond 16 bits", "<DefineSprite ID=\"1\" FrameCount=\"70000\"/>"},
      {"sprite whose sub-tag fails", "<DefineSprite ID=\"1\"><ShowFrame/><tag2>0</tag2><tag2>X0</tag2></DefineSprite>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TRecordingReader r;
    r.reader.Settings.DocumentFolder = dir.Path();
    EXPECT_FALSE(r.Load(std::string("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\">") +
                        "<ShowFrame/>" + row.element + "<End/></SWF>"));
    // Only the failing element is dropped: ShowFrame and End stay, and exactly one report names
    // index 1.
    EXPECT_EQ(r.reader.TagList.size(), 2u);
    EXPECT_EQ(r.reader.FrameCount, 1);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].Index, 1);
    EXPECT_FALSE(r.errors[0].Reason.empty());
  }
}

TEST(MovieXML, EntriesOfRawTagsAndSprites) {
  TRecordingReader r;
  ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"7\">"
                     "<tag9>112233</tag9><tag100>AB</tag100><tag39>0100</tag39>"
                     "<DefineSprite ID=\"2\"><ShowFrame/><tag9/><End/></DefineSprite></SWF>"));
  // A raw tag of a code with a class shows 240, one without a class its code.
  EXPECT_EQ(Codes(r.reader), (std::vector<std::uint16_t>{240, 100, 240, 39}));
  const TSWFTagInfo& sprite = *r.reader.TagList[3];
  // The sprite takes the movie's version, 7.
  EXPECT_EQ(dynamic_cast<TSWFDefineSprite&>(*sprite.TagObject()).SWFVersion, 7);
  ASSERT_EQ(sprite.SubTags.size(), 3u);
  // Sub-tag entries point at the objects in the sprite's own tag list and do not own them, unlike
  // the top-level entries made from XML.
  const auto& subTags = dynamic_cast<TSWFDefineSprite&>(*sprite.TagObject()).Tags;
  const std::uint16_t subCodes[] = {1, 240, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sprite.SubTags[i]->TagCode, subCodes[i]);
    EXPECT_EQ(sprite.SubTags[i]->TagObject(), subTags[i].get());
    EXPECT_FALSE(sprite.SubTags[i]->OwnsObject());
  }
  // The movie is written from them, each raw tag under its own code.
  r.reader.RebuildBody();
  // tag39 is written as raw bytes 01 00; the DefineSprite holds ID 02 00 and frame count 01 00,
  // counted from its one ShowFrame, and its empty tag9 becomes a tag with no body.
  EXPECT_SAME_MOVIE_BODY(Concat({Tag(9, Hex("11 22 33")), Tag(100, Hex("AB")), Tag(39, Hex("01 00")),
                                 Tag(39, Concat({Hex("02 00 01 00"), Tag(1), Tag(9), Tag(0)}))}),
                         r.reader.GetBodyStream().Bytes());
}

TEST(MovieXML, FramesAreCountedUnlessTheRootGivesThem) {
  TRecordingReader r;
  // A raw tag1 counts as a frame like ShowFrame does, which gives 3.
  ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\">"
                     "<ShowFrame/><tag1/><ShowFrame/><End/></SWF>"));
  EXPECT_EQ(r.reader.FrameCount, 3);
  // A FrameCount on the root wins over counting: 10 with one ShowFrame.
  ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\" FrameCount=\"10\">"
                     "<ShowFrame/><End/></SWF>"));
  EXPECT_EQ(r.reader.FrameCount, 10);
  // A negative count raises EVariantError out of the load instead of being reported per element.
  EXPECT_THROW(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\" FrameCount=\"-1\"/>"),
               platform::EVariantError);
}

TEST(MovieXML, WithoutTheHeaderTagsAreAppended) {
  TRecordingReader r;
  ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"100\" YMax=\"100\" FPS=\"12\" Version=\"8\"><ShowFrame/></SWF>"));
  // Without the header the root's attributes are not read at all, so the bad FPS and the missing
  // Version do not fail the load.
  ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"5\" FPS=\"bad\"><ShowFrame/><End/></SWF>", false));
  EXPECT_EQ(r.reader.MovieRect, (TRect{0, 0, 100, 100}));
  EXPECT_EQ(r.reader.FrameRate(), 0x0C00);
  EXPECT_EQ(Codes(r.reader), (std::vector<std::uint16_t>{1, 1, 0}));
  // Tags are appended to the first load's, and the frames are counted over the whole list: 2.
  EXPECT_EQ(r.reader.FrameCount, 2);
}

TEST(MovieXML, ProgressOfTheElements) {
  TRecordingReader r;
  std::vector<std::pair<std::uint8_t, int>> seen;
  r.reader.OnProgress = [&](TBasedSWFStream&, int percent, std::uint8_t stage) { seen.emplace_back(stage, percent); };
  ASSERT_TRUE(r.Load("<SWF SystemCoord=\"Twips\" XMax=\"1\" YMax=\"1\" FPS=\"1\" Version=\"8\">"
                     "<ShowFrame/><Bogus/><ShowFrame/><End/></SWF>"));
  // Stage 4 reports once per child element, Bogus included: four children give 25, 50, 75 and 100.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint8_t, int>>{{4, 25}, {4, 50}, {4, 75}, {4, 100}}));
}

// ---- Movies to XML and back ------------------------------------------------------------------

TEST(MovieXML, EveryKindOfTagGoesToXMLAndBackToTheSameBytes) {
  CoordFactorScope factor;
  const Bytes movie = EveryKindOfTag();
  auto reader = testsupport::ReadMovie(movie);
  reader->RebuildBody();
  // Checked before the XML round trip, so that a difference found later lies in the XML form
  // rather than in rebuilding.
  ASSERT_SAME_MOVIE(movie, SavedMovie(*reader));

  TXMLDocument doc;
  swftest::WriteMovieXML(*reader, doc);
  TXMLDocument parsed;
  // The saved text is parsed anew, so the load sees only what the text carries, not the nodes in
  // memory.
  parsed.LoadFromXML(doc.SaveToXML());
  TRecordingReader back;
  ASSERT_TRUE(back.reader.LoadFromXML(parsed, true));
  EXPECT_TRUE(back.errors.empty());
  back.reader.RebuildBody();
  EXPECT_SAME_MOVIE(movie, SavedMovie(back.reader));
}

TEST(MovieXML, ExternalPayloadsAreFoundFromAnyWorkingFolder) {
  CoordFactorScope factor;
  const Bytes movie = EveryKindOfTag();
  struct Row {
    const char* what;
    const char* commonFolder;
    const char* firstFile;
  };
  const Row rows[] = {
      {"beside the XML file", "", "notident0.dat"},
      {"in a common folder", "data", "data/notident0.dat"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TempDir dir;
    const TempDir elsewhere;
    const std::string xmlFile = dir.File("movies/m.xml");
    std::filesystem::create_directories(dir.File("movies"));
    {
      auto reader = testsupport::ReadMovie(movie);
      // dkNotIdent sends DefineBinaryData payloads to files, whose names are written relative to
      // the XML file's folder.
      reader->Settings.ExternalKinds.Include(dkNotIdent);
      reader->Settings.CommonFolder = row.commonFolder;
      reader->Settings.SetXMLFileName(xmlFile);
      reader->Settings.StartWrite();
      TXMLDocument doc;
      swftest::WriteMovieXML(*reader, doc);
      EXPECT_EQ(doc.DocumentElement().ChildNodes().FindNode("DefineBinaryData").Attribute("File"), row.firstFile);
      doc.SaveToFile(xmlFile);
    }
    // Read from another working folder with default settings: the files lie beside the document.
    const WorkingFolder cwd(elsewhere.Path());
    TXMLDocument doc;
    doc.LoadFromFile(xmlFile);
    TRecordingReader back;
    ASSERT_TRUE(back.reader.LoadFromXML(doc, true));
    EXPECT_TRUE(back.errors.empty());
    back.reader.RebuildBody();
    EXPECT_SAME_MOVIE(movie, SavedMovie(back.reader));
  }
}

// The XML form written as it is made gives the text of the same document built in memory, byte
// for byte, with every payload inside it, with payloads and code in external files (as XML and as
// byte code), into a text and into a file; the external files are the same too.
TEST(MovieXML, WrittenAsItIsMadeItIsTheTextOfTheDocumentInMemory) {
  CoordFactorScope factor;
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  std::vector<std::pair<std::string, Bytes>> movies = {{"every kind of tag", EveryKindOfTag()}};
  for (const auto& item : std::filesystem::directory_iterator(corpus))
    if (item.path().extension() == ".swf") movies.emplace_back(item.path().filename().string(), testsupport::ReadFileBytes(item.path().string()));
  struct Form {
    const char* what;
    TXMLDataKinds kinds;
    std::uint8_t codeFileType;
  };
  const Form forms[] = {
      {"inline", {}, CodeFileTypeXML},
      {"external, code as XML", {dkImage, dkSound, dkVideo, dkFont, dkActions, dkNotIdent}, CodeFileTypeXML},
      {"external, code as byte code", {dkImage, dkSound, dkVideo, dkFont, dkActions, dkNotIdent}, CodeFileTypeByteCode},
  };
  // The text of the movie's document and the external files beside it, by name.
  const auto write = [](const Bytes& movie, const Form& form, const TempDir& dir, int how) {
    auto reader = testsupport::ReadMovie(movie);
    reader->Settings.ExternalKinds = form.kinds;
    reader->Settings.CodeFileType = form.codeFileType;
    reader->Settings.SetXMLFileName(dir.File("m.xml"));
    reader->Settings.StartWrite();
    std::map<std::string, std::string> files;
    TXMLDocument doc;
    if (how == 0) {
      swftest::WriteMovieXML(*reader, doc);
      files["m.xml"] = doc.SaveToXML();
    } else if (how == 1) {
      std::string text;
      doc.StreamTo(text);
      swftest::WriteMovieXML(*reader, doc);
      doc.EndStream();
      files["m.xml"] = text;
    } else {
      platform::TAtomicFileStream file(dir.File("m.xml"));
      doc.StreamTo(file);
      swftest::WriteMovieXML(*reader, doc);
      doc.EndStream();
      file.Commit();
    }
    // Every regular file under the folder is gathered by its relative path, so that two different
    // temporary folders compare; in form 2, m.xml itself is read back from disk.
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir.Path())) {
      if (!item.is_regular_file()) continue;
      const Bytes bytes = testsupport::ReadFileBytes(item.path().string());
      files[std::filesystem::relative(item.path(), dir.Path()).string()] = std::string(bytes.begin(), bytes.end());
    }
    return files;
  };
  for (const auto& [name, movie] : movies) {
    for (const Form& form : forms) {
      SCOPED_TRACE(name + ", " + form.what);
      const TempDir inMemory;
      const auto expected = write(movie, form, inMemory, 0);
      // Each streamed form is written into its own new folder, and both its text and its external
      // files must equal the in-memory result.
      for (int how = 1; how <= 2; ++how) {
        const TempDir streamed;
        EXPECT_EQ(write(movie, form, streamed, how), expected) << (how == 1 ? "into a text" : "into a file");
      }
    }
  }
}
