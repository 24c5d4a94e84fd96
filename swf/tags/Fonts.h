// The font tags: DefineFont 1 to 3, DefineFontInfo 1 and 2, the alignment zones, the font name and
// the CSM text settings.
//
// DefineFont (10) holds the glyph outlines of a font alone; DefineFontInfo (13) and
// DefineFontInfo2 (62) give it its name, style flags and one character code per glyph;
// DefineFont2 (48) and DefineFont3 (75) hold outlines, codes, layout metrics and kerning in one
// tag. A glyph is a list of shape records, read and written by the shape records' own codec.
// DefineFontAlignZones (73) gives the glyphs of a font their alignment
// zones, CSMTextSettings (74) gives a text tag its rendering settings, and DefineFontName (88)
// gives a font its name and copyright text. They point at their font or text by ID only.
//
// Names and texts keep the bytes of the file, so they are written back as they were read whatever
// the version. A name counted by a length byte is the text before its first 0 byte; the counted
// bytes from that 0 byte on are kept beside it (TSWFNameForm).
#pragma once

#include "swf/KeptForms.h"
#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"
#include "swf/records/ShapeRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDefineFont = 10;
inline constexpr std::uint16_t tagDefineFontInfo = 13;
inline constexpr std::uint16_t tagDefineFont2 = 48;
inline constexpr std::uint16_t tagDefineFontInfo2 = 62;
inline constexpr std::uint16_t tagDefineFontAlignZones = 73;
inline constexpr std::uint16_t tagCSMTextSettings = 74;
inline constexpr std::uint16_t tagDefineFont3 = 75;
inline constexpr std::uint16_t tagDefineFontName = 88;

// The glyph count of the DefineFont (1, 2 or 3) read most recently; 0 before any. The readers
// set it; the font-information tags, which carry no count of their own, hold one code for every
// glyph of their font. One movie is read at a time.
inline std::uint16_t LastFontGlyphCount = 0;

// The kept forms of names (TSWFNameForm) and glyph layouts (TSWFGlyphLayout) are in
// swf/KeptForms.h.

// The glyphs of a font as written, one after the other in one buffer: glyph i is the bytes
// from Starts[i] to Starts[i + 1].
struct TWrittenGlyphs {
  std::vector<std::uint8_t> Bytes;
  // One entry per glyph and one for the end of the last.
  std::vector<std::size_t> Starts{0};

  std::size_t Count() const { return Starts.size() - 1; }
  std::span<const std::uint8_t> Glyph(std::size_t i) const {
    return std::span<const std::uint8_t>(Bytes).subspan(Starts[i], Starts[i + 1] - Starts[i]);
  }
};

// The values of a DefineFont, which Assign copies in one step.
struct TSWFDefineFontFields {
  // Where the glyphs lay in the file, and the bytes of the glyph part that no glyph takes.
  TSWFGlyphLayout GlyphLayout;
  std::uint16_t FontID = 0;
};

// DefineFont (10): the glyph outlines of a font. Each glyph is a byte of index widths (1 fill
// bit, no line bits, or those it was read with: each glyph's list keeps them) and its shape
// records up to the end record, padded to a byte; an offset table of 16-bit entries in front of
// the glyphs says where each one starts.
class TSWFDefineFont : public TSWFObject, public TSWFDefineFontFields {
public:
  TSWFDefineFont() : TSWFDefineFont(tagDefineFont) {}

  // One list of shape records per glyph, in glyph order.
  std::vector<TSWFShapeRecordList> Glyphs;

  // FontID, the offset table (its first entry divided by 2 is the glyph count, which
  // LastFontGlyphCount takes), then each glyph where its offset points; the rest of the body is
  // the glyph part, its bytes that no glyph takes kept in GlyphLayout. Each glyph keeps the index
  // widths it was read with. EConvertError for a glyph offset inside the offset table, or one
  // that is odd for a font without glyphs; EReadError for one past the body.
  void ReadData(TBitsEngine& be) override;
  // FontID; without glyphs one 0 entry; else the offset table and the glyphs, each with the index
  // widths it was read with while its indexes fit them, else 1 fill bit and no line bits, laid
  // out as GlyphLayout says while it fits them, else one after the other; then the unused bytes.
  // ERangeError when the glyph data takes an offset above 16 bits.
  void WriteData(TBitsEngine& be) const override;
  // The widths and forms of the glyphs' records that WriteData writes (StoreShapeEdgeFields).
  void StoreComputedFields() override;
  // One child "Glyph" per glyph ("Num", "FillBits" and "LineBits" where its widths are not 1 and
  // 0, its shape records) inline or in an external font file as the settings say ("File",
  // "FileType"), then "ID"; "GlyphPositions" (decimal numbers parted by spaces) and
  // "BytesAfterGlyphs" (hexadecimal) when the layout keeps them.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required); the glyphs from the external file that "File" names ("bytecode": the tag
  // body, which then gives every field), or else every child element is one glyph.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFDefineFont(std::uint16_t tagID) : TSWFObject(tagID) {}

