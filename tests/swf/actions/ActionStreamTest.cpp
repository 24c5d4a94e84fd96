// Action streams as DoAction bodies hold them (actions, then the end code): each row is read,
// written back and compared byte for byte, copied, and each of its actions goes through its own
// XML element and back; every shorter prefix reads to the same bytes or raises.
#include "ActionFixtures.h"
#include "ActionStreamRows.h"

#include "swf/actions/DataActions.h"

#include <gtest/gtest.h>

using namespace swf;
using namespace actiontest;
using testsupport::Hex;

namespace {

class ActionStream : public testing::TestWithParam<TStreamCase> {};

std::string RowName(const testing::TestParamInfo<TStreamCase>& info) { return info.param.Name; }

// The action's element written, read back into a new action, and written again: the same text;
// and an action that writes its stored values writes the same bytes.
void CheckActionThroughItsElement(TSWFAction& action) {
  const std::string xml = ElementXML(action);
  SCOPED_TRACE(xml);
  std::unique_ptr<TSWFAction> back = ActionFromXML(xml);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ActionCode, action.ActionCode);
  // A branch read back holds its labels in markers that no list holds yet; once a list holds them
  // (the list reader puts them where their labels stand) the element is the same.
  if (!back->WritesStoredValues())
    for (std::size_t i = 0; i < back->MarkerCount(); ++i)
      if (TSWFOffsetMarker* marker = back->MarkerRefAt(i)->Get()) marker->Placed = true;
  EXPECT_EQ(ElementXML(*back), xml);
  if (action.ActionCode != actOffsetMarker && back->WritesStoredValues()) {
    EXPECT_EQ(ActionBytes(*back), ActionBytes(action));
  }
}

TEST_P(ActionStream, ReadsWritesCopiesAndGoesThroughXML) {
  const TStreamCase& row = GetParam();
  TSWFActionList list;
  std::int64_t consumed = 0;
  ASSERT_TRUE(ReadBytes(row.Body, list, &consumed));
  EXPECT_EQ(consumed, static_cast<std::int64_t>(row.Body.size()));
  EXPECT_EQ(ElementNames(list), row.Elements);
  EXPECT_EQ(MarkerLabels(list), row.Labels);
  EXPECT_EQ(WriteBytes(list), row.Body) << "written back";
  EXPECT_EQ(WriteBytes(list), row.Body) << "written a second time";

  TSWFActionList copy;
  CopyActionList(list, copy);
  EXPECT_EQ(WriteBytes(copy), row.Body) << "the copy";
  EXPECT_EQ(ListXML(copy), ListXML(list)) << "the copy's labels";

  for (const auto& action : list) CheckActionThroughItsElement(*action);
}

// Every shorter stream (as a body cut short) reads to exactly the bytes it held, or raises.
TEST_P(ActionStream, EveryPrefixReadsToItsBytesOrRaises) {
  const Bytes& body = GetParam().Body;
  for (std::size_t size = 0; size < body.size(); ++size) {
    SCOPED_TRACE("prefix " + std::to_string(size));
    const Bytes prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size));
    TSWFActionList list;
    std::int64_t consumed = 0;
    bool ended = false;
    try {
      ended = ReadBytes(prefix, list, &consumed);
    } catch (const platform::EReadError&) {
      continue;
    }
    const Bytes read(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(consumed));
    EXPECT_EQ(WriteBytes(list, ended), read);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionStream, testing::ValuesIn(StreamRows()), RowName);

// ---- Labels and markers of streams read from the file form ----

TEST(ActionStreamMarkers, ATargetOffABoundaryIsNamedAndTheBranchKeepsItsOffset) {
  struct TErrorCase {
    const char* Body;
    const char* Label;
  } cases[] = {
      {"99 02 00 02 00 96 03 00 00 41 00 00", "Error Size offset: 2"},
      {"99 02 00 05 00 07 00", "Error Size offset: 5"},
      {"07 99 02 00 F0 FF 00", "Error Size offset: -16"},
      {"9B 06 00 66 00 00 00 02 00 96 01 00 02 00", "Error Size offset: 2"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Body);
    TSWFActionList list;
    ASSERT_TRUE(ReadBytes(Hex(c.Body), list));
    const TSWFAction* branch = nullptr;
    for (const auto& action : list)
      if (action->MarkerCount() > 0) branch = action.get();
    ASSERT_NE(branch, nullptr);
    const TSWFOffsetMarker* marker = branch->MarkerRefAt(0)->Get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Label, c.Label);
    EXPECT_FALSE(marker->Placed);
    EXPECT_TRUE(branch->MarkerRefAt(0)->Owns());
    EXPECT_TRUE(branch->WritesStoredValues());
  }
}

TEST(ActionStreamMarkers, MarkersReadFromTheFileAreInactiveAndListed) {
  TSWFActionList list;
  ASSERT_TRUE(ReadBytes(Hex("99 02 00 01 00 07 07 00"), list));
  auto& jump = dynamic_cast<TSWFActionJump&>(list[0]);
  EXPECT_TRUE(jump.RawOffset);
  EXPECT_EQ(jump.BranchOffset, 1);
  auto& marker = dynamic_cast<TSWFOffsetMarker&>(list[2]);
  EXPECT_EQ(&jump.GetMarker(), &marker);
  EXPECT_FALSE(marker.Active);
  EXPECT_TRUE(marker.Placed);
  EXPECT_FALSE(marker.Backward);
  EXPECT_FALSE(jump.MarkerRefAt(0)->Owns());
}

