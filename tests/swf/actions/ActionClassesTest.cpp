// The action classes: the factory and the table of classes without data, MinVersion, the XML
// texts of the classes with data read from hand-written elements, their errors, Assign, and the
// raw-bytes action.
#include "ActionFixtures.h"
#include "ActionStreamRows.h"
#include "ActionXMLRows.h"

#include "support/ClassName.h"

#include "swf/RecordChecks.h"
#include "swf/actions/DataActions.h"
#include "swf/actions/PlainActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <typeinfo>

using namespace swf;
using namespace actiontest;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// The rows of the action table (ActionTable.h), counted from its two lists.
#define QUILLON_COUNT_ROW(...) +1
// Each row of the two X-macro lists expands to "+1", so "0 +1 +1 ..." is the row count, computed
// at compile time.
constexpr std::size_t PlainTableRows = 0 QUILLON_PLAIN_ACTIONS(QUILLON_COUNT_ROW);
constexpr std::size_t ClassTableRows = 0 QUILLON_CLASS_ACTIONS(QUILLON_COUNT_ROW);
#undef QUILLON_COUNT_ROW
// The classes with data: the class rows but the raw action bytes and the offset marker.
constexpr std::size_t ClassesWithData = ClassTableRows - 2;

// The one action of a stream (action and end code).
template <typename T>
std::unique_ptr<T> ReadOne(const std::string& hex) {
  TSWFActionList list;
  // EXPECT rather than ASSERT is used because gtest's fatal ASSERT macros may appear only in
  // functions that return void, and this helper returns a pointer; a failed read still falls
  // through to the type check below.
  EXPECT_TRUE(ReadBytes(Hex(hex), list));
  EXPECT_EQ(list.Count(), 1u);
  // Extract hands ownership of the list's only action to this helper, so the list's destruction at
  // return does not delete it.
  std::unique_ptr<TSWFAction> action = list.Extract(0);
  T* typed = dynamic_cast<T*>(action.get());
  // typeid is applied to a reference so the failure message names the dynamic class that was read,
  // not the static pointer type.
  const TSWFAction& read = *action;
  EXPECT_NE(typed, nullptr) << typeid(read).name();
  if (typed == nullptr) return nullptr;
  // The base pointer gives up ownership before the same object is rewrapped as T; without release
  // both smart pointers would delete it.
  action.release();
  return std::unique_ptr<T>(typed);
}

// ActionFromXML returns null for an element name that maps to no action code; dynamic_cast of null
// is null, so that case and a wrong class both fail here with the XML text.
template <typename T>
std::unique_ptr<T> FromXML(const std::string& xml) {
  std::unique_ptr<TSWFAction> action = ActionFromXML(xml);
  T* typed = dynamic_cast<T*>(action.get());
  EXPECT_NE(typed, nullptr) << xml;
  if (typed == nullptr) return nullptr;
  action.release();
  return std::unique_ptr<T>(typed);
}

// ---- The factory and the classes without data ----

TEST(ActionFactory, EveryActionCodeMakesItsClassAndNoOtherCodeMakesAny) {
  std::set<std::uint8_t> codes;
  // Codes are narrowed to a byte because the factory is probed below with byte-range codes, and
  // every listed name must have its own code.
  for (const TCodeName& entry : ActionNames()) codes.insert(static_cast<std::uint8_t>(entry.Code));
  // ASSERT because the count of distinct codes must match both tables' rows before the loop's
  // tally can mean anything; a duplicate code in ActionNames would shrink the set.
  ASSERT_EQ(codes.size(), PlainTableRows + ClassTableRows);
  std::size_t made = 0;
  // The loop runs past 255 to 0x11F so that 16-bit codes outside the byte range are proven to make
  // no object.
  for (unsigned code = 0; code < 0x120; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    std::unique_ptr<TSWFAction> action = CreateActionObject(static_cast<std::uint16_t>(code));
    if (code < 256 && codes.count(static_cast<std::uint8_t>(code)) != 0) {
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(action->ActionCode, code);
      // A new object reports Length 0; the length is only set by reading or writing.
      EXPECT_EQ(action->Length, 0);
      ++made;
    } else {
      EXPECT_EQ(action, nullptr);
    }
  }
  EXPECT_EQ(made, PlainTableRows + ClassTableRows);
  // 0xFE and 0xFF are not ordinary action codes, yet the factory still makes the raw-bytes class
  // and the offset marker for them.
  EXPECT_NE(dynamic_cast<TSWFActionByteCode*>(CreateActionObject(0xFE).get()), nullptr);
  EXPECT_NE(dynamic_cast<TSWFOffsetMarker*>(CreateActionObject(0xFF).get()), nullptr);
}

