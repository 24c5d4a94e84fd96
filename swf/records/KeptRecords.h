// MATRIX and CXFORM records kept in the form they were read: other tools write these records with
// more bits a field than the values need, and the model's writer uses the fewest, so an
// unchanged record is written back from the bytes it was read from.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/SWFRecords.h"

#include <cstdint>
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

}  // namespace swf
