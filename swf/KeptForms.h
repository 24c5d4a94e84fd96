// Kept forms: every encoding choice of the model that a reader notes and a writer gives back.
//
// A file's writer has choices the values do not fix: how many bits a RECT or an edge takes, what
// pads the last byte of a record, whether a style count below 255 is escaped, in which order the
// glyphs of a font lie... This model's writers choose one canonical form (the fewest bits, zero
// padding, no escape, glyphs one after the other), and files written by other tools often chose
// otherwise. So each reader notes what it met, beside the values, and each writer asks whether the
// kept choice still fits the values it writes: while it does, the choice is written back and an
// unchanged record comes back byte for byte; a record made new, a value set through a setter, or a
// choice the new values no longer fit gives the canonical form. A kept choice goes into XML only
// where it differs from the canonical one (WriteKeptAttr / ReadKeptAttr in swf/XMLValues.h), so a
// canonical movie has no kept-form attributes at all.
//
// This file holds the form structs (the records' headers include it) and the table of every kept
// choice. To add one: a member on its owner (a form struct here when it has more than one field),
// a row in the table below, the reader noting it, the writer asking whether it fits (KeptBits for
// a bit count), and the XML pair on the owner's element.
//
// ---- The table ----------------------------------------------------------------------------------
//
// Owner (holder)                  Member                   XML attribute      Still fits while
// ------------------------------  -----------------------  -----------------  -----------------------------------
// Bit counts (KeptBits: the kept count while it holds the values, else the fewest)
// TSWFRect (RECT of any tag)      TSWFRectForm::Bits       RectBits*          every bound fits the count
// TSWFMatrix (MATRIX)             TSWFMatrixForm::...Bits  ScaleBits,         the pair of values fits each count
//                                                          SkewBits,
//                                                          TranslateBits
// TSWFColorTransform (CXFORM)     TSWFColorTransformForm   Bits               every term fits the count
//                                 ::Bits
// straight/curved edge record     TSWFEdgeForm::Bits       Bits (Line, Curve) the deltas fit (2..17 bits)
// style change record (move-to)   TSWFEdgeForm::Bits       MoveBits (MoveTo)  the move-to point fits
// shape record list               TSWFIndexBitsForm        FillBits, LineBits every index up to the first new
//                                                          (owner element)    styles fits the width
// style change with new styles    NewStylesForm.Bits       FillBits, LineBits every index the new counts need fits
// text record list (DefineText)   TSWFDefineText           GlyphBits,         every glyph index and advance fits
//                                 ::GlyphBits/AdvanceBits  AdvanceBits
//
// Padding (the bits that filled a record's last byte; written while the record ends as it did)
// TSWFRect                        TSWFRectForm::Padding    RectPadding*       the count is the one read
// movie header's frame RECT       TSWFRectForm (header)    RectPadding (root) the count is the one read
// TSWFMatrix                      TSWFMatrixForm::Padding  Padding (matrix)   every count is the one read
// TSWFColorTransform              TSWFColorTransformForm   Padding (cxform)   the count is the one read (or no
//                                 ::Padding                                   terms)
// shape record list's end         TSWFShapeRecordList      Padding (End)      the free bits still hold it
//                                 ::Padding
// style change before new styles  TSWFNewStylesForm        Padding (MoveTo)   the free bits still hold it
//                                 ::Padding
// text record                     TSWFTextRecord::Padding  Padding (record)   the free bits are as many as read
//                                 (PaddingBits)
//
// Other encodings
// TSWFRect                        TSWFRectForm::ReversedX, Reversed*          the axis is not empty (min != max)
//                                 ReversedY                ("X","Y","XY")
// straight edge record            TSWFEdgeForm::Line       Form (Line)        the deltas lie on that axis
//                                                          ("General", ...)
// style arrays' owner             TSWFStyleCountForm       WideFillCount,     always (an escaped count holds any
//                                                          WideLineCount      number); written below 255 only
// style change with new styles    NewStylesForm.Counts     WideFillCount,     as above
//                                                          WideLineCount
// DefineFontInfo, DefineFont2/3   TSWFNameForm             NameTail (hex)     the name is the text it followed
// DefineFont, DefineFont2/3       TSWFGlyphLayout          GlyphPositions,    the glyphs as written still fill
//                                                          BytesAfterGlyphs   the part as they did
// StartSound, StartSound2         TSWFEnvelopeForm         EmptyEnvelope      the envelope still has no points
// DoABC, scene and label list     TEncodedU32Forms         EncodedU32Forms    the value at that ordinal is the
//                                                          ("ordinal:hex")    value read
// every tag                       TSWFObject::HeaderForm   LongHeader         the length fits a short header
//                                 (swf/SWFObject.h)
//
// (* with the owner's prefix, or the name the owner gives: "RectBits" may be "BoundsBits"...)
//
// Reserved bits: the bits the format gives no meaning, kept as read and written back in place, 0
// in a record made new (WriteKeptAttr against 0: XML only when not 0). Every such member is named
// Reserved and its XML attribute "Reserved" (ReservedAttrName), on the element of its owner. An
// owner with two reserved fields keeps the one that is a field of its own as Reserved and names
// the one sharing a byte with defined fields after where it stands in that byte: ReservedLow for
// the low bits ("ReservedLow"). The readers also take the attributes' former names
// (KeptAttrName), so XML written before reads as it did.
//   Member       Owner (bits)                                                 Former attribute
//   Reserved     TSWFActionGetURL2 (4), TSWFActionGotoFrame2 (6),             -
//                TSWFActionDefineFunction2 (7), TSWFActionTry (5),
//                TSWFDefineVideoStream (4), TSWFProtect (UI16),
//                TSWFImportAssets2 (UI16, 1 when made new), TSWFDefineFontInfo
//                (2), TSWFZoneRecord (6), TSWFDefineFontAlignZones (6),
//                TSWFCSMTextSettings (last byte), TSWFTextRecord (3),
//                TSWFDefineBinaryData (UI32), TSWFStartSound (2),
//                TSWFSoundStreamHead (4), TSWFButtonRecord (4 or 2),
//                TSWFDefineButton2 (7)
//   Reserved     TSWFLineStyle2, TSWFMorphLineStyle2 (5), TSWFAS3Method,      "ReservedFlags"
//                TSWFAS3Trait, TSWFAS3InstanceItem (the unnamed flag bits),
//                TSWFDoABC (UI32), TSWFDefineMorphShape2 (6),
//                TSWFDefineShape4 (6)
//   ReservedLow  TSWFCSMTextSettings (the low 3 bits of the flags byte)        "FlagsReserved"
//
// Bytes a reader leaves over (after a tag's or an action's fields: ExtraBytes, XML "ExtraBytes")
// are kept in the same spirit but are not a choice among encodings: swf/SWFObject.h.
//
// Not a kept form: TSWFStyleForm (swf/records/Styles.h) is the layout an owner gives its style
// arrays (colour form, line-style class), passed down by the owner, never read from the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

