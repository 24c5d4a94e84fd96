/*
 * Reads and writes the four button tags between their SWF bodies and XML elements, with helpers
 * that turn button states, sound transitions and event conditions into file bits or
 * comma-separated text and back. DefineButton and DefineButton2 share TSWFBasedButton's record
 * list, which is read up to a zero flags byte and written with one. Each TSWFButtonRecord creates
 * its matrix, colour transform and filter list on first use through its getters. DefineButton2
 * follows its records with condition-action blocks; their ActionOffset and CondActionSize words
 * are written as 0 and patched once the lengths are known, and the last block keeps size 0.
 * Actions are parsed or kept as one raw action according to ParseActions, and an assigned
 * OnReadEventActions handler takes over reading XML event actions.
 */
#include "swf/tags/ButtonTags.h"

#include "swf/XMLValues.h"
#include "swf/actions/ActionListXML.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <string>

namespace swf {

namespace {

// The tag class rows of the four button tags; the two tags that carry actions get cfParseActions
// as their movie flag.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineButton>(tagDefineButton, "DefineButton", {.Movie = cfParseActions}),
    TagClass<TSWFDefineButtonSound>(tagDefineButtonSound, "DefineButtonSound"),
    TagClass<TSWFDefineButtonCxform>(tagDefineButtonCxform, "DefineButtonCxform"),
    TagClass<TSWFDefineButton2>(tagDefineButton2, "DefineButton2", {.Movie = cfParseActions}),
};

// Indexed by IndexOf, so the names must stay in the enum's order, which is also the order of
// Transitions below.
constexpr std::string_view TransitionNames[ButtonSoundTransitionCount] = {
    "OverUpToIdle", "IdleToOverUp", "OverUpToOverDown", "OverDownToOverUp"};

// The order of the four sound slots in a DefineButtonSound body, and the order in which they are
// read, written, stored and copied.
constexpr TButtonSoundTransition Transitions[ButtonSoundTransitionCount] = {
    TButtonSoundTransition::OverUpToIdle, TButtonSoundTransition::IdleToOverUp,
    TButtonSoundTransition::OverUpToOverDown, TButtonSoundTransition::OverDownToOverUp};

// The transition's enum value, used as an index into TransitionNames and entries_.
std::size_t IndexOf(TButtonSoundTransition transition) { return static_cast<std::size_t>(transition); }

// The bits of a record's flags byte, by state.
struct TStateBit {
  TButtonState State;
  // The state's bit in a record's flags byte: Up 0x01, Over 0x02, Down 0x04, HitTest 0x08.
  std::uint8_t FileBit;
  // The state's word in the "State" attribute, matched ignoring ASCII case.
  std::string_view Name;
};
// In the order of the XML text: Up, Down, Over, HitTest.
constexpr TStateBit StateBits[] = {
    {TButtonState::Up, 0x01, "Up"},
    {TButtonState::Down, 0x04, "Down"},
    {TButtonState::Over, 0x02, "Over"},
    {TButtonState::HitTest, 0x08, "HitTest"},
};

// The conditions of the first condition byte, from its most significant bit down.
constexpr TButtonCondition FirstConditionByte[8] = {
    TButtonCondition::IdleToOverDown,    TButtonCondition::OutDownToIdle,    TButtonCondition::OutDownToOverDown,
    TButtonCondition::OverDownToOutDown, TButtonCondition::OverDownToOverUp, TButtonCondition::OverUpToOverDown,
    TButtonCondition::OverUpToIdle,      TButtonCondition::IdleToOverUp,
};

// True when the conditions hold the bit that ButtonCondition gives for the condition.
bool HasCondition(TSWFButtonConditions conditions, TButtonCondition condition) {
  return (conditions & ButtonCondition(condition)) != 0;
}

// The conditions of the two condition bytes of a block (the key code is the second byte's top
// seven bits).
TSWFButtonConditions ConditionsFromFile(std::uint8_t first, std::uint8_t second) {
  // Example: first 0x01 and second 0x03 give IdleToOverUp (loop bit 7 tests 0x80 >> 7 = 0x01) and
  // OverDownToIdle; the key code 1 is taken by the caller.
  unsigned conditions = 0;
  for (std::size_t bit = 0; bit < 8; ++bit)
    if ((first & (0x80u >> bit)) != 0) conditions |= ButtonCondition(FirstConditionByte[bit]);
  // The second byte's lowest bit is the ninth condition. Its other bits are the key code, which
  // this function leaves out.
  if ((second & 0x01) != 0) conditions |= ButtonCondition(TButtonCondition::OverDownToIdle);
  return static_cast<TSWFButtonConditions>(conditions);
}

// The parts of a comma-separated list, blanks removed.
std::vector<std::string> ListParts(std::string_view text) {
  // Starts with one empty part, so "a,,b" gives an empty middle part. Blanks are dropped even
  // inside a word, so "Over Up" becomes "OverUp".
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == ',') {
      parts.emplace_back();
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      parts.back().push_back(c);
    }
  }
  return parts;
}

