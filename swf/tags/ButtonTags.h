// The button tags: DefineButton, DefineButton2, DefineButtonCxform, DefineButtonSound.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"
#include "swf/actions/ActionBase.h"
#include "swf/records/Filters.h"
#include "swf/XMLValues.h"
#include "swf/tags/Sounds.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDefineButton = 7;
inline constexpr std::uint16_t tagDefineButtonSound = 17;
inline constexpr std::uint16_t tagDefineButtonCxform = 23;
inline constexpr std::uint16_t tagDefineButton2 = 34;

// ---- Button states and conditions ------------------------------------------------------------

// The states in which a button record's character shows.
enum class TButtonState : std::uint8_t { Up, Down, Over, HitTest };

// A set of button states: bit n of the byte for the n-th member of TButtonState. The file's flags
// byte orders them differently (Up 0x01, Over 0x02, Down 0x04, HitTest 0x08): the two forms are
// converted member by member, by name (ButtonStatesFromFile, ButtonStatesToFile).
class TButtonStates {
public:
  constexpr TButtonStates() = default;
  constexpr TButtonStates(std::initializer_list<TButtonState> states) {
    for (const TButtonState s : states) Include(s);
  }
  constexpr bool Contains(TButtonState state) const { return (bits_ >> static_cast<unsigned>(state) & 1u) != 0; }
  constexpr void Include(TButtonState state) {
    bits_ = static_cast<std::uint8_t>(bits_ | 1u << static_cast<unsigned>(state));
  }
  constexpr bool Empty() const { return bits_ == 0; }
  friend constexpr bool operator==(TButtonStates, TButtonStates) = default;

private:
  std::uint8_t bits_ = 0;
};

// The states of the four low bits of a record's flags byte.
TButtonStates ButtonStatesFromFile(std::uint8_t flags);
// The four low bits of the flags byte for the states.
std::uint8_t ButtonStatesToFile(TButtonStates states);
// The names of the states in the order Up, Down, Over, HitTest, joined by ", " (empty for none).
std::string ButtonStatesToText(TButtonStates states);
// The states named in a text: blanks removed, split at commas, each part compared with the four
// names in any letter case; other parts are ignored.
TButtonStates ButtonStatesFromText(std::string_view text);

// The state transitions that run a condition-action block; bit n of TSWFButtonConditions for
// member n, and the names are the words of the XML form.
enum class TButtonCondition : std::uint8_t {
  IdleToOverUp,
  OverUpToIdle,
  OverUpToOverDown,
  OverDownToOverUp,
  OutDownToOverDown,
  OverDownToOutDown,
  OutDownToIdle,
  IdleToOverDown,
  OverDownToIdle,
};
inline constexpr std::size_t ButtonConditionCount = 9;
using TSWFButtonConditions = std::uint16_t;
constexpr TSWFButtonConditions ButtonCondition(TButtonCondition condition) {
  return static_cast<TSWFButtonConditions>(1u << static_cast<unsigned>(condition));
}
// The names of the conditions in bit order.
extern const std::array<std::string_view, ButtonConditionCount> ButtonConditionNames;
// The conditions named in a text: blanks removed, split at commas, each part compared with the
// nine names in any letter case; other parts are ignored.
TSWFButtonConditions ButtonConditionsFromText(std::string_view text);
// The names of the members in bit order, joined by ", " (empty for none).
std::string ButtonConditionsToText(TSWFButtonConditions conditions);

// ---- Button records ----------------------------------------------------------------------------

// The values of a button record, which Assign copies in one step after the parts (so the flags
// are the source's whatever making a part set).
struct TSWFButtonRecordFields {
  std::uint8_t BlendMode = 0;
  bool HasBlendMode = false;
  bool HasFilterList = false;
  TButtonStates States;
  std::uint16_t CharacterID = 0;
  std::uint16_t Depth = 0;
  bool HasColorTransform = false;
  // Bits of the flags byte that the record's tag gives no meaning, kept as read (0 in a record
  // made new): the top four in DefineButton, the top two in DefineButton2.
  std::uint8_t Reserved = 0;
};

