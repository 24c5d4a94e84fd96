/*
 * Reads and writes the static text tags (DefineText, DefineText2) and the edit-text tag
 * DefineEditText, both as file bytes and as XML, and lists their classes for the tag registry. A
 * DefineText holds text records, each with optional font, colour, offsets and height plus glyph
 * entries packed as bit fields whose widths the tag states once in GlyphBits and AdvanceBits.
 * Reading takes those widths as given. Writing takes them from WrittenBitCounts, and a record's
 * padding is written back only while its pad width still matches. The tag's HasAlpha decides
 * whether record colours are RGB or RGBA; StoreComputedFields pushes it into the records, and
 * WithRecordForm lets the const writers use it without changing them. DefineEditText is a flat set
 * of flags whose presence bits decide which fields follow, in the same order for reading and
 * writing.
 */
#include "swf/SWFTagFactory.h"
#include "swf/tags/Texts.h"

#include "swf/RecordChecks.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <string>

namespace swf {

namespace {

// One row per tag code of this family; TextClasses hands them to the family list that the
// registration table reads.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineText>(tagDefineText, "DefineText"),
    TagClass<TSWFDefineText2>(tagDefineText2, "DefineText2"),
    TagClass<TSWFDefineEditText>(tagDefineEditText, "DefineEditText"),
};

// The most bits a glyph index or advance can take: the width of a bit-field read.
constexpr unsigned MaxGlyphFieldBits = 32;
// A text record holds its glyph count in one byte.
constexpr std::size_t MaxRecordGlyphs = 255;

// The words of DefineEditText's Align values 0..3.
constexpr std::array<std::string_view, 4> AlignWords = {"Left", "Right", "Center", "Justify"};

// The SI16 of a file, sign-extended.
std::int16_t SignedWord(std::uint16_t value) { return static_cast<std::int16_t>(value); }

// An attribute of a signed 16-bit field: -32768..65535, the values above 32767 taken as the
// negative ones of the same 16 bits (documents written while the field was read unsigned).
std::int16_t ReadSigned16Attr(const IXMLNode& node, std::string_view name) {
  // The value is taken as 32-bit so that the range test below can see both negative values and
  // values above 32767.
  const auto value = node.AttributeAs<std::int32_t>(name);
  if (value < -32768 || value > 0xFFFF)
    throw platform::EConvertError("\"" + std::string(name) + "\" " + std::to_string(value) +
                                  " is outside -32768..65535");
  // Worked values: 65535 is 0xFFFF and becomes -1; 40000 becomes -25536; -5 stays -5.
  return SignedWord(static_cast<std::uint16_t>(value));
}

// The bits that pad the last byte of `count` glyph entries.
unsigned EntryPaddingBits(std::size_t count, unsigned glyphBits, unsigned advanceBits) {
  // (8 - bits % 8) % 8, with the product taken before the remainder. Example: 3 entries of 5 index
  // bits and 7 advance bits give 36 bits; 36 % 8 = 4, so 4 bits pad the last byte. 24 bits give (8
  // - 0) % 8 = 0.
  return static_cast<unsigned>((8 - count * (glyphBits + advanceBits) % 8) % 8);
}

// The write-side guard: widths above 32 cannot go through the bit writer, so both writers raise
// ERangeError before writing any byte.
void CheckGlyphBits(unsigned glyphBits, unsigned advanceBits, const char* tagName) {
  if (glyphBits > MaxGlyphFieldBits || advanceBits > MaxGlyphFieldBits)
    throw platform::ERangeError(std::string(tagName) + ": glyph bits " + std::to_string(glyphBits) +
                                " and advance bits " + std::to_string(advanceBits) + ", at most 32 each");
}

// The bit counts one glyph entry needs.
unsigned IndexBits(const TSWFGlyphEntry& entry) { return GetBitsCount(entry.GlyphIndex); }
// These per-entry counts feed the maxima in ComputeBitCounts and TSWFTextRecord::ReadFromXML, so
// the least widths of a tag are the largest counts over all its entries.
unsigned AdvanceBitsOf(const TSWFGlyphEntry& entry) { return GetSignedBitsCount(entry.GlyphAdvance, 1); }

// A bit count given in XML: 0..32.
// A kept count of the text records, or `least` when the element has none.
std::uint8_t ReadBitCountAttr(const IXMLNode& node, TKept row, unsigned least) {
  // When the attribute is absent the least count the entries need is used. A given count is only
  // checked against 32 and is kept even when it is below `least`; WrittenBitCounts decides later
  // whether it can be written.
  const std::optional<std::uint8_t> value = ReadKeptAttrIfAny<std::uint8_t>(node, row);
  if (!value) return static_cast<std::uint8_t>(least);
  if (*value > MaxGlyphFieldBits)
    throw platform::EConvertError("DefineText \"" + KeptAttrName(row) + "\" " + std::to_string(*value) +
                                  ": at most 32");
  return *value;
}

// Writes an attribute only for a true flag. The readers take such attributes with a default of
// false, so leaving out the false ones loses nothing.
void SetTrue(const IXMLNode& node, std::string_view name, bool flag) {
  if (flag) node.SetAttribute(name, true);
}

}  // namespace