bool ListHas(const std::vector<std::string>& parts, std::string_view name) {
  // ASCII case is ignored, so "up" matches "Up".
  for (const std::string& part : parts)
    if (platform::SameTextIgnoringAsciiCase(part, name)) return true;
  return false;
}

bool SameName(const platform::IXMLNode& node, std::string_view name) {
  // Element names are matched ignoring ASCII case, so a "buttonrecord" child is read like a
  // "ButtonRecord" one.
  return platform::SameTextIgnoringAsciiCase(node.NodeName(), name);
}

// Names the button in error messages, e.g. "DefineButton2 7".
std::string ButtonLabel(const char* tag, std::uint16_t id) { return std::string(tag) + " " + std::to_string(id); }

// One raw-bytes action holding the actions up to their end code, which is read too. EReadError
// when no end code lies within the engine's view.
void ReadRawActions(TBitsEngine& be, TSWFActionList& list, const std::string& what) {
  const std::int64_t start = be.Position();
  const std::size_t left = be.BytesLeft();
  // The reads below treat end as the position just past the end code: they take end - start - 1
  // action bytes, then the end code itself, which leaves the engine at end.
  const std::int64_t end = FindActionListEnd(be, static_cast<std::int64_t>(left));
  // An end equal to the start means no end code was found. An end code at the very first byte
  // gives end = start + 1 and an empty raw action.
  if (end == start)
    throw platform::EReadError(what + ": the actions have no end code within " + std::to_string(left) + " bytes");
  list.Add(MakeRawAction(be.ReadByteVector(static_cast<std::size_t>(end - start - 1))));
  be.ReadByte();
}

// The actions up to their end code, parsed or as raw bytes, within the engine's view.
void ReadButtonActions(TBitsEngine& be, TSWFActionList& list, bool parse, const std::string& what) {
  // Unparsed actions become one raw action. Parsed ones go through ReadActionList, whose false
  // result means no end code was met.
  if (!parse) {
    ReadRawActions(be, list, what);
  } else if (!ReadActionList(be, list, static_cast<std::int64_t>(be.BytesLeft()))) {
    throw platform::EReadError(what + ": the actions have no end code within the body");
  }
}

// A value that was measured while writing, as the UI16 it is written in.
std::uint16_t MeasuredWord(std::int64_t value, const char* what) { return CheckedCast<std::uint16_t>(value, what); }

// Writes a UI16 at an earlier position of the output and returns to the end.
void PatchWord(TBitsEngine& be, std::int64_t at, std::uint16_t value) {
  // The end is saved first, so writing goes on after the last byte written and not after the
  // patched word.
  const std::int64_t end = be.Position();
  be.SetPosition(at);
  be.WriteWord(value);
  be.SetPosition(end);
}

}  // namespace

// The rows array has static storage, so the returned span stays valid.
std::span<const TTagClassRow> ButtonTagClasses() { return Rows; }

// ---- TSWFDefineButtonCxform ------------------------------------------------------------------

void TSWFDefineButtonCxform::AssignFrom(const TBasedSWFObject& source) {
  // The base part first, then the plain fields, then the button's transform through its own
  // Assign.
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineButtonCxform>(source, *this);
  TSWFDefineButtonCxformFields::operator=(other);
  ButtonColorTransform.Assign(other.ButtonColorTransform);
}

namespace {

// A transform of the tag as the file holds it: without alpha terms, whatever its HasAlpha says.
void WriteCxformWithoutAlpha(TBitsEngine& be, const TSWFColorTransform& transform) {
  // Only the record's HasAlpha changes; the transform and its form are passed as they are, so the
  // tag keeps any alpha terms in memory.
  TSWFColorTransformRec rec = transform.GetRec();
  rec.HasAlpha = false;
  be.WriteColorTransform(rec, &transform.Form());
}

void WriteCxformNodeWithoutAlpha(const platform::IXMLNode& node, const TSWFColorTransform& transform) {
  // A copy, so the tag's own transform keeps HasAlpha.
  TSWFColorTransform copy;
  copy.Assign(transform);
  if (copy.HasAlpha()) {
    // The form is saved before HasAlpha is turned off and set again afterwards, so the copy keeps
    // the source's form whatever SetHasAlpha does to it.
    const TSWFColorTransformForm form = copy.Form();
    copy.SetHasAlpha(false);
    copy.SetForm(form);
  }
  WriteColorTransformNode(node, copy);
}

}  // namespace

void TSWFDefineButtonCxform::ReadData(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  // The button's transform comes first. It is read without alpha, like every transform that
  // follows.
  ButtonColorTransform.ReadFrom(be, false);
  // Cleared first, so reading a body again does not append to the records of an earlier read.
  RecordColorTransforms.clear();
  // Every CXFORM takes at least one byte, so the loop ends with the body.
  while (!be.AtEnd()) RecordColorTransforms.emplace_back().ReadFrom(be, false);
}

