// Kept forms: every encoding choice of the model that a reader notes and a writer gives back.
//
// A file's writer has choices the values do not fix: how many bits a RECT or an edge takes, what
// pads the last byte of a record, whether a style count below 255 is escaped, in which order the
// glyphs of a font lie, what the bits the format reserves hold... This model's writers choose one
// canonical form (the fewest bits, zero padding, no escape, glyphs one after the other, reserved
// bits 0), and files written by other tools often chose otherwise. So each reader notes what it
// met, beside the values, and each writer asks whether the kept choice still fits the values it
// writes: while it does, the choice is written back and an unchanged record comes back byte for
// byte; a record made new, a value set through a setter, or a choice the new values no longer fit
// gives the canonical form.
//
// The table. KeptChoices below holds one row per kept choice, named by its TKept: the owner, the
// member, the XML attribute, the width of the file field, the value when the attribute is absent,
// and whether reserved bits are held in place in their byte (flags & 0xFC) or shifted down to bit
// 0 (the 4 bits above a 4-bit field kept as 0..15). The XML pair (WriteKeptAttr / ReadKeptAttr in
// swf/XMLValues.h) takes only a TKept, never a name: the attribute, its former name (still read),
// its range and its absent value come from the row, so a kept choice without a row does not
// compile. A choice goes into XML only where it differs from the canonical one, so a canonical
// movie has no kept-form attributes at all. A row whose XML cannot go through the pair says why in
// OwnXML.
//
// Keeping a new choice (one row here, one row in a test table, the code that uses them):
//   1. the member on its owner (a form struct below when it has more than one field); reserved
//      bits are a member named Reserved (ReservedLow for a second field in a byte with defined
//      flags), 0 in a record made new;
//   2. a TKept value and its row in KeptChoices, at the same place (the static_asserts check the
//      order); Place says how the member holds its bits;
//   3. the reader noting it (no more refusal of the bits), the writer giving it back while it
//      fits (KeptBits for a bit count), and the XML pair with the TKept on the owner's element;
//   4. a case in KeptCases (tests/swf/tags/KeptCoverageTest.cpp): a tag's bytes, header
//      included, with a non-canonical value for the row. KeptCoverage.EveryRowHasACase fails,
//      naming the row, until it is there; KeptCoverageCase.ComesBackThroughTheFileFormAndXML checks
//      that the bytes read as the class and come back through the file form and through XML, that
//      the XML holds the row's attribute, and that its former name reads the same. A tag that read
//      raw before gets a row of its family's round-trip harness too (tests/swf/tags/<Family>Test.cpp,
//      the bytes that made it raw moved out of its BodiesTheClassesCannotKeepStayRaw list);
//   5. the canonical form pinned: KeptCoverageCase.ATagMadeNewHasTheCanonicalForm checks that a
//      tag of the case's class made new carries the attribute only with the row's absent value;
//      where the canonical form shows only after a change (a value set through a setter, a record
//      made new inside a tag, values the kept choice no longer fits), a test of the owner's family
//      writes that change and compares the canonical bytes (KeptForms.ASetterGivesTheFewestBitsAgain
//      and its neighbours in tests/swf/tags/KeptFormsTest.cpp for the records, for example
//      Font2.FirstRecordOfAGlyphGetsFillStyleOne in FontsTest.cpp for GlyphFirstRecord).
// A choice that the writer does not keep (the format has it rewrite what it read) has no row: the
// tags whose mutated bodies it changes cannot come back byte for byte, so their codes stand, each
// with the reason, in ByteForByteExemptions (tests/swf/tags/MutatedBodiesTest.cpp); every other
// code with a class is mutated there, and must come back byte for byte.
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

// ---- The table of kept choices ------------------------------------------------------------------

