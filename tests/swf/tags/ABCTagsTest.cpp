// DoABC: the round-trip rows (each body with the block parsed and kept as bytes), the external
// code files, the XML forms read from hand-written elements, malformed bodies, the decisions on
// version texts and flags, and the AS3 movies of the corpus.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/ABCTags.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

using namespace swf;
using swftest::Bytes;
using swftest::TagBytes;
using swftest::TagFromXML;
using swftest::TagThroughXML;
using swftest::TTagCase;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// Flags 1 (lazy), an empty name, ABC 46.16.
const std::string Head = "01 00 00 00 00 10 00 2E 00 ";
const std::string EmptyPool = "00 00 00 00 00 00 00 ";
const std::string EmptyTables = "00 00 00 00 00";

// A block of 46.16 with an empty name: the seven pool tables, then methods, metadata, classes,
// scripts and bodies.
Bytes Block(const std::string& pool, const std::string& tables) { return Hex(Head + pool + " " + tables); }

const Bytes EmptyBlock = Hex(Head + EmptyPool + EmptyTables);

// A block written otherwise than the model's writer would (numbers of the EncodedU32s, from 0):
// the ints -1 with bits above bit 31 in its fifth byte (1) and 0 in five bytes (2), the empty
// uint table's count 1 in two bytes (3), a string's length in two bytes (6), a QName whose
// namespace takes two bytes (10) and whose name 1 takes five, the fifth with its bit 0x80 (11),
// the class count in two bytes (17), and a body whose MaxStack (21) and code length (25) take
// two bytes each.
const std::string LongFormsPool =
    "03 FF FF FF FF 1F 80 80 80 80 00 81 00 00 02 81 00 41 00 00 02 07 80 00 81 80 80 80 80";
const std::string LongFormsTables = "01 00 00 00 00 00 80 00 00 01 00 81 00 01 00 01 83 00 D0 30 47 00 00";
const Bytes LongForms = Block(LongFormsPool, LongFormsTables);
const std::string LongFormsText =
    "1:FFFFFFFF1F 2:8080808000 3:8100 6:8100 10:8000 11:8180808080 17:8000 21:8100 25:8300";
const Bytes NamedBlock = Hex("01 00 00 00 61 00 10 00 2E 00 " + EmptyPool + EmptyTables);

const Bytes BodyA = Hex(
    "01 00 00 00 66 72 61 6D 65 31 00 10 00 2E 00 02 FF FF FF FF 0F 02 FF FF FF FF 0F 02 00 00 00 00 00 00 F8 3F "
    "04 00 04 4D 61 69 6E 03 61 00 62 02 16 01 02 01 01 03 07 01 02 09 02 01 01 00 00 00 00 00 00 01 00 00 01 00 "
    "01 01 00 01 03 D0 30 47 00 00");

const Bytes BodyB = Hex(
    "01 00 00 00 00 10 00 2E 00 00 00 00 07 00 01 41 01 78 04 4D 65 74 61 01 6B 01 76 02 16 01 00 03 07 01 02 07 "
    "01 03 04 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 03 88 01 00 0C 03 01 04 01 05 06 01 01 00 01 00 00 01 "
    "02 41 01 03 01 00 01 00 01 02 01 01 04 01 00 04 00 01 01 00 01 03 D0 30 47 00 00 01 01 01 00 01 01 47 00 00 "
    "02 01 01 00 01 03 D0 30 47 00 00 03 01 01 00 01 03 D0 30 47 01 00 02 02 00 00 00");

using Attrs = std::vector<std::pair<std::string, std::string>>;
const Attrs Lazy4616 = {{"Version", "46.0.16.0"}, {"LazyInitializeFlag", "true"}};