void TSWFDefineButtonCxform::WriteData(TBitsEngine& be) const {
  be.WriteWord(ButtonId);
  // Each transform is written without alpha terms, the form ReadData reads back.
  WriteCxformWithoutAlpha(be, ButtonColorTransform);
  for (const TSWFColorTransform& later : RecordColorTransforms) WriteCxformWithoutAlpha(be, later);
}

void TSWFDefineButtonCxform::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", ButtonId);
  // The button's transform goes on the tag's element itself; each later transform gets its own
  // "Record" child.
  WriteCxformNodeWithoutAlpha(node, ButtonColorTransform);
  for (const TSWFColorTransform& later : RecordColorTransforms)
    WriteCxformNodeWithoutAlpha(node.AddChild("Record"), later);
}

void TSWFDefineButtonCxform::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  ButtonId = node.AttributeAs<std::uint16_t>("ID");
  ReadColorTransformNode(node, ButtonColorTransform);
  // Only "Record" children add transforms, in document order and after any already held; other
  // children are skipped.
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    if (!SameName(child, "Record")) continue;
    ReadColorTransformNode(child, RecordColorTransforms.emplace_back(), false);
  }
}

// ---- TSWFDefineButtonSound -------------------------------------------------------------------

std::string_view ButtonSoundTransitionName(TButtonSoundTransition transition) {
  // Indexes by the enum value, so it relies on TransitionNames following the enum's order.
  return TransitionNames[IndexOf(transition)];
}

bool TSWFDefineButtonSound::HasEntry(TButtonSoundTransition transition) const {
  // True once the slot is allocated, even when its sound ID is 0. EntryPresent is the test that
  // the file and XML paths use.
  return entries_[IndexOf(transition)] != nullptr;
}

TSWFStartSound& TSWFDefineButtonSound::Entry(TButtonSoundTransition transition) {
  std::unique_ptr<TSWFStartSound>& entry = entries_[IndexOf(transition)];
  // Allocated on first use, so asking for an entry makes HasEntry true from then on.
  if (!entry) entry = std::make_unique<TSWFStartSound>();
  return *entry;
}

bool TSWFDefineButtonSound::EntryPresent(TButtonSoundTransition transition) const {
  const std::unique_ptr<TSWFStartSound>& entry = entries_[IndexOf(transition)];
  // A sound ID of 0 counts as no entry. Such an entry is written as a lone 0 word, left out of XML
  // and not copied.
  return entry != nullptr && entry->ID != 0;
}

void TSWFDefineButtonSound::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineButtonSound>(source, *this);
  ButtonId = other.ButtonId;
  // Only present entries are copied, each into a slot that Entry allocates here if needed.
  for (const TButtonSoundTransition transition : Transitions)
    if (other.EntryPresent(transition)) Entry(transition).Assign(*other.entries_[IndexOf(transition)]);
}

void TSWFDefineButtonSound::ReadData(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  for (const TButtonSoundTransition transition : Transitions) {
    const std::int64_t start = be.Position();
    // A sound ID of 0 is the whole slot, two bytes long, and no entry is allocated for it.
    if (be.ReadWord() == 0) continue;
    // The entry's StartSound body begins with the sound ID just read.
    be.SetPosition(start);
    Entry(transition).ReadData(be);
  }
}

void TSWFDefineButtonSound::StoreComputedFields() {
  // Passes the store step on to present entries only.
  for (const TButtonSoundTransition transition : Transitions)
    if (EntryPresent(transition)) entries_[IndexOf(transition)]->StoreComputedFields();
}

void TSWFDefineButtonSound::WriteData(TBitsEngine& be) const {
  be.WriteWord(ButtonId);
  for (const TButtonSoundTransition transition : Transitions) {
    if (EntryPresent(transition)) {
      entries_[IndexOf(transition)]->WriteData(be);
    } else {
      // An absent entry, or one with ID 0, is written as a lone 0 sound ID, which ReadData reads
      // back as no entry.
      be.WriteWord(0);
    }
  }
}

void TSWFDefineButtonSound::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", ButtonId);
  // Each present entry becomes a child named after its transition, e.g. "IdleToOverUp".
  for (const TButtonSoundTransition transition : Transitions)
    if (EntryPresent(transition))
      entries_[IndexOf(transition)]->WriteToXML(node.AddChild(ButtonSoundTransitionName(transition)), settings);
}

void TSWFDefineButtonSound::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ButtonId = node.AttributeAs<std::uint16_t>("ID");
  for (const TButtonSoundTransition transition : Transitions) {
    // Children are found by transition name; when one is missing, its slot is left as it was.
    const platform::IXMLNode child = node.ChildNodes().FindNode(ButtonSoundTransitionName(transition));
    if (!child.IsNull()) Entry(transition).ReadFromXML(child, settings);
  }
}

// ---- Button states and conditions ------------------------------------------------------------

