// The round-trip rows of the bitmap tags, and what the rows cannot show: the payload without its
// JPEG markers, the alpha split, the XML forms in hexadecimal text and in files, and malformed
// bodies.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/Bitmaps.h"
#include "swf/tags/ControlTags.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace swf;
using swftest::BodyBytes;
using swftest::TagFromXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// The harness writes image payloads into external files of a temporary folder.
const TTagCase BitmapRows[] = {
    // Id 256 and the payload 01 02 03 between the JPEG markers.
    {"DefineBitsMarkers", tagDefineBits, 10, Hex("00 01 FF D8 01 02 03 FF D9"), {{"ID", "256"}}},
    // No image data between the markers.
    {"DefineBitsEmptyJPEG", tagDefineBits, 10, Hex("05 00 FF D8 FF D9"), {{"ID", "5"}}},
    {"JPEGTablesMarkers", tagJPEGTables, 10, Hex("FF D8 FF DB 00 43 00 01 FF D9"), {}},
    {"JPEGTablesEmpty", tagJPEGTables, 10, Hex(""), {}},
    // The markers alone, which an empty body must not become.
    {"JPEGTablesMarkersOnly", tagJPEGTables, 10, Hex("FF D8 FF D9"), {{"Framing", "Markers"}}},
    // The erroneous header of old movies: FF D9 FF D8, then the stream with its own markers.
    {"JPEG2ErrorHeader", tagDefineBitsJPEG2, 10, Hex("01 00 FF D9 FF D8 FF D8 0A 0B FF D9"), {{"ID", "1"}}},
    // Tables and image as two blocks: only the outer markers are taken off.
    {"JPEG2TwoBlocks", tagDefineBitsJPEG2, 10, Hex("01 00 FF D8 FF DB 01 FF D9 FF D8 FF C0 02 FF D9"), {}},
    // A stream whose data after its start marker begins with FF D8 again.
    {"JPEG2PayloadBeginsWithSOI", tagDefineBitsJPEG2, 10, Hex("01 00 FF D8 FF D8 05 FF D9"), {{"Framing", "Markers"}}},
    // PNG and GIF images, and a JPEG stream with bytes after its end marker: kept as they are.
    {"JPEG2PNG", tagDefineBitsJPEG2, 10, Hex("02 00 89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48"), {{"Framing", "None"}}},
    {"JPEG2GIF", tagDefineBitsJPEG2, 10, Hex("03 00 47 49 46 38 39 61 01 00 01 00"), {{"Framing", "None"}}},
    {"JPEG2PaddedJPEG", tagDefineBitsJPEG2, 10, Hex("04 00 FF D8 01 02 FF D9 00 00"), {{"Framing", "None"}}},
    // Alpha offset 10 in a body of 30 bytes: 6 bytes of image data and 14 of alpha.
    {"JPEG3Alpha", tagDefineBitsJPEG3, 10,
     Hex("07 00 0A 00 00 00 FF D8 A1 A2 A3 A4 A5 A6 FF D9 78 DA 01 02 03 04 05 06 07 08 09 0A 0B 0C"), {{"ID", "7"}}},
    {"JPEG3WithoutAlpha", tagDefineBitsJPEG3, 10, Hex("08 00 06 00 00 00 FF D8 01 02 FF D9"), {{"ID", "8"}}},
    {"JPEG3PNGWithAlpha", tagDefineBitsJPEG3, 10, Hex("09 00 08 00 00 00 89 50 4E 47 0D 0A 1A 0A 78 DA 00"),
     {{"Framing", "None"}}},
    // Format 3 has the colour-table size byte; 4 and 5 have none.
    {"LosslessFormat3", tagDefineBitsLossless, 10, Hex("01 00 03 08 00 04 00 0F 78 DA 63 60"),
     {{"BitmapFormat", "8bit"}, {"BitmapColorTableSize", "15"}}},
    {"LosslessFormat4", tagDefineBitsLossless, 10, Hex("02 00 04 08 00 04 00 78 DA 63"), {{"BitmapFormat", "15bit"}}},
    {"LosslessFormat5", tagDefineBitsLossless, 10, Hex("03 00 05 08 00 08 00 78 DA FB CF"),
     {{"BitmapFormat", "24bit"}}},
    {"LosslessOtherFormat", tagDefineBitsLossless, 10, Hex("04 00 07 01 00 01 00 AA"), {{"BitmapFormat", "7"}}},
    {"LosslessWithoutData", tagDefineBitsLossless, 10, Hex("05 00 05 01 00 01 00"), {{"Width", "1"}}},
    {"Lossless2Format5", tagDefineBitsLossless2, 10, Hex("06 00 05 08 00 08 00 78 DA 6B 60"),
     {{"BitmapFormat", "32bit"}}},
    {"Lossless2Format3", tagDefineBitsLossless2, 10, Hex("07 00 03 02 00 02 00 01 78 DA"), {{"BitmapFormat", "8bit"}}},
    {"Lossless2Format4", tagDefineBitsLossless2, 10, Hex("08 00 04 02 00 02 00 78"), {{"BitmapFormat", "15bit"}}},
};

}  // namespace

