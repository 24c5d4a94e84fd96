// The registration table: every row makes its class under its code and takes its contexts, and
// every class's default object round-trips in the file form and the XML form.
#include "TagHarness.h"

#include "MovieFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/SWFTagRegistry.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <typeinfo>

using namespace swf;
using swftest::Bytes;
using testsupport::Concat;

namespace {

Bytes Written(TSWFObject& tag) {
  TBitsEngine out;
  tag.WriteToStream(out);
  return out.TakeBytes();
}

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
    const Bytes first = Written(*made);

    // Read back through the walk of a movie and written again.
    auto stream = swftest::StreamOf(swftest::Movie(Concat({first, swftest::Tag(tagEnd)}), GateVersion));
    TSWFStreamReader reader(*stream);
    reader.ReadTags(true, true);
    ASSERT_EQ(reader.TagList.size(), 2u);
    const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(reader.TagList[0]->TagObject());
    EXPECT_EQ(raw, nullptr) << (raw ? raw->Message : std::string());
    EXPECT_EQ(Written(*reader.TagList[0]->TagObject()), first);

    // Through the XML form.
    testsupport::TempDir folder;
    TXMLReadWriteSettings settings;
    settings.SetXMLFileName(folder.File("movie.xml"));
    settings.StartWrite();
    CoordFactor = 1;
    platform::TXMLDocument doc;
    WriteTagElement(doc.CreateDocumentElement("SWF"), *made, settings);
    platform::TXMLDocument again;
    again.LoadFromXML(doc.SaveToXML());
    auto back = ReadTagElement(again.DocumentElement().ChildNodes().Item(0), settings, GateVersion, TTagScope::Movie);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TagID, entry->Code);
    EXPECT_EQ(Written(*back), first);
  }
}