TButtonStates ButtonStatesFromFile(std::uint8_t flags) {
  // Example: flags 0x05 gives Up and Down. The higher bits, which hold reserved bits and
  // DefineButton2 flags, are ignored here.
  TButtonStates states;
  for (const TStateBit& bit : StateBits)
    if ((flags & bit.FileBit) != 0) states.Include(bit.State);
  return states;
}

std::uint8_t ButtonStatesToFile(TButtonStates states) {
  std::uint8_t flags = 0;
  // The inverse of ButtonStatesFromFile: {Up, Over} gives 0x03, and no state gives 0.
  for (const TStateBit& bit : StateBits)
    if (states.Contains(bit.State)) flags = static_cast<std::uint8_t>(flags | bit.FileBit);
  return flags;
}

std::string ButtonStatesToText(TButtonStates states) {
  std::string text;
  // Names follow the order of StateBits, so {Over, Up} is written as "Up, Over".
  for (const TStateBit& bit : StateBits) {
    if (!states.Contains(bit.State)) continue;
    if (!text.empty()) text += ", ";
    text += bit.Name;
  }
  return text;
}

TButtonStates ButtonStatesFromText(std::string_view text) {
  // Unknown words are ignored and case does not matter, so "hittest,up" gives Up and HitTest.
  const std::vector<std::string> parts = ListParts(text);
  TButtonStates states;
  for (const TStateBit& bit : StateBits)
    if (ListHas(parts, bit.Name)) states.Include(bit.State);
  return states;
}

// Name i stands for bit i of a TSWFButtonConditions value in the two text conversions below:
// IdleToOverUp is bit 0 and OverDownToIdle bit 8.
const std::array<std::string_view, ButtonConditionCount> ButtonConditionNames = {
    "IdleToOverUp",      "OverUpToIdle",  "OverUpToOverDown", "OverDownToOverUp", "OutDownToOverDown",
    "OverDownToOutDown", "OutDownToIdle", "IdleToOverDown",   "OverDownToIdle",
};

TSWFButtonConditions ButtonConditionsFromText(std::string_view text) {
  const std::vector<std::string> parts = ListParts(text);
  TSWFButtonConditions conditions = 0;
  for (std::size_t i = 0; i < ButtonConditionCount; ++i)
    if (ListHas(parts, ButtonConditionNames[i])) conditions = static_cast<TSWFButtonConditions>(conditions | 1u << i);
  return conditions;
}

std::string ButtonConditionsToText(TSWFButtonConditions conditions) {
  std::string text;
  for (std::size_t i = 0; i < ButtonConditionCount; ++i) {
    // Bits at or above ButtonConditionCount have no name and are left out of the text.
    if ((conditions >> i & 1u) == 0) continue;
    if (!text.empty()) text += ", ";
    text += ButtonConditionNames[i];
  }
  return text;
}

// ---- TSWFButtonRecord ------------------------------------------------------------------------

TSWFMatrix& TSWFButtonRecord::GetMatrix() {
  // Created on first use. Both the file path and the XML path fill the matrix through this getter.
  if (!matrix_) matrix_ = std::make_unique<TSWFMatrix>();
  return *matrix_;
}

TSWFColorTransform& TSWFButtonRecord::GetColorTransform() {
  // A new transform starts with alpha terms, the form that DefineButton2 records hold.
  if (!colorTransform_) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->SetHasAlpha(true);
  }
  // Set on every call, not only when the transform is created, so any use of this getter marks the
  // record as having a transform.
  HasColorTransform = true;
  return *colorTransform_;
}

TSWFFilterList& TSWFButtonRecord::GetFilterList() {
  if (!filterList_) {
    filterList_ = std::make_unique<TSWFFilterList>();
    // Set only when the list is created, which is why ReadFromXML sets the flag itself afterwards.
    HasFilterList = true;
  }
  return *filterList_;
}

void TSWFButtonRecord::Assign(const TSWFButtonRecord& source) {
  // Each part the source holds is copied into one that this record creates or already has. Parts
  // the source lacks are left as they are here.
  if (source.colorTransform_) GetColorTransform().Assign(*source.colorTransform_);
  if (source.matrix_) GetMatrix().Assign(*source.matrix_);
  if (source.filterList_) GetFilterList().Assign(*source.filterList_);
  TSWFButtonRecordFields::operator=(source);
}

void TSWFButtonRecord::ReadFromStream(TBitsEngine& be, std::uint8_t flags, bool extended) {
  // The low four bits are the states in both tag kinds; the higher bits are handled below.
  States = ButtonStatesFromFile(flags);
  if (extended) {
    // DefineButton2 uses 0x20 for a blend mode and 0x10 for a filter list, and only its top two
    // bits are kept as reserved.
    Reserved = static_cast<std::uint8_t>(flags & 0xC0);
    HasBlendMode = (flags & 0x20) != 0;
    HasFilterList = (flags & 0x10) != 0;
  } else {
    // DefineButton has no such flags, so all four high bits are kept as reserved and written back.
    Reserved = static_cast<std::uint8_t>(flags & 0xF0);
    HasBlendMode = false;
    HasFilterList = false;
  }
  CharacterID = be.ReadWord();
  Depth = be.ReadWord();
  // The matrix is always in the file; the getter allocates it.
  GetMatrix().ReadFrom(be);
  if (!extended) return;
  // Only DefineButton2 records carry a transform, always with alpha terms. The filter list and
  // then the blend mode follow, each only when its flag is set.
  GetColorTransform().ReadFrom(be, true);
  if (HasFilterList) GetFilterList().ReadFromStream(be);
  if (HasBlendMode) BlendMode = be.ReadByte();
}

