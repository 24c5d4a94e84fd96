// The AS1/AS2 action base: TSWFAction and its version groups, the branch markers, the raw-bytes
// action, the action list, and the operations on whole lists (read from the file form, write,
// copy, find the end without parsing).
//
// Branches. Jump and If carry a signed byte offset, With, DefineFunction, DefineFunction2 and Try
// carry the byte sizes of the blocks that follow them. Inside a list those numbers break as soon
// as an action is added or removed, so a branch can also express them by a marker
// (TSWFOffsetMarker): an element of the list that stands at the target (the end of a block) and
// carries a label, which the XML form uses to name the target. When the list is written, each
// marker and its branch work the number out again from the positions actually written.
//
// Ownership of a marker: its branch owns it while it stands in no list (TMarkerRef), and hands it
// to a list when it is placed; from then on the branch keeps a non-owning reference. The marker
// and the reference point at each other, and whichever is destroyed first clears the other's
// pointer, so no destructor ever touches a freed object, in whatever order a list frees them.
#pragma once

#include "swf/AssignSource.h"
#include "swf/BitsEngine.h"
#include "swf/SmallObjects.h"
#include "swf/actions/ActionTable.h"

#include "platform/XMLNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace swf {

class TSWFActionList;
class TSWFOffsetMarker;
class TSWFTryOffsetMarker;
class TMarkerPlacer;
class TMarkerRef;

// The state of one write of actions, which WriteActionList makes and hands to every action it
// writes (an action written alone gets one of its own): where the action being written begins,
// and for each active marker the field its branch left open and where the list writer reached
// it. A branch and its marker are written at different places of the list, so this state
// travels with the write instead of living in the actions, whose writers stay const.
class TActionWriteContext {
public:
  // What one write knows of one marker.
  struct TMarkerWrite {
    // Output position of the field the marker resolves, set by its branch before PrepareField.
    std::int64_t FieldPosition = 0;
    // The position the distance is counted from (the end of the branch action); set by the
    // branch before PrepareField.
    std::int64_t OriginPosition = 0;
    // Where the placeholder of a field waiting for the marker lies (a marker after its branch),
    // or where the marker was written (a marker before its branch).
    std::int64_t SavedPosition = 0;
    // Where the list writer reached the marker (once Reached).
    std::int64_t ReachedPosition = 0;
    // A Try block's marker: the marker of the block before it in the Try statement (not owned),
    // set by the Try.
    const TSWFTryOffsetMarker* Previous = nullptr;
    // Width of the field: 2 (UI16, or SI16 when FieldSigned) or 4 (UI32); set by the branch.
    std::uint8_t FieldSize = 2;
    // The field holds a signed value (a Jump or If offset).
    bool FieldSigned = false;
    // A placeholder waits at SavedPosition for the marker.
    bool Pending = false;
    // The list writer has reached the marker.
    bool Reached = false;
  };

  // The output position of the first byte of the action being written.
  std::int64_t WritePosition = 0;

  // The marker's state in this write, made empty on first use.
  TMarkerWrite& Marker(const TSWFOffsetMarker& marker) { return markers_[&marker]; }
  // The marker's state, or nullptr while this write knows nothing of it.
  const TMarkerWrite* FindMarker(const TSWFOffsetMarker& marker) const {
    const auto found = markers_.find(&marker);
    return found != markers_.end() ? &found->second : nullptr;
  }
  // Leaves in every marker of this write the record of what the write ended with (its
  // FieldPosition, FieldSize, SavedPosition and, for a Try marker, Previous). The writers call it
  // once their write is done; nothing of the write reads the records.
  void RecordInMarkers() const;

private:
  std::unordered_map<const TSWFOffsetMarker*, TMarkerWrite> markers_;
};

// The values every action has, which Assign copies in one step.
struct TSWFActionFields {
  // Length of the action's data in the file form (the bytes after code and length), as read or
  // as last written; 0 for a new object. A record of the last write, not part of the action's
  // value: every write works the length out from the data afresh and records it here, so callers
  // that size a written action (GetFullSize) see what the file now holds.
  mutable std::uint16_t Length = 0;
  // Bytes of the action's data after those its class reads, kept as read and written back after
  // the class's own data (and through XML as "ExtraBytes"), so a rewrite never changes what a
  // player executes.
  std::vector<std::uint8_t> ExtraBytes;
};

// One AS1/AS2 action. Every action class derives from TSWFAction (the SWF 3 actions) or from one
// of the version groups TSWFAction4 to TSWFAction7.
class TSWFAction : public TSmallObject, public TSWFActionFields {
public:
  TSWFAction(const TSWFAction&) = delete;
  TSWFAction& operator=(const TSWFAction&) = delete;
  virtual ~TSWFAction() = default;

