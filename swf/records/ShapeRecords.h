// The SHAPERECORDs that outline shapes, morph shapes and font glyphs: straight and curved edges,
// style changes (move-to, style indexes, new style arrays) and the end record; the reader of a
// record sequence, the writer of one, the deep copy and the XML form.
//
// Alignment: records are a bit stream. A style change with new styles pads to a byte before its
// arrays on writing and skips to the next byte on reading, and the arrays end aligned; the end of
// a sequence is padded by the writer and skipped to by the reader. Owners read and write the
// NumFillBits/NumLineBits byte before the sequence themselves, at a byte boundary.
#pragma once

#include "swf/AssignSource.h"
#include "swf/BitsEngine.h"
#include "swf/KeptForms.h"
#include "swf/SmallObjects.h"
#include "swf/records/Styles.h"

#include "platform/XMLNode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace swf {

// ---- Kept encodings -----------------------------------------------------------------------------
//
// What a reader meets of the free choices of the encoding, beside the values: the writer gives a
// kept choice back while the values still fit it, and the canonical one otherwise. Records and
// lists made new keep nothing. The forms (TSWFEdgeForm and its line forms, TSWFIndexBitsForm,
// TSWFNewStylesForm) are listed and defined in swf/KeptForms.h.

// Index widths: NumFillBits and NumLineBits, 4 bits each in the file.
struct TSWFIndexBits {
  std::uint8_t Fill = 0;
  std::uint8_t Line = 0;
  friend bool operator==(const TSWFIndexBits&, const TSWFIndexBits&) = default;
};

// The widths to write: each kept one while it holds what the indexes need, else the canonical one.
TSWFIndexBits WrittenIndexBits(const TSWFIndexBitsForm& kept, const TSWFIndexBits& needed,
                               const TSWFIndexBits& canonical);

// Kinds of shape records.
inline constexpr std::uint8_t srEnd = 0;
inline constexpr std::uint8_t srStyleChange = 1;
inline constexpr std::uint8_t srStraightEdge = 2;
inline constexpr std::uint8_t srCurvedEdge = 3;

// A shape record. Abstract.
class TSWFShapeRecord : public TSmallObject {
public:
  TSWFShapeRecord(const TSWFShapeRecord&) = delete;
  TSWFShapeRecord& operator=(const TSWFShapeRecord&) = delete;
  virtual ~TSWFShapeRecord() = default;

  // srEnd, srStyleChange, srStraightEdge or srCurvedEdge.
  const std::uint8_t Kind;

  // Copies the values of a record of the same kind; EConvertError for another kind.
  // Assigned to itself, the record stays as it is (AssignFrom is never handed the record
  // itself).
  void Assign(const TSWFShapeRecord& source) {
    if (&source != this) AssignFrom(source);
  }
  virtual void WriteToStream(TBitsEngine& be) const = 0;

protected:
  explicit TSWFShapeRecord(std::uint8_t kind) : Kind(kind) {}
  // For the records a list keeps in place (edges and end records), which move as it grows.
  TSWFShapeRecord(TSWFShapeRecord&&) noexcept = default;

  // The copy of Assign: each class copies its own fields after its base class's.
  virtual void AssignFrom(const TSWFShapeRecord& source);
};

// A shape record copies from one of its own kind; the message gives the kinds.
template <>
struct TAssignFamily<TSWFShapeRecord> {
  static constexpr std::string_view Noun = "a shape record";
  static std::string TypeName(const TSWFShapeRecord& record) { return std::to_string(record.Kind); }
  static bool Accepts(const TSWFShapeRecord& source, const TSWFShapeRecord& target) {
    return source.Kind == target.Kind;
  }
};

class TSWFStyleChangeRecord;

// The end of a sequence: six 0 bits.
class TSWFEndShapeRecord : public TSWFShapeRecord {
public:
  TSWFEndShapeRecord() : TSWFShapeRecord(srEnd) {}
  void WriteToStream(TBitsEngine& be) const override;
};

// The largest absolute delta an edge can hold: its bit count is 4 bits holding n - 2, so 17 bits.
inline constexpr unsigned MaxEdgeBits = 17;

// The values of a straight edge (and of the move-to of a style change), which Assign copies in
// one step.
struct TSWFStraightEdgeFields {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  // The NumBits and line form the edge was read with (a style change: the MoveBits of its
  // move-to); none for a record made new.
  TSWFEdgeForm Form;
};