  // The index-width byte (kept in the glyph's list) and the records of one glyph, appended to
  // Glyphs.
  void ReadGlyph(TBitsEngine& be, std::size_t index);
  // One glyph as the file holds it. With fixFirstRecord (DefineFont2 and 3), a first style
  // change that sets no fill style, or fill style 1 to 0, is written as one that sets fill style
  // 1 to 1 and the line style (FixFirstRecords stores that change in the object).
  static void WriteGlyph(TBitsEngine& be, const TSWFShapeRecordList& glyph, bool fixFirstRecord);
  // Every glyph written alone (each from a byte boundary, ending on one), one after the other,
  // for the offset tables.
  TWrittenGlyphs WriteGlyphs(bool fixFirstRecord) const;
  // A size the glyph part cannot exceed while no glyph holds new style arrays (whose size only
  // writing tells), found without writing it: every other record takes at most 16 bytes.
  std::uint64_t GlyphPartBound() const;
  // The store step of the glyphs (StoreShapeEdgeFields of each); true when one of them may hold
  // new style arrays.
  bool StoreGlyphFields();
  // The store step of DefineFont2 and 3: the first records that WriteGlyph changes, changed.
  void FixFirstRecords();
  // The body as WriteData writes it, for "bytecode" files.
  std::vector<std::uint8_t> BodyBytes() const;
  // Reads the body of a "bytecode" file in place of the element.
  void ReadBodyFile(const std::vector<std::uint8_t>& bytes);
  // Reads a glyph for each entry of `offsets` (counted from the start of the offset table, whose
  // size is tableSize) from `part`, a view of the whole glyph part, and keeps their layout.
  void ReadGlyphPart(TBitsEngine& part, std::span<const std::uint32_t> offsets, std::uint32_t tableSize,
                     const char* tagName);
  // The glyph part for the glyphs as written alone, and where each one starts in it: as the kept
  // layout puts them while it fits them and puts glyph 0 at most maxFirstPosition bytes in, else
  // one after the other followed by the unused bytes.
  // The glyphs' bytes become the part's when they are laid one after the other.
  std::vector<std::uint8_t> GlyphPart(TWrittenGlyphs glyphs, std::vector<std::uint32_t>& positions,
                                      std::uint32_t maxFirstPosition) const;
  // "GlyphPositions" while the writer lays the glyphs as kept, "BytesAfterGlyphs" when there are
  // unused bytes. The glyphs are written alone to see whether the kept layout fits them.
  void WriteGlyphLayoutXML(const platform::IXMLNode& node, bool fixFirstRecord, std::uint32_t maxFirstPosition) const;
  void ReadGlyphLayoutXML(const platform::IXMLNode& node);

  // BodySize, the header form, FontID, the glyph layout and a copy of every glyph, appended.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a DefineFontInfo, which Assign copies in one step before it appends the codes.
struct TSWFDefineFontInfoFields {
  bool ANSI = false;
  bool Bold = false;
  bool Italic = false;
  bool ShiftJIS = false;
  bool SmallText = false;
  // The codes are 16-bit in the file.
  bool WideCodes = false;
  std::uint16_t FontID = 0;
  // The name: the counted bytes before the first 0 byte.
  std::string FontName;
  // The movie's version, from the readers.
  std::uint8_t SWFVersion = 0;
  // The two top bits of the flags byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;
  // The counted bytes after the name (XML "NameTail", hexadecimal, while they are written).
  TSWFNameForm NameForm;
};

// DefineFontInfo (13): the name, style flags and one 8- or 16-bit code per glyph of a DefineFont.
class TSWFDefineFontInfo : public TSWFObject, public TSWFDefineFontInfoFields {
public:
  TSWFDefineFontInfo() : TSWFDefineFontInfo(tagDefineFontInfo) {}

