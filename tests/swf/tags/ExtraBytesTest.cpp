// Bytes of a body after those its class reads stay with the tag: it is read as its class, keeps
// them as its ExtraBytes, and writes them back after its own bytes, alone, after Assign and
// through its XML element's "ExtraBytes"; every shorter prefix comes back as it was too. Rows of
// several families, sprites with bytes after their End and sub-tags with bytes over, and End and
// ShowFrame with bodies.
#include "support/MovieFixtures.h"
#include "TagFixtures.h"
#include "TagHarness.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/MorphShapes.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/Texts.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

namespace {

using namespace swf;
using swftest::Tag;
using swftest::TagBytes;
using swftest::TagFromXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

const TTagCase ExtraBytesRows[] = {
    // End and ShowFrame read nothing: a body is all extra bytes, here one that takes the long
    // header.
    {"ShowFrameWithALongBody", tagShowFrame, 10, Bytes(70, 0x5A), {{"ExtraBytes", BytesToHex(Bytes(70, 0x5A))}}},
    {"SetBackgroundColor", tagSetBackgroundColor, 10, Hex("11 22 33 44 55"), {{"ExtraBytes", "4455"}}},
    // Bytes after the action list's end (kept as byte code when the actions are not parsed).
    {"DoActionAfterItsEnd", tagDoAction, 10, Hex("07 00 AA"), {{"ExtraBytes", "AA"}}},
    {"DefineShapeAfterItsEndRecord", tagDefineShape, 10, Hex("01 00 00 00 00 00 00 AB CD"), {{"ExtraBytes", "ABCD"}}},
    {"DefineMorphShapeAfterItsEndEdges", tagDefineMorphShape, 10,
     Hex("01 00 00 00 04 00 00 00 00 00 00 00 00 00 AB CD"), {{"ExtraBytes", "ABCD"}}},
    {"DefineTextAfterItsEnd", tagDefineText, 8, Hex("01 00 00 00 00 00 00 AA"), {{"ExtraBytes", "AA"}}},
    // Odd bytes after the 16-bit codes of a font's information.
    {"DefineFontInfoOddByte", tagDefineFontInfo, 8, Hex("01 00 00 01 41 00 42"), {{"ExtraBytes", "42"}}},
    {"DefineFontInfo2OddByte", tagDefineFontInfo2, 8, Hex("01 00 00 01 00 41 00 42"), {{"ExtraBytes", "42"}}},
    {"CSMTextSettingsAByteTooMany", tagCSMTextSettings, 8, Hex("01 00 00 00 00 00 00 00 00 00 00 00 00"),
     {{"ExtraBytes", "00"}}},
    // A sprite: the bytes after its first End (a second End among them) are the sprite's.
    {"DefineSpriteAfterItsEnd", tagDefineSprite, 10, Hex("01 00 01 00 40 00 00 00 AA BB 00 00"),
     {{"ExtraBytes", "AABB0000"}}},
    // Sub-tags that keep bytes of their own: a colour with two over, a ShowFrame and an End with
    // bodies; then a byte after the End.
    {"DefineSpriteWithSubTagsThatKeepBytes", tagDefineSprite, 10,
     Concat({Hex("01 00 01 00"), Tag(tagSetBackgroundColor, Hex("11 22 33 44 55")), Tag(tagShowFrame, Hex("AA")),
             Tag(tagEnd, Hex("BB")), Hex("CC")}),
     {{"ExtraBytes", "CC"}}},
};

QUILLON_TAG_HARNESS(ExtraBytes, ExtraBytesRows);

}  // namespace

// The attribute is written only for a tag that keeps bytes, and read back into any tag.
TEST(ExtraBytes, TheAttributeComesOnlyWithBytesAndGivesThemToAnyTag) {
  TXMLReadWriteSettings settings;
  platform::TXMLDocument doc;
  const platform::IXMLNode root = doc.CreateDocumentElement("SWF");
  auto plain = swftest::ReadBody(tagSetBackgroundColor, Hex("11 22 33"));
  EXPECT_TRUE(plain->ExtraBytes.empty());
  EXPECT_FALSE(WriteTagElement(root, *plain, settings).HasAttribute("ExtraBytes"));

  // A tag made from XML with bytes of its own writes them after its body; a raw tag after its
  // payload.
  EXPECT_EQ(TagBytes(*TagFromXML("<SetBackgroundColor Color=\"#112233\" ExtraBytes=\"aBcD\"/>")),
            Tag(tagSetBackgroundColor, Hex("11 22 33 AB CD")));
  EXPECT_EQ(TagBytes(*TagFromXML("<ShowFrame ExtraBytes=\"01\"/>")), Tag(tagShowFrame, Hex("01")));
  EXPECT_EQ(TagBytes(*TagFromXML("<tag100 ExtraBytes=\"03\">0102</tag100>")), Tag(100, Hex("01 02 03")));
  EXPECT_EQ(TagBytes(*TagFromXML("<End ExtraBytes=\"\"/>")), Tag(tagEnd));

  // Half a byte, or a pair that is no hexadecimal number, is refused.
  EXPECT_THROW(TagFromXML("<ShowFrame ExtraBytes=\"ABC\"/>"), platform::EConvertError);
  EXPECT_THROW(TagFromXML("<ShowFrame ExtraBytes=\"G0\"/>"), platform::EConvertError);
}

// A tag changed after reading still writes its extra bytes after its new body, and a body that
// grows past 62 bytes with them takes the long header.
TEST(ExtraBytes, AChangedTagWritesItsBytesAfterItsNewBody) {
  auto tag = swftest::ReadBody(tagFrameLabel, Hex("61 00 05"));
  auto& label = dynamic_cast<TSWFFrameLabel&>(*tag);
  label.Name = std::string(61, 'b');
  EXPECT_EQ(TagBytes(label), Tag(tagFrameLabel, Concat({Bytes(61, 'b'), Hex("00 05")}), true));
  EXPECT_EQ(label.BodySize, 63);
  label.Name = "c";
  EXPECT_EQ(TagBytes(label), Tag(tagFrameLabel, Hex("63 00 05")));
}
