// The XML form of the tags of this layer: raw tags (hexadecimal text or external "notident"
// files), DefineBinaryData, SetBackgroundColor, the sprite, and the element names that stand for
// tags.
#include "swf/SWFObject.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/BinaryData.h"
#include "swf/tags/Sprite.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

using namespace swf;
using swftest::Bytes;
using swftest::Raw;
using swftest::ReadBody;
using swftest::Tag;
using swftest::TagBytes;
using swftest::TagElement;
using swftest::TagFromXML;
using swftest::TagThroughXML;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::TempDir;

namespace {

// Copies the payload that DataBytes gives into a Bytes vector so it can be compared.
Bytes PayloadOf(const TSWFDataObject& tag) {
  const auto bytes = tag.DataBytes();
  return {bytes.begin(), bytes.end()};
}

// Parses the text into the document and returns its root element.
IXMLNode Element(TXMLDocument& doc, const std::string& xml) {
  doc.LoadFromXML(xml);
  return doc.DocumentElement();
}

// Builds settings for writing beside folder/movie.xml, with payloads of kind dkNotIdent sent to
// files of their own. The tests expect the first such file after StartWrite to be numbered 0.
TXMLReadWriteSettings ExternalPayloads(const std::string& folder) {
  TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder + "/movie.xml");
  settings.ExternalKinds.Include(dkNotIdent);
  settings.StartWrite();
  return settings;
}

// Holds the 256 values 0 to 255 in order, once each, so every byte value passes through the hex
// text.
Bytes AllByteValues() {
  Bytes bytes(256);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

}  // namespace

// ---- Element names ---------------------------------------------------------------------------

TEST(TagElements, NamesGiveTagsOfTheirClassOrRawTags) {
  // One case per element name: whether it makes a tag at all, the code written, and whether the
  // tag must be raw.
  struct Row {
    const char* name;
    bool isTag;
    std::uint16_t writtenCode;  // the code the tag is written under
    bool rawForm;               // "tag" + code: raw whether or not the code has a class
  };
  const Row rows[] = {
      {"ShowFrame", true, 1, false},
      {"showFRAME", true, 1, false},  // names in any letter case
      {"SetBackgroundColor", true, 9, false},
      {"DefineSprite", true, 39, false},
      {"DefineBinaryData", true, 87, false},
      {"NameCharacter", true, 40, false},  // a name without a class: raw
      {"tag9", true, 9, true},
      {"tag39", true, 39, true},  // a sprite kept raw stays raw
      {"tag100", true, 100, true},
      {"tag240", true, 240, true},  // the internal code, as a file can hold it
      {"tag1023", true, 1023, true},
      {"tag007", true, 7, true},
      {"tag1024", false, 0, false},  // beyond the 10 bits of a tag header
      {"tag99999999999999999999", false, 0, false},
      {"tag", false, 0, false},
      {"tag-1", false, 0, false},
      {"tag+1", false, 0, false},
      {"tag9x", false, 0, false},
      {"Tag9", false, 0, false},  // "tag" is lower case
      {"Bogus", false, 0, false},
      {"ns:ShowFrame", false, 0, false},
  };
  // A name that makes a tag gives a raw tag when it is "tag" plus a number or when its code has no
  // class. Writing that tag's element name and reading it back must give the same TagID and code.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<TSWFObject> tag = CreateTagObjectForXML(row.name);
    ASSERT_EQ(tag != nullptr, row.isTag);
    if (!tag) continue;
    EXPECT_EQ(WrittenTagCode(*tag), row.writtenCode);
    EXPECT_EQ(dynamic_cast<TSWFByteCodeTag*>(tag.get()) != nullptr, row.rawForm || !TagHasClass(row.writtenCode));
    // The element the tag writes reads back into a tag of the same kind.
    const std::unique_ptr<TSWFObject> again = CreateTagObjectForXML(TagElementName(*tag));
    EXPECT_EQ(again->TagID, tag->TagID);
    EXPECT_EQ(WrittenTagCode(*again), row.writtenCode);
  }
  // A raw tag of a code with a class says why it is raw; one without a class is an unknown tag.
  EXPECT_EQ(dynamic_cast<TSWFByteCodeTag&>(*CreateTagObjectForXML("tag9")).Message, RawInXMLMessage);
  EXPECT_TRUE(IsUnknownTag(*CreateTagObjectForXML("tag100")));
  // tag9 is listed under tagErrorTag because code 9 has a class, while tag100 keeps its own code
  // 100 in the list.
  EXPECT_EQ(TagListCode(*CreateTagObjectForXML("tag9")), tagErrorTag);
  EXPECT_EQ(TagListCode(*CreateTagObjectForXML("tag100")), 100);
}

