/*
 * Checks the code-to-name tables and the lookups built on them. Tag and action names are matched
 * against the tag-class registrations and the action table's row lists, and each table row is
 * looked up by code and by name to check it reads back. Further tests cover the ASCII-only case
 * folding that every name lookup uses, and the filter, fill and string-array helpers. Codes 40 and
 * 240 recur as the two named tag codes without a class, and the tests expect TagNameToCode to give
 * -1 for every spelling of 240.
 */
#include "swf/SWFConsts.h"
#include "swf/SWFTagRegistry.h"
#include "swf/actions/ActionTable.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace swf;

TEST(TagNames, TableShape) {
  // Every code with a class has a name (its row's); the table adds only NameCharacter and the raw
  // tag. Which codes have classes is pinned by the registration tests.
  EXPECT_EQ(TagNames().size(), TagClassRegistrations().size() + 2);
  // One action name for each row of the action table's two lists.
#define QUILLON_COUNT_ROW(...) +1
  // Each row of both lists expands to "+1", so the sum is 0 followed by one "+1" per row; two
  // plain rows and three class rows would read 0 +1 +1 +1 +1 +1 = 5.
  constexpr std::size_t actionRows = 0 QUILLON_PLAIN_ACTIONS(QUILLON_COUNT_ROW) QUILLON_CLASS_ACTIONS(QUILLON_COUNT_ROW);
#undef QUILLON_COUNT_ROW
  EXPECT_EQ(ActionNames().size(), actionRows);
  std::set<std::uint16_t> tagCodes, actionCodes;
  // insert reports false for a code already in the set, so a repeated code fails here and the
  // message names that code.
  for (const TCodeName& entry : TagNames()) EXPECT_TRUE(tagCodes.insert(entry.Code).second) << entry.Code;
  for (const TCodeName& entry : ActionNames()) EXPECT_TRUE(actionCodes.insert(entry.Code).second) << entry.Code;
  // Each registered code must be erased exactly once; an erase count of 0 means a registration
  // with no name row, and the set then left over must hold just 40 and 240.
  for (const TTagRegistration* entry : TagClassRegistrations())
    EXPECT_EQ(tagCodes.erase(entry->Code), 1u) << entry->Code;
  EXPECT_EQ(tagCodes, (std::set<std::uint16_t>{40, 240}));
  // The empty braces take the default less-than comparator, applied to each row's Code through the
  // projection.
  EXPECT_TRUE(std::ranges::is_sorted(TagNames(), {}, &TCodeName::Code));
}

TEST(TagNames, EveryNamedTagRoundTrips) {
  for (const TCodeName& entry : TagNames()) {
    SCOPED_TRACE(entry.Name);
    EXPECT_EQ(TagCodeToName(entry.Code), entry.Name);
    // The name of 240 does not lead back to its code, so that row expects -1 and every other row
    // expects its own code.
    const std::int32_t expected = entry.Code == 240 ? -1 : entry.Code;
    EXPECT_EQ(TagNameToCode(entry.Name), expected);
    std::string upper(entry.Name);
    // The cast to unsigned char keeps toupper defined for bytes above 127; the uppercased name
    // must still find its code, so tag names match in any ASCII case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(TagNameToCode(upper), expected);
  }
}

TEST(TagNames, RawTagNamesRoundTrip) {
  // Raw tags are written as "tag" and their code; every code a header can hold reads back, except
  // the internal raw-tag code.
  for (std::int32_t code = 0; code <= 1023; ++code) {
    SCOPED_TRACE(code);
    // The code is written in decimal with no padding, and 240 is refused in this form as it is
    // under its name.
    EXPECT_EQ(TagNameToCode("tag" + std::to_string(code)), code == 240 ? -1 : code);
  }
}