// One BUTTONRECORD: a character placed at a depth with a matrix, shown in some of the button's
// states; in DefineButton2 also a colour transform, and optionally filters and a blend mode.
class TSWFButtonRecord : public TSmallObject, public TSWFButtonRecordFields {
public:
  explicit TSWFButtonRecord(std::uint16_t characterID = 0) { CharacterID = characterID; }
  TSWFButtonRecord(const TSWFButtonRecord&) = delete;
  TSWFButtonRecord& operator=(const TSWFButtonRecord&) = delete;

  // The matrix, created when absent.
  TSWFMatrix& GetMatrix();
  // The colour transform, created with HasAlpha when absent; sets HasColorTransform.
  TSWFColorTransform& GetColorTransform();
  // The filter list, created when absent (which sets HasFilterList).
  TSWFFilterList& GetFilterList();
  bool HasMatrixObject() const { return matrix_ != nullptr; }
  bool HasColorTransformObject() const { return colorTransform_ != nullptr; }

  // Copies the flags, states, character, depth, blend mode, the matrix, the colour transform
  // when the source has one and the filters when the source has a list.
  void Assign(const TSWFButtonRecord& source);
  // The record after its flags byte, as DefineButton (extended false) or DefineButton2 reads it;
  // `flags` is that byte. The matrix and colour transform keep the bytes they were read from.
  void ReadFromStream(TBitsEngine& be, std::uint8_t flags, bool extended);
  // The record as DefineButton (extended false: no transform, filters or blend mode) or
  // DefineButton2 writes it, always with the colour transform (an absent one is written as an
  // empty one with alpha terms, as GetColorTransform would make it). ERangeError for a record
  // whose flags byte would be 0, which reads as the end of the record list.
  void WriteToStream(TBitsEngine& be, bool extended) const;
  // The bits of the flags byte that Reserved may hold: the top two of DefineButton2 (extended),
  // the top four of DefineButton. Any other bit of Reserved is refused, in XML and on writing.
  static std::uint8_t ReservedFlagBits(bool extended);
  // "ID", "Depth", "State", "BlendMode" with HasBlendMode, "Reserved" when not 0; the child
  // "Matrix"; "ColorTransform" when the record has one with add or multiply terms, or one read
  // with padding bits set; "Filters" with HasFilterList.
  void WriteToXML(const platform::IXMLNode& node) const;
  // "ID" when present, "Depth" and "State" (required), "BlendMode" when present; the matrix of
  // "Matrix"; a "ColorTransform" child sets the transform; a "Filters" child the filters.
  void ReadFromXML(const platform::IXMLNode& node);

private:
  std::unique_ptr<TSWFMatrix> matrix_;
  std::unique_ptr<TSWFColorTransform> colorTransform_;
  std::unique_ptr<TSWFFilterList> filterList_;
};

// ---- The button tags -------------------------------------------------------------------------

class TSWFBasedButton;
// Reads event actions of the XML form instead of the button (Sender: the tag; Node: the element).
using TReadEventActionsEvent = std::function<void(TSWFBasedButton& sender, const platform::IXMLNode& node)>;

// What DefineButton and DefineButton2 share: the button's ID and its records.
class TSWFBasedButton : public TSWFObject {
public:
  std::uint16_t ButtonID = 0;
  std::vector<std::unique_ptr<TSWFButtonRecord>> ButtonRecords;
  // Set by the tag list reader: actions are read into objects (else kept as bytes).
  bool ParseActions = false;
  // Optional reader of event actions in the XML form.
  TReadEventActionsEvent OnReadEventActions;

  // The record at an index; EListError outside the list.
  TSWFButtonRecord& GetRecord(std::size_t index) const;

  std::uint8_t MinVersion() const override { return 3; }

protected:
  explicit TSWFBasedButton(std::uint16_t tagID) : TSWFObject(tagID) {}
  // The records up to their end byte 0; extended for DefineButton2.
  void ReadRecords(TBitsEngine& be, bool extended);
  // Every record, then the end byte.
  void WriteRecords(TBitsEngine& be, bool extended) const;
  void WriteRecordsToXML(const platform::IXMLNode& node) const;
  // A new record read from the element, appended.
  void ReadRecordFromXML(const platform::IXMLNode& node);

  // BodySize, the header form, ButtonID and a copy of every record appended; ParseActions and
  // OnReadEventActions are not copied.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineButton (7): UI16 ButtonID, the records up to a 0 byte, then one action list with its end
// code, which ends the body.
class TSWFDefineButton : public TSWFBasedButton {
public:
  TSWFDefineButton() : TSWFBasedButton(tagDefineButton) {}