// ---- Bit counts ---------------------------------------------------------------------------------

// The kept count of a field when there is none.
inline constexpr std::uint8_t NoKeptBits = 0xFF;

// The count to write: the kept one while it holds the values (needed <= kept), else the
// canonical one.
constexpr unsigned KeptBits(std::uint8_t kept, unsigned needed, unsigned canonical) {
  return kept != NoKeptBits && kept >= needed ? kept : canonical;
}
constexpr unsigned KeptBits(std::uint8_t kept, unsigned needed) { return KeptBits(kept, needed, needed); }

// A kept choice's XML attribute: its name, the bits of the file field that holds it (the range
// its reading checks) and its value when the attribute is absent (the canonical form: no kept
// choice). WriteKeptAttr and ReadKeptAttr (swf/XMLValues.h) take these rows.
struct TKeptAttr {
  std::string_view Name;
  std::uint8_t FieldBits = 8;
  std::uint8_t Absent = 0;
};

// The rows of the bit counts and paddings that have one name wherever they stand. (The RECT's
// attributes take their owner's prefix and are named where they are written.)
inline constexpr TKeptAttr KeptMatrixScaleBits{"ScaleBits", 5, NoKeptBits};
inline constexpr TKeptAttr KeptMatrixSkewBits{"SkewBits", 5, NoKeptBits};
inline constexpr TKeptAttr KeptMatrixTranslateBits{"TranslateBits", 5, NoKeptBits};
inline constexpr TKeptAttr KeptColorTransformBits{"Bits", 4, NoKeptBits};
inline constexpr TKeptAttr KeptEdgeBits{"Bits", 5, NoKeptBits};
inline constexpr TKeptAttr KeptMoveBits{"MoveBits", 5, NoKeptBits};
inline constexpr TKeptAttr KeptFillBits{"FillBits", 4, NoKeptBits};
inline constexpr TKeptAttr KeptLineBits{"LineBits", 4, NoKeptBits};
inline constexpr TKeptAttr KeptPadding{"Padding", 8, 0};
inline constexpr TKeptAttr KeptWideFillCount{"WideFillCount", 1, 0};
inline constexpr TKeptAttr KeptWideLineCount{"WideLineCount", 1, 0};
inline constexpr TKeptAttr KeptEmptyEnvelope{"EmptyEnvelope", 1, 0};

