// The action tags DoAction and DoInitAction: harness rows with parsing on and off, and what the
// harness cannot show (the list's shapes, MinVersion, XML texts, external code files, ownership).
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/actions/DataActions.h"
#include "swf/actions/PlainActions.h"
#include "swf/tags/ActionTags.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace swf;
using swftest::BodyBytes;
using swftest::TagBytes;
using swftest::TagFromXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// Builds count copies of byte followed by tail: Repeated(70000, 0x07, Hex("00")) gives 70000 Stop
// codes and one end code, 70001 bytes in all.
Bytes Repeated(std::size_t count, std::uint8_t byte, const Bytes& tail) {
  Bytes bytes(count, byte);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Defined once so that the parsed and raw rows below check the same bytes.
const Bytes BranchBody = Hex("99 02 00 01 00 07 8F 09 00 01 01 00 01 00 00 00 65 00 07 07 99 02 00 01 00 07 00");

// DoInitAction bodies start with the little-endian sprite ID (05 00 is ID 5), and the rows marked
// WithoutEnd have bodies that do not close with the 00 end code, including an empty body.
const TTagCase ActionTagRows[] = {
    {"DoActionStop", tagDoAction, 10, Hex("07 00"), {}, true},
    {"DoActionStopRaw", tagDoAction, 10, Hex("07 00"), {}, false},
    {"DoActionEmpty", tagDoAction, 10, Hex("00"), {}, true},
    {"DoActionEmptyRaw", tagDoAction, 10, Hex("00"), {}, false},
    {"DoActionNoBody", tagDoAction, 10, {}, {{"WithoutEnd", "true"}}, true},
    {"DoActionNoBodyRaw", tagDoAction, 10, {}, {{"WithoutEnd", "true"}}, false},
    {"DoActionWithoutEndCode", tagDoAction, 10, Hex("07 06"), {{"WithoutEnd", "true"}}, true},
    {"DoActionWithoutEndCodeRaw", tagDoAction, 10, Hex("07 06"), {{"WithoutEnd", "true"}}, false},
    {"DoActionBranchesAndTry", tagDoAction, 10, BranchBody, {}, true},
    {"DoActionBranchesAndTryRaw", tagDoAction, 10, BranchBody, {}, false},
    {"DoActionJumpIntoTheMiddle", tagDoAction, 10, Hex("99 02 00 02 00 96 03 00 00 41 00 00"), {}, true},
    {"DoActionLongHeader", tagDoAction, 10, Concat({Hex("96 42 00 00"), Bytes(64, 0x61), Hex("00 00")}), {}, true},
    {"DoInitActionStop", tagDoInitAction, 10, Hex("05 00 07 00"), {{"ID", "5"}}, true},
    {"DoInitActionStopRaw", tagDoInitAction, 10, Hex("05 00 07 00"), {{"ID", "5"}}, false},
    {"DoInitActionEmpty", tagDoInitAction, 10, Hex("06 00 00"), {{"ID", "6"}}, true},
    {"DoInitActionWithoutEndCode", tagDoInitAction, 10, Hex("07 00"), {{"ID", "7"}, {"WithoutEnd", "true"}}, false},
};

}  // namespace

// Hands the rows to the harness macro from TagHarness.h under the name ActionTags, as the other
// tag tests do.
QUILLON_TAG_HARNESS(ActionTags, ActionTagRows);

namespace {

// 70001 bytes is more than a 16-bit length can hold, so the tag needs the long header with its
// 32-bit length.
TEST(DoAction, ABodyAbove64KiBIsReadAndWrittenWhole) {
  const Bytes body = Repeated(70000, 0x07, Hex("00"));
  const Bytes tag = Concat({swftest::LongHeader(tagDoAction, static_cast<std::uint32_t>(body.size())), body});
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse);
    auto reader = testsupport::ReadMovie(swftest::MovieOfTags(tag, 8), parse);
    auto& doAction = dynamic_cast<TSWFDoAction&>(*reader->TagList[0]->TagObject());
    // Parsed, each Stop is one action and the end code is not counted; raw, the whole body is a
    // single action.
    EXPECT_EQ(doAction.Actions().Count(), parse ? 70000u : 1u);
    // The comparison includes the header, so a long header must be written back as a long header.
    EXPECT_EQ(TagBytes(doAction), tag);
  }
}