  TSWFActionList Actions;

  // The action at an index; EListError outside the list.
  TSWFAction& GetAction(std::size_t index) const { return Actions.GetAction(index); }

  // The largest MinVersion of the actions, at least 3.
  std::uint8_t MinVersion() const override { return Actions.MinVersion(); }
  // The records, then the actions: parsed (ParseActions), or as one raw-bytes action of the bytes
  // before the end code. The actions may take the whole rest of the body, however long; no end
  // code within it raises EReadError, so the tag stays raw with its bytes.
  void ReadData(TBitsEngine& be) override;
  // The records without the parts only DefineButton2 records hold, the end byte, the actions and
  // their end code.
  void WriteData(TBitsEngine& be) const override;
  // "ID", a "ButtonRecord" child per record and, with actions, the child "EventActions".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" when present; each "ButtonRecord" child appends a record; "EventActions" goes to
  // OnReadEventActions when it is assigned, else its actions are appended to Actions.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // The records as TSWFBasedButton copies them, then the actions (CopyActionList).
  void AssignFrom(const TBasedSWFObject& source) override;
};

// One BUTTONCONDACTION of DefineButton2: the transitions and key that run it, and its actions (the
// list's own items).
class TSWFButtonCondAction : public TSWFActionList {
public:
  TSWFButtonConditions Conditions = 0;
  // The key that runs the actions, 0 for none; 7 bits in the file.
  std::uint8_t KeyCode = 0;

  // KeyCode, Conditions and a copy of the actions (which must be empty here).
  void Assign(const TSWFButtonCondAction& source);
  // UI16 CondActionSize (0 for the last block, else the block's length), the condition bytes,
  // the actions and their end code. ERangeError for a key code above 127 or a block longer than
  // 65535 bytes.
  void WriteToStream(TBitsEngine& be, bool isLast) const;
};

// The values of a DefineButton2, which Assign copies in one step.
struct TSWFDefineButton2Fields {
  bool TrackAsMenu = false;
  // The seven other bits of the flags byte, kept as read (0 in a tag made new).
  std::uint8_t Reserved = 0;
};

// DefineButton2 (34): UI16 ButtonID, a flags byte (TrackAsMenu in bit 0), UI16 ActionOffset,
// the records (with colour transforms) up to a 0 byte, then the condition-action blocks.
class TSWFDefineButton2 : public TSWFBasedButton, public TSWFDefineButton2Fields {
public:
  TSWFDefineButton2() : TSWFBasedButton(tagDefineButton2) {}

  // The condition-action blocks, a list of their own.
  std::vector<std::unique_ptr<TSWFButtonCondAction>> CondActions;

  // The block at an index; EListError outside the list.
  TSWFButtonCondAction& GetCondAction(std::size_t index) const;
  // A new empty block, appended.
  TSWFButtonCondAction& AddCondAction();

  // The fields and records, then the blocks one after another up to the one whose size field
  // is 0. Each block's actions (parsed, or one raw-bytes action) must end with their end code
  // exactly at the block's end (for the last block: within the body). EReadError for an
  // ActionOffset that does not point at the end of the records, for a body that ends before the
  // last block, and for a block cut by the body's end or without its end code: the tag then
  // stays raw with its bytes.
  void ReadData(TBitsEngine& be) override;
  // ActionOffset and the blocks' sizes are worked out from the bytes written; every record gets
  // a colour transform. ERangeError for an offset or size beyond 16 bits.
  void WriteData(TBitsEngine& be) const override;
  // Every button record gets its colour transform (GetColorTransform: made empty with alpha terms
  // when absent, HasColorTransform set), as the records are written.
  void StoreComputedFields() override;
  // "ID", "TrackAsMenu", "Reserved" when not 0, a "ButtonRecord" child per record, and with
  // blocks a child "EventActions" holding per block an "Actions" element: "Event" (the names of
  // its conditions), "KeyCode" when not 0, and its actions.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" when present, "TrackAsMenu" (false when absent); each "ButtonRecord" child appends a
  // record; "EventActions" goes to OnReadEventActions when it has a "CodeType" or "File"
  // attribute and a handler is assigned, else ReadCondActionsXML reads it.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // Appends a block per "Actions" child of the element: "Event" (required), "KeyCode" when
  // present, then the actions (through OnReadEventActions when assigned). Other children are
  // skipped.
  void ReadCondActionsXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings);

protected:
  // The records as TSWFBasedButton copies them, TrackAsMenu, the reserved flags and a copy of
  // every block appended.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a DefineButtonCxform, which Assign copies in one step.
struct TSWFDefineButtonCxformFields {
  std::uint16_t ButtonId = 0;
  // The CXFORMs that follow the first one in the body (none in most movies), each with the form
  // it was read with.
  std::vector<TSWFColorTransform> RecordColorTransforms;
};

// DefineButtonCxform (23): UI16 ButtonId, then a CXFORM without alpha terms. Some authoring tools
// write one CXFORM per record of the button; the ones after the first are kept in
// RecordColorTransforms, in file order, so the body comes back whole.
class TSWFDefineButtonCxform : public TSWFObject, public TSWFDefineButtonCxformFields {
public:
  TSWFDefineButtonCxform() : TSWFObject(tagDefineButtonCxform) {}

