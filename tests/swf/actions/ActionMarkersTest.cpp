// Lists whose branches use their markers (the state a list read from XML is in): every offset and
// size is worked out from the positions written; and the ownership of markers between branches
// and lists, whatever order they are freed in.
#include "ActionFixtures.h"

#include "swf/actions/DataActions.h"
#include "swf/actions/PlainActions.h"

#include <gtest/gtest.h>

using namespace swf;
using namespace actiontest;
using testsupport::Hex;

namespace {

// Hands the branch's marker (created by its accessor before) to the end of the list, as the XML
// reader does when it finds the marker's label there.
TSWFOffsetMarker& PlaceAtEnd(TSWFActionList& list, TSWFAction& branch, std::size_t index = 0) {
  std::unique_ptr<TSWFOffsetMarker> marker = branch.MarkerRefAt(index)->Release();
  EXPECT_NE(marker, nullptr);
  marker->Placed = true;
  TSWFOffsetMarker& placed = *marker;
  list.Add(std::move(marker));
  return placed;
}

TEST(ActionMarkersWrite, AForwardJumpCountsTheBytesUpToItsMarker) {
  TSWFActionList list;
  auto& jump = list.Add<TSWFActionJump>();
  jump.GetMarker().Label = "a";
  list.Add<TSWFActionStop>();
  list.Add<TSWFActionPush>().AddValue(std::string("A"));
  TSWFOffsetMarker& marker = PlaceAtEnd(list, jump);
  list.Add<TSWFActionPlay>();
  EXPECT_EQ(WriteBytes(list), Hex("99 02 00 07 00 07 96 03 00 00 41 00 06 00"));
  // A second write starts afresh.
  EXPECT_EQ(WriteBytes(list), Hex("99 02 00 07 00 07 96 03 00 00 41 00 06 00"));
  // The write leaves its record: where the jump stands, its data's length, and the field its
  // forward marker filled in (the placeholder at byte 3).
  EXPECT_EQ(jump.WritePosition(), 0);
  EXPECT_EQ(jump.Length, 2);
  EXPECT_EQ(marker.FieldPosition, 3);
  EXPECT_EQ(marker.FieldSize, 2);
  EXPECT_EQ(marker.SavedPosition, 3);
}

TEST(ActionMarkersWrite, ABackwardJumpCountsFromItsOwnEnd) {
  TSWFActionList list;
  list.Add<TSWFActionStop>();
  auto jump = std::make_unique<TSWFActionIf>();
  jump->GetMarker();
  PlaceAtEnd(list, *jump).Backward = true;
  list.Add<TSWFActionPlay>();
  TSWFActionIf& branch = *jump;
  list.Add(std::move(jump));
  // The If's own 5 bytes and the Play.
  EXPECT_EQ(WriteBytes(list), Hex("07 06 9D 02 00 FA FF 00"));
  // A backward marker's record is where it was written.
  EXPECT_EQ(branch.WritePosition(), 2);
  const auto& marker = dynamic_cast<const TSWFOffsetMarker&>(list[1]);
  EXPECT_EQ(marker.FieldPosition, 5);
  EXPECT_EQ(marker.SavedPosition, 1);
}

TEST(ActionMarkersWrite, TheWrittenOrderDecidesNotTheBackwardFlag) {
  // A marker flagged forward that stands before its jump still gives the right offset.
  TSWFActionList list;
  auto jump = std::make_unique<TSWFActionJump>();
  jump->GetMarker();
  PlaceAtEnd(list, *jump).Backward = false;
  list.Add(std::move(jump));
  EXPECT_EQ(WriteBytes(list), Hex("99 02 00 FB FF 00"));
}

TEST(ActionMarkersWrite, BlockSizesOfWithAndFunctions) {
  TSWFActionList list;
  auto& with = list.Add<TSWFActionWith>();
  with.GetMarker();
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, with);
  auto& function = list.Add<TSWFActionDefineFunction>();
  function.Name = "f";
  function.Params = {"a", "b"};
  function.GetMarker();
  list.Add<TSWFActionStop>();
  list.Add<TSWFActionPlay>();
  PlaceAtEnd(list, function);
  auto& function2 = list.Add<TSWFActionDefineFunction2>();
  function2.Params.push_back({1, "a"});
  function2.RegisterCount = 2;
  function2.PreloadThis = true;
  function2.GetMarker();
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, function2);
  EXPECT_EQ(WriteBytes(list), Hex("94 02 00 01 00 07 "
                                  "9B 0A 00 66 00 02 00 61 00 62 00 02 00 07 06 "
                                  "8E 0B 00 00 01 00 02 01 00 01 61 00 01 00 07 00"));
}

