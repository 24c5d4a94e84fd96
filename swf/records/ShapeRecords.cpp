#include "swf/records/ShapeRecords.h"

#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <span>
#include <string>

namespace swf {

namespace {

// Bits a signed field needs for the smallest two's complement form of v.
unsigned ExactSignedBits(std::int32_t v) {
  return static_cast<unsigned>(std::bit_width(static_cast<std::uint32_t>(v < 0 ? ~v : v))) + 1u;
}

// What a kept count must hold of v: its two's complement bits, none for 0.
unsigned NeededBits(std::int32_t v) { return v == 0 ? 0u : ExactSignedBits(v); }

// The most NeededBits of the values, without a branch per value: the magnitudes' bits gathered
// in one word (v xor its sign is ~v for a negative v).
template <typename... TValues>
unsigned MostNeededBits(TValues... values) {
  const std::uint32_t magnitudes = (static_cast<std::uint32_t>(values ^ (values >> 31)) | ...);
  const std::uint32_t any = (static_cast<std::uint32_t>(values) | ...);
  return any == 0 ? 0u : static_cast<unsigned>(std::bit_width(magnitudes)) + 1u;
}

// The low n bits of v (two's complement), as a field of a record gathered into one value.
std::uint64_t SignedField(std::int32_t v, unsigned n) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) & ((std::uint64_t{1} << n) - 1u);
}

// The width the writers size a group of signed values that share one count with: the count from
// the largest magnitude, plus the sign bit, or, when that is more than `limit`, the limit when
// every value fits it in two's complement (a negative power of two at the top of the range);
// NoKeptBits when one does not.
unsigned CanonicalWidth(std::int64_t maxAbs, unsigned limit, std::initializer_list<std::int32_t> values) {
  const unsigned n = GetSignedBitsCount(maxAbs, 1);
  if (n <= limit) return n;
  for (const std::int32_t v : values)
    if (ExactSignedBits(v) > limit) return NoKeptBits;
  return limit;
}

// The width to write for the values: the kept count while it is one the field can announce
// (`least` to `limit`) and holds them, else the canonical one.
unsigned KeptWidth(std::uint8_t kept, unsigned least, unsigned limit, unsigned needed, unsigned canonical) {
  return kept >= least && kept <= limit ? KeptBits(kept, needed, canonical) : canonical;
}

// ERangeError naming what and the first value beyond `limit` bits.
[[noreturn]] void RaiseWidth(const char* what, unsigned limit, std::initializer_list<std::int32_t> values) {
  std::int32_t beyond = 0;
  for (const std::int32_t v : values)
    if (ExactSignedBits(v) > limit) {
      beyond = v;
      break;
    }
  throw platform::ERangeError(std::string(what) + ": delta " + std::to_string(beyond) + " needs more than " +
                              std::to_string(limit) + " bits");
}

// True when the line form can hold the deltas: a general line any, a line along an axis those
// with no delta across it.
bool LineHolds(std::uint8_t line, std::int32_t x, std::int32_t y) {
  switch (line) {
    case lineGeneral:
      return true;
    case lineVertical:
      return x == 0;
    case lineHorizontal:
      return y == 0;
    default:
      return false;
  }
}

// The largest index widths of the two.
TSWFIndexBits WidestBits(const TSWFIndexBits& a, const TSWFIndexBits& b) {
  return {std::max(a.Fill, b.Fill), std::max(a.Line, b.Line)};
}

// True when each kept width is none or the canonical one: the widths written are then the
// canonical ones whatever the indexes need, so the records need not be looked at.
bool KeepsCanonical(const TSWFIndexBitsForm& kept, const TSWFIndexBits& canonical) {
  return (kept.FillBits == NoKeptBits || kept.FillBits == canonical.Fill) &&
         (kept.LineBits == NoKeptBits || kept.LineBits == canonical.Line);
}

void CheckIndex(std::uint16_t index, std::uint8_t bits, const char* what) {
  if ((bits < 16 && index >> bits != 0) || bits > 32)
    throw platform::ERangeError(std::string(what) + " " + std::to_string(index) + " does not fit in " +
                                std::to_string(bits) + " bits");
}

// Fields of one record gathered into as few bit writes as they fit (edges are most of a shape's
// bytes, so fewer writes count). Every value must fit its width (the callers size the widths);
// Flush writes what is gathered.
class TBitPack {
public:
  explicit TBitPack(TBitsEngine& be) : be_(be) {}
  TBitPack(const TBitPack&) = delete;
  TBitPack& operator=(const TBitPack&) = delete;

  // n at most 32.
  void Put(std::uint32_t value, unsigned n) {
    if (count_ + n > 64) Flush();
    bits_ = (bits_ << n) | value;
    count_ += n;
  }
  void PutSigned(std::int32_t value, unsigned n) {
    Put(static_cast<std::uint32_t>(static_cast<std::uint32_t>(value) & LowBits(n)), n);
  }
  void Flush() {
    be_.WriteBits64(bits_ & LowBits(count_), count_);
    bits_ = 0;
    count_ = 0;
  }

private:
  static std::uint64_t LowBits(unsigned n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1u; }

  TBitsEngine& be_;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

}  // namespace

// ---- Records ----------------------------------------------------------------------------------

void TSWFShapeRecord::AssignFrom(const TSWFShapeRecord& source) { AssignSource<TSWFShapeRecord>(source, *this); }

void TSWFEndShapeRecord::WriteToStream(TBitsEngine& be) const { be.WriteBits(0, 6); }

void TSWFStraightEdgeRecord::SetDelta(std::int32_t x, std::int32_t y) {
  X = x;
  Y = y;
  Form = {};
}

void TSWFStraightEdgeRecord::AssignFrom(const TSWFShapeRecord& source) {
  TSWFStraightEdgeFields::operator=(AssignSource<TSWFStraightEdgeRecord>(source, *this));
}