  TSWFColorTransform ButtonColorTransform;

  std::uint8_t MinVersion() const override { return 2; }
  // ButtonId and the first CXFORM, then CXFORMs up to the end of the body into
  // RecordColorTransforms (EReadError for one cut by the end).
  void ReadData(TBitsEngine& be) override;
  // The transforms are written without alpha terms, whatever their HasAlpha says.
  void WriteData(TBitsEngine& be) const override;
  // "ID" and the child "ColorTransform"; then per later transform a child "Record" holding its
  // "ColorTransform".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required), the transform of the child "ColorTransform" (none without it), and one
  // later transform per child "Record".
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, the header form, ButtonId and the transforms.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The four state transitions of a button that DefineButtonSound can give a sound, in file order
// (ButtonSoundChar0 to 3).
enum class TButtonSoundTransition : std::uint8_t { OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp };
inline constexpr std::size_t ButtonSoundTransitionCount = 4;
// The names of the transitions, in file order; the element names of the XML form.
std::string_view ButtonSoundTransitionName(TButtonSoundTransition transition);

// DefineButtonSound (17): UI16 ButtonId, then for each transition in file order a UI16 sound ID,
// followed, when it is not 0, by the SOUNDINFO record of a StartSound.
class TSWFDefineButtonSound : public TSWFObject {
public:
  TSWFDefineButtonSound() : TSWFObject(tagDefineButtonSound) {}

  std::uint16_t ButtonId = 0;

  // True once the entry of the transition exists.
  bool HasEntry(TButtonSoundTransition transition) const;
  // The entry of the transition (a StartSound: the sound's ID and its SOUNDINFO), created when it
  // does not exist yet.
  TSWFStartSound& Entry(TButtonSoundTransition transition);
  TSWFStartSound& OverUpToIdle() { return Entry(TButtonSoundTransition::OverUpToIdle); }
  TSWFStartSound& IdleToOverUp() { return Entry(TButtonSoundTransition::IdleToOverUp); }
  TSWFStartSound& OverUpToOverDown() { return Entry(TButtonSoundTransition::OverUpToOverDown); }
  TSWFStartSound& OverDownToOverUp() { return Entry(TButtonSoundTransition::OverDownToOverUp); }
  // The entry exists and names a sound (ID not 0).
  bool EntryPresent(TButtonSoundTransition transition) const;

  std::uint8_t MinVersion() const override { return 2; }
  void ReadData(TBitsEngine& be) override;
  // A present entry as its StartSound body, any other as a UI16 0.
  void WriteData(TBitsEngine& be) const override;
  // The store step of every entry written (its envelope flag).
  void StoreComputedFields() override;
  // "ID", then one child per present entry, named after its transition, holding the StartSound
  // attributes.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required), then the child of each transition's name, when there is one, into its entry;
  // other children are ignored.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  std::array<std::unique_ptr<TSWFStartSound>, ButtonSoundTransitionCount> entries_;

protected:
  // BodySize, the header form, ButtonId, and each entry present in the source copied onto this
  // tag's entry (entries absent in the source are left as they are).
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ButtonTagClasses();

}  // namespace swf
