// The button tags: round-trip rows of DefineButton, DefineButton2, DefineButtonCxform and
// DefineButtonSound; button states and conditions by name, the measured offsets and sizes of
// DefineButton2, action lists bounded by their body and block, and the entries of a button sound.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/XMLSettings.h"
#include "swf/actions/PlainActions.h"
#include "swf/tags/ButtonTags.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

using namespace swf;
using swftest::BodyBytes;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// A DefineButton2 of one record whose CXFORMWITHALPHA is the single byte `transform`: no terms,
// whatever its other bits hold.
TTagCase Button2TransformByteRow(const char* name, std::uint8_t transform) {
  // The body holds button ID 1, a zero flag byte and an ActionOffset of 0, so no condition block
  // follows. Then comes one record with flag byte 01 (the Up state, as the tests below show),
  // character 1, depth 1 and a matrix byte of 0. After it come the given transform byte and the 0
  // that ends the record list. The row checks no XML field, only that the bytes come back
  // unchanged.
  return {name, tagDefineButton2, 10, Concat({Hex("01 00 00 00 00 01 01 00 01 00 00"), {transform}, Hex("00")}), {}};
}

// A row that repeats another row's bytes with a trailing false is its Raw twin, read with the
// actions kept as bytes, and it must come back the same. In the DefineButton2 rows an ActionOffset
// of 0A counts the offset's own two bytes, a seven-byte record and the record list's end byte. A
// CondActionSize of 00 00 marks the last block.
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
    {"ButtonNoRecordsRawActions", tagDefineButton, 10, Hex("01 00 00 00"), {{"ID", "1"}}, false},
    {"ButtonNoRecordsParsed", tagDefineButton, 10, Hex("01 00 00 00"), {{"ID", "1"}}},
    {"ButtonRecordAndStopParsed", tagDefineButton, 10, Hex("01 00 01 02 00 01 00 0E 52 C0 00 07 00"), {{"ID", "1"}}},
    {"ButtonRecordAndStopRaw", tagDefineButton, 10, Hex("01 00 01 02 00 01 00 0E 52 C0 00 07 00"), {}, false},
    {"ButtonAllStatesTwoRecords", tagDefineButton, 10,
     Hex("02 00 0F 02 00 01 00 00 06 03 00 02 00 00 00 06 07 00"), {}},
    {"ButtonReservedFlagBits", tagDefineButton, 10, Hex("03 00 31 02 00 01 00 00 00 00"), {}},
    {"Button2OverBlockOverDownToOverUpParsed", tagDefineButton2, 10,
     Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 08 00 07 00"), {{"ID", "1"}, {"TrackAsMenu", "false"}}},
    {"Button2OverBlockOverDownToOverUpRaw", tagDefineButton2, 10,
     Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 08 00 07 00"), {{"ID", "1"}}, false},
    {"Button2NoBlocksTrackAsMenu", tagDefineButton2, 10, Hex("02 00 01 00 00 0F 03 00 02 00 00 00 00"),
     {{"TrackAsMenu", "true"}}},
    {"Button2TwoBlocksParsed", tagDefineButton2, 10,
     Hex("03 00 00 0A 00 02 02 00 01 00 00 00 00 06 00 01 1A 07 00 00 00 00 01 06 00"), {{"ID", "3"}}},
    {"Button2TwoBlocksRaw", tagDefineButton2, 10,
     Hex("03 00 00 0A 00 02 02 00 01 00 00 00 00 06 00 01 1A 07 00 00 00 00 01 06 00"), {{"ID", "3"}}, false},
    {"Button2EmptyBlock", tagDefineButton2, 10, Hex("03 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 80 00 00"), {}},
    {"Button2FiltersAndBlendMode", tagDefineButton2, 10,
     Hex("04 00 00 00 00 32 04 00 01 00 00 00 01 01 00 00 05 00 00 00 05 00 08 03 00"), {{"ID", "4"}}},
    {"Button2EmptyFilterList", tagDefineButton2, 10, Hex("04 00 00 00 00 12 04 00 01 00 00 00 00 00"), {}},
    {"Button2ColorTransform", tagDefineButton2, 10, Hex("04 00 00 00 00 02 06 00 01 00 00 69 00 40 10 02 00 00"), {}},
    // A real movie's button: every record's CXFORMWITHALPHA has no terms and the padding bits 000100.
    {"Button2RecordTransformsPaddedWithoutTerms", tagDefineButton2, 10,
     Hex("04 00 00 00 00 01 01 00 01 00 02 00 04 0F 03 00 02 00 12 A0 3E 80 04 0E 01 00 01 00 02 00 04 00"),
     {{"ID", "4"}}},
    // The same record byte with other padding bits, as fuzzing found them.
    Button2TransformByteRow("Button2RecordTransformByte01", 0x01),
    Button2TransformByteRow("Button2RecordTransformByte02", 0x02),
    Button2TransformByteRow("Button2RecordTransformByte04", 0x04),
    Button2TransformByteRow("Button2RecordTransformByte23", 0x23),
    Button2TransformByteRow("Button2RecordTransformByte2C", 0x2C),
    {"Button2ReservedBits", tagDefineButton2, 10, Hex("05 00 81 00 00 C2 01 00 01 00 00 00 00"),
     {{"Reserved", "128"}, {"TrackAsMenu", "true"}}},
    // A byte after the last block is the tag's extra byte, with the actions parsed or kept raw.
    {"Button2AByteAfterTheLastBlock", tagDefineButton2, 10,
     Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 08 00 07 00 AA"), {{"ExtraBytes", "AA"}}},
    {"Button2AByteAfterTheLastBlockRaw", tagDefineButton2, 10,
     Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 08 00 07 00 AA"), {{"ExtraBytes", "AA"}}, false},
};

// Reads a whole body into a tag as the file reader would. BodySize is set before ReadData because
// the readers bound their action lists by the body, as the "within the body" reasons below show.
// The closing check fails the test when any byte is left unread.
template <typename T>
void ReadBody(T& tag, const Bytes& body) {
  tag.BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine be(body);
  tag.ReadData(be);
  EXPECT_EQ(be.BytesLeft(), 0u);
}

}  // namespace

// Turns each row of ButtonTagRows into the harness's round-trip tests.
QUILLON_TAG_HARNESS(ButtonTags, ButtonTagRows);

TEST(DefineButtonCxform, ReadsTheTransformWithoutAlphaAndWritesItSoFromXML) {
  TSWFDefineButtonCxform cxform;
  ReadBody(cxform, Hex("03 00 68 80 40 00 00"));
  // The CXFORM flag byte 68 is 0110 1000: no add terms, mult terms, and 1010 = 10 bits per term.
  // The next 30 bits read 0010000000 = 128, 0100000000 = 256 and 0. So 6 + 30 bits fill the five
  // bytes after the ID.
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
  // The transform built from XML carries alpha, yet the body written is the no-alpha form read
  // above, so this tag's writer leaves any alpha terms out.
  EXPECT_TRUE(fromXML.ButtonColorTransform.HasAlpha());
  EXPECT_EQ(BodyBytes(fromXML), Hex("03 00 68 80 40 00 00"));
}

TEST(DefineButtonSound, KeepsTheEntriesOfItsTransitionsApart) {
  TSWFDefineButtonSound sound;
  // The body is the button ID, then one sound ID per transition in the order OverUpToIdle,
  // IdleToOverUp, OverUpToOverDown, OverDownToOverUp. An absent sound is 00 00; a nonzero ID is
  // followed by its SOUNDINFO, here the single flag byte 00 after ID 7. That makes 2 + 2 + 2 + 2 +
  // 1 + 2 = 11 bytes.
  ReadBody(sound, Hex("01 00 00 00 00 00 07 00 00 00 00"));
  // HasEntry tells whether an entry object exists, EntryPresent whether it names a sound. Reading
  // creates entries only for the nonzero IDs.
  EXPECT_FALSE(sound.HasEntry(TButtonSoundTransition::OverUpToIdle));
  EXPECT_FALSE(sound.HasEntry(TButtonSoundTransition::IdleToOverUp));
  EXPECT_FALSE(sound.HasEntry(TButtonSoundTransition::OverDownToOverUp));
  ASSERT_TRUE(sound.EntryPresent(TButtonSoundTransition::OverUpToOverDown));
  EXPECT_EQ(sound.OverUpToOverDown().ID, 7);

  // An entry created through its accessor without a sound is written as no sound, with no child.
  sound.OverUpToIdle().SyncStop = true;
  EXPECT_TRUE(sound.HasEntry(TButtonSoundTransition::OverUpToIdle));
  EXPECT_FALSE(sound.EntryPresent(TButtonSoundTransition::OverUpToIdle));
  EXPECT_EQ(BodyBytes(sound), Hex("01 00 00 00 00 00 07 00 00 00 00"));

  TXMLReadWriteSettings settings;
  platform::TXMLDocument doc;
  const platform::IXMLNode element = doc.CreateDocumentElement("DefineButtonSound");
  sound.WriteToXML(element, settings);
  // Only entries that name a sound become children. OverUpToIdle exists but has no sound, so the
  // one child is OverUpToOverDown.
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

// XML entries are found by the transition names, so the comment and the Other element (ID 3) leave
// no trace. The entries are written in transition order whatever their order in the XML.
// OverUpToIdle comes out as 01 00 with flags 24 (SyncStop 0x20 with the loop flag 0x04), then loop
// count 05 00. The two missing transitions are 00 00, and OverDownToOverUp is 02 00 with flags 10
// for SyncNoMultiple.
TEST(DefineButtonSound, XMLReadsTheChildrenOfTheTransitionNamesOnly) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(
      "<DefineButtonSound ID=\"4\"><!-- c --><Other ID=\"3\" SyncStop=\"false\" SyncNoMultiple=\"false\"/>"
      "<OverDownToOverUp ID=\"2\" SyncStop=\"false\" SyncNoMultiple=\"true\"/>"
      "<OverUpToIdle ID=\"1\" SyncStop=\"true\" SyncNoMultiple=\"false\" LoopCount=\"5\"/></DefineButtonSound>");
  TXMLReadWriteSettings settings;
  TSWFDefineButtonSound sound;
  sound.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_EQ(BodyBytes(sound), Hex("04 00 01 00 24 05 00 00 00 00 00 02 00 10"));
}

// The file bits are Up 0x01, Over 0x02, Down 0x04 and HitTest 0x08, but the text lists Down before
// Over (0x06 is "Down, Over"). Each conversion must therefore go by name, not by position. No
// state at all is 0x00 and the empty text.
TEST(ButtonStates, AreConvertedByNameSoOverAndDownNeverSwap) {
  struct Case {
    std::uint8_t file;
    const char* text;
  };
  const Case cases[] = {{0x01, "Up"},      {0x02, "Over"},       {0x04, "Down"}, {0x08, "HitTest"},
                        {0x0F, "Up, Down, Over, HitTest"}, {0x06, "Down, Over"}, {0x00, ""}};
  for (const Case& c : cases) {
    const TButtonStates states = ButtonStatesFromFile(c.file);
    EXPECT_EQ(ButtonStatesToText(states), c.text) << int(c.file);
    EXPECT_EQ(ButtonStatesToFile(states), c.file) << c.text;
    EXPECT_EQ(ButtonStatesFromText(c.text), states) << c.text;
  }
  EXPECT_TRUE(ButtonStatesFromFile(0x02).Contains(TButtonState::Over));
  EXPECT_TRUE(ButtonStatesFromFile(0x04).Contains(TButtonState::Down));
  // Text is read without regard to letter case or to spaces around names, and a name that is no
  // state is skipped.
  EXPECT_EQ(ButtonStatesFromText("hittest,up"), (TButtonStates{TButtonState::HitTest, TButtonState::Up}));
  EXPECT_EQ(ButtonStatesFromText(" over , nothing"), TButtonStates{TButtonState::Over});
}

TEST(ButtonConditions, TextsNameTheMembersInBitOrder) {
  const TSWFButtonConditions both = ButtonConditionsFromText("OverDownToIdle, IdleToOverUp");
  EXPECT_EQ(both, ButtonCondition(TButtonCondition::OverDownToIdle) | ButtonCondition(TButtonCondition::IdleToOverUp));
  // The text lists the conditions in bit order, not in the order they were given. Reading ignores
  // letter case and skips unknown names, and no condition gives the empty text.
  EXPECT_EQ(ButtonConditionsToText(both), "IdleToOverUp, OverDownToIdle");
  EXPECT_EQ(ButtonConditionsFromText("overdowntooverup,bogus"), ButtonCondition(TButtonCondition::OverDownToOverUp));
  EXPECT_EQ(ButtonConditionsToText(0), "");
}

TEST(ButtonCondAction, WritesItsConditionBytesByName) {
  struct Case {
    const char* name;
    TSWFButtonConditions conditions;
    std::uint8_t key;
    Bytes bytes;
  };
  const Case cases[] = {
      {"key 13", 0, 13, Hex("00 1A")},
      {"OverDownToIdle", ButtonCondition(TButtonCondition::OverDownToIdle), 0, Hex("00 01")},
      {"IdleToOverDown", ButtonCondition(TButtonCondition::IdleToOverDown), 0, Hex("80 00")},
      {"OutDownToOverDown", ButtonCondition(TButtonCondition::OutDownToOverDown), 0, Hex("20 00")},
      {"OverDownToOutDown", ButtonCondition(TButtonCondition::OverDownToOutDown), 0, Hex("10 00")},
      {"IdleToOverUp", ButtonCondition(TButtonCondition::IdleToOverUp), 0, Hex("01 00")},
  };
  for (const Case& c : cases) {
    TSWFButtonCondAction block;
    block.Conditions = c.conditions;
    block.KeyCode = c.key;
    TBitsEngine out;
    // With true as its second argument the block writes 00 00 for its CondActionSize, the form of
    // the last block. Its two condition bytes follow, then the end byte of an empty action list.
    // The key code sits in the upper seven bits of the second byte: 13 shifted left once is 26,
    // 0x1A.
    block.WriteToStream(out, true);
    EXPECT_EQ(out.TakeBytes(), Concat({Hex("00 00"), c.bytes, Hex("00")})) << c.name;

    // The same bytes read back give the same block.
    TSWFDefineButton2 button;
    // ActionOffset 03 counts its own two bytes and the record list's end byte, as there are no
    // records. The one block is the last, with size 00 00.
    ReadBody(button, Concat({Hex("01 00 00 03 00 00 00 00"), c.bytes, Hex("00")}));
    ASSERT_EQ(button.CondActions.size(), 1u);
    EXPECT_EQ(button.GetCondAction(0).Conditions, c.conditions) << c.name;
    EXPECT_EQ(button.GetCondAction(0).KeyCode, c.key) << c.name;
  }
  TSWFButtonCondAction wide;
  wide.KeyCode = 128;
  TBitsEngine out;
  // A key code must fit those seven bits, 0 to 127, so 128 is refused.
  EXPECT_THROW(wide.WriteToStream(out, true), platform::ERangeError);
}

TEST(DefineButton2, ReadsTheOverStateAndItsBlockWithParsingOnAndOff) {
  // ActionOffset 0A is 2 + 7 + 1. Record flag 02 is Over, with character 2 at depth 1 and a matrix
  // byte and transform byte of 0. The last block has conditions 08 00 (OverDownToOverUp) and one
  // Stop, 07, before its end byte.
  const Bytes body = Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 08 00 07 00");
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse);
    TSWFDefineButton2 button;
    button.ParseActions = parse;
    ReadBody(button, body);
    EXPECT_EQ(button.ButtonID, 1);
    ASSERT_EQ(button.ButtonRecords.size(), 1u);
    const TSWFButtonRecord& record = button.GetRecord(0);
    EXPECT_EQ(record.States, TButtonStates{TButtonState::Over});
    EXPECT_EQ(record.CharacterID, 2);
    EXPECT_EQ(record.Depth, 1);
    EXPECT_TRUE(record.HasColorTransform);
    ASSERT_EQ(button.CondActions.size(), 1u);
    const TSWFButtonCondAction& block = button.GetCondAction(0);
    EXPECT_EQ(block.Conditions, ButtonCondition(TButtonCondition::OverDownToOverUp));
    ASSERT_EQ(block.Count(), 1u);
    // With parsing off the block holds a single byte-code action carrying the action bytes up to,
    // but not including, the end code.
    if (parse) {
      EXPECT_EQ(block[0].ActionCode, 0x07);
    } else {
      ASSERT_EQ(block[0].ActionCode, actByteCode);
      EXPECT_EQ(dynamic_cast<const TSWFActionByteCode&>(block[0]).Data(), Hex("07"));
    }
    EXPECT_EQ(BodyBytes(button), body);

    platform::TXMLDocument doc;
    TXMLReadWriteSettings settings;
    const platform::IXMLNode element = swftest::TagElement(doc, button, settings);
    const platform::IXMLNode recordElement = element.ChildNodes().FindNode("ButtonRecord");
    ASSERT_FALSE(recordElement.IsNull()) << element.XML();
    EXPECT_EQ(recordElement.Attribute("State"), "Over");
    const platform::IXMLNode events = element.ChildNodes().FindNode("EventActions");
    ASSERT_FALSE(events.IsNull()) << element.XML();
    EXPECT_EQ(events.ChildNodes().Item(0).Attribute("Event"), "OverDownToOverUp");
  }
}