TEST(ActionFactory, TheClassesWithoutDataComeFromOneTable) {
  const auto rows = PlainActionRows();
  EXPECT_EQ(rows.size(), PlainTableRows);
  EXPECT_EQ(ActionClassRows().size(), PlainTableRows + ClassTableRows);
  std::set<std::uint8_t> codes;
  for (const TPlainActionRow& row : rows) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_TRUE(codes.insert(row.Code).second);
    EXPECT_EQ(ActionCodeToName(row.Code, false), row.Name);
    std::unique_ptr<TSWFAction> action = CreateActionObject(row.Code);
    EXPECT_EQ(action->MinVersion(), row.Group);
    // Codes below 0x80 are written as the code byte alone; codes from 0x80 up carry a two-byte
    // length, which is zero for a class without data, e.g. 0x81 gives 81 00 00.
    const Bytes expected = row.Code < 0x80 ? Bytes{row.Code} : Bytes{row.Code, 0, 0};
    EXPECT_EQ(ActionBytes(*action), expected);
    EXPECT_EQ(ElementXML(*action), "<" + std::string(row.Name) + "/>");
  }
  // The action table holds every code once: those without data, the classes with data, the raw
  // action bytes and the offset marker; each row's name is the code's name.
  std::set<std::uint8_t> all;
  for (const TActionClassRow& row : ActionClassRows()) {
    EXPECT_TRUE(all.insert(row.Code).second) << int(row.Code);
    EXPECT_EQ(ActionCodeToName(row.Code, false), row.Name);
  }
  // The plain codes must be a subset of the full class table, and the table must hold each code
  // once (checked by the insert above).
  EXPECT_TRUE(std::ranges::includes(all, codes));
  EXPECT_EQ(all.count(actByteCode) + all.count(actOffsetMarker), 2u);
  // Subtracting the plain codes and the two special classes from the table leaves exactly the
  // classes with data.
  EXPECT_EQ(all.size() - codes.size() - 2, ClassesWithData);
  EXPECT_EQ(TSWFActionStop().ActionCode, 0x07);
  EXPECT_EQ(TSWFActionExtends().MinVersion(), 7);
  // The factory's object for 0x54 must be a TSWFAction6 or a class derived from it.
  EXPECT_NE(dynamic_cast<TSWFAction6*>(CreateActionObject(0x54).get()), nullptr);
}

TEST(ActionFactory, MinVersionOfTheClassesWithData) {
  // Each pair is an action code and the MinVersion its new object must report.
  const std::pair<std::uint8_t, std::uint8_t> versions[] = {
      {0x81, 3}, {0x83, 3}, {0x8A, 3}, {0x8B, 3}, {0x8C, 3}, {0x87, 5}, {0x9A, 4}, {0x9F, 4}, {0x8D, 4},
      {0x96, 4}, {0x88, 5}, {0x99, 4}, {0x9D, 4}, {0x94, 5}, {0x9B, 5}, {0x8E, 7}, {0x8F, 7}, {0xFE, 4}};
  for (const auto& [code, version] : versions) EXPECT_EQ(CreateActionObject(code)->MinVersion(), version) << int(code);
  // The table names every class of its own but the offset marker, which no file holds.
  std::set<std::uint8_t> listed, plain;
  for (const auto& [code, version] : versions) listed.insert(code);
  for (const TPlainActionRow& row : PlainActionRows()) plain.insert(row.Code);
  for (const TActionClassRow& row : ActionClassRows()) {
    // Any class row that is neither plain nor the marker must appear in the versions table, so
    // adding a class with data without a version here fails with its name and code.
    if (plain.count(row.Code) == 0 && row.Code != actOffsetMarker) {
      EXPECT_EQ(listed.count(row.Code), 1u) << row.Name << " (" << HexNumber(row.Code) << ") has no version in this table";
    }
  }
  // Push computes MinVersion from its values: empty, or holding a float and a string, it stays at
  // 4, and adding a 64-bit integer raises it to 5.
  TSWFActionPush push;
  EXPECT_EQ(push.MinVersion(), 4);
  push.AddValue(1.5f);
  push.AddValue(std::string("s"));
  EXPECT_EQ(push.MinVersion(), 4);
  push.AddValue(std::int64_t{7});
  EXPECT_EQ(push.MinVersion(), 5);
}

// Every class's new object writes, reads back to the same bytes and comes back through XML.
TEST(ActionFactory, NewObjectsOfEveryClassRoundTrip) {
  // The marker is skipped because it writes no bytes (GetFullSize is 0 for it), so it cannot come
  // back from a byte stream.
  for (const TCodeName& entry : ActionNames()) {
    if (entry.Code == actOffsetMarker) continue;
    SCOPED_TRACE(std::string(entry.Name));
    TSWFActionList list;
    list.Add(CreateActionObject(entry.Code));
    const Bytes bytes = WriteBytes(list);
    TSWFActionList back;
    ASSERT_TRUE(ReadBytes(bytes, back));
    EXPECT_EQ(WriteBytes(back), bytes);
    // The XML round trip compares element texts, not bytes, so a field lost in XML shows as a text
    // difference.
    std::unique_ptr<TSWFAction> fromXML = ActionFromXML(ElementXML(list[0]));
    ASSERT_NE(fromXML, nullptr);
    EXPECT_EQ(ElementXML(*fromXML), ElementXML(list[0]));
  }
}

TEST(ActionFactory, GetFullSizeAndElementNames) {
  TSWFActionByteCode raw;
  raw.SetData(Hex("01 02 03").data(), 3);
  TSWFActionGotoFrame gotoFrame;
  gotoFrame.Length = 2;
  TSWFOffsetMarker marker;
  // Stop has code below 0x80: one byte, no length field.
  EXPECT_EQ(GetFullSize(TSWFActionStop()), 1u);
  // The raw action's size is its data alone (3), since the data already holds any code and length
  // bytes.
  EXPECT_EQ(GetFullSize(raw), 3u);
  // A code at 0x80 or above with Length 2 takes 1 code byte + 2 length bytes + 2 data bytes = 5.
  EXPECT_EQ(GetFullSize(gotoFrame), 5u);
  EXPECT_EQ(GetFullSize(marker), 0u);
  EXPECT_EQ(ElementXML(raw), "<ByteCode>010203</ByteCode>");
  EXPECT_EQ(ElementXML(marker), "<Offset Label=\"\"/>");
  EXPECT_EQ(ElementXML(gotoFrame), "<GotoFrame Frame=\"0\"/>");
}

// ---- Coverage of the classes ----

// The element name of an action class's new object ("Offset" for the marker).
std::string ElementNameOf(std::uint8_t code) {
  const std::string xml = ElementXML(*CreateActionObject(code));
  // The element name runs from after "<" to the first blank, slash or ">", e.g. "<Offset
  // Label=\"\"/>" gives "Offset".
  return xml.substr(1, xml.find_first_of(" />", 1) - 1);
}

