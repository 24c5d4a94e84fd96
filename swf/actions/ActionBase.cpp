/*
 * Reads AS1/AS2 action streams into action lists, writes them back, copies lists, and finds a
 * list's end without building objects. ReadActionList reads each action through ReadOneAction,
 * which falls back to raw-bytes actions. It then lets every action place its markers through a
 * TMarkerPlacer, whose Merge inserts the queued markers between the actions. A write runs through
 * TSWFAction::WriteToStream with one TActionWriteContext: a branch calls PrepareField on its
 * marker, which either writes a distance already known or leaves a zero placeholder that the
 * marker's WriteData fills in later by seeking back. TMarkerRef and TSWFOffsetMarker point at each
 * other and clear each other's pointer on detach or destruction, and RecordInMarkers copies the
 * write's state into the markers once the write ends.
 */
#include "swf/actions/ActionBase.h"

#include "swf/RecordChecks.h"
#include "swf/SWFConsts.h"
#include "swf/SWFRecords.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <typeinfo>
#include <utility>
#include <unordered_map>

namespace swf {

namespace {

// ReadFromXML rejects a non-empty value of this attribute for codes below 0x80; an empty hex value
// is accepted for any code.
constexpr std::string_view ExtraBytesAttr = "ExtraBytes";
constexpr std::string_view LabelAttr = "Label";

// The action's name for messages: "ActionJump", "Offset marker (only for work)".
std::string NameForMessage(const TSWFAction& action) { return ActionCodeToName(action.ActionCode, true); }

// Reads one action at the engine's position (its code already read).
std::unique_ptr<TSWFAction> ReadOneAction(TBitsEngine& be, std::uint8_t code) {
  // Codes below 0x80 have no length word, so the code is the whole action; a code with no class
  // becomes a one-byte raw action holding just that byte.
  if (code < actWithLength) {
    if (std::unique_ptr<TSWFAction> action = CreateActionObject(code)) return action;
    return MakeRawAction(std::span<const std::uint8_t>(&code, 1));
  }
  // The UI16 count of data bytes that follow; the view below confines ReadData to exactly these
  // bytes.
  const std::uint16_t length = be.ReadWord();
  // The data of the action: exactly Length bytes (EReadError when the engine ends first).
  TBitsEngine view = be.ReadView(length);
  // Codes 254 and 255 are the model's own; found in a file they are actions of unknown meaning.
  std::unique_ptr<TSWFAction> action =
      code == actByteCode || code == actOffsetMarker ? nullptr : CreateActionObject(code);
  // On success, whatever the class left unread in the view becomes ExtraBytes, so a rewrite
  // reproduces every byte read.
  if (action) {
    action->Length = length;
    try {
      action->ReadData(view);
      const std::span<const std::uint8_t> rest = view.RemainingBytes();
      action->ExtraBytes.assign(rest.begin(), rest.end());
      return action;
    } catch (const platform::Exception&) {
      // The class cannot read this data from its Length bytes: the action stays as its bytes.
    }
  }
  // Rebuilds the action as stored: the code, two length bytes, then the view's bytes. For example,
  // length 3 gives a raw action of 6 bytes, and GetFullSize then reports those 6.
  return MakeRawAction(code, length, view.ViewBytes());
}

}  // namespace

// ---- TSWFAction ------------------------------------------------------------------------------

std::string TAssignFamily<TSWFAction>::TypeName(const TSWFAction& action) { return NameForMessage(action); }

// Only an object of exactly the same dynamic class is accepted, and only the shared fields
// (Length, ExtraBytes) are copied here; subclasses copy their own data after calling this.
void TSWFAction::AssignFrom(const TSWFAction& source) {
  if (typeid(source) != typeid(*this)) RaiseAssignMismatch(source, *this);
  TSWFActionFields::operator=(source);
}

void TSWFAction::ReadData(TBitsEngine&) {}

void TSWFAction::WriteData(TBitsEngine&, TActionWriteContext&) const {}

// A lone write still needs a context for its markers; RecordInMarkers afterwards leaves the
// write's record in them.
void TSWFAction::WriteToStream(TBitsEngine& be) const {
  TActionWriteContext context;
  WriteToStream(be, context);
  context.RecordInMarkers();
}

void TSWFAction::WriteToStream(TBitsEngine& be, TActionWriteContext& context) const {
  // Set before anything is written, so WriteData of branches can compute positions relative to the
  // action's first byte.
  context.WritePosition = be.Position();
  writePosition_ = context.WritePosition;
  // A raw action's data already holds code and length bytes, and a marker has no bytes of its own,
  // so neither gets a header here; the raw class records its own Length.
  if (ActionCode == actByteCode || ActionCode == actOffsetMarker) {
    WriteData(be, context);
    return;
  }
  // A one-byte action has no length word, so it has nowhere to hold extra bytes, and the write is
  // refused.
  if (ActionCode < actWithLength) {
    if (!ExtraBytes.empty())
      throw platform::ERangeError(NameForMessage(*this) + ": an action below code 0x80 carries no data");
    be.WriteByte(ActionCode);
    return;
  }
  // The data goes to a buffer first, so its length can be written before it. No action's data
  // holds another action, so one buffer per thread serves every action: the engine takes up its
  // memory and hands it back.
  thread_local std::vector<std::uint8_t> buffer;
  TBitsEngine data(std::move(buffer));
  WriteData(data, context);
  // The data ends on a byte: bits WriteData left pending are a fault of its writer.
  RequireNoPendingBits(data, typeid(*this), [this] {
    return "the data of action " + HexNumber(ActionCode) + " (" + NameForMessage(*this) + ")";
  });
  // Extra bytes always follow the class's own data, matching how ReadOneAction split them.
  if (!ExtraBytes.empty()) data.WriteBytes(ExtraBytes);
  const std::span<const std::uint8_t> bytes = data.Written();
  // The action's name goes into the message only when the length does not fit.
  if (!std::in_range<std::uint16_t>(bytes.size()))
    RaiseFieldRange((NameForMessage(*this) + " data length").c_str(), static_cast<std::int64_t>(bytes.size()), 16);
  const auto length = static_cast<std::uint16_t>(bytes.size());
  // The file form is the code byte, the UI16 length, then the data; 5 data bytes make 8 bytes in
  // all, which GetFullSize reports as Length + 3.
  be.WriteByte(ActionCode);
  be.WriteWord(length);
  be.WriteBytes(bytes);
  // Length is a mutable record, so GetFullSize on this const action sees the size just written.
  Length = length;
  buffer = data.TakeBytes();
}

// An empty ExtraBytes writes no attribute, so the XML of an ordinary action carries no extra
// attribute.
void TSWFAction::WriteToXML(const platform::IXMLNode& node) const {
  if (!ExtraBytes.empty()) node.SetAttribute(ExtraBytesAttr, BytesToHex(ExtraBytes));
}

// An absent attribute leaves ExtraBytes untouched; on a refused value ExtraBytes also stays as it
// was, since the assignment comes after the check.
void TSWFAction::ReadFromXML(const platform::IXMLNode& node) {
  if (!node.HasAttribute(ExtraBytesAttr)) return;
  std::vector<std::uint8_t> bytes = HexToBytes(node.Attribute(ExtraBytesAttr));
  if (!bytes.empty() && ActionCode < actWithLength)
    throw platform::EConvertError(NameForMessage(*this) + ": an action below code 0x80 carries no data");
  ExtraBytes = std::move(bytes);
}

// Built from the code alone, so subclasses that share a code with another class (the Try marker)
// override this.
std::unique_ptr<TSWFAction> TSWFAction::CreateSame() const { return CreateActionObject(ActionCode); }

TMarkerRef* TSWFAction::MarkerRefAt(std::size_t) { return nullptr; }

void TSWFAction::PlaceMarkers(TMarkerPlacer&) {}

// A raw action's data already includes its code and length bytes, so its size is the data size
// alone. An object with code 254 that is not a TSWFActionByteCode falls through to Length + 3.
std::size_t GetFullSize(const TSWFAction& action) {
  if (action.ActionCode == actOffsetMarker) return 0;
  if (action.ActionCode == actByteCode)
    if (const auto* raw = dynamic_cast<const TSWFActionByteCode*>(&action)) return raw->DataSize();
  if (action.ActionCode < actWithLength) return 1;
  return static_cast<std::size_t>(action.Length) + 3;
}

// The marker is named "Offset" rather than by its code name; the action then fills in the
// element's attributes or text.
platform::IXMLNode AddXMLNode(const TSWFAction& action, const platform::IXMLNode& parent) {
  const platform::IXMLNode node =
      parent.AddChild(action.ActionCode == actOffsetMarker ? std::string("Offset") : ActionCodeToName(action.ActionCode, false));
  action.WriteToXML(node);
  return node;
}

// ---- TMarkerRef ------------------------------------------------------------------------------

TMarkerRef::~TMarkerRef() { Detach(); }

// Clears the marker's back pointer only when it still points here, so a marker already taken over
// by another reference keeps its link; owned_ is not freed.
void TMarkerRef::Detach() noexcept {
  if (marker_ != nullptr && marker_->ref_ == this) marker_->ref_ = nullptr;
  marker_ = nullptr;
}

std::string TMarkerRef::Label() const { return marker_ != nullptr ? marker_->Label : std::string(); }

// A marker still linked to another reference is taken from it first. Detaching before reassigning
// owned_ means the old owned marker, freed by that assignment, finds no back pointer and leaves
// this reference alone. An owned marker stands in no list, hence Placed is false.
void TMarkerRef::Own(std::unique_ptr<TSWFOffsetMarker> marker) {
  if (marker && marker->ref_ != nullptr && marker->ref_ != this) marker->ref_->Detach();
  Detach();
  owned_ = std::move(marker);
  marker_ = owned_.get();
  if (marker_ != nullptr) {
    marker_->ref_ = this;
    marker_->Placed = false;
  }
}

// Linking never steals: a marker that another reference holds raises EListError, and this
// reference is then left unchanged.
void TMarkerRef::Link(TSWFOffsetMarker& marker) {
  if (marker.ref_ != nullptr && marker.ref_ != this)
    throw platform::EListError("The marker \"" + marker.Label + "\" already belongs to another branch");
  Detach();
  // The old owned marker had its back pointer cleared by Detach, so its destructor does not touch
  // this reference.
  owned_.reset();
  marker_ = &marker;
  marker.ref_ = this;
}

// marker_ and the marker's ref_ stay set, so after the hand-over the reference keeps a non-owning
// link to the same marker.
std::unique_ptr<TSWFOffsetMarker> TMarkerRef::Release() { return std::move(owned_); }

void TMarkerRef::Reset() {
  Detach();
  owned_.reset();
}

// Only owned markers are dropped; a placed marker and the link to it are left as they are.
void FreeUnplacedMarker(TMarkerRef& ref) noexcept {
  if (ref.Owns()) ref.Reset();
}

// ---- TSWFOffsetMarker ------------------------------------------------------------------------

TSWFOffsetMarker::~TSWFOffsetMarker() {
  // Clears the reference's pointer so it never refers to a freed marker, whichever of the two is
  // destroyed first.
  if (ref_ != nullptr) ref_->marker_ = nullptr;
}

// Does not go through TSWFAction::AssignFrom, so ExtraBytes is not copied; the link to a branch
// stays the target's.
void TSWFOffsetMarker::AssignFrom(const TSWFAction& source) {
  const auto& other = AssignSource<TSWFOffsetMarker>(source, *this);
  Length = other.Length;
  TSWFOffsetMarkerFields::operator=(other);
  FieldSize = other.FieldSize;
}

// Only markers this write touched are updated; the dynamic_cast picks out Try markers, the only
// ones that carry Previous.
void TActionWriteContext::RecordInMarkers() const {
  for (const auto& [marker, state] : markers_) {
    marker->FieldPosition = state.FieldPosition;
    marker->FieldSize = state.FieldSize;
    marker->SavedPosition = state.SavedPosition;
    if (const auto* tryMarker = dynamic_cast<const TSWFTryOffsetMarker*>(marker)) tryMarker->Previous = state.Previous;
  }
}

// A signed 16-bit value is written as its two's-complement bits, so -5 becomes 0xFFFB. A 4-byte
// field takes only values that fit UI32, and a value that does not fit raises a range error naming
// the label.
void TSWFOffsetMarker::WriteFieldValue(TBitsEngine& be, const TActionWriteContext::TMarkerWrite& state,
                                       std::int64_t value) const {
  const std::string what = "Distance to the marker \"" + Label + "\"";
  if (state.FieldSize == 4) {
    be.WriteDWord(CheckedCast<std::uint32_t>(value, what.c_str()));
  } else if (state.FieldSigned) {
    be.WriteWord(static_cast<std::uint16_t>(CheckedCast<std::int16_t>(value, what.c_str())));
  } else {
    be.WriteWord(CheckedCast<std::uint16_t>(value, what.c_str()));
  }
}

// The branch must have filled FieldSize, FieldSigned, FieldPosition and OriginPosition of this
// state before calling.
void TSWFOffsetMarker::PrepareField(TBitsEngine& be, TActionWriteContext& context) const {
  TActionWriteContext::TMarkerWrite& state = context.Marker(*this);
  if (state.FieldSize != 2 && state.FieldSize != 4)
    throw platform::ERangeError("Marker \"" + Label + "\": field size " + std::to_string(state.FieldSize) +
                                " is neither 2 nor 4");
  // For example, a marker reached at 100 with its origin at 120 gives -20, written now as SI16 for
  // a Jump.
  if (state.Reached) {
    // The marker lies before its branch and was written already: the distance is known.
    WriteFieldValue(be, state, state.ReachedPosition - MeasureOrigin(context));
    return;
  }
  // A forward marker: zero bytes hold the field's place, and Pending tells the marker's WriteData
  // to fill them in.
  state.SavedPosition = state.FieldPosition;
  state.Pending = true;
  const std::uint8_t zeros[4] = {0, 0, 0, 0};
  be.WriteBytes(zeros, state.FieldSize);
}

// The list writer may already have called NoteReached; calling it again records the same position.
void TSWFOffsetMarker::WriteData(TBitsEngine& be, TActionWriteContext& context) const {
  if (!Active) return;
  const std::int64_t position = be.Position();
  NoteReached(context, position);
  TActionWriteContext::TMarkerWrite& state = context.Marker(*this);
  // Not pending means no branch has prepared a field yet, so the marker lies before its branch;
  // the saved position is its own.
  if (!state.Pending) {
    // No field waits: the marker comes before its branch, and its position is what it saves.
    state.SavedPosition = position;
    return;
  }
  state.Pending = false;
  // The placeholder lies before the marker in this write; anything else is no field of ours.
  if (state.SavedPosition < 0 || state.SavedPosition + state.FieldSize > position) return;
  // For example, a 2-byte field at 10, origin 12, marker at 30: the engine seeks to 10, writes 18,
  // and returns to 30 so writing continues after the marker.
  const std::int64_t value = position - MeasureOrigin(context);
  be.SetPosition(state.SavedPosition);
  WriteFieldValue(be, state, value);
  be.SetPosition(position);
}

void TSWFOffsetMarker::WriteToXML(const platform::IXMLNode& node) const { node.SetAttribute(LabelAttr, Label); }

void TSWFOffsetMarker::ReadFromXML(const platform::IXMLNode& node) { Label = node.Attribute(LabelAttr); }

// Inactive markers (those placed from stored offsets) leave no state, so their branches write
// stored values.
void TSWFOffsetMarker::NoteReached(TActionWriteContext& context, std::int64_t position) const {
  if (!Active) return;
  TActionWriteContext::TMarkerWrite& state = context.Marker(*this);
  state.Reached = true;
  state.ReachedPosition = position;
}

bool TSWFOffsetMarker::Reached(const TActionWriteContext& context) const {
  const TActionWriteContext::TMarkerWrite* state = context.FindMarker(*this);
  return state != nullptr && state->Reached;
}

// A marker not yet reached marks an empty block, whose end equals its start, the measuring origin.
std::int64_t TSWFOffsetMarker::BlockEnd(const TActionWriteContext& context) const {
  const TActionWriteContext::TMarkerWrite* state = context.FindMarker(*this);
  return state != nullptr && state->Reached ? state->ReachedPosition : MeasureOrigin(context);
}

// A marker unknown to this write measures from 0.
std::int64_t TSWFOffsetMarker::MeasureOrigin(const TActionWriteContext& context) const {
  const TActionWriteContext::TMarkerWrite* state = context.FindMarker(*this);
  return state != nullptr ? state->OriginPosition : 0;
}

std::unique_ptr<TSWFAction> TSWFTryOffsetMarker::CreateSame() const { return std::make_unique<TSWFTryOffsetMarker>(); }

// For example, a finally marker whose catch marker was reached measures from the catch marker's
// position. If the catch marker was not reached, the walk goes on to the try marker. A state
// without Previous yields its OriginPosition, the end of the Try action. The walk stops after
// three steps, then falls back to the own origin.
std::int64_t TSWFTryOffsetMarker::MeasureOrigin(const TActionWriteContext& context) const {
  // The block begins where the block before it ends: at that block's marker once it is written,
  // else where that block begins (an empty block), down to the end of the Try action.
  const TActionWriteContext::TMarkerWrite* own = context.FindMarker(*this);
  const TSWFTryOffsetMarker* marker = own != nullptr ? own->Previous : nullptr;
  for (int step = 0; marker != nullptr && step < 3; ++step) {
    if (marker->Reached(context)) return marker->BlockEnd(context);
    const TActionWriteContext::TMarkerWrite* state = context.FindMarker(*marker);
    if (state == nullptr) return 0;
    if (state->Previous == nullptr) return state->OriginPosition;
    marker = state->Previous;
  }
  return own != nullptr ? own->OriginPosition : 0;
}

// ---- TSWFActionByteCode ----------------------------------------------------------------------

void TSWFActionByteCode::SetData(const std::uint8_t* data, std::size_t size) {
  data_.assign(data, data + size);
}

// Replaces all bytes with count zeros; 0 leaves the action empty.
void TSWFActionByteCode::SetSize(std::size_t count) { data_.assign(count, 0); }

std::uint8_t TSWFActionByteCode::GetByte(std::size_t index) const {
  if (index >= data_.size())
    throw platform::EListError("Raw action byte index " + std::to_string(index) + " outside 0.." + std::to_string(data_.size()));
  return data_[index];
}

void TSWFActionByteCode::SetByte(std::size_t index, std::uint8_t value) {
  if (index >= data_.size())
    throw platform::EListError("Raw action byte index " + std::to_string(index) + " outside 0.." + std::to_string(data_.size()));
  data_[index] = value;
}

// The base call checks the class and copies Length and ExtraBytes before the bytes are taken.
void TSWFActionByteCode::AssignFrom(const TSWFAction& source) {
  TSWFAction::AssignFrom(source);
  data_ = AssignSource<TSWFActionByteCode>(source, *this).data_;
}

// WriteToStream writes no header for code 254, so this is where Length is recorded; 70000 bytes
// leave Length as it was.
void TSWFActionByteCode::WriteData(TBitsEngine& be, TActionWriteContext&) const {
  if (!data_.empty()) be.WriteBytes(data_);
  // The length recorded is the bytes written, when it fits 16 bits.
  if (std::in_range<std::uint16_t>(data_.size())) Length = static_cast<std::uint16_t>(data_.size());
}

void TSWFActionByteCode::WriteToXML(const platform::IXMLNode& node) const { node.SetText(DataToHex()); }

void TSWFActionByteCode::ReadFromXML(const platform::IXMLNode& node) {
  // An element without text leaves the bytes unchanged.
  if (node.IsTextElement()) HexToData(node.Text());
}

std::string TSWFActionByteCode::DataToHex() const { return BytesToHex(data_); }

void TSWFActionByteCode::HexToData(std::string_view text) { data_ = HexToBytes(text); }

std::unique_ptr<TSWFActionByteCode> MakeRawAction(std::span<const std::uint8_t> bytes) {
  return MakeRawAction(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::unique_ptr<TSWFActionByteCode> MakeRawAction(std::vector<std::uint8_t> bytes) {
  auto raw = std::make_unique<TSWFActionByteCode>();
  raw->SetData(std::move(bytes));
  return raw;
}

// The length goes low byte first: length 0x0102 gives the bytes 02 01 after the code.
std::unique_ptr<TSWFActionByteCode> MakeRawAction(std::uint8_t code, std::uint16_t length,
                                                  std::span<const std::uint8_t> data) {
  // Sized once and filled in place: the code, the length word, the data.
  std::vector<std::uint8_t> bytes(3 + data.size());
  bytes[0] = code;
  bytes[1] = static_cast<std::uint8_t>(length & 0xFF);
  bytes[2] = static_cast<std::uint8_t>(length >> 8);
  std::copy(data.begin(), data.end(), bytes.begin() + 3);
  return MakeRawAction(std::move(bytes));
}

// ---- TSWFActionList --------------------------------------------------------------------------

void TSWFActionList::RequireAction(const std::unique_ptr<TSWFAction>& action) {
  // Every entry must hold an object, so the element accessors can dereference without checks.
  if (!action) throw platform::EListError("An action list holds no empty entries");
}

TSWFAction& TSWFActionList::GetAction(std::size_t index) const {
  if (index >= items_.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[index];
}

// The dynamic_cast guards against an object with code 255 that is not a marker class.
void TSWFActionList::Adopt(TSWFAction& action) {
  if (action.ActionCode == actOffsetMarker)
    if (auto* marker = dynamic_cast<TSWFOffsetMarker*>(&action)) marker->Placed = true;
}

// The replaced action is freed when its unique_ptr is overwritten.
void TSWFActionList::SetAction(std::size_t index, std::unique_ptr<TSWFAction> action) {
  RequireAction(action);
  Adopt(*action);
  if (index >= items_.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  items_[index] = std::move(action);
}

// The returned reference stays valid only until the list frees or moves out that element.
TSWFAction& TSWFActionList::Add(std::unique_ptr<TSWFAction> action) {
  RequireAction(action);
  Adopt(*action);
  items_.push_back(std::move(action));
  return *items_.back();
}

// index == Count() appends; only indexes past that are refused.
void TSWFActionList::Insert(std::size_t index, std::unique_ptr<TSWFAction> action) {
  RequireAction(action);
  if (index > items_.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  Adopt(*action);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(action));
}

// All entries are checked before any is adopted or moved, so an empty entry leaves the list and
// the markers unchanged.
void TSWFActionList::Append(std::vector<std::unique_ptr<TSWFAction>> actions) {
  for (const auto& action : actions) RequireAction(action);
  for (const auto& action : actions) Adopt(*action);
  // An empty list simply takes over the whole vector instead of moving each element.
  if (items_.empty()) {
    items_ = std::move(actions);
    return;
  }
  items_.insert(items_.end(), std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
}

// Ownership passes to the caller, and the remaining actions shift down by one.
std::unique_ptr<TSWFAction> TSWFActionList::Extract(std::size_t index) {
  if (index >= items_.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  std::unique_ptr<TSWFAction> action = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return action;
}

// Starts at 3, so an empty list reports 3.
std::uint8_t TSWFActionList::MinVersion() const {
  std::uint8_t version = 3;
  for (const auto& action : items_) version = std::max(version, action->MinVersion());
  return version;
}

// ---- Lists -----------------------------------------------------------------------------------

TMarkerPlacer::TMarkerPlacer(const std::vector<std::unique_ptr<TSWFAction>>& actions) {
  // Holds one entry more than there are actions. For example, sizes 1, 5 and 3 give 0, 1, 6, 9, so
  // starts_[k+1] is where action k ends.
  starts_.reserve(actions.size() + 1);
  std::int64_t position = 0;
  starts_.push_back(0);
  for (const auto& action : actions) {
    position += static_cast<std::int64_t>(GetFullSize(*action));
    starts_.push_back(position);
  }
}

// A marker the branch does not own is already placed, and distance 0 targets the end of the branch
// itself; both stay with the branch, inactive.
void TMarkerPlacer::Place(TMarkerRef& ref, std::int64_t distance) {
  TSWFOffsetMarker* marker = ref.Get();
  if (marker == nullptr) return;
  marker->Active = false;
  if (distance == 0 || !ref.Owns()) return;
  // The offset or size counts from the end of the branch action. Targets lie near their
  // branches: the search gallops out from the branch, then halves what is left.
  const std::int64_t target = starts_[current_ + 1] + distance;
  const std::size_t n = starts_.size();
  std::size_t low = 0;
  std::size_t high = 0;
  // With starts 0, 1, 6, 9, current 1 and distance 3, the target is 9: low starts at 2, the gallop
  // stops at once, and lower_bound over [2, 4) finds boundary 3, the list's end.
  if (distance > 0) {
    low = current_ + 1;  // starts_[low] < target
    std::size_t step = 1;
    while (low + step < n && starts_[low + step] < target) {
      low += step;
      step *= 2;
    }
    high = std::min(n, low + step + 1);
  } else {
    // With distance -5 the target is 1: high starts at 3, and lower_bound over [1, 3) finds
    // boundary 1.
    high = current_ + 2;  // starts_[high - 1] > target
    std::size_t step = 1;
    while (high - 1 >= step && starts_[high - 1 - step] > target) {
      high -= step;
      step *= 2;
    }
    low = high - 1 >= step ? high - 1 - step : 0;
  }
  const auto end = starts_.begin() + static_cast<std::ptrdiff_t>(high);
  const auto it = std::lower_bound(starts_.begin() + static_cast<std::ptrdiff_t>(low), end, target);
  // A negative target lies before the first action, and a target missing from starts_ falls inside
  // an action; neither is a boundary.
  if (target >= 0 && it != end && *it == target) {
    if (marker->Label.empty()) marker->Label = "label " + std::to_string(NextLabelNumber());
    // The sequence number is the queue's size, so every queued marker gets a distinct one and the
    // order in Merge is total.
    queued_.push_back({static_cast<std::size_t>(it - starts_.begin()), distance > 0, queued_.size(), ref.Release()});
    return;
  }
  // Unplaced, the marker stays owned by its branch under an error label that records the distance.
  marker->Label = "Error Size offset: " + std::to_string(distance);
  marker->Placed = false;
}

// For example, at one boundary forward markers A (placed first) and B, then backward C, come out
// as B, A, C.
std::vector<std::unique_ptr<TSWFAction>> TMarkerPlacer::Merge(std::vector<std::unique_ptr<TSWFAction>> actions) {
  if (queued_.empty()) return actions;
  // At one boundary each forward marker goes in front of those placed before it (a Try's catch
  // marker of an empty catch block before its try marker), each backward marker behind them, and
  // every forward marker stands before every backward one.
  const auto before = [](const TQueued& a, const TQueued& b) {
    if (a.Boundary != b.Boundary) return a.Boundary < b.Boundary;
    if (a.Forward != b.Forward) return a.Forward;
    return a.Forward ? a.Sequence > b.Sequence : a.Sequence < b.Sequence;
  };
  // The order is total (sequences are unique), so sort's lack of stability does not matter; an
  // already sorted queue skips the sort.
  if (!std::is_sorted(queued_.begin(), queued_.end(), before)) std::sort(queued_.begin(), queued_.end(), before);
  std::vector<std::unique_ptr<TSWFAction>> merged;
  merged.reserve(actions.size() + queued_.size());
  std::size_t next = 0;
  // k runs to actions.size() inclusive, so markers at the end boundary land after the last action.
  for (std::size_t k = 0; k <= actions.size(); ++k) {
    while (next < queued_.size() && queued_[next].Boundary == k) merged.push_back(std::move(queued_[next++].Marker));
    if (k < actions.size()) merged.push_back(std::move(actions[k]));
  }
  queued_.clear();
  return merged;
}

// The limit is checked only before each code byte, so the last action read may end past maxSize; a
// negative maxSize reads nothing.
bool ReadActionList(TBitsEngine& be, TSWFActionList& list, std::int64_t maxSize) {
  const std::int64_t limit = be.Position() + std::max<std::int64_t>(maxSize, 0);
  std::vector<std::unique_ptr<TSWFAction>> actions;
  bool ended = false;
  while (be.Position() < limit) {
    const std::uint8_t code = be.ReadByte();
    if (code == actEnd) {
      ended = true;
      break;
    }
    actions.push_back(ReadOneAction(be, code));
  }

  // Built before any marker is inserted, so starts_ reflects exactly the bytes read.
  TMarkerPlacer placer(actions);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    placer.SetCurrent(i);
    actions[i]->PlaceMarkers(placer);
  }
  // Append adopts each marker, so every queued marker becomes Placed.
  list.Append(placer.Merge(std::move(actions)));
  return ended;
}

void WriteActionList(TBitsEngine& be, const TSWFActionList& list) {
  TActionWriteContext context;
  const std::size_t count = list.Count();
  for (std::size_t i = 0; i < count; ++i) {
    const TSWFAction& action = list[i];
    // Adjacent markers share one position, so all of them count as reached before any fills in
    // its field: a Try block measured from the marker of the block before it (an empty catch
    // block, whose marker stands before the try marker) then finds that marker's position
    // whichever of the two comes first.
    if (action.ActionCode == actOffsetMarker && (i == 0 || list[i - 1].ActionCode != actOffsetMarker)) {
      const std::int64_t position = be.Position();
      for (std::size_t j = i; j < count && list[j].ActionCode == actOffsetMarker; ++j)
        if (const auto* marker = dynamic_cast<const TSWFOffsetMarker*>(&list[j])) marker->NoteReached(context, position);
    }
    action.WriteToStream(be, context);
  }
  // Done after the whole list, when every field has been resolved.
  context.RecordInMarkers();
}

// Marker positions in the source are recorded by address, so the second pass can find the copy
// standing at the same index.
void CopyActionList(const TSWFActionList& source, TSWFActionList& destination) {
  if (!destination.Empty()) throw platform::EListError("Actions are copied into an empty list only");
  std::unordered_map<const TSWFAction*, std::size_t> markerIndex;
  for (std::size_t k = 0; k < source.Count(); ++k) {
    const TSWFAction& action = source[k];
    if (action.ActionCode == actOffsetMarker) markerIndex.emplace(&action, k);
    std::unique_ptr<TSWFAction> copy = action.CreateSame();
    if (!copy) throw platform::EConvertError("No action class for code " + std::to_string(action.ActionCode));
    copy->Assign(action);
    destination.Add(std::move(copy));
  }
  // Runs after every copy exists, so a branch can link to a marker that stands after it in the
  // list.
  for (std::size_t k = 0; k < source.Count(); ++k) {
    const TSWFAction& action = source[k];
    for (std::size_t m = 0; m < action.MarkerCount(); ++m) {
      const TSWFOffsetMarker* marker = action.MarkerRefAt(m)->Get();
      if (marker == nullptr) continue;
      TMarkerRef& target = *destination[k].MarkerRefAt(m);
      const auto found = markerIndex.find(marker);
      if (found != markerIndex.end()) {
        // The copy at this index came from CreateSame of a code-255 action, which makes a marker
        // class.
        auto& copied = static_cast<TSWFOffsetMarker&>(destination[found->second]);
        if (!copied.Linked()) {
          target.Link(copied);
          continue;
        }
      }
      // The marker stands in no list of the source (or another branch has its copy): the copy
      // gets a marker of its own with the same fields.
      std::unique_ptr<TSWFAction> own = marker->CreateSame();
      own->Assign(*marker);
      // The unique_ptr is released and rewrapped as a marker because Own takes only markers.
      target.Own(std::unique_ptr<TSWFOffsetMarker>(static_cast<TSWFOffsetMarker*>(own.release())));
    }
  }
}

std::int64_t FindActionListEnd(TBitsEngine& be, std::int64_t maxSize) {
  const std::int64_t start = be.Position();
  // The bytes are read from a span, so the engine's position never moves.
  const std::span<const std::uint8_t> bytes = be.RemainingBytes();
  const std::size_t limit =
      maxSize <= 0 ? 0 : std::min<std::uint64_t>(bytes.size(), static_cast<std::uint64_t>(maxSize));
  std::size_t p = 0;
  while (p < limit) {
    const std::uint8_t code = bytes[p++];
    if (code == actEnd) return start + static_cast<std::int64_t>(p);
    if (code >= actWithLength) {
      if (limit - p < 2) break;
      // Low byte first. For example, a code below 0x80, then a code of 0x80 or above with length
      // bytes 02 00 and two data bytes, then 00 gives start + 7.
      const std::size_t length = bytes[p] | static_cast<std::size_t>(bytes[p + 1]) << 8;
      // A length running past the limit leaves p beyond it, which ends the scan without an end
      // code.
      p += 2 + length;
    }
  }
  return start;
}

}  // namespace swf