// The rows with the block parsed; each also runs with the block kept as bytes.
const TTagCase ParsedRows[] = {
    {"EmptyBlock", tagDoABC, 10, EmptyBlock, {{"Name", ""}, {"Version", "46.0.16.0"}, {"LazyInitializeFlag", "true"}}},
    {"OneByteName", tagDoABC, 10, NamedBlock, {{"Name", "a"}, {"Version", "46.0.16.0"}}},
    // A name of bytes that are no UTF-8, "%" and a line feed.
    {"NameOfAnyBytes", tagDoABC, 10, Hex("01 00 00 00 FF 25 0A 41 00 10 00 2E 00 " + EmptyPool + EmptyTables),
     {{"Version", "46.0.16.0"}}},
    {"BodyA", tagDoABC, 10, BodyA, {{"Name", "frame1"}, {"Version", "46.0.16.0"}}},
    {"BodyB", tagDoABC, 10, BodyB, Lazy4616},
    // Flags other than bit 0 are kept as read.
    {"ReservedFlagBitsKept", tagDoABC, 10, Hex("08 00 00 80 00 10 00 2E 00 " + EmptyPool + EmptyTables),
     {{"LazyInitializeFlag", "false"}, {"Reserved", "2147483656"}}},
    // A version other than 46.16: minor 0x0110, major 0x2F.
    {"OtherVersion", tagDoABC, 10, Hex("01 00 00 00 00 10 01 2F 00 " + EmptyPool + EmptyTables),
     {{"Version", "47.1.16.0"}}},
    // Ints 0, 127, -1 (five bytes), 0x80000000; uints 0xFFFFFFFF, 128.
    {"PoolIntegers", tagDoABC, 10,
     Block("05 00 7F FF FF FF FF 0F 80 80 80 80 08 03 FF FF FF FF 0F 80 01 00 00 00 00 00", EmptyTables), Lazy4616},
    // The default NaN, a NaN with a payload, infinity, -0, 0.1 and the smallest subnormal.
    {"PoolDoublesBitForBit", tagDoABC, 10,
     Block("00 00 08 00 00 00 00 00 00 F8 FF 01 00 00 00 00 00 F8 7F 00 00 00 00 00 00 F0 7F "
           "00 00 00 00 00 00 F0 FF 00 00 00 00 00 00 00 80 9A 99 99 99 99 99 B9 3F 01 00 00 00 00 00 00 00 "
           "00 00 00 00",
           EmptyTables),
     Lazy4616},
    // "", "a" NUL "b", "%" LF 01 " ", bytes that are no UTF-8, " ", TAB.
    {"PoolStringsKeepTheirBytes", tagDoABC, 10,
     Block("00 00 00 07 00 03 61 00 62 04 25 0A 01 20 02 FF C3 01 20 01 09 00 00 00", EmptyTables), Lazy4616},
    // Namespaces of any kind byte; an empty namespace set and one of two.
    {"PoolNamespacesAndSets", tagDoABC, 10, Block("00 00 00 00 03 16 01 FF 00 03 00 02 01 02 00", EmptyTables),
     Lazy4616},
    // Every multiname kind, each with its own data.
    {"PoolEveryMultinameKind", tagDoABC, 10,
     Block("00 00 00 00 00 00 0C 07 01 02 0D 01 02 09 02 01 0E 02 01 0F 03 10 03 11 12 1B 01 1C 01 1D 01 02 01 02",
           EmptyTables),
     Lazy4616},
    {"PoolTypeName", tagDoABC, 10, Block("00 00 00 00 00 00 03 07 01 02 1D 01 01 01", EmptyTables), Lazy4616},
    // Indexes of 2^31 and more stand in XML as negative numbers.
    {"PoolLargeIndexes", tagDoABC, 10, Block("00 00 00 00 00 00 02 07 FF FF FF FF 0F 80 80 80 80 08", EmptyTables),
     Lazy4616},
    {"MethodFlags47", tagDoABC, 10, Block(EmptyPool, "01 00 00 00 47 00 00 00 00"), Lazy4616},
    // The flag bits 0x10 and 0x20 kept as read: alone, with parameter names, with options.
    {"MethodFlags10", tagDoABC, 10, Block(EmptyPool, "01 00 00 00 10 00 00 00 00"), Lazy4616},
    {"MethodFlagsA0", tagDoABC, 10, Block(EmptyPool, "01 00 00 00 A0 00 00 00 00"), Lazy4616},
    {"MethodFlagsReservedWithOthers", tagDoABC, 10,
     Block(EmptyPool, "02 01 00 01 00 B7 02 00 03 00 38 01 02 03 00 00 00 00"), Lazy4616},
    // Instance flag bits 0x10 to 0x80 and the trait kind's bit 0x80, kept as read.
    {"InstanceFlagsReserved", tagDoABC, 10, Block(EmptyPool, "00 00 01 01 00 F9 02 00 00 00 00 00 00 00"), Lazy4616},
    {"TraitKindBit80", tagDoABC, 10, Block(EmptyPool, "00 00 00 01 00 02 01 81 00 00 01 F0 00 00 00 01 00 00"),
     Lazy4616},
    // Empty tables counted 1 (the count includes the implicit entry 0), as other tools write them:
    // one table, the last one, all seven, and some beside tables with entries.
    {"IntTableCountOne", tagDoABC, 10, Block("01 00 00 00 00 00 00", EmptyTables), Lazy4616},
    {"MultinameTableCountOne", tagDoABC, 10, Block("00 00 00 00 00 00 01", EmptyTables), Lazy4616},
    {"EveryTableCountOne", tagDoABC, 10, Block("01 01 01 01 01 01 01", EmptyTables), Lazy4616},
    {"SomeTablesCountOne", tagDoABC, 10, Block("02 05 01 00 02 01 41 01 00 02 07 00 01", EmptyTables), Lazy4616},
    // EncodedU32 numbers longer than they need, or with bits above bit 31 in their fifth byte.
    {"IndexInTwoBytes", tagDoABC, 10, Block(EmptyPool, "01 00 80 00 00 00 00 00 00 00"), Lazy4616},
    {"CountInTwoBytes", tagDoABC, 10, Block(EmptyPool, "80 00 00 00 00 00"), Lazy4616},
    {"StringLengthInTwoBytes", tagDoABC, 10, Block("00 00 00 02 81 00 41 00 00 00", EmptyTables), Lazy4616},
    {"IntWithBitsAboveBit31", tagDoABC, 10, Block("02 FF FF FF FF 1F 00 00 00 00 00 00", EmptyTables), Lazy4616},
    {"LongFormsEverywhere", tagDoABC, 10, LongForms, Lazy4616},
    // Two parameters with names and two options; options without parameters' names; names flag
    // without parameters; options flag without options.
    {"MethodOptionsAndParamNames", tagDoABC, 10,
     Block(EmptyPool, "04 02 01 01 02 03 88 02 01 03 02 0C 04 05 00 00 00 08 00 00 00 00 80 01 02 03 00 09 01 05 00 "
                      "00 00 00 00"),
     Lazy4616},
    {"Metadata", tagDoABC, 10, Block(EmptyPool, "00 02 01 02 02 03 04 05 06 00 00 00 00"), Lazy4616},
    // Two instances (one with every flag, protected namespace 0 and two interfaces; one with a
    // slot trait of value index 0, so without value kind) and their classes (one with a const).
    {"InstancesAndClasses", tagDoABC, 10,
     Block(EmptyPool, "00 00 02 01 00 0F 00 02 01 02 00 00 02 01 00 00 01 01 01 00 01 00 00 "
                      "02 00 03 01 02 06 00 01 03 01 00 00"),
     Lazy4616},
    // A script with a trait of every kind: attribute bits, metadata lists (one empty).
    {"ScriptTraitsOfEveryKind", tagDoABC, 10,
     Block(EmptyPool, "00 00 00 01 00 07 01 00 01 00 02 03 02 31 01 02 03 42 02 03 02 00 01 04 43 03 04 00 "
                      "05 04 01 00 06 05 00 01 07 06 00 00 00 00"),
     Lazy4616},
    // A body with code, an exception handler and a trait; one without code.
    {"MethodBodies", tagDoABC, 10,
     Block(EmptyPool, "00 00 00 00 02 00 01 01 00 01 03 D0 30 47 01 00 02 02 01 00 01 01 00 01 00 00 "
                      "01 00 00 00 00 00 00 00"),
     Lazy4616},
    // Long enough for the long tag header: a name of 60 bytes.
    {"LongHeader", tagDoABC, 10,
     Hex("01 00 00 00 " + [] {
       std::string s;
       for (int i = 0; i < 60; ++i) s += "41 ";
       return s;
     }() + "00 10 00 2E 00 " + EmptyPool + EmptyTables),
     Lazy4616},
};

std::vector<TTagCase> AllRows() {
  std::vector<TTagCase> rows;
  for (const TTagCase& row : ParsedRows) {
    rows.push_back(row);
    TTagCase raw = row;
    raw.Name += "_Raw";
    raw.ParseActions = false;
    rows.push_back(raw);
  }
  // A major version above 255 can only be held as bytes.
  rows.push_back({"MajorVersionAbove255_Raw", tagDoABC, 10,
                  Hex("01 00 00 00 00 10 00 2E 01 " + EmptyPool + EmptyTables), Lazy4616, false});
  return rows;
}