  // One character code per glyph of the font, in glyph order.
  std::vector<std::uint16_t> CodeTable;

  // FontID, the name, the flags, then codes for the rest of the body: as many as it holds (its
  // length divided by the code width). For a file that follows its font that is the font's
  // glyph count; a body of an odd length of 16-bit codes leaves a byte unread, so the tag stays
  // raw.
  void ReadData(TBitsEngine& be) override;
  // ERangeError for a name above 255 bytes or, with 8-bit codes, a code above 255.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "Name", "SmallText", "ShiftJIS", "ANSI", "Italic" and "Bold" when set, "WideCodes";
  // "NameTail" when the name is written with kept bytes; one child "Glyph" per code with "Num"
  // and "Code".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID", "Name" and "WideCodes" required, the style flags with their defaults (ANSI true); the
  // "Code" of every child that has one, appended. A "Name" that holds a 0 byte (as documents
  // written before the name form kept it) is the text before it, the rest its tail.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFDefineFontInfo(std::uint16_t tagID) : TSWFObject(tagID) {}

  // The flags byte; the WideCodes bit as held.
  std::uint8_t FlagsByte() const;
  void SetFlags(std::uint8_t flags);
  void ReadNameAndFlags(TBitsEngine& be);
  void WriteNameAndFlags(TBitsEngine& be) const;
  void ReadCodes(TBitsEngine& be, unsigned width);
  void WriteCommonXML(const platform::IXMLNode& node, bool allFlags) const;
  void ReadCommonXML(const platform::IXMLNode& node);

  // BodySize, the header form, FontID, SWFVersion, FontName and its form, the flags and every
  // code (appended).
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineFontInfo2 (62): DefineFontInfo with a language code; its codes are always 16-bit.
class TSWFDefineFontInfo2 : public TSWFDefineFontInfo {
public:
  // WideCodes is set: the format asks for it. A file's bit is kept as read.
  TSWFDefineFontInfo2() : TSWFDefineFontInfo(tagDefineFontInfo2) { WideCodes = true; }

  std::uint8_t LanguageCode = 0;

  std::uint8_t MinVersion() const override { return 6; }
  // As DefineFontInfo, with LanguageCode after the flags and 16-bit codes whatever WideCodes says.
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // As DefineFontInfo with the five style flags always, "WideCodes" and "LanguageCode".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // As DefineFontInfo; "WideCodes" defaults to true, "LanguageCode" and every child's "Code" are
  // required.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // The DefineFontInfo part and LanguageCode.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// One kerning pair of a DefineFont2 or DefineFont3.
struct TSWFKerningRecord {
  // The adjustment in twips: the file's SI16, sign-extended.
  std::int32_t KerningAdjustment = 0;
  std::uint16_t KerningCode1 = 0;
  std::uint16_t KerningCode2 = 0;
};

// The values of a DefineFont2 that Assign copies in one step; the metrics (with the layout
// only) and the codes, advances, bounds and kerning (appended) come after them, while
// KerningCount stays the target's.
struct TSWFDefineFont2Fields {
  bool ANSI = false;
  bool Bold = false;
  // The tag carries the layout part: metrics, advances, bounds and kerning.
  bool HasLayout = false;
  bool Italic = false;
  bool ShiftJIS = false;
  bool SmallText = false;
  // Codes and kerning codes are 16-bit in the file.
  bool WideCodes = false;
  // The offset table is 32-bit. Every write stores the width it used (the store step): the
  // width the font was read with (KeepOffsetWidth), else 32-bit for more than 128 codes, and
  // 32-bit whenever an offset needs more than 16 bits.
  bool WideOffsets = false;
  // The name: the counted bytes before the first 0 byte.
  std::string FontName;
  // The counted bytes after the name (XML "NameTail", hexadecimal, while they are written).
  TSWFNameForm NameForm;
  std::uint8_t LanguageCode = 0;
  // The movie's version, from the readers.
  std::uint8_t SWFVersion = 0;
  // WideOffsets was read (from the file, or as "WideOffsets" from XML) and is kept.
  bool KeepOffsetWidth = false;
  // A font without glyphs read without the code-table offset that writers put after the empty
  // offset table; it is written without it again.
  bool NoCodeTableOffset = false;
};

// DefineFont2 (48): outlines, codes, layout metrics and kerning of a font in one tag.
class TSWFDefineFont2 : public TSWFDefineFont, public TSWFDefineFont2Fields {
public:
  TSWFDefineFont2() : TSWFDefineFont2(tagDefineFont2) {}

