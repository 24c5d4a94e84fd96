// The SHAPERECORDs that outline shapes, morph shapes and font glyphs: straight and curved edges,
// style changes (move-to, style indexes, new style arrays) and the end record; the reader of a
// record sequence, the writer of one, the deep copy and the XML form.
//
// Alignment: records are a bit stream. A style change with new styles pads to a byte before its
// arrays on writing and skips to the next byte on reading, and the arrays end aligned; the end of
// a sequence is padded by the writer and skipped to by the reader. Owners read and write the
// NumFillBits/NumLineBits byte before the sequence themselves, at a byte boundary.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/records/Styles.h"

#include "platform/XMLNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

// Kinds of shape records.
inline constexpr std::uint8_t srEnd = 0;
inline constexpr std::uint8_t srStyleChange = 1;
inline constexpr std::uint8_t srStraightEdge = 2;
inline constexpr std::uint8_t srCurvedEdge = 3;

// A shape record. Abstract.
class TSWFShapeRecord {
public:
  TSWFShapeRecord(const TSWFShapeRecord&) = delete;
  TSWFShapeRecord& operator=(const TSWFShapeRecord&) = delete;
  virtual ~TSWFShapeRecord() = default;

  // srEnd, srStyleChange, srStraightEdge or srCurvedEdge.
  const std::uint8_t Kind;

  // Copies the values of a record of the same kind; EConvertError for another kind.
  virtual void Assign(const TSWFShapeRecord& source);
  virtual void WriteToStream(TBitsEngine& be) = 0;

protected:
  explicit TSWFShapeRecord(std::uint8_t kind) : Kind(kind) {}
};

// The end of a sequence: six 0 bits.
class TSWFEndShapeRecord : public TSWFShapeRecord {
public:
  TSWFEndShapeRecord() : TSWFShapeRecord(srEnd) {}
  void WriteToStream(TBitsEngine& be) override;
};

// The largest absolute delta an edge can hold: its bit count is 4 bits holding n - 2, so 17 bits.
inline constexpr unsigned MaxEdgeBits = 17;

// A straight edge: its deltas in twips.
class TSWFStraightEdgeRecord : public TSWFShapeRecord {
public:
  TSWFStraightEdgeRecord() : TSWFShapeRecord(srStraightEdge) {}

  std::int32_t X = 0;
  std::int32_t Y = 0;

  void Assign(const TSWFShapeRecord& source) override;
  // A general line when both deltas are non-zero, else a vertical (X = 0, a zero edge included)
  // or horizontal line. ERangeError when a delta does not fit 17 bits.
  void WriteToStream(TBitsEngine& be) override;

protected:
  explicit TSWFStraightEdgeRecord(std::uint8_t kind) : TSWFShapeRecord(kind) {}
};

// A style change: a move to (X, Y), new style indexes, new style arrays.
class TSWFStyleChangeRecord : public TSWFStraightEdgeRecord {
public:
  TSWFStyleChangeRecord() : TSWFStraightEdgeRecord(srStyleChange) {}

  // Widths of Fill0/Fill1 and Line when written: set by the owner before writing; after writing
  // new styles, the widths for the records that follow. Reading leaves them 0.
  std::uint8_t FillBits = 0;
  std::uint8_t LineBits = 0;
  std::uint16_t Fill0 = 0;
  std::uint16_t Fill1 = 0;
  std::uint16_t Line = 0;
  // Present with StateNewStyles; made on first use.
  std::unique_ptr<TSWFFillStyleList> NewFillStyles;
  std::unique_ptr<TSWFLineStyleList> NewLineStyles;
  bool StateFillStyle0 = false;
  bool StateFillStyle1 = false;
  bool StateLineStyle = false;
  bool StateMoveTo = false;
  bool StateNewStyles = false;
  // The form of the new styles when written: set by the owner before writing.
  bool HasAlpha = true;
  bool LineStyle2 = false;

  // The lists, made when missing; both set StateNewStyles.
  TSWFFillStyleList& GetNewFillStyles();
  TSWFLineStyleList& GetNewLineStyles();
  // Store the index and set its State flag.
  void SetFill0(std::uint16_t index);
  void SetFill1(std::uint16_t index);
  void SetLine(std::uint16_t index);

