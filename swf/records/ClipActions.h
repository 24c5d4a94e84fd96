// The clip actions of a placed sprite instance (the CLIPACTIONS at the end of a PlaceObject2 or
// PlaceObject3 body): records of events, an optional key code and an action list, and the union
// of their events. The event flags take 16 bits in the file before SWF 6 and 32 bits from SWF 6.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/SmallObjects.h"
#include "swf/XMLSettings.h"
#include "swf/actions/ActionBase.h"

#include "platform/XMLNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace swf {

// Clip event bits of the model (bit n is the n-th event name).
inline constexpr std::uint32_t ceKeyPress = 0x20000;
// The events that only the 32-bit form of the flags holds: Construct, KeyPress, DragOut.
inline constexpr std::uint32_t ceOnlyIn32Bits = 0x70000;
// Every event of the model.
inline constexpr std::uint32_t ceAll = 0x7FFFF;
// The bits of the 32-bit flags that the format reserves (the top 5 bits of the third byte and the
// fourth byte): no event takes them, so a flags word holds them in place as read and the writer
// gives them back.
inline constexpr std::uint32_t ceReserved = 0xFFF80000;

// One clip-action record: its actions are the list's items.
class TSWFClipActionRecord : public TSWFActionList {
public:
  // The events, and the reserved bits of the 32-bit form (ceReserved) as read.
  std::uint32_t EventFlags = 0;
  std::uint8_t KeyCode = 0;
  // The record's only item is a raw block read with its own end byte (actions not parsed, or not
  // parseable exactly), so no end byte is written after it. Set by the reader only.
  bool RawHoldsEnd = false;

  // Stores the code; a code other than 0 also sets KeyPress, 0 clears it.
  void SetKeyCode(std::uint8_t code);
};

class TSWFClipActions : public TSmallObject {
public:
  TSWFClipActions() = default;
  TSWFClipActions(const TSWFClipActions&) = delete;
  TSWFClipActions& operator=(const TSWFClipActions&) = delete;

  std::vector<std::unique_ptr<TSWFClipActionRecord>> Records;
  // The union of the records' events, as stored in the file (its reserved bits, ceReserved, too).
  std::uint32_t AllEventFlags = 0;
  // The UI16 before the flags, which the format reserves: kept as read, 0 in clip actions made new.
  std::uint16_t Reserved = 0;

  // A new record with the events and key code (KeyPress set for a key code other than 0); its
  // events join AllEventFlags.
  TSWFClipActionRecord& AddRecord(std::uint32_t eventFlags, std::uint8_t keyCode);
  // EListError outside the list.
  TSWFClipActionRecord& GetRecord(std::size_t index) const;
  // AllEventFlags, then a copy of every record appended.
  void Assign(const TSWFClipActions& source);

  // The events used by the records and AllEventFlags (their reserved bits left out).
  std::uint32_t UsedEvents() const;
  // The reserved bits (ceReserved) of AllEventFlags and of the records' events: only the 32-bit
  // form of the flags holds them.
  std::uint32_t ReservedEventBits() const;

  // The CLIPACTIONS at the engine's position, up to the end flag, within the view (the tag's
  // body). With parseActions each record's actions are parsed; a record whose actions do not
  // parse into exactly its bytes with their end code, or with parseActions off, holds one raw
  // block of its bytes. A record with KeyPress (32-bit form) holds a key-code byte whatever its
  // value, and keeps KeyPress and the code as read, 0 included. The reserved word and the reserved
  // bits of the flags are kept as read. EReadError for a size beyond the bytes left or a list
  // without end flag.
  void ReadFromStream(TBitsEngine& be, std::uint8_t swfVersion, bool parseActions);
  // The CLIPACTIONS for the version (16-bit flags below 6). ERangeError for a record without an
  // event in that form (it would read as the end of the list), for reserved event bits in the
  // 16-bit form (which cannot hold them), or a record above 4 GiB.
  void WriteToStream(TBitsEngine& be, std::uint8_t swfVersion) const;
  // The "EventActions" children: per record an "Actions" element with "Event" (the names of its
  // events), "Reserved" with reserved flag bits, "KeyCode" with KeyPress, and its actions.
  void WriteToXML(const platform::IXMLNode& eventActions, std::uint8_t swfVersion, TXMLReadWriteSettings& settings) const;
};

// Copies the key code, events and actions of a record.
void CopyClipActionRecord(TSWFClipActionRecord& target, const TSWFClipActionRecord& source);

// The model's event bits of a file value in the form of the version (16 bits below 6), with the
// reserved bits of the 32-bit form in place (ceReserved).
std::uint32_t DecodeClipEventFlags(std::uint32_t value, std::uint8_t swfVersion);
// Writes the event bits in the form of the version, the reserved bits too in the 32-bit form.
void WriteClipEventFlags(std::uint32_t flags, std::uint8_t swfVersion, TBitsEngine& be);
// The events named in a comma-separated list (spaces ignored, any letter case; other words
// ignored).
std::uint32_t ParseClipEventNames(const std::string& text);
// The names of the events, joined by ", "; the 32-bit-only events only above version 5.
std::string ClipEventFlagsToNames(std::uint32_t flags, std::uint8_t swfVersion);

}  // namespace swf