// Every class of its own (the classes with data, the raw action bytes and the offset marker) is
// in at least one action stream row (ActionStreamRows.h) and, but the marker, whose element
// holds only its label, in one XML row (ActionXMLRows.h); the check names the class that has
// none. The classes without data are made, written and sent through XML from their table rows
// (ActionFactory.TheClassesWithoutDataComeFromOneTable).
TEST(ActionCoverage, EveryClassWithDataHasAStreamRowAndAnXMLRow) {
  std::set<std::uint8_t> plain;
  for (const TPlainActionRow& row : PlainActionRows()) plain.insert(row.Code);
  std::set<std::string> inStreams, inXML;
  for (const TStreamCase& row : StreamRows()) {
    std::size_t start = 0;
    // Elements is a blank-separated list of element names; find returns npos after the last blank,
    // and min clamps it to the size so the last name is taken, e.g. "Push Jump" yields "Push" and
    // "Jump".
    while (start < row.Elements.size()) {
      const std::size_t end = std::min(row.Elements.find(' ', start), row.Elements.size());
      inStreams.insert(row.Elements.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const auto& [hex, xml] : XMLRows()) {
    const std::string element(xml);
    // Rows with empty XML carry bytes only and add no element name.
    if (!element.empty()) inXML.insert(element.substr(1, element.find_first_of(" />", 1) - 1));
  }
  std::size_t checked = 0;
  for (const TActionClassRow& row : ActionClassRows()) {
    // Classes without data are covered by the table test, so only the class rows with data and the
    // two special classes are checked here.
    if (plain.count(row.Code) != 0) continue;
    ++checked;
    const std::string element = ElementNameOf(row.Code);
    const std::string name = std::string(row.Name) + " (" + HexNumber(row.Code) + ", class " +
                             testsupport::ClassNameOf(*CreateActionObject(row.Code)) + ")";
    EXPECT_TRUE(inStreams.count(element) != 0)
        << name << " is in no action stream row: add one to tests/swf/actions/ActionStreamRows.h";
    // The marker is exempt from the XML row because its element holds only a label.
    if (row.Code != actOffsetMarker) {
      EXPECT_TRUE(inXML.count(element) != 0)
          << name << " has no XML row: add one to tests/swf/actions/ActionXMLRows.h";
    }
  }
  // The count of checked rows equals the class rows only while no plain code also appears among
  // them.
  EXPECT_EQ(checked, ClassTableRows);
}

// ---- Attributes of the classes with data ----

// Each row's first action writes exactly the element of its row (ActionXMLRows.h).
TEST(DataActionXML, TheElementsOfTheClassesWithData) {
  for (const auto& [hex, xml] : XMLRows()) {
    // An empty C string marks a row that has no element to compare.
    if (*xml == 0) continue;
    SCOPED_TRACE(hex);
    TSWFActionList list;
    ASSERT_TRUE(ReadBytes(Hex(hex), list));
    EXPECT_EQ(ElementXML(list[0]), xml);
  }
}

TEST(DataActionXML, GotoFrame2AndGetURL2Fields) {
  // Payload 03 05 00 after code 9F and length 3, then the end code: the flag byte 03 sets both
  // PlayFlag and SceneBiasFlag, and 05 00 is a scene bias of 5.
  auto gotoFrame = ReadOne<TSWFActionGotoFrame2>("9F 03 00 03 05 00 00");
  ASSERT_NE(gotoFrame, nullptr);
  EXPECT_TRUE(gotoFrame->PlayFlag);
  EXPECT_TRUE(gotoFrame->SceneBiasFlag);
  EXPECT_EQ(gotoFrame->SceneBias, 5);
  // The single payload byte C2 (binary 11000010) yields both flags from its top two bits and
  // Method 2 from its low bits.
  auto getUrl = ReadOne<TSWFActionGetURL2>("9A 01 00 C2 00");
  ASSERT_NE(getUrl, nullptr);
  EXPECT_TRUE(getUrl->LoadVariablesFlag);
  EXPECT_TRUE(getUrl->LoadTargetFlag);
  EXPECT_EQ(getUrl->Method, 2);
}

TEST(DataActionXML, GetURL2MethodTexts) {
  // Method text is matched without regard to case ("post" is 2, "Get" is 1); an empty or missing
  // Method gives 0, and a number is taken as the method.
  const std::pair<const char*, int> rows[] = {
      {"<GetURL2 Method=\"post\" LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>", 2},
      {"<GetURL2 Method=\"Get\" LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>", 1},
      {"<GetURL2 Method=\"\" LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>", 0},
      {"<GetURL2 LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>", 0},
      {"<GetURL2 Method=\"3\" LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>", 3},
  };
  for (const auto& [xml, method] : rows) {
    auto action = FromXML<TSWFActionGetURL2>(xml);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Method, method) << xml;
    EXPECT_TRUE(action->LoadVariablesFlag);
  }
  // Names other than the known ones, and numbers above 3, raise instead of being stored.
  for (const char* xml : {"<GetURL2 Method=\"PUT\" LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>",
                          "<GetURL2 Method=\"4\" LoadTargetFlag=\"0\" LoadVariablesFlag=\"1\"/>"})
    EXPECT_THROW(ActionFromXML(xml), platform::Exception) << xml;
}

TEST(DataActionXML, RequiredAttributesThatAreMissingFailTheRead) {
  // Each element lacks an attribute its class requires or holds a value that cannot be converted,
  // such as a Frame of 70000, which does not fit 16 bits, or a non-numeric register.
  for (const char* xml :
       {"<GotoFrame/>", "<GetURL URL=\"u\"/>", "<WaitForFrame Frame=\"1\"/>", "<WaitForFrame2/>", "<SetTarget/>",
        "<GoToLabel/>", "<StoreRegister/>", "<GetURL2 Method=\"GET\" LoadTargetFlag=\"1\"/>", "<GotoFrame2/>",
        "<Jump/>", "<If/>", "<With/>", "<DefineFunction Label=\"a\"/>", "<DefineFunction2 Name=\"f\" Label=\"a\"/>",
        "<DefineFunction2 Name=\"f\" RegisterCount=\"1\" Label=\"a\"><Variable>p</Variable></DefineFunction2>",
        "<Try TryLabel=\"a\"/>", "<Try Catch=\"e\"/>", "<Offset/>", "<GotoFrame Frame=\"70000\"/>",
        "<StoreRegister RegisterNumber=\"x\"/>"}) {
    EXPECT_THROW(ActionFromXML(xml), platform::Exception) << xml;
  }
}

// ---- Push ----

TEST(PushValues, DoublesAndSinglesKeepEveryBitThroughXML) {
  // NaN with a payload, negative zero and the smallest denormal are included because only a
  // bit-for-bit comparison tells them apart; == would treat NaN as unequal and -0.0 as equal to
  // 0.0.
  const double doubles[] = {3.141592653589793, -0.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::bit_cast<double>(std::uint64_t{0xFFF8000000000001}), 5e-324, 1.5};
  TSWFActionPush push;
  for (const double d : doubles) push.AddValue(d);
  // A float NaN with a payload bit tests the single-precision path; floats are checked through the
  // written bytes, not in the loop below.
  push.AddValue(std::bit_cast<float>(std::uint32_t{0x7FC00001}));
  push.AddValue(-0.0f);
  const Bytes bytes = ActionBytes(push);
  auto back = FromXML<TSWFActionPush>(ElementXML(push));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ActionBytes(*back), bytes);
  ASSERT_EQ(back->ValueCount(), push.ValueCount());
  // Only the first eight values are doubles, so the loop stops at the doubles array's size.
  for (std::size_t i = 0; i < std::size(doubles); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(back->GetValue(i))), std::bit_cast<std::uint64_t>(doubles[i]));
  // 1.5 in the file form: the high half first.
  TSWFActionPush one;
  one.AddValue(1.5);
  // Length 9 = type byte 06 + 8 bytes; 1.5 is 0x3FF8000000000000, and its high 32 bits (00 00 F8
  // 3F, little-endian) come before the low 32 bits.
  EXPECT_EQ(ActionBytes(one), Hex("96 09 00 06 00 00 F8 3F 00 00 00 00"));
  EXPECT_EQ(ElementXML(one), "<Push><Variable Type=\"double\">1.5</Variable></Push>");
}