// Used only through the family list in TagFamilies.cpp.
std::span<const TTagClassRow> TextClasses() { return Rows; }

// ---- TSWFTextRecord --------------------------------------------------------------------------

void TSWFTextRecord::SetFontID(std::uint16_t value) {
  FontID = value;
  // FontID and Height share the one HasFont flag, so setting either turns the flag on. The other
  // value is then written as it stands.
  HasFont = true;
}

void TSWFTextRecord::SetHeight(std::uint16_t value) {
  Height = value;
  HasFont = true;
}

void TSWFTextRecord::SetXOffset(std::int32_t value) {
  XOffset = value;
  // Setting an offset turns its flag on; no setter here turns a flag off.
  HasXOffset = true;
}

void TSWFTextRecord::SetYOffset(std::int32_t value) {
  YOffset = value;
  HasYOffset = true;
}

TSWFRGBA& TSWFTextRecord::GetColor() {
  // Asking for the colour flags the record as coloured, and the first call creates a default
  // colour (TSWFRGBA(false)). Even a read-only use therefore makes the record write a colour.
  HasColor = true;
  if (!Color) Color = std::make_unique<TSWFRGBA>(false);
  return *Color;
}

TSWFGlyphEntry& TSWFTextRecord::GetGlyphEntry(std::size_t index) {
  // The glyph entries are stored by value, so the reference is valid only until the list grows.
  if (index >= GlyphEntries.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return GlyphEntries[index];
}

void TSWFTextRecord::Assign(const TSWFTextRecord& source) {
  // The field struct is copied first; the font, colour and offset values are then copied only
  // under the source's flags.
  TSWFTextRecordFields::operator=(source);
  if (source.HasFont) {
    FontID = source.FontID;
    Height = source.Height;
  }
  if (source.HasColor) {
    if (source.Color) {
      GetColor().Assign(*source.Color);
    } else {
      // A source flagged as coloured but without a colour object still gets a default colour here,
      // so HasColor and the object agree.
      GetColor();
    }
  }
  if (source.HasXOffset) XOffset = source.XOffset;
  if (source.HasYOffset) YOffset = source.YOffset;
  // Entries are appended, so assigning into a record that already holds entries keeps them in
  // front.
  GlyphEntries.insert(GlyphEntries.end(), source.GlyphEntries.begin(), source.GlyphEntries.end());
}

// The caller has already read the flags byte (the DefineText loop stops on 0) and set HasAlpha,
// which decides between a 3-byte and a 4-byte colour.
void TSWFTextRecord::ReadFromStream(TBitsEngine& be, std::uint8_t flags, unsigned glyphBits, unsigned advanceBits) {
  // The type bit is 1 in every record.
  if ((flags & 0x80) == 0)
    throw platform::EConvertError("Text record flags " + HexNumber(flags) + ": the record type must be 1");
  // Bits 6..4 are kept so they can be written back. Example: flags 0x9B give Reserved 1, a font,
  // no colour, and both Y and X offsets.
  Reserved = static_cast<std::uint8_t>(flags >> 4 & 0x07);
  HasFont = (flags & 0x08) != 0;
  HasColor = (flags & 0x04) != 0;
  HasYOffset = (flags & 0x02) != 0;
  HasXOffset = (flags & 0x01) != 0;
  // File order is FontID, colour, X, Y and then Height. Height comes last even though it shares
  // HasFont with FontID.
  if (HasFont) FontID = be.ReadWord();
  if (HasColor) {
    if (HasAlpha) {
      GetColor().SetRGBA(be.ReadRGBA());
    } else {
      GetColor().SetRec(be.ReadRGB());
    }
  }
  if (HasXOffset) XOffset = SignedWord(be.ReadWord());
  if (HasYOffset) YOffset = SignedWord(be.ReadWord());
  if (HasFont) Height = be.ReadWord();
  // The glyph count is one byte, 0..255. Entries are appended after any the record already holds.
  const std::uint8_t count = be.ReadByte();
  GlyphEntries.reserve(GlyphEntries.size() + count);
  for (unsigned i = 0; i < count; ++i) {
    // With GlyphBits above 16 an index can exceed the 16-bit field. For example, 0x10000 read in
    // 20 bits raises EConvertError.
    const std::uint32_t index = be.GetBits(glyphBits);
    if (index > 0xFFFF)
      throw platform::EConvertError("Text record glyph " + std::to_string(i) + ": index " + std::to_string(index) +
                                    " does not fit 16 bits");
    TSWFGlyphEntry entry;
    entry.GlyphIndex = static_cast<std::uint16_t>(index);
    entry.GlyphAdvance = be.GetSBits(advanceBits);
    GlyphEntries.push_back(entry);
  }
  // PaddingBits records how wide the pad was under the read widths, and Padding keeps its bits.
  // Nonzero padding can then be written back byte for byte.
  PaddingBits = static_cast<std::uint8_t>(EntryPaddingBits(count, glyphBits, advanceBits));
  Padding = be.PendingBits();
  // Moves to the next byte boundary, where the next record's flags byte starts.
  be.FlushBits(false);
}

// The pad width the current entries would have under the given widths; the writers compare it with
// PaddingBits.
unsigned TSWFTextRecord::FreeBits(unsigned glyphBits, unsigned advanceBits) const {
  return EntryPaddingBits(GlyphEntries.size(), glyphBits, advanceBits);
}

void TSWFTextRecord::WriteToStream(TBitsEngine& be, unsigned glyphBits, unsigned advanceBits) const {
  // The count goes into one byte, so a 256th entry cannot be written.
  if (GlyphEntries.size() > MaxRecordGlyphs)
    throw platform::ERangeError("Text record of " + std::to_string(GlyphEntries.size()) +
                                " glyphs: a record holds at most 255");
  CheckGlyphBits(glyphBits, advanceBits, "Text record");
  // Reserved occupies bits 6..4 of the flags byte, so only 0..7 can be encoded.
  if (Reserved > 7) RaiseFieldRange("Text record reserved bits", Reserved, 3);
  // Bit 7 is always set because ReadFromStream refuses records without it.
  be.WriteByte(static_cast<std::uint8_t>(0x80 | Reserved << 4 | (HasFont ? 0x08 : 0) | (HasColor ? 0x04 : 0) |
                                         (HasYOffset ? 0x02 : 0) | (HasXOffset ? 0x01 : 0)));
  if (HasFont) be.WriteWord(FontID);
  if (HasColor) {
    const TSWFRGBA black(false);
    // A record flagged as coloured but without a colour object writes the default colour.
    const TSWFRGBA& color = Color ? *Color : black;
    if (HasAlpha) {
      be.WriteRGBA(color.GetRGBA());
    } else {
      be.WriteRGB(color.GetRec());
    }
  }
  // Offsets are held as 32-bit values and must pass the 16-bit check before they go into their
  // SI16 field.
  if (HasXOffset) be.WriteWord(CheckedWord16(XOffset, "Text record XOffset"));
  if (HasYOffset) be.WriteWord(CheckedWord16(YOffset, "Text record YOffset"));
  // Written in the same place ReadFromStream reads it, after both offsets.
  if (HasFont) be.WriteWord(Height);
  be.WriteByte(static_cast<std::uint8_t>(GlyphEntries.size()));
  for (const TSWFGlyphEntry& entry : GlyphEntries) {
    be.WriteBits(entry.GlyphIndex, glyphBits);
    be.WriteSBits(entry.GlyphAdvance, advanceBits);
  }
  // Old padding is only put back while the pad width is unchanged. Example: a record read with 3
  // entries at 5+7 bits had 4 pad bits. Written at 6+7 bits it needs 39 bits and 1 pad bit, so it
  // is padded with zeros.
  be.PadBits(PaddingBits == FreeBits(glyphBits, advanceBits) ? Padding : 0);
}

void TSWFTextRecord::WriteToXML(const IXMLNode& node) const {
  // Only flagged fields become attributes; the readers set the flags back from the attributes'
  // presence.
  if (HasFont) node.SetAttribute("FontID", FontID);
  if (HasColor) {
    const TSWFRGBA black(false);
    const TSWFRGBA& color = Color ? *Color : black;
    if (HasAlpha) {
      WriteRGBAAttr(node, color.GetRGBA(), ColorNotationHash, "Color");
    } else {
      WriteRGBAttr(node, ColorNotationHash, "Color", color.GetRec());
    }
  }
  if (HasXOffset) node.SetAttribute("X", XOffset);
  if (HasYOffset) node.SetAttribute("Y", YOffset);
  if (HasFont) node.SetAttribute("Height", Height);
  WriteKeptAttr(node, TKept::TextRecordReserved, Reserved, 0);
  for (const TSWFGlyphEntry& entry : GlyphEntries) {
    // One "Glyph" child per entry, in list order, with no bit widths; the widths belong to the
    // tag.
    const IXMLNode glyph = node.AddChild("Glyph");
    glyph.SetAttribute("Index", entry.GlyphIndex);
    glyph.SetAttribute("Advance", entry.GlyphAdvance);
  }
}

// glyphBits and advanceBits are in-out: they are maxima shared by all records of one tag, and each
// entry can only raise them. HasAlpha must be set first, since it decides how "Color" is parsed.
void TSWFTextRecord::ReadFromXML(const IXMLNode& node, unsigned& glyphBits, unsigned& advanceBits) {
  if (node.HasAttribute("FontID")) SetFontID(node.AttributeAs<std::uint16_t>("FontID"));
  if (node.HasAttribute("Color")) {
    if (HasAlpha) {
      GetColor().SetRGBA(ReadRGBAAttr(node, "Color"));
    } else {
      GetColor().SetRec(ReadRGBAttr(node, "Color"));
    }
  }
  if (node.HasAttribute("X")) SetXOffset(ReadSigned16Attr(node, "X"));
  if (node.HasAttribute("Y")) SetYOffset(ReadSigned16Attr(node, "Y"));
  if (node.HasAttribute("Height")) SetHeight(node.AttributeAs<std::uint16_t>("Height"));
  Reserved = ReadKeptAttr(node, TKept::TextRecordReserved);
  if (Reserved > 7)
    throw platform::EConvertError("Text record \"Reserved\" " + std::to_string(Reserved) + " does not fit 3 bits");
  // Every child element is taken as a glyph entry; its name is not checked.
  for (const IXMLNode& child : node.ChildNodes()) {
    TSWFGlyphEntry entry;
    entry.GlyphIndex = child.AttributeAs<std::uint16_t>("Index");
    // The advance is read as 32-bit. The case that needs 33 bits is caught by CheckGlyphBits in
    // the tag reader.
    entry.GlyphAdvance = child.AttributeAs<std::int32_t>("Advance");
    glyphBits = std::max(glyphBits, IndexBits(entry));
    advanceBits = std::max(advanceBits, AdvanceBitsOf(entry));
    GlyphEntries.push_back(entry);
  }
}

// ---- TSWFDefineText --------------------------------------------------------------------------

TSWFTextRecord& TSWFDefineText::GetTextRecord(std::size_t index) const {
  // Records are owned by the tag; the reference is valid while the record stays in the list.
  if (index >= TextRecords.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *TextRecords[index];
}

// Both counts stay 0 when no record has an entry.
void TSWFDefineText::ComputeBitCounts(std::uint8_t& glyphBits, std::uint8_t& advanceBits) const {
  unsigned g = 0;
  unsigned a = 0;
  for (const auto& record : TextRecords) {
    for (const TSWFGlyphEntry& entry : record->GlyphEntries) {
      g = std::max(g, IndexBits(entry));
      a = std::max(a, AdvanceBitsOf(entry));
    }
  }
  glyphBits = static_cast<std::uint8_t>(g);
  advanceBits = static_cast<std::uint8_t>(a);
}

std::pair<unsigned, unsigned> TSWFDefineText::WrittenBitCounts() const {
  std::uint8_t leastGlyphBits = 0;
  std::uint8_t leastAdvanceBits = 0;
  ComputeBitCounts(leastGlyphBits, leastAdvanceBits);
  // A kept advance count holds what two's complement needs (-1 in 1 bit), the writer's own
  // count gives every nonzero advance a sign bit above its magnitude.
  unsigned advancesNeed = 0;
  for (const auto& record : TextRecords)
    for (const TSWFGlyphEntry& entry : record->GlyphEntries)
      advancesNeed = std::max(advancesNeed, LeastSignedBits(std::span(&entry.GlyphAdvance, 1)));
  return {KeptBits(GlyphBits, leastGlyphBits), KeptBits(AdvanceBits, advancesNeed, leastAdvanceBits)};
}

void TSWFDefineText::AssignFrom(const TBasedSWFObject& source) {
  // Records are appended to those already held; the list is not cleared.
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineText>(source, *this);
  TSWFDefineTextFields::operator=(other);
  TextBounds.Assign(other.TextBounds);
  TextMatrix.Assign(other.TextMatrix);
  for (const auto& record : other.TextRecords) {
    auto copy = std::make_unique<TSWFTextRecord>();
    copy->Assign(*record);
    TextRecords.push_back(std::move(copy));
  }
}

void TSWFDefineText::ReadData(TBitsEngine& be) {
  // Cleared here, so reading the tag again replaces its records.
  TextRecords.clear();
  CharacterID = be.ReadWord();
  TextBounds.ReadFrom(be);
  TextMatrix.ReadFrom(be);
  GlyphBits = be.ReadByte();
  AdvanceBits = be.ReadByte();
  // Widths above 32 are refused before any record is read, since the bit reader takes at most 32
  // bits at a time.
  if (GlyphBits > MaxGlyphFieldBits || AdvanceBits > MaxGlyphFieldBits)
    throw platform::EConvertError("DefineText " + std::to_string(CharacterID) + ": glyph bits " +
                                  std::to_string(GlyphBits) + " and advance bits " + std::to_string(AdvanceBits) +
                                  ", at most 32 each");
  // Every record takes at least two bytes and the body is bounded, so the loop ends.
  for (std::uint8_t flags = be.ReadByte(); flags != 0; flags = be.ReadByte()) {
    auto record = std::make_unique<TSWFTextRecord>();
    // HasAlpha is set before reading because the colour size depends on it.
    record->HasAlpha = HasAlpha;
    record->ReadFromStream(be, flags, GlyphBits, AdvanceBits);
    TextRecords.push_back(std::move(record));
  }
}

namespace {

// write(record) for the record in the tag's colour form: the record itself when it holds that
// form, else a copy that does, so the writers leave the record as it is (the tag's store step
// stores the form).
template <typename Write>
void WithRecordForm(const TSWFTextRecord& record, bool hasAlpha, Write write) {
  // A record already in the tag's form is written directly, without a copy.
  if (record.HasAlpha == hasAlpha) {
    write(record);
    return;
  }
  TSWFTextRecord copy;
  copy.Assign(record);
  copy.HasAlpha = hasAlpha;
  // A copy with the tag's form is written instead, so the const writers leave the stored record
  // unchanged.
  write(static_cast<const TSWFTextRecord&>(copy));
}

}  // namespace

void TSWFDefineText::StoreComputedFields() {
  // After this step every record has the tag's form, so WithRecordForm no longer needs copies.
  for (const auto& record : TextRecords) record->HasAlpha = HasAlpha;
}

void TSWFDefineText::WriteData(TBitsEngine& be) const {
  // Plain names rather than a structured binding: the lambda below takes them, which clang
  // before 16 refuses for bindings.
  const std::pair<unsigned, unsigned> counts = WrittenBitCounts();
  const unsigned glyphBits = counts.first;
  const unsigned advanceBits = counts.second;
  // The check runs before the first byte, so a width above 32 leaves nothing half written.
  CheckGlyphBits(glyphBits, advanceBits, "DefineText");
  be.WriteWord(CharacterID);
  TextBounds.WriteTo(be);
  TextMatrix.WriteTo(be);
  be.WriteByte(static_cast<std::uint8_t>(glyphBits));
  be.WriteByte(static_cast<std::uint8_t>(advanceBits));
  // Every record is written with the same widths that go into the two count bytes above.
  for (const auto& record : TextRecords)
    WithRecordForm(*record, HasAlpha,
                   [&](const TSWFTextRecord& form) { form.WriteToStream(be, glyphBits, advanceBits); });
  // The zero flags byte ends the records; ReadData's loop stops on it.
  be.WriteByte(0);
}

void TSWFDefineText::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", CharacterID);
  WriteRectAttrs(node, TextBounds);
  std::uint8_t leastGlyphBits = 0;
  std::uint8_t leastAdvanceBits = 0;
  ComputeBitCounts(leastGlyphBits, leastAdvanceBits);
  const auto [glyphBits, advanceBits] = WrittenBitCounts();
  // The least counts are passed as the defaults, matching ReadBitCountAttr, which falls back to
  // them when the attribute is absent.
  WriteKeptAttr(node, TKept::TextGlyphBits, glyphBits, leastGlyphBits);
  WriteKeptAttr(node, TKept::TextAdvanceBits, advanceBits, leastAdvanceBits);
  WriteMatrixNode(node, TextMatrix, "Matrix");
  for (const auto& record : TextRecords) {
    const IXMLNode child = node.AddChild("TextRecord");
    WithRecordForm(*record, HasAlpha, [&](const TSWFTextRecord& form) { form.WriteToXML(child); });
    const unsigned free = record->FreeBits(glyphBits, advanceBits);
    // Padding is written only when the pad width still matches and the value fits it. Example:
    // with 4 free bits, 0x0F fits and 0x10 does not. With 0 free bits only 0 fits.
    const bool fits = record->PaddingBits == free && record->Padding < 1u << free;
    WriteKeptAttr(child, TKept::TextRecordPadding, fits ? record->Padding : std::uint8_t{0}, 0);
  }
}

// Records are appended; children not named "TextRecord" (in any ASCII case) are skipped.
void TSWFDefineText::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  CharacterID = node.AttributeAs<std::uint16_t>("ID");
  ReadRectAttrs(node, TextBounds);
  ReadMatrixNode(node, TextMatrix, "Matrix");
  // The least counts the entries need, raised by every record.
  unsigned glyphBits = 0;
  unsigned advanceBits = 0;
  // Paddings are gathered in record order and applied only after the written widths are known.
  std::vector<std::uint8_t> paddings;
  for (const IXMLNode& child : node.ChildNodes()) {
    if (!platform::SameTextIgnoringAsciiCase(child.NodeName(), "TextRecord")) continue;
    auto record = std::make_unique<TSWFTextRecord>();
    record->HasAlpha = HasAlpha;
    record->ReadFromXML(child, glyphBits, advanceBits);
    TextRecords.push_back(std::move(record));
    paddings.push_back(ReadKeptAttr(child, TKept::TextRecordPadding));
  }
  // An advance of the smallest 32-bit value would need 33 bits.
  CheckGlyphBits(glyphBits, advanceBits, "DefineText");
  // A count given is the one the file had; the writer takes it while the entries fit it.
  GlyphBits =
      ReadBitCountAttr(node, TKept::TextGlyphBits, glyphBits);
  // The counts come after all records, because the least widths depend on every entry.
  AdvanceBits =
      ReadBitCountAttr(node, TKept::TextAdvanceBits, advanceBits);
  // A record's padding is that of its entries in the counts they are written in.
  const auto [writtenGlyphBits, writtenAdvanceBits] = WrittenBitCounts();
  // PaddingBits is set from the widths the writer will use, so WriteToStream finds a match and
  // writes the given padding.
  for (std::size_t i = 0; i < TextRecords.size(); ++i) {
    TSWFTextRecord& record = *TextRecords[i];
    record.Padding = paddings[i];
    record.PaddingBits = static_cast<std::uint8_t>(record.FreeBits(writtenGlyphBits, writtenAdvanceBits));
  }
}

