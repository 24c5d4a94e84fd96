// What writing changes. The writers are const: a tag written twice gives the same bytes and the
// same XML, and after its writes it is what a copy of it is after the store step alone, so the
// fields the format computes on writing are the only ones a write changes. The writers write
// those computed values themselves: the const write of a tag whose store step has not run gives
// the bytes of the write entry (WriteToStream), which then stores them.
#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/BitsEngine.h"
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/records/ShapeRecords.h"
#include "swf/records/Styles.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using swftest::TagBytes;
using testsupport::Bytes;

// The tag's XML text; external files of the XML form go to the folder, their names counted
// afresh for each text.
std::string TagXML(swf::TSWFObject& tag, const testsupport::TempDir& folder) {
  swf::TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder.File("movie.xml"));
  settings.StartWrite();
  return swftest::TagXML(tag, settings);
}

// The tag as the const writer writes it, nothing stored first.
Bytes ConstTagBytes(const swf::TSWFObject& tag) {
  swf::TBitsEngine out;
  tag.WriteTag(out);
  return out.TakeBytes();
}

// A copy of the tag made by its class (a raw tag as a raw tag).
std::unique_ptr<swf::TSWFObject> CopyOf(const swf::TSWFObject& tag) {
  std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag.TagID);
  copy->Assign(tag);
  return copy;
}

TEST(WriteTwice, EveryTagOfTheSampleMoviesComesBackTheSameAndChangesOnlyWhatItStores) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  const testsupport::TempDir folder;
  int tags = 0;
  testsupport::ForEachMovieIn(corpus + "/swf-format-tests", true, [&](swf::TSWFStreamReader& reader) {
    for (const auto& entry : reader.TagList) {
      swf::TSWFObject* tag = entry->TagObject();
      if (tag == nullptr) continue;
      SCOPED_TRACE("tag " + std::to_string(entry->TagCode) + " at offset " + std::to_string(entry->Offset));
      ++tags;
      const std::string before = TagXML(*tag, folder);
      const std::unique_ptr<swf::TSWFObject> unstored = CopyOf(*tag);
      const std::unique_ptr<swf::TSWFObject> stored = CopyOf(*tag);
      stored->StoreComputedFields();

      const Bytes first = TagBytes(*tag);
      const std::string firstXML = TagXML(*tag, folder);
      const Bytes second = TagBytes(*tag);
      EXPECT_EQ(second, first);
      EXPECT_EQ(TagXML(*tag, folder), firstXML);
      // A movie read from the file stores nothing its XML shows.
      EXPECT_EQ(firstXML, before);
      // Written, the tag is its copy after the store step; the const writer, the store step run
      // or not, gives the bytes of the write entry.
      EXPECT_EQ(TagXML(*stored, folder), firstXML);
      EXPECT_EQ(ConstTagBytes(*stored), first);
      EXPECT_EQ(ConstTagBytes(*unstored), first);
    }
    // The whole body rebuilt twice is the same.
    reader.RebuildBody();
    const Bytes once = reader.GetBodyStream().Bytes();
    reader.RebuildBody();
    EXPECT_EQ(Bytes(reader.GetBodyStream().Bytes()), once);
  });
  EXPECT_GT(tags, 500);
}

// A tag made in code whose store step has something to store, and the test that it was stored.
struct TStoreCase {
  const char* Name;
  std::function<std::unique_ptr<swf::TSWFObject>()> Make;
  std::function<bool(const swf::TSWFObject&)> Stored;
};

template <typename T>
const T& As(const swf::TSWFObject& tag) {
  return dynamic_cast<const T&>(tag);
}

