/*
 * Reads, writes and converts a sprite's clip actions: a reserved word, the union of events, then
 * records of event flags, a byte size, an optional key code and actions, ended by a flags value of
 * zero. DecodeClipEventFlags and WriteClipEventFlags move between the file's bit layout and the
 * model's bits, where bit n is the n-th entry of EventNames. ReadFromStream hands each record's
 * bytes to ReadRecordActions, which falls back to a raw block. WriteToStream writes a size
 * placeholder for each record and patches it once the record's bytes are out.
 */
#include "swf/records/ClipActions.h"

#include "swf/RecordChecks.h"
#include "swf/SWFRecords.h"
#include "swf/XMLValues.h"
#include "swf/actions/ActionListXML.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <string_view>

namespace swf {

namespace {

// Indexed by model bit, so index n names bit 1u << n and KeyPress at 17 matches ceKeyPress. The
// first 16 fit the 16-bit form; Construct, KeyPress and DragOut fit only the 32-bit one.
constexpr std::string_view EventNames[19] = {
    "KeyUp",   "KeyDown",        "MouseUp", "MouseDown", "MouseMove",  "Unload",    "EnterFrame",
    "Load",    "DragOver",       "RollOut", "RollOver",  "ReleaseOutside", "Release", "Press",
    "Initialize", "Data",        "Construct", "KeyPress", "DragOut"};

std::uint32_t ReadFlagValue(TBitsEngine& be, std::uint8_t swfVersion) {
  // The same width holds the union, each record's flags and the zero end flag.
  return swfVersion >= 6 ? be.ReadDWord() : be.ReadWord();
}

// A record's actions: parsed when they parse into exactly their bytes, end code last; else one
// raw block of the bytes, which holds the end byte itself.
void ReadRecordActions(TSWFClipActionRecord& record, const std::uint8_t* bytes, std::size_t size, bool parseActions) {
  if (parseActions) {
    try {
      TBitsEngine view(bytes, size);
      TSWFActionList parsed;
      // Both are needed: a list whose end code comes before the last byte falls back to raw, so
      // the bytes after it are kept.
      if (ReadActionList(view, parsed, static_cast<std::int64_t>(size)) && view.AtEnd()) {
        while (!parsed.Empty()) record.Add(parsed.Extract(0));
        return;
      }
    } catch (const platform::Exception&) {
      // Kept as bytes below.
    }
    // Leaves the record empty, so the raw block below is its only item, as RawHoldsEnd and the
    // writer's single-byte-code check expect.
    record.Clear();
  }
  // The block holds all size bytes, the end byte among them; RawHoldsEnd stops the writer from
  // adding another.
  record.Add(MakeRawAction(std::span<const std::uint8_t>(bytes, size)));
  record.RawHoldsEnd = true;
}

}  // namespace

void TSWFClipActionRecord::SetKeyCode(std::uint8_t code) {
  KeyCode = code;
  if (code != 0)
    EventFlags |= ceKeyPress;
  else
    EventFlags &= ~ceKeyPress;
}

// AllEventFlags gains only the given events, not a KeyPress added by the key code; UsedEvents
// still finds that KeyPress through the record.
TSWFClipActionRecord& TSWFClipActions::AddRecord(std::uint32_t eventFlags, std::uint8_t keyCode) {
  auto record = std::make_unique<TSWFClipActionRecord>();
  record->EventFlags = eventFlags;
  record->SetKeyCode(keyCode);
  if (keyCode != 0) record->EventFlags |= ceKeyPress;
  AllEventFlags |= eventFlags;
  Records.push_back(std::move(record));
  return *Records.back();
}

TSWFClipActionRecord& TSWFClipActions::GetRecord(std::size_t index) const {
  if (index >= Records.size()) throw platform::EListError("Clip action record " + std::to_string(index) + " outside the list");
  return *Records[index];
}

void CopyClipActionRecord(TSWFClipActionRecord& target, const TSWFClipActionRecord& source) {
  target.KeyCode = source.KeyCode;
  target.EventFlags = source.EventFlags;
  target.RawHoldsEnd = source.RawHoldsEnd;
  // Cleared first, so the target's earlier actions do not stay in front of the copied ones.
  target.Clear();
  CopyActionList(source, target);
}

void TSWFClipActions::Assign(const TSWFClipActions& source) {
  // Assigned to themselves, clip actions stay as they are, as every object of the model does.
  if (&source == this) return;
  AllEventFlags = source.AllEventFlags;
  Reserved = source.Reserved;
  // Records are appended after any the target already holds, each a new record with copied
  // actions.
  for (const auto& record : source.Records) {
    auto copy = std::make_unique<TSWFClipActionRecord>();
    CopyClipActionRecord(*copy, *record);
    Records.push_back(std::move(copy));
  }
}

std::uint32_t TSWFClipActions::UsedEvents() const {
  std::uint32_t used = AllEventFlags;
  for (const auto& record : Records) used |= record->EventFlags;
  // Example: records with flags 0x80001 and 0x2 give 0x3, since 0x80000 is a reserved bit.
  return used & ~ceReserved;
}

std::uint32_t TSWFClipActions::ReservedEventBits() const {
  std::uint32_t reserved = AllEventFlags;
  for (const auto& record : Records) reserved |= record->EventFlags;
  return reserved & ceReserved;
}

std::uint32_t DecodeClipEventFlags(std::uint32_t value, std::uint8_t swfVersion) {
  std::uint32_t flags = 0;
  // The first byte holds bits 0..7 from its top bit down, the second bits 8..15. Example: 16-bit
  // value 0x8081 gives bits 0 (KeyUp), 7 (Load) and 8 (DragOver).
  for (unsigned i = 0; i < 8; ++i) {
    if (value & (0x80u >> i)) flags |= 1u << i;
    if (value & (0x8000u >> i)) flags |= 1u << (8 + i);
  }
  // Only the 32-bit form has these: the third byte's low bits in reverse order (0x40000 becomes
  // bit 16, Construct), and reserved bits left in place.
  if (swfVersion >= 6) {
    flags |= value & ceReserved;
    if (value & 0x40000u) flags |= 1u << 16;
    if (value & 0x20000u) flags |= 1u << 17;
    if (value & 0x10000u) flags |= 1u << 18;
  }
  return flags;
}

void WriteClipEventFlags(std::uint32_t flags, std::uint8_t swfVersion, TBitsEngine& be) {
  // Below SWF 6 only these 16 bits go out, so bits 16..18 are not stored.
  for (unsigned i = 0; i < 16; ++i) be.WriteBit((flags >> i & 1u) != 0);
  if (swfVersion >= 6) {
    // The third byte, reserved top five bits first and then bits 16, 17, 18, which inverts the
    // reversed decode; the fourth byte is all reserved.
    be.WriteBits(flags >> 19 & 0x1F, 5);
    for (unsigned i = 16; i < 19; ++i) be.WriteBit((flags >> i & 1u) != 0);
    be.WriteByte(static_cast<std::uint8_t>(flags >> 24));
  }
}

std::uint32_t ParseClipEventNames(const std::string& text) {
  std::string compact;
  for (const char c : text)
    if (c != ' ') compact += c;
  std::uint32_t flags = 0;
  std::size_t start = 0;
  // The <= gives one more pass for the text after the last comma. Empty text matches nothing and
  // gives 0. Example: "load, keyPress" gives 0x20080.
  while (start <= compact.size()) {
    std::size_t end = compact.find(',', start);
    if (end == std::string::npos) end = compact.size();
    const std::string_view item(compact.data() + start, end - start);
    for (std::size_t n = 0; n < std::size(EventNames); ++n)
      if (platform::SameTextIgnoringAsciiCase(item, EventNames[n])) flags |= 1u << n;
    start = end + 1;
  }
  return flags;
}

std::string ClipEventFlagsToNames(std::uint32_t flags, std::uint8_t swfVersion) {
  std::string names;
  // Below SWF 6, bits 16..18 are skipped even when set.
  const std::size_t last = swfVersion > 5 ? std::size(EventNames) : 16;
  for (std::size_t n = 0; n < last; ++n) {
    if ((flags >> n & 1u) == 0) continue;
    if (!names.empty()) names += ", ";
    names += EventNames[n];
  }
  return names;
}

void TSWFClipActions::ReadFromStream(TBitsEngine& be, std::uint8_t swfVersion, bool parseActions) {
  Reserved = be.ReadWord();
  AllEventFlags = DecodeClipEventFlags(ReadFlagValue(be, swfVersion), swfVersion);
  if (be.AtEnd()) throw platform::EReadError("Clip actions end before their end flag");
  while (true) {
    const std::uint32_t value = ReadFlagValue(be, swfVersion);
    // Zero flags are the end flag, so no record can have them.
    if (value == 0) break;
    const std::uint32_t events = DecodeClipEventFlags(value, swfVersion);
    // Flags with only reserved bits are not zero, yet they name no event.
    if (events == 0) throw platform::EConvertError("Clip action record with event flags " + std::to_string(value) + " and no event");
    auto record = std::make_unique<TSWFClipActionRecord>();
    record->EventFlags = events;
    std::size_t size = be.ReadDWord();
    CheckCountFits(be, size, 1, "Clip action record bytes");
    // A KeyPress record keeps its flag whatever its key code, so it never reads as the end flag.
    if ((events & ceKeyPress) != 0 && swfVersion >= 6) {
      if (size == 0) throw platform::EReadError("Clip action record with KeyPress and no key code");
      record->KeyCode = be.ReadByte();
      // The key code counts in the size, so the actions get one byte less.
      --size;
    }
    const std::span<const std::uint8_t> bytes = be.RemainingBytes().first(size);
    ReadRecordActions(*record, bytes.data(), size, parseActions);
    // ReadRecordActions reads through its own engine over these bytes, so the outer engine moves
    // on here.
    be.Skip(size);
    Records.push_back(std::move(record));
  }
}

void TSWFClipActions::WriteToStream(TBitsEngine& be, std::uint8_t swfVersion) const {
  // The bits the written form carries: 19 events plus reserved bits from SWF 6, only the low 16
  // before it.
  const std::uint32_t form = swfVersion >= 6 ? ceAll | ceReserved : 0xFFFFu;
  if (swfVersion < 6 && ReservedEventBits() != 0)
    throw platform::ERangeError("Clip actions: reserved event bits " + HexNumber(ReservedEventBits()) +
                                " cannot stand in the 16-bit event flags of SWF " + std::to_string(swfVersion));
  be.WriteWord(Reserved);
  WriteClipEventFlags(AllEventFlags, swfVersion, be);
  for (const auto& record : Records) {
    if ((record->EventFlags & form) == 0)
      throw platform::ERangeError("Clip action record without an event of the SWF " + std::to_string(swfVersion) +
                                  " form: it would read as the end of the list");
    WriteClipEventFlags(record->EventFlags, swfVersion, be);
    const std::int64_t sizeAt = be.Position();
    be.WriteDWord(0);
    if (swfVersion >= 6 && (record->EventFlags & ceKeyPress) != 0) be.WriteByte(record->KeyCode);
    WriteActionList(be, *record);
    // The end byte is left out only while the record is still exactly one raw block read with its
    // end byte.
    if (!record->RawHoldsEnd || record->Count() != 1 || dynamic_cast<const TSWFActionByteCode*>(&record->GetAction(0)) == nullptr)
      be.WriteByte(0);
    const std::int64_t end = be.Position();
    // The four bytes of the size field itself are left out. Example: a KeyPress record with a
    // 3-byte action has size 1 + 3 + 1 = 5.
    const std::int64_t size = end - sizeAt - 4;
    if (size > 0xFFFFFFFFll) RaiseFieldRange("Clip action record size", size, 32);
    // Goes back to patch the size, then returns to the end for the next record.
    be.SetPosition(sizeAt);
    be.WriteDWord(static_cast<std::uint32_t>(size));
    be.SetPosition(end);
  }
  if (swfVersion >= 6)
    be.WriteDWord(0);
  else
    be.WriteWord(0);
}

void TSWFClipActions::WriteToXML(const platform::IXMLNode& eventActions, std::uint8_t swfVersion,
                                 TXMLReadWriteSettings& settings) const {
  for (const auto& record : Records) {
    const platform::IXMLNode node = eventActions.AddChild("Actions");
    node.SetAttribute("Event", ClipEventFlagsToNames(record->EventFlags, swfVersion));
    WriteKeptAttr(node, TKept::ClipEventReserved, record->EventFlags & ceReserved, 0u);
    // KeyCode is written for a KeyPress record whatever the version.
    if ((record->EventFlags & ceKeyPress) != 0) node.SetAttribute("KeyCode", record->KeyCode);
    WriteKeptAttr(node, TKept::ClipRawHoldsEnd, record->RawHoldsEnd, false);
    if (!record->Empty()) WriteActionListToXML(node, *record, settings);
  }
}

}  // namespace swf