TSWFEdgeForm TSWFStraightEdgeRecord::CanonicalForm() const {
  unsigned n = CanonicalWidth(MaxAbs2(X, Y), MaxEdgeBits, {X, Y});
  if (n == 0) n = 2;
  const std::uint8_t line = X != 0 && Y != 0 ? lineGeneral : X == 0 ? lineVertical : lineHorizontal;
  return {static_cast<std::uint8_t>(n), line};
}

TSWFEdgeForm TSWFStraightEdgeRecord::WrittenForm() const {
  // Whatever the line form, the delta it does not write is 0.
  const unsigned needed = MostNeededBits(X, Y);
  const bool bitsHold = Form.Bits >= 2 && Form.Bits <= MaxEdgeBits && needed <= Form.Bits;
  const bool lineHolds = LineHolds(Form.Line, X, Y);
  // The edges of a shape read and not changed: as read.
  if (bitsHold && lineHolds) return Form;
  const TSWFEdgeForm canonical = CanonicalForm();
  return {bitsHold ? Form.Bits : canonical.Bits, lineHolds ? Form.Line : canonical.Line};
}

void TSWFStraightEdgeRecord::WriteToStream(TBitsEngine& be) const {
  const TSWFEdgeForm form = WrittenForm();
  if (form.Bits == NoKeptBits) RaiseWidth("straight edge", MaxEdgeBits, {X, Y});
  const unsigned n = form.Bits;
  // TypeFlag 1, StraightFlag 1, NumBits - 2, then the line form and the deltas it writes: at
  // most 7 + 2 * 17 bits, in one write.
  const std::uint64_t head = 0x30u | (n - 2);
  if (form.Line == lineGeneral) {
    be.WriteBits64(((head << 1 | 1u) << n | SignedField(X, n)) << n | SignedField(Y, n), 7 + 2 * n);
  } else if (form.Line == lineVertical) {
    be.WriteBits64((head << 2 | 1u) << n | SignedField(Y, n), 8 + n);
  } else {
    be.WriteBits64((head << 2) << n | SignedField(X, n), 8 + n);
  }
}

TSWFFillStyleList& TSWFStyleChangeRecord::GetNewFillStyles() {
  if (NewFillStyles == nullptr) NewFillStyles = std::make_unique<TSWFFillStyleList>();
  StateNewStyles = true;
  return *NewFillStyles;
}

TSWFLineStyleList& TSWFStyleChangeRecord::GetNewLineStyles() {
  if (NewLineStyles == nullptr) NewLineStyles = std::make_unique<TSWFLineStyleList>();
  StateNewStyles = true;
  return *NewLineStyles;
}

void TSWFStyleChangeRecord::SetFill0(std::uint16_t index) {
  Fill0 = index;
  StateFillStyle0 = true;
}

void TSWFStyleChangeRecord::SetFill1(std::uint16_t index) {
  Fill1 = index;
  StateFillStyle1 = true;
}

void TSWFStyleChangeRecord::SetLine(std::uint16_t index) {
  Line = index;
  StateLineStyle = true;
}

void TSWFStyleChangeRecord::SetMoveTo(std::int32_t x, std::int32_t y) {
  SetDelta(x, y);
  StateMoveTo = true;
}

void TSWFStyleChangeRecord::AssignFrom(const TSWFShapeRecord& source) {
  const auto& other = AssignSource<TSWFStyleChangeRecord>(source, *this);
  TSWFStraightEdgeRecord::AssignFrom(source);
  TSWFStyleChangeFields::operator=(other);
  if (other.StateNewStyles) {
    if (other.NewFillStyles != nullptr) CopyFillStyles(*other.NewFillStyles, GetNewFillStyles());
    if (other.NewLineStyles != nullptr) CopyLineStyles(*other.NewLineStyles, GetNewLineStyles());
  }
}

unsigned TSWFStyleChangeRecord::CanonicalMoveBits() const { return CanonicalWidth(MaxAbs2(X, Y), 31, {X, Y}); }

unsigned TSWFStyleChangeRecord::WrittenMoveBits() const {
  if (Form.Bits <= 31 && std::max(NeededBits(X), NeededBits(Y)) <= Form.Bits) return Form.Bits;
  return CanonicalMoveBits();
}

TSWFIndexBits TSWFStyleChangeRecord::CanonicalNewStyleBits() const {
  return StyleCountBits(NewFillStyles != nullptr ? NewFillStyles->size() : 0,
                        NewLineStyles != nullptr ? NewLineStyles->size() : 0);
}

TSWFIndexBits TSWFStyleChangeRecord::WrittenNewStyleBits(const TSWFIndexBits& next) const {
  return WrittenIndexBits(NewStylesForm.Bits, next, CanonicalNewStyleBits());
}

void TSWFStyleChangeRecord::WriteToStream(TBitsEngine& be) const {
  Write(be, {FillBits, LineBits}, {HasAlpha, LineStyle2}, false, nullptr);
}

void TSWFStyleChangeRecord::StoreComputedFields() {
  if (!StateNewStyles) return;
  StoreStyleForms(GetNewFillStyles(), GetNewLineStyles(), {HasAlpha, LineStyle2});
  const TSWFIndexBits newBits = WrittenNewStyleBits(CanonicalNewStyleBits());
  if (newBits.Fill > 15 || newBits.Line > 15) return;
  FillBits = newBits.Fill;
  LineBits = newBits.Line;
}

TSWFIndexBits TSWFStyleChangeRecord::WriteInSequence(TBitsEngine& be, const TSWFIndexBits& bits,
                                                     const TSWFStyleForm& form, const TSWFIndexBits& next) const {
  return Write(be, bits, form, true, &next);
}

