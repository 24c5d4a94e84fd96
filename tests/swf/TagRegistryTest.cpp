// The registration table: every row makes its class under its code and takes its contexts, and
// every class's default object round-trips in the file form and the XML form.
#include "TagHarness.h"

#include "MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/SWFTagRegistry.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/ABCTags.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/BinaryData.h"
#include "swf/tags/Bitmaps.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/MorphShapes.h"
#include "swf/tags/Placement.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/Texts.h"
#include "swf/tags/Video.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <set>
#include <typeinfo>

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

// A code and the exact class its tag object must have.
struct TCodeClass {
  std::uint16_t Code;
  const std::type_info* Class;
};

template <class T>
constexpr TCodeClass ClassOf(std::uint16_t code) {
  return {code, &typeid(T)};
}

}  // namespace

// Every code a movie can hold with a modelled tag has its class and its row; every other code up to
// 89 and beyond is a raw tag under its own code.
TEST(TagRegistry, EveryModelledCodeHasItsClassAndRow) {
  const TCodeClass classes[] = {
      ClassOf<TSWFEnd>(0),
      ClassOf<TSWFShowFrame>(1),
      ClassOf<TSWFDefineShape>(2),
      ClassOf<TSWFPlaceObject>(4),
      ClassOf<TSWFRemoveObject>(5),
      ClassOf<TSWFDefineBits>(6),
      ClassOf<TSWFDefineButton>(7),
      ClassOf<TSWFJPEGTables>(8),
      ClassOf<TSWFSetBackgroundColor>(9),
      ClassOf<TSWFDefineFont>(10),
      ClassOf<TSWFDefineText>(11),
      ClassOf<TSWFDoAction>(12),
      ClassOf<TSWFDefineFontInfo>(13),
      ClassOf<TSWFDefineSound>(14),
      ClassOf<TSWFStartSound>(15),
      ClassOf<TSWFDefineButtonSound>(17),
      ClassOf<TSWFSoundStreamHead>(18),
      ClassOf<TSWFSoundStreamBlock>(19),
      ClassOf<TSWFDefineBitsLossless>(20),
      ClassOf<TSWFDefineBitsJPEG2>(21),
      ClassOf<TSWFDefineShape2>(22),
      ClassOf<TSWFDefineButtonCxform>(23),
      ClassOf<TSWFProtect>(24),
      ClassOf<TSWFPlaceObject2>(26),
      ClassOf<TSWFRemoveObject2>(28),
      ClassOf<TSWFDefineShape3>(32),
      ClassOf<TSWFDefineText2>(33),
      ClassOf<TSWFDefineButton2>(34),
      ClassOf<TSWFDefineBitsJPEG3>(35),
      ClassOf<TSWFDefineBitsLossless2>(36),
      ClassOf<TSWFDefineEditText>(37),
      ClassOf<TSWFDefineSprite>(39),
      ClassOf<TSWFProductInfo>(41),
      ClassOf<TSWFFrameLabel>(43),
      ClassOf<TSWFSoundStreamHead2>(45),
      ClassOf<TSWFDefineMorphShape>(46),
      ClassOf<TSWFDefineFont2>(48),
      ClassOf<TSWFExportAssets>(56),
      ClassOf<TSWFImportAssets>(57),
      ClassOf<TSWFEnableDebugger>(58),
      ClassOf<TSWFDoInitAction>(59),
      ClassOf<TSWFDefineVideoStream>(60),
      ClassOf<TSWFVideoFrame>(61),
      ClassOf<TSWFDefineFontInfo2>(62),
      ClassOf<TSWFEnableDebugger2>(64),
      ClassOf<TSWFScriptLimits>(65),
      ClassOf<TSWFSetTabIndex>(66),
      ClassOf<TSWFFileAttributes>(69),
      ClassOf<TSWFPlaceObject3>(70),
      ClassOf<TSWFImportAssets2>(71),
      ClassOf<TSWFDefineFontAlignZones>(73),
      ClassOf<TSWFCSMTextSettings>(74),
      ClassOf<TSWFDefineFont3>(75),
      ClassOf<TSWFSymbolClass>(76),
      ClassOf<TSWFMetadata>(77),
      ClassOf<TSWFDefineScalingGrid>(78),
      ClassOf<TSWFDoABC>(82),
      ClassOf<TSWFDefineShape4>(83),
      ClassOf<TSWFDefineMorphShape2>(84),
      ClassOf<TSWFDefineSceneAndFrameLabelData>(86),
      ClassOf<TSWFDefineBinaryData>(87),
      ClassOf<TSWFDefineFontName>(88),
      ClassOf<TSWFStartSound2>(89),
  };
  ASSERT_EQ(std::size(classes), 63u);
  std::set<std::uint16_t> modelled;
  for (const TCodeClass& item : classes) {
    SCOPED_TRACE("code " + std::to_string(item.Code));
    modelled.insert(item.Code);
    ASSERT_TRUE(TagHasClass(item.Code));
    EXPECT_NE(TagRegistration(item.Code).Class, nullptr);
    const std::unique_ptr<TSWFObject> tag = CreateTagObject(item.Code);
    const TSWFObject& object = *tag;
    EXPECT_EQ(typeid(object), *item.Class) << typeid(object).name();
    EXPECT_EQ(tag->TagID, item.Code);
  }
  EXPECT_EQ(TagClassRegistrations().size(), modelled.size());
  for (std::uint16_t code = 0; code <= 100; ++code) {
    if (modelled.count(code) != 0) continue;
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_FALSE(TagHasClass(code));
    const auto tag = CreateTagObject(code);
    const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(tag.get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->OriginalCode, code);
    EXPECT_EQ(raw->Message, "Uniknow tag");
  }
}
