// What the frame of the model knows of every named tag code, without the tag classes: its name
// (in messages and as its element in the XML form), whether a class models it, and whether its
// tags are always written with the long header. The tag names (SWFConsts.h) and the header writer
// (SWFObject.h) read this table, so they depend on no tag family; the registration table
// (SWFTagRegistry.h) checks on its first use that its rows agree with it, code for code.
//
// Adding a tag class: here its code with the row's name, in code order, as Tag(code, "Name") or,
// for a row with AlwaysLong, LongTag(code, "Name"); a code named only (kept raw) as NameOnly. The
// whole list of steps (the class, its row, the test list of codes, its harness rows) is at the
// top of SWFTagClassRow.h. A row without its facts, or facts without their row, is named by
// TagRegistry.TheTableHasNoFaults.
#pragma once

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace swf {

// The facts of one named tag code.
struct TTagFacts {
  std::uint16_t Code = 0;
  std::string_view Name;
  // A class models the code; false for the codes that are named only (their tags stay raw).
  bool Class = false;
  // Tags of the code are written with the long header even when the body is short, unless they
  // were read with a short one (the row's TTagRules::AlwaysLong).
  bool AlwaysLong = false;
};

// The longest tag name: names are folded to lower case in a buffer of this size when looked up.
inline constexpr std::size_t LongestTagName = 63;

namespace detail {

constexpr TTagFacts Tag(std::uint16_t code, std::string_view name) { return {code, name, true, false}; }
constexpr TTagFacts LongTag(std::uint16_t code, std::string_view name) { return {code, name, true, true}; }
constexpr TTagFacts NameOnly(std::uint16_t code, std::string_view name) { return {code, name, false, false}; }

// Every named tag code, in code order.
inline constexpr TTagFacts TagFacts[] = {
    Tag(0, "End"),
    Tag(1, "ShowFrame"),
    Tag(2, "DefineShape"),
    Tag(4, "PlaceObject"),
    Tag(5, "RemoveObject"),
    Tag(6, "DefineBits"),
    Tag(7, "DefineButton"),
    Tag(8, "JPEGTables"),
    Tag(9, "SetBackgroundColor"),
    Tag(10, "DefineFont"),
    Tag(11, "DefineText"),
    Tag(12, "DoAction"),
    Tag(13, "DefineFontInfo"),
    Tag(14, "DefineSound"),
    Tag(15, "StartSound"),
    Tag(17, "DefineButtonSound"),
    Tag(18, "SoundStreamHead"),
    LongTag(19, "SoundStreamBlock"),
    LongTag(20, "DefineBitsLossless"),
    Tag(21, "DefineBitsJPEG2"),
    Tag(22, "DefineShape2"),
    Tag(23, "DefineButtonCxform"),
    Tag(24, "Protect"),
    Tag(26, "PlaceObject2"),
    Tag(28, "RemoveObject2"),
    Tag(32, "DefineShape3"),
    Tag(33, "DefineText2"),
    Tag(34, "DefineButton2"),
    Tag(35, "DefineBitsJPEG3"),
    LongTag(36, "DefineBitsLossless2"),
    Tag(37, "DefineEditText"),
    Tag(39, "DefineSprite"),
    // Named, but kept raw.
    NameOnly(40, "NameCharacter"),
    Tag(41, "ProductInfo"),
    Tag(43, "FrameLabel"),
    Tag(45, "SoundStreamHead2"),
    Tag(46, "DefineMorphShape"),
    Tag(48, "DefineFont2"),
    Tag(56, "ExportAssets"),
    Tag(57, "ImportAssets"),
    Tag(58, "EnableDebugger"),
    Tag(59, "DoInitAction"),
    LongTag(60, "DefineVideoStream"),
    Tag(61, "VideoFrame"),
    Tag(62, "DefineFontInfo2"),
    Tag(64, "EnableDebugger2"),
    Tag(65, "ScriptLimits"),
    Tag(66, "SetTabIndex"),
    Tag(69, "FileAttributes"),
    Tag(70, "PlaceObject3"),
    Tag(71, "ImportAssets2"),
    Tag(73, "DefineFontAlignZones"),
    Tag(74, "CSMTextSettings"),
    Tag(75, "DefineFont3"),
    Tag(76, "SymbolClass"),
    Tag(77, "Metadata"),
    Tag(78, "DefineScalingGrid"),
    Tag(82, "DoABC"),
    Tag(83, "DefineShape4"),
    Tag(84, "DefineMorphShape2"),
    Tag(86, "DefineSceneAndFrameLabelData"),
    Tag(87, "DefineBinaryData"),
    Tag(88, "DefineFontName"),
    Tag(89, "StartSound2"),
    // The internal code of a raw tag: no readable tag has it.
    NameOnly(240, "Error Tag"),
};

// The table is in strict code order (so no code is named twice), and no two names are equal
// ignoring ASCII case.
constexpr bool TagFactsAreWellFormed() {
  const std::span<const TTagFacts> facts = TagFacts;
  for (std::size_t i = 0; i < facts.size(); ++i) {
    if (facts[i].Name.empty() || facts[i].Name.size() > LongestTagName) return false;
    if (i > 0 && facts[i - 1].Code >= facts[i].Code) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (platform::SameTextIgnoringAsciiCase(facts[i].Name, facts[j].Name)) return false;
  }
  return true;
}
static_assert(TagFactsAreWellFormed(), "the tag facts are in code order, with names unique ignoring case");

}  // namespace detail

// Every named tag code, in code order: those with a class, 40 NameCharacter (kept raw) and 240
// "Error Tag" (the internal code of a raw tag).
constexpr std::span<const TTagFacts> TagFactsTable() { return detail::TagFacts; }

// The facts of a code, or nullptr for a code that the model does not name.
constexpr const TTagFacts* FindTagFacts(std::uint16_t code) {
  const std::span<const TTagFacts> facts = TagFactsTable();
  const auto at = std::ranges::lower_bound(facts, code, {}, &TTagFacts::Code);
  return at != facts.end() && at->Code == code ? &*at : nullptr;
}

}  // namespace swf