TEST(DefineButton2, MeasuresActionOffsetAndTheSizesOfAllButTheLastBlock) {
  TSWFDefineButton2 button;
  button.ButtonID = 3;
  auto& record = *button.ButtonRecords.emplace_back(std::make_unique<TSWFButtonRecord>(2));
  record.States.Include(TButtonState::Down);
  record.Depth = 1;
  // With no block the ActionOffset is 0, not the distance to the end of the records.
  EXPECT_EQ(BodyBytes(button), Hex("03 00 00 00 00 04 02 00 01 00 00 00 00")) << "no blocks: ActionOffset 0";

  // A block's CondActionSize runs from its size word to the next block: 2 + 2 + 1 + 1 = 6 with a
  // Stop, and 7 with Stop and Play. The third and last block writes 00 00.
  for (int i = 0; i < 3; ++i) {
    TSWFButtonCondAction& block = button.AddCondAction();
    block.Conditions = ButtonCondition(TButtonCondition::IdleToOverUp);
    block.Add<TSWFActionStop>();
    if (i == 1) block.Add<TSWFActionPlay>();
  }
  // ActionOffset: its own two bytes, the record's seven and the end byte.
  EXPECT_EQ(BodyBytes(button), Hex("03 00 00 0A 00 04 02 00 01 00 00 00 00 06 00 01 00 07 00 07 00 01 00 07 06 00 "
                                   "00 00 01 00 07 00"));
}