QUILLON_TAG_HARNESS(Bitmaps, BitmapRows);

namespace {

Bytes Payload(const TSWFDataObject& tag) { return {tag.DataBytes().begin(), tag.DataBytes().end()}; }

template <typename T>
std::unique_ptr<T> ReadBitmap(std::uint16_t code, const Bytes& body) {
  std::unique_ptr<TSWFObject> tag = swftest::ReadBody(code, body);
  auto* typed = dynamic_cast<T*>(tag.get());
  EXPECT_NE(typed, nullptr);
  tag.release();
  return std::unique_ptr<T>(typed);
}

// The tag written to an element and read back, with image data in hexadecimal text or in files
// of a temporary folder.
std::unique_ptr<TSWFObject> ThroughXML(TSWFObject& tag, bool external, std::string* xml = nullptr) {
  testsupport::TempDir folder;
  TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder.File("movie.xml"));
  if (!external) settings.ExternalKinds.Exclude(dkImage);
  settings.StartWrite();
  CoordFactor = 1;
  return swftest::TagThroughXML(tag, settings, 10, xml);
}

}  // namespace

TEST(DefineBits, PayloadWithoutTheMarkers) {
  auto bits = ReadBitmap<TSWFDefineBits>(tagDefineBits, Hex("00 01 FF D8 01 02 03 FF D9"));
  EXPECT_EQ(bits->CharacterId, 256);
  EXPECT_EQ(Payload(*bits), Hex("01 02 03"));
  EXPECT_EQ(bits->Framing, TJPEGFraming::Markers);

  auto old = ReadBitmap<TSWFDefineBitsJPEG2>(tagDefineBitsJPEG2, Hex("01 00 FF D9 FF D8 FF D8 0A 0B FF D9"));
  EXPECT_EQ(Payload(*old), Hex("FF D8 0A 0B FF D9"));
  EXPECT_EQ(old->Framing, TJPEGFraming::ErrorHeader);

  auto png = ReadBitmap<TSWFDefineBitsJPEG2>(tagDefineBitsJPEG2, Hex("02 00 89 50 4E 47 0D 0A 1A 0A"));
  EXPECT_EQ(Payload(*png), Hex("89 50 4E 47 0D 0A 1A 0A"));
  EXPECT_EQ(png->Framing, TJPEGFraming::None);

  // Made new: the payload goes between the markers, an empty one too, and one that begins with
  // its own start marker behind the header FF D9 FF D8; JPEGTables without tables has an empty
  // body.
  TSWFDefineBits made;
  made.CharacterId = 3;
  EXPECT_EQ(BodyBytes(made), Hex("03 00 FF D8 FF D9"));
  made.SetData(Hex("AA BB").data(), 2);
  EXPECT_EQ(BodyBytes(made), Hex("03 00 FF D8 AA BB FF D9"));
  made.SetData(Hex("FF D8 AA FF D9").data(), 5);
  EXPECT_EQ(BodyBytes(made), Hex("03 00 FF D9 FF D8 FF D8 AA FF D9"));
  TSWFJPEGTables tables;
  EXPECT_TRUE(BodyBytes(tables).empty());
  tables.SetData(Hex("FF DB 01").data(), 3);
  EXPECT_EQ(BodyBytes(tables), Hex("FF D8 FF DB 01 FF D9"));
}