namespace {

// In a sequence, an index cannot be written in 0 bits unless it is 0: without new styles its flag
// goes (the shape has no styles of that kind to name).
bool WrittenIndexFlag(bool flag, std::uint16_t index, std::uint8_t bits, bool newStyles, bool inSequence) {
  return flag && !(inSequence && !newStyles && bits == 0 && index != 0);
}

const TSWFFillStyleList NoFillStyles;
const TSWFLineStyleList NoLineStyles;

}  // namespace

TSWFIndexBits TSWFStyleChangeRecord::Write(TBitsEngine& be, const TSWFIndexBits& bits, const TSWFStyleForm& form,
                                           bool inSequence, const TSWFIndexBits* next) const {
  const bool fill0 = WrittenIndexFlag(StateFillStyle0, Fill0, bits.Fill, StateNewStyles, inSequence);
  const bool fill1 = WrittenIndexFlag(StateFillStyle1, Fill1, bits.Fill, StateNewStyles, inSequence);
  const bool line = WrittenIndexFlag(StateLineStyle, Line, bits.Line, StateNewStyles, inSequence);
  const bool moveTo = StateMoveTo || !(StateNewStyles || line || fill1 || fill0);
  const unsigned moveBits = moveTo ? WrittenMoveBits() : 0;
  // Every value is checked before a bit is written.
  if (moveBits == NoKeptBits) RaiseWidth("move to", 31, {X, Y});
  if (fill0) CheckIndex(Fill0, bits.Fill, "fill style 0 index");
  if (fill1) CheckIndex(Fill1, bits.Fill, "fill style 1 index");
  if (line) CheckIndex(Line, bits.Line, "line style index");
  TSWFIndexBits newBits = bits;
  if (StateNewStyles) {
    // Alone, the record knows nothing of the records after it: its widths must hold every index
    // its new styles can name.
    newBits = next != nullptr ? WrittenNewStyleBits(*next) : WrittenNewStyleBits(CanonicalNewStyleBits());
    if (newBits.Fill > 15) RaiseFieldRange("new fill index width", newBits.Fill, 4);
    if (newBits.Line > 15) RaiseFieldRange("new line index width", newBits.Line, 4);
  }
  TBitPack pack(be);
  // TypeFlag 0, then the five flags.
  pack.Put(static_cast<std::uint32_t>(StateNewStyles) << 4 | static_cast<std::uint32_t>(line) << 3 |
               static_cast<std::uint32_t>(fill1) << 2 | static_cast<std::uint32_t>(fill0) << 1 |
               static_cast<std::uint32_t>(moveTo),
           6);
  if (moveTo) {
    pack.Put(moveBits, 5);
    pack.PutSigned(X, moveBits);
    pack.PutSigned(Y, moveBits);
  }
  if (fill0) pack.Put(Fill0, bits.Fill);
  if (fill1) pack.Put(Fill1, bits.Fill);
  if (line) pack.Put(Line, bits.Line);
  pack.Flush();
  if (StateNewStyles) {
    be.PadBits(NewStylesForm.Padding);
    // Missing arrays are written as empty ones.
    WriteFillStyleArray(be, NewFillStyles != nullptr ? *NewFillStyles : NoFillStyles, form,
                        NewStylesForm.Counts.WideFillCount);
    WriteLineStyleArray(be, NewLineStyles != nullptr ? *NewLineStyles : NoLineStyles, form,
                        NewStylesForm.Counts.WideLineCount);
    be.FlushBits(true);
    be.WriteBits(newBits.Fill, 4);
    be.WriteBits(newBits.Line, 4);
  }
  return newBits;
}

void TSWFCurvedEdgeRecord::SetDeltas(std::int32_t controlX, std::int32_t controlY, std::int32_t anchorX,
                                     std::int32_t anchorY) {
  ControlX = controlX;
  ControlY = controlY;
  AnchorX = anchorX;
  AnchorY = anchorY;
  Form = {};
}

void TSWFCurvedEdgeRecord::AssignFrom(const TSWFShapeRecord& source) {
  TSWFCurvedEdgeFields::operator=(AssignSource<TSWFCurvedEdgeRecord>(source, *this));
}

unsigned TSWFCurvedEdgeRecord::CanonicalBits() const {
  const unsigned n =
      CanonicalWidth(MaxAbs4(ControlX, ControlY, AnchorX, AnchorY), MaxEdgeBits, {ControlX, ControlY, AnchorX, AnchorY});
  return n == 0 ? 2 : n;
}

unsigned TSWFCurvedEdgeRecord::WrittenBits() const {
  if (Form.Bits >= 2 && Form.Bits <= MaxEdgeBits && MostNeededBits(ControlX, ControlY, AnchorX, AnchorY) <= Form.Bits)
    return Form.Bits;
  return CanonicalBits();
}

void TSWFCurvedEdgeRecord::WriteToStream(TBitsEngine& be) const {
  const unsigned n = WrittenBits();
  if (n == NoKeptBits) RaiseWidth("curved edge", MaxEdgeBits, {ControlX, ControlY, AnchorX, AnchorY});
  // TypeFlag 1, StraightFlag 0, NumBits - 2, the control deltas, the anchor deltas: up to
  // 6 + 4 * 17 bits, in one write while they fit 57 bits (12 bits a delta), else in two.
  const std::uint64_t control = ((std::uint64_t{0x20u | (n - 2)} << n | SignedField(ControlX, n)) << n) |
                                SignedField(ControlY, n);
  const std::uint64_t anchor = SignedField(AnchorX, n) << n | SignedField(AnchorY, n);
  if (n <= 12) {
    be.WriteBits64(control << 2 * n | anchor, 6 + 4 * n);
  } else {
    be.WriteBits64(control, 6 + 2 * n);
    be.WriteBits64(anchor, 2 * n);
  }
}

