// The text tags DefineText, DefineText2 and DefineEditText.
//
// DefineText (11) and DefineText2 (33) hold static text as text records: runs of glyphs of an
// embedded font, each run with an optional font and height, colour and position, each glyph an
// index into the font and an advance. The glyph indexes and advances of all records of a tag are
// packed with two bit counts stored once in the tag. DefineEditText (37) defines an edit field.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDefineText = 11;
inline constexpr std::uint16_t tagDefineText2 = 33;
inline constexpr std::uint16_t tagDefineEditText = 37;

// One glyph of a text record: an index into the font's glyph table and the advance to the next
// glyph in twips.
struct TSWFGlyphEntry {
  std::int32_t GlyphAdvance = 0;
  std::uint16_t GlyphIndex = 0;
};

// The values of a text record that Assign copies in one step; the font, colour and offsets
// (each only under its flag) and the glyph entries (appended) come after them, while HasAlpha
// stays the target's.
struct TSWFTextRecordFields {
  bool HasColor = false;
  bool HasFont = false;
  bool HasXOffset = false;
  bool HasYOffset = false;
  // The three reserved bits of the flags byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;
  // The bits that padded the record's last byte after its glyph entries, as read, and how many
  // there were: written back while the entries leave that many bits (XML "Padding", written by
  // the tag, which knows the bit counts).
  std::uint8_t Padding = 0;
  std::uint8_t PaddingBits = 0;
};

// One TEXTRECORD: a run of glyphs and what it changes (font and height, colour, position).
class TSWFTextRecord : public TSmallObject, public TSWFTextRecordFields {
public:
  TSWFTextRecord() = default;
  TSWFTextRecord(const TSWFTextRecord&) = delete;
  TSWFTextRecord& operator=(const TSWFTextRecord&) = delete;

  std::uint16_t FontID = 0;
  std::vector<TSWFGlyphEntry> GlyphEntries;
  // The text colour; made by GetColor.
  std::unique_ptr<TSWFRGBA> Color;
  std::uint16_t Height = 0;
  // Positions in twips: the file's SI16 values, sign-extended; values -32768..65535 are written
  // as their low 16 bits.
  std::int32_t XOffset = 0;
  std::int32_t YOffset = 0;
  // The colour is RGBA in the file: set by the owning tag before every read and write.
  bool HasAlpha = false;

  // Store the value and set HasFont (font ID and height go together in the file).
  void SetFontID(std::uint16_t value);
  void SetHeight(std::uint16_t value);
  // Store the value and set its flag.
  void SetXOffset(std::int32_t value);
  void SetYOffset(std::int32_t value);
  // Sets HasColor and returns the colour, made (without alpha) when absent.
  TSWFRGBA& GetColor();
  // The entry at the index; EListError outside the list.
  TSWFGlyphEntry& GetGlyphEntry(std::size_t index);

  // The four has-flags and the reserved bits; then, as the source has them, the font ID, colour,
  // offsets and height; then a copy of every glyph entry, appended, and the padding. HasAlpha
  // stays this record's.
  void Assign(const TSWFTextRecord& source);
  // One record, after its type byte: ReadFromStream reads the fields the flags announce and the
  // glyph entries in G and A bits, then skips to the next byte, keeping the bits it skips. The
  // flags byte must have the record type 1 (EConvertError otherwise).
  void ReadFromStream(TBitsEngine& be, std::uint8_t flags, unsigned glyphBits, unsigned advanceBits);
  // The type byte, the fields the flags announce, the glyph count and the entries in G and A
  // bits, padded to a byte (with the kept padding where it fits as it was read). ERangeError for
  // more than 255 entries, a bit count above 32, an entry that does not fit its bits, reserved
  // bits above 7, or an offset outside -32768..65535.
  void WriteToStream(TBitsEngine& be, unsigned glyphBits, unsigned advanceBits) const;
  // The bits that pad the last byte of the record's entries in G and A bits: 0..7.
  unsigned FreeBits(unsigned glyphBits, unsigned advanceBits) const;
  // "FontID", "Color", "X", "Y", "Height" as the flags say, "Reserved" when not 0, then one
  // child "Glyph" per entry with "Index" and "Advance". Positions, heights and advances are
  // twips, whatever the coordinate factor.
  void WriteToXML(const platform::IXMLNode& node) const;
  // The attributes present set their fields and flags ("X" and "Y" -32768..65535, the values
  // above 32767 taken as the negative ones of the same 16 bits); every child element is one
  // glyph entry ("Index" and "Advance" required), and raises glyphBits and advanceBits to what
  // the entry needs.
  void ReadFromXML(const platform::IXMLNode& node, unsigned& glyphBits, unsigned& advanceBits);
};