// 02 03 is 0x0302, which gives code 12 (0x0302 >> 6) and length 2; C4 0E is 0x0EC4, which gives
// code 59 and length 4.
TEST(DoAction, ParsedOrRawTheTagWritesBackUnchanged) {
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse);
    auto reader = testsupport::ReadMovie(swftest::MovieOfTags(Hex("02 03 07 00"), 8), parse);
    auto& tag = dynamic_cast<TSWFDoAction&>(*reader->TagList[0]->TagObject());
    ASSERT_EQ(tag.Actions().Count(), 1u);
    if (parse) {
      EXPECT_NE(dynamic_cast<TSWFActionStop*>(&tag.Actions()[0]), nullptr);
    } else {
      // A raw action holds the bytes before the end code, so 00 is left out of Data.
      EXPECT_EQ(dynamic_cast<TSWFActionByteCode&>(tag.Actions()[0]).Data(), Hex("07"));
    }
    EXPECT_EQ(TagBytes(tag), Hex("02 03 07 00"));
  }
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(Hex("C4 0E 05 00 07 00"), 8));
  auto& init = dynamic_cast<TSWFDoInitAction&>(*reader->TagList[0]->TagObject());
  EXPECT_EQ(init.SpriteID, 5);
  EXPECT_EQ(init.MinVersion(), 6);
  EXPECT_EQ(TagBytes(init), Hex("C4 0E 05 00 07 00"));
}

// Reads a bare body without a movie around it, so the ParseActions flag must be set before
// ReadData.
std::uint8_t MinVersionOf(const char* body, bool parse) {
  const Bytes bytes = Hex(body);
  TSWFDoAction tag;
  tag.ParseActions = parse;
  TBitsEngine be(bytes);
  tag.ReadData(be);
  return tag.MinVersion();
}

TEST(DoAction, MinVersionFollowsTheActions) {
  EXPECT_EQ(MinVersionOf("96 05 00 07 01 00 00 00 07 00", true), 5);
  EXPECT_EQ(MinVersionOf("07 00", true), 3);
  EXPECT_EQ(MinVersionOf("00", true), 3);
  // Unparsed bytes give 4, which is higher than the 3 of the parsed Stop.
  EXPECT_EQ(MinVersionOf("07 00", false), 4) << "a raw-bytes action";
}

// The body of the tag read from a hand-written element.
Bytes BodyFromXML(const std::string& xml) { return BodyBytes(*TagFromXML(xml, 8)); }

TEST(DoAction, LabelsOfHandWrittenElements) {
  // Label "a" finds the Offset named "A", so labels match without regard to case; the jump offset
  // 1 skips the one-byte Stop.
  EXPECT_EQ(BodyFromXML("<DoAction><Jump Label=\"a\"/><Stop/><Offset Label=\"A\"/></DoAction>"), Hex("99 02 00 01 00 07 00"));
  // The backward offset FA FF is -6: the jump ends at byte 6, and 6 - 6 reaches the Offset at byte
  // 0.
  EXPECT_EQ(BodyFromXML("<DoAction><Offset Label=\"b\"/><Stop/><Jump Label=\"b\"/></DoAction>"), Hex("07 99 02 00 FA FF 00"));
  EXPECT_EQ(BodyFromXML("<DoInitAction ID=\"3\"><Stop/></DoInitAction>"), Hex("03 00 07 00"));
  // A DoInitAction element without an ID is rejected.
  EXPECT_THROW(BodyFromXML("<DoInitAction><Stop/></DoInitAction>"), platform::Exception);
}

// Writes the tags of a movie body into XML with actions in external files of the form.
std::string MovieXML(const Bytes& tags, TXMLReadWriteSettings& settings, platform::TXMLDocument& doc) {
  // The caller's document keeps the root alive, so that its children can be read back after this
  // returns.
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(tags, 8));
  const platform::IXMLNode root = doc.CreateDocumentElement("SWF");
  for (const auto& entry : reader->TagList) WriteTagElement(root, *entry->TagObject(), settings);
  return root.XML();
}