// The attribute of every owner's reserved bits, and the former names its readers still take.
inline constexpr std::string_view ReservedAttrName = "Reserved";
inline constexpr std::string_view FormerReservedFlagsAttrName = "ReservedFlags";
// The attribute of the second reserved field of an owner that has two (see the table above).
inline constexpr std::string_view ReservedLowAttrName = "ReservedLow";
inline constexpr std::string_view FormerFlagsReservedAttrName = "FlagsReserved";

// ---- Records of the bit engine (swf/SWFRecords.h, swf/BitsEngine.h) -----------------------------

// The encoding of a RECT as read: its bit count, the axes whose minimum the file stored above the
// maximum (the value classes hold their bounds in order), and the bits that padded its last byte.
// Each record form keeps its padding, written back while the record ends where it did.
struct TSWFRectForm {
  std::uint8_t Bits = NoKeptBits;
  bool ReversedX = false;
  bool ReversedY = false;
  std::uint8_t Padding = 0;
  friend bool operator==(const TSWFRectForm&, const TSWFRectForm&) = default;
};

// The bit counts of a MATRIX as read (the scale and skew ones only where the matrix has them).
struct TSWFMatrixForm {
  std::uint8_t ScaleBits = NoKeptBits;
  std::uint8_t SkewBits = NoKeptBits;
  std::uint8_t TranslateBits = NoKeptBits;
  std::uint8_t Padding = 0;
  friend bool operator==(const TSWFMatrixForm&, const TSWFMatrixForm&) = default;
};

// The bit count of a CXFORM or CXFORMWITHALPHA as read (only where it has terms).
struct TSWFColorTransformForm {
  std::uint8_t Bits = NoKeptBits;
  std::uint8_t Padding = 0;
  friend bool operator==(const TSWFColorTransformForm&, const TSWFColorTransformForm&) = default;
};

// ---- Styles and shape records (swf/records/Styles.h, swf/records/ShapeRecords.h) -----------------

// The count forms of an owner's fill-style and line-style arrays as read: a count below 255 that
// the file stored with the 0xFF escape and a UI16, where the writers escape only the counts from
// 255 up. An escaped count holds any number of styles, so the form is kept however the array
// changes; an owner made new keeps none.
struct TSWFStyleCountForm {
  bool WideFillCount = false;
  bool WideLineCount = false;
  friend bool operator==(const TSWFStyleCountForm&, const TSWFStyleCountForm&) = default;
};

// How a straight edge was stored: a general line (both deltas), or a line along an axis (one
// delta). Files store axis-aligned edges as general lines with a 0 delta, and a zero edge as a
// horizontal line.
inline constexpr std::uint8_t lineNone = 0;
inline constexpr std::uint8_t lineGeneral = 1;
inline constexpr std::uint8_t lineVertical = 2;
inline constexpr std::uint8_t lineHorizontal = 3;