// Raw tags are always named "tag" plus their code, even code 9, which has a class. Tags made by
// code take their class's name when there is one, and code 3 gives "tag3".
TEST(TagElements, ElementNamesOfTags) {
  EXPECT_EQ(TagElementName(*Raw(50, {})), "tag50");
  EXPECT_EQ(TagElementName(*Raw(9, {})), "tag9");
  EXPECT_EQ(TagElementName(*CreateTagObject(3)), "tag3");
  EXPECT_EQ(TagElementName(*CreateTagObject(9)), "SetBackgroundColor");
  EXPECT_EQ(TagElementName(*CreateTagObject(39)), "DefineSprite");
  EXPECT_EQ(TagElementName(*CreateTagObject(87)), "DefineBinaryData");
}

// ---- Raw tags --------------------------------------------------------------------------------

TEST(RawTagXML, ArbitraryBytesGoToXMLAndBackUnchanged) {
  // Plain settings name no external kinds, so the payload goes into the element text.
  TXMLReadWriteSettings settings;
  const auto tag = Raw(2, AllByteValues());
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, *tag, settings);
  EXPECT_EQ(element.NodeName(), "tag2");
  // Each byte is two hex digits, so the 256 bytes make 512 characters.
  EXPECT_EQ(element.Text(), BytesToHex(AllByteValues()));
  EXPECT_FALSE(element.HasAttribute("File"));
  EXPECT_FALSE(element.HasAttribute("LongHeader"));  // 256 bytes need the long header anyway

  // TagThroughXML writes the element and reads it back into a new tag. The raw tag must keep code
  // 2 as OriginalCode and its exact bytes.
  const auto back = TagThroughXML(*tag, settings, 8);
  const auto& raw = dynamic_cast<const TSWFByteCodeTag&>(*back);
  EXPECT_EQ(raw.OriginalCode, 2);
  EXPECT_EQ(PayloadOf(raw), AllByteValues());
  EXPECT_EQ(TagBytes(*back), TagBytes(*tag));
}

TEST(RawTagXML, TheHeaderFormOfTheFileIsKept) {
  // Each row gives a raw tag's code, body size and header form, and whether the XML must carry
  // LongHeader to keep that form.
  struct Row {
    const char* what;
    std::uint16_t code;
    std::size_t size;
    bool longHeader;
    bool attribute;
  };
  // Only a long header around a body that a short header could hold needs the attribute. A 63-byte
  // body is always written long, and so is code 19.
  const Row rows[] = {
      {"short body in a long header", 100, 2, true, true},
      {"empty body in a long header", 100, 0, true, true},
      {"short header", 100, 2, false, false},
      {"a long body needs no word", 100, 63, true, false},
      {"SoundStreamBlock is always long", 19, 4, true, false},
  };
  TXMLReadWriteSettings settings;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto tag = Raw(row.code, Bytes(row.size, 0x5A), row.longHeader);
    TXMLDocument doc;
    EXPECT_EQ(TagElement(doc, *tag, settings).HasAttribute("LongHeader"), row.attribute);
    const auto back = TagThroughXML(*tag, settings, 8);
    // In every case the rewritten tag, header included, matches the original byte for byte.
    EXPECT_EQ(TagBytes(*back), TagBytes(*tag));
  }
}

TEST(RawTagXML, ElementTexts) {
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  // Two hex digits per byte, either letter case; a last odd digit is not read.
  const auto tag = TagFromXML("<tag100>0A0b</tag100>", settings, 8);
  EXPECT_EQ(PayloadOf(dynamic_cast<TSWFDataObject&>(*tag)), Hex("0A 0B"));
  // The trailing "0" of "0A0" is dropped, leaving the single byte 0A.
  EXPECT_EQ(PayloadOf(dynamic_cast<TSWFDataObject&>(*TagFromXML("<tag100>0A0</tag100>", settings, 8))), Hex("0A"));
  // An empty payload is an empty element.
  const auto empty = Raw(100, {});
  const IXMLNode written = TagElement(doc, *empty, settings);
  // An empty payload is written as a self-closing element and reads back with size 0.
  EXPECT_EQ(written.XML(), "<tag100/>");
  EXPECT_EQ(dynamic_cast<TSWFDataObject&>(*TagFromXML(written.XML(), settings, 8)).DataSize(), 0);
  // Anything but hex digits is refused.
  for (const char* xml : {"<tag100>0G</tag100>", "<tag100> 0A</tag100>", "<tag100 LongHeader=\"maybe\"/>"}) {
    // A G, a leading space and a LongHeader of "maybe" each make reading throw.
    SCOPED_TRACE(xml);
    EXPECT_THROW(TagFromXML(xml, settings, 8), platform::Exception);
  }
}