  // One character code per glyph.
  std::vector<std::uint16_t> CodeTable;
  // One advance per glyph: the file's SI16 values, sign-extended.
  std::vector<std::int32_t> Advances;
  std::uint16_t Ascent = 0;
  // One bounds rectangle per glyph, each with the form its RECT was read in (writers give a
  // rectangle of zeros 1 bit where 0 would do, and some store an axis with min above max).
  std::vector<TSWFRect> Bounds;
  std::uint16_t Descent = 0;
  std::vector<TSWFKerningRecord> Kerning;
  // FontLeading, kept and written as its 16 bits.
  std::uint16_t Leading = 0;
  // The kerning count as read; the writer counts Kerning.
  std::uint16_t KerningCount = 0;

  // The kerning list.
  std::vector<TSWFKerningRecord>& GetKerning() { return Kerning; }

  std::uint8_t MinVersion() const override { return 3; }
  // The layout of the DefineFont2 tag; each glyph is read where its offset points, keeping the
  // index widths it was read with; the bytes between the offset table and the code table that no
  // glyph takes are kept in GlyphLayout. EConvertError for an offset inside the offset table;
  // EReadError for an offset past the body and a glyph that runs into the code table.
  void ReadData(TBitsEngine& be) override;
  // The flags as held, NumGlyphs from CodeTable, the offset table, the glyphs (with the first
  // record rule of WriteGlyph) laid out as GlyphLayout says while it fits them, else one after
  // the other and then the unused bytes, the codes and the layout part. ERangeError when
  // Glyphs, CodeTable and (with the layout) Advances and Bounds differ in length, for a name
  // above 255 bytes, an 8-bit code above 255, or a value that does not fit its 16 bits.
  void WriteData(TBitsEngine& be) const override;
  // The common store step, the first records WriteGlyph changes, and WideOffsets as WriteData
  // writes it.
  void StoreComputedFields() override;
  // Per code a child "Glyph" ("Num", "Code", "FillBits" and "LineBits" where the glyph's widths
  // are not 1 and 0, its shape records, with the layout "Advance" and the bounds), then one
  // child "Kerning" per pair, inline or in an external font file; then
  // "ID", "Name", the five style flags, "WideCodes", "LanguageCode", with the layout "Ascent",
  // "Descent", "Leading" ("BoundsBits" and "Reversed" on a glyph whose bounds are kept in another
  // form than the least bits in order);
  // "WideOffsets" when the kept width is not the one the count gives;
  // "CodeTableOffset" "false" for NoCodeTableOffset; "NameTail", "GlyphPositions" and
  // "BytesAfterGlyphs" as the name and glyph forms keep them.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "Name" and "LanguageCode" required; "Ascent" gives the layout (then "Descent" and "Leading"
  // are required); the glyphs from the external file that "File" names or from the children: a
  // child "Kerning" is a pair, any other a glyph with its "Code" (required; a code above 255 sets
  // WideCodes) and, once the font has a layout, its "Advance" and bounds. A "Name" holding a 0
  // byte is read as DefineFontInfo reads it.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFDefineFont2(std::uint16_t tagID) : TSWFDefineFont(tagID) {}

private:
  // The flags byte, with the offset width written.
  std::uint8_t FlagsByte(bool wideOffsets) const;
  // The offset width written for a glyph part of `partSize` bytes.
  bool WrittenWideOffsets(std::size_t partSize) const;
  void ReadLayout(TBitsEngine& be, std::size_t glyphCount);
  void WriteLayout(TBitsEngine& be) const;
  // Reads the offset of the code table of a font without glyphs, when the body holds one.
  void ReadEmptyOffsetTable(TBitsEngine& be, unsigned width);

protected:
  // The DefineFont part, SWFVersion, the flags, the kept offset forms, LanguageCode, FontName and
  // its form, and every code; with HasLayout also the metrics, advances, bounds and kerning. All
  // appended.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineFont3 (75): DefineFont2 with 16-bit codes and glyphs in twentieths of the em square.
class TSWFDefineFont3 : public TSWFDefineFont2 {
public:
  TSWFDefineFont3() : TSWFDefineFont2(tagDefineFont3) { WideCodes = true; }