const std::vector<TTagCase> ABCTagRows = AllRows();

}  // namespace

QUILLON_TAG_HARNESS(ABCTags, ABCTagRows);

namespace {

// A DoABC tag of the body, with the header its code takes.
Bytes DoABCTag(const Bytes& body) { return swftest::TagWithRuleHeader(tagDoABC, body); }

// A movie of version 10 holding the tag and an End, read with or without parsing.
std::unique_ptr<TSWFStreamReader> ReadInMovie(const Bytes& body, bool parse) {
  return testsupport::ReadMovie(swftest::MovieOfTags(DoABCTag(body), 10), parse);
}

TSWFDoABC& DoABCOf(TSWFStreamReader& reader) {
  auto* tag = dynamic_cast<TSWFDoABC*>(reader.TagList.at(0)->TagObject());
  if (tag == nullptr) throw std::runtime_error("the tag is no DoABC");
  return *tag;
}

std::unique_ptr<TSWFDoABC> ReadParsed(const Bytes& body) {
  auto tag = std::make_unique<TSWFDoABC>();
  tag->ParseABC = true;
  tag->BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine view(body.data(), body.size());
  tag->ReadData(view);
  return tag;
}

const std::string XMLHead = "<DoABC Name=\"\" LazyInitializeFlag=\"true\" Version=\"46.0.16.0\"";

// ---- The two states ------------------------------------------------------------------------

TEST(DoABC, ParsingDecidesBetweenTheModelAndTheBytes) {
  for (const TTagCase& row : ParsedRows) {
    SCOPED_TRACE(row.Name);
    auto parsed = ReadInMovie(row.Body, true);
    EXPECT_FALSE(DoABCOf(*parsed).HasRawData);
    EXPECT_TRUE(DoABCOf(*parsed).RawData.empty());
    auto raw = ReadInMovie(row.Body, false);
    const TSWFDoABC& tag = DoABCOf(*raw);
    ASSERT_TRUE(tag.HasRawData);
    // The bytes run from the major version's high byte (after flags, name, terminator and three
    // version bytes) to the body's end.
    const std::size_t start = 4 + tag.Name.size() + 1 + 3;
    EXPECT_EQ(tag.RawData, Bytes(row.Body.begin() + static_cast<std::ptrdiff_t>(start), row.Body.end()));
    EXPECT_EQ(tag.RawSize(), static_cast<std::int32_t>(row.Body.size() - start));
  }
}

TEST(DoABC, EmptyBlockFieldsAndMinVersion) {
  const auto tag = ReadParsed(EmptyBlock);
  EXPECT_TRUE(tag->LazyInitializeFlag);
  EXPECT_EQ(tag->Name, "");
  EXPECT_EQ(tag->VersionLow, 0x1000);
  EXPECT_EQ(tag->VersionHigh, 0x2E00);
  EXPECT_EQ(tag->GetVersionText(), "46.0.16.0");
  EXPECT_EQ(tag->MinVersion(), 9);
  const auto named = ReadParsed(NamedBlock);
  EXPECT_EQ(named->Name, "a");
  EXPECT_EQ(TagBytes(*named), DoABCTag(NamedBlock));
}

TEST(DoABC, ModelOfBodyA) {
  const auto tag = ReadParsed(BodyA);
  EXPECT_EQ(tag->Name, "frame1");
  const TSWFAS3ConstantPool& pool = tag->ConstantPool;
  ASSERT_EQ(pool.IntCount(), 1u);
  EXPECT_EQ(pool.Int(0), -1);
  ASSERT_EQ(pool.UIntCount(), 1u);
  EXPECT_EQ(pool.UInt(0), 0xFFFFFFFFu);
  ASSERT_EQ(pool.DoubleCount(), 1u);
  EXPECT_EQ(pool.Double(0), 1.5);
  ASSERT_EQ(pool.StringsCount(), 3u);
  EXPECT_EQ(pool.Strings(1), "Main");
  EXPECT_EQ(pool.Strings(2), std::string("a\0b", 3));
  EXPECT_EQ(pool.NameSpace(0).Kind, 0x16);
  EXPECT_EQ(pool.NameSpaceSET(0).Values().size(), 1u);
  ASSERT_EQ(pool.MultinameCount(), 2u);
  const auto& qname = dynamic_cast<const TSWFmnQName&>(pool.Multiname(0));
  EXPECT_EQ(qname.NameSpace, 1);
  EXPECT_EQ(qname.Name, 2);
  const auto& multiname = dynamic_cast<const TSWFmnMultiname&>(pool.Multiname(1));
  EXPECT_EQ(multiname.Name, 2);
  EXPECT_EQ(multiname.NameSpaceSET, 1);
  EXPECT_EQ(tag->Methods.Methods.size(), 1u);
  EXPECT_EQ(tag->Scripts.Count(), 1u);
  ASSERT_EQ(tag->MethodBodies.Count(), 1u);
  EXPECT_EQ(tag->MethodBodies.Item(0).GetCodeText(), "D03047");
  EXPECT_THROW(pool.Strings(3), platform::EListError);
}

TEST(DoABC, TypeNameIsItsOwnMultiname) {
  const auto tag = ReadParsed(Block("00 00 00 00 00 00 03 07 01 02 1D 01 01 01", EmptyTables));
  ASSERT_EQ(tag->ConstantPool.MultinameCount(), 2u);
  const auto* typeName = dynamic_cast<const TSWFmnTypeName*>(&tag->ConstantPool.Multiname(1));
  ASSERT_NE(typeName, nullptr);
  EXPECT_EQ(typeName->Kind, mnTypeName);
  EXPECT_EQ(typeName->QName, 1);
  EXPECT_EQ(std::vector<std::int32_t>(typeName->Params.Values().begin(), typeName->Params.Values().end()),
            (std::vector<std::int32_t>{1}));
  TXMLReadWriteSettings settings;
  IXMLNode element;
  TagThroughXML(*tag, settings, 10, &element);
  const IXMLNode xml = element.ChildNodes().FindNode("ConstantPool").ChildNodes().Item(1);
  EXPECT_EQ(xml.XML(), "<Multiname Kind=\"29\" QName=\"1\"><Item>1</Item></Multiname>");
}

TEST(DoABC, PoolStringsOfAnyLengthAndContent) {
  TSWFDoABC tag;
  tag.SetVersionText("46.0.16.0");
  std::string longText(70000, 'x');
  longText[0] = 'A';
  longText.back() = 'Z';
  tag.ConstantPool.SetStrings(-1, longText);
  tag.ConstantPool.SetStrings(-1, std::string("a\0b", 3));
  const Bytes written = TagBytes(tag);
  const Bytes body(written.begin() + 6, written.end());
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse ? "parsed" : "raw");
    auto reader = ReadInMovie(body, parse);
    TSWFDoABC& back = DoABCOf(*reader);
    if (parse) {
      ASSERT_EQ(back.ConstantPool.StringsCount(), 2u);
      EXPECT_EQ(back.ConstantPool.Strings(0), longText);
      EXPECT_EQ(back.ConstantPool.Strings(1), std::string("a\0b", 3));
    }
    EXPECT_EQ(TagBytes(back), written);
    TXMLReadWriteSettings settings;
    EXPECT_EQ(TagBytes(*TagThroughXML(back, settings)), written);
  }
}