TEST(DefineBitsJPEG3, AlphaSplitAndOffset) {
  const Bytes body = Hex("07 00 0A 00 00 00 FF D8 A1 A2 A3 A4 A5 A6 FF D9 78 DA 01 02 03 04 05 06 07 08 09 0A 0B 0C");
  ASSERT_EQ(body.size(), 30u);
  auto jpeg3 = ReadBitmap<TSWFDefineBitsJPEG3>(tagDefineBitsJPEG3, body);
  EXPECT_EQ(Payload(*jpeg3).size(), 6u);
  EXPECT_EQ(jpeg3->AlphaData.size(), 14u);
  jpeg3->AlphaData.resize(3);
  jpeg3->SetData(Hex("01 02 03 04 05 06 07 08").data(), 8);
  const Bytes written = BodyBytes(*jpeg3);
  EXPECT_EQ(Bytes(written.begin() + 2, written.begin() + 6), Hex("0C 00 00 00"));
  EXPECT_EQ(written.size(), 2u + 4u + 12u + 3u);
}

TEST(DefineBitsJPEG3, XMLCarriesTheImageWithOrWithoutAlpha) {
  for (const bool external : {false, true}) {
    SCOPED_TRACE(external ? "external file" : "hexadecimal text");
    auto jpeg3 = ReadBitmap<TSWFDefineBitsJPEG3>(tagDefineBitsJPEG3, Hex("08 00 06 00 00 00 FF D8 01 02 FF D9"));
    std::string xml;
    auto back = ThroughXML(*jpeg3, external, &xml);
    EXPECT_EQ(BodyBytes(*back), BodyBytes(*jpeg3)) << xml;
    EXPECT_NE(xml.find(external ? "File=" : "<Data>0102</Data>"), std::string::npos) << xml;
  }
}

TEST(Bitmaps, HexadecimalAndFileFormsRoundTrip) {
  const struct {
    std::uint16_t Code;
    Bytes Body;
  } cases[] = {
      {tagDefineBits, Hex("00 01 FF D8 01 02 03 FF D9")},
      {tagJPEGTables, Hex("FF D8 FF DB FF D9")},
      {tagDefineBitsJPEG2, Hex("02 00 89 50 4E 47 0D 0A 1A 0A")},
      {tagDefineBitsJPEG3, Hex("07 00 04 00 00 00 FF D8 FF D9 78 DA 01")},
      {tagDefineBitsLossless, Hex("01 00 03 08 00 04 00 0F 78 DA 63 60")},
      {tagDefineBitsLossless2, Hex("06 00 05 08 00 08 00 78 DA 6B 60")},
  };
  for (const auto& item : cases)
    for (const bool external : {false, true}) {
      SCOPED_TRACE(std::to_string(item.Code) + (external ? " in a file" : " as text"));
      auto tag = swftest::ReadBody(item.Code, item.Body);
      std::string xml;
      auto back = ThroughXML(*tag, external, &xml);
      EXPECT_EQ(BodyBytes(*back), item.Body) << xml;
      EXPECT_EQ(xml.find("File=") != std::string::npos, external) << xml;
    }
}