TEST(RawTagXML, ExternalPayloadFilesCarryTheCode) {
  const TempDir dir;
  TXMLReadWriteSettings settings = ExternalPayloads(dir.Path());
  const auto tag = Raw(100, Hex("01 02 03"));
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, *tag, settings);
  // The first file gets counter 0, with the code 100 before the extension. The element then keeps
  // no text.
  EXPECT_EQ(element.Attribute("File"), "notident0_100.dat");
  EXPECT_EQ(element.Text(), "");
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("notident0_100.dat")), Hex("01 02 03"));
  // Reading follows the File attribute back to the same bytes.
  const auto back = TagFromXML(element.XML(), settings, 8);
  EXPECT_EQ(TagBytes(*back), TagBytes(*tag));

  // The code goes in front of the extension, whatever its length.
  settings.Extension = ".payload";
  // The counter rises with each file written, here to 1, now with the longer ".payload" extension.
  EXPECT_EQ(TagElement(doc, *tag, settings).Attribute("File"), "notident1_100.payload");
  settings.Extension = "";
  // With no extension the name ends at the code, and FilePrefix goes in front of it:
  // "m_notident2_100".
  settings.FilePrefix = "m_";
  EXPECT_EQ(TagElement(doc, *tag, settings).Attribute("File"), "m_notident2_100");

  // An empty payload stays in the element.
  const auto empty = Raw(100, {});
  // An empty payload writes no file, so the element has no File attribute.
  EXPECT_FALSE(TagElement(doc, *empty, settings).HasAttribute("File"));
}

TEST(RawTagXML, ExternalFilesThatAreMissingOrRefused) {
  const TempDir dir;
  TXMLReadWriteSettings settings = ExternalPayloads(dir.Path());
  TXMLDocument doc;
  // A file that is not there leaves the payload empty; so does an empty name.
  for (const char* xml : {"<tag100 File=\"absent.dat\">0A0B</tag100>", "<tag100 File=\"\"/>"}) {
    SCOPED_TRACE(xml);
    // When File is given, the text 0A0B is not read, so a missing file leaves a payload of size 0.
    const auto tag = TagFromXML(xml, settings, 8);
    EXPECT_EQ(dynamic_cast<TSWFDataObject&>(*tag).DataSize(), 0);
  }
  // Names that lead outside the base folder are refused.
  std::filesystem::create_symlink("/etc", dir.File("out"));
  for (const char* name : {"../x", "/etc/passwd", "a/../../x", "out/passwd"}) {
    SCOPED_TRACE(name);
    const IXMLNode element = doc.CreateDocumentElement("tag100");
    element.SetAttribute("File", name);
    // Parent steps that leave the folder, an absolute path and the path through the link each
    // throw EFOpenError.
    EXPECT_THROW(TagFromXML(element.XML(), settings, 8), platform::EFOpenError);
  }
}

// ---- DefineBinaryData ------------------------------------------------------------------------

TEST(DefineBinaryDataXML, IdAndPayload) {
  TXMLReadWriteSettings settings;
  // The body is the ID 5 as two little-endian bytes, four zero bytes, then the payload 01 02 03.
  // The XML keeps only the ID and the payload, yet the rewritten bytes still match.
  const auto tag = ReadBody(87, Hex("05 00 00 00 00 00 01 02 03"));
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, *tag, settings);
  EXPECT_EQ(element.XML(), "<DefineBinaryData ID=\"5\">010203</DefineBinaryData>");
  const auto back = TagThroughXML(*tag, settings, 8);
  EXPECT_EQ(dynamic_cast<TSWFDefineBinaryData&>(*back).CharacterId, 5);
  EXPECT_EQ(TagBytes(*back), TagBytes(*tag));

  // The ID is required, and must fit its 16 bits.
  EXPECT_THROW(TagFromXML("<DefineBinaryData>01</DefineBinaryData>", settings, 8), platform::EVariantError);
  // 65536 is one past the largest 16-bit ID.
  EXPECT_THROW(TagFromXML("<DefineBinaryData ID=\"65536\"/>", settings, 8), platform::EVariantError);
}

