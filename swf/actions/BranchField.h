// The offset and size fields of the branch and block actions (Jump, If, With, DefineFunction,
// DefineFunction2, Try) and the markers that can give them. The one rule for such a field lives
// here: how its marker is created, placed in a list read from the file form, measured and written
// back, and how the field and its label appear in XML.
//
// TBranchField is one field with the reference to its marker; the action keeps the stored value
// and its raw flag (BranchOffset and RawOffset, Size and RawSize, ...) and hands them in.
// TSWFBranchAction is the base of the actions whose data ends with one such field.
#pragma once

#include "swf/actions/ActionBase.h"

#include "platform/XMLNode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace swf {

// What a branch field holds; it fixes the field's sign and the class of its marker. Every field
// is two bytes wide.
enum class TBranchFieldKind : std::uint8_t {
  // SI16 from the end of the action to its target, before or after it (Jump, If).
  Offset,
  // UI16 size of the block that follows the action (With, DefineFunction, DefineFunction2).
  BlockSize,
  // UI16 size of a block of a Try statement, measured from the end of the block before it; its
  // marker is a TSWFTryOffsetMarker.
  TryBlockSize,
};

// The output position where the action record ends (code, length, `dataSize` bytes of the
// class's data, ExtraBytes) in the write of the context, which is writing the action: the
// distances of its fields count from there.
std::int64_t RecordEnd(const TSWFAction& action, const TActionWriteContext& context, std::int64_t dataSize);

// One offset or size field of a branch or block action and the reference to its marker.
class TBranchField {
public:
  explicit TBranchField(TBranchFieldKind kind) : kind_(kind) {}
  TBranchField(const TBranchField&) = delete;
  TBranchField& operator=(const TBranchField&) = delete;
  // Frees the marker while no list holds it (FreeUnplacedMarker).
  ~TBranchField();

  TMarkerRef& Ref() { return ref_; }
  const TMarkerRef& Ref() const { return ref_; }
  // The marker, created on first use (a TSWFTryOffsetMarker for a Try block).
  TSWFOffsetMarker& Marker();
  // The marker as a Try block's marker; nullptr without one.
  TSWFTryOffsetMarker* TryMarker() const;

  // True when the field writes the value its marker gives: `raw` is clear and the marker active.
  bool UsesMarker(bool raw) const;
  // True when a distance other than 0 has no placed marker that gives it back.
  bool Lost(std::int64_t distance) const;
  // The stored value must go to XML as an attribute of its own: it is written as stored (raw, or
  // no active marker) and no placed marker gives it back.
  bool NeedsStoredValue(bool raw, std::int64_t stored) const { return !UsesMarker(raw) && Lost(stored); }

  // ---- The file form ----
  // The field's value at the engine's position (signed for an Offset).
  std::int64_t Read(TBitsEngine& be) const;
  // At the place of the field in the owner's data (`be` writes that data, the context is the
  // write of the owner): the stored value, or, when the marker gives it, what PrepareField
  // writes, counted from `origin` (the output position the distance counts from, RecordEnd of
  // the owner). ERangeError, on the marker's side, for a distance that does not fit the field.
  void Write(TBitsEngine& be, TActionWriteContext& context, bool raw, std::int64_t stored, std::int64_t origin) const;
  // Makes the marker's block begin where the block of `before` ends, in the write of the context
  // (Try blocks).
  void MeasureAfter(TActionWriteContext& context, const TBranchField& before) const;
  // For an action read from the file (the current action of the placer): the marker, created
  // when needed, lies backward for a negative distance, takes `label` when one is given, and is
  // placed `distance` bytes from the end of the action (TMarkerPlacer::Place).
  void Place(TMarkerPlacer& placer, std::int64_t distance, std::string label = {});

  // ---- XML ----
  // The marker's label from the attribute (required).
  void ReadLabel(const platform::IXMLNode& node, std::string_view attr);
  // The stored value from its attribute, when the element has it: true then.
  bool ReadStoredValue(const platform::IXMLNode& node, std::string_view attr, std::int64_t& value) const;
  // The label attribute: the marker's label while a list holds the marker, or while the stored
  // value goes to XML beside it (`storedToo`; the reader then keeps that value); else the empty
  // label, which reads back as the offset 0 or an empty block (no marker is created). So every
  // label written names an "Offset" element of the list, or is not looked up.
  void WriteLabel(const platform::IXMLNode& node, std::string_view attr, bool storedToo) const;

private:
  TMarkerRef ref_;
  TBranchFieldKind kind_;
};