  // The action code; set by each class's constructor.
  const std::uint8_t ActionCode;

  // Copies Length and ExtraBytes; classes with data copy their data too, through AssignFrom.
  // EConvertError for a source of another class. Assigned to itself, an action stays as it is.
  void Assign(const TSWFAction& source) {
    if (&source != this) AssignFrom(source);
  }
  // The lowest SWF version the action needs: 3 here, the group's or the class's own.
  virtual std::uint8_t MinVersion() const { return 3; }
  // The action's data from a view of exactly Length bytes; what the class leaves unread becomes
  // ExtraBytes. Reads nothing here.
  virtual void ReadData(TBitsEngine& be);
  // The action's data (without code and length); writes nothing here. The context is the state
  // of the write the action belongs to, which branches and markers work with.
  virtual void WriteData(TBitsEngine& be, TActionWriteContext& context) const;
  // The action in the file form. Raw bytes (254) and markers (255) write their data alone. Other
  // codes write the code byte; codes of 0x80 and above then the UI16 length of the data
  // (ERangeError above 65535) and the data: WriteData's bytes, then ExtraBytes, written into a
  // buffer of their own first so the length is known (a Call is written 9E 00 00), and records
  // that length in Length. Notes the action's first output position as the context's
  // WritePosition first.
  void WriteToStream(TBitsEngine& be, TActionWriteContext& context) const;
  // The action written alone, in a write of its own.
  void WriteToStream(TBitsEngine& be) const;
  // The output position of the action's first byte in its last write: a record of that write
  // for callers (the branch and block actions report where they were written); the write itself
  // works from its context's WritePosition.
  std::int64_t WritePosition() const { return writePosition_; }
  // The attributes and children of the action's element; "ExtraBytes" here.
  virtual void WriteToXML(const platform::IXMLNode& node) const;
  virtual void ReadFromXML(const platform::IXMLNode& node);

  // A new object of the same class, as CreateActionObject makes it (a Try marker stays a Try
  // marker).
  virtual std::unique_ptr<TSWFAction> CreateSame() const;

private:
  // The record behind WritePosition.
  mutable std::int64_t writePosition_ = 0;

public:

  // ---- Branch and block actions (Jump, If, With, DefineFunction, DefineFunction2, Try) ----

  // The number of markers the action has references for: 1, 3 for Try, 0 for other actions.
  virtual std::size_t MarkerCount() const { return 0; }
  // The reference to marker i (try, catch, finally for Try); nullptr outside 0..MarkerCount-1.
  virtual TMarkerRef* MarkerRefAt(std::size_t index);
  const TMarkerRef* MarkerRefAt(std::size_t index) const {
    return const_cast<TSWFAction*>(this)->MarkerRefAt(index);
  }
  // True while the action writes the offsets and sizes it stores rather than those its markers
  // give: its raw flag is set, or it has no active marker.
  virtual bool WritesStoredValues() const { return true; }
  // For an action read from the file: places its markers at the targets of its stored offsets
  // or sizes (ReadActionList). Nothing here.
  virtual void PlaceMarkers(TMarkerPlacer& placer);

protected:
  explicit TSWFAction(std::uint8_t code) : ActionCode(code) {}

  // The copy of Assign, never called with the action itself: each class copies its own data
  // after its base class's.
  virtual void AssignFrom(const TSWFAction& source);
};

// The version groups: the SWF 4, 5, 6 and 7 actions.
class TSWFAction4 : public TSWFAction {
public:
  std::uint8_t MinVersion() const override { return 4; }

protected:
  using TSWFAction::TSWFAction;
};
class TSWFAction5 : public TSWFAction {
public:
  std::uint8_t MinVersion() const override { return 5; }

protected:
  using TSWFAction::TSWFAction;
};
class TSWFAction6 : public TSWFAction {
public:
  std::uint8_t MinVersion() const override { return 6; }

protected:
  using TSWFAction::TSWFAction;
};
class TSWFAction7 : public TSWFAction {
public:
  std::uint8_t MinVersion() const override { return 7; }

protected:
  using TSWFAction::TSWFAction;
};

// Makes a new action of one class.
using TActionMaker = std::unique_ptr<TSWFAction> (*)();

// An action copies from one of its own class (TSWFAction::AssignFrom asks for exactly its
// class); the message names the actions ("ActionJump").
template <>
struct TAssignFamily<TSWFAction> {
  static constexpr std::string_view Noun = "an action";
  static std::string TypeName(const TSWFAction& action);
  static bool Accepts(const TSWFAction&, const TSWFAction&) { return true; }
};

