#include "swf/tags/Fonts.h"

#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <string>

namespace swf {

namespace {

constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineFontInfo>(tagDefineFontInfo, {.Movie = cfVersion, .XMLMovie = cfVersion}),
    TagClass<TSWFDefineFontInfo2>(tagDefineFontInfo2),
    TagClass<TSWFDefineFontAlignZones>(tagDefineFontAlignZones),
    TagClass<TSWFCSMTextSettings>(tagCSMTextSettings),
    TagClass<TSWFDefineFontName>(tagDefineFontName),
};

// A name counted by a length byte: its bytes whole, 0 bytes included, so it is written back as read.
std::string ReadCountedName(TBitsEngine& be) {
  const std::uint8_t length = be.ReadByte();
  std::string name(length, '\0');
  be.ReadBytes(name.data(), length);
  return name;
}

void WriteCountedName(TBitsEngine& be, const std::string& name, const char* what) {
  be.WriteByte(CheckedCast<std::uint8_t>(name.size(), what));
  be.WriteBytes(name.data(), name.size());
}

void RequireFits(unsigned value, unsigned bits, const char* what) {
  if (value >> bits != 0) RaiseFieldRange(what, value, bits);
}

// A "Reserved"-style attribute, written only when the bits are not 0.
void WriteReservedAttr(const IXMLNode& node, std::string_view name, std::uint8_t value) {
  if (value != 0) node.SetAttribute(name, value);
}

void RequireAttrFits(std::string_view name, std::uint8_t value, unsigned bits) {
  if (value >> bits != 0)
    throw platform::EConvertError("\"" + std::string(name) + "\" " + std::to_string(value) + " does not fit " +
                                  std::to_string(bits) + " bits");
}

// A required attribute of a field of `bits` bits.
std::uint8_t ReadBitsAttr(const IXMLNode& node, std::string_view name, unsigned bits) {
  const auto value = node.AttributeAs<std::uint8_t>(name);
  RequireAttrFits(name, value, bits);
  return value;
}

// A "Reserved"-style attribute: 0 when absent.
std::uint8_t ReadReservedAttr(const IXMLNode& node, std::string_view name, unsigned bits) {
  const auto value = ReadAttribute(node, name, std::uint8_t{0});
  RequireAttrFits(name, value, bits);
  return value;
}

}  // namespace

std::span<const TTagClassRow> FontClasses() { return Rows; }

// ---- TSWFDefineFontInfo ----------------------------------------------------------------------

std::uint8_t TSWFDefineFontInfo::FlagsByte() const {
  return static_cast<std::uint8_t>(Reserved << 6 | (SmallText ? 0x20 : 0) | (ShiftJIS ? 0x10 : 0) | (ANSI ? 0x08 : 0) |
                                   (Italic ? 0x04 : 0) | (Bold ? 0x02 : 0) | (WideCodes ? 0x01 : 0));
}

void TSWFDefineFontInfo::SetFlags(std::uint8_t flags) {
  Reserved = static_cast<std::uint8_t>(flags >> 6);
  SmallText = (flags & 0x20) != 0;
  ShiftJIS = (flags & 0x10) != 0;
  ANSI = (flags & 0x08) != 0;
  Italic = (flags & 0x04) != 0;
  Bold = (flags & 0x02) != 0;
  WideCodes = (flags & 0x01) != 0;
}

void TSWFDefineFontInfo::ReadNameAndFlags(TBitsEngine& be) {
  FontID = be.ReadWord();
  FontName = ReadCountedName(be);
  SetFlags(be.ReadByte());
}

void TSWFDefineFontInfo::WriteNameAndFlags(TBitsEngine& be) const {
  RequireFits(Reserved, 2, "DefineFontInfo reserved flags");
  be.WriteWord(FontID);
  WriteCountedName(be, FontName, "DefineFontInfo name length");
  be.WriteByte(FlagsByte());
}

void TSWFDefineFontInfo::ReadCodes(TBitsEngine& be, unsigned width) {
  CodeTable.clear();
  // The rest of the body is the code table; a last odd byte is left for the walk to see.
  const std::size_t count = be.BytesLeft() / width;
  CodeTable.reserve(count);
  for (std::size_t i = 0; i < count; ++i) CodeTable.push_back(width == 2 ? be.ReadWord() : be.ReadByte());
}