// ---- TSWFDefineEditText ----------------------------------------------------------------------

TSWFRGBA& TSWFDefineEditText::GetTextColor() {
  // Same pattern as the record colour: asking for it flags it and creates a default on first use.
  HasTextColor = true;
  if (!TextColor) TextColor = std::make_unique<TSWFRGBA>(false);
  return *TextColor;
}

// A font class, flagged or only named, needs version 9. AutoSize needs 6; otherwise 4.
std::uint8_t TSWFDefineEditText::MinVersion() const {
  if (HasFontClass || !FontClass.empty()) return 9;
  return AutoSize ? 6 : 4;
}

void TSWFDefineEditText::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineEditText>(source, *this);
  TSWFDefineEditTextFields::operator=(other);
  Bounds.Assign(other.Bounds);
  if (other.HasFont) FontID = other.FontID;
  // The height is copied under either font flag, the same rule the reader and writer follow.
  if (other.HasFont || other.HasFontClass) FontHeight = other.FontHeight;
  if (other.HasFontClass || !other.FontClass.empty()) FontClass = other.FontClass;
  if (other.HasTextColor) {
    if (other.TextColor) {
      GetTextColor().Assign(*other.TextColor);
    } else {
      GetTextColor();
    }
  }
  if (other.HasMaxLength) MaxLength = other.MaxLength;
  if (other.HasLayout) {
    Align = other.Align;
    LeftMargin = other.LeftMargin;
    RightMargin = other.RightMargin;
    Indent = other.Indent;
    Leading = other.Leading;
  }
  if (other.HasText) InitialText = other.InitialText;
}