// A straight edge: its deltas in twips.
class TSWFStraightEdgeRecord : public TSWFShapeRecord, public TSWFStraightEdgeFields {
public:
  TSWFStraightEdgeRecord() : TSWFShapeRecord(srStraightEdge) {}
  TSWFStraightEdgeRecord(TSWFStraightEdgeRecord&&) noexcept = default;
  // A style change is no straight edge to move into one.
  TSWFStraightEdgeRecord(TSWFStyleChangeRecord&&) = delete;

  // The deltas; the kept form goes.
  void SetDelta(std::int32_t x, std::int32_t y);

  // Canonically a general line when both deltas are non-zero, else a vertical (X = 0, a zero
  // edge included) or horizontal line, in the fewest bits (2 at least); the kept line form and
  // bit count while they hold the deltas. ERangeError when a delta does not fit 17 bits.
  void WriteToStream(TBitsEngine& be) const override;
  // The form written, and the canonical one (Bits 0xFF when a delta does not fit 17 bits).
  TSWFEdgeForm WrittenForm() const;
  TSWFEdgeForm CanonicalForm() const;

protected:
  explicit TSWFStraightEdgeRecord(std::uint8_t kind) : TSWFShapeRecord(kind) {}

  // The deltas and the kept form.
  void AssignFrom(const TSWFShapeRecord& source) override;
};

// The values of a style change beside its move-to, which Assign copies in one step; the new
// styles are copied after them, while the form they are written in stays the target's.
struct TSWFStyleChangeFields {
  // Widths of Fill0/Fill1 and Line when written: stored by the owner's store step
  // (StoreShapeRecordFields) before writing; with new styles, the widths for the records that
  // follow. Reading leaves them 0.
  std::uint8_t FillBits = 0;
  std::uint8_t LineBits = 0;
  std::uint16_t Fill0 = 0;
  std::uint16_t Fill1 = 0;
  std::uint16_t Line = 0;
  bool StateFillStyle0 = false;
  bool StateFillStyle1 = false;
  bool StateLineStyle = false;
  bool StateMoveTo = false;
  bool StateNewStyles = false;
  // The count forms of the new style arrays and the widths after them as read; none for a
  // record made new.
  TSWFNewStylesForm NewStylesForm;
};

// A style change: a move to (X, Y), new style indexes, new style arrays.
class TSWFStyleChangeRecord : public TSWFStraightEdgeRecord, public TSWFStyleChangeFields {
public:
  TSWFStyleChangeRecord() : TSWFStraightEdgeRecord(srStyleChange) {}

  // Present with StateNewStyles; made on first use.
  std::unique_ptr<TSWFFillStyleList> NewFillStyles;
  std::unique_ptr<TSWFLineStyleList> NewLineStyles;
  // The form of the new styles when written: stored by the owner's store step.
  bool HasAlpha = true;
  bool LineStyle2 = false;

  // The lists, made when missing; both set StateNewStyles.
  TSWFFillStyleList& GetNewFillStyles();
  TSWFLineStyleList& GetNewLineStyles();
  // Store the index and set its State flag.
  void SetFill0(std::uint16_t index);
  void SetFill1(std::uint16_t index);
  void SetLine(std::uint16_t index);
  // The move-to point and StateMoveTo; the kept MoveBits go.
  void SetMoveTo(std::int32_t x, std::int32_t y);

