/*
 * Implements the branch field's rule. Marker() creates the field's marker lazily, in the class its
 * kind needs. Read and Write handle the two-byte value. Write either stores the value as it is, or
 * records the field's output position, width, sign and origin in the context's marker state so
 * that PrepareField can fill in the distance. Place, ReadLabel and WriteLabel connect the same
 * marker to the placer and to the XML label.
 */
#include "swf/actions/BranchField.h"

#include <memory>
#include <utility>

namespace swf {

std::int64_t RecordEnd(const TSWFAction& action, const TActionWriteContext& context, std::int64_t dataSize) {
  // The 3 counts the action code byte and the two-byte length ahead of the data. For example,
  // WritePosition 100, dataSize 2 and no ExtraBytes give 105.
  return context.WritePosition + 3 + dataSize + static_cast<std::int64_t>(action.ExtraBytes.size());
}

TBranchField::~TBranchField() { FreeUnplacedMarker(ref_); }

TSWFOffsetMarker& TBranchField::Marker() {
  // A field that is never placed or labelled holds no marker. The class follows the kind so that
  // TryMarker's downcast succeeds only for Try blocks.
  if (ref_.Get() == nullptr) {
    if (kind_ == TBranchFieldKind::TryBlockSize)
      ref_.Own(std::make_unique<TSWFTryOffsetMarker>());
    else
      ref_.Own(std::make_unique<TSWFOffsetMarker>());
  }
  return *ref_.Get();
}

TSWFTryOffsetMarker* TBranchField::TryMarker() const { return dynamic_cast<TSWFTryOffsetMarker*>(ref_.Get()); }

bool TBranchField::UsesMarker(bool raw) const {
  const TSWFOffsetMarker* marker = ref_.Get();
  return !raw && marker != nullptr && marker->Active;
}

bool TBranchField::Lost(std::int64_t distance) const {
  const TSWFOffsetMarker* marker = ref_.Get();
  return distance != 0 && !(marker != nullptr && marker->Placed);
}

std::int64_t TBranchField::Read(TBitsEngine& be) const {
  const std::uint16_t word = be.ReadWord();
  // An Offset reinterprets the word as SI16, so 0xFFFE reads as -2; the size kinds keep 0..65535.
  return kind_ == TBranchFieldKind::Offset ? std::int64_t{static_cast<std::int16_t>(word)} : std::int64_t{word};
}

void TBranchField::Write(TBitsEngine& be, TActionWriteContext& context, bool raw, std::int64_t stored,
                         std::int64_t origin) const {
  const bool isSigned = kind_ == TBranchFieldKind::Offset;
  if (!UsesMarker(raw)) {
    be.WriteWord(isSigned ? static_cast<std::uint16_t>(static_cast<std::int16_t>(stored)) : static_cast<std::uint16_t>(stored));
    return;
  }
  const TSWFOffsetMarker& marker = *ref_.Get();
  TActionWriteContext::TMarkerWrite& state = context.Marker(marker);
  // The field's output position is the record start plus the 3 header bytes plus what this engine
  // has already written of the data.
  state.FieldPosition = context.WritePosition + 3 + be.Position();
  state.FieldSize = 2;
  state.FieldSigned = isSigned;
  state.OriginPosition = origin;
  marker.PrepareField(be, context);
}

void TBranchField::MeasureAfter(TActionWriteContext& context, const TBranchField& before) const {
  if (TSWFTryOffsetMarker* marker = TryMarker()) context.Marker(*marker).Previous = before.TryMarker();
}

void TBranchField::Place(TMarkerPlacer& placer, std::int64_t distance, std::string label) {
  TSWFOffsetMarker& marker = Marker();
  marker.Backward = distance < 0;
  if (!label.empty()) marker.Label = std::move(label);
  placer.Place(ref_, distance);
}

void TBranchField::ReadLabel(const platform::IXMLNode& node, std::string_view attr) { Marker().Label = node.Attribute(attr); }

bool TBranchField::ReadStoredValue(const platform::IXMLNode& node, std::string_view attr, std::int64_t& value) const {
  if (!node.HasAttribute(attr)) return false;
  if (kind_ == TBranchFieldKind::Offset)
    value = node.AttributeAs<std::int16_t>(attr);
  else
    value = node.AttributeAs<std::uint16_t>(attr);
  return true;
}

void TBranchField::WriteLabel(const platform::IXMLNode& node, std::string_view attr, bool storedToo) const {
  const TSWFOffsetMarker* marker = ref_.Get();
  node.SetAttribute(attr, marker != nullptr && (marker->Placed || storedToo) ? marker->Label : std::string());
}

}  // namespace swf