// Bytes the action occupies in the file form: 1 below 0x80, the bytes of a raw-bytes action,
// 0 for a marker, else Length + 3.
std::size_t GetFullSize(const TSWFAction& action);
// Adds a child element to the parent, after its children, and writes the action into it: named
// "Offset" for a marker, else by the action's name ("GotoFrame", "ByteCode", ...).
platform::IXMLNode AddXMLNode(const TSWFAction& action, const platform::IXMLNode& parent);

// A branch's reference to one of its markers: owning while the marker stands in no list, a
// non-owning link once a list holds it. Neither copyable nor movable: the marker points back at
// it.
class TMarkerRef {
public:
  TMarkerRef() = default;
  TMarkerRef(const TMarkerRef&) = delete;
  TMarkerRef& operator=(const TMarkerRef&) = delete;
  ~TMarkerRef();

  // The marker, or nullptr.
  TSWFOffsetMarker* Get() const { return marker_; }
  // True while the reference owns its marker (the marker stands in no list).
  bool Owns() const { return owned_ != nullptr; }
  // The marker's label, or the empty text without a marker (creates nothing).
  std::string Label() const;

  // Owns the marker, dropping the one it had (freed when owned, unlinked when placed).
  void Own(std::unique_ptr<TSWFOffsetMarker> marker);
  // Refers to a marker that a list holds, dropping the one it had; the marker must not be
  // linked to another branch.
  void Link(TSWFOffsetMarker& marker);
  // Hands the owned marker over (to a list) and keeps a non-owning link to it; nullptr when the
  // reference owns nothing.
  std::unique_ptr<TSWFOffsetMarker> Release();
  // Drops the marker: freed when owned, unlinked when placed.
  void Reset();

private:
  friend class TSWFOffsetMarker;
  void Detach() noexcept;

  std::unique_ptr<TSWFOffsetMarker> owned_;
  TSWFOffsetMarker* marker_ = nullptr;
};

// Frees the marker of the reference when the reference owns it (the marker stands in no list)
// and clears the reference; a placed marker is left to its list.
void FreeUnplacedMarker(TMarkerRef& ref) noexcept;

// The values of a marker, which Assign copies in one step; the link to a branch stays the
// target's.
struct TSWFOffsetMarkerFields {
  // The marker is an element of an action list, which owns it: set when a list takes it in.
  bool Placed = false;
  // The marker lies before its branch (the branch's offset is negative).
  bool Backward = true;
  // The marker takes part in writing; an inactive marker writes nothing and resolves nothing.
  bool Active = true;
  // The marker's name ("Label" in XML).
  std::string Label;
};

// A branch target in a list (code 255). It has no bytes of its own in the file form. What one
// write knows of it (the field its branch left open, where the writer reached it) is in that
// write's context.
class TSWFOffsetMarker : public TSWFAction, public TSWFOffsetMarkerFields {
public:
  TSWFOffsetMarker() : TSWFAction(actOffsetMarker) {}
  ~TSWFOffsetMarker() override;

  // Called by the branch instead of writing its field, once it has set FieldPosition,
  // FieldSize, FieldSigned and OriginPosition of the marker's state in the context: when the
  // marker was already written in this write, the distance from the origin to it; else a
  // placeholder of FieldSize zero bytes that the marker fills in when the list writer reaches it.
  // ERangeError for a distance that does not fit the field.
  void PrepareField(TBitsEngine& be, TActionWriteContext& context) const;
  // Reached by the list writer: an active marker notes its position and fills in the field its
  // branch left open.
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "Label" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;

  // An active marker notes that the list writer has reached it at the position (WriteData does
  // so too); the list writer notes every marker of a run of adjacent markers before it writes
  // the first of them.
  void NoteReached(TActionWriteContext& context, std::int64_t position) const;
  // The position where the marker's block ends: the marker's own position once written, else
  // (a marker that stands in no list marks an empty block) where its block begins.
  std::int64_t BlockEnd(const TActionWriteContext& context) const;
  // True once the list writer has reached the marker in the write of the context.
  bool Reached(const TActionWriteContext& context) const;
  // True while a branch refers to the marker.
  bool Linked() const { return ref_ != nullptr; }

protected:
  // Where the block the marker ends begins, that is where its distance counts from.
  virtual std::int64_t MeasureOrigin(const TActionWriteContext& context) const;

public:
  // A record of the last write the marker took part in, left by that write's context
  // (RecordInMarkers) for callers; the write itself works from its context alone. FieldPosition:
  // the output position of the field the marker resolved; FieldSize: its width, 2 or 4 (Assign
  // copies it); SavedPosition: a forward marker's placeholder, a backward marker's own position.
  mutable std::int64_t FieldPosition = 0;
  mutable std::uint8_t FieldSize = 2;
  mutable std::int64_t SavedPosition = 0;

private:
  friend class TMarkerRef;
  void WriteFieldValue(TBitsEngine& be, const TActionWriteContext::TMarkerWrite& state, std::int64_t value) const;