  // The flags; the MoveTo bit is forced on only when the record would carry no flag at all (new
  // styles count as one), since five zero flags read as the end record. The move-to in the kept
  // MoveBits while they hold it, else the fewest. The indexes in FillBits and LineBits bits
  // (ERangeError when one does not fit); with new styles: pad (with the kept padding while it
  // fits the free bits), the arrays in the record's form
  // (and their kept count forms), pad, then the new widths in 4 bits each (which the store step
  // stores in FillBits and LineBits): the kept ones while they hold every index the new style
  // counts can name, else those of the counts. ERangeError for a move-to that does not fit 31
  // bits.
  void WriteToStream(TBitsEngine& be) const override;
  // The store step of a record written alone (WriteToStream): with new styles, the missing
  // arrays made empty, the styles in the record's colour forms (StoreStyleForms) and FillBits,
  // LineBits := the widths written after them. In a sequence, StoreShapeRecordFields.
  void StoreComputedFields();
  // What WriteShapeRecords calls: the record with the widths in force and the form of its
  // owner, whatever FillBits, LineBits, HasAlpha and LineStyle2 hold; without new styles an
  // index flag whose index cannot be written in 0 bits is left out. With new styles, `next` is
  // what the records after them need (their largest indexes): kept widths that hold it are
  // written. The widths for the records that follow.
  TSWFIndexBits WriteInSequence(TBitsEngine& be, const TSWFIndexBits& bits, const TSWFStyleForm& form,
                                const TSWFIndexBits& next) const;
  // The widths after the new styles: written with what the records after them need, and those of
  // the new style counts (which may exceed 15).
  TSWFIndexBits WrittenNewStyleBits(const TSWFIndexBits& next) const;
  TSWFIndexBits CanonicalNewStyleBits() const;
  // The MoveBits written and the canonical ones (0xFF when the point does not fit 31 bits).
  unsigned WrittenMoveBits() const;
  unsigned CanonicalMoveBits() const;

private:
  TSWFIndexBits Write(TBitsEngine& be, const TSWFIndexBits& bits, const TSWFStyleForm& form, bool inSequence,
                      const TSWFIndexBits* next) const;

protected:
  // The move-to point, the bit widths, the indexes, the five State flags, the kept forms and
  // copies of the new styles; HasAlpha and LineStyle2 stay the target's.
  void AssignFrom(const TSWFShapeRecord& source) override;
};

// The values of a curved edge, which Assign copies in one step.
struct TSWFCurvedEdgeFields {
  std::int32_t AnchorX = 0;
  std::int32_t AnchorY = 0;
  std::int32_t ControlX = 0;
  std::int32_t ControlY = 0;
  // The NumBits the curve was read with; none for a record made new.
  TSWFEdgeForm Form;
};

// A curved (quadratic) edge: control and anchor deltas in twips.
class TSWFCurvedEdgeRecord : public TSWFShapeRecord, public TSWFCurvedEdgeFields {
public:
  TSWFCurvedEdgeRecord() : TSWFShapeRecord(srCurvedEdge) {}

  // The deltas; the kept form goes.
  void SetDeltas(std::int32_t controlX, std::int32_t controlY, std::int32_t anchorX, std::int32_t anchorY);

  // Written even when all four deltas are 0 (in 2 bits each), so a sequence keeps its length; in
  // the kept bit count while it holds the deltas, else the fewest. ERangeError when a delta does
  // not fit 17 bits.
  void WriteToStream(TBitsEngine& be) const override;
  // The bit count written and the canonical one (0xFF when a delta does not fit 17 bits).
  unsigned WrittenBits() const;
  unsigned CanonicalBits() const;

protected:
  // The deltas and the kept form.
  void AssignFrom(const TSWFShapeRecord& source) override;
};

// A record sequence: the records, and the index widths it was read with.
//
// The list hands out its records as a list of owning pointers did (an element is used as a
// pointer: `list[i]->Kind`, `*list[i]`, `list.at(i).get()`; a const list hands them out const),
// while most records are not heap
// objects of their own: the readers make edges and end records in place, in one array (a shape
// or a font holds hundreds of thousands of them), and keep a style change (larger, and rarer) on
// the heap. A record given to push_back stays the heap object it was, so a reference to it stays
// valid; a record made in place (Add) moves when the list grows.
class TSWFShapeRecordList {
  using TSlot = std::variant<TSWFStraightEdgeRecord, TSWFCurvedEdgeRecord, TSWFEndShapeRecord,
                             std::unique_ptr<TSWFShapeRecord>>;

public:
  // One element: a pointer to its record (not owning; the list owns every record), const for
  // the elements of a const list.
  template <class TRecord>
  class TBasicRecordRef {
  public:
    explicit TBasicRecordRef(TRecord* record) : record_(record) {}
    // An element given for change can be looked at as a const one.
    template <class TOther>
      requires std::is_convertible_v<TOther*, TRecord*>
    TBasicRecordRef(TBasicRecordRef<TOther> other) : record_(other.get()) {}
    TRecord* get() const { return record_; }
    TRecord* operator->() const { return record_; }
    TRecord& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }

