#include "swf/SWFTagRegistry.h"

#include "swf/SWFTagFacts.h"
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

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace swf {

namespace {

using TFamily = std::span<const TTagClassRow> (*)();
// Every tag family; a family lists its rows in its own files.
constexpr TFamily Families[] = {
    ControlTagClasses, BinaryDataClasses, SpriteClasses, ActionTagClasses, ABCTagClasses,
    PlacementClasses,  ShapeClasses,      MorphShapeClasses, BitmapClasses, FontClasses,
    TextClasses,       ButtonTagClasses,  SoundClasses,    VideoClasses,
};

// The tag names and the header writer read the tag facts, not the rows: a row must say what the
// facts say of its code.
void CheckAgainstFacts(const TTagClassRow& row) {
  const TTagFacts* facts = FindTagFacts(row.Code);
  if (facts != nullptr && facts->Class && facts->Name == row.Name && facts->AlwaysLong == row.Rules.AlwaysLong) return;
  const std::string what = "Tag registration: the row \"" + std::string(row.Name) + "\" (" + std::to_string(row.Code) + ")";
  if (facts == nullptr || !facts->Class) throw std::logic_error(what + " has no class in the tag facts");
  if (facts->Name != row.Name) throw std::logic_error(what + " is named \"" + std::string(facts->Name) + "\" in the tag facts");
  if (facts->AlwaysLong != row.Rules.AlwaysLong) throw std::logic_error(what + " and the tag facts differ in AlwaysLong");
}

struct TRegistry {
  std::array<TTagRegistration, MaxTagCode + 1> byCode{};
  std::vector<const TTagRegistration*> classes;

  TRegistry() {
    for (std::size_t code = 0; code < byCode.size(); ++code) byCode[code].Code = static_cast<std::uint16_t>(code);
    for (const TFamily family : Families) {
      for (const TTagClassRow& row : family()) {
        // A fault of the table itself: the tests that walk every row report it.
        if (row.Code == tagErrorTag || row.Code > MaxTagCode || row.Make == nullptr || row.Name.empty())
          throw std::logic_error("Tag registration: a row for code " + std::to_string(row.Code) + " is invalid");
        if (byCode[row.Code].Class != nullptr)
          throw std::logic_error("Tag registration: code " + std::to_string(row.Code) + " has two classes");
        CheckAgainstFacts(row);
        TTagRegistration& entry = byCode[row.Code];
        entry.Class = &row;
        entry.AlwaysLong = row.Rules.AlwaysLong;
        entry.Resource = row.Rules.Resource;
      }
    }
    for (const TTagFacts& facts : TagFactsTable())
      if (facts.Class && byCode[facts.Code].Class == nullptr)
        throw std::logic_error("Tag registration: \"" + std::string(facts.Name) + "\" (" + std::to_string(facts.Code) +
                               ") has a class in the tag facts and no row");
    for (const TTagRegistration& entry : byCode)
      if (entry.Class != nullptr) classes.push_back(&entry);
  }
};

const TRegistry& Registry() {
  static const TRegistry registry;
  return registry;
}

const TTagClassRow* RowOf(const TSWFObject& tag) { return TagRegistration(tag.TagID).Class; }

}  // namespace

const TTagRegistration& TagRegistration(std::uint16_t code) {
  static const TTagRegistration none{};
  const TRegistry& registry = Registry();
  return code < registry.byCode.size() ? registry.byCode[code] : none;
}

std::span<const TTagRegistration* const> TagClassRegistrations() { return Registry().classes; }

void SetTagContext(TSWFObject& tag, const TTagReadContext& context, TTagScope scope) {
  const TTagClassRow* row = RowOf(tag);
  if (row == nullptr) return;
  const TContextFields fields = scope == TTagScope::Movie ? row->Rules.Movie : row->Rules.Sprite;
  if (fields != cfNone) row->Apply(tag, fields, context);
}

void SetXMLTagContext(TSWFObject& tag, std::uint8_t version, TTagScope scope) {
  const TTagClassRow* row = RowOf(tag);
  if (row == nullptr) return;
  const TContextFields fields = scope == TTagScope::Movie ? row->Rules.XMLMovie : row->Rules.XMLSprite;
  if (fields == cfNone) return;
  TTagReadContext context;
  context.Version = version;
  row->Apply(tag, fields, context);
}

void NoteTagRead(const TSWFObject& tag, TTagReadContext& context) {
  const TTagClassRow* row = RowOf(tag);
  if (row != nullptr && row->Rules.Notes != cfNone) row->Note(tag, context);
}

}  // namespace swf