  TMarkerRef* ref_ = nullptr;

protected:
  // Copies Length, Placed, Backward, Label, FieldSize and Active.
  void AssignFrom(const TSWFAction& source) override;
};

// The marker of a Try block: it knows, in the write's context, the marker of the block before it
// in the Try statement (Previous), from whose end its own block is measured.
class TSWFTryOffsetMarker : public TSWFOffsetMarker {
public:
  std::unique_ptr<TSWFAction> CreateSame() const override;

  // A record of the last write: the marker of the block before this one in the Try statement,
  // as that write's context knew it (not owned).
  mutable const TSWFTryOffsetMarker* Previous = nullptr;

protected:
  std::int64_t MeasureOrigin(const TActionWriteContext& context) const override;
};

// Action bytes held unchanged (code 254): actions of codes no class represents (code, length and
// data as read), action lists that are not parsed, and actions whose data their class cannot
// read.
class TSWFActionByteCode : public TSWFAction4 {
public:
  TSWFActionByteCode() : TSWFAction4(actByteCode) {}

  const std::vector<std::uint8_t>& Data() const { return data_; }
  std::size_t DataSize() const { return data_.size(); }
  // The bytes become a copy of those given.
  void SetData(const std::uint8_t* data, std::size_t size);
  void SetData(std::vector<std::uint8_t> bytes) { data_ = std::move(bytes); }
  // count bytes, all zero.
  void SetSize(std::size_t count);
  // One byte; EListError for an index at or past DataSize.
  std::uint8_t GetByte(std::size_t index) const;
  void SetByte(std::size_t index, std::uint8_t value);

  // The bytes unchanged, then Length := their count when it fits 16 bits.
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // The element's hexadecimal text, when it has text.
  void ReadFromXML(const platform::IXMLNode& node) override;

  // Two upper-case hex digits per byte; empty for no bytes.
  std::string DataToHex() const;
  // The bytes of a hexadecimal text (a last odd character is ignored). EConvertError for a pair
  // that is no hex number, and the bytes are then left as they were.
  void HexToData(std::string_view text);

private:
  std::vector<std::uint8_t> data_;

protected:
  // Length and a copy of the source's bytes.
  void AssignFrom(const TSWFAction& source) override;
};

// A raw-bytes action holding a copy of the bytes (an action list, or part of one, kept as it
// stands).
std::unique_ptr<TSWFActionByteCode> MakeRawAction(std::span<const std::uint8_t> bytes);
std::unique_ptr<TSWFActionByteCode> MakeRawAction(std::vector<std::uint8_t> bytes);
// A raw-bytes action holding the bytes of one action as they stand in the file: the code, the
// UI16 length, then the data.
std::unique_ptr<TSWFActionByteCode> MakeRawAction(std::uint8_t code, std::uint16_t length,
                                                  std::span<const std::uint8_t> data);

// An ordered list of actions that owns them: removing or replacing an element frees it. The end
// code 0 is no element: the writer of the enclosing structure adds it. A marker that the list
// takes in (SetAction, Add, Insert, Append) becomes Placed.
class TSWFActionList {
public:
  TSWFActionList() = default;
  TSWFActionList(const TSWFActionList&) = delete;
  TSWFActionList& operator=(const TSWFActionList&) = delete;
  virtual ~TSWFActionList() = default;

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  // The action at an index; EListError outside the list.
  TSWFAction& GetAction(std::size_t index) const;
  TSWFAction& operator[](std::size_t index) const { return GetAction(index); }
  // Puts the action at an index, freeing the one that was there; EListError outside the list.
  void SetAction(std::size_t index, std::unique_ptr<TSWFAction> action);
  // Appends the action and returns it.
  TSWFAction& Add(std::unique_ptr<TSWFAction> action);
  template <typename T>
  T& Add() {
    auto action = std::make_unique<T>();
    T& ref = *action;
    Add(std::move(action));
    return ref;
  }
  // Inserts before the index (appends at Count()); EListError past the end.
  void Insert(std::size_t index, std::unique_ptr<TSWFAction> action);
  // Appends the actions in order (EListError for an empty entry, the list then unchanged).
  void Append(std::vector<std::unique_ptr<TSWFAction>> actions);
  // Takes the action at the index out of the list; EListError outside the list.
  std::unique_ptr<TSWFAction> Extract(std::size_t index);
  // Frees the action at the index.
  void Delete(std::size_t index) { Extract(index); }
  void Clear() { items_.clear(); }