  private:
    TRecord* record_;
  };
  using TRecordRef = TBasicRecordRef<TSWFShapeRecord>;
  using TConstRecordRef = TBasicRecordRef<const TSWFShapeRecord>;

  // The elements in order: of a const list (TList const) or of a list for change.
  template <class TList, class TRef>
  class TBasicIterator {
  public:
    using difference_type = std::ptrdiff_t;
    using value_type = TRef;
    TBasicIterator(TList* list, std::size_t index) : list_(list), index_(index) {}
    TRef operator*() const { return (*list_)[index_]; }
    TBasicIterator& operator++() {
      ++index_;
      return *this;
    }
    TBasicIterator operator++(int) {
      TBasicIterator old = *this;
      ++index_;
      return old;
    }
    friend bool operator==(const TBasicIterator&, const TBasicIterator&) = default;

  private:
    TList* list_;
    std::size_t index_;
  };
  using const_iterator = TBasicIterator<const TSWFShapeRecordList, TConstRecordRef>;
  using iterator = TBasicIterator<TSWFShapeRecordList, TRecordRef>;

  TSWFShapeRecordList() = default;
  TSWFShapeRecordList(TSWFShapeRecordList&&) noexcept = default;
  TSWFShapeRecordList& operator=(TSWFShapeRecordList&&) noexcept = default;
  TSWFShapeRecordList(const TSWFShapeRecordList&) = delete;
  TSWFShapeRecordList& operator=(const TSWFShapeRecordList&) = delete;

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  void clear() {
    slots_.clear();
    onHeap_.clear();
    indexed_ = false;
  }
  void reserve(std::size_t count) { slots_.reserve(count); }

  // The record at an index (unchecked, as a vector's operator[]); at() raises std::out_of_range.
  TRecordRef operator[](std::size_t index) { return TRecordRef(Record(slots_[index])); }
  TConstRecordRef operator[](std::size_t index) const { return TConstRecordRef(Record(slots_[index])); }
  TRecordRef at(std::size_t index) {
    CheckIndex(index);
    return (*this)[index];
  }
  TConstRecordRef at(std::size_t index) const {
    CheckIndex(index);
    return (*this)[index];
  }
  // The indexes of the records kept on the heap, in order, from an index on. Every style change
  // is one; edges and end records made in place are not: loops that look at style changes only
  // go through these. A list of many records keeps them in an index of its own, so such a loop
  // does not pass the edges of a large shape; a short one (a glyph) finds them by going through
  // its records, without an index to allocate.
  class THeapIndexes {
  public:
    class iterator {
    public:
      using difference_type = std::ptrdiff_t;
      using value_type = std::size_t;
      // With an index, at_ is a position in it; without, a position in the slots.
      iterator(const TSlot* slots, std::size_t count, const std::size_t* index, std::size_t at)
          : slots_(slots), count_(count), index_(index), at_(at) {
        Skip();
      }
      std::size_t operator*() const { return index_ != nullptr ? index_[at_] : at_; }
      iterator& operator++() {
        ++at_;
        Skip();
        return *this;
      }
      iterator operator++(int) {
        iterator old = *this;
        ++*this;
        return old;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
      // Without an index, at_ moves on to the next heap record (or the end).
      void Skip() {
        if (index_ == nullptr)
          while (at_ < count_ && !IsHeap(slots_[at_])) ++at_;
      }
      const TSlot* slots_;
      std::size_t count_;  // the slots without an index, the index's length with one
      const std::size_t* index_;
      std::size_t at_;
    };
    iterator begin() const { return {slots_, count_, index_, first_}; }
    iterator end() const { return {slots_, count_, index_, count_}; }

  private:
    friend class TSWFShapeRecordList;
    THeapIndexes(const TSlot* slots, std::size_t count, const std::size_t* index, std::size_t first)
        : slots_(slots), count_(count), index_(index), first_(first) {}
    const TSlot* slots_;
    std::size_t count_;
    const std::size_t* index_;
    std::size_t first_;
  };
  THeapIndexes HeapIndexes(std::size_t from = 0) const {
    if (!indexed_) return {slots_.data(), slots_.size(), nullptr, std::min(from, slots_.size())};
    const auto first = std::lower_bound(onHeap_.begin(), onHeap_.end(), from);
    return {slots_.data(), onHeap_.size(), onHeap_.data(), static_cast<std::size_t>(first - onHeap_.begin())};
  }

  TRecordRef front() { return (*this)[0]; }
  TConstRecordRef front() const { return (*this)[0]; }
  TRecordRef back() { return (*this)[slots_.size() - 1]; }
  TConstRecordRef back() const { return (*this)[slots_.size() - 1]; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, slots_.size()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, slots_.size()}; }

  // Appends a record; EListError for nullptr (every element is a record).
  void push_back(std::unique_ptr<TSWFShapeRecord> record);
  // Appends a new record of class T (a straight or curved edge or an end record is made in place,
  // a style change on the heap) and returns it.
  template <typename T>
  T& Add() {
    if constexpr (std::is_same_v<T, TSWFStraightEdgeRecord> || std::is_same_v<T, TSWFCurvedEdgeRecord> ||
                  std::is_same_v<T, TSWFEndShapeRecord>) {
      T& added = *std::get_if<T>(&slots_.emplace_back(std::in_place_type<T>));
      if (!indexed_ && slots_.size() >= IndexedFrom) MakeIndex();
      return added;
    } else {
      auto record = std::make_unique<T>();
      T& added = *record;
      AddHeapSlot(std::move(record));
      return added;
    }
  }

  // The NumFillBits/NumLineBits byte before the sequence as read; none for a list made new.
  TSWFIndexBitsForm Form;
  // The bits that padded the byte of the end record as read (0 for a list made new): written
  // back in the free bits of that byte while they fit them.
  std::uint8_t Padding = 0;
  // A glyph's first record is written as it stands, though it names no fill style (a glyph read
  // from a file; a glyph made new is made to name fill style 1). The kept choice
  // TKept::GlyphFirstRecord (swf/KeptForms.h), XML "FirstRecordAsRead".
  bool KeepFirstRecord = false;