// The values of a DefineText, which Assign copies in one step before the bounds, the matrix and
// the records.
struct TSWFDefineTextFields {
  // Bit counts of every glyph advance and every glyph index in the file: as read from a file, or
  // from XML "GlyphBits" and "AdvanceBits" where given, else the least that fit every entry.
  // Written as held while every entry fits them (an advance in two's complement: -1 fits 1 bit),
  // else as the least the entries need.
  std::uint8_t AdvanceBits = 0;
  std::uint16_t CharacterID = 0;
  std::uint8_t GlyphBits = 0;
  // Colours of the records are RGBA: false for DefineText, true for DefineText2.
  bool HasAlpha = false;
};

// DefineText (11): static text of records whose colours are RGB.
class TSWFDefineText : public TSWFObject, public TSWFDefineTextFields {
public:
  TSWFDefineText() : TSWFDefineText(tagDefineText) {}

  TSWFRect TextBounds;
  TSWFMatrix TextMatrix;
  std::vector<std::unique_ptr<TSWFTextRecord>> TextRecords;

  // The record at the index; EListError outside the list.
  TSWFTextRecord& GetTextRecord(std::size_t index) const;
  // The bit counts the entries of all records need at least: each count the largest over the
  // entries (an advance counts one sign bit more), 0 when every value is 0.
  void ComputeBitCounts(std::uint8_t& glyphBits, std::uint8_t& advanceBits) const;

  // The ID, bounds, matrix, both bit counts, then records up to the end byte 0 (bytes after it
  // are the tag's ExtraBytes). EConvertError for a bit count above 32 or a glyph index above 16
  // bits; a body that ends before its end byte raises EReadError.
  void ReadData(TBitsEngine& be) override;
  // The ID, the bounds, the matrix, the two bit counts (as held while every entry fits them,
  // else the least the entries need), every record in them and the end byte.
  void WriteData(TBitsEngine& be) const override;
  // Every text record's HasAlpha := the tag's, the colour form WriteData writes it in.
  void StoreComputedFields() override;
  // "ID", the bounds as rect attributes, the child "Matrix", then one child "TextRecord" per
  // record ("Padding" on it when its kept padding is written). "GlyphBits" and "AdvanceBits"
  // only when the count written is not the least its entries need (a file may announce more),
  // so such a text comes back with its own counts.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required), the bounds, the matrix, then each child "TextRecord" (other children are
  // skipped) as a record appended; each bit count is "GlyphBits" and "AdvanceBits" where given,
  // else the least its entries need.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  // The bit counts the writer gives the entries: the held ones while they fit every entry.
  std::pair<unsigned, unsigned> WrittenBitCounts() const;

protected:
  explicit TSWFDefineText(std::uint16_t tagID) : TSWFObject(tagID) {}

  // BodySize, the header form, the ID, both bit counts, HasAlpha, bounds and matrix; then a copy
  // of every record, appended.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineText2 (33): static text of records whose colours are RGBA.
class TSWFDefineText2 : public TSWFDefineText {
public:
  TSWFDefineText2() : TSWFDefineText(tagDefineText2) { HasAlpha = true; }