// The bits Reserved may use: 0xC0 in DefineButton2 and 0xF0 in DefineButton. The other bits belong
// to states and flags.
std::uint8_t TSWFButtonRecord::ReservedFlagBits(bool extended) { return extended ? 0xC0 : 0xF0; }

void TSWFButtonRecord::WriteToStream(TBitsEngine& be, bool extended) const {
  // Reserved bits outside those allowed would collide with state or flag bits. For example,
  // Reserved 0x20 in a DefineButton2 record would read back as a blend mode.
  if ((Reserved & ~ReservedFlagBits(extended)) != 0)
    throw platform::ERangeError("Button record of character " + std::to_string(CharacterID) + ": reserved flags " +
                                HexNumber(Reserved) + " overlap the defined flags of its " +
                                (extended ? "DefineButton2" : "DefineButton") + " flags byte");
  std::uint8_t flags = ButtonStatesToFile(States);
  if (extended) {
    flags = static_cast<std::uint8_t>(flags | Reserved | (HasBlendMode ? 0x20 : 0) | (HasFilterList ? 0x10 : 0));
  } else {
    flags = static_cast<std::uint8_t>(flags | Reserved);
  }
  // ReadRecords stops at a zero flags byte, so a record with no state and no flag cannot be
  // written. In DefineButton2, a blend-mode or filter flag alone keeps the byte nonzero.
  if (flags == 0)
    throw platform::ERangeError("Button record of character " + std::to_string(CharacterID) + " at depth " +
                                std::to_string(Depth) + " shows in no state: its flags byte 0 would end the records");
  be.WriteByte(flags);
  be.WriteWord(CharacterID);
  be.WriteWord(Depth);
  (matrix_ ? *matrix_ : AbsentMatrix()).WriteTo(be);
  if (!extended) return;
  // Every DefineButton2 record has its transform, always with alpha terms: an absent one is
  // written empty, as GetColorTransform (the tag's store step) makes it.
  const TSWFColorTransform& transform = colorTransform_ ? *colorTransform_ : AbsentColorTransform();
  TSWFColorTransformRec rec = transform.GetRec();
  rec.HasAlpha = true;
  be.WriteColorTransform(rec, &transform.Form());
  // With HasFilterList set and no list, AbsentFilterList is written, so the list the flag
  // announces is still present in the body.
  if (HasFilterList) (filterList_ ? *filterList_ : AbsentFilterList()).WriteToStream(be);
  if (HasBlendMode) be.WriteByte(BlendMode);
}

void TSWFButtonRecord::WriteToXML(const platform::IXMLNode& node) const {
  node.SetAttribute("ID", CharacterID);
  node.SetAttribute("Depth", Depth);
  node.SetAttribute("State", ButtonStatesToText(States));
  // BlendMode appears only when flagged; ReadFromXML sets the flag from the attribute's presence.
  if (HasBlendMode) node.SetAttribute("BlendMode", BlendMode);
  WriteKeptAttr(node, TKept::ButtonRecordReserved, Reserved, 0);
  // The matrix element is always written, through AbsentMatrix when the record has no matrix.
  WriteMatrixNode(node, matrix_ ? *matrix_ : AbsentMatrix(), "Matrix");
  // A transform without terms is left out, unless the byte it was read from carries padding bits:
  // the file form gives them back, so the element must hold them too.
  if (HasColorTransform && colorTransform_ &&
      (colorTransform_->HasAdd() || colorTransform_->HasMult() || colorTransform_->Form().Padding != 0))
    WriteColorTransformNode(node, *colorTransform_);
  // An empty list is written too: its count byte is part of the record.
  if (HasFilterList) (filterList_ ? *filterList_ : AbsentFilterList()).WriteToXML(node.AddChild("Filters"));
}