private:
  // The number of records from which a list keeps its heap indexes in onHeap_.
  static constexpr std::size_t IndexedFrom = 64;

  static bool IsHeap(const TSlot& slot) { return std::holds_alternative<std::unique_ptr<TSWFShapeRecord>>(slot); }
  void AddHeapSlot(std::unique_ptr<TSWFShapeRecord> record);
  // Builds onHeap_ from the records so far; from then on every heap record added is noted in it.
  void MakeIndex();

  static TSWFShapeRecord* Record(TSlot& slot) {
    return std::visit(
        [](auto& held) -> TSWFShapeRecord* {
          if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::unique_ptr<TSWFShapeRecord>>)
            return held.get();
          else
            return &held;
        },
        slot);
  }
  static const TSWFShapeRecord* Record(const TSlot& slot) {
    return std::visit(
        [](const auto& held) -> const TSWFShapeRecord* {
          if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::unique_ptr<TSWFShapeRecord>>)
            return held.get();
          else
            return &held;
        },
        slot);
  }
  void CheckIndex(std::size_t index) const {
    if (index >= slots_.size()) throw std::out_of_range("Shape record index out of range");
  }

  std::vector<TSlot> slots_;
  // The indexes of slots_ that hold a heap record, ascending, once the list has IndexedFrom
  // records (indexed_).
  std::vector<std::size_t> onHeap_;
  bool indexed_ = false;
};

// A new record of the kind; EConvertError for another number.
std::unique_ptr<TSWFShapeRecord> CreateShapeRecord(std::uint8_t kind);

// Reads records up to and including the end record and appends them (the list is not cleared),
// starting with the given index widths; a style change with new styles reads them in the form's
// colour form and line-style class, then the new widths. Every record keeps the encoding it was
// read with (bit counts, line form, count forms, the widths after new styles). Skips to the next
// byte after the end record. A bit stream that ends first raises EReadError; a new fill style of
// an unknown type raises EConvertError (the records read before it stay in the list).
void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits,
                      const TSWFStyleForm& form = {});

// Writes a sequence as the shape tags, morph shapes and glyphs do: each style change gets the
// widths in force (a style change without new styles, writing in 0 bits, drops an index flag
// whose index is not 0) and the form of its new styles, and writes the widths after them that
// it kept while the indexes of the records up to the next new styles fit them; an end record
// that is not the last is left out; after the last record an end record is added when it is not
// one; then padded to a byte. An empty list gives the lone end record.
void WriteShapeRecords(TBitsEngine& be, const TSWFShapeRecordList& records, std::uint8_t fillBits,
                       std::uint8_t lineBits, const TSWFStyleForm& form = {});