// Try statements built from a layout: "S" a Stop, "T", "C", "F" the place of the try, catch or
// finally marker (which a block without a letter never gets: it stays with the Try). Each block
// is measured from the end of the one before; a second write starts afresh.
TEST(ActionMarkersWrite, TryMeasuresEachBlockFromTheEndOfTheOneBefore) {
  const struct {
    const char* Name;
    bool HasFinally;
    // The catch register, or -1 for a catch variable of that name.
    int CatchRegister;
    const char* CatchName;
    const char* Layout;
    const char* Bytes;
  } rows[] = {
      {"three blocks one after another", true, -1, "e", "S T S S C S F", "8F 09 00 03 01 00 02 00 01 00 65 00 07 07 07 07 00"},
      {"an empty try block without its marker still sizes the catch block", false, 1, "", "S C",
       "8F 08 00 05 00 00 01 00 00 00 01 07 00"},
      {"a finally block after empty try and catch blocks", true, -1, "", "S S F",
       "8F 08 00 03 00 00 00 00 02 00 00 07 07 00"},
      // The markers of empty blocks stand at the boundary of the block before them, in front of
      // its marker (as a list read from the file holds them).
      {"markers of empty blocks before the marker they follow", true, -1, "e", "S F C T",
       "8F 09 00 03 01 00 00 00 00 00 65 00 07 00"},
      {"an empty catch block before a finally block", true, -1, "e", "S C T S F",
       "8F 09 00 03 01 00 00 00 01 00 65 00 07 07 00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TSWFActionList list;
    auto& tryAction = list.Add<TSWFActionTry>();
    tryAction.HasCatch = true;
    tryAction.HasFinally = row.HasFinally;
    tryAction.CatchInRegister = row.CatchRegister >= 0;
    if (tryAction.CatchInRegister)
      tryAction.CatchRegister = static_cast<std::uint8_t>(row.CatchRegister);
    else
      tryAction.CatchName = row.CatchName;
    tryAction.GetTryMarker().Label = "Try 1";
    tryAction.GetCatchMarker();
    if (row.HasFinally) tryAction.GetFinallyMarker();
    for (const char* c = row.Layout; *c != 0; ++c) {
      if (*c == 'S') list.Add<TSWFActionStop>();
      if (*c == 'T') PlaceAtEnd(list, tryAction, 0);
      if (*c == 'C') PlaceAtEnd(list, tryAction, 1);
      if (*c == 'F') PlaceAtEnd(list, tryAction, 2);
    }
    EXPECT_EQ(WriteBytes(list), Hex(row.Bytes));
    EXPECT_EQ(WriteBytes(list), Hex(row.Bytes));
  }
}

TEST(ActionMarkersWrite, AnActionsExtraBytesCountInsideItsOffset) {
  TSWFActionList list;
  auto& jump = list.Add<TSWFActionJump>();
  jump.ExtraBytes = {0xAA};
  jump.GetMarker();
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, jump);
  EXPECT_EQ(WriteBytes(list), Hex("99 03 00 01 00 AA 07 00"));
}

TEST(ActionMarkersWrite, MarkersInNoListAndInactiveMarkers) {
  // An active marker that stands in no list: an empty block (or a jump to the next action).
  {
    TSWFActionList list;
    auto& with = list.Add<TSWFActionWith>();
    with.Size = 7;
    with.GetMarker();
    EXPECT_EQ(WriteBytes(list), Hex("94 02 00 00 00 00"));
  }
  // An inactive marker resolves nothing: the stored value is written.
  {
    TSWFActionList list;
    auto& with = list.Add<TSWFActionWith>();
    with.Size = 7;
    with.GetMarker().Active = false;
    EXPECT_TRUE(with.WritesStoredValues());
    EXPECT_EQ(WriteBytes(list), Hex("94 02 00 07 00 00"));
  }
  // A new action without a marker writes its stored value.
  {
    TSWFActionList list;
    list.Add<TSWFActionWith>().Size = 7;
    EXPECT_EQ(WriteBytes(list), Hex("94 02 00 07 00 00"));
  }
}