TEST(Bitmaps, XMLErrors) {
  testsupport::TempDir folder;
  TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder.File("movie.xml"));
  // A missing image file is an error that names it.
  try {
    TagFromXML("<DefineBitsJPEG2 ID=\"1\" File=\"gone.jpg\"/>", settings);
    FAIL() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_NE(e.Message().find("gone.jpg"), std::string::npos) << e.Message();
  }
  // "Alpha" beyond the file's size, or below 0.
  testsupport::WriteFileBytes(folder.File("image.dat"), Hex("FF D8 01 FF D9 AA"));
  EXPECT_NO_THROW(TagFromXML("<DefineBitsJPEG3 ID=\"1\" File=\"image.dat\" Alpha=\"6\"/>", settings));
  EXPECT_THROW(TagFromXML("<DefineBitsJPEG3 ID=\"1\" File=\"image.dat\" Alpha=\"7\"/>", settings),
               platform::EConvertError);
  EXPECT_THROW(TagFromXML("<DefineBitsJPEG3 ID=\"1\" File=\"image.dat\" Alpha=\"-1\"/>", settings),
               platform::EConvertError);
  EXPECT_THROW(TagFromXML("<DefineBits ID=\"1\" Framing=\"Zigzag\">0102</DefineBits>", settings),
               platform::EConvertError);
  // Format words in any case; an empty or unknown word is format 2.
  const struct {
    const char* Word;
    std::uint8_t Format;
  } words[] = {{"32BIT", 5}, {"24bit", 5}, {"8Bit", 3}, {"15bit", 4}, {"", 2}, {"16bit", 2}, {"9", 9}};
  for (const auto& item : words) {
    auto tag = TagFromXML(
        std::string("<DefineBitsLossless2 ID=\"1\" Width=\"1\" Height=\"1\" BitmapFormat=\"") + item.Word + "\"/>",
        settings);
    EXPECT_EQ(dynamic_cast<TSWFDefineBitsLossless&>(*tag).BitmapFormat, item.Format) << item.Word;
  }
}

TEST(Bitmaps, MalformedBodiesStayRawWithoutALargeAllocation) {
  swftest::ExpectHostileBodiesStayRaw({
      // Two bytes of image data cannot hold a JPEG's markers.
      {"4-byte DefineBits", tagDefineBits, Hex("01 00 FF D8"), "Image data of 2 bytes: too short for an image"},
      {"DefineBits without image data", tagDefineBits, Hex("01 00"), "Image data of 0 bytes: too short for an image"},
      {"3-byte JPEGTables", tagJPEGTables, Hex("FF D8 FF"), "Image data of 3 bytes: too short for an image"},
      // Alpha offset 0xFFFFFFF0 in a body of 12 bytes.
      {"alpha offset past the body", tagDefineBitsJPEG3, Hex("01 00 F0 FF FF FF FF D8 01 02 FF D9"),
       "Image data bytes: 4294967280 of at least 1 byte each cannot stand in the 6 bytes left"},
      {"alpha offset below 4", tagDefineBitsJPEG3, Hex("01 00 02 00 00 00 FF D8 FF D9"),
       "Image data of 2 bytes: too short for an image"},
      // Three bytes cannot hold the lossless fields.
      {"3-byte lossless body", tagDefineBitsLossless, Hex("01 00 05"), "2 bytes wanted at position 5, 0 left"},
      {"lossless table size missing", tagDefineBitsLossless2, Hex("01 00 03 01 00 01 00"),
       "1 bytes wanted at position 9, 0 left"},
  });
}

TEST(Bitmaps, MinVersions) {
  EXPECT_EQ(TSWFDefineBits().MinVersion(), 1);
  EXPECT_EQ(TSWFJPEGTables().MinVersion(), 1);
  EXPECT_EQ(TSWFDefineBitsJPEG2().MinVersion(), 2);
  EXPECT_EQ(TSWFDefineBitsJPEG3().MinVersion(), 3);
  EXPECT_EQ(TSWFDefineBitsLossless().MinVersion(), 2);
  EXPECT_EQ(TSWFDefineBitsLossless2().MinVersion(), 3);
}