void TSWFDefineEditText::ReadData(TBitsEngine& be) {
  CharacterID = be.ReadWord();
  Bounds.ReadFrom(be);
  // First flags byte, high bit first: HasText, WordWrap, Multiline, Password, ReadOnly,
  // HasTextColor, HasMaxLength, HasFont.
  const std::uint8_t first = be.ReadByte();
  HasText = (first & 0x80) != 0;
  WordWrap = (first & 0x40) != 0;
  Multiline = (first & 0x20) != 0;
  Password = (first & 0x10) != 0;
  ReadOnly = (first & 0x08) != 0;
  HasTextColor = (first & 0x04) != 0;
  HasMaxLength = (first & 0x02) != 0;
  HasFont = (first & 0x01) != 0;
  const std::uint8_t second = be.ReadByte();
  // Files of versions before 9 have 0 in the font-class bit, so it is taken whatever the version.
  HasFontClass = (second & 0x80) != 0;
  AutoSize = (second & 0x40) != 0;
  HasLayout = (second & 0x20) != 0;
  NoSelect = (second & 0x10) != 0;
  Border = (second & 0x08) != 0;
  WasStatic = (second & 0x04) != 0;
  HTML = (second & 0x02) != 0;
  UseOutlines = (second & 0x01) != 0;
  if (HasFont) FontID = be.ReadWord();
  // Field order is FontID, the class name, and then the height they share.
  if (HasFontClass) FontClass = be.ReadString();
  // The height follows a font class as well as a font ID.
  if (HasFont || HasFontClass) FontHeight = be.ReadWord();
  // The edit-text colour is always RGBA, whatever the tag's version.
  if (HasTextColor) GetTextColor().SetRGBA(be.ReadRGBA());
  if (HasMaxLength) MaxLength = be.ReadWord();
  if (HasLayout) {
    Align = be.ReadByte();
    LeftMargin = be.ReadWord();
    RightMargin = be.ReadWord();
    Indent = be.ReadWord();
    // Leading is signed and the margins and indent are not.
    Leading = SignedWord(be.ReadWord());
  }
  // The variable name is always present; the initial text follows only under HasText.
  VariableName = be.ReadString();
  if (HasText) InitialText = be.ReadString();
}