TEST(ActionMarkersWrite, DistancesThatDoNotFitTheirFieldRaise) {
  // A jump over 32768 bytes does not fit the signed 16-bit offset; 32767 does.
  for (const std::size_t stops : {std::size_t{32767}, std::size_t{32768}}) {
    TSWFActionList list;
    auto& jump = list.Add<TSWFActionJump>();
    jump.GetMarker();
    for (std::size_t i = 0; i < stops; ++i) list.Add<TSWFActionStop>();
    PlaceAtEnd(list, jump);
    if (stops == 32767) {
      EXPECT_EQ(WriteBytes(list).size(), 5 + stops + 1);
    } else {
      EXPECT_THROW(WriteBytes(list), platform::ERangeError);
    }
  }
  // A block marker that stands before its block action would give a negative size.
  TSWFActionList list;
  auto with = std::make_unique<TSWFActionWith>();
  with->GetMarker();
  PlaceAtEnd(list, *with);
  list.Add(std::move(with));
  EXPECT_THROW(WriteBytes(list), platform::ERangeError);
}

TEST(ActionMarkersWrite, AnActionLongerThanALengthCanSayRaises) {
  TSWFActionList list;
  list.Add<TSWFActionPush>().AddValue(std::string(70000, 'x'));
  EXPECT_THROW(WriteBytes(list), platform::ERangeError);
}

// ---- Ownership ----

TEST(ActionMarkerOwnership, ABranchOwnsItsMarkerUntilAListTakesIt) {
  TSWFActionJump jump;
  EXPECT_EQ(jump.MarkerRefAt(0)->Get(), nullptr);
  TSWFOffsetMarker& marker = jump.GetMarker();
  EXPECT_TRUE(jump.MarkerRefAt(0)->Owns());
  EXPECT_FALSE(marker.Placed);
  TSWFActionList list;
  PlaceAtEnd(list, jump);
  EXPECT_FALSE(jump.MarkerRefAt(0)->Owns());
  EXPECT_EQ(jump.MarkerRefAt(0)->Get(), &marker);
  EXPECT_TRUE(marker.Linked());
  // FreeUnplacedMarker leaves a placed marker to its list.
  FreeUnplacedMarker(*jump.MarkerRefAt(0));
  EXPECT_EQ(jump.MarkerRefAt(0)->Get(), &marker);
  EXPECT_EQ(list.Count(), 1u);
}

TEST(ActionMarkerOwnership, FreeUnplacedMarkerFreesAnOwnedMarker) {
  TSWFActionWith with;
  with.GetMarker().Label = "x";
  FreeUnplacedMarker(*with.MarkerRefAt(0));
  EXPECT_EQ(with.MarkerRefAt(0)->Get(), nullptr);
  EXPECT_EQ(with.GetMarker().Label, "");
}

TEST(ActionMarkerOwnership, AMarkerFreedByItsListIsForgottenByItsBranch) {
  TSWFActionList list;
  auto& jump = list.Add<TSWFActionJump>();
  jump.GetMarker().Label = "gone";
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, jump);
  list.Delete(2);
  EXPECT_EQ(jump.MarkerRefAt(0)->Get(), nullptr);
  EXPECT_EQ(ElementXML(jump), "<Jump Label=\"\"/>");
  // Replacing the marker's element frees it too.
  jump.GetMarker();
  PlaceAtEnd(list, jump);
  list.SetAction(2, std::make_unique<TSWFActionPlay>());
  EXPECT_EQ(jump.MarkerRefAt(0)->Get(), nullptr);
  EXPECT_EQ(WriteBytes(list), Hex("99 02 00 00 00 07 06 00"));
}

TEST(ActionMarkerOwnership, ABranchFreedBeforeItsMarkersLeavesThemStandingAlone) {
  TSWFActionList list;
  auto& tryAction = list.Add<TSWFActionTry>();
  tryAction.HasCatch = true;
  tryAction.GetTryMarker();
  tryAction.GetCatchMarker();
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, tryAction, 0);
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, tryAction, 1);
  WriteBytes(list);  // the markers know each other from this write
  list.Delete(0);
  EXPECT_FALSE(dynamic_cast<TSWFOffsetMarker&>(list[1]).Linked());
  EXPECT_EQ(WriteBytes(list), Hex("07 07 00"));
}