void TSWFShapeRecordList::push_back(std::unique_ptr<TSWFShapeRecord> record) {
  if (record == nullptr) throw platform::EListError("A shape record list holds records: nullptr cannot be added");
  AddHeapSlot(std::move(record));
}

void TSWFShapeRecordList::AddHeapSlot(std::unique_ptr<TSWFShapeRecord> record) {
  slots_.emplace_back(std::in_place_type<std::unique_ptr<TSWFShapeRecord>>, std::move(record));
  if (indexed_)
    onHeap_.push_back(slots_.size() - 1);
  else if (slots_.size() >= IndexedFrom)
    MakeIndex();
}

void TSWFShapeRecordList::MakeIndex() {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (IsHeap(slots_[i])) onHeap_.push_back(i);
  indexed_ = true;
}

std::unique_ptr<TSWFShapeRecord> CreateShapeRecord(std::uint8_t kind) {
  switch (kind) {
    case srEnd:
      return std::make_unique<TSWFEndShapeRecord>();
    case srStyleChange:
      return std::make_unique<TSWFStyleChangeRecord>();
    case srStraightEdge:
      return std::make_unique<TSWFStraightEdgeRecord>();
    case srCurvedEdge:
      return std::make_unique<TSWFCurvedEdgeRecord>();
    default:
      throw platform::EConvertError("Shape record kind " + std::to_string(kind) + " unknown");
  }
}

// ---- Sequences --------------------------------------------------------------------------------

namespace {

// The low n bits of v sign-extended from bit n - 1 (n 1..32).
std::int32_t SignExtend(std::uint32_t v, unsigned n) {
  const std::uint64_t sign = std::uint64_t{1} << (n - 1);
  return static_cast<std::int32_t>(static_cast<std::int64_t>((v ^ sign)) - static_cast<std::int64_t>(sign));
}

// Two signed values of n bits each, in one read when they fit 32 bits (edges are most of a
// shape's bytes, so fewer reads count).
void ReadSignedPair(TBitsEngine& be, unsigned n, std::int32_t& first, std::int32_t& second) {
  if (2 * n <= 32) {
    const std::uint32_t both = be.GetBits(2 * n);
    first = SignExtend(both >> n, n);
    second = SignExtend(both & ((std::uint32_t{1} << n) - 1u), n);
  } else {
    first = be.GetSBits(n);
    second = be.GetSBits(n);
  }
}

}  // namespace

void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits,
                      const TSWFStyleForm& form) {
  // Room for the records of a small sequence (a record takes two bytes or more, most of them),
  // so a glyph's list is not moved step by step from one record up.
  if (records.empty()) records.reserve(std::min<std::size_t>(be.BytesLeft() / 2 + 1, 24));
  for (;;) {
    // An edge whose bits lie in the next 64 is taken from them at once (edges are most records);
    // style changes, end records, wide curves and edges at the view's end take the road below,
    // one field at a time, which reads the same bits.
    unsigned valid = 0;
    const std::uint64_t window = be.PeekBits64(valid);
    if ((window >> 63) != 0 && valid >= 6) {
      const unsigned n = static_cast<unsigned>(window >> 58 & 0x0F) + 2;
      // The n bits from bit `at` of the window on (counted from its top), sign-extended.
      const auto field = [&](unsigned at) {
        return SignExtend(static_cast<std::uint32_t>((window << at) >> (64 - n)), n);
      };
      if ((window >> 58 & 0x10) != 0) {
        const bool general = (window >> 57 & 1) != 0;
        const unsigned size = general ? 7 + 2 * n : 8 + n;
        if (size <= valid) {
          auto& edge = records.Add<TSWFStraightEdgeRecord>();
          edge.Form.Bits = static_cast<std::uint8_t>(n);
          if (general) {
            edge.Form.Line = lineGeneral;
            edge.X = field(7);
            edge.Y = field(7 + n);
          } else if ((window >> 56 & 1) != 0) {
            edge.Form.Line = lineVertical;
            edge.Y = field(8);
          } else {
            edge.Form.Line = lineHorizontal;
            edge.X = field(8);
          }
          be.SkipBits(size);
          continue;
        }
      } else if (6 + 4 * n <= valid) {
        auto& curve = records.Add<TSWFCurvedEdgeRecord>();
        curve.Form.Bits = static_cast<std::uint8_t>(n);
        curve.ControlX = field(6);
        curve.ControlY = field(6 + n);
        curve.AnchorX = field(6 + 2 * n);
        curve.AnchorY = field(6 + 3 * n);
        be.SkipBits(6 + 4 * n);
        continue;
      }
    }
    // TypeFlag, then either StraightFlag and NumBits (an edge) or the five flags.
    const std::uint32_t head = be.GetBits(6);
    if (head & 0x20) {
      const unsigned n = (head & 0x0F) + 2;
      if (head & 0x10) {
        // Read before the record is added, so a record cut off by the end is not in the list.
        TSWFEdgeForm edgeForm{static_cast<std::uint8_t>(n), lineGeneral};
        std::int32_t x = 0;
        std::int32_t y = 0;
        if (be.ReadBit()) {
          ReadSignedPair(be, n, x, y);
        } else if (be.ReadBit()) {
          edgeForm.Line = lineVertical;
          y = be.GetSBits(n);
        } else {
          edgeForm.Line = lineHorizontal;
          x = be.GetSBits(n);
        }
        auto& edge = records.Add<TSWFStraightEdgeRecord>();
        edge.Form = edgeForm;
        edge.X = x;
        edge.Y = y;
      } else {
        std::int32_t control[2];
        std::int32_t anchor[2];
        ReadSignedPair(be, n, control[0], control[1]);
        ReadSignedPair(be, n, anchor[0], anchor[1]);
        auto& curve = records.Add<TSWFCurvedEdgeRecord>();
        curve.Form.Bits = static_cast<std::uint8_t>(n);
        curve.ControlX = control[0];
        curve.ControlY = control[1];
        curve.AnchorX = anchor[0];
        curve.AnchorY = anchor[1];
      }
      continue;
    }
    const std::uint32_t flags = head & 0x1F;
    if (flags == 0) {
      records.Add<TSWFEndShapeRecord>();
      break;
    }
    auto change = std::make_unique<TSWFStyleChangeRecord>();
    change->StateNewStyles = (flags & 0x10) != 0;
    change->StateLineStyle = (flags & 0x08) != 0;
    change->StateFillStyle1 = (flags & 0x04) != 0;
    change->StateFillStyle0 = (flags & 0x02) != 0;
    change->StateMoveTo = (flags & 0x01) != 0;
    if (change->StateMoveTo) {
      const unsigned moveBits = be.GetBits(5);
      change->Form.Bits = static_cast<std::uint8_t>(moveBits);
      change->X = be.GetSBits(moveBits);
      change->Y = be.GetSBits(moveBits);
    }
    if (change->StateFillStyle0) change->Fill0 = static_cast<std::uint16_t>(be.GetBits(fillBits));
    if (change->StateFillStyle1) change->Fill1 = static_cast<std::uint16_t>(be.GetBits(fillBits));
    if (change->StateLineStyle) change->Line = static_cast<std::uint16_t>(be.GetBits(lineBits));
    if (change->StateNewStyles) {
      change->NewStylesForm.Padding = be.PendingBits();
      be.FlushBits(false);
      // Appended before its arrays are read, so a record whose styles fail stays with the others.
      TSWFStyleChangeRecord& record = *change;
      records.push_back(std::move(change));
      ReadFillStyleArray(be, record.GetNewFillStyles(), form, &record.NewStylesForm.Counts.WideFillCount);
      ReadLineStyleArray(be, record.GetNewLineStyles(), form, &record.NewStylesForm.Counts.WideLineCount);
      be.FlushBits(false);
      const std::uint8_t widths = be.ReadByte();
      fillBits = static_cast<std::uint8_t>(widths >> 4);
      lineBits = static_cast<std::uint8_t>(widths & 0x0F);
      record.NewStylesForm.Bits = {fillBits, lineBits};
    } else {
      records.push_back(std::move(change));
    }
  }
  records.Padding = be.PendingBits();
  be.FlushBits(false);
}