// Applies the rule that WriteData works out for itself: a non-empty class name counts as a font
// class.
void TSWFDefineEditText::StoreComputedFields() { HasFontClass = HasFontClass || !FontClass.empty(); }

void TSWFDefineEditText::WriteData(TBitsEngine& be) const {
  // Computed locally because WriteData is const and cannot call the store step.
  const bool hasFontClass = HasFontClass || !FontClass.empty();
  be.WriteWord(CharacterID);
  Bounds.WriteTo(be);
  be.WriteByte(static_cast<std::uint8_t>((HasText ? 0x80 : 0) | (WordWrap ? 0x40 : 0) | (Multiline ? 0x20 : 0) |
                                         (Password ? 0x10 : 0) | (ReadOnly ? 0x08 : 0) | (HasTextColor ? 0x04 : 0) |
                                         (HasMaxLength ? 0x02 : 0) | (HasFont ? 0x01 : 0)));
  be.WriteByte(static_cast<std::uint8_t>((hasFontClass ? 0x80 : 0) | (AutoSize ? 0x40 : 0) | (HasLayout ? 0x20 : 0) |
                                         (NoSelect ? 0x10 : 0) | (Border ? 0x08 : 0) | (WasStatic ? 0x04 : 0) |
                                         (HTML ? 0x02 : 0) | (UseOutlines ? 0x01 : 0)));
  if (HasFont) be.WriteWord(FontID);
  if (hasFontClass) WriteZeroTerminatedString(be, FontClass, "DefineEditText ClassName");
  if (HasFont || hasFontClass) be.WriteWord(FontHeight);
  // A flagged colour without an object is written as the default colour.
  if (HasTextColor) be.WriteRGBA(TextColor ? TextColor->GetRGBA() : TSWFRGBA(false).GetRGBA());
  if (HasMaxLength) be.WriteWord(MaxLength);
  if (HasLayout) {
    be.WriteByte(Align);
    be.WriteWord(LeftMargin);
    be.WriteWord(RightMargin);
    be.WriteWord(Indent);
    be.WriteWord(Leading);
  }
  WriteZeroTerminatedString(be, VariableName, "DefineEditText Variable");
  if (HasText)
    WriteZeroTerminatedString(be, WideInitialText.empty() ? InitialText : WideInitialText, "DefineEditText Value");
}