void TSWFButtonRecord::ReadFromXML(const platform::IXMLNode& node) {
  // ID keeps the record's current value when the attribute is absent; Depth is read with
  // AttributeAs.
  CharacterID = ReadAttribute(node, "ID", CharacterID);
  Depth = node.AttributeAs<std::uint16_t>("Depth");
  // The blend-mode flag is only set here, never cleared, so a fresh record gets it from the
  // attribute's presence.
  if (node.HasAttribute("BlendMode")) {
    HasBlendMode = true;
    BlendMode = node.AttributeAs<std::uint8_t>("BlendMode");
  }
  // Words in "State" that are not state names are ignored.
  States = ButtonStatesFromText(node.Attribute("State"));
  Reserved = ReadKeptAttr(node, TKept::ButtonRecordReserved);
  // The matrix is created whether or not a "Matrix" element is present.
  ReadMatrixNode(node, GetMatrix(), "Matrix");
  // The transform is read from the record's element, and only when a "ColorTransform" child
  // exists.
  if (!node.ChildNodes().FindNode("ColorTransform").IsNull()) {
    ReadColorTransformNode(node, GetColorTransform());
    HasColorTransform = true;
  }
  const platform::IXMLNode filters = node.ChildNodes().FindNode("Filters");
  if (!filters.IsNull()) GetFilterList().ReadFromXML(filters);
  // Set from the child's presence, because GetFilterList sets the flag only when it first creates
  // the list.
  HasFilterList = !filters.IsNull();
}

// ---- TSWFBasedButton -------------------------------------------------------------------------

TSWFButtonRecord& TSWFBasedButton::GetRecord(std::size_t index) const {
  // Bounds-checked access to records that the list owns.
  if (index >= ButtonRecords.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *ButtonRecords[index];
}

void TSWFBasedButton::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFBasedButton>(source, *this);
  ButtonID = other.ButtonID;
  for (const auto& record : other.ButtonRecords) {
    // Each record is copied into a new one owned by this tag and appended after any records
    // already held.
    auto copy = std::make_unique<TSWFButtonRecord>(record->CharacterID);
    copy->Assign(*record);
    ButtonRecords.push_back(std::move(copy));
  }
}

void TSWFBasedButton::ReadRecords(TBitsEngine& be, bool extended) {
  // Cleared first. The loop consumes the zero flags byte that ends the list.
  ButtonRecords.clear();
  // Every record takes at least five bytes, so the loop ends with the body.
  for (std::uint8_t flags = be.ReadByte(); flags != 0; flags = be.ReadByte()) {
    auto record = std::make_unique<TSWFButtonRecord>();
    record->ReadFromStream(be, flags, extended);
    ButtonRecords.push_back(std::move(record));
  }
}

void TSWFBasedButton::WriteRecords(TBitsEngine& be, bool extended) const {
  // The terminating zero byte follows the records; WriteToStream rejects any record whose flags
  // byte would be zero.
  for (const auto& record : ButtonRecords) record->WriteToStream(be, extended);
  be.WriteByte(0);
}

void TSWFBasedButton::WriteRecordsToXML(const platform::IXMLNode& node) const {
  for (const auto& record : ButtonRecords) record->WriteToXML(node.AddChild("ButtonRecord"));
}

void TSWFBasedButton::ReadRecordFromXML(const platform::IXMLNode& node) {
  auto record = std::make_unique<TSWFButtonRecord>();
  record->ReadFromXML(node);
  // The tag ID chooses which reserved bits are allowed, so a bad value fails while the XML is read
  // rather than when the tag is written.
  const bool extended = TagID == tagDefineButton2;
  if ((record->Reserved & ~TSWFButtonRecord::ReservedFlagBits(extended)) != 0)
    throw platform::EConvertError("Button record \"Reserved\" " + std::to_string(record->Reserved) +
                                  " overlaps the defined flags of its " +
                                  (extended ? "DefineButton2" : "DefineButton") + " flags byte");
  ButtonRecords.push_back(std::move(record));
}

// ---- TSWFDefineButton ------------------------------------------------------------------------

void TSWFDefineButton::AssignFrom(const TBasedSWFObject& source) {
  TSWFBasedButton::AssignFrom(source);
  // The actions are copied after the records, which the base part assigns.
  CopyActionList(AssignSource<TSWFDefineButton>(source, *this).Actions, Actions);
}

void TSWFDefineButton::ReadData(TBitsEngine& be) {
  ButtonID = be.ReadWord();
  // DefineButton records carry no transform, filters or blend mode.
  ReadRecords(be, false);
  // Cleared first; the actions are then read up to their end code within the body.
  Actions.Clear();
  ReadButtonActions(be, Actions, ParseActions, ButtonLabel("DefineButton", ButtonID));
}

void TSWFDefineButton::WriteData(TBitsEngine& be) const {
  be.WriteWord(ButtonID);
  WriteRecords(be, false);
  // The end code is written here, not by WriteActionList, and ReadData reads it back with the
  // actions.
  WriteActionList(be, Actions);
  be.WriteByte(actEnd);
}

void TSWFDefineButton::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", ButtonID);
  WriteRecordsToXML(node);
  // An empty action list gives no "EventActions" child, although the body still ends with an end
  // code.
  if (!Actions.Empty()) WriteActionListToXML(node.AddChild("EventActions"), Actions, settings);
}

