// The registration table: every row makes its class under its code and takes its contexts, gives
// its name and facts, and every class's default object round-trips in the file form and the XML
// form.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagCodesWithClasses.h"
#include "TagFixtures.h"

#include "support/ClassName.h"

#include "swf/SWFConsts.h"
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFacts.h"
#include "swf/SWFTagFactory.h"
#include "swf/SWFTagRegistry.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace swf;
using swftest::Bytes;
using swftest::TagBytes;
using testsupport::Concat;

namespace {

// The classes' default objects are read with the highest version any of them needs.
constexpr std::uint8_t GateVersion = 10;

}  // namespace

TEST(TagRegistry, EveryRowMakesItsClassUnderItsCodeAndTakesItsContexts) {
  ASSERT_FALSE(TagClassRegistrations().empty());
  TTagReadContext context;
  context.Version = GateVersion;
  context.ParseActions = true;
  for (const TTagRegistration* entry : TagClassRegistrations()) {
    SCOPED_TRACE("code " + std::to_string(entry->Code));
    ASSERT_NE(entry->Class, nullptr);
    EXPECT_EQ(entry->Class->Code, entry->Code);
    EXPECT_TRUE(TagHasClass(entry->Code));
    std::unique_ptr<TSWFObject> tag = CreateTagObject(entry->Code);
    EXPECT_EQ(tag->TagID, entry->Code);
    EXPECT_EQ(dynamic_cast<TSWFByteCodeTag*>(tag.get()), nullptr);
    EXPECT_EQ(tag->ObjectLevel(), 0);
    // Every context of the row reaches the object's own fields, in every scope.
    EXPECT_NO_THROW(SetTagContext(*tag, context, TTagScope::Movie));
    EXPECT_NO_THROW(SetTagContext(*tag, context, TTagScope::Sprite));
    EXPECT_NO_THROW(SetXMLTagContext(*tag, GateVersion, TTagScope::Movie));
    EXPECT_NO_THROW(SetXMLTagContext(*tag, GateVersion, TTagScope::Sprite));
    TTagReadContext noted = context;
    EXPECT_NO_THROW(NoteTagRead(*tag, noted));
  }
}

TEST(TagRegistry, CodesWithoutAClassAreKeptRawAndKeepTheirFacts) {
  for (const std::uint16_t code : std::initializer_list<std::uint16_t>{3, 16, 40, 85, 240, 1000}) {
    EXPECT_FALSE(TagHasClass(code));
    const auto tag = CreateTagObject(code);
    ASSERT_NE(dynamic_cast<TSWFByteCodeTag*>(tag.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TSWFByteCodeTag&>(*tag).OriginalCode, code);
  }
  for (const std::uint16_t code : std::initializer_list<std::uint16_t>{19, 20, 36, 60}) EXPECT_TRUE(TagRegistration(code).AlwaysLong) << code;
  for (const std::uint16_t code : std::initializer_list<std::uint16_t>{6, 8, 10, 14, 20, 21, 35, 36, 48, 75}) EXPECT_TRUE(TagRegistration(code).Resource) << code;
  EXPECT_FALSE(TagRegistration(9).AlwaysLong);
  EXPECT_FALSE(TagRegistration(9).Resource);
  EXPECT_FALSE(TagRegistration(5000).Resource);
}

TEST(TagRegistry, EveryClassRoundTripsItsDefaultObject) {
  for (const TTagRegistration* entry : TagClassRegistrations()) {
    SCOPED_TRACE("code " + std::to_string(entry->Code));
    std::unique_ptr<TSWFObject> made = CreateTagObject(entry->Code);
    TTagReadContext context;
    context.Version = GateVersion;
    context.ParseActions = true;
    SetTagContext(*made, context, TTagScope::Movie);
    const Bytes first = TagBytes(*made);

    // Read back through the walk of a movie and written again.
    auto stream = swftest::StreamOf(swftest::Movie(Concat({first, swftest::Tag(tagEnd)}), GateVersion));
    TSWFStreamReader reader(*stream);
    reader.ReadTags(true, true);
    ASSERT_EQ(reader.TagList.size(), 2u);
    const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(reader.TagList[0]->TagObject());
    EXPECT_EQ(raw, nullptr) << (raw ? raw->Message : std::string());
    EXPECT_EQ(TagBytes(*reader.TagList[0]->TagObject()), first);

    // Through the XML form.
    testsupport::TempDir folder;
    TXMLReadWriteSettings settings;
    settings.SetXMLFileName(folder.File("movie.xml"));
    settings.StartWrite();
    CoordFactor = 1;
    auto back = swftest::TagThroughXML(*made, settings, GateVersion);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TagID, entry->Code);
    EXPECT_EQ(TagBytes(*back), first);
  }
}

namespace {

// The codes of the independent list (TagCodesWithClasses.h), in code order.
std::vector<std::uint16_t> ListedCodes() {
  std::vector<std::uint16_t> codes;
  for (const swftest::TTagFamilyCodes& family : swftest::TagCodesWithClasses)
    for (const swftest::TTagCodeWithClass& code : family.Codes) codes.push_back(code.Code);
  std::ranges::sort(codes);
  return codes;
}

}  // namespace

// The table was built without a fault: every row agrees with the tag facts, no code has two rows,
// and every code the facts give a class has its row. A family left out of the list of families
// fails here with one message that names its codes.
TEST(TagRegistry, TheTableHasNoFaults) {
  for (const std::string& fault : TagRegistryFaults()) ADD_FAILURE() << fault;
  EXPECT_FALSE(TagClassRegistrations().empty());
}