TEST(DefineButtonRecords, OfDefineButtonNeverCarryWhatOnlyDefineButton2RecordsHold) {
  TSWFDefineButton button;
  button.ButtonID = 1;
  auto& record = *button.ButtonRecords.emplace_back(std::make_unique<TSWFButtonRecord>(2));
  record.States.Include(TButtonState::Up);
  record.GetColorTransform().SetMultR(128);
  record.HasBlendMode = true;
  record.BlendMode = 3;
  record.GetFilterList().AddFilter(filterBlur);
  // In DefineButton the record's flag byte is 01, without 0x10 or 0x20, and no transform byte
  // follows the matrix: the transform, blend mode and filter set above are left out. The record
  // takes 6 bytes, followed by the list's end byte and the end byte of the empty action list.
  EXPECT_EQ(BodyBytes(button), Hex("01 00 01 02 00 00 00 00 00 00"));

  TSWFDefineButton2 button2;
  auto& copy = *button2.ButtonRecords.emplace_back(std::make_unique<TSWFButtonRecord>());
  // Copied into a DefineButton2 record, the same parts are all written.
  copy.Assign(record);
  // Flags 0x31, the transform with its alpha terms, one blur filter, blend mode 3.
  EXPECT_EQ(BodyBytes(button2),
            Hex("00 00 00 00 00 31 02 00 00 00 00 65 00 00 00 00 00 01 01 00 00 00 00 00 00 00 00 08 03 00"));
}