void TSWFDefineButton::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  // ID keeps its current value when the attribute is absent.
  ButtonID = ReadAttribute(node, "ID", ButtonID);
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    if (SameName(child, "ButtonRecord")) {
      ReadRecordFromXML(child);
    } else if (SameName(child, "EventActions")) {
      // An assigned handler reads the element in place of the default action reader.
      if (OnReadEventActions) {
        OnReadEventActions(*this, child);
      } else {
        ReadActionListFromXML(child, Actions, settings);
      }
    }
  }
}

// ---- TSWFButtonCondAction --------------------------------------------------------------------

void TSWFButtonCondAction::Assign(const TSWFButtonCondAction& source) {
  KeyCode = source.KeyCode;
  Conditions = source.Conditions;
  // The block is itself an action list, so CopyActionList copies its actions.
  CopyActionList(source, *this);
}

void TSWFButtonCondAction::WriteToStream(TBitsEngine& be, bool isLast) const {
  const std::int64_t start = be.Position();
  // CondActionSize is written as 0 first and patched below once the block's length is known.
  be.WriteWord(0);
  // The first condition byte, most significant bit first, in the order of FirstConditionByte,
  // matching how ConditionsFromFile reads it.
  for (const TButtonCondition condition : FirstConditionByte) be.WriteBit(HasCondition(Conditions, condition));
  // The second byte holds KeyCode in its top seven bits and OverDownToIdle in its lowest bit. For
  // example, KeyCode 13 with OverDownToIdle gives 0x1B.
  be.WriteBits(KeyCode, 7);
  be.WriteBit(HasCondition(Conditions, TButtonCondition::OverDownToIdle));
  WriteActionList(be, *this);
  be.WriteByte(actEnd);
  // The size counts from the size word to the end code: 2 size bytes, 2 condition bytes, 3 action
  // bytes and 1 end code give 8. The last block keeps 0, which ReadData takes as the end.
  if (!isLast) PatchWord(be, start, MeasuredWord(be.Position() - start, "DefineButton2 CondActionSize"));
}

// ---- TSWFDefineButton2 -----------------------------------------------------------------------

TSWFButtonCondAction& TSWFDefineButton2::GetCondAction(std::size_t index) const {
  if (index >= CondActions.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *CondActions[index];
}

TSWFButtonCondAction& TSWFDefineButton2::AddCondAction() {
  // Each block is held by pointer, so the returned reference stays valid as the list grows.
  CondActions.push_back(std::make_unique<TSWFButtonCondAction>());
  return *CondActions.back();
}

void TSWFDefineButton2::AssignFrom(const TBasedSWFObject& source) {
  TSWFBasedButton::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineButton2>(source, *this);
  // The plain fields, then a copy of each block, appended after any blocks already held.
  TSWFDefineButton2Fields::operator=(other);
  const std::size_t count = other.CondActions.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TSWFButtonCondAction& block = *other.CondActions[i];
    AddCondAction().Assign(block);
  }
}

void TSWFDefineButton2::ReadData(TBitsEngine& be) {
  ButtonID = be.ReadWord();
  const std::string what = ButtonLabel("DefineButton2", ButtonID);
  const std::uint8_t flags = be.ReadByte();
  // Bit 0 is TrackAsMenu; the other seven bits are kept as Reserved for writing back.
  TrackAsMenu = (flags & 0x01) != 0;
  Reserved = static_cast<std::uint8_t>(flags & 0xFE);
  // ActionOffset counts from the start of its own field.
  const std::int64_t offsetField = be.Position();
  const std::uint16_t actionOffset = be.ReadWord();
  ReadRecords(be, true);
  CondActions.clear();
  // An offset of 0 means there are no condition blocks, and the body is not read further.
  if (actionOffset == 0) return;
  // The writer puts the blocks right after the records; any other offset, or one that points at
  // the end of the body, could not be written back as read.
  const std::int64_t recordsEnd = be.Position() - offsetField;
  if (actionOffset != recordsEnd || be.AtEnd())
    throw platform::EReadError(what + ": ActionOffset " + std::to_string(actionOffset) + " for records ending at " +
                               std::to_string(recordsEnd) + " with " + std::to_string(be.BytesLeft()) +
                               " bytes of blocks");
  for (;;) {
    const std::size_t index = CondActions.size();
    const std::string block = what + " block " + std::to_string(index);
    // Each block is a UI16 CondActionSize, two condition bytes, and then its actions with their
    // end code.
    const std::uint16_t size = be.ReadWord();
    TSWFButtonCondAction& cond = AddCondAction();
    const std::uint8_t first = be.ReadByte();
    const std::uint8_t second = be.ReadByte();
    cond.Conditions = ConditionsFromFile(first, second);
    // The key code is the second byte's top seven bits.
    cond.KeyCode = static_cast<std::uint8_t>(second >> 1);
    // Size 0 marks the last block, whose actions run to their end code within the rest of the
    // body.
    if (size == 0) {
      ReadButtonActions(be, cond, ParseActions, block);
      return;
    }
    // The size covers its own word and the two condition bytes, so a size below 4 cannot hold
    // them.
    if (size < 4)
      throw platform::EReadError(block + ": CondActionSize " + std::to_string(size) + " is shorter than its fields");
    // The block's actions end with their end code exactly at the block's end.
    TBitsEngine view = be.ReadView(size - 4u);
    // The actions are read inside a view of size - 4 bytes, so they cannot run on into the next
    // block.
    ReadButtonActions(view, cond, ParseActions, block);
    if (!view.AtEnd())
      throw platform::EReadError(block + ": " + std::to_string(view.BytesLeft()) +
                                 " bytes after the end code of its actions");
    // A block with a nonzero size must be followed by another; only size 0 ends the list.
    if (be.AtEnd()) throw platform::EReadError(what + ": the body ends before a block with CondActionSize 0");
  }
}