const TStoreCase StoreCases[] = {
    {"StartSound: an envelope flag without points goes",
     [] {
       auto sound = std::make_unique<swf::TSWFStartSound>();
       sound->HasEnvelope = true;
       return sound;
     },
     [](const swf::TSWFObject& tag) { return !As<swf::TSWFStartSound>(tag).HasEnvelope; }},
    {"DefineEditText: a font class sets HasFontClass",
     [] {
       auto edit = std::make_unique<swf::TSWFDefineEditText>();
       edit->FontClass = "Font";
       edit->VariableName = "v";
       return edit;
     },
     [](const swf::TSWFObject& tag) { return As<swf::TSWFDefineEditText>(tag).HasFontClass; }},
    {"DefineShape4: the stroke flags follow the line styles",
     [] {
       auto shape = std::make_unique<swf::TSWFDefineShape4>();
       shape->UsesNonScalingStrokes = true;
       shape->LineStyles.push_back(std::make_unique<swf::TSWFLineStyle2>());
       return shape;
     },
     [](const swf::TSWFObject& tag) {
       const auto& shape = As<swf::TSWFDefineShape4>(tag);
       return !shape.UsesNonScalingStrokes && shape.UsesScalingStrokes;
     }},
    {"DefineShape3: a fill style takes the tag's colour form",
     [] {
       auto shape = std::make_unique<swf::TSWFDefineShape3>();
       shape->FillStyles.push_back(swf::CreateFillStyle(swf::fillSolid));
       shape->FillStyles.back()->HasAlpha = false;
       return shape;
     },
     [](const swf::TSWFObject& tag) { return As<swf::TSWFDefineShape3>(tag).FillStyles.at(0)->HasAlpha; }},
    {"DefineShape: an index that 0 bits cannot hold loses its flag",
     [] {
       auto shape = std::make_unique<swf::TSWFDefineShape>();
       auto change = std::make_unique<swf::TSWFStyleChangeRecord>();
       change->SetFill0(3);
       shape->Edges.push_back(std::move(change));
       return shape;
     },
     [](const swf::TSWFObject& tag) {
       const auto& change = dynamic_cast<const swf::TSWFStyleChangeRecord&>(*As<swf::TSWFDefineShape>(tag).Edges[0]);
       return !change.StateFillStyle0;
     }},
    {"DefineText2: a text record takes the tag's colour form",
     [] {
       auto text = std::make_unique<swf::TSWFDefineText2>();
       auto record = std::make_unique<swf::TSWFTextRecord>();
       record->GetColor().SetRGBA(0x11223344);
       record->HasAlpha = false;
       text->TextRecords.push_back(std::move(record));
       return text;
     },
     [](const swf::TSWFObject& tag) { return As<swf::TSWFDefineText2>(tag).TextRecords.at(0)->HasAlpha; }},
    {"DefineButton2: every record gets a colour transform",
     [] {
       auto button = std::make_unique<swf::TSWFDefineButton2>();
       auto record = std::make_unique<swf::TSWFButtonRecord>();
       record->States = {swf::TButtonState::Up};
       button->ButtonRecords.push_back(std::move(record));
       return button;
     },
     [](const swf::TSWFObject& tag) {
       const auto& record = *As<swf::TSWFDefineButton2>(tag).ButtonRecords.at(0);
       return record.HasColorTransform && record.HasColorTransformObject();
     }},
};

TEST(WriteTwice, WhatTheFormatComputesIsWrittenWithoutTheStoreAndStoredByTheWrite) {
  for (const TStoreCase& c : StoreCases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<swf::TSWFObject> tag = c.Make();
    ASSERT_FALSE(c.Stored(*tag));
    const Bytes unstored = ConstTagBytes(*tag);
    // The const writer stores nothing.
    EXPECT_FALSE(c.Stored(*tag));
    EXPECT_EQ(TagBytes(*tag), unstored);
    EXPECT_TRUE(c.Stored(*tag));
    EXPECT_EQ(TagBytes(*tag), unstored);
    // Nor does the XML form.
    const std::unique_ptr<swf::TSWFObject> fresh = c.Make();
    swftest::TagXML(*fresh);
    EXPECT_FALSE(c.Stored(*fresh));
  }
}

}  // namespace