  std::uint8_t MinVersion() const override { return 3; }
};

// The ID, flags and variable name of a DefineEditText, which Assign copies in one step; the
// bounds, and as the flags say the font, font class, colour, maximum length, layout and initial
// text come after them, while SWFVersion and WideInitialText stay the target's.
struct TSWFDefineEditTextFields {
  bool AutoSize = false;
  bool Border = false;
  std::uint16_t CharacterID = 0;
  bool HasFont = false;
  bool HasLayout = false;
  bool HasMaxLength = false;
  bool HasText = false;
  bool HasTextColor = false;
  bool HTML = false;
  bool Multiline = false;
  bool NoSelect = false;
  bool Password = false;
  bool ReadOnly = false;
  bool UseOutlines = false;
  std::string VariableName;
  bool WordWrap = false;
  // A font class name is present: read from its flag whatever the version (older files have 0
  // there), and written whenever it is set or FontClass is not empty.
  bool HasFontClass = false;
  // The flag that marks a field the authoring tool made from static text; kept as read.
  bool WasStatic = false;
};

// DefineEditText (37): an edit field with its font, colour, maximum length, layout, variable
// name and initial text. Its texts keep the bytes of the file: they are written back as they
// are held, whatever the version.
class TSWFDefineEditText : public TSWFObject, public TSWFDefineEditTextFields {
public:
  TSWFDefineEditText() : TSWFObject(tagDefineEditText) {}

  // 0 left, 1 right, 2 center, 3 justify.
  std::uint8_t Align = 0;
  TSWFRect Bounds;
  std::uint16_t FontHeight = 0;
  std::uint16_t FontID = 0;
  std::uint16_t Indent = 0;
  std::string InitialText;
  // The file's SI16; XML also takes 32768..65535 as the same 16 bits.
  std::int16_t Leading = 0;
  std::uint16_t LeftMargin = 0;
  std::uint16_t MaxLength = 0;
  std::uint16_t RightMargin = 0;
  // The version the tag is written for; 0 unless its owner sets it. Texts are written as their
  // bytes whatever it is; only MinVersion looks at the flags.
  std::uint8_t SWFVersion = 0;
  // The colour; made by GetTextColor.
  std::unique_ptr<TSWFRGBA> TextColor;
  // A text in UTF-8 that, when not empty, is written in place of InitialText.
  std::string WideInitialText;
  std::string FontClass;

  // Sets HasTextColor and returns the colour, made (without alpha) when absent.
  TSWFRGBA& GetTextColor();

  // 9 with a font class, else 6 with AutoSize, else 4.
  std::uint8_t MinVersion() const override;
  // The layout of the DefineEditText tag; the texts keep the bytes read.
  void ReadData(TBitsEngine& be) override;
  // The flags as held (HasFontClass also when FontClass is not empty), then the fields they
  // announce; the colour always as RGBA.
  void WriteData(TBitsEngine& be) const override;
  // HasFontClass := true when FontClass is not empty, as WriteData writes it.
  void StoreComputedFields() override;
  // "ID", the bounds, "AutoSize", "ClassName" with a font class, the behaviour flags that are
  // set, "UseOutlines", "WasStatic" when set, "FontID" and "Height" with a font, "Color" with a
  // colour, "MaxLength" with a maximum length, "Variable" when not empty; a child "Layout" with a
  // layout ("Align" a word, or its number above 3); a child "Value" holding the initial text as
  // CDATA when HasText.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The attributes and children WriteToXML writes. "ID", "AutoSize" and "UseOutlines" are
  // required; "Height" with "FontID", the four margins with "Layout". "Align" is one of "Left",
  // "Right", "Center", "Justify" (any ASCII case) or a number 0..255; any other text raises
  // EConvertError. HasText is set by a child "Value".
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, the header form, the ID, bounds, every flag, the variable name, and as the flags
  // say the font, font class, colour, maximum length, layout and initial text. SWFVersion and
  // WideInitialText are not copied.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> TextClasses();

}  // namespace swf