TEST(DefineButtonRecords, ARecordInNoStateIsRefusedRatherThanEndingTheList) {
  TSWFDefineButton button;
  button.ButtonRecords.push_back(std::make_unique<TSWFButtonRecord>(2));
  TBitsEngine out;
  // A record in no state would write a flag byte of 0, which a reader takes for the end of the
  // record list, so both tags throw instead.
  EXPECT_THROW(button.WriteData(out), platform::ERangeError);
  TSWFDefineButton2 button2;
  button2.ButtonRecords.push_back(std::make_unique<TSWFButtonRecord>(2));
  TBitsEngine out2;
  EXPECT_THROW(button2.WriteData(out2), platform::ERangeError);
}

TEST(DefineButtonRecords, XMLReadsStatesTransformAndFilters) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(
      "<ButtonRecord ID=\"7\" Depth=\"2\" State=\"hittest,up\"><!-- c --><Matrix X=\"20\"/>"
      "<ColorTransform/></ButtonRecord>");
  TSWFButtonRecord record;
  // The State text is read without regard to letter case. An empty ColorTransform child still sets
  // HasColorTransform, while the absent filter child leaves HasFilterList false.
  record.ReadFromXML(doc.DocumentElement());
  EXPECT_EQ(record.CharacterID, 7);
  EXPECT_EQ(record.States, (TButtonStates{TButtonState::HitTest, TButtonState::Up}));
  EXPECT_TRUE(record.HasColorTransform);
  EXPECT_FALSE(record.HasFilterList);
  platform::TXMLDocument out;
  const platform::IXMLNode element = out.CreateDocumentElement("ButtonRecord");
  record.WriteToXML(element);
  // Written back, the states follow the fixed text order, and a transform without terms leaves no
  // child.
  EXPECT_EQ(element.Attribute("State"), "Up, HitTest");
  EXPECT_TRUE(element.ChildNodes().FindNode("ColorTransform").IsNull()) << "no terms: " << element.XML();

  platform::TXMLDocument missing;
  missing.LoadFromXML("<ButtonRecord ID=\"7\" Depth=\"2\"/>");
  TSWFButtonRecord noState;
  // State is required: a record without it throws.
  EXPECT_THROW(noState.ReadFromXML(missing.DocumentElement()), platform::EVariantError);
}