TEST(DoABC, MethodFlags) {
  const auto tag = ReadParsed(Block(EmptyPool, "01 00 00 00 47 00 00 00 00"));
  const TSWFAS3Method& method = tag->Methods.Method(0);
  EXPECT_TRUE(method.NeedArguments);
  EXPECT_TRUE(method.NeedActivation);
  EXPECT_TRUE(method.NeedRest);
  EXPECT_TRUE(method.SetDxns);
  EXPECT_FALSE(method.HasOptional);
  EXPECT_FALSE(method.HasParamNames);
  EXPECT_EQ(method.FlagsByte(), 0x47);
  EXPECT_EQ(TagBytes(*tag), DoABCTag(Block(EmptyPool, "01 00 00 00 47 00 00 00 00")));
  // The bits 0x10 and 0x20 give the method no field: the block reads as its class, the bits are
  // kept as read and go through XML as "Reserved"; cleared, or in a method made new, they
  // are 0.
  auto reader = ReadInMovie(Block(EmptyPool, "01 00 00 00 B7 00 00 00 00"), true);
  TSWFDoABC& with30 = DoABCOf(*reader);
  TSWFAS3Method& kept = with30.Methods.Methods.at(0);
  EXPECT_EQ(kept.Reserved, 0x30);
  EXPECT_TRUE(kept.HasParamNames);
  EXPECT_EQ(kept.FlagsByte(), 0xB7);
  TXMLReadWriteSettings settings;
  IXMLNode element;
  TagThroughXML(with30, settings, 10, &element);
  EXPECT_EQ(element.ChildNodes().FindNode("Methods").ChildNodes().Item(0).Attribute("Reserved"), "48");
  std::string xml = element.XML();
  const std::size_t at = xml.find(" Reserved=\"48\"");
  ASSERT_NE(at, std::string::npos) << xml;
  xml.replace(at, 10, " ReservedFlags=");
  EXPECT_EQ(TagBytes(*TagFromXML<TSWFDoABC>(xml)), TagBytes(with30));
  EXPECT_EQ(TagFromXML<TSWFDoABC>(XMLHead + " ReservedFlags=\"8\"/>")->Reserved, 8u);
  kept.Reserved = 0;
  EXPECT_EQ(TagBytes(with30), DoABCTag(Block(EmptyPool, "01 00 00 00 87 00 00 00 00")));
  EXPECT_EQ(TSWFAS3Method().FlagsByte(), 0);
}

// ---- Encoding choices other tools made ------------------------------------------------------

TEST(DoABC, CanonicalBlocksCarryNoKeptChoices) {
  for (const Bytes* body : {&EmptyBlock, &BodyA, &BodyB}) {
    auto reader = ReadInMovie(*body, true);
    TSWFDoABC& tag = DoABCOf(*reader);
    EXPECT_TRUE(tag.EncodedForms.empty());
    EXPECT_EQ(tag.ConstantPool.EmptyCountOne, 0);
    TXMLReadWriteSettings settings;
    IXMLNode element;
    TagThroughXML(tag, settings, 10, &element);
    const std::string xml = element.XML();
    for (const char* name : {"EncodedU32Forms", "Reserved"})
      EXPECT_EQ(xml.find(name), std::string::npos) << name << " in " << xml;
    EXPECT_EQ(xml.find("<ConstantPool "), std::string::npos) << xml;
  }
}

TEST(DoABC, EmptyTablesKeepTheirCountOneWhileEmpty) {
  auto reader = ReadInMovie(Block("01 01 01 01 01 01 01", EmptyTables), true);
  TSWFDoABC& tag = DoABCOf(*reader);
  EXPECT_EQ(tag.ConstantPool.EmptyCountOne, 0x7F);
  EXPECT_EQ(tag.ConstantPool.IntCount(), 0u);
  TXMLReadWriteSettings settings;
  IXMLNode element;
  TagThroughXML(tag, settings, 10, &element);
  const IXMLNode pool = element.ChildNodes().FindNode("ConstantPool");
  for (const char* name : {"IntCount", "UIntCount", "DoubleCount", "StringsCount", "NameSpaceCount",
                           "NameSpaceSETCount", "MultinameCount"})
    EXPECT_EQ(pool.Attribute(name), "1") << name;
  // A table that gains an entry gets the count the entries give, and no attribute; the others
  // keep theirs.
  tag.ConstantPool.SetInt(-1, 5);
  tag.ConstantPool.SetStrings(-1, "A");
  const Bytes changed = DoABCTag(Block("02 05 01 01 02 01 41 01 01 01", EmptyTables));
  EXPECT_EQ(TagBytes(tag), changed);
  const auto back = TagThroughXML(tag, settings, 10, &element);
  EXPECT_FALSE(element.ChildNodes().FindNode("ConstantPool").HasAttribute("IntCount"));
  EXPECT_EQ(TagBytes(*back), changed);
  // A pool made new writes 0 for every empty table.
  TSWFDoABC fresh;
  fresh.Assign(tag);
  fresh.ConstantPool = TSWFAS3ConstantPool();
  EXPECT_EQ(TagBytes(fresh), DoABCTag(EmptyBlock));
}