namespace {

// What the records after the new styles of the record at `index` need of its widths; a record
// that keeps the widths of its style counts writes those whatever they need.
TSWFIndexBits NextNeeded(const TSWFShapeRecordList& records, std::size_t index, const TSWFStyleChangeRecord& change) {
  const TSWFIndexBits canonical = change.CanonicalNewStyleBits();
  return KeepsCanonical(change.NewStylesForm.Bits, canonical) ? canonical : NeededIndexBits(records, index + 1);
}

}  // namespace

void WriteShapeRecords(TBitsEngine& be, const TSWFShapeRecordList& records, std::uint8_t fillBits,
                       std::uint8_t lineBits, const TSWFStyleForm& form) {
  TSWFIndexBits bits{fillBits, lineBits};
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TSWFShapeRecord& record = *records[i];
    const bool last = i + 1 == records.size();
    if (record.Kind == srEnd && !last) continue;
    if (record.Kind == srStyleChange) {
      const auto& change = static_cast<const TSWFStyleChangeRecord&>(record);
      bits = change.WriteInSequence(be, bits, form, change.StateNewStyles ? NextNeeded(records, i, change) : bits);
    } else {
      record.WriteToStream(be);
    }
  }
  if (records.empty() || records.back()->Kind != srEnd) TSWFEndShapeRecord().WriteToStream(be);
  be.PadBits(records.Padding);
}

std::uint8_t StyleIndexBits(std::size_t count, const char* what) {
  const std::uint8_t bits = GetBitsCount(static_cast<std::uint32_t>(count));
  if (bits > 15) RaiseFieldRange(what, bits, 4);
  return bits;
}

TSWFIndexBits StyleCountBits(std::size_t fillCount, std::size_t lineCount) {
  return {GetBitsCount(static_cast<std::uint32_t>(fillCount)), GetBitsCount(static_cast<std::uint32_t>(lineCount))};
}

TSWFIndexBits WrittenIndexBits(const TSWFIndexBitsForm& kept, const TSWFIndexBits& needed,
                               const TSWFIndexBits& canonical) {
  return {static_cast<std::uint8_t>(KeptWidth(kept.FillBits, 0, 15, needed.Fill, canonical.Fill)),
          static_cast<std::uint8_t>(KeptWidth(kept.LineBits, 0, 15, needed.Line, canonical.Line))};
}

TSWFIndexBits NeededIndexBits(const TSWFShapeRecordList& records, std::size_t from) {
  TSWFIndexBits needed;
  for (const std::size_t i : records.HeapIndexes(from)) {
    if (records[i]->Kind != srStyleChange) continue;
    const auto& change = static_cast<const TSWFStyleChangeRecord&>(*records[i]);
    TSWFIndexBits record;
    if (change.StateFillStyle0) record.Fill = GetBitsCount(change.Fill0);
    if (change.StateFillStyle1) record.Fill = std::max(record.Fill, GetBitsCount(change.Fill1));
    if (change.StateLineStyle) record.Line = GetBitsCount(change.Line);
    needed = WidestBits(needed, record);
    if (change.StateNewStyles) break;
  }
  return needed;
}

void ReadShapeEdges(TBitsEngine& be, TSWFShapeRecordList& records, const TSWFStyleForm& form) {
  const std::uint8_t widths = be.ReadByte();
  const auto fillBits = static_cast<std::uint8_t>(widths >> 4);
  const auto lineBits = static_cast<std::uint8_t>(widths & 0x0F);
  records.Form = {fillBits, lineBits};
  ReadShapeRecords(be, records, fillBits, lineBits, form);
}

