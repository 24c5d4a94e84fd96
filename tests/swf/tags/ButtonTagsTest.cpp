// The button tags: round-trip rows of DefineButtonCxform and DefineButtonSound, the entries of a
// button sound and the alpha-less transform of a button colour transform.
#include "TagHarness.h"

#include "MovieFixtures.h"

#include "swf/XMLSettings.h"
#include "swf/tags/ButtonTags.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

using namespace swf;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

const TTagCase ButtonTagRows[] = {
    {"ButtonCxformMultiply", tagDefineButtonCxform, 10, Hex("03 00 68 80 40 00 00"), {{"ID", "3"}}},
    {"ButtonCxformEmpty", tagDefineButtonCxform, 10, Hex("03 00 00"), {{"ID", "3"}}},
    {"ButtonCxformAddNegative", tagDefineButtonCxform, 10, Hex("04 00 97 EF 00"), {{"ID", "4"}}},
    // One CXFORM per record of the button, as some authoring tools write it.
    {"ButtonCxformPerRecord", tagDefineButtonCxform, 10,
     Hex("03 00 E9 00 00 00 00 04 00 00 00 E8 00 40 00 00 00 01 00 00 E8 00 00 10 00 00 00 00 40"), {{"ID", "3"}}},
    {"ButtonSoundOverUpToOverDown", tagDefineButtonSound, 10, Hex("01 00 00 00 00 00 07 00 00 00 00"), {{"ID", "1"}}},
    {"ButtonSoundNone", tagDefineButtonSound, 10, Hex("01 00 00 00 00 00 00 00 00 00"), {{"ID", "1"}}},
    {"ButtonSoundAllFourWithInfo", tagDefineButtonSound, 10, Hex("02 00 01 00 00 02 00 10 03 00 20 04 00 04 02 00"),
     {{"ID", "2"}}},
};

Bytes Written(TSWFObject& tag) {
  TBitsEngine out;
  tag.WriteData(out);
  return out.TakeBytes();
}

template <typename T>
void ReadBody(T& tag, const Bytes& body) {
  tag.BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine be(body);
  tag.ReadData(be);
  EXPECT_EQ(be.BytesLeft(), 0u);
}

}  // namespace

QUILLON_TAG_HARNESS(ButtonTags, ButtonTagRows);

TEST(DefineButtonCxform, ReadsTheTransformWithoutAlphaAndWritesItSoFromXML) {
  TSWFDefineButtonCxform cxform;
  ReadBody(cxform, Hex("03 00 68 80 40 00 00"));
  EXPECT_EQ(cxform.ButtonId, 3);
  EXPECT_TRUE(cxform.ButtonColorTransform.HasMult());
  EXPECT_FALSE(cxform.ButtonColorTransform.HasAdd());
  EXPECT_EQ(cxform.ButtonColorTransform.MultR(), 128);
  EXPECT_EQ(cxform.ButtonColorTransform.MultG(), 256);
  EXPECT_EQ(cxform.ButtonColorTransform.MultB(), 0);
  EXPECT_EQ(cxform.MinVersion(), 2);

  platform::TXMLDocument doc;
  doc.LoadFromXML(
      "<DefineButtonCxform ID=\"3\"><ColorTransform MultR=\"128\" MultG=\"256\" MultB=\"0\"/></DefineButtonCxform>");
  TXMLReadWriteSettings settings;
  TSWFDefineButtonCxform fromXML;
  fromXML.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_TRUE(fromXML.ButtonColorTransform.HasAlpha());
  EXPECT_EQ(Written(fromXML), Hex("03 00 68 80 40 00 00"));
}

TEST(DefineButtonSound, KeepsTheEntriesOfItsTransitionsApart) {
  TSWFDefineButtonSound sound;
  ReadBody(sound, Hex("01 00 00 00 00 00 07 00 00 00 00"));
  EXPECT_FALSE(sound.HasEntry(TButtonSoundTransition::OverUpToIdle));
  EXPECT_FALSE(sound.HasEntry(TButtonSoundTransition::IdleToOverUp));
  EXPECT_FALSE(sound.HasEntry(TButtonSoundTransition::OverDownToOverUp));
  ASSERT_TRUE(sound.EntryPresent(TButtonSoundTransition::OverUpToOverDown));
  EXPECT_EQ(sound.OverUpToOverDown().ID, 7);

  // An entry created through its accessor without a sound is written as no sound, with no child.
  sound.OverUpToIdle().SyncStop = true;
  EXPECT_TRUE(sound.HasEntry(TButtonSoundTransition::OverUpToIdle));
  EXPECT_FALSE(sound.EntryPresent(TButtonSoundTransition::OverUpToIdle));
  EXPECT_EQ(Written(sound), Hex("01 00 00 00 00 00 07 00 00 00 00"));

  TXMLReadWriteSettings settings;
  platform::TXMLDocument doc;
  const platform::IXMLNode element = doc.CreateDocumentElement("DefineButtonSound");
  sound.WriteToXML(element, settings);
  ASSERT_EQ(element.ChildNodes().Count(), 1);
  EXPECT_EQ(element.ChildNodes().Item(0).NodeName(), "OverUpToOverDown");
  EXPECT_EQ(element.ChildNodes().Item(0).Attribute("ID"), "7");

  // A copy takes the present entries only and leaves its own others as they are.
  TSWFDefineButtonSound copy;
  copy.OverDownToOverUp().ID = 9;
  copy.Assign(sound);
  EXPECT_FALSE(copy.HasEntry(TButtonSoundTransition::OverUpToIdle));
  EXPECT_EQ(copy.OverUpToOverDown().ID, 7);
  EXPECT_EQ(copy.OverDownToOverUp().ID, 9);
}

TEST(DefineButtonSound, XMLReadsTheChildrenOfTheTransitionNamesOnly) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(
      "<DefineButtonSound ID=\"4\"><!-- c --><Other ID=\"3\" SyncStop=\"false\" SyncNoMultiple=\"false\"/>"
      "<OverDownToOverUp ID=\"2\" SyncStop=\"false\" SyncNoMultiple=\"true\"/>"
      "<OverUpToIdle ID=\"1\" SyncStop=\"true\" SyncNoMultiple=\"false\" LoopCount=\"5\"/></DefineButtonSound>");
  TXMLReadWriteSettings settings;
  TSWFDefineButtonSound sound;
  sound.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_EQ(Written(sound), Hex("04 00 01 00 24 05 00 00 00 00 00 02 00 10"));
}