TEST(DoABC, LongFormsAreKeptWhileTheirValuesStay) {
  auto reader = ReadInMovie(LongForms, true);
  TSWFDoABC& tag = DoABCOf(*reader);
  EXPECT_EQ(EncodedU32FormsToText(tag.EncodedForms), LongFormsText);
  EXPECT_EQ(tag.ConstantPool.Int(0), -1);
  EXPECT_EQ(tag.ConstantPool.Int(1), 0);
  EXPECT_EQ(tag.ConstantPool.EmptyCountOne, 1 << cptUInt);
  TXMLReadWriteSettings settings;
  IXMLNode element;
  TagThroughXML(tag, settings, 10, &element);
  EXPECT_EQ(element.Attribute("EncodedU32Forms"), LongFormsText);
  // A value set again to what it was keeps its form; values changed get the shortest one: the
  // int 0 (ordinal 2), the string's length (6) and MaxStack (21).
  tag.ConstantPool.SetInt(0, -1);
  tag.ConstantPool.SetInt(1, 5);
  tag.ConstantPool.SetStrings(0, "AB");
  tag.MethodBodies.Items.at(0).MaxStack = 2;
  const Bytes changed = DoABCTag(Block("03 FF FF FF FF 1F 05 81 00 00 02 02 41 42 00 00 02 07 80 00 81 80 80 80 80",
                                       "01 00 00 00 00 00 80 00 00 01 00 02 01 00 01 83 00 D0 30 47 00 00"));
  EXPECT_EQ(TagBytes(tag), changed);
  // XML carries only the forms that still fit, and gives the same bytes back.
  const auto back = TagThroughXML(tag, settings, 10, &element);
  EXPECT_EQ(element.Attribute("EncodedU32Forms"), "1:FFFFFFFF1F 3:8100 10:8000 11:8180808080 17:8000 25:8300");
  EXPECT_EQ(element.ChildNodes().FindNode("ConstantPool").Attribute("UIntCount"), "1");
  EXPECT_EQ(TagBytes(*back), changed);
  // A block made new from the same values is written in the shortest forms.
  TSWFDoABC fresh;
  fresh.Assign(tag);
  fresh.EncodedForms.clear();
  fresh.ConstantPool.EmptyCountOne = 0;
  EXPECT_EQ(TagBytes(fresh), DoABCTag(Block("03 FF FF FF FF 0F 05 00 00 02 02 41 42 00 00 02 07 00 01",
                                            "01 00 00 00 00 00 00 00 01 00 02 01 00 01 03 D0 30 47 00 00")));
}

TEST(DoABC, KeptChoicesReadFromHandWrittenElements) {
  TXMLReadWriteSettings settings;
  // Forms on the element holding the sections, and an empty table's count; a form whose value
  // the sections do not give (ordinal 0, the int count 1 written as 0) and the shortest form
  // of a number (8001 is 128) are not used.
  auto tag = TagFromXML<TSWFDoABC>(XMLHead +
                                       " EncodedU32Forms=\"0:8100 2:8001 4:818000\"><ConstantPool UIntCount=\"1\" "
                                       "IntCount=\"0\"><Strings>A</Strings></ConstantPool></DoABC>",
                                   settings);
  EXPECT_EQ(EncodedU32FormsToText(tag->EncodedForms), "0:8100 4:818000");
  EXPECT_EQ(tag->ConstantPool.EmptyCountOne, 1 << cptUInt);
  EXPECT_EQ(TagBytes(*tag), DoABCTag(Block("00 01 00 02 81 80 00 41 00 00 00", EmptyTables)));
}

TEST(DoABC, InstanceAndTraitFlagBitsWithoutFieldsAreKept) {
  auto reader = ReadInMovie(Block(EmptyPool, "00 00 01 01 00 F9 02 00 00 01 01 81 00 00 00 00 00 00"), true);
  TSWFDoABC& tag = DoABCOf(*reader);
  TSWFAS3InstanceItem& instance = tag.Instances.Items.at(0);
  TSWFAS3Trait& trait = instance.Traits.at(0);
  EXPECT_EQ(instance.Reserved, 0xF0);
  EXPECT_TRUE(instance.ClassSealed);
  EXPECT_TRUE(instance.ClassProtectedNs);
  EXPECT_EQ(trait.Reserved, 0x80);
  EXPECT_EQ(trait.TraitType, ttMethod);
  TXMLReadWriteSettings settings;
  IXMLNode element;
  TagThroughXML(tag, settings, 10, &element);
  const IXMLNode instanceNode = element.ChildNodes().FindNode("Instances").ChildNodes().Item(0);
  EXPECT_EQ(instanceNode.Attribute("Reserved"), "240");
  EXPECT_EQ(instanceNode.ChildNodes().FindNode("Trait").Attribute("Reserved"), "128");
  // XML written under the former name, "ReservedFlags", reads into the same bits.
  std::string xml = element.XML();
  EXPECT_EQ(swftest::RenameAttribute(xml, "Reserved", "ReservedFlags"), 2) << xml;
  EXPECT_EQ(xml.find(" Reserved=\""), std::string::npos);
  EXPECT_EQ(TagBytes(*TagFromXML<TSWFDoABC>(xml)), TagBytes(tag));
  instance.Reserved = 0;
  trait.Reserved = 0;
  EXPECT_EQ(TagBytes(tag), DoABCTag(Block(EmptyPool, "00 00 01 01 00 09 02 00 00 01 01 01 00 00 00 00 00 00")));
}

TEST(DoABC, SlotTraitWithoutValueIndexHasNoValueKind) {
  // A script whose slot trait has VIndex 0: no VKind byte follows, the body ends right there.
  const Bytes body = Block(EmptyPool, "00 00 00 01 00 01 01 00 01 00 00 00");
  const auto tag = ReadParsed(body);
  const TSWFAS3Trait& trait = tag->Scripts.Item(0).Trait(0);
  EXPECT_EQ(trait.TraitType, ttSlot);
  EXPECT_EQ(trait.VIndex, 0);
  EXPECT_EQ(trait.VKind, 0);
  EXPECT_EQ(TagBytes(*tag), DoABCTag(body));
  TXMLReadWriteSettings settings;
  IXMLNode element;
  TagThroughXML(*tag, settings, 10, &element);
  const IXMLNode xml = element.ChildNodes().FindNode("Scripts").ChildNodes().Item(0).ChildNodes().Item(0);
  EXPECT_EQ(xml.XML(), "<Trait ID=\"1\" SpecID=\"0\" Name=\"1\" TraitType=\"0\" VIndex=\"0\" VKind=\"0\"/>");
}