// Every kept choice, in the order of KeptChoices.
enum class TKept : std::uint8_t {
  // Bit counts.
  RectBits, FontBoundsBits, MatrixScaleBits, MatrixSkewBits, MatrixTranslateBits, ColorTransformBits,
  EdgeBits, MoveBits, ShapeFillBits, ShapeLineBits, NewStylesFillBits, NewStylesLineBits, TextGlyphBits,
  TextAdvanceBits,
  // Paddings.
  RectPadding, MatrixPadding, ColorTransformPadding, ShapeEndPadding, NewStylesPadding, TextRecordPadding,
  // Other encodings.
  RectReversed, EdgeLineForm, WideFillCount, WideLineCount, NameTail, GlyphPositions, BytesAfterGlyphs,
  EmptyEnvelope, EncodedU32Forms, LongHeader, WideOffsets, DoActionWithoutEnd, SpriteWithoutEnd,
  StrokeFlags, FileAttributesExtraFlag, BitmapCacheByte, FontCodeTableOffset, ClipRawHoldsEnd,
  MethodHasOptional, MethodHasParamNames, NoExtraData, ProtectEmptyHash, GlyphFirstRecord,
  // Reserved bits.
  GetURL2Reserved, GotoFrame2Reserved, DefineFunction2Reserved, TryReserved, VideoStreamReserved,
  ProtectReserved, ImportAssets2Reserved, FontInfoReserved, ZoneRecordReserved, AlignZonesReserved,
  CSMTextSettingsReserved, CSMTextSettingsReservedLow, TextRecordReserved, BinaryDataReserved,
  SoundInfoReserved, SoundStreamHeadReserved, ButtonRecordReserved, Button2Reserved, LineStyle2Reserved,
  StrokeFlagsReserved, MethodReserved, TraitReserved, InstanceReserved, DoABCReserved,
  FileAttributesReserved, PlaceObject3Reserved, BlurReserved, ConvolutionReserved, ClipEventReserved,
  ClipAllEventsReserved, ClipActionsReserved,
  Count
};

// How a row's member holds its field: a value (a count, a form, bytes), or reserved bits held at
// their place in the file's byte or word, or shifted down to bit 0.
enum class TKeptPlace : std::uint8_t { Value, InPlace, Shifted };

struct TKeptChoice {
  TKept Id;
  // The class or record that holds the member, and the member.
  std::string_view Owner;
  std::string_view Member;
  // The XML attribute on the owner's element (an owner that takes a prefix, the RECT's, puts it
  // before the name); empty: the choice has none.
  std::string_view Attr;
  // The width of the file field, the range ReadKeptAttr checks (0: a text, no range).
  std::uint8_t FieldBits;
  // The member's value when the attribute is absent (the canonical form).
  std::uint32_t Absent;
  TKeptPlace Place;
  // The attribute's former name, still read where the element has only that one.
  std::string_view FormerAttr = {};
  // Why the row's XML does not go through the pair on an attribute of its own; empty: it does.
  std::string_view OwnXML = {};
};