TEST(DefineButtonRecords, ATransformWithoutTermsGoesToXMLOnlyWithItsPadding) {
  struct Case {
    std::uint8_t transform;
    const char* padding;  // nullptr: no ColorTransform child
  };
  // Padding holds the bits after the two zero flag bits, written in decimal: 0x04 gives 4 and 0x2C
  // gives 44. A byte of 0 has nothing to keep and writes no child at all.
  for (const Case& c : {Case{0x00, nullptr}, Case{0x04, "4"}, Case{0x2C, "44"}}) {
    TSWFDefineButton2 button;
    ReadBody(button, Concat({Hex("01 00 00 00 00 01 01 00 01 00 00"), {c.transform}, Hex("00")}));
    TXMLReadWriteSettings settings;
    platform::TXMLDocument doc;
    const platform::IXMLNode element = doc.CreateDocumentElement("DefineButton2");
    button.WriteToXML(element, settings);
    const platform::IXMLNode transform =
        element.ChildNodes().FindNode("ButtonRecord").ChildNodes().FindNode("ColorTransform");
    SCOPED_TRACE(element.XML());
    if (c.padding == nullptr) {
      EXPECT_TRUE(transform.IsNull());
      continue;
    }
    ASSERT_FALSE(transform.IsNull());
    EXPECT_EQ(transform.Attribute("Padding"), c.padding);
    // Neither a term nor a bit count is written; Padding alone must give the byte back.
    EXPECT_FALSE(transform.HasAttribute("AddR") || transform.HasAttribute("MultR") || transform.HasAttribute("Bits"));
  }
}