void TSWFDefineFontInfo::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDefineFontInfo>(source, *this);
  FontID = other.FontID;
  SWFVersion = other.SWFVersion;
  FontName = other.FontName;
  ANSI = other.ANSI;
  Bold = other.Bold;
  Italic = other.Italic;
  ShiftJIS = other.ShiftJIS;
  SmallText = other.SmallText;
  WideCodes = other.WideCodes;
  Reserved = other.Reserved;
  CodeTable.insert(CodeTable.end(), other.CodeTable.begin(), other.CodeTable.end());
}

void TSWFDefineFontInfo::ReadData(TBitsEngine& be) {
  ReadNameAndFlags(be);
  ReadCodes(be, WideCodes ? 2 : 1);
}

void TSWFDefineFontInfo::WriteData(TBitsEngine& be) {
  WriteNameAndFlags(be);
  for (const std::uint16_t code : CodeTable) {
    if (WideCodes) {
      be.WriteWord(code);
    } else {
      be.WriteByte(CheckedCast<std::uint8_t>(code, "DefineFontInfo 8-bit code"));
    }
  }
}

void TSWFDefineFontInfo::WriteCommonXML(const IXMLNode& node, bool allFlags) const {
  node.SetAttribute("ID", FontID);
  node.SetAttribute("Name", FontName);
  node.SetAttribute("SmallText", SmallText);
  node.SetAttribute("ShiftJIS", ShiftJIS);
  node.SetAttribute("ANSI", ANSI);
  if (allFlags || Italic) node.SetAttribute("Italic", Italic);
  if (allFlags || Bold) node.SetAttribute("Bold", Bold);
  node.SetAttribute("WideCodes", WideCodes);
  WriteReservedAttr(node, "Reserved", Reserved);
}

void TSWFDefineFontInfo::ReadCommonXML(const IXMLNode& node) {
  FontID = node.AttributeAs<std::uint16_t>("ID");
  FontName = node.Attribute("Name");
  SmallText = ReadAttribute(node, "SmallText", false);
  ShiftJIS = ReadAttribute(node, "ShiftJIS", false);
  ANSI = ReadAttribute(node, "ANSI", true);
  Italic = ReadAttribute(node, "Italic", false);
  Bold = ReadAttribute(node, "Bold", false);
  Reserved = ReadReservedAttr(node, "Reserved", 2);
}

void TSWFDefineFontInfo::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  WriteCommonXML(node, false);
  for (std::size_t i = 0; i < CodeTable.size(); ++i) {
    const IXMLNode glyph = node.AddChild("Glyph");
    glyph.SetAttribute("Num", i);
    glyph.SetAttribute("Code", CodeTable[i]);
  }
}

void TSWFDefineFontInfo::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  ReadCommonXML(node);
  WideCodes = node.AttributeAs<bool>("WideCodes");
  for (const IXMLNode& child : node.ChildNodes())
    if (child.HasAttribute("Code")) CodeTable.push_back(child.AttributeAs<std::uint16_t>("Code"));
}

// ---- TSWFDefineFontInfo2 ---------------------------------------------------------------------

void TSWFDefineFontInfo2::Assign(const TBasedSWFObject& source) {
  TSWFDefineFontInfo::Assign(source);
  LanguageCode = AssignSource<TSWFDefineFontInfo2>(source, *this).LanguageCode;
}

void TSWFDefineFontInfo2::ReadData(TBitsEngine& be) {
  ReadNameAndFlags(be);
  LanguageCode = be.ReadByte();
  ReadCodes(be, 2);
}

void TSWFDefineFontInfo2::WriteData(TBitsEngine& be) {
  WriteNameAndFlags(be);
  be.WriteByte(LanguageCode);
  for (const std::uint16_t code : CodeTable) be.WriteWord(code);
}

void TSWFDefineFontInfo2::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  WriteCommonXML(node, true);
  node.SetAttribute("LanguageCode", LanguageCode);
  for (std::size_t i = 0; i < CodeTable.size(); ++i) {
    const IXMLNode glyph = node.AddChild("Glyph");
    glyph.SetAttribute("Num", i);
    glyph.SetAttribute("Code", CodeTable[i]);
  }
}

void TSWFDefineFontInfo2::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  ReadCommonXML(node);
  WideCodes = ReadAttribute(node, "WideCodes", true);
  LanguageCode = node.AttributeAs<std::uint8_t>("LanguageCode");
  for (const IXMLNode& child : node.ChildNodes()) CodeTable.push_back(child.AttributeAs<std::uint16_t>("Code"));
}