TEST(PushValues, TheTenTypesInXML) {
  // Length 0x21 = 33 bytes for ten values: string "a" (3 bytes), float 1.0 (5), null (1),
  // undefined (1), register 1 (2), boolean 1 (2), double 1.5 (9), integer 7 (5), const8 3 (2) and
  // const16 02 01 = 258 (3), then the end code.
  auto push = ReadOne<TSWFActionPush>(
      "96 21 00 00 61 00 01 00 00 80 3F 02 03 04 01 05 01 06 00 00 F8 3F 00 00 00 00 07 07 00 00 00 08 03 09 02 01 00");
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(ElementXML(*push),
            "<Push><Variable Type=\"str\">a</Variable><Variable Type=\"float\">1</Variable>"
            "<Variable Type=\"null\">null</Variable><Variable Type=\"undef\">undefined</Variable>"
            "<Variable Type=\"reg\">1</Variable><Variable Type=\"bool\">true</Variable>"
            "<Variable Type=\"double\">1.5</Variable><Variable Type=\"int\">7</Variable>"
            "<Variable Type=\"const8\">3</Variable><Variable Type=\"const16\">258</Variable></Push>");
}

TEST(PushValues, BooleansAreWrittenOneOrZero) {
  TSWFActionPush push;
  push.AddValue(true);
  push.AddValue(false);
  // Each boolean is type 05 and one byte, so two of them make length 4.
  EXPECT_EQ(ActionBytes(push), Hex("96 04 00 05 01 05 00"));
  // Boolean text "TRUE" is matched without regard to case, and a numeric text is kept as its
  // number, so "2" is written as 05 02 rather than 1.
  auto back = FromXML<TSWFActionPush>("<Push><Variable Type=\"bool\">TRUE</Variable><Variable Type=\"bool\">0</Variable>"
                                      "<Variable Type=\"bool\">2</Variable></Push>");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ActionBytes(*back), Hex("96 06 00 05 01 05 00 05 02"));
}