void TSWFDefineEditText::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", CharacterID);
  WriteRectAttrs(node, Bounds);
  // AutoSize and UseOutlines are always written, because ReadFromXML reads them without a default.
  // The other flags appear only when true.
  node.SetAttribute("AutoSize", AutoSize);
  if (HasFontClass || !FontClass.empty()) node.SetAttribute("ClassName", FontClass);
  SetTrue(node, "WordWrap", WordWrap);
  SetTrue(node, "Multiline", Multiline);
  SetTrue(node, "Password", Password);
  SetTrue(node, "ReadOnly", ReadOnly);
  SetTrue(node, "NoSelect", NoSelect);
  SetTrue(node, "Border", Border);
  SetTrue(node, "HTML", HTML);
  node.SetAttribute("UseOutlines", UseOutlines);
  SetTrue(node, "WasStatic", WasStatic);
  if (HasFont) node.SetAttribute("FontID", FontID);
  // The height is written whenever a font ID or a font class will be, mirroring the binary layout.
  if (HasFont || HasFontClass || !FontClass.empty()) node.SetAttribute("Height", FontHeight);
  if (HasTextColor)
    WriteRGBAAttr(node, TextColor ? TextColor->GetRGBA() : TSWFRGBA(false).GetRGBA(), ColorNotationHash, "Color");
  if (HasMaxLength) node.SetAttribute("MaxLength", MaxLength);
  if (!VariableName.empty()) node.SetAttribute("Variable", VariableName);
  if (HasLayout) {
    const IXMLNode layout = node.AddChild("Layout");
    // Values 0..3 are written as words and others as numbers; ReadFromXML accepts both.
    if (Align < AlignWords.size()) {
      layout.SetAttribute("Align", AlignWords[Align]);
    } else {
      layout.SetAttribute("Align", Align);
    }
    layout.SetAttribute("LeftMargin", LeftMargin);
    layout.SetAttribute("RightMargin", RightMargin);
    layout.SetAttribute("Indent", Indent);
    layout.SetAttribute("Leading", Leading);
  }
  if (HasText) node.AddChild("Value").AddCDataSection(WideInitialText.empty() ? InitialText : WideInitialText);
}