// ---- Zone records ----------------------------------------------------------------------------

TSWFZoneData& TSWFZoneRecord::AddZoneData() { return ZoneData.emplace_back(); }

TSWFZoneData& TSWFZoneRecord::GetZoneData(std::size_t index) {
  if (index >= ZoneData.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return ZoneData[index];
}

TSWFZoneRecord& TSWFZoneTable::AddZoneRecord() { return Records.emplace_back(); }

TSWFZoneRecord& TSWFZoneTable::GetZoneRecord(std::size_t index) {
  if (index >= Records.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return Records[index];
}

// ---- TSWFDefineFontAlignZones ----------------------------------------------------------------

void TSWFDefineFontAlignZones::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDefineFontAlignZones>(source, *this);
  CSMTableHint = other.CSMTableHint;
  FontID = other.FontID;
  Reserved = other.Reserved;
  ZoneTable.Records.insert(ZoneTable.Records.end(), other.ZoneTable.Records.begin(), other.ZoneTable.Records.end());
}

void TSWFDefineFontAlignZones::ReadData(TBitsEngine& be) {
  ZoneTable.Records.clear();
  FontID = be.ReadWord();
  const std::uint8_t hint = be.ReadByte();
  CSMTableHint = static_cast<std::uint8_t>(hint >> 6);
  Reserved = static_cast<std::uint8_t>(hint & 0x3F);
  // Every record takes at least two bytes, so the loop ends with the body.
  while (!be.AtEnd()) {
    TSWFZoneRecord& record = ZoneTable.AddZoneRecord();
    record.NumZoneData = be.ReadByte();
    record.ZoneData.reserve(record.NumZoneData);
    for (unsigned i = 0; i < record.NumZoneData; ++i) {
      TSWFZoneData& data = record.AddZoneData();
      data.Align = be.ReadWord();
      data.Range = be.ReadWord();
    }
    const std::uint8_t mask = be.ReadByte();
    record.MaskX = (mask & 0x01) != 0;
    record.MaskY = (mask & 0x02) != 0;
    record.Reserved = static_cast<std::uint8_t>(mask >> 2);
  }
}

void TSWFDefineFontAlignZones::WriteData(TBitsEngine& be) {
  RequireFits(CSMTableHint, 2, "DefineFontAlignZones CSMTableHint");
  RequireFits(Reserved, 6, "DefineFontAlignZones reserved bits");
  be.WriteWord(FontID);
  be.WriteByte(static_cast<std::uint8_t>(CSMTableHint << 6 | Reserved));
  for (TSWFZoneRecord& record : ZoneTable.Records) {
    RequireFits(record.Reserved, 6, "Zone record reserved bits");
    record.NumZoneData = CheckedCast<std::uint8_t>(record.ZoneData.size(), "Zone record NumZoneData");
    be.WriteByte(record.NumZoneData);
    for (const TSWFZoneData& data : record.ZoneData) {
      be.WriteWord(data.Align);
      be.WriteWord(data.Range);
    }
    be.WriteByte(
        static_cast<std::uint8_t>(record.Reserved << 2 | (record.MaskY ? 0x02 : 0) | (record.MaskX ? 0x01 : 0)));
  }
}

void TSWFDefineFontAlignZones::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  node.SetAttribute("ID", FontID);
  node.SetAttribute("CSMTableHint", CSMTableHint);
  WriteReservedAttr(node, "Reserved", Reserved);
  for (const TSWFZoneRecord& record : ZoneTable.Records) {
    const IXMLNode child = node.AddChild("ZoneRecord");
    child.SetAttribute("MaskX", record.MaskX);
    child.SetAttribute("MaskY", record.MaskY);
    WriteReservedAttr(child, "Reserved", record.Reserved);
    for (std::size_t n = 1; n <= record.ZoneData.size(); ++n) {
      child.SetAttribute("Align" + std::to_string(n), record.ZoneData[n - 1].Align);
      child.SetAttribute("Range" + std::to_string(n), record.ZoneData[n - 1].Range);
    }
  }
}