TEST(DefineButtonRecords, ACopyHoldsFiltersOfItsOwn) {
  TSWFButtonRecord record(3);
  auto& blur = dynamic_cast<TSWFBlurFilter&>(record.GetFilterList().AddFilter(filterBlur));
  blur.BlurX = 4;
  TSWFButtonRecord copy;
  copy.Assign(record);
  ASSERT_EQ(copy.GetFilterList().Count(), 1u);
  // The copy's filter is a new object, not the source's, yet it carries the same BlurX.
  EXPECT_NE(&copy.GetFilterList().GetFilter(0), &record.GetFilterList().GetFilter(0));
  EXPECT_EQ(dynamic_cast<TSWFBlurFilter&>(copy.GetFilterList().GetFilter(0)).BlurX, 4);
  EXPECT_TRUE(copy.HasFilterList);
}

TEST(DefineButtonRecords, ACopyKeepsTheFlagsOfTheSourceWhateverItsPartsAre) {
  // Parts made and then switched off: the copy makes them too, and its flags stay the source's.
  TSWFDefineButton2 button;
  auto& record = *button.ButtonRecords.emplace_back(std::make_unique<TSWFButtonRecord>(3));
  record.States.Include(TButtonState::Down);
  record.Depth = 2;
  record.GetColorTransform().SetMultR(128);
  record.GetFilterList().AddFilter(filterBlur);
  record.HasColorTransform = false;
  record.HasFilterList = false;
  TSWFDefineButton2 copy;
  copy.Assign(button);
  const TSWFButtonRecord& copied = *copy.ButtonRecords.at(0);
  // The Has flags, not whether the parts exist, decide what is written, so the copy and the source
  // give the same bytes.
  EXPECT_FALSE(copied.HasColorTransform);
  EXPECT_FALSE(copied.HasFilterList);
  EXPECT_TRUE(copied.HasColorTransformObject());
  EXPECT_EQ(BodyBytes(copy), BodyBytes(button));
}

TEST(DefineButton, UnparsedActionsAreOneRawActionEvenWhenEmpty) {
  TSWFDefineButton button;
  // TSWFDefineButton parses no actions unless ParseActions is set. Even an empty list then becomes
  // one byte-code action, whose data leaves out the end code and so has 0 bytes.
  ReadBody(button, Hex("01 00 00 00"));
  ASSERT_EQ(button.Actions.Count(), 1u);
  ASSERT_EQ(button.GetAction(0).ActionCode, actByteCode);
  EXPECT_EQ(dynamic_cast<const TSWFActionByteCode&>(button.GetAction(0)).DataSize(), 0u);
  EXPECT_EQ(BodyBytes(button), Hex("01 00 00 00"));
  TSWFDefineButton parsed;
  parsed.ParseActions = true;
  ReadBody(parsed, Hex("01 00 00 00"));
  EXPECT_TRUE(parsed.Actions.Empty());
}