TEST(ActionMarkerOwnership, ListsFreeBranchesAndMarkersInEitherOrder) {
  // Forward and backward markers, branches owning unplaced markers, a list destroyed while a
  // branch of it lives on elsewhere: nothing reads a freed object (the sanitizers watch).
  std::unique_ptr<TSWFActionJump> survivor;
  {
    TSWFActionList list;
    auto& forward = list.Add<TSWFActionJump>();
    forward.GetMarker();
    auto backward = std::make_unique<TSWFActionJump>();
    backward->GetMarker();
    PlaceAtEnd(list, *backward);
    list.Add(std::move(backward));
    PlaceAtEnd(list, forward);
    list.Add<TSWFActionWith>().GetMarker();  // unplaced, owned
    survivor = std::make_unique<TSWFActionJump>();
    survivor->GetMarker();
    PlaceAtEnd(list, *survivor);
  }
  EXPECT_EQ(survivor->MarkerRefAt(0)->Get(), nullptr);
  EXPECT_EQ(ActionBytes(*survivor), Hex("99 02 00 00 00"));
}

TEST(ActionMarkerOwnership, AMarkerBelongsToOneBranch) {
  TSWFActionList list;
  TSWFActionJump first;
  TSWFActionJump second;
  first.GetMarker();
  TSWFOffsetMarker& marker = PlaceAtEnd(list, first);
  EXPECT_THROW(second.MarkerRefAt(0)->Link(marker), platform::EListError);
  second.MarkerRefAt(0)->Link(list.Add<TSWFOffsetMarker>());
  EXPECT_TRUE(second.MarkerRefAt(0)->Get()->Linked());
}

// ---- Copies ----

TEST(ActionListCopy, CopiedBranchesReferToTheCopiedMarkers) {
  TSWFActionList list;
  auto& jump = list.Add<TSWFActionJump>();
  jump.GetMarker().Label = "label 1";
  auto& tryAction = list.Add<TSWFActionTry>();
  tryAction.HasCatch = true;
  tryAction.GetTryMarker().Label = "Try 2";
  tryAction.GetCatchMarker().Label = "Catch 2";
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, tryAction, 0);
  PlaceAtEnd(list, jump);
  list.Add<TSWFActionStop>();
  PlaceAtEnd(list, tryAction, 1);
  auto& function = list.Add<TSWFActionDefineFunction>();
  function.GetMarker().Label = "";  // an empty function: its marker stands in no list
  const Bytes written = WriteBytes(list);

  TSWFActionList copy;
  CopyActionList(list, copy);
  EXPECT_EQ(WriteBytes(copy), written);
  EXPECT_EQ(ListXML(copy), ListXML(list));
  auto& copiedJump = dynamic_cast<TSWFActionJump&>(copy[0]);
  EXPECT_EQ(&copiedJump.GetMarker(), &copy[4]);
  EXPECT_NE(&copiedJump.GetMarker(), &jump.GetMarker());
  auto& copiedTry = dynamic_cast<TSWFActionTry&>(copy[1]);
  EXPECT_EQ(&copiedTry.GetCatchMarker(), &copy[6]);
  EXPECT_NE(dynamic_cast<TSWFTryOffsetMarker*>(&copy[3]), nullptr) << "a Try marker stays a Try marker";
  auto& copiedFunction = dynamic_cast<TSWFActionDefineFunction&>(copy[7]);
  EXPECT_TRUE(copiedFunction.MarkerRefAt(0)->Owns());
  EXPECT_NE(copiedFunction.MarkerRefAt(0)->Get(), function.MarkerRefAt(0)->Get());

  TSWFActionList notEmpty;
  notEmpty.Add<TSWFActionStop>();
  EXPECT_THROW(CopyActionList(list, notEmpty), platform::EListError);
}

TEST(ActionListCopy, ABranchWhoseMarkerStandsInAnotherListGetsAnUnplacedCopy) {
  TSWFActionList other;
  TSWFActionList list;
  auto& jump = list.Add<TSWFActionJump>();
  jump.GetMarker().Label = "elsewhere";
  PlaceAtEnd(other, jump);
  TSWFActionList copy;
  ASSERT_NO_THROW(CopyActionList(list, copy));
  const TMarkerRef& ref = *copy[0].MarkerRefAt(0);
  EXPECT_TRUE(ref.Owns());
  EXPECT_EQ(ref.Label(), "elsewhere");
}

}  // namespace