  // The largest MinVersion of the actions, at least 3.
  std::uint8_t MinVersion() const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  static void RequireAction(const std::unique_ptr<TSWFAction>& action);
  // Placed := true for a marker the list takes in.
  static void Adopt(TSWFAction& action);

  std::vector<std::unique_ptr<TSWFAction>> items_;
};

// One row of the action table (ActionTable.h): a code, its name and the maker of its class.
struct TActionClassRow {
  std::uint8_t Code;
  std::string_view Name;
  TActionMaker Make;
};
// Every row of the action table, in code order. This and CreateActionObject are defined in
// ActionFactory.cpp, the one unit that includes every action class, so that this unit, the base
// of the classes, depends on none of them.
std::span<const TActionClassRow> ActionClassRows();

// A new object of the class of an action code, by the action table: TSWFActionByteCode for 254,
// TSWFOffsetMarker for 255; nullptr for any other code, 0 included.
std::unique_ptr<TSWFAction> CreateActionObject(std::uint16_t code);

// Appends the actions at the engine's position to the list, up to and including the end code 0
// (consumed, not added) or until maxSize bytes from the start are used up, then places the
// branch markers of the actions read (inactive: the branches keep their stored offsets, so the
// list writes back the bytes read). Codes no class represents, and actions whose class cannot
// read their data from exactly Length bytes, become raw-bytes actions of their exact bytes; an
// action cut by the engine's end raises EReadError. True when the end code was read.
bool ReadActionList(TBitsEngine& be, TSWFActionList& list, std::int64_t maxSize);

// Writes the actions of the list one after another (no end code), all into the one engine and in
// one write context, so that markers resolve their branches from the positions written.
void WriteActionList(TBitsEngine& be, const TSWFActionList& list);

// Appends a copy of every action of the source to the destination (which must be empty:
// EListError otherwise) and links each copied branch to the copy of its marker; a branch whose
// marker is in no list of the source gets an unplaced copy of that marker.
void CopyActionList(const TSWFActionList& source, TSWFActionList& destination);

// Scans the action stream from the engine's position, at most maxSize bytes, creating nothing:
// the position just after the end code 0, or the start position when no end code lies within
// the bytes scanned (the engine's end or maxSize). The engine's position is left at the start.
std::int64_t FindActionListEnd(TBitsEngine& be, std::int64_t maxSize);

// Places the markers of actions read from the file form (ReadActionList): each branch's marker
// is put at the boundary between actions that its offset or size points to, labelled from one
// counter shared by all branches of the list ("label n", "Try n", "Catch n", "Finally n").
class TMarkerPlacer {
public:
  // Over the actions read, in order (no markers among them yet).
  explicit TMarkerPlacer(const std::vector<std::unique_ptr<TSWFAction>>& actions);

  // The next number of the shared label counter.
  std::uint32_t NextLabelNumber() { return ++labelCounter_; }
  // Places the marker of the reference `distance` bytes after the end of the current action
  // (before it when negative). The marker becomes inactive. Distance 0: nothing else. A target on
  // an action boundary within the list: the marker is labelled "label n" when it has no label
  // and is queued for insertion there (the list that takes it in makes it Placed). Markers of
  // one boundary stand as if each had been inserted into the list when it was placed: a forward
  // marker right after the action that ends at the boundary (before the markers placed there
  // earlier), a backward one right before the action that starts there (after them). Any other
  // target: the label becomes "Error Size offset: " and the distance, and the marker stays with
  // its branch.
  void Place(TMarkerRef& ref, std::int64_t distance);

  // The actions with the placed markers inserted.
  std::vector<std::unique_ptr<TSWFAction>> Merge(std::vector<std::unique_ptr<TSWFAction>> actions);

  // Which action is current.
  void SetCurrent(std::size_t index) { current_ = index; }

private:
  struct TQueued {
    std::size_t Boundary;
    // The target lies after the branch.
    bool Forward;
    // The order of placing.
    std::size_t Sequence;
    std::unique_ptr<TSWFOffsetMarker> Marker;
  };
  // starts_[k]: the position of action k from the first; starts_[n]: the end.
  std::vector<std::int64_t> starts_;
  std::vector<TQueued> queued_;
  std::size_t current_ = 0;
  std::uint32_t labelCounter_ = 0;
};

}  // namespace swf