  std::uint8_t MinVersion() const override { return 8; }
};

// ---- Alignment zones ---------------------------------------------------------------------------

// One ZONEDATA: the raw bits of its two 16-bit floats, kept and written unchanged.
struct TSWFZoneData {
  std::uint16_t Align = 0;
  std::uint16_t Range = 0;
};

// One ZONERECORD: the zone data of one glyph and its masks.
class TSWFZoneRecord : public TSmallObject {
public:
  std::vector<TSWFZoneData> ZoneData;
  // The count field of the file: the readers and AddZoneData keep the number of entries of
  // ZoneData in it (its low 8 bits); the writer writes that number.
  std::uint8_t NumZoneData = 0;
  bool MaskX = false;
  bool MaskY = false;
  // The six top bits of the mask byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;

  // Appends a zone data and returns it; NumZoneData follows.
  TSWFZoneData& AddZoneData();
  // The entry at the index; EListError outside the list.
  TSWFZoneData& GetZoneData(std::size_t index);
};

// The zone records of a font, one per glyph.
class TSWFZoneTable {
public:
  std::vector<TSWFZoneRecord> Records;

  std::size_t Count() const { return Records.size(); }
  // Appends a zone record and returns it.
  TSWFZoneRecord& AddZoneRecord();
  // The record at the index; EListError outside the list.
  TSWFZoneRecord& GetZoneRecord(std::size_t index);
};

// The values of a DefineFontAlignZones, which Assign copies in one step.
struct TSWFDefineFontAlignZonesFields {
  // 0..3, the top two bits of its byte.
  std::uint8_t CSMTableHint = 0;
  std::uint16_t FontID = 0;
  // The six low bits of the hint byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;
};

// DefineFontAlignZones (73).
class TSWFDefineFontAlignZones : public TSWFObject, public TSWFDefineFontAlignZonesFields {
public:
  TSWFDefineFontAlignZones() : TSWFObject(tagDefineFontAlignZones) {}

  TSWFZoneTable ZoneTable;

  std::uint8_t MinVersion() const override { return 8; }
  // FontID, the hint byte, then zone records while the body lasts.
  void ReadData(TBitsEngine& be) override;
  // NumZoneData of each record is written from its list; ERangeError for more than
  // 255 zone data, a hint above 3 or reserved bits that do not fit.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "CSMTableHint"; one child "ZoneRecord" per record with "MaskX", "MaskY" and "Align1",
  // "Range1", "Align2", ... for its zone data.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // Every child element is a zone record; zone data n while "Align<n>" exists ("Range<n>" then
  // required).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, the header form and every field; the zone records are appended.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a CSMTextSettings, which Assign copies in one step.
struct TSWFCSMTextSettingsFields {
  // 3 bits.
  std::uint8_t GridFit = 0;
  // Thickness and Sharpness go to XML through WriteSingleAttr: a NaN that "NAN" cannot give back
  // also carries its bits ("SharpnessBits", "ThicknessBits").
  float Sharpness = 0;
  std::uint16_t TextID = 0;
  float Thickness = 0;
  // 2 bits.
  std::uint8_t UseFlashType = 0;
  // The three low bits of the flags byte and the last byte of the body, kept as read (XML
  // "ReservedLow", read also as the former "FlagsReserved", and "Reserved" when not 0).
  std::uint8_t ReservedLow = 0;
  std::uint8_t Reserved = 0;
};

// CSMTextSettings (74): the rendering settings of a text tag.
class TSWFCSMTextSettings : public TSWFObject, public TSWFCSMTextSettingsFields {
public:
  TSWFCSMTextSettings() : TSWFObject(tagCSMTextSettings) {}

  std::uint8_t MinVersion() const override { return 8; }
  void ReadData(TBitsEngine& be) override;
  // ERangeError for a value that does not fit its bits.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "UseFlashType", "GridFit", "Thickness", "Sharpness", all required on reading.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a DefineFontName, which Assign copies in one step.
struct TSWFDefineFontNameFields {
  std::uint16_t FontID = 0;
  std::string FontName;
  std::string Copyright;
};

// DefineFontName (88): a font's name and copyright text, each ending with a 0 byte.
class TSWFDefineFontName : public TSWFObject, public TSWFDefineFontNameFields {
public:
  TSWFDefineFontName() : TSWFObject(tagDefineFontName) {}

  std::uint8_t MinVersion() const override { return 9; }
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "FontID", "Font", "Copyright", all required on reading.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, the header form and the three fields.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> FontClasses();

}  // namespace swf