void TSWFDefineEditText::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  CharacterID = node.AttributeAs<std::uint16_t>("ID");
  ReadRectAttrs(node, Bounds);
  // Presence alone sets the flag, so an empty "ClassName" still writes a class-name string.
  HasFontClass = node.HasAttribute("ClassName");
  FontClass = ReadAttribute(node, "ClassName", "");
  AutoSize = node.AttributeAs<bool>("AutoSize");
  WordWrap = ReadAttribute(node, "WordWrap", false);
  Multiline = ReadAttribute(node, "Multiline", false);
  Password = ReadAttribute(node, "Password", false);
  ReadOnly = ReadAttribute(node, "ReadOnly", false);
  NoSelect = ReadAttribute(node, "NoSelect", false);
  Border = ReadAttribute(node, "Border", false);
  HTML = ReadAttribute(node, "HTML", false);
  UseOutlines = node.AttributeAs<bool>("UseOutlines");
  WasStatic = ReadAttribute(node, "WasStatic", false);
  // HasFont is only turned on here, never cleared.
  if (node.HasAttribute("FontID")) {
    FontID = node.AttributeAs<std::uint16_t>("FontID");
    HasFont = true;
  }
  // "Height" is required once a font ID or class name is given.
  if (HasFont || HasFontClass) FontHeight = node.AttributeAs<std::uint16_t>("Height");
  // GetTextColor turns HasTextColor on.
  if (node.HasAttribute("Color")) GetTextColor().SetRGBA(ReadRGBAAttr(node, "Color"));
  if (node.HasAttribute("MaxLength")) {
    MaxLength = node.AttributeAs<std::uint16_t>("MaxLength");
    HasMaxLength = true;
  }
  if (node.HasAttribute("Variable")) VariableName = node.Attribute("Variable");
  // A "Layout" child alone turns HasLayout on. Align is matched against the four words ignoring
  // ASCII case, and otherwise parsed as a number.
  if (const IXMLNode layout = node.ChildNodes().FindNode("Layout")) {
    const std::string align = layout.Attribute("Align");
    const auto word = std::find_if(AlignWords.begin(), AlignWords.end(), [&](std::string_view w) {
      return platform::SameTextIgnoringAsciiCase(w, align);
    });
    if (word != AlignWords.end()) {
      Align = static_cast<std::uint8_t>(word - AlignWords.begin());
    } else {
      try {
        Align = platform::ParseValue<std::uint8_t>(align);
      } catch (const platform::EConvertError&) {
        throw platform::EConvertError("DefineEditText \"Align\" \"" + align +
                                      "\" is none of Left, Right, Center, Justify or a number 0..255");
      }
    }
    LeftMargin = layout.AttributeAs<std::uint16_t>("LeftMargin");
    RightMargin = layout.AttributeAs<std::uint16_t>("RightMargin");
    Indent = layout.AttributeAs<std::uint16_t>("Indent");
    // Leading goes through the signed reader, so 65535 reads as -1, as the binary writer would
    // emit it.
    Leading = ReadSigned16Attr(layout, "Leading");
    HasLayout = true;
  }
  if (const IXMLNode value = node.ChildNodes().FindNode("Value")) {
    // Only InitialText is set; WideInitialText is left as it was, and WriteData prefers it when
    // non-empty.
    InitialText = value.Text();
    HasText = true;
  }
}

}  // namespace swf