// Each family of the independent list has a row for each of its codes, under its name and with
// its class: a family missing from the table is named once, with its codes, rather than found by
// the tests of the tags it leaves raw.
TEST(TagRegistry, EveryFamilyOfTheListIsRegistered) {
  for (const swftest::TTagFamilyCodes& family : swftest::TagCodesWithClasses) {
    std::string missing;
    for (const swftest::TTagCodeWithClass& listed : family.Codes) {
      const TTagClassRow* row = TagRegistration(listed.Code).Class;
      if (row == nullptr) {
        missing += " " + std::to_string(listed.Code) + " " + std::string(listed.Name);
        continue;
      }
      EXPECT_EQ(row->Name, listed.Name) << "code " << listed.Code;
      EXPECT_EQ(testsupport::ClassNameOf(*CreateTagObject(listed.Code)), "swf::" + std::string(listed.Class))
          << "code " << listed.Code;
    }
    EXPECT_TRUE(missing.empty()) << "the family " << family.Family << " (swf/tags/" << family.Family
                                 << ".cpp) has no row for" << missing;
  }
}

// Every code with a class has at least one row of the round-trip harness (TagHarness.h) in its
// family's test file; a class without one is named.
TEST(TagCoverage, EveryClassHasARoundTripRow) {
  const auto& rows = swftest::HarnessRowsByCode();
  ASSERT_FALSE(rows.empty());
  for (const TTagRegistration* entry : TagClassRegistrations()) {
    if (rows.count(entry->Code) != 0) continue;
    ADD_FAILURE() << entry->Class->Name << " (" << entry->Code << ", class "
                  << testsupport::ClassNameOf(*CreateTagObject(entry->Code))
                  << ") has no round-trip harness row: add one to its family's rows in tests/swf/tags/";
  }
  // And no row stands for a code without a class.
  for (const auto& [code, row] : rows) {
    EXPECT_TRUE(TagHasClass(code)) << row << " has code " << code << " without a class";
  }
}

// Every code a movie can hold with a modelled tag has its row, its own class and its row's name
// and facts; every other code up to 89 and beyond is a raw tag under its own code.
TEST(TagRegistry, EveryModelledCodeHasItsClassAndRow) {
  std::vector<std::uint16_t> registered;
  for (const TTagRegistration* entry : TagClassRegistrations()) registered.push_back(entry->Code);
  const std::vector<std::uint16_t> listed = ListedCodes();
  EXPECT_EQ(registered, listed);
  for (const std::uint16_t code : registered) {
    EXPECT_TRUE(std::ranges::binary_search(listed, code))
        << TagRegistration(code).Class->Name << " (" << code
        << ") has a class and is not in the list of tests/swf/TagCodesWithClasses.h";
  }

  std::set<std::type_index> classes;
  for (const std::uint16_t code : listed) {
    SCOPED_TRACE("code " + std::to_string(code));
    ASSERT_TRUE(TagHasClass(code));
    const TTagRegistration& entry = TagRegistration(code);
    ASSERT_NE(entry.Class, nullptr);
    const TTagClassRow& row = *entry.Class;
    EXPECT_EQ(entry.Code, code);
    EXPECT_EQ(row.Code, code);
    EXPECT_EQ(entry.AlwaysLong, row.Rules.AlwaysLong);
    EXPECT_EQ(entry.Resource, row.Rules.Resource);
    // The class makes tags of the row's code, and no other code shares it.
    const std::unique_ptr<TSWFObject> tag = CreateTagObject(code);
    const TSWFObject& object = *tag;
    EXPECT_EQ(tag->TagID, code) << typeid(object).name();
    EXPECT_TRUE(classes.insert(std::type_index(typeid(object))).second) << typeid(object).name();
    // The row names the tag in messages and in the XML form, and the name leads back to the code.
    EXPECT_EQ(TagCodeToName(code), row.Name);
    EXPECT_EQ(TagElementName(*tag), row.Name);
    EXPECT_EQ(TagNameToCode(row.Name), code);
  }

  const std::set<std::uint16_t> modelled(listed.begin(), listed.end());
  for (std::uint16_t code = 0; code <= 100; ++code) {
    if (modelled.count(code) != 0) continue;
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_FALSE(TagHasClass(code));
    EXPECT_FALSE(TagRegistration(code).AlwaysLong);
    EXPECT_FALSE(TagRegistration(code).Resource);
    const auto tag = CreateTagObject(code);
    const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(tag.get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->OriginalCode, code);
    EXPECT_EQ(raw->Message, "Uniknow tag");
  }
}

// The tag names and the header writer read the tag facts, which know no class: the facts say of
// every code what its row says, and name no class that has no row.
TEST(TagRegistry, TheTagFactsAgreeWithTheRows) {
  std::size_t withClass = 0;
  for (const TTagFacts& facts : TagFactsTable()) {
    SCOPED_TRACE(std::string(facts.Name));
    EXPECT_EQ(FindTagFacts(facts.Code), &facts);
    EXPECT_EQ(facts.Class, TagHasClass(facts.Code));
    if (facts.Class) {
      ++withClass;
      const TTagClassRow* row = TagRegistration(facts.Code).Class;
      if (row != nullptr) {
        EXPECT_EQ(row->Name, facts.Name);
      }
    }
  }
  EXPECT_EQ(withClass, TagClassRegistrations().size());
  for (std::uint16_t code = 0; code <= MaxTagCode; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_EQ(AlwaysLongHeader(code), TagRegistration(code).AlwaysLong);
    EXPECT_EQ(FindTagFacts(code) != nullptr, !TagCodeName(code).empty());
  }
  EXPECT_EQ(FindTagFacts(tagErrorTag)->Name, "Error Tag");
  EXPECT_FALSE(FindTagFacts(tagErrorTag)->Class);
  EXPECT_EQ(FindTagFacts(5000), nullptr);
}