TEST(PushValues, TypesDerivedFromTheTextWithoutAType) {
  // Without a Type, a whole number becomes an integer, a decimal with "." or "," a double, "true"
  // in any case a boolean, and other text a string; with Type "DEF" the text "false" is still read
  // as a boolean.
  auto push = FromXML<TSWFActionPush>(
      "<Push><Variable>12</Variable><Variable>1.5</Variable><Variable>1,5</Variable><Variable>tRuE</Variable>"
      "<Variable>abc</Variable><Variable Type=\"DEF\">false</Variable></Push>");
  ASSERT_NE(push, nullptr);
  const std::uint8_t expected[] = {ptInteger, ptDouble, ptDouble, ptBoolean, ptString, ptBoolean};
  ASSERT_EQ(push->ValueCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(push->Values[i].ValueType, expected[i]) << i;
  EXPECT_EQ(std::get<std::string>(push->GetValue(4)), "abc");
}

TEST(PushValues, AStringThatLooksLikeAMarkerWordStaysAString) {
  // Length 0x0F = type byte + 13 characters + terminating 0; a string read from bytes keeps string
  // type even when its text is one of the marker words.
  auto push = ReadOne<TSWFActionPush>("96 0F 00 00 46 6C 61 73 68 56 61 72 5F 6E 75 6C 6C 00 00");
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->Values[0].ValueType, ptString);
  EXPECT_EQ(std::get<std::string>(push->GetValue(0)), "FlashVar_null");
  TSWFActionPush copy;
  copy.Assign(*push);
  EXPECT_EQ(ActionBytes(copy), ActionBytes(*push));
  // Assigned to itself, an action stays as it is.
  copy.Assign(copy);
  EXPECT_EQ(ActionBytes(copy), ActionBytes(*push));
  // Through SetValue the words ask for null and undefined.
  TSWFActionPush made;
  // Through AddValue the marker strings become null (02) and undefined (03), a default TPushValue
  // becomes undefined and nullptr becomes null, giving the four one-byte values 02 03 03 02.
  made.AddValue(std::string("FlashVar_null"));
  made.AddValue(std::string("FlashVar_undefined"));
  made.AddValue(TPushValue{});
  made.AddValue(nullptr);
  EXPECT_EQ(ActionBytes(made), Hex("96 04 00 02 03 03 02"));
}

TEST(PushValues, ValuesOutsideTheirTypeOrTheTableRaise) {
  // A register must fit one byte (256 does not), and an integer must fit 32 bits (2^32 does not).
  EXPECT_THROW(ActionFromXML("<Push><Variable Type=\"reg\">256</Variable></Push>"), platform::Exception);
  EXPECT_THROW(ActionFromXML("<Push><Variable Type=\"int\">4294967296</Variable></Push>"), platform::Exception);
  EXPECT_THROW(ActionFromXML("<Push><Variable Type=\"word\">1</Variable></Push>"), platform::EConvertError);
  // A numeric Type is accepted and written back in XML unchanged, but the value cannot be written
  // as bytes.
  auto other = FromXML<TSWFActionPush>("<Push><Variable Type=\"12\">x</Variable></Push>");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ElementXML(*other), "<Push><Variable Type=\"12\">x</Variable></Push>");
  EXPECT_THROW(ActionBytes(*other), platform::EConvertError);
  TSWFActionPush push;
  // A value of 300 forced to const8 does not fit one byte, so writing raises a range error.
  push.GetValueInfo(push.AddValue(std::int64_t{300})).SetValueType(ptConstant8);
  EXPECT_THROW(ActionBytes(push), platform::ERangeError);
  TSWFActionPush zero;
  zero.AddValue(std::string("a\0b", 3));
  EXPECT_THROW(ActionBytes(zero), platform::EConvertError);
  // With one value held, index 5 is out of the list.
  EXPECT_THROW(push.GetValue(5), platform::EListError);
}

TEST(PushValues, InvalidValuesAreLeftOut) {
  TSWFActionPush push;
  push.AddValue(std::int64_t{5});
  // A default-constructed value is left out on write, so only the integer's 5 bytes (07 and four
  // value bytes) count in the length.
  push.Values.emplace_back();
  EXPECT_EQ(ActionBytes(push), Hex("96 05 00 07 05 00 00 00"));
}

// ---- ConstantPool ----

TEST(ConstantPoolXML, TheFirstLineBreaksAreWrittenAsWords) {
  // Payload: count 02 00, then "a\r\nb" and "c", each 0-terminated; the CR LF in the first string
  // is written as #$D#$A with sp="true".
  auto pool = ReadOne<TSWFActionConstantPool>("88 09 00 02 00 61 0D 0A 62 00 63 00 00");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(ElementXML(*pool),
            "<ConstantPool><Variable sp=\"true\">a#$D#$Ab</Variable><Variable>c</Variable></ConstantPool>");
  TSWFActionConstantPool strings;
  // The pool mixes CRLF, LF only, a text that already holds "#$", a 300-character string, an empty
  // string and a tab with a lone CR, so the round trip checks each kind of text.
  strings.Pool = {"a\r\nb\r\nc", "x\ny\nz", "#$A\n", std::string(300, 'q'), "", "tab\tand\rcr"};
  // A line break at index 10 of the long string puts one line break inside a long text.
  strings.Pool[3][10] = '\n';
  auto back = FromXML<TSWFActionConstantPool>(ElementXML(strings));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Pool, strings.Pool);
  // Only the first line break is written as a word; the later "\n" in "x\ny\nz" stays a raw
  // character.
  EXPECT_NE(ElementXML(strings).find("x#$Ay\nz"), std::string::npos);
  // A text holding "#$" gets no sp attribute, so reading it back cannot turn its "#$A" into a line
  // break.
  EXPECT_EQ(ElementXML(strings).find("sp=\"true\">#$A"), std::string::npos) << "a text with #$ is written whole";
}

TEST(ConstantPoolXML, HandWrittenElements) {
  // With sp the marks up to the first #$A become CR and LF, and the later "#$A" stays literal; an
  // empty Variable gives an empty string, and a child named Item without sp keeps "#$A" as
  // written.
  auto pool = FromXML<TSWFActionConstantPool>(
      "<ConstantPool><Variable sp=\"1\">a#$Db#$Ac#$A</Variable><Variable/><Item>#$A</Item></ConstantPool>");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->Pool, (std::vector<std::string>{"a\rb\nc#$A", "", "#$A"}));
}

// ---- Branches ----

