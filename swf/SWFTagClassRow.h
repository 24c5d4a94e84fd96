// The row type of the tag families: what one row of a family says of a tag code with a class (its
// name, its class's maker, its rules), the context the readers hand to a class before it reads,
// and TagClass, which makes a row at compile time. Every family (swf/tags/) includes this header
// for its Classes() list; the registration table (SWFTagRegistry.h) gathers the lists, so no family
// depends on the table for its rows.
//
// Adding a tag class (a newcomer's whole list; each step names the test that fails without it):
//   1. In the family's header (swf/tags/<Family>.h): the code constant
//        inline constexpr std::uint16_t tagMyTag = 94;
//      and the class, TSWFObject(tagMyTag) as its base's argument, with ReadData, WriteData,
//      WriteToXML, ReadFromXML and AssignFrom (TSWFObject::AssignFrom, AssignSource<TSWFMyTag>,
//      then its own fields), as the family's other classes have them.
//   2. In the family's source (swf/tags/<Family>.cpp): its row in the family's Rows[],
//        TagClass<TSWFMyTag>(tagMyTag, "MyTag"),
//      with the rules it needs (.Movie = cfVersion ... ; .AlwaysLong; .Resource), and the bodies
//      of its methods.
//   3. In the tag facts (swf/SWFTagFacts.h): Tag(94, "MyTag") in code order, or LongTag(...) for
//      a row with AlwaysLong. Without it: TagRegistry.TheTableHasNoFaults names the row.
//   4. In the test list of the codes with classes (tests/swf/TagCodesWithClasses.h): the code,
//      name and class in its family's line. Without it:
//      TagRegistry.EveryModelledCodeHasItsClassAndRow names the row, and
//      TagFactory.EveryCodeGivesAnObjectOfItsClassOrARawTag its code.
//   5. In the family's test file (tests/swf/tags/<Family>Test.cpp): at least one round-trip
//      harness row {"MyTag", tagMyTag, version, body, {{"Attribute", "text"}}} in the family's
//      rows. Without it: TagCoverage.EveryClassHasARoundTripRow names the class.
//   A new family also needs its XxxClasses() in the list of families (swf/tags/TagFamilies.cpp),
//   its test file under tests/swf/tags/ with QUILLON_TAG_HARNESS, and its line in
//   TagCodesWithClasses.h.
#pragma once

#include "swf/SWFObject.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace swf {

// What the readers hand to tags before they read their bodies.
struct TTagReadContext {
  // The movie's SWF version.
  std::uint8_t Version = 5;
  // Actions (and AS3 byte code) are parsed into objects rather than kept as bytes.
  bool ParseActions = false;
  // The StreamSoundCompression of the last SoundStreamHead(2) read; 0 before any.
  std::uint8_t StreamSoundCompression = 0;
};

// Where a tag is read: at the top level of a movie or inside a sprite.
enum class TTagScope : std::uint8_t { Movie, Sprite };

// The context fields a class can take, as bits. A class takes:
//   cfVersion       into its SWFVersion (the movie's version)
//   cfParseActions  into its ParseActions
//   cfParseABC      into its ParseABC (from the readers' ParseActions)
//   cfStreamSound   into its StreamSoundCompression (the last stream head's)
// and leaves for later tags, as a note, its StreamSoundCompression (cfStreamSound).
using TContextFields = std::uint8_t;
inline constexpr TContextFields cfNone = 0;
inline constexpr TContextFields cfVersion = 1;
inline constexpr TContextFields cfParseActions = 2;
inline constexpr TContextFields cfParseABC = 4;
inline constexpr TContextFields cfStreamSound = 8;

// The rules of a code with a class: which context its class gets where (XML readers hand on the
// version only), what it leaves for later tags, and how its tags are written and moved.
struct TTagRules {
  TContextFields Movie = cfNone;
  TContextFields Sprite = cfNone;
  TContextFields XMLMovie = cfNone;
  TContextFields XMLSprite = cfNone;
  // What a tag of the class, once read, leaves for the tags after it.
  TContextFields Notes = cfNone;
  // Tags of the code are written with the long header even when the body is short, unless they
  // were read with a short one.
  bool AlwaysLong = false;
  // A resource definition (a bitmap, JPEG tables, a font, a sound) that MoveResourceTags moves.
  bool Resource = false;
};