TEST(DoAction, ExternalCodeFiles) {
  testsupport::TempDir base;
  testsupport::TempDir elsewhere;
  // The working folder is moved away from base, so the files counted in base are those written
  // under BaseFolder.
  testsupport::WorkingFolder cwd(elsewhere.Path());
  // The third tag (01 03, length 1) is an empty DoAction whose body is only 00; the fourth (03 03,
  // length 3) has the body 06 07 00.
  const Bytes tags = Concat({Hex("02 03 07 00"), Hex("C4 0E 05 00 07 00"), Hex("01 03 00"), Hex("03 03 06 07 00")});
  for (const std::uint8_t type : {CodeFileTypeXML, CodeFileTypeByteCode}) {
    SCOPED_TRACE(static_cast<int>(type));
    // Clears the files left by the previous file type, so that the count below holds for each
    // pass.
    for (const auto& file : std::filesystem::directory_iterator(base.Path())) std::filesystem::remove(file.path());
    TXMLReadWriteSettings settings;
    settings.BaseFolder = base.Path();
    settings.ExternalKinds.Include(dkActions);
    settings.CodeFileType = type;
    settings.StartWrite();
    platform::TXMLDocument doc;
    const std::string word = type == CodeFileTypeXML ? "AC" : "bytecode";
    const std::string xml = MovieXML(tags, settings, doc);
    // Cuts the text after the "/>" that closes the element for actions2.dat; the empty DoAction
    // gets neither a file nor a number.
    EXPECT_EQ(xml.substr(0, xml.find("/><", xml.find("actions2.dat")) + 2),
              "<SWF><DoAction File=\"actions0.dat\" FileType=\"" + word + "\"/><DoInitAction ID=\"5\" File=\"actions1.dat\" FileType=\"" +
                  word + "\"/><DoAction/><DoAction File=\"actions2.dat\" FileType=\"" + word + "\"/>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base.Path()), std::filesystem::directory_iterator()), 3)
        << "the empty DoAction writes no file";
    const Bytes init = testsupport::ReadFileBytes(base.File("actions1.dat"));
    if (type == CodeFileTypeXML) {
      EXPECT_EQ(std::string(init.begin(), init.end()),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DoInitAction ID=\"5\"><Stop/></DoInitAction>");
    } else {
      // The byte-code file holds only the actions, without the sprite ID or the end code.
      EXPECT_EQ(init, Hex("07"));
    }
    // Each tag read back from its element writes its bytes again.
    const Bytes bodies[] = {Hex("07 00"), Hex("05 00 07 00"), Hex("00"), Hex("06 07 00")};
    const platform::IXMLNodeList children = doc.DocumentElement().ChildNodes();
    for (int i = 0; i < 4; ++i) {
      // Reading an element back loads its external file again from BaseFolder.
      std::unique_ptr<TSWFObject> tag = ReadTagElement(children[i], settings, 8, TTagScope::Movie);
      EXPECT_EQ(BodyBytes(*tag), bodies[i]) << i;
    }
  }
}

TEST(DoAction, AnElementReaderTakesThePlaceOfReadingTheActions) {
  platform::TXMLDocument doc;
  doc.LoadFromXML("<DoAction><Stop/></DoAction>");
  TXMLReadWriteSettings settings;
  TSWFDoAction tag;
  std::string seen;
  // The callback is given the tag's own element and replaces the reading of its children, so the
  // list stays empty.
  tag.OnReadActions = [&seen](TSWFDoAction&, const platform::IXMLNode& node) { seen = node.NodeName(); };
  tag.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_EQ(seen, "DoAction");
  EXPECT_TRUE(tag.Actions().Empty());
}

TEST(DoAction, ACallersListStaysTheCallersAndAssignCopiesIntoAnEmptyList) {
  TSWFActionList list;
  {
    // Reading goes into the caller's list, which the tag does not own, so the list outlives the
    // tag.
    TSWFDoAction tag(list);
    EXPECT_FALSE(tag.OwnsActions());
    const Bytes body = Hex("99 02 00 01 00 07 07 00");
    TBitsEngine be(body);
    tag.ParseActions = true;
    tag.ReadData(be);
    EXPECT_EQ(&tag.Actions(), &list);
  }
  // The 4 entries are Jump, Stop, the jump target's marker, and Stop; the end code is not stored.
  EXPECT_EQ(list.Count(), 4u);
  TSWFDoAction source(list);
  TSWFDoAction copy;
  EXPECT_TRUE(copy.OwnsActions());
  copy.Assign(source);
  EXPECT_EQ(TagBytes(copy), TagBytes(source));
  // The copy's jump points to a marker in its own list, not to the marker in the source list.
  EXPECT_NE(&dynamic_cast<TSWFActionJump&>(copy.Actions()[0]).GetMarker(), &list[2]);
  // Assign only copies into an empty list, so a second Assign into the filled list throws.
  EXPECT_THROW(copy.Assign(source), platform::EListError);
  TSWFDoInitAction init;
  // A DoAction cannot be assigned to a DoInitAction.
  EXPECT_THROW(init.Assign(source), platform::EConvertError);
}

}  // namespace