TEST(TagNames, Lookups) {
  struct Row {
    const char* text;
    std::int32_t code;
  };
  // Leading zeros pass ("tag007" gives 7), but the prefix must be exactly lowercase "tag" followed
  // by digits only, with no sign or blank, and the value must not exceed 1023; text that only
  // looks like a name the lookup can return ("Unknown 100", "ShowFrame " with a blank) gives -1.
  const Row rows[] = {
      {"DEFINESPRITE", 39}, {"placeobject2", 26}, {"DoABC", 82},     {"tag100", 100},
      {"tag007", 7},        {"Tag100", -1},       {"TAG100", -1},    {"tag", -1},
      {"taga", -1},         {"tag5x", -1},        {"tag 5", -1},     {"tag-0", -1},
      {"tag+5", -1},        {"tag1024", -1},      {"tag99999999999", -1},
      {"Error Tag", -1},    {"error tag", -1},    {"tag240", -1},    {"", -1},
      {"ShowFrame ", -1},   {"Unknown 100", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(TagNameToCode(row.text), row.code);
  }
  EXPECT_EQ(TagCodeToName(40), "NameCharacter");
  // A code with no row falls back to "Unknown " and its decimal value, while 40 and 240 have their
  // own rows even though no class stands behind them.
  EXPECT_EQ(TagCodeToName(100), "Unknown 100");
  EXPECT_EQ(TagCodeToName(240), "Error Tag");
}

TEST(ActionNames, EveryActionRoundTrips) {
  for (const TCodeName& entry : ActionNames()) {
    SCOPED_TRACE(entry.Name);
    // The table keeps codes as 16 bits while the action lookups take a byte, so each code is
    // narrowed before use.
    const auto code = static_cast<std::uint8_t>(entry.Code);
    EXPECT_EQ(ActionCodeToName(code, false), entry.Name);
    EXPECT_EQ(ActionNameToCode(ActionCodeToName(code, false)), entry.Code);
    const std::string prefixed = ActionCodeToName(code, true);
    // With the prefix flag set, every name gains "Action" except the 0xFF marker, which comes back
    // unchanged.
    EXPECT_EQ(prefixed, code == 0xFF ? std::string(entry.Name) : "Action" + std::string(entry.Name));
  }
}

// The names are the actions' XML elements: every code keeps its name, in any order of the table.
// The list is the action names as the format's action list gives them, written apart from the
// action table.
TEST(ActionNames, EveryCodeKeepsItsName) {
  const TCodeName expected[] = {
      {0x06, "Play"}, {0x07, "Stop"}, {0x04, "NextFrame"}, {0x05, "PreviousFrame"},
      {0x81, "GotoFrame"}, {0x8C, "GoToLabel"}, {0x8A, "WaitForFrame"}, {0x83, "GetURL"},
      {0x09, "StopSounds"}, {0x08, "ToggleQuality"}, {0x8B, "SetTarget"}, {0x0A, "Add"},
      {0x0D, "Divide"}, {0x0C, "Multiply"}, {0x0B, "Subtract"}, {0x0E, "Equals"}, {0x0F, "Less"},
      {0x10, "And"}, {0x12, "Not"}, {0x11, "Or"}, {0x21, "StringAdd"}, {0x13, "StringEquals"},
      {0x15, "StringExtract"}, {0x14, "StringLength"}, {0x35, "MBStringExtract"},
      {0x31, "MBStringLength"}, {0x29, "StringLess"}, {0x17, "Pop"}, {0x96, "Push"},
      {0x33, "AsciiToChar"}, {0x32, "CharToAscii"}, {0x18, "ToInteger"}, {0x37, "MBAsciiToChar"},
      {0x36, "MBCharToAscii"}, {0x9E, "Call"}, {0x9D, "If"}, {0x99, "Jump"}, {0x1C, "GetVariable"},
      {0x1D, "SetVariable"}, {0x9A, "GetURL2"}, {0x22, "GetProperty"}, {0x9F, "GotoFrame2"},
      {0x25, "RemoveSprite"}, {0x23, "SetProperty"}, {0x20, "SetTarget2"}, {0x27, "StartDrag"},
      {0x8D, "WaitForFrame2"}, {0x24, "CloneSprite"}, {0x28, "EndDrag"}, {0x34, "GetTime"},
      {0x30, "RandomNumber"}, {0x26, "Trace"}, {0x2D, "FSCommand2"}, {0x3D, "CallFunction"},
      {0x52, "CallMethod"}, {0x88, "ConstantPool"}, {0x9B, "DefineFunction"}, {0x3C, "DefineLocal"},
      {0x41, "DefineLocal2"}, {0x3A, "Delete"}, {0x3B, "Delete2"}, {0x46, "Enumerate"},
      {0x49, "Equals2"}, {0x4E, "GetMember"}, {0x42, "InitArray"}, {0x43, "InitObject"},
      {0x53, "NewMethod"}, {0x40, "NewObject"}, {0x4F, "SetMember"}, {0x45, "TargetPath"},
      {0x94, "With"}, {0x4A, "ToNumber"}, {0x4B, "ToString"}, {0x44, "TypeOf"}, {0x47, "Add2"},
      {0x48, "Less2"}, {0x3F, "Modulo"}, {0x60, "BitAnd"}, {0x63, "BitLShift"}, {0x61, "BitOr"},
      {0x64, "BitRShift"}, {0x65, "BitURShift"}, {0x62, "BitXor"}, {0x51, "Decrement"},
      {0x50, "Increment"}, {0x4C, "PushDuplicate"}, {0x3E, "Return"}, {0x4D, "StackSwap"},
      {0x87, "StoreRegister"}, {0x54, "InstanceOf"}, {0x55, "Enumerate2"}, {0x66, "StrictEquals"},
      {0x67, "Greater"}, {0x68, "StringGreater"}, {0x8E, "DefineFunction2"}, {0x69, "Extends"},
      {0x2B, "CastOp"}, {0x2C, "ImplementsOp"}, {0x8F, "Try"}, {0x2A, "Throw"}, {0xFE, "ByteCode"},
      {0xFF, "Offset marker (only for work)"},
  };
  // A name of the table that this list lacks is named (an action added to the action table
  // without its line here).
  for (const TCodeName& entry : ActionNames()) {
    // Run before the size check, so that a surplus table row is named by its code instead of
    // showing only as a count mismatch.
    EXPECT_NE(std::ranges::find(expected, entry.Code, &TCodeName::Code), std::end(expected))
        << entry.Name << " (" << entry.Code << ") is not in this test's list of the action names";
  }
  // TableShape checks that the table's codes are distinct; with each of them found in expected and
  // both lists of equal length, the two lists hold the same codes.
  ASSERT_EQ(ActionNames().size(), std::size(expected));
  for (const TCodeName& entry : expected) {
    SCOPED_TRACE(std::string(entry.Name));
    // Found by code rather than by position, so the table may order its rows in any way; only its
    // sorting is checked, at the end.
    const auto found = std::ranges::find(ActionNames(), entry.Code, &TCodeName::Code);
    ASSERT_NE(found, ActionNames().end());
    EXPECT_EQ(found->Name, entry.Name);
  }
  EXPECT_TRUE(std::ranges::is_sorted(ActionNames(), {}, &TCodeName::Code));
}

TEST(ActionNames, Lookups) {
  EXPECT_EQ(ActionCodeToName(0x83, true), "ActionGetURL");
  EXPECT_EQ(ActionCodeToName(0xFF, true), "Offset marker (only for work)");
  // 0x70 is 112 in decimal and has no row; the fallback text takes no "Action" prefix even when
  // the flag asks for one.
  EXPECT_EQ(ActionCodeToName(0x70, true), "Unknown 112");
  EXPECT_EQ(ActionCodeToName(0x70, false), "Unknown 112");
  struct Row {
    const char* text;
    std::int32_t code;
  };
  // Name lookup ignores case and takes the short name only: "offset" gives 255 while the longer
  // marker text does not, and a name with the "Action" prefix gives -1.
  const Row rows[] = {
      {"offset", 255}, {"OFFSET", 255}, {"Offset marker", -1}, {"getURL", 0x83},
      {"ActionGetURL", -1}, {"bytecode", 0xFE}, {"", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ActionNameToCode(row.text), row.code);
  }
}

TEST(Names, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(SameText("DefineShape", "dEFINEsHAPE"));
  EXPECT_FALSE(SameText("\xC3\x84", "\xC3\xA4"));  // Ä and ä in UTF-8 stay different
  EXPECT_FALSE(SameText("Play", "Pla"));
  // '[' (0x5B) and '{' (0x7B) differ by the same 0x20 as a letter case pair, yet they are not
  // letters, so they stay unequal.
  EXPECT_FALSE(SameText("[", "{"));  // folding touches letters only
}

TEST(FilterAndFillNames, Lookups) {
  // A filter's ID is its position in FilterNames, so every name must lead back to its own index.
  for (std::size_t id = 0; id < FilterNames().size(); ++id) EXPECT_EQ(FilterNameToID(FilterNames()[id]), id);
  EXPECT_EQ(FilterNames().size(), 8u);
  EXPECT_EQ(FilterNameToID("bevel"), 3);
  EXPECT_EQ(FilterNameToID("Shine"), 0);

  for (const TCodeName& entry : FillNames()) {
    SCOPED_TRACE(entry.Name);
    const auto type = static_cast<std::uint8_t>(entry.Code);
    EXPECT_EQ(FillNameToType(FillTypeToName(type, false)), type);
    EXPECT_EQ(FillTypeToName(type, true), "SWFFill" + std::string(entry.Name));
  }
  EXPECT_EQ(FillTypeToName(0x92, false), "RadialGradient");  // only the low 7 bits count
  EXPECT_EQ(FillTypeToName(0x05, false), "");
  // Type 5 has no row: its bare name is empty, and its prefixed name is the prefix alone.
  EXPECT_EQ(FillTypeToName(0x05, true), "SWFFill");
  EXPECT_EQ(FillNameToType("radialgradient"), 0x12);
  // FillNameToType gives 0 both for the prefixed form and for an unknown name.
  EXPECT_EQ(FillNameToType("SWFFillRadialGradient"), 0);
  EXPECT_EQ(FillNameToType("Stripes"), 0);
}

TEST(StringArrays, Lookups) {
  constexpr std::string_view texts[] = {"None", "Left", "Right"};
  EXPECT_EQ(StrFromArray(1, texts), "Left");
  // Index 3 is one past the end of the three texts, and the lookup raises EListError instead of
  // reading beyond the array.
  EXPECT_THROW(StrFromArray(3, texts), platform::EListError);
  EXPECT_EQ(IndexOfStr("right", texts), 2);
  EXPECT_EQ(IndexOfStr("Up", texts), -1);
  const char* const pchars[] = {"alpha", nullptr, "Beta"};
  // Matching ignores case, and the search goes past the null entry to reach index 2; the empty
  // text matches nothing, so the null entry does not count as empty.
  EXPECT_EQ(IndexOfPChar("BETA", pchars), 2);
  EXPECT_EQ(IndexOfPChar("", pchars), -1);
}
