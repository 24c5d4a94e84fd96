// Action streams as DoAction bodies hold them (actions, then the end code): each row is read,
// written back and compared byte for byte, copied, and each of its actions goes through its own
// XML element and back; every shorter prefix reads to the same bytes or raises.
#include "ActionFixtures.h"

#include "swf/actions/DataActions.h"

#include <gtest/gtest.h>

using namespace swf;
using namespace actiontest;
using testsupport::Hex;

namespace {

struct TStreamCase {
  std::string Name;
  Bytes Body;
  // The element names of the list read (markers as "Offset").
  std::string Elements;
  // The labels of the markers in the list, in order.
  std::vector<std::string> Labels;
};

void PrintTo(const TStreamCase& row, std::ostream* out) { *out << row.Name; }

const TStreamCase StreamRows[] = {
    {"PushString", Hex("96 03 00 00 41 00 00"), "Push", {}},
    {"StopThenRawByte", Hex("07 01 00"), "Stop ByteCode", {}},
    {"JumpOverUnknownAction", Hex("99 02 00 06 00 C0 02 00 AA BB 07 07 00"), "Jump ByteCode Stop Offset Stop", {"label 1"}},
    {"JumpAfterFifthAction", Hex("99 02 00 05 00 04 05 06 07 08 00"),
     "Jump NextFrame PreviousFrame Play Stop ToggleQuality Offset", {"label 1"}},
    {"JumpBackward", Hex("96 01 00 02 99 02 00 F7 FF 00"), "Offset Push Jump", {"label 1"}},
    {"JumpToItself", Hex("99 02 00 FB FF 00"), "Offset Jump", {"label 1"}},
    {"JumpIntoTheMiddle", Hex("99 02 00 02 00 96 03 00 00 41 00 00"), "Jump Push", {}},
    {"JumpPastTheEnd", Hex("99 02 00 05 00 07 00"), "Jump Stop", {}},
    {"JumpBeforeTheStart", Hex("07 99 02 00 F0 FF 00"), "Stop Jump", {}},
    {"JumpOffsetZero", Hex("99 02 00 00 00 07 00"), "Jump Stop", {}},
    {"IfForward", Hex("9D 02 00 01 00 07 07 00"), "If Stop Offset Stop", {"label 1"}},
    {"JumpTryJumpShareOneCounter",
     Hex("99 02 00 01 00 07 8F 09 00 01 01 00 01 00 00 00 65 00 07 07 99 02 00 01 00 07 00"),
     "Jump Stop Offset Try Stop Offset Stop Offset Jump Stop Offset", {"label 1", "Try 2", "Catch 2", "label 3"}},
    {"TwoTriesThenJump",
     Hex("8F 08 00 00 01 00 00 00 00 00 00 07 8F 08 00 00 01 00 00 00 00 00 00 07 99 02 00 01 00 07 00"),
     "Try Stop Offset Try Stop Offset Jump Stop Offset", {"Try 1", "Try 2", "label 3"}},
    {"CallWithEmptyData", Hex("9E 00 00 00"), "Call", {}},
    {"CallWithData", Hex("9E 01 00 7F 00"), "Call", {}},
    {"GotoFrame", Hex("81 02 00 0A 00 00"), "GotoFrame", {}},
    {"GotoFrame2SceneBias", Hex("9F 03 00 03 05 00 00"), "GotoFrame2", {}},
    {"GotoFrame2Play", Hex("9F 01 00 01 00"), "GotoFrame2", {}},
    {"GotoFrame2ReservedBits", Hex("9F 01 00 FD 00"), "GotoFrame2", {}},
    {"GetURL2Post", Hex("9A 01 00 C2 00"), "GetURL2", {}},
    {"GetURL2MethodThreeReservedBits", Hex("9A 01 00 3F 00"), "GetURL2", {}},
    {"WaitForFrame", Hex("8A 03 00 05 00 02 00"), "WaitForFrame", {}},
    {"SetTarget", Hex("8B 02 00 61 00 00"), "SetTarget", {}},
    {"GoToLabel", Hex("8C 02 00 61 00 00"), "GoToLabel", {}},
    {"StoreRegister", Hex("87 01 00 03 00"), "StoreRegister", {}},
    {"GetUrlUtf8Url", Hex("83 05 00 C3 A9 00 74 00 00"), "GetURL", {}},
    {"GetUrlInvalidUtf8", Hex("83 04 00 FF 00 FE 00 00"), "GetURL", {}},
    {"WaitForFrame2SkipCount", Hex("8D 01 00 05 00"), "WaitForFrame2", {}},
    {"PushAllTenTypes",
     Hex("96 21 00 00 61 00 01 00 00 80 3F 02 03 04 01 05 01 06 00 00 F8 3F 00 00 00 00 07 07 00 00 00 08 03 09 02 01 00"),
     "Push", {}},
    {"PushBooleanByteTwo", Hex("96 02 00 05 02 00"), "Push", {}},
    {"PushNegativeInteger", Hex("96 05 00 07 FF FF FF FF 00"), "Push", {}},
    {"PushNaNWithPayload", Hex("96 0E 00 06 01 00 F8 7F 00 00 00 00 01 01 00 C0 FF 00"), "Push", {}},
    {"PushEmpty", Hex("96 00 00 00"), "Push", {}},
    {"PushUnknownTypeKeptAsBytes", Hex("96 02 00 0B 00 07 00"), "ByteCode Stop", {}},
    {"PushCutValueKeptAsBytes", Hex("96 03 00 07 01 00 07 00"), "ByteCode Stop", {}},
    {"ConstantPoolLineBreaks", Hex("88 09 00 02 00 61 0D 0A 62 00 63 00 00"), "ConstantPool", {}},
    {"ConstantPoolShortCountKeepsRest", Hex("88 06 00 01 00 61 00 62 00 00"), "ConstantPool", {}},
    {"ConstantPoolHugeCountKeptAsBytes", Hex("88 04 00 FF FF 61 00 00"), "ByteCode", {}},
    {"DefineFunction", Hex("9B 06 00 66 00 00 00 01 00 07 00"), "DefineFunction Stop Offset", {"label 1"}},
    {"DefineFunctionEmpty", Hex("9B 06 00 66 00 00 00 00 00 00"), "DefineFunction", {}},
    {"DefineFunctionParams", Hex("9B 0A 00 66 00 02 00 61 00 62 00 01 00 07 00"), "DefineFunction Stop Offset",
     {"label 1"}},
    {"DefineFunctionIntoTheMiddle", Hex("9B 06 00 66 00 00 00 02 00 96 01 00 02 00"), "DefineFunction Push", {}},
    {"DefineFunction2", Hex("8E 0B 00 00 01 00 02 01 00 01 61 00 01 00 07 00"), "DefineFunction2 Stop Offset",
     {"label 1"}},
    {"DefineFunction2AllFlagsReserved", Hex("8E 09 00 66 00 00 00 05 FF FF 00 00 00"), "DefineFunction2", {}},
    {"With", Hex("94 02 00 01 00 07 00"), "With Stop Offset", {"label 1"}},
    {"WithPastTheEnd", Hex("94 02 00 09 00 07 00"), "With Stop", {}},
    {"TryCatchFinallyName", Hex("8F 09 00 03 01 00 01 00 01 00 65 00 07 07 07 00"),
     "Try Stop Offset Stop Offset Stop Offset", {"Try 1", "Catch 1", "Finally 1"}},
    {"TryCatchFinallyRegister", Hex("8F 08 00 07 01 00 01 00 01 00 01 07 07 07 00"),
     "Try Stop Offset Stop Offset Stop Offset", {"Try 1", "Catch 1", "Finally 1"}},
    {"TryEmptyTryBlock", Hex("8F 09 00 01 00 00 01 00 00 00 65 00 07 00"), "Try Stop Offset", {"Catch 1"}},
    {"TryEmptyCatchBlock", Hex("8F 09 00 01 01 00 00 00 00 00 65 00 07 00"), "Try Stop Offset Offset",
     {"Try 1", "Catch 1"}},
    {"TryFinallyAfterEmptyCatch", Hex("8F 09 00 03 00 00 00 00 01 00 65 00 07 00"), "Try Stop Offset", {"Finally 1"}},
    {"TryCatchSizeWithoutCatch", Hex("8F 08 00 00 01 00 01 00 00 00 00 07 07 00"), "Try Stop Offset Stop", {"Try 1"}},
    {"TryIntoTheMiddle", Hex("8F 08 00 01 02 00 01 00 00 00 00 96 01 00 02 07 00"), "Try Push Stop", {}},
    {"TryReservedBitsAndNumberName", Hex("8F 09 00 F8 00 00 00 00 00 00 37 00 00"), "Try", {}},
    {"ExtraBytesAfterData", Hex("81 03 00 0A 00 FF 00"), "GotoFrame", {}},
    {"ExtraBytesAfterJump", Hex("99 04 00 01 00 AA BB 07 07 00"), "Jump Stop Offset Stop", {"label 1"}},
    {"DataShorterThanClassNeeds", Hex("81 01 00 0A 00"), "ByteCode", {}},
    {"UnknownCodeBelow80", Hex("01 02 03 00"), "ByteCode ByteCode ByteCode", {}},
    {"InternalCodesFoundInFile", Hex("FE 01 00 AA FF 00 00 00"), "ByteCode ByteCode", {}},
};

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

INSTANTIATE_TEST_SUITE_P(Actions, ActionStream, testing::ValuesIn(StreamRows), RowName);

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