inline constexpr std::array<TKeptChoice, static_cast<std::size_t>(TKept::Count)> KeptChoices = [] {
  using enum TKept;
  using enum TKeptPlace;
  return std::array<TKeptChoice, static_cast<std::size_t>(TKept::Count)>{{
    // Bit counts (KeptBits: the kept count while it holds the values, else the fewest).
    {RectBits, "TSWFRect (RECT of any tag), the movie header's frame RECT (root)", "TSWFRectForm::Bits", "RectBits",
     5, NoKeptBits, Value},
    {FontBoundsBits, "DefineFont3 glyph bounds (TSWFRect)", "TSWFRectForm::Bits", "BoundsBits", 5, NoKeptBits, Value},
    {MatrixScaleBits, "TSWFMatrix (MATRIX)", "TSWFMatrixForm::ScaleBits", "ScaleBits", 5, NoKeptBits, Value},
    {MatrixSkewBits, "TSWFMatrix (MATRIX)", "TSWFMatrixForm::SkewBits", "SkewBits", 5, NoKeptBits, Value},
    {MatrixTranslateBits, "TSWFMatrix (MATRIX)", "TSWFMatrixForm::TranslateBits", "TranslateBits", 5, NoKeptBits,
     Value},
    {ColorTransformBits, "TSWFColorTransform (CXFORM)", "TSWFColorTransformForm::Bits", "Bits", 4, NoKeptBits, Value},
    {EdgeBits, "straight or curved edge record", "TSWFEdgeForm::Bits", "Bits", 5, NoKeptBits, Value},
    {MoveBits, "style change record (move-to)", "TSWFEdgeForm::Bits", "MoveBits", 5, NoKeptBits, Value},
    {ShapeFillBits, "shape record list (owner element)", "TSWFIndexBitsForm::FillBits", "FillBits", 4, NoKeptBits,
     Value},
    {ShapeLineBits, "shape record list (owner element)", "TSWFIndexBitsForm::LineBits", "LineBits", 4, NoKeptBits,
     Value},
    {NewStylesFillBits, "style change with new styles", "TSWFNewStylesForm::Bits.FillBits", "FillBits", 4,
     NoKeptBits, Value},
    {NewStylesLineBits, "style change with new styles", "TSWFNewStylesForm::Bits.LineBits", "LineBits", 4,
     NoKeptBits, Value},
    {TextGlyphBits, "DefineText, DefineText2", "TSWFDefineText::GlyphBits", "GlyphBits", 8, NoKeptBits, Value},
    {TextAdvanceBits, "DefineText, DefineText2", "TSWFDefineText::AdvanceBits", "AdvanceBits", 8, NoKeptBits, Value},
    // Paddings: the bits that filled a record's last byte, written while the record ends as it did.
    {RectPadding, "TSWFRect, the movie header's frame RECT (root)", "TSWFRectForm::Padding", "RectPadding", 8, 0,
     Value},
    {MatrixPadding, "TSWFMatrix", "TSWFMatrixForm::Padding", "Padding", 8, 0, Value},
    {ColorTransformPadding, "TSWFColorTransform", "TSWFColorTransformForm::Padding", "Padding", 8, 0, Value},
    {ShapeEndPadding, "shape record list's end (End element)", "TSWFShapeRecordList::Padding", "Padding", 8, 0,
     Value},
    {NewStylesPadding, "style change before new styles (MoveTo)", "TSWFNewStylesForm::Padding", "Padding", 8, 0,
     Value},
    {TextRecordPadding, "text record", "TSWFTextRecord::Padding", "Padding", 8, 0, Value},
    // Other encodings.
    {RectReversed, "TSWFRect", "TSWFRectForm::ReversedX, ReversedY", "Reversed", 0, 0, Value},
    {EdgeLineForm, "straight edge record (Line)", "TSWFEdgeForm::Line", "Form", 0, 0, Value},
    {WideFillCount, "style arrays' owner, style change with new styles", "TSWFStyleCountForm::WideFillCount",
     "WideFillCount", 1, 0, Value},
    {WideLineCount, "style arrays' owner, style change with new styles", "TSWFStyleCountForm::WideLineCount",
     "WideLineCount", 1, 0, Value},
    {NameTail, "DefineFontInfo, DefineFont2/3", "TSWFNameForm::Tail", "NameTail", 0, 0, Value},
    {GlyphPositions, "DefineFont, DefineFont2/3", "TSWFGlyphLayout::Positions", "GlyphPositions", 0, 0, Value},
    {BytesAfterGlyphs, "DefineFont, DefineFont2/3", "TSWFGlyphLayout::Unused", "BytesAfterGlyphs", 0, 0, Value},
    {EmptyEnvelope, "StartSound, StartSound2", "TSWFEnvelopeForm::EmptyCountRead", "EmptyEnvelope", 1, 0, Value},
    {EncodedU32Forms, "DoABC, DefineSceneAndFrameLabelData", "TEncodedU32Forms", "EncodedU32Forms", 0, 0, Value},
    // Absent: the rule, which the tag's code and length decide (read with ReadKeptAttrIfAny).
    {LongHeader, "every tag", "TSWFObject::HeaderForm", "LongHeader", 1, 0, Value},
    // The attribute holds WideOffsets; its presence sets KeepOffsetWidth (ReadKeptAttrIfAny).
    {WideOffsets, "DefineFont2, DefineFont3", "TSWFDefineFont2::KeepOffsetWidth", "WideOffsets", 1, 0, Value},
    {DoActionWithoutEnd, "DoAction, DoInitAction", "TSWFDoAction::HasEndCode (inverted)", "WithoutEnd", 1, 0, Value},
    {SpriteWithoutEnd, "DefineSprite", "TSWFDefineSprite::readWithoutEnd_", "WithoutEnd", 1, 0, Value},
    {StrokeFlags, "DefineShape4, DefineMorphShape2", "TSWFStrokeFlags::UsesNonScalingStrokes, UsesScalingStrokes",
     "UsesNonScalingStrokes", 1, 0, Value, {},
     "the flags are values of the tag, always written (\"UsesNonScalingStrokes\", \"UsesScalingStrokes\"); "
     "they are written as read while the line styles give the flags they gave when the tag was read"},
    {FileAttributesExtraFlag, "FileAttributes", "TSWFFileAttributes::ExtraFlag", "Reserved", 32, 0, InPlace,
     "OtherFlags",
     "its bit (0x08) is held in place inside FileAttributesReserved's attribute, written and read with it"},
    {BitmapCacheByte, "PlaceObject3", "TSWFPlaceObject3::HasBitmapCacheByte", "BitmapCache", 8, 0, Value, {},
     "the attribute holds the byte's value, written whenever the byte is: its presence is the choice"},
    {FontCodeTableOffset, "DefineFont2, DefineFont3 without glyphs", "TSWFDefineFont2::NoCodeTableOffset (inverted)",
     "CodeTableOffset", 1, 1, Value},
    {ClipRawHoldsEnd, "clip action record", "TSWFClipActionRecord::RawHoldsEnd", "RawHoldsEnd", 1, 0, Value},
    {MethodHasOptional, "AS3 method without options", "TSWFAS3Method::HasOptional", "HasOptional", 1, 0, Value},
    {MethodHasParamNames, "AS3 method without parameters", "TSWFAS3Method::HasParamNames", "HasParamNames", 1, 0,
     Value},
    {NoExtraData, "PlaceObject3", "TSWFPlaceObject3::NoExtraData", "", 1, 0, Value, {},
     "set by a program only, never read from a file or XML: the PlaceObject2 layout under code 70"},
    // A body of the reserved word and an empty hash (00 00 00), where the canonical one is empty.
    {ProtectEmptyHash, "Protect, EnableDebugger, EnableDebugger2", "TSWFProtect::KeepsEmptyHash", "Hash", 0, 0, Value,
     {},
     "the attribute holds the hash, written whenever there is one: its presence with an empty text is the "
     "choice"},
    // A glyph's first record that names no fill style, which the writer of a glyph made new makes
    // name fill style 1.
    {GlyphFirstRecord, "DefineFont2, DefineFont3 glyph (Glyph element)", "TSWFShapeRecordList::KeepFirstRecord",
     "FirstRecordAsRead", 1, 0, Value},
    // Reserved bits: kept as read, written back, 0 in a record made new.
    {GetURL2Reserved, "ActionGetURL2", "TSWFActionGetURL2::Reserved", "Reserved", 4, 0, Shifted},
    {GotoFrame2Reserved, "ActionGotoFrame2", "TSWFActionGotoFrame2::Reserved", "Reserved", 6, 0, Shifted},
    {DefineFunction2Reserved, "ActionDefineFunction2", "TSWFActionDefineFunction2::Reserved", "Reserved", 7, 0,
     Shifted},
    {TryReserved, "ActionTry", "TSWFActionTry::Reserved", "Reserved", 5, 0, Shifted},
    {VideoStreamReserved, "DefineVideoStream", "TSWFDefineVideoStream::Reserved", "Reserved", 4, 0, Shifted},
    {ProtectReserved, "Protect, EnableDebugger2", "TSWFProtect::Reserved", "Reserved", 16, 0, InPlace},
    {ImportAssets2Reserved, "ImportAssets2", "TSWFImportAssets2::Reserved", "Reserved", 16, 1, InPlace},
    {FontInfoReserved, "DefineFontInfo, DefineFontInfo2", "TSWFDefineFontInfo::Reserved", "Reserved", 2, 0, Shifted},
    {ZoneRecordReserved, "DefineFontAlignZones zone record", "TSWFZoneRecord::Reserved", "Reserved", 6, 0, Shifted},
    {AlignZonesReserved, "DefineFontAlignZones", "TSWFDefineFontAlignZones::Reserved", "Reserved", 6, 0, InPlace},
    {CSMTextSettingsReserved, "CSMTextSettings (last byte)", "TSWFCSMTextSettings::Reserved", "Reserved", 8, 0,
     InPlace},
    {CSMTextSettingsReservedLow, "CSMTextSettings (low 3 bits of the flags byte)", "TSWFCSMTextSettings::ReservedLow",
     "ReservedLow", 3, 0, InPlace, "FlagsReserved"},
    {TextRecordReserved, "text record", "TSWFTextRecord::Reserved", "Reserved", 3, 0, Shifted},
    {BinaryDataReserved, "DefineBinaryData", "TSWFDefineBinaryData::Reserved", "Reserved", 32, 0, InPlace},
    {SoundInfoReserved, "StartSound, StartSound2 (sound info)", "TSWFStartSound::Reserved", "Reserved", 2, 0, Shifted},
    {SoundStreamHeadReserved, "SoundStreamHead, SoundStreamHead2", "TSWFSoundStreamHead::Reserved", "Reserved", 4, 0,
     Shifted},
    {ButtonRecordReserved, "button record", "TSWFButtonRecord::Reserved", "Reserved", 8, 0, InPlace},
    {Button2Reserved, "DefineButton2", "TSWFDefineButton2::Reserved", "Reserved", 8, 0, InPlace},
    {LineStyle2Reserved, "LINESTYLE2, MORPHLINESTYLE2", "TSWFLineStyle2::Reserved", "Reserved", 8, 0, InPlace,
     "ReservedFlags"},
    {StrokeFlagsReserved, "DefineShape4, DefineMorphShape2", "TSWFStrokeFlags::Reserved", "Reserved", 8, 0, InPlace,
     "ReservedFlags"},
    {MethodReserved, "AS3 method", "TSWFAS3Method::Reserved", "Reserved", 8, 0, InPlace, "ReservedFlags"},
    {TraitReserved, "AS3 trait", "TSWFAS3Trait::Reserved", "Reserved", 8, 0, InPlace, "ReservedFlags"},
    {InstanceReserved, "AS3 instance", "TSWFAS3InstanceItem::Reserved", "Reserved", 8, 0, InPlace, "ReservedFlags"},
    {DoABCReserved, "DoABC", "TSWFDoABC::Reserved", "Reserved", 32, 0, InPlace, "ReservedFlags"},
    {FileAttributesReserved, "FileAttributes", "TSWFFileAttributes::Reserved", "Reserved", 32, 0, InPlace,
     "OtherFlags"},
    {PlaceObject3Reserved, "PlaceObject3", "TSWFPlaceObject3::Reserved", "Reserved", 8, 0, InPlace, "OtherFlags"},
    {BlurReserved, "BLURFILTER (passes byte)", "TSWFBlurFilter::Reserved", "Reserved", 3, 0, InPlace},
    {ConvolutionReserved, "CONVOLUTIONFILTER (flags byte)", "TSWFConvolutionFilter::Reserved", "Reserved", 8, 0,
     InPlace},
    {ClipEventReserved, "clip action record (32-bit event flags)", "TSWFClipActionRecord::EventFlags & ceReserved",
     "Reserved", 32, 0, InPlace},
    {ClipAllEventsReserved, "CLIPACTIONS (32-bit all-event flags)", "TSWFClipActions::AllEventFlags & ceReserved",
     "AllEventsReserved", 32, 0, InPlace},
    {ClipActionsReserved, "CLIPACTIONS (leading UI16)", "TSWFClipActions::Reserved", "Reserved", 16, 0, InPlace},
  }};
}();

constexpr bool KeptRowsInOrder() {
  for (std::size_t i = 0; i < std::size(KeptChoices); ++i)
    if (static_cast<std::size_t>(KeptChoices[i].Id) != i) return false;
  return true;
}
static_assert(KeptRowsInOrder(), "one row per TKept, in the order of TKept");

// The row of a kept choice.
constexpr const TKeptChoice& KeptRow(TKept id) { return KeptChoices[static_cast<std::size_t>(id)]; }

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