TEST(DefineButton, MinVersionIsThatOfItsActions) {
  TSWFDefineButton button;
  // Without actions the tag's minimum is 3; an action of a later version raises it.
  EXPECT_EQ(button.MinVersion(), 3);
  button.Actions.Add(CreateActionObject(0x4E));  // GetMember, an SWF 5 action
  EXPECT_EQ(button.MinVersion(), 5);
  EXPECT_EQ(TSWFDefineButton2().MinVersion(), 3);
}

// Actions without their end code within the body (or the block) keep the tag raw with its
// bytes, and the walk goes on with the next tag.
TEST(ButtonActions, WithoutEndCodeKeepTheTagRawAndTheWalkGoesOn) {
  // Each body with the reason its tag gives with the actions parsed, and kept as bytes.
  const struct {
    // The reason expected when the actions are parsed.
    swftest::THostileBody Body;
    // The reason expected when the same body is read with the actions kept as bytes.
    const char* Unparsed;
  } cases[] = {
      {{"button actions without their end code", tagDefineButton, Hex("01 00 00 07 07"),
        "DefineButton 1: the actions have no end code within the body"},
       "DefineButton 1: the actions have no end code within 2 bytes"},
      {{"button actions cut in a push", tagDefineButton, Hex("01 00 00 96 02 00 00"),
        "2 bytes wanted at position 8, 1 left"},
       "DefineButton 1: the actions have no end code within 4 bytes"},
      {{"last block without its end code", tagDefineButton2,
        Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 00 00 08 00 07 07"),
        "block 0: the actions have no end code within the body"},
       "block 0: the actions have no end code within 2 bytes"},
      {{"first block without its end code", tagDefineButton2,
        Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 05 00 08 00 07 00 00 00 08 00 00"),
        "block 0: the actions have no end code within the body"},
       "block 0: the actions have no end code within 1 bytes"},
  };
  // Kept as bytes, the actions are still walked by their length fields. The push 96 02 00
  // announces two data bytes, so the 00 inside it is no end code, and the reason speaks of all 4
  // bytes. In the first-block case, CondActionSize 5 leaves 5 - 2 - 2 = 1 byte of actions.
  std::vector<swftest::THostileBody> parsed;
  std::vector<swftest::THostileBody> unparsed;
  for (const auto& item : cases) {
    parsed.push_back(item.Body);
    unparsed.push_back(item.Body);
    unparsed.back().Reason = item.Unparsed;
  }
  swftest::ExpectHostileBodiesStayRaw(parsed);
  // Each body is checked in both modes, the unparsed copy with its own reason.
  swftest::ExpectHostileBodiesStayRaw(unparsed, {.ParseActions = false});
}

// Malformed DefineButton2 bodies: each is kept raw with its bytes.
TEST(DefineButton2, MalformedBodiesStayRaw) {
  // ActionOffset counts from its own field, so the records end at 10 = 2 + 7 + 1, and 11 points
  // past them. A nonzero offset with nothing after the records is refused. Size 3 is below the
  // four bytes of the size and conditions. Size 40 (64) asks for 60 action bytes at position 19
  // (the 2-byte header plus 17 body bytes) with 2 left. Size 7 leaves AA after the end code, and a
  // block with a nonzero size must be followed by another.
  const std::vector<swftest::THostileBody> cases = {
      {"ActionOffset past the records", tagDefineButton2,
       Hex("01 00 00 0B 00 02 02 00 01 00 00 00 00 00 00 00 08 00 07 00"),
       "ActionOffset 11 for records ending at 10 with 7 bytes of blocks"},
      {"ActionOffset with no blocks", tagDefineButton2, Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00"),
       "ActionOffset 10 for records ending at 10 with 0 bytes of blocks"},
      {"CondActionSize below its fields", tagDefineButton2,
       Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 03 00 08 00 07 00"),
       "block 0: CondActionSize 3 is shorter than its fields"},
      {"CondActionSize beyond the body", tagDefineButton2,
       Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 40 00 08 00 07 00"), "60 bytes wanted at position 19, 2 left"},
      {"bytes after a block's end code", tagDefineButton2,
       Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 07 00 08 00 07 00 AA 00 00 08 00 00"),
       "block 0: 1 bytes after the end code of its actions"},
      {"last block with a size", tagDefineButton2, Hex("01 00 00 0A 00 02 02 00 01 00 00 00 00 06 00 08 00 07 00"),
       "the body ends before a block with CondActionSize 0"},
      {"unknown filter", tagDefineButton2, Hex("01 00 00 00 00 12 02 00 01 00 00 00 01 09 00 00"),
       "Filter ID 9 is unknown (0..7)"},
  };
  // Parsing on or off, each body fails with the same reason.
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse ? "actions parsed" : "actions kept as bytes");
    swftest::ExpectHostileBodiesStayRaw(cases, {.ParseActions = parse});
  }
}