using TTagMaker = std::unique_ptr<TSWFObject> (*)();
using TContextApply = void (*)(TSWFObject& tag, TContextFields fields, const TTagReadContext& context);
using TContextNote = void (*)(const TSWFObject& tag, TTagReadContext& context);

// One row of a tag family: a code, its name, its class and its rules.
struct TTagClassRow {
  std::uint16_t Code = 0;
  // The tag's name in messages and as its element in the XML form.
  std::string_view Name;
  TTagMaker Make = nullptr;
  TTagRules Rules;
  // Set by TagClass for the row's class.
  TContextApply Apply = nullptr;
  TContextNote Note = nullptr;
};

namespace detail {

template <typename T>
concept HasVersionField = requires(T& t) { t.SWFVersion = std::uint8_t{}; };
template <typename T>
concept HasParseActionsField = requires(T& t) { t.ParseActions = bool{}; };
template <typename T>
concept HasParseABCField = requires(T& t) { t.ParseABC = bool{}; };
template <typename T>
concept HasStreamSoundField = requires(T& t) { t.StreamSoundCompression = std::uint8_t{}; };

template <typename T>
std::unique_ptr<TSWFObject> MakeTag() {
  return std::make_unique<T>();
}

// The object is always one the row's maker made; a tag of another class is a fault of the
// caller, reported (std::bad_cast) rather than skipped.
template <typename T>
void ApplyContext(TSWFObject& tag, TContextFields fields, const TTagReadContext& context) {
  T& typed = dynamic_cast<T&>(tag);
  if constexpr (HasVersionField<T>)
    if (fields & cfVersion) typed.SWFVersion = context.Version;
  if constexpr (HasParseActionsField<T>)
    if (fields & cfParseActions) typed.ParseActions = context.ParseActions;
  if constexpr (HasParseABCField<T>)
    if (fields & cfParseABC) typed.ParseABC = context.ParseActions;
  if constexpr (HasStreamSoundField<T>)
    if (fields & cfStreamSound) typed.StreamSoundCompression = context.StreamSoundCompression;
}

template <typename T>
void NoteContext(const TSWFObject& tag, TTagReadContext& context) {
  if constexpr (HasStreamSoundField<T>) context.StreamSoundCompression = dynamic_cast<const T&>(tag).StreamSoundCompression;
}

}  // namespace detail

// The row of class T for a code and its name. Used in constexpr lists, so a context field the
// class does not have stops the build at the throw below.
template <typename T>
constexpr TTagClassRow TagClass(std::uint16_t code, std::string_view name, TTagRules rules = {}) {
  if (name.empty()) throw "a row names its tag";
  const TContextFields all =
      static_cast<TContextFields>(rules.Movie | rules.Sprite | rules.XMLMovie | rules.XMLSprite);
  if ((all & cfVersion) && !detail::HasVersionField<T>) throw "the row gives a version to a class without SWFVersion";
  if ((all & cfParseActions) && !detail::HasParseActionsField<T>)
    throw "the row gives ParseActions to a class without it";
  if ((all & cfParseABC) && !detail::HasParseABCField<T>) throw "the row gives ParseABC to a class without it";
  if ((all & cfStreamSound) && !detail::HasStreamSoundField<T>)
    throw "the row gives a stream-sound compression to a class without it";
  if ((rules.XMLMovie | rules.XMLSprite) & ~cfVersion) throw "XML readers hand on the version only";
  if ((rules.Notes & cfStreamSound) && !detail::HasStreamSoundField<T>)
    throw "the row notes a stream-sound compression of a class without it";
  if (rules.Notes & ~cfStreamSound) throw "a class can note its stream-sound compression only";
  return {code, name, &detail::MakeTag<T>, rules, &detail::ApplyContext<T>, &detail::NoteContext<T>};
}

}  // namespace swf
