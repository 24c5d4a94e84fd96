// The registration table of the tag classes: one row per tag code that has a class, with
// everything the model knows of the code: its class, its name (in messages and as its XML
// element), the context the class gets before it reads (at the top level of a movie, inside a
// sprite, from XML), what it leaves for later tags, and two facts of the code itself (always
// written with the long header, a resource definition that MoveResourceTags moves). The factory,
// the tag walk, the sprite reader, LoadFromXML and MoveResourceTags read this one table. The tag
// names and the header writer, which the families themselves use, read the tag facts
// (SWFTagFacts.h) instead, which name no class; the table checks on its first use that every row
// agrees with them, and keeps what it finds wrong in TagRegistryFaults().
//
// The rows are the families' (row type and TagClass: SWFTagClassRow.h, where the steps of adding a
// class are listed); the list of families is TagFamilies(), in swf/tags/TagFamilies.cpp, the one
// unit that includes every family. The table names no family itself: the sprite, a family, reads
// tags of every class through this table.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace swf {

// One tag family: the rows its own files list.
using TTagFamily = std::span<const TTagClassRow> (*)();
// Every tag family (defined in swf/tags/TagFamilies.cpp).
std::span<const TTagFamily> TagFamilies();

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
// What the table found wrong with its rows when it was built, one message each ("Tag registration:
// ..."), empty for a sound table: a row the tag facts do not give (its code, name or AlwaysLong),
// a code with two rows, an invalid row, and codes the facts give a class that no family has a row
// for (a family left out of TagFamilies()). The table is built from the rows that are sound (a code
// without its row stays raw, bytes kept), so one fault fails the one test that reads this list
// instead of every test that makes a tag.
std::span<const std::string> TagRegistryFaults();

// Sets the context fields of a tag that is about to read its body, by its row and the scope;
// nothing for a raw tag.
void SetTagContext(TSWFObject& tag, const TTagReadContext& context, TTagScope scope);
// The same for a tag about to read its XML element: the version, where its row says so.
void SetXMLTagContext(TSWFObject& tag, std::uint8_t version, TTagScope scope);
// Takes from a tag that has just been read what later tags need (a sound stream head's
// compression for the stream blocks that follow it).
void NoteTagRead(const TSWFObject& tag, TTagReadContext& context);

}  // namespace swf