TEST(ButtonActions, ListsLongerThan64KBAreKeptWhole) {
  Bytes actions(70000, 0x07);
  actions.push_back(0x00);
  const Bytes body = Concat({Hex("01 00 00"), actions});
  for (const bool parse : {true, false}) {
    TSWFDefineButton button;
    button.ParseActions = parse;
    ReadBody(button, body);
    // DefineButton's action list has no size word, so it runs to the end of the body at any
    // length. Parsed it is 70000 Stop actions, unparsed one byte-code action, and both write back
    // whole.
    EXPECT_EQ(button.Actions.Count(), parse ? 70000u : 1u);
    EXPECT_EQ(BodyBytes(button), body);
  }
}

TEST(ButtonActions, EventActionsGoToTheHandlerWhenOneIsAssigned) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(
      "<DefineButton2 ID=\"1\"><EventActions File=\"a.dat\"/></DefineButton2>");
  TXMLReadWriteSettings settings;
  TSWFDefineButton2 button;
  int calls = 0;
  // With a handler assigned, the EventActions node goes to it once and is not read as blocks.
  button.OnReadEventActions = [&](TSWFBasedButton& sender, const platform::IXMLNode& node) {
    EXPECT_EQ(&sender, &button);
    EXPECT_EQ(node.NodeName(), "EventActions");
    ++calls;
  };
  button.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_EQ(calls, 1);

  platform::TXMLDocument blocks;
  blocks.LoadFromXML(
      "<DefineButton2 ID=\"1\"><EventActions> <!-- c --> "
      "<Actions Event=\"OverDownToIdle, IdleToOverUp\" KeyCode=\"13\"><Stop/></Actions><Other/>"
      "</EventActions></DefineButton2>");
  TSWFDefineButton2 fromXML;
  // Without a handler each Actions child is a block, and the whitespace, the comment and Other are
  // passed over. ActionOffset 03 covers no records, and the last block has size 00 00. The first
  // condition byte 01 is IdleToOverUp; the second, 1B, is 13 shifted left once (26) plus 1 for
  // OverDownToIdle. A Stop 07 and the end byte follow.
  fromXML.ReadFromXML(blocks.DocumentElement(), settings);
  ASSERT_EQ(fromXML.CondActions.size(), 1u);
  EXPECT_EQ(BodyBytes(fromXML), Hex("01 00 00 03 00 00 00 00 01 1B 07 00"));
}

TEST(ButtonTags, AssignedToThemselvesStayAsTheyAre) {
  TSWFDefineButton2 button;
  ReadBody(button, Hex("03 00 00 0A 00 02 02 00 01 00 00 00 00 06 00 01 1A 07 00 00 00 00 01 06 00"));
  const Bytes buttonBody = swftest::BodyBytes(button);
  // Assigning a tag to itself must leave its records and blocks as they were.
  button.Assign(button);
  EXPECT_EQ(swftest::BodyBytes(button), buttonBody);
  // The entry's SOUNDINFO has two envelope points.
  TSWFDefineButtonSound sound;
  // The OverUpToIdle entry is sound 5 with flags 0C (envelope 0x08, loops 0x04), loop count 3 and
  // two 8-byte envelope points. The other three transitions are 00 00.
  ReadBody(sound, Concat({Hex("01 00 05 00 0C 03 00 02 00 00 00 00 00 80 00 00 44 AC 00 00 00 00 00 80"),
                          Hex("00 00 00 00 00 00")}));
  const Bytes soundBody = swftest::BodyBytes(sound);
  sound.Assign(sound);
  EXPECT_EQ(sound.OverUpToIdle().Envelope.size(), 2u);
  EXPECT_EQ(swftest::BodyBytes(sound), soundBody);
}