// ---- External files and the decisions of the XML form ------------------------------------

TEST(DoABC, ExternalFilesFollowWhatTheTagHolds) {
  for (const Bytes* body : {&EmptyBlock, &NamedBlock, &BodyA, &BodyB, &LongForms}) {
    for (const bool parse : {true, false}) {
      for (const std::uint8_t fileType : {CodeFileTypeXML, CodeFileTypeByteCode}) {
        SCOPED_TRACE(std::string(parse ? "parsed" : "raw") + (fileType == CodeFileTypeXML ? " AC" : " bytecode") +
                     " body of " + std::to_string(body->size()) + " bytes");
        testsupport::TempDir folder;
        TXMLReadWriteSettings settings;
        settings.SetXMLFileName(folder.File("movie.xml"));
        settings.StartWrite();
        settings.ExternalKinds.Include(dkActions);
        settings.CodeFileType = fileType;
        auto reader = ReadInMovie(*body, parse);
        IXMLNode element;
        const auto back = TagThroughXML(DoABCOf(*reader), settings, 10, &element);
        EXPECT_EQ(element.Attribute("File"), "actions0.dat");
        EXPECT_EQ(element.Attribute("FileType"), parse ? "AC" : "bytecode");
        EXPECT_FALSE(element.HasChildNodes());
        EXPECT_EQ(TagBytes(*back), DoABCTag(*body));
        EXPECT_EQ(dynamic_cast<const TSWFDoABC&>(*back).HasRawData, !parse);
        if (!parse) {
          EXPECT_EQ(testsupport::ReadFileBytes(folder.File("actions0.dat")), DoABCOf(*reader).RawData);
        }
      }
    }
  }
}

TEST(DoABC, RawTagGoesInlineAsHexWithTheDefaultSettings) {
  auto reader = ReadInMovie(BodyA, false);
  TXMLReadWriteSettings settings;
  IXMLNode element;
  const auto back = TagThroughXML(DoABCOf(*reader), settings, 10, &element);
  EXPECT_EQ(element.Text(), BytesToHex(DoABCOf(*reader).RawData));
  EXPECT_FALSE(element.HasAttribute("File"));
  EXPECT_EQ(TagBytes(*back), DoABCTag(BodyA));
}

TEST(DoABC, HandWrittenElements) {
  TXMLReadWriteSettings settings;
  // A single text child is the block's bytes.
  auto raw = TagFromXML<TSWFDoABC>(XMLHead + ">0102</DoABC>", settings);
  EXPECT_TRUE(raw->HasRawData);
  EXPECT_EQ(raw->RawData, (Bytes{1, 2}));
  // Section names are exact; entry names inside the pool are not.
  auto sections = TagFromXML<TSWFDoABC>(XMLHead +
                                            "><constantpool><Int>5</Int></constantpool><ConstantPool><int>7</int>"
                                            "<UINT>4294967295</UINT><Double>NAN</Double><Double>-INF</Double>"
                                            "<Strings><x/></Strings></ConstantPool><ConstantPool><Int>8</Int>"
                                            "</ConstantPool><Other/></DoABC>",
                                        settings);
  EXPECT_FALSE(sections->HasRawData);
  const TSWFAS3ConstantPool& pool = sections->ConstantPool;
  ASSERT_EQ(pool.IntCount(), 2u);
  EXPECT_EQ(pool.Int(0), 7);
  EXPECT_EQ(pool.Int(1), 8);
  EXPECT_EQ(pool.UInt(0), 0xFFFFFFFFu);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(pool.Double(0)), 0xFFF8000000000000ull);
  EXPECT_EQ(pool.Double(1), -INFINITY);
  EXPECT_EQ(pool.Strings(0), "");
  // An element without sections is an empty block.
  auto empty = TagFromXML<TSWFDoABC>(XMLHead + "/>", settings);
  EXPECT_FALSE(empty->HasRawData);
  EXPECT_EQ(TagBytes(*empty), DoABCTag(EmptyBlock));
}

TEST(DoABC, HandWrittenModelEntriesKeepTheirFlags) {
  TXMLReadWriteSettings settings;
  auto tag =
      TagFromXML<TSWFDoABC>(XMLHead +
                                "><Instances><Instance Name=\"1\" SuperName=\"0\" Iinit=\"0\" ProtectedNs=\"0\">"
                                "<List><Item>3</Item></List><Trait ID=\"0\" SpecID=\"0\" Name=\"1\" TraitType=\"1\">"
                                "<Metadata/></Trait><Trait ID=\"0\" SpecID=\"0\" Name=\"1\" TraitType=\"2\"><x/>"
                                "</Trait></Instance></Instances><Classes><Class Init=\"0\"/></Classes></DoABC>",
                            settings);
  const TSWFAS3InstanceItem& instance = tag->Instances.Item(0);
  // The attribute's presence is the flag: a protected namespace of index 0 keeps it.
  EXPECT_TRUE(instance.ClassProtectedNs);
  EXPECT_EQ(instance.ProtectedNs, 0);
  EXPECT_EQ(instance.Interfaces.Items(0), 3);
  // An empty "Metadata" child keeps the metadata bit; a trait without one has none.
  EXPECT_TRUE(instance.Trait(0).IsMetadata());
  EXPECT_FALSE(instance.Trait(1).IsMetadata());
  const Bytes written = TagBytes(*tag);
  EXPECT_EQ(TagBytes(*TagThroughXML(*tag, settings)), written);
}

