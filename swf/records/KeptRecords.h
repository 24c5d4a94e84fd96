// MATRIX and CXFORM records kept in the form they were read: other tools write these records with
// more bits a field than the values need, and the model's writer uses the fewest, so an
// unchanged record is written back from the bytes it was read from.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/SWFRecords.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace swf {

template <typename TRec>
struct TKeptRecord {
  TRec Value{};
  std::vector<std::uint8_t> Bytes;
};

// Reads a MATRIX (aligned at its end) and keeps its bytes.
inline TSWFMatrixRec ReadKeptMatrix(TBitsEngine& be, TKeptRecord<TSWFMatrixRec>& kept) {
  const std::span<const std::uint8_t> from = be.RemainingBytes();
  kept.Value = be.ReadMatrix();
  kept.Bytes.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(from.size() - be.BytesLeft()));
  return kept.Value;
}

// Reads a CXFORM or CXFORMWITHALPHA (aligned at its end) and keeps its bytes.
inline TSWFColorTransformRec ReadKeptColorTransform(TBitsEngine& be, bool hasAlpha,
                                                    TKeptRecord<TSWFColorTransformRec>& kept) {
  const std::span<const std::uint8_t> from = be.RemainingBytes();
  kept.Value = be.ReadColorTransform(hasAlpha);
  kept.Bytes.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(from.size() - be.BytesLeft()));
  return kept.Value;
}

// The bytes the record was read from while it is unchanged, else the record as the model writes it.
inline void WriteKeptMatrix(TBitsEngine& be, const TSWFMatrixRec& value, const TKeptRecord<TSWFMatrixRec>& kept) {
  if (!kept.Bytes.empty() && value == kept.Value)
    be.WriteBytes(kept.Bytes);
  else
    be.WriteMatrix(value);
}

inline void WriteKeptColorTransform(TBitsEngine& be, const TSWFColorTransformRec& value,
                                    const TKeptRecord<TSWFColorTransformRec>& kept) {
  if (!kept.Bytes.empty() && value == kept.Value)
    be.WriteBytes(kept.Bytes);
  else
    be.WriteColorTransform(value);
}

// ---- Through XML ----

// The attribute of a record's element that holds, as hexadecimal text, the bytes the record was
// read from when they are not what the model writes for its value, so that the file form comes
// back through XML.
inline constexpr std::string_view KeptBytesAttr = "Encoded";

inline std::vector<std::uint8_t> ModelBytes(const TSWFMatrixRec& value) {
  TBitsEngine be;
  be.WriteMatrix(value);
  be.FlushBits(true);
  return be.TakeBytes();
}

inline std::vector<std::uint8_t> ModelBytes(const TSWFColorTransformRec& value) {
  TBitsEngine be;
  be.WriteColorTransform(value);
  be.FlushBits(true);
  return be.TakeBytes();
}

inline TSWFMatrixRec ReadRecordFrom(TBitsEngine& be, const TSWFMatrixRec&) { return be.ReadMatrix(); }

inline TSWFColorTransformRec ReadRecordFrom(TBitsEngine& be, const TSWFColorTransformRec& like) {
  return be.ReadColorTransform(like.HasAlpha);
}

// True when the record is written from bytes of its own, which the XML form must then carry.
template <typename TRec>
bool KeptBytesDiffer(const TRec& value, const TKeptRecord<TRec>& kept) {
  return !kept.Bytes.empty() && value == kept.Value && ModelBytes(value) != kept.Bytes;
}

// Sets "Encoded" on the record's element (the null node: nothing) when KeptBytesDiffer.
template <typename TRec>
void WriteKeptBytesAttr(const platform::IXMLNode& recordNode, const TRec& value, const TKeptRecord<TRec>& kept) {
  if (!recordNode.IsNull() && KeptBytesDiffer(value, kept))
    recordNode.SetAttribute(KeptBytesAttr, BytesToHex(kept.Bytes));
}

// The kept bytes from "Encoded" of the record's element, when they are exactly one record of the
// value read from the element; otherwise (no attribute, or values changed by hand) none, and the
// record is written as the model writes it.
template <typename TRec>
void ReadKeptBytesAttr(const platform::IXMLNode& recordNode, const TRec& value, TKeptRecord<TRec>& kept) {
  kept = {};
  if (recordNode.IsNull() || !recordNode.HasAttribute(KeptBytesAttr)) return;
  std::vector<std::uint8_t> bytes = HexToBytes(recordNode.Attribute(KeptBytesAttr));
  try {
    TBitsEngine be(bytes);
    const TRec decoded = ReadRecordFrom(be, value);
    // The same record when the model writes both alike (fields the form does not hold aside).
    if (!be.AtEnd() || ModelBytes(decoded) != ModelBytes(value)) return;
  } catch (const platform::Exception&) {
    return;
  }
  kept.Value = value;
  kept.Bytes = std::move(bytes);
}

}  // namespace swf