  // The move-to point, the bit widths, the indexes, the five State flags and copies of the new
  // styles; HasAlpha and LineStyle2 stay the target's.
  void Assign(const TSWFShapeRecord& source) override;
  // The flags; the MoveTo bit is forced on only when the record would carry no flag at all (new
  // styles count as one), since five zero flags read as the end record. The indexes in FillBits
  // and LineBits bits (ERangeError when one does not fit); with new styles: pad, the arrays in
  // the record's form, pad, then the new widths in 4 bits each, also stored in FillBits and
  // LineBits. ERangeError for a move-to that does not fit 31 bits.
  void WriteToStream(TBitsEngine& be) override;
};

// A curved (quadratic) edge: control and anchor deltas in twips.
class TSWFCurvedEdgeRecord : public TSWFShapeRecord {
public:
  TSWFCurvedEdgeRecord() : TSWFShapeRecord(srCurvedEdge) {}

  std::int32_t AnchorX = 0;
  std::int32_t AnchorY = 0;
  std::int32_t ControlX = 0;
  std::int32_t ControlY = 0;

  void Assign(const TSWFShapeRecord& source) override;
  // Written even when all four deltas are 0 (in 2 bits each), so a sequence keeps its length.
  // ERangeError when a delta does not fit 17 bits.
  void WriteToStream(TBitsEngine& be) override;
};

using TSWFShapeRecordList = std::vector<std::unique_ptr<TSWFShapeRecord>>;

// A new record of the kind; EConvertError for another number.
std::unique_ptr<TSWFShapeRecord> CreateShapeRecord(std::uint8_t kind);

// Reads records up to and including the end record and appends them (the list is not cleared),
// starting with the given index widths; a style change with new styles reads them in the form's
// colour form and line-style class, then the new widths. Skips to the next byte after the end
// record. A bit stream that ends first raises EReadError; a new fill style of an unknown type
// raises EConvertError (the records read before it stay in the list).
void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits,
                      const TSWFStyleForm& form = {});

// Writes a sequence as the shape tags, morph shapes and glyphs do: each style change gets the
// widths in force (a style change without new styles, writing in 0 bits, drops an index flag
// whose index is not 0) and the form of its new styles; an end record that is not the last is
// left out; after the last record an end record is added when it is not one; then padded to a
// byte. An empty list gives the lone end record.
void WriteShapeRecords(TBitsEngine& be, TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits,
                       const TSWFStyleForm& form = {});

// The NumFillBits/NumLineBits width the shape writers give a style array of count styles:
// GetBitsCount, which must fit 4 bits (ERangeError naming what otherwise).
std::uint8_t StyleIndexBits(std::size_t count, const char* what);

// Raises EReadError when WriteShapeRecords, starting with the given index widths, could not write
// the records back: a style index that does not fit the width in force there (the writers size
// the widths from the number of styles, a reader takes them from the file), or new styles too
// many for a 4-bit width. The shape readers call it so that such a shape stays raw with its
// bytes instead of failing when its movie is saved.
void CheckWrittenIndexes(const TSWFShapeRecordList& records, std::uint8_t fillBits, std::uint8_t lineBits);

// An empty source clears the target; otherwise a copy of every source record is appended.
void CopyShapeRecords(const TSWFShapeRecordList& source, TSWFShapeRecordList& target);

// One child per record: "End", "MoveTo", "Line", "Curve". Coordinates through the coordinate
// factor. A style change with new styles writes both "NewLineStyles" and "NewFillStyles", empty
// or not, so its new styles come back.
void WriteShapeRecordsXML(const platform::IXMLNode& node, const TSWFShapeRecordList& records, bool hasAlpha);
// The child elements (names compared without regard to ASCII case; other names skipped) as
// records, appended; an end record is appended unless the last element was "End". New line
// styles take the form's class.
void ReadShapeRecordsXML(const platform::IXMLNode& node, TSWFShapeRecordList& records, const TSWFStyleForm& form);

}  // namespace swf
