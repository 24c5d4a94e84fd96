// The registration table of the tag classes: one row per tag code that has a class, with
// everything the model knows of the code: its class, its name (in messages and as its XML
// element), the context the class gets before it reads (at the top level of a movie, inside a
// sprite, from XML), what it leaves for later tags, and two facts of the code itself (always
// written with the long header, a resource definition that MoveResourceTags moves). The factory,
// the tag walk, the sprite reader, LoadFromXML and MoveResourceTags read this one table. The tag
// names and the header writer, which the families themselves use, read the tag facts
// (SWFTagFacts.h) instead, which name no class; the table checks on its first use that every row
// agrees with them (a logic_error otherwise, which every test that makes a tag meets).
//
// Adding a class: its family's files (swf/tags/...) hold its code constant, the class and its row,
//   TagClass<TSWFDefineFont2>(tagDefineFont2, "DefineFont2",
//                             {.Movie = cfVersion, .XMLMovie = cfVersion, .Resource = true})
// in the family's Classes() list, its code and name go into the tag facts, and the family's
// harness rows test it. A row whose rules give a context field its class does not have fails to
// compile (TagClass is evaluated at compile time).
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

// Everything the model knows of one tag code, indexed by code; the facts come from the code's row.
struct TTagRegistration {
  std::uint16_t Code = 0;
  // The row's TTagRules::AlwaysLong; false for a code without a class.
  bool AlwaysLong = false;
  // The row's TTagRules::Resource; false for a code without a class.
  bool Resource = false;
  // The class; nullptr: tags of the code are kept raw.
  const TTagClassRow* Class = nullptr;
};

// The registration of a code; for a code that the model knows nothing of, an entry with no class
// and no flags.
const TTagRegistration& TagRegistration(std::uint16_t code);
// Every code with a class, in code order.
std::span<const TTagRegistration* const> TagClassRegistrations();

// Sets the context fields of a tag that is about to read its body, by its row and the scope;
// nothing for a raw tag.
void SetTagContext(TSWFObject& tag, const TTagReadContext& context, TTagScope scope);
// The same for a tag about to read its XML element: the version, where its row says so.
void SetXMLTagContext(TSWFObject& tag, std::uint8_t version, TTagScope scope);
// Takes from a tag that has just been read what later tags need (a sound stream head's
// compression for the stream blocks that follow it).
void NoteTagRead(const TSWFObject& tag, TTagReadContext& context);

}  // namespace swf