void TSWFDefineButton2::StoreComputedFields() {
  // Gives every record a transform with alpha terms and sets its HasColorTransform; WriteToStream
  // writes a transform for each record in any case.
  for (const auto& record : ButtonRecords) record->GetColorTransform();
}

void TSWFDefineButton2::WriteData(TBitsEngine& be) const {
  be.WriteWord(ButtonID);
  // Bit 0 of the flags byte is TrackAsMenu, so Reserved may not use it.
  if ((Reserved & 0x01) != 0)
    throw platform::ERangeError(ButtonLabel("DefineButton2", ButtonID) + ": reserved flags " + HexNumber(Reserved) +
                                " overlap TrackAsMenu");
  be.WriteByte(static_cast<std::uint8_t>(Reserved | (TrackAsMenu ? 0x01 : 0x00)));
  const std::int64_t offsetField = be.Position();
  // ActionOffset is written as 0 and stays 0 when there are no blocks, which ReadData takes as
  // none.
  be.WriteWord(0);
  WriteRecords(be, true);
  if (CondActions.empty()) return;
  // Patched with the distance from the offset field to just past the records' zero byte, the value
  // ReadData checks.
  PatchWord(be, offsetField, MeasuredWord(be.Position() - offsetField, "DefineButton2 ActionOffset"));
  // Only the last block gets isLast, so it keeps CondActionSize 0.
  for (std::size_t i = 0; i < CondActions.size(); ++i) CondActions[i]->WriteToStream(be, i + 1 == CondActions.size());
}

void TSWFDefineButton2::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", ButtonID);
  // TrackAsMenu is always written, false included.
  node.SetAttribute("TrackAsMenu", TrackAsMenu);
  WriteKeptAttr(node, TKept::Button2Reserved, Reserved, 0);
  WriteRecordsToXML(node);
  if (CondActions.empty()) return;
  const platform::IXMLNode events = node.AddChild("EventActions");
  for (const auto& block : CondActions) {
    const platform::IXMLNode element = events.AddChild("Actions");
    // The conditions as comma-separated names; the text is empty when no condition is set.
    element.SetAttribute("Event", ButtonConditionsToText(block->Conditions));
    // KeyCode is left out when 0, which ReadCondActionsXML takes as the default.
    if (block->KeyCode != 0) element.SetAttribute("KeyCode", block->KeyCode);
    if (!block->Empty()) WriteActionListToXML(element, *block, settings);
  }
}

void TSWFDefineButton2::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ButtonID = ReadAttribute(node, "ID", ButtonID);
  // A missing TrackAsMenu reads as false; ID keeps its current value when absent.
  TrackAsMenu = ReadAttribute(node, "TrackAsMenu", false);
  Reserved = ReadKeptAttr(node, TKept::Button2Reserved);
  // Checked on reading, so the overlap fails here rather than when the tag is written.
  if ((Reserved & 0x01) != 0)
    throw platform::EConvertError("DefineButton2 \"Reserved\" " + std::to_string(Reserved) + " overlaps TrackAsMenu");
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    if (SameName(child, "ButtonRecord")) {
      ReadRecordFromXML(child);
    } else if (SameName(child, "EventActions")) {
      // The handler takes the element only when it names a code type or a file. Otherwise its
      // "Actions" children are read as blocks.
      if ((child.HasAttribute("CodeType") || child.HasAttribute("File")) && OnReadEventActions) {
        OnReadEventActions(*this, child);
      } else {
        ReadCondActionsXML(child, settings);
      }
    }
  }
}

void TSWFDefineButton2::ReadCondActionsXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    if (!SameName(child, "Actions")) continue;
    // Each "Actions" child adds a block, with its conditions and key code set here even when a
    // handler reads its actions.
    TSWFButtonCondAction& block = AddCondAction();
    block.Conditions = ButtonConditionsFromText(child.Attribute("Event"));
    block.KeyCode = ReadAttribute(child, "KeyCode", std::uint8_t{0});
    if (OnReadEventActions) {
      // The handler is passed the tag and the child element, not the new block.
      OnReadEventActions(*this, child);
    } else {
      ReadActionListFromXML(child, block, settings);
    }
  }
}

}  // namespace swf