TEST(DoABC, HandWrittenElementsThatAreRefused) {
  struct Case {
    const char* Name;
    std::string XML;
  };
  const Case cases[] = {
      {"no version", "<DoABC Name=\"\" LazyInitializeFlag=\"true\"/>"},
      {"more instances than classes", XMLHead + "><Instances><Instance Name=\"1\" SuperName=\"0\" Iinit=\"0\"/>"
                                                 "</Instances></DoABC>"},
      {"unknown multiname kind", XMLHead + "><ConstantPool><Multiname Kind=\"30\"/></ConstantPool></DoABC>"},
      {"multiname kind out of range", XMLHead + "><ConstantPool><Multiname Kind=\"300\"/></ConstantPool></DoABC>"},
      {"multiname without its index", XMLHead + "><ConstantPool><Multiname Kind=\"7\" Name=\"1\"/></ConstantPool>"
                                                 "</DoABC>"},
      {"some parameters named", XMLHead + "><Methods><Method Name=\"0\" ReturnType=\"0\" NeedArguments=\"false\" "
                                          "NeedActivation=\"false\" NeedRest=\"false\" SetDxns=\"false\"><Param "
                                          "Type=\"1\" Name=\"2\"/><Param Type=\"1\"/></Method></Methods></DoABC>"},
      {"trait type 7", XMLHead + "><Scripts><Script Init=\"0\"><Trait ID=\"0\" SpecID=\"0\" Name=\"0\" "
                                 "TraitType=\"7\"/></Script></Scripts></DoABC>"},
      {"code that is no hex", XMLHead + "><MethodBodies><MethodBody Method=\"0\" MaxStack=\"0\" LocalCount=\"0\" "
                                        "InitScopeDepth=\"0\" MaxScopeDepth=\"0\"><Code>0G</Code></MethodBody>"
                                        "</MethodBodies></DoABC>"},
      {"int out of range", XMLHead + "><ConstantPool><Int>2147483648</Int></ConstantPool></DoABC>"},
      {"name with a zero byte", "<DoABC Name=\"a&#xF700;b\" LazyInitializeFlag=\"true\" Version=\"46.0.16.0\"/>"},
      {"missing external file", XMLHead + " File=\"gone.dat\" FileType=\"AC\"/>"},
      {"empty table's count of 2", XMLHead + "><ConstantPool IntCount=\"2\"/></DoABC>"},
      {"forms without ordinals", XMLHead + " EncodedU32Forms=\"8100\"/>"},
      {"forms of ordinals that do not rise", XMLHead + " EncodedU32Forms=\"3:8100 3:8200\"/>"},
      {"form of one byte", XMLHead + " EncodedU32Forms=\"3:01\"/>"},
      {"form of six bytes", XMLHead + " EncodedU32Forms=\"3:808080808000\"/>"},
      {"form of two numbers", XMLHead + " EncodedU32Forms=\"3:0101\"/>"},
      {"form that does not end", XMLHead + " EncodedU32Forms=\"3:8080\"/>"},
      {"form that is no hex", XMLHead + " EncodedU32Forms=\"3:8G00\"/>"},
      {"instance flags below 0x10", XMLHead + "><Instances><Instance Name=\"1\" SuperName=\"0\" Iinit=\"0\" "
                                             "ReservedFlags=\"17\"/></Instances><Classes><Class Init=\"0\"/>"
                                             "</Classes></DoABC>"},
      {"trait flags other than 0x80", XMLHead + "><Scripts><Script Init=\"0\"><Trait ID=\"0\" SpecID=\"0\" "
                                                "Name=\"0\" TraitType=\"1\" ReservedFlags=\"64\"/></Script>"
                                                "</Scripts></DoABC>"},
      {"method flags other than 0x10 and 0x20",
       XMLHead + "><Methods><Method Name=\"0\" ReturnType=\"0\" NeedArguments=\"false\" NeedActivation=\"false\" "
                 "NeedRest=\"false\" SetDxns=\"false\" ReservedFlags=\"1\"/></Methods></DoABC>"},
      {"instance flags below 0x10 under the present name",
       XMLHead + "><Instances><Instance Name=\"1\" SuperName=\"0\" Iinit=\"0\" Reserved=\"17\"/></Instances>"
                 "<Classes><Class Init=\"0\"/></Classes></DoABC>"},
      {"DoABC flag bit 0 under the present name", XMLHead + " Reserved=\"1\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TXMLReadWriteSettings settings;
    testsupport::TempDir folder;
    settings.SetXMLFileName(folder.File("movie.xml"));
    EXPECT_THROW(TagFromXML<TSWFDoABC>(c.XML, settings), platform::Exception);
  }
}

TEST(DoABC, ExternalDocumentsAreTakenByTheirFileType) {
  testsupport::TempDir folder;
  TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder.File("movie.xml"));
  // "Bytecode" is no "bytecode": the file is read as a document.
  testsupport::WriteFileBytes(folder.File("code.dat"),
                              testsupport::ToBytes("<DoABC><ConstantPool><Int>3</Int></ConstantPool></DoABC>"));
  auto tag = TagFromXML<TSWFDoABC>(XMLHead + " File=\"code.dat\" FileType=\"Bytecode\"/>", settings);
  EXPECT_FALSE(tag->HasRawData);
  EXPECT_EQ(tag->ConstantPool.Int(0), 3);
  // A document of another element is refused.
  testsupport::WriteFileBytes(folder.File("other.dat"), testsupport::ToBytes("<DoAction/>"));
  EXPECT_THROW(TagFromXML<TSWFDoABC>(XMLHead + " File=\"other.dat\" FileType=\"AC\"/>", settings),
               platform::EConvertError);
}

// ---- Version texts -------------------------------------------------------------------------