// The encoding of an edge or a move-to as read: its bit count (the NumBits of an edge, 2 to 17;
// the MoveBits of a style change's move-to, 0 to 31) and, for a straight edge, its line form.
struct TSWFEdgeForm {
  std::uint8_t Bits = NoKeptBits;
  std::uint8_t Line = lineNone;
  friend bool operator==(const TSWFEdgeForm&, const TSWFEdgeForm&) = default;
};

// The index widths of a record sequence as read: the byte before the sequence, or the one after
// new styles. Files hold widths other than the style counts give (a DefineShape4 with 2 fill bits
// for one fill style); each is written back while every index it must hold fits it.
struct TSWFIndexBitsForm {
  std::uint8_t FillBits = NoKeptBits;
  std::uint8_t LineBits = NoKeptBits;
  friend bool operator==(const TSWFIndexBitsForm&, const TSWFIndexBitsForm&) = default;
};

// The new styles of a style change as read: the count forms of their arrays, the index widths
// after them, and the bits that padded the record's last byte before the arrays (0 for a record
// made new), written back in the free bits of that byte while they fit them, as the end record's.
struct TSWFNewStylesForm {
  TSWFStyleCountForm Counts;
  TSWFIndexBitsForm Bits;
  std::uint8_t Padding = 0;
  friend bool operator==(const TSWFNewStylesForm&, const TSWFNewStylesForm&) = default;
};

// ---- Fonts (swf/tags/Fonts.h) -------------------------------------------------------------------

// The counted bytes of a name from its first 0 byte on, as read: many writers count the 0 byte
// that ends the name, and some count bytes after it. They are written back after the name while
// the name is the text they followed; a name set to another text is written without them.
struct TSWFNameForm {
  // The name the bytes followed.
  std::string Text;
  // The bytes from the 0 byte on; empty when the length byte counted the text alone.
  std::string Tail;
  friend bool operator==(const TSWFNameForm&, const TSWFNameForm&) = default;
};

// Where the glyphs of a font lay in its glyph part (the bytes between the offset table and the
// code table, or the end of a DefineFont's body), as read. The writer puts the glyphs one after
// the other in glyph order from the start of the part; other files put them in another order,
// leave gaps, let two entries share a glyph, or leave bytes after the last glyph.
struct TSWFGlyphLayout {
  // Where each glyph starts, counted from the start of the glyph part (XML "GlyphPositions");
  // empty when the glyphs lay as the writer puts them. Used while the glyphs, as written, still
  // fill the part as they did.
  std::vector<std::uint32_t> Positions;
  // The bytes of the glyph part that no glyph takes, in file order (XML "BytesAfterGlyphs"):
  // written in their gaps while Positions is used, else after the last glyph.
  std::vector<std::uint8_t> Unused;
  friend bool operator==(const TSWFGlyphLayout&, const TSWFGlyphLayout&) = default;
};

// ---- Sounds (swf/tags/Sounds.h) -----------------------------------------------------------------

// The envelope of a StartSound as read: an envelope announced with a count of 0 points, whose
// count byte the writer gives back while the envelope still has no points (the canonical form
// announces no envelope then).
struct TSWFEnvelopeForm {
  bool EmptyCountRead = false;
  friend bool operator==(const TSWFEnvelopeForm&, const TSWFEnvelopeForm&) = default;
};

// ---- EncodedU32 numbers (swf/EncodedU32Forms.h) -------------------------------------------------

// One EncodedU32 kept in the form it was read: the ordinal of the number among all EncodedU32
// numbers of its block (from 0, in file order), the value and the bytes.
struct TEncodedU32Form {
  std::uint32_t Ordinal = 0;
  std::uint32_t Value = 0;
  // 2 to 5 bytes.
  std::uint8_t Size = 0;
  std::array<std::uint8_t, 5> Bytes{};

  std::span<const std::uint8_t> Encoded() const { return {Bytes.data(), Size}; }
  bool operator==(const TEncodedU32Form&) const = default;
};

// The kept forms of a block, by rising ordinal.
using TEncodedU32Forms = std::vector<TEncodedU32Form>;

}  // namespace swf