TEST(DefineBinaryDataXML, ExternalPayloadFilesAreNamedWithoutCode) {
  const TempDir dir;
  TXMLReadWriteSettings settings = ExternalPayloads(dir.Path());
  // With CommonFolder set, the File attribute is that folder plus the name, and the file lands in
  // that subfolder of the XML file's folder.
  settings.CommonFolder = "data";
  const auto tag = ReadBody(87, Hex("07 00 00 00 00 00 AA BB"));
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, *tag, settings);
  // Unlike a raw tag's file, this name has no "_" plus code.
  EXPECT_EQ(element.Attribute("File"), "data/notident0.dat");
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("data/notident0.dat")), Hex("AA BB"));
  EXPECT_EQ(TagBytes(*TagFromXML(element.XML(), settings, 8)), TagBytes(*tag));
}

// ---- SetBackgroundColor ----------------------------------------------------------------------

TEST(SetBackgroundColorXML, ColourInEveryNotation) {
  TXMLReadWriteSettings settings;
  const auto tag = ReadBody(9, Hex("11 22 33"));
  // The three body bytes become one "#" attribute in red, green, blue order.
  EXPECT_EQ(swftest::TagXML(*tag, settings), "<SetBackgroundColor Color=\"#112233\"/>");
  // The header word is code 9 × 64 + length 3 = 579 = 0x0243. It is written little-endian as 43
  // 02, before the three colour bytes.
  EXPECT_EQ(TagBytes(*TagThroughXML(*tag, settings, 8)), Hex("43 02 11 22 33"));
  struct Row {
    const char* xml;
    TSWFRGBRec color;
  };
  // "$" hex holds red in the low byte, so $332211 means red 0x11. The decimal 3351057 is the same
  // number, 0x332211. A missing Color gives black.
  const Row rows[] = {
      {"<SetBackgroundColor Color=\"$332211\"/>", MakeRGBRec(0x11, 0x22, 0x33)},
      {"<SetBackgroundColor Color=\"3351057\"/>", MakeRGBRec(0x11, 0x22, 0x33)},
      {"<SetBackgroundColor/>", MakeRGBRec(0, 0, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    const auto back = TagFromXML(row.xml, settings, 8);
    EXPECT_EQ(dynamic_cast<TSWFSetBackgroundColor&>(*back).Color.GetRec(), row.color);
  }
  // "#12" has too few digits and fails to convert.
  EXPECT_THROW(TagFromXML("<SetBackgroundColor Color=\"#12\"/>", settings, 8), platform::EConvertError);
}

// ---- Sprite ----------------------------------------------------------------------------------

namespace {

// Reads the body as tag 39 and takes the result as a sprite.
std::unique_ptr<TSWFDefineSprite> ReadSprite(const Bytes& body) {
  return std::unique_ptr<TSWFDefineSprite>(dynamic_cast<TSWFDefineSprite*>(ReadBody(39, body).release()));
}

std::vector<std::string> ChildNames(const IXMLNode& element) {
  std::vector<std::string> names;
  for (const IXMLNode& child : element.ChildNodes()) names.push_back(child.NodeName());
  return names;
}

// Collects the written code of each sub-tag, in order.
std::vector<std::uint16_t> CodesOf(const TSWFDefineSprite& sprite) {
  std::vector<std::uint16_t> codes;
  for (const auto& tag : sprite.Tags) codes.push_back(WrittenTagCode(*tag));
  return codes;
}

TSWFDefineSprite& AsSprite(const std::unique_ptr<TSWFObject>& tag) { return dynamic_cast<TSWFDefineSprite&>(*tag); }

}  // namespace

TEST(SpriteXML, SubTagsGoToXMLAndBack) {
  // Sprite 3 with two frames: ShowFrame, a raw tag 50 in a long header, a colour, a DefineSprite
  // kept raw (sprites do not nest), ShowFrame, End.
  const Bytes body = Concat({Hex("03 00 02 00"), Tag(1), Tag(50, Hex("01 02"), true), Tag(9, Hex("10 20 30")),
                             Tag(39, Hex("04 00 00 00 00 00")), Tag(1), Tag(0)});
  // The first four body bytes, 03 00 02 00, are ID 3 and frame count 2 as little-endian 16-bit
  // values. The sub-tags follow.
  const auto sprite = ReadSprite(body);
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  const IXMLNode element = TagElement(doc, *sprite, settings);
  EXPECT_EQ(element.NodeName(), "DefineSprite");
  EXPECT_EQ(element.Attribute("ID"), "3");
  EXPECT_FALSE(element.HasAttribute("FrameCount"));  // the ShowFrames say it
  // The ShowFrame and End names come from the tags themselves, so the expected list does not spell
  // them.
  const std::string showFrame = TagElementName(*CreateTagObject(1));
  EXPECT_EQ(ChildNames(element), (std::vector<std::string>{showFrame, "tag50", "SetBackgroundColor", "tag39",
                                                            showFrame, TagElementName(*CreateTagObject(0))}));

  // Reading back must give ID 3, frame count 2 from the two ShowFrames, the same sub-tag codes in
  // order and the same bytes.
  const auto back = TagThroughXML(*sprite, settings, 8);
  EXPECT_EQ(AsSprite(back).SpriteID, 3);
  EXPECT_EQ(AsSprite(back).FrameCount, 2);
  EXPECT_EQ(CodesOf(AsSprite(back)), CodesOf(*sprite));
  EXPECT_EQ(TagBytes(*back), TagBytes(*sprite));
}

TEST(SpriteXML, AFrameCountThatDiffersFromTheFramesIsKept) {
  // The header 01 00 05 00 claims 5 frames but holds one ShowFrame. The count cannot come from the
  // frames, so it goes into the FrameCount attribute.
  const auto sprite = ReadSprite(Concat({Hex("01 00 05 00"), Tag(1), Tag(0)}));
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  EXPECT_EQ(TagElement(doc, *sprite, settings).Attribute("FrameCount"), "5");
  const auto back = TagThroughXML(*sprite, settings, 8);
  EXPECT_EQ(AsSprite(back).FrameCount, 5);
  EXPECT_EQ(TagBytes(*back), TagBytes(*sprite));
}

TEST(SpriteXML, ReadingCountsFramesAndAppends) {
  TXMLReadWriteSettings settings;
  TXMLDocument doc;
  const auto sprite =
      TagFromXML("<DefineSprite ID=\"7\"><ShowFrame/><Bogus/><ShowFrame/><tag1/><End/></DefineSprite>", settings, 8);
  EXPECT_EQ(AsSprite(sprite).SpriteID, 7);
  // "tag1" is a ShowFrame too (kept raw); the unknown element is skipped.
  EXPECT_EQ(AsSprite(sprite).FrameCount, 3);
  // The skipped Bogus element leaves no tag: four sub-tags, ending with End.
  EXPECT_EQ(CodesOf(AsSprite(sprite)), (std::vector<std::uint16_t>{1, 1, 1, 0}));

  // A second element is appended to what the sprite holds; its frames are counted anew.
  sprite->ReadFromXML(Element(doc, "<DefineSprite ID=\"8\"><ShowFrame/><End/></DefineSprite>"), settings);
  // The ID is replaced by 8 and the frame count, 1, comes from the new element only. Its two
  // sub-tags join the four already held, 6 in all.
  EXPECT_EQ(AsSprite(sprite).SpriteID, 8);
  EXPECT_EQ(AsSprite(sprite).FrameCount, 1);
  EXPECT_EQ(AsSprite(sprite).Tags.size(), 6u);
}

TEST(SpriteXML, ElementsThatAreRefused) {
  TXMLReadWriteSettings settings;
  struct Row {
    const char* what;
    const char* xml;
  };
  // Each row is an element whose reading must throw: a missing or too large ID, a sprite nested in
  // a sprite, a sub-tag that fails its own read, or a frame count that is not a number.
  const Row rows[] = {
      {"no ID", "<DefineSprite><ShowFrame/></DefineSprite>"},
      {"ID beyond 16 bits", "<DefineSprite ID=\"70000\"/>"},
      {"a sprite inside", "<DefineSprite ID=\"1\"><DefineSprite ID=\"2\"/></DefineSprite>"},
      {"a sub-tag that cannot be read", "<DefineSprite ID=\"1\"><DefineBinaryData/></DefineSprite>"},
      {"bad frame count", "<DefineSprite ID=\"1\" FrameCount=\"x\"/>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_THROW(TagFromXML(row.xml, settings, 8), platform::Exception);
  }
}