TEST(DoABC, VersionTexts) {
  struct Case {
    const char* Text;
    std::uint16_t High;
    std::uint16_t Low;
  };
  const Case cases[] = {
      {"46.0.16.0", 0x2E00, 0x1000}, {"47.1.16.0", 0x2F01, 0x1000}, {"300.0.16.0", 0x2C00, 0x1000},
      {"46.0.16.5", 0x2E00, 0x1000}, {"46.0.16", 0x2E00, 0x1000},   {"1.2", 0x0102, 0x0000},
      {"a.b", 0x2E00, 0x1000},       {"", 0x2E00, 0x1000},          {"1.2.3.4.5", 0x2E00, 0x1000},
      {"46..16.0", 0x2E00, 0x1000},  {"46.0.16.x", 0x2E00, 0x1000}, {"0.0.0.0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TSWFDoABC tag;
    tag.VersionHigh = 0x1234;
    tag.VersionLow = 0x5678;
    tag.SetVersionText(c.Text);
    EXPECT_EQ(tag.VersionHigh, c.High);
    EXPECT_EQ(tag.VersionLow, c.Low);
  }
  for (const char* text : {"46.0.16.0", "47.1.16.0", "0.0.0.0", "255.255.255.0"}) {
    TSWFDoABC tag;
    tag.SetVersionText(text);
    EXPECT_EQ(tag.GetVersionText(), text);
  }
}

TEST(DoABC, TheNameKeepsItsTerminatorWhateverTheVersion) {
  TSWFDoABC tag;
  tag.Name = "a";
  tag.LazyInitializeFlag = true;
  tag.SetVersionText("46.0.16.5");
  EXPECT_EQ(TagBytes(tag), DoABCTag(NamedBlock));
  // A low byte set by hand does not replace the terminator either.
  tag.VersionLow = 0x10FF;
  EXPECT_EQ(TagBytes(tag), DoABCTag(NamedBlock));
  tag.Name = std::string("a\0b", 3);
  EXPECT_THROW(TagBytes(tag), platform::EConvertError);
}

// ---- Assign ----------------------------------------------------------------------------------

TEST(DoABC, AssignCopiesEverythingDeeply) {
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse ? "parsed" : "raw");
    auto reader = ReadInMovie(BodyB, parse);
    TSWFDoABC& source = DoABCOf(*reader);
    source.Reserved = 0x100;
    const Bytes before = TagBytes(source);
    TSWFDoABC copy;
    copy.Assign(source);
    EXPECT_EQ(copy.ParseABC, source.ParseABC);
    // Changing the source afterwards leaves the copy as it was.
    source.Name = "changed";
    source.Reserved = 0;
    source.VersionHigh = 0;
    source.RawData.clear();
    source.ConstantPool.SetStrings(-1, "more");
    source.ConstantPool.MultinameList.clear();
    source.Methods.Methods.clear();
    source.Scripts.Items.clear();
    source.MethodBodies.Items.clear();
    source.Instances.Items.clear();
    source.Classes.Items.clear();
    EXPECT_EQ(TagBytes(copy), before);
  }
}

// ---- Malformed bodies ------------------------------------------------------------------------

TEST(DoABC, MalformedBodiesAreKeptRawWithTheirBytes) {
  swftest::ExpectHostileBodiesStayRaw(
      {
          {"truncated", tagDoABC, Bytes(BodyA.begin(), BodyA.end() - 1), "1 bytes wanted at position 87, 0 left"},
          {"trailing bytes", tagDoABC, Concat({BodyA, Hex("00 00")}), "2 bytes after the method bodies"},
          {"code length beyond the body", tagDoABC,
           Block(EmptyPool, "00 00 00 00 01 00 01 01 00 01 FF FF FF FF 0F D0 30 47 00 00"),
           "ABC method body code: 4294967295 of at least 1 byte each cannot stand in the 5 bytes left"},
          {"int count beyond the body", tagDoABC, Block("FF FF FF FF 0F 00 00 00 00 00 00", EmptyTables),
           "ABC int table"},
          {"double count beyond the body", tagDoABC, Block("00 00 04 00 00 00 00 00 00 F8 3F 00 00 00 00", EmptyTables),
           "ABC double table"},
          {"string length beyond the body", tagDoABC, Block("00 00 00 02 FF FF FF 0F 00 00 00 00", EmptyTables),
           "ABC string bytes: 33554431 of at least 1 byte each cannot stand in the 9 bytes left"},
          {"method count beyond the body", tagDoABC, Block(EmptyPool, "FF FF FF FF 0F 00 00 00 00"),
           "ABC method table"},
          {"class count beyond the body", tagDoABC, Block(EmptyPool, "00 00 FF FF FF FF 0F 00 00"), "ABC class count"},
          {"no major version", tagDoABC, Hex("01 00 00 00 00 10 00 2E"), "before the ABC major version"},
          {"name without terminator", tagDoABC, Hex("01 00 00 00 61 62 63"),
           "string at position 6 has no terminating 0 byte"},
          {"multiname kind 0x00", tagDoABC, Block("00 00 00 00 00 00 02 00 01", EmptyTables), "kind 0x00"},
          {"multiname kind 0x1E", tagDoABC, Block("00 00 00 00 00 00 02 1E 01", EmptyTables), "kind 0x1E"},
          {"multiname kind 0xFF", tagDoABC, Block("00 00 00 00 00 00 02 FF 01", EmptyTables), "kind 0xFF"},
          {"trait kind 7", tagDoABC, Block(EmptyPool, "00 00 00 01 00 01 01 07 00 00 00"), "trait kind"},
          {"trait kind 15 with bit 0x80", tagDoABC, Block(EmptyPool, "00 00 00 01 00 01 01 8F 00 00 00"), "trait kind"},
          {"major version above 255", tagDoABC, Hex("01 00 00 00 00 10 00 2E 01 " + EmptyPool + EmptyTables),
           "above 255"},
          // Counts and lengths in forms the model keeps (longer than they need, bits above bit 31)
          // that still reach past the body, and a number cut by the body's end.
          {"int count in five bytes beyond the body", tagDoABC, Block("FF FF FF FF 1F 00 00 00 00 00 00", EmptyTables),
           "ABC int table"},
          {"string length in three bytes beyond the body", tagDoABC,
           Block("00 00 00 02 FF 80 00 41 00 00 00", EmptyTables), "ABC string"},
          {"code length in two bytes beyond the body", tagDoABC,
           Block(EmptyPool, "00 00 00 00 01 00 01 01 00 01 84 00 D0 30 47"), "ABC method body code"},
          {"number cut by the body's end", tagDoABC, Block(EmptyPool, "00 00 00 00 80"),
           "1 bytes wanted at position 23, 0 left"},
          {"method flags 0x30 with options beyond the body", tagDoABC,
           Block(EmptyPool, "01 00 00 00 38 FF FF 03 00 00 00 00"), "ABC method options"},
      },
      {.RuleHeader = true});
}

// ---- The corpus ------------------------------------------------------------------------------

TEST(DoABC, CorpusMoviesParseTheirByteCodeAndRebuildIdentical) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(dir);
  int blocks = 0;
  testsupport::ForEachMovieIn(dir + "/swf-format-tests", true, [&blocks](TSWFStreamReader& reader) {
    bool hasABC = false;
    for (const auto& entry : reader.TagList) {
      if (entry->TagCode != tagDoABC) continue;
      const auto* tag = dynamic_cast<const TSWFDoABC*>(entry->TagObject());
      ASSERT_NE(tag, nullptr) << "kept raw";
      EXPECT_FALSE(tag->HasRawData);
      hasABC = true;
      ++blocks;
    }
    if (!hasABC) return;
    EXPECT_TRUE(testsupport::RebuildsTheSameBody(reader));
  });
  EXPECT_GT(blocks, 0);
}

}  // namespace