TEST(ActionStreamMarkers, ABackwardMarkerStandsBeforeItsTarget) {
  TSWFActionList list;
  ASSERT_TRUE(ReadBytes(Hex("07 96 01 00 02 99 02 00 F7 FF 00"), list));
  EXPECT_EQ(ElementNames(list), "Stop Offset Push Jump");
  EXPECT_TRUE(dynamic_cast<TSWFActionJump&>(list[3]).GetMarker().Backward);
}

// Branches ending on one boundary: the marker of the later branch stands first in the list and in
// the XML form, which reads back to the same bytes.
TEST(ActionStreamMarkers, TheLaterBranchsMarkerStandsFirstAtASharedBoundary) {
  const struct {
    const char* Body;
    const char* Offsets;
  } cases[] = {
      {"99 02 00 06 00 99 02 00 01 00 07 00", "<Offset Label=\"label 2\"/><Offset Label=\"label 1\"/>"},
      {"9B 05 00 00 00 00 09 00 9B 05 00 00 00 00 01 00 07 00",
       "<Offset Label=\"label 2\"/><Offset Label=\"label 1\"/>"},
      {"8E 08 00 00 00 00 00 00 00 0C 00 8E 08 00 00 00 00 00 00 00 01 00 07 00",
       "<Offset Label=\"label 2\"/><Offset Label=\"label 1\"/>"},
      {"8F 09 00 01 01 00 00 00 00 00 65 00 07 00", "<Offset Label=\"Catch 1\"/><Offset Label=\"Try 1\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    TSWFActionList list;
    ASSERT_TRUE(ReadBytes(Hex(c.Body), list));
    const std::string xml = ListXML(list);
    EXPECT_NE(xml.find(std::string("<Stop/>") + c.Offsets + "</Actions>"), std::string::npos) << xml;
  }
}

TEST(ActionStreamMarkers, ReadingStopsAtMaxSizeWithoutAnEndCode) {
  const Bytes bytes = Hex("07 06 05 04");
  TBitsEngine be(bytes);
  TSWFActionList list;
  EXPECT_FALSE(ReadActionList(be, list, 2));
  EXPECT_EQ(be.Position(), 2);
  EXPECT_EQ(ElementNames(list), "Stop Play");
}

TEST(ActionStreamMarkers, AnActionCutByTheEngineEndRaises) {
  for (const char* body : {"96 FF FF", "96 03 00 00 41", "99 02", "07 99"}) {
    SCOPED_TRACE(body);
    TSWFActionList list;
    EXPECT_THROW(ReadBytes(Hex(body), list), platform::EReadError);
  }
}

TEST(ActionStreamMarkers, ALongListReadsAndWritesWhole) {
  // 70,000 Stops, then a Jump back 32768 bytes: past the 16-bit counts of lists.
  Bytes body(70000, 0x07);
  const Bytes jump = Hex("99 02 00 00 80 00");
  body.insert(body.end(), jump.begin(), jump.end());
  TSWFActionList list;
  ASSERT_TRUE(ReadBytes(body, list));
  ASSERT_EQ(list.Count(), 70002u);
  // The Jump's 5 bytes and 32763 Stops back from its end.
  EXPECT_EQ(list[70000 - 32763].ActionCode, actOffsetMarker);
  EXPECT_EQ(list[70001].ActionCode, 0x99);
  EXPECT_EQ(WriteBytes(list), body);
  TSWFActionList copy;
  CopyActionList(list, copy);
  EXPECT_EQ(WriteBytes(copy), body);
}

// ---- Finding the end without parsing ----

TEST(FindActionListEnd, ReturnsThePositionAfterTheEndCodeOrTheStart) {
  struct TCase {
    const char* Bytes;
    std::int64_t MaxSize;
    std::int64_t Expected;
  } cases[] = {
      {"96 03 00 00 41 00 00", 7, 7},
      {"96 03 00 00 41 00 00 07 07", 9, 7},
      {"07 07", 2, 0},
      {"96 FF FF", 3, 0},
      {"96 03 00 00 41 00 00", 6, 0},  // the end code lies past the limit
      {"96 01", 2, 0},
      {"", 0, 0},
      {"00", 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const Bytes bytes = Hex(c.Bytes);
    TBitsEngine be(bytes);
    EXPECT_EQ(FindActionListEnd(be, c.MaxSize), c.Expected);
    EXPECT_EQ(be.Position(), 0);
  }
}

TEST(FindActionListEnd, CountsFromTheEnginePosition) {
  const Bytes bytes = Hex("AA BB 07 00");
  TBitsEngine be(bytes, 100);
  be.Skip(2);
  EXPECT_EQ(FindActionListEnd(be, 2), 104);
  EXPECT_EQ(be.Position(), 102);
}

}  // namespace