TEST(BranchXML, LabelsAndStoredValues) {
  // A new action writes its stored value, which its element carries.
  TSWFActionWith with;
  // A new With holds no marker, so the stored Size 5 is what it writes and what its element
  // carries.
  with.Size = 5;
  EXPECT_EQ(ActionBytes(with), Hex("94 02 00 05 00"));
  EXPECT_EQ(ElementXML(with), "<With Label=\"\" Size=\"5\"/>");
  EXPECT_EQ(with.MarkerRefAt(0)->Get(), nullptr) << "writing XML creates no marker";
  auto back = FromXML<TSWFActionWith>(ElementXML(with));
  ASSERT_NE(back, nullptr);
  // Reading Size from XML sets RawSize, so the stored value is written back instead of one
  // computed from a marker.
  EXPECT_TRUE(back->RawSize);
  EXPECT_EQ(ActionBytes(*back), Hex("94 02 00 05 00"));
  // A jump into the middle of an action keeps its offset through XML.
  TSWFActionList list;
  // The jump's offset 2 lands inside the six-byte Push that follows, so no marker can be placed
  // and the label reports the offset while BranchOffset keeps it.
  ASSERT_TRUE(ReadBytes(Hex("99 02 00 02 00 96 03 00 00 41 00 00"), list));
  EXPECT_EQ(ElementXML(list[0]), "<Jump Label=\"Error Size offset: 2\" BranchOffset=\"2\"/>");
  // A jump read from XML with a label uses its marker.
  auto jump = FromXML<TSWFActionJump>("<Jump Label=\"a\"/>");
  ASSERT_NE(jump, nullptr);
  EXPECT_FALSE(jump->RawOffset);
  EXPECT_EQ(jump->GetMarker().Label, "a");
  EXPECT_TRUE(jump->GetMarker().Active);
  EXPECT_FALSE(jump->WritesStoredValues());
}

TEST(BranchXML, TryCatchInRegisterOrByName) {
  // Flag byte 05 with zero-sized blocks and register 07 reads as a catch held in register 7.
  auto inRegister = ReadOne<TSWFActionTry>("8F 08 00 05 00 00 00 00 00 00 07 00");
  ASSERT_NE(inRegister, nullptr);
  // Empty blocks: their markers stand in no list, and their labels are empty.
  EXPECT_EQ(ElementXML(*inRegister), "<Try Catch=\"7\" TryLabel=\"\" CatchLabel=\"\"/>");
  // Flag byte 01, differing from 05 by bit value 4, gives a catch by name, here the 0-terminated
  // "7".
  auto byName = ReadOne<TSWFActionTry>("8F 09 00 01 00 00 00 00 00 00 37 00 00");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(ElementXML(*byName), "<Try Catch=\"7\" CatchInRegister=\"false\" TryLabel=\"\" CatchLabel=\"\"/>");
  // A numeric Catch without CatchInRegister is taken as a register; with no CatchLabel, HasCatch
  // stays false.
  auto handWritten = FromXML<TSWFActionTry>("<Try Catch=\"7\" TryLabel=\"t\"/>");
  ASSERT_NE(handWritten, nullptr);
  EXPECT_TRUE(handWritten->CatchInRegister);
  EXPECT_EQ(handWritten->CatchRegister, 7);
  EXPECT_FALSE(handWritten->HasCatch);
  // A non-numeric Catch is a name, and a FinallyLabel sets HasFinally.
  auto named = FromXML<TSWFActionTry>("<Try Catch=\"e\" TryLabel=\"t\" FinallyLabel=\"f\"/>");
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->CatchInRegister);
  EXPECT_EQ(named->CatchName, "e");
  EXPECT_TRUE(named->HasFinally);
  EXPECT_EQ(named->GetFinallyMarker().Label, "f");
}

TEST(BranchXML, DefineFunction2Flags) {
  TSWFActionDefineFunction2 none;
  none.Name = "f";
  // A function with no flags set writes no flag attributes.
  EXPECT_EQ(ElementXML(none), "<DefineFunction2 Name=\"f\" RegisterCount=\"0\" Label=\"\"/>");
  // Flag attributes accept both "true" and "1"; Variable and Param children both become parameters
  // with their Register values.
  auto read = FromXML<TSWFActionDefineFunction2>(
      "<DefineFunction2 Name=\"f\" RegisterCount=\"3\" Label=\"a\" PreloadGlobal=\"true\" SuppressThis=\"1\">"
      "<Variable Register=\"1\">x</Variable><Param Register=\"0\">y</Param></DefineFunction2>");
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->PreloadThis);
  EXPECT_TRUE(read->PreloadGlobal);
  EXPECT_TRUE(read->SuppressThis);
  EXPECT_EQ(read->Params, (std::vector<TFunctionParam>{{1, "x"}, {0, "y"}}));
  EXPECT_EQ(read->GetParamRegister(0), 1);
  read->SetParamRegister(1, 4);
  EXPECT_EQ(read->Params[1].Register, 4);
  // With two parameters, index 2 is out of the list.
  EXPECT_THROW(read->GetParamRegister(2), platform::EListError);
}

// ---- Assign, strings and ranges ----