// A branch or block action whose data ends with one field that one marker can give (Jump, If,
// With, DefineFunction, DefineFunction2), on the version group the action belongs to. The class
// names its stored value, its raw flag and the value's XML attribute; reading sets the raw flag.
template <class TGroup>
class TSWFBranchAction : public TGroup {
public:
  // The marker, created on first use.
  TSWFOffsetMarker& GetMarker() { return field_.Marker(); }

  // The field alone; classes with more data read and write theirs, then the field.
  void ReadData(TBitsEngine& be) override { ReadField(be); }
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override { WriteField(be, context); }
  // "Label" (see TBranchField::WriteLabel); the value's attribute when the stored value is
  // written and no placed marker gives it back.
  void WriteToXML(const platform::IXMLNode& node) const override {
    const bool stored = NeedsStoredXML();
    WriteLabelXML(node, stored);
    WriteStoredXML(node, stored);
    TSWFAction::WriteToXML(node);
  }
  // "Label" (required; an empty one leaves the marker unnamed); the value's attribute, when
  // present, sets the stored value (raw).
  void ReadFromXML(const platform::IXMLNode& node) override {
    ReadLabelXML(node);
    ReadStoredXML(node);
    TSWFAction::ReadFromXML(node);
  }

  std::size_t MarkerCount() const override { return 1; }
  TMarkerRef* MarkerRefAt(std::size_t index) override { return index == 0 ? &field_.Ref() : nullptr; }
  bool WritesStoredValues() const override { return !field_.UsesMarker(StoredIsRaw()); }
  void PlaceMarkers(TMarkerPlacer& placer) override { field_.Place(placer, StoredValue()); }

protected:
  // Length, ExtraBytes, the stored value and the raw flag (no marker: CopyActionList links
  // copies). Classes with more data copy it after this.
  void AssignFrom(const TSWFAction& source) override {
    TGroup::AssignFrom(source);  // EConvertError for a source of another class
    const auto& other = static_cast<const TSWFBranchAction&>(source);
    SetStored(other.StoredValue(), other.StoredIsRaw());
  }

  TSWFBranchAction(std::uint8_t code, TBranchFieldKind kind, std::string_view valueAttr)
      : TGroup(code), field_(kind), valueAttr_(valueAttr) {}

  // The field, as the last of the action's data: the stored value read sets the raw flag.
  void ReadField(TBitsEngine& be) { SetStored(field_.Read(be), true); }
  void WriteField(TBitsEngine& be, TActionWriteContext& context) const {
    field_.Write(be, context, StoredIsRaw(), StoredValue(), RecordEnd(*this, context, be.Position() + 2));
  }
  // The parts of the XML form, for classes that place them among their own attributes.
  void ReadLabelXML(const platform::IXMLNode& node) { field_.ReadLabel(node, LabelAttr); }
  void ReadStoredXML(const platform::IXMLNode& node) {
    std::int64_t value = 0;
    if (field_.ReadStoredValue(node, valueAttr_, value)) SetStored(value, true);
  }
  bool NeedsStoredXML() const { return field_.NeedsStoredValue(StoredIsRaw(), StoredValue()); }
  void WriteLabelXML(const platform::IXMLNode& node, bool stored) const { field_.WriteLabel(node, LabelAttr, stored); }
  void WriteStoredXML(const platform::IXMLNode& node, bool stored) const {
    if (stored) node.SetAttribute(valueAttr_, StoredValue());
  }

private:
  static constexpr std::string_view LabelAttr = "Label";

  // The stored offset or size, and the flag that says it is written as stored.
  virtual std::int64_t StoredValue() const = 0;
  virtual bool StoredIsRaw() const = 0;
  // Sets both (the value fits the class's field: it comes from a field or an attribute of it).
  virtual void SetStored(std::int64_t value, bool raw) = 0;

  TBranchField field_;
  std::string_view valueAttr_;
};

}  // namespace swf
