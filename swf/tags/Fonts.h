// The font tags: DefineFont 1 to 3, DefineFontInfo 1 and 2, the alignment zones, the font name and
// the CSM text settings.
//
// DefineFontInfo (13) and DefineFontInfo2 (62) give a DefineFont its name, style flags and one
// character code per glyph; DefineFontAlignZones (73) gives the glyphs of a font their alignment
// zones, CSMTextSettings (74) gives a text tag its rendering settings, and DefineFontName (88)
// gives a font its name and copyright text. They point at their font or text by ID only.
//
// Names and texts keep the bytes of the file (terminating 0 bytes inside a counted name
// included), so they are written back as they were read whatever the version.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagRegistry.h"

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

// DefineFontInfo (13): the name, style flags and one 8- or 16-bit code per glyph of a DefineFont.
class TSWFDefineFontInfo : public TSWFObject {
public:
  TSWFDefineFontInfo() : TSWFDefineFontInfo(tagDefineFontInfo) {}

  // One character code per glyph of the font, in glyph order.
  std::vector<std::uint16_t> CodeTable;
  bool ANSI = false;
  bool Bold = false;
  bool Italic = false;
  bool ShiftJIS = false;
  bool SmallText = false;
  // The codes are 16-bit in the file.
  bool WideCodes = false;
  std::uint16_t FontID = 0;
  // The name's bytes as the length byte counts them.
  std::string FontName;
  // The movie's version, from the readers.
  std::uint8_t SWFVersion = 0;
  // The two top bits of the flags byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;

  // BodySize, the header form, FontID, SWFVersion, FontName, the flags and every code (appended).
  void Assign(const TBasedSWFObject& source) override;
  // FontID, the name, the flags, then codes for the rest of the body: as many as it holds (its
  // length divided by the code width). For a file that follows its font that is the font's
  // glyph count; a body of an odd length of 16-bit codes leaves a byte unread, so the tag stays
  // raw.
  void ReadData(TBitsEngine& be) override;
  // ERangeError for a name above 255 bytes or, with 8-bit codes, a code above 255.
  void WriteData(TBitsEngine& be) override;
  // "ID", "Name", "SmallText", "ShiftJIS", "ANSI", "Italic" and "Bold" when set, "WideCodes";
  // one child "Glyph" per code with "Num" and "Code".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // "ID", "Name" and "WideCodes" required, the style flags with their defaults (ANSI true); the
  // "Code" of every child that has one, appended.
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
};

// DefineFontInfo2 (62): DefineFontInfo with a language code; its codes are always 16-bit.
class TSWFDefineFontInfo2 : public TSWFDefineFontInfo {
public:
  // WideCodes is set: the format asks for it. A file's bit is kept as read.
  TSWFDefineFontInfo2() : TSWFDefineFontInfo(tagDefineFontInfo2) { WideCodes = true; }

  std::uint8_t LanguageCode = 0;

  std::uint8_t MinVersion() const override { return 6; }
  // The DefineFontInfo part and LanguageCode.
  void Assign(const TBasedSWFObject& source) override;
  // As DefineFontInfo, with LanguageCode after the flags and 16-bit codes whatever WideCodes says.
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) override;
  // As DefineFontInfo with the five style flags always, "WideCodes" and "LanguageCode".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // As DefineFontInfo; "WideCodes" defaults to true, "LanguageCode" and every child's "Code" are
  // required.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
};

// ---- Alignment zones ---------------------------------------------------------------------------

// One ZONEDATA: the raw bits of its two 16-bit floats, kept and written unchanged.
struct TSWFZoneData {
  std::uint16_t Align = 0;
  std::uint16_t Range = 0;
};

// One ZONERECORD: the zone data of one glyph and its masks.
class TSWFZoneRecord {
public:
  std::vector<TSWFZoneData> ZoneData;
  // The count field of the file; every write stores the number of entries of ZoneData in it.
  std::uint8_t NumZoneData = 0;
  bool MaskX = false;
  bool MaskY = false;
  // The six top bits of the mask byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;

  // Appends a zone data and returns it.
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

// DefineFontAlignZones (73).
class TSWFDefineFontAlignZones : public TSWFObject {
public:
  TSWFDefineFontAlignZones() : TSWFObject(tagDefineFontAlignZones) {}

  // 0..3, the top two bits of its byte.
  std::uint8_t CSMTableHint = 0;
  std::uint16_t FontID = 0;
  TSWFZoneTable ZoneTable;
  // The six low bits of the hint byte, kept as read (XML "Reserved" when not 0).
  std::uint8_t Reserved = 0;

  std::uint8_t MinVersion() const override { return 8; }
  // BodySize, the header form and every field; the zone records are appended.
  void Assign(const TBasedSWFObject& source) override;
  // FontID, the hint byte, then zone records while the body lasts.
  void ReadData(TBitsEngine& be) override;
  // NumZoneData of each record is written (and stored) from its list; ERangeError for more than
  // 255 zone data, a hint above 3 or reserved bits that do not fit.
  void WriteData(TBitsEngine& be) override;
  // "ID", "CSMTableHint"; one child "ZoneRecord" per record with "MaskX", "MaskY" and "Align1",
  // "Range1", "Align2", ... for its zone data.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // Every child element is a zone record; zone data n while "Align<n>" exists ("Range<n>" then
  // required).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
};

// CSMTextSettings (74): the rendering settings of a text tag.
class TSWFCSMTextSettings : public TSWFObject {
public:
  TSWFCSMTextSettings() : TSWFObject(tagCSMTextSettings) {}

  // 3 bits.
  std::uint8_t GridFit = 0;
  float Sharpness = 0;
  std::uint16_t TextID = 0;
  float Thickness = 0;
  // 2 bits.
  std::uint8_t UseFlashType = 0;
  // The three low bits of the flags byte and the last byte of the body, kept as read (XML
  // "FlagsReserved" and "Reserved" when not 0).
  std::uint8_t FlagsReserved = 0;
  std::uint8_t Reserved = 0;

  std::uint8_t MinVersion() const override { return 8; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadData(TBitsEngine& be) override;
  // ERangeError for a value that does not fit its bits.
  void WriteData(TBitsEngine& be) override;
  // "ID", "UseFlashType", "GridFit", "Thickness", "Sharpness", all required on reading.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
};

// DefineFontName (88): a font's name and copyright text, each ending with a 0 byte.
class TSWFDefineFontName : public TSWFObject {
public:
  TSWFDefineFontName() : TSWFObject(tagDefineFontName) {}

  std::uint16_t FontID = 0;
  std::string FontName;
  std::string Copyright;

  std::uint8_t MinVersion() const override { return 9; }
  // BodySize, the header form and the three fields.
  void Assign(const TBasedSWFObject& source) override;
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) override;
  // "FontID", "Font", "Copyright", all required on reading.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> FontClasses();

}  // namespace swf