TEST(ActionAssign, CopiesFieldsAndRefusesAnotherClass) {
  // Flag byte FF sets every flag bit, so the scene bias 05 00 is present and copied.
  auto source = ReadOne<TSWFActionGotoFrame2>("9F 03 00 FF 05 00 00");
  ASSERT_NE(source, nullptr);
  TSWFActionGotoFrame2 copy;
  copy.Assign(*source);
  // The copy writes the whole flag byte FF back, not only the named flags.
  EXPECT_EQ(ActionBytes(copy), Hex("9F 03 00 FF 05 00"));
  TSWFActionGotoFrame2 noBias;
  noBias.SceneBias = 9;
  TSWFActionGotoFrame2 target;
  target.SceneBias = 4;
  // noBias has its bias flag unset, so its SceneBias of 9 is not copied and the target keeps 4.
  target.Assign(noBias);
  EXPECT_EQ(target.SceneBias, 4) << "SceneBias is copied only with its flag";
  TSWFActionJump jump;
  TSWFActionIf branch;
  // Assign requires the same class: Jump and If refuse each other, and so do two classes without
  // data.
  EXPECT_THROW(jump.Assign(branch), platform::EConvertError);
  EXPECT_THROW(branch.Assign(jump), platform::EConvertError);
  TSWFActionStop stop;
  EXPECT_THROW(stop.Assign(TSWFActionPlay()), platform::EConvertError);
  TSWFActionDefineFunction function;
  function.Params = {"a"};
  TSWFActionDefineFunction appended;
  appended.Params = {"z"};
  // Params are appended to the target's list, not replaced, so "z" stays first.
  appended.Assign(function);
  EXPECT_EQ(appended.Params, (std::vector<std::string>{"z", "a"}));
}

// Assign into an action that already holds values: every value is the source's, parameter lists
// are appended to, and the markers and the state of a write stay the target's.
TEST(ActionAssign, ReplacesValuesAppendsListsAndKeepsMarkers) {
  // Payload: name "f" (66 00), 0 params, 5 registers, flags FF FF, code size 0, then the end code.
  auto function = ReadOne<TSWFActionDefineFunction2>("8E 09 00 66 00 00 00 05 FF FF 00 00 00");
  ASSERT_NE(function, nullptr);
  TSWFActionDefineFunction2 functionTarget;
  functionTarget.Params = {{2, "z"}};
  functionTarget.RegisterCount = 9;
  functionTarget.Assign(*function);
  // After Assign the target keeps its param {2, "z"} (count 01 00, register 02, "z") but takes the
  // source's 5 registers; length 0x0C = 2 + 2 + 1 + 2 + 3 + 2.
  EXPECT_EQ(ActionBytes(functionTarget), Hex("8E 0C 00 66 00 01 00 05 FF FF 02 7A 00 00 00"));

  // Flags F8 and a catch by the name "7", with zero-sized blocks.
  auto tryAction = ReadOne<TSWFActionTry>("8F 09 00 F8 00 00 00 00 00 00 37 00 00");
  ASSERT_NE(tryAction, nullptr);
  TSWFActionTry tryTarget;
  tryTarget.HasCatch = true;
  tryTarget.CatchInRegister = true;
  tryTarget.TrySize = 5;
  TSWFOffsetMarker& tryMarker = tryTarget.GetTryMarker();
  tryMarker.Label = "mine";
  tryTarget.Assign(*tryAction);
  // The source's flags and zero sizes replace the target's HasCatch, CatchInRegister and TrySize
  // of 5.
  EXPECT_EQ(ActionBytes(tryTarget), Hex("8F 09 00 F8 00 00 00 00 00 00 37 00"));
  // The target's marker object and its label survive Assign.
  EXPECT_EQ(&tryTarget.GetTryMarker(), &tryMarker);
  EXPECT_EQ(tryMarker.Label, "mine");

  TSWFOffsetMarker marker;
  marker.Placed = true;
  marker.Backward = false;
  marker.Active = false;
  marker.Label = "end";
  // FieldSize is copied; FieldPosition belongs to a write in progress and stays the target's 0.
  marker.FieldSize = 4;
  marker.FieldPosition = 7;
  TSWFOffsetMarker markerTarget;
  markerTarget.Assign(marker);
  EXPECT_TRUE(markerTarget.Placed);
  EXPECT_FALSE(markerTarget.Backward);
  EXPECT_FALSE(markerTarget.Active);
  EXPECT_EQ(markerTarget.Label, "end");
  EXPECT_EQ(markerTarget.FieldSize, 4);
  EXPECT_EQ(markerTarget.FieldPosition, 0) << "the state of a write is not copied";
}

TEST(ActionWriteErrors, ValuesThatDoNotFitOrCannotBeReadBack) {
  TSWFActionGetURL2 method;
  // Method must fit in 0 to 3.
  method.Method = 4;
  EXPECT_THROW(ActionBytes(method), platform::ERangeError);
  TSWFActionTry reserved;
  // Reserved 32 does not fit the bits kept for it.
  reserved.Reserved = 32;
  EXPECT_THROW(ActionBytes(reserved), platform::ERangeError);
  TSWFActionConstantPool pool;
  // 65536 entries do not fit the 16-bit count.
  pool.Pool.assign(65536, "");
  EXPECT_THROW(ActionBytes(pool), platform::ERangeError);
  TSWFActionSetTarget target;
  target.TargetName = std::string("a\0b", 3);
  EXPECT_THROW(ActionBytes(target), platform::EConvertError);
  TSWFActionSetTarget longTarget;
  // 70000 characters exceed the 16-bit length field, and the error names the action and its
  // length.
  longTarget.TargetName.assign(70000, 'a');
  try {
    ActionBytes(longTarget);
    ADD_FAILURE() << "data of more than 65535 bytes was written";
  } catch (const platform::ERangeError& error) {
    EXPECT_NE(std::string(error.what()).find("SetTarget data length"), std::string::npos) << error.what();
  }
  TSWFActionStop stop;
  // Stop, below 0x80, has no length field, so extra bytes cannot be written.
  stop.ExtraBytes = {1};
  EXPECT_THROW(ActionBytes(stop), platform::ERangeError);
  // Extra bytes in XML on a class without data are refused when read.
  EXPECT_THROW(ActionFromXML("<Stop ExtraBytes=\"01\"/>"), platform::EConvertError);
}