void TSWFDefineFontAlignZones::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  FontID = node.AttributeAs<std::uint16_t>("ID");
  CSMTableHint = ReadBitsAttr(node, "CSMTableHint", 2);
  Reserved = ReadReservedAttr(node, "Reserved", 6);
  for (const IXMLNode& child : node.ChildNodes()) {
    TSWFZoneRecord& record = ZoneTable.AddZoneRecord();
    record.MaskX = child.AttributeAs<bool>("MaskX");
    record.MaskY = child.AttributeAs<bool>("MaskY");
    record.Reserved = ReadReservedAttr(child, "Reserved", 6);
    for (std::size_t n = 1; child.HasAttribute("Align" + std::to_string(n)); ++n) {
      TSWFZoneData& data = record.AddZoneData();
      data.Align = child.AttributeAs<std::uint16_t>("Align" + std::to_string(n));
      data.Range = child.AttributeAs<std::uint16_t>("Range" + std::to_string(n));
    }
    record.NumZoneData = static_cast<std::uint8_t>(record.ZoneData.size());
  }
}

// ---- TSWFCSMTextSettings ---------------------------------------------------------------------

void TSWFCSMTextSettings::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFCSMTextSettings>(source, *this);
  GridFit = other.GridFit;
  Sharpness = other.Sharpness;
  TextID = other.TextID;
  Thickness = other.Thickness;
  UseFlashType = other.UseFlashType;
  FlagsReserved = other.FlagsReserved;
  Reserved = other.Reserved;
}

void TSWFCSMTextSettings::ReadData(TBitsEngine& be) {
  TextID = be.ReadWord();
  const std::uint8_t flags = be.ReadByte();
  UseFlashType = static_cast<std::uint8_t>(flags >> 6);
  GridFit = static_cast<std::uint8_t>(flags >> 3 & 0x07);
  FlagsReserved = static_cast<std::uint8_t>(flags & 0x07);
  Thickness = be.ReadSingle();
  Sharpness = be.ReadSingle();
  Reserved = be.ReadByte();
}

void TSWFCSMTextSettings::WriteData(TBitsEngine& be) {
  RequireFits(UseFlashType, 2, "CSMTextSettings UseFlashType");
  RequireFits(GridFit, 3, "CSMTextSettings GridFit");
  RequireFits(FlagsReserved, 3, "CSMTextSettings reserved bits");
  be.WriteWord(TextID);
  be.WriteByte(static_cast<std::uint8_t>(UseFlashType << 6 | GridFit << 3 | FlagsReserved));
  be.WriteSingle(Thickness);
  be.WriteSingle(Sharpness);
  be.WriteByte(Reserved);
}

void TSWFCSMTextSettings::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  node.SetAttribute("ID", TextID);
  node.SetAttribute("UseFlashType", UseFlashType);
  node.SetAttribute("GridFit", GridFit);
  node.SetAttribute("Thickness", Thickness);
  node.SetAttribute("Sharpness", Sharpness);
  WriteReservedAttr(node, "FlagsReserved", FlagsReserved);
  WriteReservedAttr(node, "Reserved", Reserved);
}

void TSWFCSMTextSettings::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  TextID = node.AttributeAs<std::uint16_t>("ID");
  UseFlashType = ReadBitsAttr(node, "UseFlashType", 2);
  GridFit = ReadBitsAttr(node, "GridFit", 3);
  Thickness = node.AttributeAs<float>("Thickness");
  Sharpness = node.AttributeAs<float>("Sharpness");
  FlagsReserved = ReadReservedAttr(node, "FlagsReserved", 3);
  Reserved = ReadAttribute(node, "Reserved", std::uint8_t{0});
}

// ---- TSWFDefineFontName ----------------------------------------------------------------------

void TSWFDefineFontName::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDefineFontName>(source, *this);
  FontID = other.FontID;
  FontName = other.FontName;
  Copyright = other.Copyright;
}

void TSWFDefineFontName::ReadData(TBitsEngine& be) {
  FontID = be.ReadWord();
  FontName = be.ReadString();
  Copyright = be.ReadString();
}

void TSWFDefineFontName::WriteData(TBitsEngine& be) {
  be.WriteWord(FontID);
  be.WriteString(FontName);
  be.WriteString(Copyright);
}

void TSWFDefineFontName::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  node.SetAttribute("FontID", FontID);
  node.SetAttribute("Font", FontName);
  node.SetAttribute("Copyright", Copyright);
}

void TSWFDefineFontName::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  FontID = node.AttributeAs<std::uint16_t>("FontID");
  FontName = node.Attribute("Font");
  Copyright = node.Attribute("Copyright");
}

}  // namespace swf