TSWFIndexBits WrittenEdgeBits(const TSWFShapeRecordList& records, const TSWFIndexBits& canonical) {
  if (KeepsCanonical(records.Form, canonical)) return canonical;
  return WrittenIndexBits(records.Form, NeededIndexBits(records), canonical);
}

bool StoreShapeRecordFields(TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits,
                            const TSWFStyleForm& form) {
  bool newStyles = false;
  for (const std::size_t i : records.HeapIndexes()) {
    if (records[i]->Kind != srStyleChange) continue;
    auto& change = static_cast<TSWFStyleChangeRecord&>(*records[i]);
    change.HasAlpha = form.HasAlpha;
    change.LineStyle2 = form.LineStyle2;
    change.FillBits = fillBits;
    change.LineBits = lineBits;
    if (!change.StateNewStyles) {
      change.StateFillStyle0 = WrittenIndexFlag(change.StateFillStyle0, change.Fill0, fillBits, false, true);
      change.StateFillStyle1 = WrittenIndexFlag(change.StateFillStyle1, change.Fill1, fillBits, false, true);
      change.StateLineStyle = WrittenIndexFlag(change.StateLineStyle, change.Line, lineBits, false, true);
      continue;
    }
    newStyles = true;
    StoreStyleForms(change.GetNewFillStyles(), change.GetNewLineStyles(), form);
    const TSWFIndexBits newBits = change.WrittenNewStyleBits(NextNeeded(records, i, change));
    // Widths the write refuses are not stored; nor is anything after them, which it does not reach.
    if (newBits.Fill > 15 || newBits.Line > 15) return true;
    change.FillBits = fillBits = newBits.Fill;
    change.LineBits = lineBits = newBits.Line;
  }
  return newStyles;
}

bool StoreShapeEdgeFields(TSWFShapeRecordList& records, const TSWFIndexBits& canonical, const TSWFStyleForm& form) {
  const TSWFIndexBits bits = WrittenEdgeBits(records, canonical);
  if (bits.Fill > 15 || bits.Line > 15) return true;
  return StoreShapeRecordFields(records, bits.Fill, bits.Line, form);
}

void WriteShapeEdges(TBitsEngine& be, const TSWFShapeRecordList& records, const TSWFIndexBits& canonical,
                     const TSWFStyleForm& form) {
  const TSWFIndexBits bits = WrittenEdgeBits(records, canonical);
  if (bits.Fill > 15) RaiseFieldRange("fill index width", bits.Fill, 4);
  if (bits.Line > 15) RaiseFieldRange("line index width", bits.Line, 4);
  be.WriteByte(static_cast<std::uint8_t>(bits.Fill << 4 | bits.Line));
  WriteShapeRecords(be, records, bits.Fill, bits.Line, form);
}

void WriteEdgeBitsAttrs(const platform::IXMLNode& node, const TSWFShapeRecordList& records,
                        const TSWFIndexBits& canonical) {
  const TSWFIndexBits written = WrittenEdgeBits(records, canonical);
  WriteKeptAttr(node, TKept::ShapeFillBits, written.Fill, canonical.Fill);
  WriteKeptAttr(node, TKept::ShapeLineBits, written.Line, canonical.Line);
}

void ReadEdgeBitsAttrs(const platform::IXMLNode& node, TSWFShapeRecordList& records) {
  records.Form = {ReadKeptAttr(node, TKept::ShapeFillBits), ReadKeptAttr(node, TKept::ShapeLineBits)};
}

void CheckWrittenIndexes(const TSWFShapeRecordList& records, const TSWFIndexBits& canonical) {
  const auto checkWidths = [](const TSWFIndexBits& bits, const char* where) {
    if (bits.Fill > 15 || bits.Line > 15)
      throw platform::EReadError(std::string("Index widths of ") + std::to_string(bits.Fill) + " and " +
                                 std::to_string(bits.Line) + " bits " + where + ": at most 15 each");
  };
  const auto check = [](bool flag, std::uint16_t index, std::uint8_t bits, bool dropped, const char* what) {
    if (!flag || (dropped && bits == 0)) return;
    if (index >> bits != 0)
      throw platform::EReadError(std::string(what) + " " + std::to_string(index) + " does not fit the " +
                                 std::to_string(bits) + "-bit width it is written in");
  };
  TSWFIndexBits bits = WrittenEdgeBits(records, canonical);
  checkWidths(bits, "before the records");
  for (const std::size_t i : records.HeapIndexes()) {
    if (records[i]->Kind != srStyleChange) continue;
    const auto& change = static_cast<const TSWFStyleChangeRecord&>(*records[i]);
    // Without new styles, an index flag in 0 bits is dropped on writing, as WriteShapeRecords does.
    const bool dropped = !change.StateNewStyles;
    check(change.StateFillStyle0, change.Fill0, bits.Fill, dropped, "Fill style 0 index");
    check(change.StateFillStyle1, change.Fill1, bits.Fill, dropped, "Fill style 1 index");
    check(change.StateLineStyle, change.Line, bits.Line, dropped, "Line style index");
    if (change.StateNewStyles) {
      bits = change.WrittenNewStyleBits(NextNeeded(records, i, change));
      checkWidths(bits, "after new styles");
    }
  }
}