// The store step of the owner of a sequence, for the write WriteShapeRecords makes with the same
// arguments: each style change takes the widths in force (FillBits, LineBits; with new styles,
// the widths after them), the form (HasAlpha, LineStyle2), loses an index flag that cannot be
// written in 0 bits, and with new styles gets its missing arrays made empty and its styles the
// form's colour forms (StoreStyleForms). True when a style change holds new styles, or when
// widths the write refuses stopped the step before the end (the records after them not seen).
bool StoreShapeRecordFields(TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits,
                            const TSWFStyleForm& form = {});

// The NumFillBits/NumLineBits width the shape writers give a style array of count styles:
// GetBitsCount, which must fit 4 bits (ERangeError naming what otherwise).
std::uint8_t StyleIndexBits(std::size_t count, const char* what);
// The canonical widths of an owner's fill and line styles: GetBitsCount of each count (up to 16,
// which the writers refuse only when they need it).
TSWFIndexBits StyleCountBits(std::size_t fillCount, std::size_t lineCount);

// The widths the indexes of the records from `from` need: the largest index flagged in each
// style change up to the next one with new styles, whose own indexes are written before them.
TSWFIndexBits NeededIndexBits(const TSWFShapeRecordList& records, std::size_t from = 0);

// The NumFillBits/NumLineBits byte, kept in the list's form, then ReadShapeRecords with it.
void ReadShapeEdges(TBitsEngine& be, TSWFShapeRecordList& records, const TSWFStyleForm& form = {});
// The byte and the records as the owners write them: the list's kept widths while every index
// before the first new styles fits them, else `canonical` (ERangeError for a width above 15).
void WriteShapeEdges(TBitsEngine& be, const TSWFShapeRecordList& records, const TSWFIndexBits& canonical,
                     const TSWFStyleForm& form = {});
// The store step for WriteShapeEdges with the same arguments (StoreShapeRecordFields, and its
// answer).
bool StoreShapeEdgeFields(TSWFShapeRecordList& records, const TSWFIndexBits& canonical, const TSWFStyleForm& form = {});
// The widths WriteShapeEdges gives the byte.
TSWFIndexBits WrittenEdgeBits(const TSWFShapeRecordList& records, const TSWFIndexBits& canonical);
// The list's widths on the element that holds its records or owns it: "FillBits" and "LineBits"
// where the written width is not the canonical one; read back into the list's form (ERangeError
// above 15).
void WriteEdgeBitsAttrs(const platform::IXMLNode& node, const TSWFShapeRecordList& records,
                        const TSWFIndexBits& canonical);
void ReadEdgeBitsAttrs(const platform::IXMLNode& node, TSWFShapeRecordList& records);

// Raises EReadError when WriteShapeEdges, with those canonical widths, could not write the
// records back: a style index that does not fit the width the writer gives it, or new styles too
// many for a 4-bit width. The shape readers call it so that such a shape stays raw with its
// bytes instead of failing when its movie is saved.
void CheckWrittenIndexes(const TSWFShapeRecordList& records, const TSWFIndexBits& canonical);

// An empty source clears the target; otherwise a copy of every source record is appended. A
// target that was empty takes the source's kept widths.
void CopyShapeRecords(const TSWFShapeRecordList& source, TSWFShapeRecordList& target);

// One child per record: "End", "MoveTo", "Line", "Curve". Coordinates through the coordinate
// factor. A style change with new styles writes both "NewLineStyles" and "NewFillStyles", empty
// or not, so its new styles come back. Kept forms that give other bytes than the canonical ones:
// "Bits" (NumBits) on "Line" and "Curve", "Form" ("General", "Vertical", "Horizontal") on
// "Line"; "MoveBits", "FillBits" and "LineBits" (the widths after new styles), "WideFillCount",
// "WideLineCount" and "Padding" (before the new styles, when not 0) on "MoveTo"; "Padding" on
// the last "End" when not 0.
void WriteShapeRecordsXML(const platform::IXMLNode& node, const TSWFShapeRecordList& records, bool hasAlpha);
// The child elements (names compared without regard to ASCII case; other names skipped) as
// records, appended; an end record is appended unless the last element was "End". New line
// styles take the form's class. ERangeError for a kept bit count its field cannot hold (NumBits
// outside 2 to 17), EConvertError for another "Form".
void ReadShapeRecordsXML(const platform::IXMLNode& node, TSWFShapeRecordList& records, const TSWFStyleForm& form);

}  // namespace swf