// The classes whose data is a row of fields: Assign copies every field and the extra bytes, a
// shorter length than the fields need keeps the action as its bytes, and a string that cannot be
// written names its action and attribute.
TEST(FieldActions, AssignTruncationAndStringErrors) {
  const char* const rows[] = {
      "81 03 00 0A 01 FF",           // GotoFrame 266, one extra byte
      "83 05 00 75 00 74 00 EE",     // GetURL "u" "t", one extra byte
      "8A 04 00 05 01 02 EE",        // WaitForFrame 261, skip 2, one extra byte
      "8D 01 00 05",                 // WaitForFrame2
      "8B 03 00 61 62 00",           // SetTarget "ab"
      "8C 02 00 61 00",              // GoToLabel "a"
      "87 01 00 03",                 // StoreRegister 3
  };
  for (const char* hex : rows) {
    SCOPED_TRACE(hex);
    // The end code is appended so that ReadBytes reports a complete stream.
    const Bytes bytes = Concat({Hex(hex), Bytes{0}});
    TSWFActionList list;
    ASSERT_TRUE(ReadBytes(bytes, list));
    ASSERT_EQ(list.Count(), 1u);
    TSWFAction& read = list[0];
    // A full-length row must be read into its class, not kept as raw bytes.
    ASSERT_EQ(dynamic_cast<TSWFActionByteCode*>(&read), nullptr);
    std::unique_ptr<TSWFAction> copy = CreateActionObject(read.ActionCode);
    copy->Assign(read);
    EXPECT_EQ(ActionBytes(*copy), Hex(hex));
    EXPECT_EQ(ElementXML(*copy), ElementXML(read));
    // Assign from another class raises even after a successful copy.
    EXPECT_THROW(copy->Assign(TSWFActionPlay()), platform::EConvertError);
    // Every shorter length, down to the first field cut short, keeps the action as its bytes.
    const std::size_t fieldBytes = read.Length - read.ExtraBytes.size();
    for (std::size_t length = 0; length < fieldBytes; ++length) {
      SCOPED_TRACE("length " + std::to_string(length));
      // The header is the code, the length's low byte, and a zero high byte, since all these
      // lengths are under 256.
      Bytes cut = {bytes[0], static_cast<std::uint8_t>(length), 0};
      // The first `length` bytes of the original payload are copied after the header.
      cut.insert(cut.end(), bytes.begin() + 3, bytes.begin() + 3 + static_cast<std::ptrdiff_t>(length));
      TSWFActionList raw;
      ASSERT_TRUE(ReadBytes(Concat({cut, Bytes{0}}), raw));
      ASSERT_EQ(raw.Count(), 1u);
      const auto* kept = dynamic_cast<const TSWFActionByteCode*>(&raw[0]);
      ASSERT_NE(kept, nullptr);
      // The raw action keeps the whole cut action, header included.
      EXPECT_EQ(kept->Data(), cut);
    }
  }
  // Each failing field must raise a conversion error whose text starts with the action name and
  // field, e.g. "GetURL URL".
  const auto zeroInside = [](TSWFAction& action, const std::string& field) {
    SCOPED_TRACE(field);
    try {
      ActionBytes(action);
      ADD_FAILURE() << "written";
    } catch (const platform::EConvertError& error) {
      EXPECT_EQ(std::string(error.what()), field + ": a 0 byte cannot stand inside a 0-terminated string");
    }
  };
  const std::string zero("a\0b", 3);
  TSWFActionGetUrl url;
  url.URL = zero;
  zeroInside(url, "GetURL URL");
  // URL is cleared so the zero byte in Target is the one reported.
  url.URL.clear();
  url.Target = zero;
  zeroInside(url, "GetURL Target");
  TSWFActionSetTarget target;
  target.TargetName = zero;
  zeroInside(target, "SetTarget TargetName");
  TSWFActionGoToLabel label;
  label.Label = zero;
  zeroInside(label, "GoToLabel Label");
}

// ---- The raw-bytes action ----

TEST(ActionByteCode, HexTextsAndBytes) {
  TSWFActionByteCode raw;
  EXPECT_EQ(raw.DataToHex(), "");
  // Lower-case hex is accepted; DataToHex writes upper case.
  raw.HexToData("0aff");
  EXPECT_EQ(raw.Data(), Hex("0A FF"));
  EXPECT_EQ(raw.DataToHex(), "0AFF");
  // An odd final digit is dropped, so "123" gives the single byte 12.
  raw.HexToData("123");
  EXPECT_EQ(raw.Data(), Hex("12"));
  EXPECT_THROW(raw.HexToData("12zz"), platform::EConvertError);
  EXPECT_EQ(raw.Data(), Hex("12")) << "a failed conversion leaves the bytes";
  raw.HexToData("");
  EXPECT_EQ(raw.DataSize(), 0u);
  // SetSize fills new bytes with 0, which the write 00 99 shows.
  raw.SetSize(2);
  raw.SetByte(1, 0x99);
  EXPECT_EQ(raw.GetByte(1), 0x99);
  EXPECT_THROW(raw.GetByte(2), platform::EListError);
  EXPECT_THROW(raw.SetByte(2, 0), platform::EListError);
  EXPECT_EQ(ActionBytes(raw), Hex("00 99"));
  // Writing sets Length to the data size.
  EXPECT_EQ(raw.Length, 2);
  EXPECT_EQ(GetFullSize(raw), 2u);
  TSWFActionByteCode copy;
  copy.Assign(raw);
  EXPECT_EQ(copy.Data(), raw.Data());
  // The hex text becomes the written bytes exactly, header included.
  auto fromXML = FromXML<TSWFActionByteCode>("<ByteCode>C00200AABB</ByteCode>");
  ASSERT_NE(fromXML, nullptr);
  EXPECT_EQ(ActionBytes(*fromXML), Hex("C0 02 00 AA BB"));
}

}  // namespace