void CopyShapeRecords(const TSWFShapeRecordList& source, TSWFShapeRecordList& target) {
  if (source.empty()) {
    target.clear();
    target.Form = source.Form;
    target.Padding = source.Padding;
    target.KeepFirstRecord = source.KeepFirstRecord;
    return;
  }
  if (target.empty()) {
    target.Form = source.Form;
    target.Padding = source.Padding;
    target.KeepFirstRecord = source.KeepFirstRecord;
  }
  // By index over the count at the start, so a list copied into itself gains one copy of itself.
  const std::size_t n = source.size();
  target.reserve(target.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    const TSWFShapeRecord& from = *source[i];
    switch (from.Kind) {
      case srStraightEdge:
        target.Add<TSWFStraightEdgeRecord>().Assign(from);
        break;
      case srCurvedEdge:
        target.Add<TSWFCurvedEdgeRecord>().Assign(from);
        break;
      case srEnd:
        target.Add<TSWFEndShapeRecord>();
        break;
      default: {
        std::unique_ptr<TSWFShapeRecord> copy = CreateShapeRecord(from.Kind);
        copy->Assign(from);
        target.push_back(std::move(copy));
      }
    }
  }
}

// ---- XML --------------------------------------------------------------------------------------

namespace {

constexpr const char* LineFormNames[] = {"", "General", "Vertical", "Horizontal"};

}  // namespace

void WriteShapeRecordsXML(const platform::IXMLNode& node, const TSWFShapeRecordList& records, bool hasAlpha) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TSWFShapeRecord& record = *records[i];
    switch (record.Kind) {
      case srEnd: {
        const platform::IXMLNode end = node.AddChild("End");
        if (i + 1 == records.size()) WriteKeptAttr(end, TKept::ShapeEndPadding, records.Padding, 0);
        break;
      }
      case srStyleChange: {
        const auto& change = static_cast<const TSWFStyleChangeRecord&>(record);
        const platform::IXMLNode element = node.AddChild("MoveTo");
        if (change.StateLineStyle) element.SetAttribute("Line", change.Line);
        if (change.StateFillStyle0) element.SetAttribute("Fill0", change.Fill0);
        if (change.StateFillStyle1) element.SetAttribute("Fill1", change.Fill1);
        if (change.StateMoveTo) {
          element.SetAttribute("X", CoordToXML(change.X));
          element.SetAttribute("Y", CoordToXML(change.Y));
          if (change.CanonicalMoveBits() != NoKeptBits)
            WriteKeptAttr(element, TKept::MoveBits, change.WrittenMoveBits(), change.CanonicalMoveBits());
        }
        if (change.StateNewStyles) {
          const TSWFIndexBits canonical = change.CanonicalNewStyleBits();
          const TSWFIndexBits written = change.WrittenNewStyleBits(NextNeeded(records, i, change));
          WriteKeptAttr(element, TKept::NewStylesFillBits, written.Fill, canonical.Fill);
          WriteKeptAttr(element, TKept::NewStylesLineBits, written.Line, canonical.Line);
          WriteStyleCountAttrs(element, change.NewStylesForm.Counts,
                               change.NewFillStyles != nullptr ? change.NewFillStyles->size() : 0,
                               change.NewLineStyles != nullptr ? change.NewLineStyles->size() : 0);
          WriteKeptAttr(element, TKept::NewStylesPadding, change.NewStylesForm.Padding, 0);
          WriteLineStylesXML(element.AddChild("NewLineStyles"),
                             change.NewLineStyles != nullptr ? *change.NewLineStyles : NoLineStyles);
          WriteFillStylesXML(element.AddChild("NewFillStyles"),
                             change.NewFillStyles != nullptr ? *change.NewFillStyles : NoFillStyles, hasAlpha);
        }
        break;
      }
      case srStraightEdge: {
        const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(record);
        const platform::IXMLNode element = node.AddChild("Line");
        element.SetAttribute("X", CoordToXML(edge.X));
        element.SetAttribute("Y", CoordToXML(edge.Y));
        const TSWFEdgeForm canonical = edge.CanonicalForm();
        if (canonical.Bits != NoKeptBits) {
          const TSWFEdgeForm written = edge.WrittenForm();
          WriteKeptAttr(element, TKept::EdgeBits, written.Bits, canonical.Bits);
          WriteKeptAttr(element, TKept::EdgeLineForm, std::string_view(LineFormNames[written.Line]),
                        std::string_view(LineFormNames[canonical.Line]));
        }
        break;
      }
      case srCurvedEdge: {
        const auto& curve = static_cast<const TSWFCurvedEdgeRecord&>(record);
        const platform::IXMLNode element = node.AddChild("Curve");
        element.SetAttribute("ControlX", CoordToXML(curve.ControlX));
        element.SetAttribute("ControlY", CoordToXML(curve.ControlY));
        element.SetAttribute("AnchorX", CoordToXML(curve.AnchorX));
        element.SetAttribute("AnchorY", CoordToXML(curve.AnchorY));
        if (curve.CanonicalBits() != NoKeptBits)
          WriteKeptAttr(element, TKept::EdgeBits, curve.WrittenBits(), curve.CanonicalBits());
        break;
      }
      default:
        break;
    }
  }
}

