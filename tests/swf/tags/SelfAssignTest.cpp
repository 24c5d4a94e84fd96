// Every tag of the sample movies assigned to itself gives what its class documents for an Assign:
// fields copied onto themselves, lists that Assign appends to holding one more copy of what they
// held (the bytes a fresh copy of the tag writes once the tag is assigned to it again), lists it
// replaces as they were, and a refusal leaving the tag as it was. Nothing is read after it was
// freed (the sanitizers would say).
#include "MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/MorphShapes.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// What the classes document for a tag assigned to itself.
enum class TSelfAssign {
  // Its fields are copied and its lists replaced: the tag writes the bytes it wrote.
  Unchanged,
  // Its lists get a copy of the source's appended: each holds what it held twice.
  ListsAppended,
  // Its actions are copied into an empty list only: a tag holding actions refuses (EListError)
  // and stays as it was.
  RefusedWhileHoldingActions,
};

TSelfAssign DocumentedResult(std::uint16_t code) {
  static const std::set<std::uint16_t> appended = {
      swf::tagDefineShape, swf::tagDefineShape2, swf::tagDefineShape3, swf::tagDefineShape4, swf::tagDefineMorphShape,
      swf::tagDefineMorphShape2, swf::tagDefineFont, swf::tagDefineFont2, swf::tagDefineFont3, swf::tagDefineFontInfo,
      swf::tagDefineFontInfo2, swf::tagDefineFontAlignZones, swf::tagDefineText, swf::tagDefineText2,
      swf::tagDefineButton, swf::tagDefineButton2,
      // The envelope points of a StartSound, and of the entries of a DefineButtonSound.
      swf::tagStartSound, swf::tagStartSound2, swf::tagDefineButtonSound, swf::tagExportAssets, swf::tagImportAssets,
      swf::tagImportAssets2, swf::tagSymbolClass, swf::tagDefineSprite,
      // The records of the clip actions (a PlaceObject3's filters are replaced).
      swf::tagPlaceObject2, 70};
  if (appended.count(code) != 0) return TSelfAssign::ListsAppended;
  if (code == swf::tagDoAction || code == swf::tagDoInitAction) return TSelfAssign::RefusedWhileHoldingActions;
  return TSelfAssign::Unchanged;
}

// The bytes the tag writes in hexadecimal, or the message of what writing it raises: twice the
// records may no longer fit a field (a count, an offset), and a clean error is a result too.
std::string Outcome(swf::TSWFObject& tag) {
  try {
    std::string text;
    for (const std::uint8_t byte : swftest::TagBytes(tag)) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02X ", byte);
      text += pair;
    }
    return text;
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  }
}

// The message of what the call raises, or an empty text.
std::string Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return std::string(error.what()).empty() ? "raised" : error.what();
  }
  return {};
}

TEST(SelfAssign, EveryTagOfTheSampleMoviesAssignedToItselfGivesWhatItsClassDocuments) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  std::set<std::uint16_t> codes;
  for (const auto& item : std::filesystem::directory_iterator(corpus + "/swf-format-tests")) {
    if (item.path().extension() != ".swf") continue;
    auto stream = swftest::StreamOf(testsupport::ReadFileBytes(item.path().string()));
    swf::TSWFStreamReader reader(*stream);
    if (!reader.ValidSignature) continue;
    reader.ReadTags(true, true);
    for (const auto& entry : reader.TagList) {
      swf::TSWFObject* tag = entry->TagObject();
      if (tag == nullptr) continue;
      SCOPED_TRACE(item.path().filename().string() + ", tag " + std::to_string(entry->TagCode) + " at offset " +
                   std::to_string(entry->Offset));
      codes.insert(entry->TagCode);
      const std::string before = Outcome(*tag);

      // What the tag's lists become when the tag is assigned to an object that holds them: a
      // fresh copy (raw tags under their TagID 240, so they stay raw), assigned the tag again.
      std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag->TagID);
      copy->Assign(*tag);
      if (Outcome(*copy) != before) {
        ADD_FAILURE() << "a fresh copy writes " << Outcome(*copy) << "\nthe tag " << before;
        continue;
      }
      const std::string refused = Raised([&] { copy->Assign(*tag); });

      const std::string selfRefused = Raised([&] { tag->Assign(*tag); });
      const std::string after = Outcome(*tag);
      EXPECT_EQ(selfRefused, refused) << "assigned to itself, and a copy assigned it again";
      const TSelfAssign documented = DocumentedResult(tag->TagID);
      if (documented == TSelfAssign::Unchanged || !selfRefused.empty()) {
        EXPECT_EQ(after, before) << (selfRefused.empty() ? "changed" : "changed by the refused Assign");
      }
      if (documented == TSelfAssign::RefusedWhileHoldingActions && !selfRefused.empty()) {
        const auto* actions = dynamic_cast<const swf::TSWFDoAction*>(tag);
        EXPECT_TRUE(actions != nullptr && !actions->Actions().Empty()) << "refused without actions";
      }
      if (documented != TSelfAssign::RefusedWhileHoldingActions) {
        EXPECT_EQ(selfRefused, "") << "refused";
      }
      if (!refused.empty()) continue;
      EXPECT_EQ(after, Outcome(*copy)) << "assigned to itself, against a copy assigned it again";
    }
  }
  EXPECT_GT(codes.size(), 40u);
}

}  // namespace