namespace {

std::int32_t CoordAttr(const platform::IXMLNode& node, const char* name) {
  return CoordFromXML(node.AttributeAs<std::int32_t>(name), name);
}

// The same from a text found by FindAttributes. The name is one of the literals of LineAttrs and
// CurveAttrs below: its text ends with a NUL, so it is passed on without being measured again.
std::int32_t CoordFrom(const platform::IXMLNode& node, std::string_view name, bool found, std::string_view text) {
  return CoordFromXML(node.AttributeFrom<std::int32_t>(name, found, text), name.data());
}

// The kept NumBits of an edge element from its "Bits" text: NoKeptBits when absent, ERangeError
// outside 2 to 17.
std::uint8_t EdgeBitsFrom(const platform::IXMLNode& node, bool found, std::string_view text) {
  const std::uint8_t bits = KeptAttrFrom(node, TKept::EdgeBits, found, text);
  if (bits != NoKeptBits && (bits < 2 || bits > MaxEdgeBits))
    throw platform::ERangeError("Element \"" + node.NodeName() + "\", attribute \"Bits\": " + std::to_string(bits) +
                                " is not 2 to " + std::to_string(MaxEdgeBits));
  return bits;
}

// The kept line form of a "Line" element from its "Form" text: lineNone when absent,
// EConvertError for another name.
std::uint8_t LineFormFrom(const platform::IXMLNode& node, bool found, std::string_view text) {
  if (!found) return lineNone;
  const std::string name = KeptAttrFrom<std::string>(node, TKept::EdgeLineForm, found, text);
  for (std::uint8_t line = lineGeneral; line <= lineHorizontal; ++line)
    if (name == LineFormNames[line]) return line;
  throw platform::EConvertError("Element \"" + node.NodeName() + "\", attribute \"Form\": '" + name +
                                "' is not General, Vertical or Horizontal");
}

// The attributes of the edge elements, each read in one pass over the element's attributes.
constexpr std::array<std::string_view, 4> LineAttrs{"X", "Y", KeptRow(TKept::EdgeBits).Attr,
                                                    KeptRow(TKept::EdgeLineForm).Attr};
constexpr std::array<std::string_view, 5> CurveAttrs{"ControlX", "ControlY", "AnchorX", "AnchorY",
                                                     KeptRow(TKept::EdgeBits).Attr};

}  // namespace

void ReadShapeRecordsXML(const platform::IXMLNode& node, TSWFShapeRecordList& records, const TSWFStyleForm& form) {
  using platform::SameTextIgnoringAsciiCase;
  bool lastWasEnd = false;
  // The texts of an edge's attributes, made once for all edges: each edge's reads use only the
  // texts its own search found.
  std::array<std::string_view, std::max(LineAttrs.size(), CurveAttrs.size())> texts;
  std::array<std::string, texts.size()> scratch;
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    const std::string_view name = child.NameView();
    if (SameTextIgnoringAsciiCase(name, "End")) {
      records.Add<TSWFEndShapeRecord>();
      records.Padding = ReadKeptAttr(child, TKept::ShapeEndPadding);
      lastWasEnd = true;
      continue;
    }
    lastWasEnd = false;
    if (SameTextIgnoringAsciiCase(name, "MoveTo")) {
      auto change = std::make_unique<TSWFStyleChangeRecord>();
      if (child.HasAttribute("Line")) change->SetLine(child.AttributeAs<std::uint16_t>("Line"));
      if (child.HasAttribute("Fill0")) change->SetFill0(child.AttributeAs<std::uint16_t>("Fill0"));
      if (child.HasAttribute("Fill1")) change->SetFill1(child.AttributeAs<std::uint16_t>("Fill1"));
      if (child.HasAttribute("X")) {
        change->X = CoordAttr(child, "X");
        change->Y = CoordAttr(child, "Y");
        change->StateMoveTo = true;
        change->Form.Bits = ReadKeptAttr(child, TKept::MoveBits);
      }
      change->NewStylesForm.Bits = {ReadKeptAttr(child, TKept::NewStylesFillBits),
                                    ReadKeptAttr(child, TKept::NewStylesLineBits)};
      change->NewStylesForm.Counts = ReadStyleCountAttrs(child);
      change->NewStylesForm.Padding = ReadKeptAttr(child, TKept::NewStylesPadding);
      const platform::IXMLNodeList parts = child.ChildNodes();
      if (const platform::IXMLNode lines = parts.FindNode("NewLineStyles"))
        ReadLineStylesXML(lines, change->GetNewLineStyles(), form);
      if (const platform::IXMLNode fills = parts.FindNode("NewFillStyles"))
        ReadFillStylesXML(fills, change->GetNewFillStyles(), form.HasAlpha);
      records.push_back(std::move(change));
    } else if (SameTextIgnoringAsciiCase(name, "Line")) {
      const std::uint32_t found = child.FindAttributes(LineAttrs, std::span(texts).first(LineAttrs.size()),
                                                       std::span(scratch).first(LineAttrs.size()));
      const std::int32_t x = CoordFrom(child, LineAttrs[0], (found & 1) != 0, texts[0]);
      const std::int32_t y = CoordFrom(child, LineAttrs[1], (found & 2) != 0, texts[1]);
      const std::uint8_t bits = EdgeBitsFrom(child, (found & 4) != 0, texts[2]);
      const TSWFEdgeForm edgeForm{bits, LineFormFrom(child, (found & 8) != 0, texts[3])};
      auto& edge = records.Add<TSWFStraightEdgeRecord>();
      edge.X = x;
      edge.Y = y;
      edge.Form = edgeForm;
    } else if (SameTextIgnoringAsciiCase(name, "Curve")) {
      const std::uint32_t found = child.FindAttributes(CurveAttrs, std::span(texts).first(CurveAttrs.size()),
                                                       std::span(scratch).first(CurveAttrs.size()));
      const std::int32_t controlX = CoordFrom(child, CurveAttrs[0], (found & 1) != 0, texts[0]);
      const std::int32_t controlY = CoordFrom(child, CurveAttrs[1], (found & 2) != 0, texts[1]);
      const std::int32_t anchorX = CoordFrom(child, CurveAttrs[2], (found & 4) != 0, texts[2]);
      const std::int32_t anchorY = CoordFrom(child, CurveAttrs[3], (found & 8) != 0, texts[3]);
      const std::uint8_t bits = EdgeBitsFrom(child, (found & 16) != 0, texts[4]);
      auto& curve = records.Add<TSWFCurvedEdgeRecord>();
      curve.ControlX = controlX;
      curve.ControlY = controlY;
      curve.AnchorX = anchorX;
      curve.AnchorY = anchorY;
      curve.Form.Bits = bits;
    }
  }
  if (!lastWasEnd) records.Add<TSWFEndShapeRecord>();
}

}  // namespace swf
