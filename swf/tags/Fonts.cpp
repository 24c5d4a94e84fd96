/*
 * Converts the font tags of an SWF movie (DefineFont, DefineFont2 and DefineFont3, DefineFontInfo
 * and DefineFontInfo2, DefineFontAlignZones, CSMTextSettings and DefineFontName) between their
 * binary bodies, read and written through TBitsEngine, and XML nodes. For the glyph fonts, reading
 * keeps each glyph's shape edges and also how the glyph part was laid out: positions when the
 * glyphs are not back to back, and the bytes no glyph covers. Writing encodes every glyph into a
 * TWrittenGlyphs, lets GlyphPart put them at the kept positions or one after another, and then
 * derives the offset table from those positions. Counted font names keep any bytes after an
 * embedded 0 in a TSWFNameForm, and XML carries those bytes and the layout as kept attributes. For
 * DefineFont2, StoreComputedFields fixes new glyphs' first records, stores their edge fields and
 * then settles WideOffsets from the resulting glyph part size.
 */
#include "swf/SWFTagFactory.h"
#include "swf/tags/Fonts.h"

#include "swf/RecordChecks.h"
#include "swf/XMLCodeFiles.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

namespace swf {

namespace {

// The table FontClasses hands out: each row ties a tag code to its class and tag name, with the
// options shown; the three glyph fonts are the only rows marked as resources.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineFont>(tagDefineFont, "DefineFont", {.Resource = true}),
    TagClass<TSWFDefineFont2>(tagDefineFont2, "DefineFont2",
                              {.Movie = cfVersion, .XMLMovie = cfVersion, .Resource = true}),
    TagClass<TSWFDefineFont3>(tagDefineFont3, "DefineFont3",
                              {.Movie = cfVersion, .XMLMovie = cfVersion, .Resource = true}),
    TagClass<TSWFDefineFontInfo>(tagDefineFontInfo, "DefineFontInfo", {.Movie = cfVersion, .XMLMovie = cfVersion}),
    TagClass<TSWFDefineFontInfo2>(tagDefineFontInfo2, "DefineFontInfo2"),
    TagClass<TSWFDefineFontAlignZones>(tagDefineFontAlignZones, "DefineFontAlignZones"),
    TagClass<TSWFCSMTextSettings>(tagCSMTextSettings, "CSMTextSettings"),
    TagClass<TSWFDefineFontName>(tagDefineFontName, "DefineFontName"),
};

// Glyphs index one fill style in one bit and no line style; each keeps the widths it was read
// with (files give glyphs 2 fill bits) while its indexes fit them.
constexpr TSWFIndexBits GlyphIndexBits{1, 0};
// Glyphs have no owning shape: new styles in them, if any, take the form of styles without owner.
constexpr TSWFStyleForm GlyphForm{};

// The SI16 of a file, sign-extended.
std::int32_t SignedWord(std::uint16_t value) { return static_cast<std::int16_t>(value); }

// The value of an attribute of a signed 16-bit field: -32768..65535, the values above 32767 taken
// as the negative ones of the same 16 bits.
std::int32_t Signed16(std::string_view name, std::int32_t value) {
  // Both spellings of the 16 bits are accepted, e.g. 65535 becomes -1 and 40000 becomes -25536,
  // while -32769 or 65536 is refused.
  if (value < -32768 || value > 0xFFFF)
    throw platform::EConvertError("\"" + std::string(name) + "\" " + std::to_string(value) +
                                  " is outside -32768..65535");
  // The cast keeps the low 16 bits and SignedWord reads them as signed, e.g. 32768 (0x8000) gives
  // -32768 and 100 stays 100.
  return SignedWord(static_cast<std::uint16_t>(value));
}

// An attribute of a signed 16-bit field.
std::int32_t ReadSigned16Attr(const IXMLNode& node, std::string_view name) {
  // AttributeAs reads the attribute as a 32-bit value so that both the negative and the
  // above-32767 forms reach Signed16 intact.
  return Signed16(name, node.AttributeAs<std::int32_t>(name));
}

// The attributes of a kerning pair, read in one pass over the element's attributes.
constexpr std::array<std::string_view, 3> KerningAttrs{"KerningCode1", "KerningCode2", "KerningAdjustment"};

// Offsets of the tables of a font: where the writer puts each part.
[[noreturn]] void RaiseOffset(const char* tag, std::uint16_t fontID, const std::string& part, std::uint64_t offset,
                              std::uint64_t actual) {
  // The message names tag, font and part, e.g. "DefineFont2 3: code table offset 6, but it lies at
  // 2" when an empty table's offset differs from its width.
  throw platform::EConvertError(std::string(tag) + " " + std::to_string(fontID) + ": " + part + " offset " +
                                std::to_string(offset) + ", but it lies at " + std::to_string(actual));
}

// A width of 4 writes a 32-bit offset and any other width a 16-bit one; CheckedCast refuses an
// offset that does not fit the chosen width.
void WriteOffset(TBitsEngine& be, std::uint64_t offset, unsigned width) {
  if (width == 4) {
    be.WriteDWord(CheckedCast<std::uint32_t>(offset, "Font offset"));
  } else {
    be.WriteWord(CheckedCast<std::uint16_t>(offset, "Font offset"));
  }
}

// A code of `width` bytes: ERangeError for an 8-bit code above 255.
void WriteCode(TBitsEngine& be, std::uint16_t code, bool wide, const char* what) {
  // A wide code always fits its word; only the 8-bit form can fail.
  if (wide) {
    be.WriteWord(code);
  } else {
    be.WriteByte(CheckedCast<std::uint8_t>(code, what));
  }
}

// A table gathered in memory and written in one piece: WriteWord and WriteCode into a buffer.
void PutWord(std::uint8_t*& p, std::uint16_t value) {
  // Little-endian, low byte first: 0x1234 is put as 0x34, 0x12. The caller must have sized the
  // buffer, and p moves on so puts can be chained.
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p += 2;
}

// Puts a code in the same form WriteCode writes it, so a buffered table matches what direct writes
// would give.
void PutCode(std::uint8_t*& p, std::uint16_t code, bool wide, const char* what) {
  if (wide)
    PutWord(p, code);
  else
    *p++ = CheckedCast<std::uint8_t>(code, what);
}

// A name counted by a length byte: the text before the first 0 byte of the counted bytes, the
// rest (from that 0 byte on) kept in the form.
std::string ReadCountedName(TBitsEngine& be, TSWFNameForm& form) {
  // A single byte, so a counted name plus its tail holds at most 255 bytes.
  const std::uint8_t length = be.ReadByte();
  std::string bytes(length, '\0');
  be.ReadBytes(bytes.data(), length);
  // Reset first, so a tail from an earlier read never outlives a name without one.
  form = {};
  const std::size_t end = bytes.find('\0');
  // No 0 byte: every counted byte is the name and the form stays empty.
  if (end == std::string::npos) return bytes;
  // The tail starts at the 0 byte itself, e.g. the seven counted bytes "Arial", 0, 0 give the name
  // "Arial" and a tail of two zero bytes.
  form.Tail = bytes.substr(end);
  bytes.resize(end);
  // Text records which name the tail followed, so a renamed font drops the tail instead of writing
  // it after a different name.
  form.Text = bytes;
  return bytes;
}

// The kept bytes after the name, when the name is still the text they followed.
std::string_view KeptNameTail(const std::string& name, const TSWFNameForm& form) {
  // The tail is used only while the name still equals the text it followed; otherwise none.
  return form.Text == name ? std::string_view(form.Tail) : std::string_view();
}

void WriteCountedName(TBitsEngine& be, const std::string& name, const TSWFNameForm& form, const char* what) {
  const std::string_view tail = KeptNameTail(name, form);
  // The length byte counts name and tail together, e.g. "Arial" with a two-byte tail is counted as
  // 7; above 255 CheckedCast refuses.
  be.WriteByte(CheckedCast<std::uint8_t>(name.size() + tail.size(), what));
  be.WriteBytes(name.data(), name.size());
  be.WriteBytes(tail.data(), tail.size());
}

// Bytes as a hexadecimal attribute, written only when there are any.
void WriteBytesAttr(const IXMLNode& node, TKept row, const void* bytes, std::size_t count) {
  // An empty byte run gives an empty text, which equals the empty default passed here.
  WriteKeptAttr(node, row, BytesToHex(bytes, count), std::string());
}

// The bytes of a hexadecimal attribute; none when it is absent. EConvertError for a text of an
// odd length or with a character that is no hex digit.
std::vector<std::uint8_t> ReadBytesAttr(const IXMLNode& node, TKept row) {
  const std::string text = ReadKeptAttr<std::string>(node, row);
  // Checked before HexToBytes, e.g. "0A1" is refused as an odd length.
  if (text.size() % 2 != 0)
    throw platform::EConvertError("\"" + KeptAttrName(row) + "\" '" + text + "': two hex digits per byte");
  return HexToBytes(text);
}

// The kept tail of the name as "NameTail", when the writer gives it.
void WriteNameTailAttr(const IXMLNode& node, const std::string& name, const TSWFNameForm& form) {
  // The same rule as WriteCountedName, so XML carries a tail exactly when the binary body would.
  const std::string_view tail = KeptNameTail(name, form);
  WriteBytesAttr(node, TKept::NameTail, tail.data(), tail.size());
}

// "Name" and "NameTail". A name that holds a 0 byte (documents written before names kept their
// tail give the counted bytes whole) is the text before it, and the rest its tail.
void ReadNameAttrs(const IXMLNode& node, std::string& name, TSWFNameForm& form) {
  // Read whole, since the name text itself may hold a 0 byte.
  name = node.Attribute("Name");
  form = {};
  const std::size_t end = name.find('\0');
  // The text before the first 0 becomes the name, and that 0 with all after it the tail, e.g.
  // "Arial", 0, "x" gives "Arial" and a two-byte tail; "NameTail" is not read then.
  if (end != std::string::npos) {
    form.Tail = name.substr(end);
    name.resize(end);
  } else {
    const std::vector<std::uint8_t> tail = ReadBytesAttr(node, TKept::NameTail);
    // A tail stands for what followed the name's first 0 byte, so e.g. "00FF" passes and "41FF" is
    // refused.
    if (!tail.empty() && tail[0] != 0)
      throw platform::EConvertError("\"NameTail\" " + BytesToHex(tail) + ": the bytes after a name start with 0");
    form.Tail.assign(tail.begin(), tail.end());
  }
  // Text is set only with a tail, so a name without one leaves the form at its defaults.
  if (!form.Tail.empty()) form.Text = name;
}

// The glyph part with every glyph where the kept layout puts it, while the glyphs as written still
// fill the part as they did: each lies inside it, glyphs that share bytes agree on them, and as
// many bytes as were kept are left for the unused ones, which fill the gaps in order. Nothing when
// the layout keeps no positions or no longer fits the glyphs.
std::optional<std::vector<std::uint8_t>> KeptGlyphPart(const TWrittenGlyphs& glyphs, const TSWFGlyphLayout& kept) {
  const std::vector<std::uint32_t>& positions = kept.Positions;
  const std::size_t count = glyphs.Count();
  // The kept positions must give exactly one position per glyph now written; otherwise the glyphs
  // go back to back.
  if (positions.empty() || positions.size() != count) return std::nullopt;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  spans.reserve(count);
  // Each glyph's span is [position, position + size) in the part.
  for (std::size_t i = 0; i < count; ++i) spans.emplace_back(positions[i], positions[i] + glyphs.Glyph(i).size());
  // Sorted by start so overlapping spans can be merged in one pass.
  std::sort(spans.begin(), spans.end());
  // The bytes the glyphs take together, and the end of the last one.
  std::uint64_t taken = 0;
  std::uint64_t end = 0;
  // Union of the spans: for [0,4), [2,6), [10,12) the second adds 6 - max(2,4) = 2, so taken is 4
  // + 2 + 2 = 8 and end is 12; a span inside an earlier one adds nothing.
  for (const auto& [begin, stop] : spans) {
    if (stop <= end) continue;
    taken += stop - std::max(begin, end);
    end = stop;
  }
  // The part is as large as the covered bytes plus the kept unused bytes, so the bytes left unset
  // are exactly as many as Unused holds; above, 8 + 4 gives 12.
  const std::uint64_t size = taken + kept.Unused.size();
  // A glyph that now ends past the part (it grew since reading) breaks the layout, and the caller
  // falls back to back-to-back glyphs.
  if (end > size) return std::nullopt;
  // Sized from the checked end, so each position plus offset below lies inside the part.
  std::vector<std::uint8_t> part(static_cast<std::size_t>(size));
  std::vector<bool> set(part.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> glyph = glyphs.Glyph(i);
    for (std::size_t j = 0; j < glyph.size(); ++j) {
      const std::size_t at = positions[i] + j;
      // Glyphs that share bytes must write the same values there; any difference drops the layout.
      if (set[at] && part[at] != glyph[j]) return std::nullopt;
      part[at] = glyph[j];
      set[at] = true;
    }
  }
  auto unused = kept.Unused.begin();
  // The gaps, including any after the last glyph, take the unused bytes in order: above, bytes
  // 6..9 get the four kept bytes.
  for (std::size_t at = 0; at < part.size(); ++at)
    if (!set[at]) part[at] = *unused++;
  return part;
}

void RequireAttrFits(std::string_view name, std::uint8_t value, unsigned bits) {
  // Anything left after shifting out the allowed bits is too large, e.g. with 2 bits 3 passes and
  // 4 (4 >> 2 = 1) is refused.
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

}  // namespace

// A view of the static table, so the span stays valid for the whole run.
std::span<const TTagClassRow> FontClasses() { return Rows; }

// ---- TSWFDefineFont --------------------------------------------------------------------------

void TSWFDefineFont::AssignFrom(const TBasedSWFObject& source) {
  // The base object's fields first, then the plain font fields of the source.
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineFont>(source, *this);
  TSWFDefineFontFields::operator=(other);
  // Each glyph is copied record by record through CopyShapeRecords into a list appended to Glyphs.
  for (const TSWFShapeRecordList& glyph : other.Glyphs) CopyShapeRecords(glyph, Glyphs.emplace_back());
}

// Called by ReadGlyphPart once per offset, with the part already set to that glyph's position; the
// index goes unused here.
void TSWFDefineFont::ReadGlyph(TBitsEngine& be, std::size_t) {
  // Edges are read in the glyph form, so styles inside a glyph are read without an owning shape.
  ReadShapeEdges(be, Glyphs.emplace_back(), GlyphForm);
  // A glyph read from a file is written back with the first record it has.
  Glyphs.back().KeepFirstRecord = true;
}

namespace {

// True when the glyph's first record names no fill style, or fill style 0 as its second: the
// writer of a glyph made new makes it name fill style 1.
bool FirstRecordNeedsFill(const TSWFShapeRecordList& glyph) {
  // An empty glyph, or one whose first record is an edge, has no style record to fix.
  if (glyph.empty() || glyph.front()->Kind != srStyleChange) return false;
  const auto& first = static_cast<const TSWFStyleChangeRecord&>(*glyph.front());
  // E.g. a first record that sets fill style 1 to 0 gives true, and so does one that sets neither
  // fill; one that sets only fill style 0 gives false.
  return (!first.StateFillStyle0 && !first.StateFillStyle1) || (first.StateFillStyle1 && first.Fill1 == 0);
}

}  // namespace

namespace {

// A glyph is filled with fill style 1: a first record that names none, or 0, is made to.
void FixFirstRecord(TSWFShapeRecordList& glyph) {
  // Called only where FirstRecordNeedsFill held, so the front record exists and is a style change.
  auto& first = static_cast<TSWFStyleChangeRecord&>(*glyph.front());
  // Fill style 0 is dropped, the line-style flag is set and fill style 1 becomes 1.
  first.StateFillStyle0 = false;
  first.StateLineStyle = true;
  first.SetFill1(1);
}

bool ChangesFirstRecord(const TSWFShapeRecordList& glyph, bool fixFirstRecord) {
  // All three must hold: the caller asks for the fix, the glyph was not read from a file and its
  // first record is one the fix would change.
  return fixFirstRecord && !glyph.KeepFirstRecord && FirstRecordNeedsFill(glyph);
}

}  // namespace

void TSWFDefineFont::WriteGlyph(TBitsEngine& be, const TSWFShapeRecordList& glyph, bool fixFirstRecord) {
  // The glyph is const here, so the fix goes into a copy; FixFirstRecords is the path that changes
  // the stored glyph.
  if (ChangesFirstRecord(glyph, fixFirstRecord)) {
    // Written from a copy: the object keeps the change only through the store step.
    TSWFShapeRecordList fixed;
    CopyShapeRecords(glyph, fixed);
    FixFirstRecord(fixed);
    WriteShapeEdges(be, fixed, GlyphIndexBits, GlyphForm);
    return;
  }
  // Glyphs read from files, and glyphs that need no fix, are written as they stand.
  WriteShapeEdges(be, glyph, GlyphIndexBits, GlyphForm);
}

// Changes the stored glyphs in place with the same test as WriteGlyph with fixing on, so a later
// write finds nothing left to fix.
void TSWFDefineFont::FixFirstRecords() {
  for (TSWFShapeRecordList& glyph : Glyphs)
    if (ChangesFirstRecord(glyph, true)) FixFirstRecord(glyph);
}

bool TSWFDefineFont::StoreGlyphFields() {
  bool newStyles = false;
  // With |= every glyph is stored even after one has reported new styles.
  for (TSWFShapeRecordList& glyph : Glyphs) newStyles |= StoreShapeEdgeFields(glyph, GlyphIndexBits, GlyphForm);
  return newStyles;
}

// DefineFont makes no use of the new-styles result; only DefineFont2 does.
void TSWFDefineFont::StoreComputedFields() { StoreGlyphFields(); }

std::uint64_t TSWFDefineFont::GlyphPartBound() const {
  // A record's widest form: a style change of 6 flag bits, a move of 5 + 2 * 31 bits and three
  // style indexes of 15 bits (118 bits); a curve of 6 + 4 * 17 bits; the end record 6 bits. A
  // glyph adds the byte its last bits are padded in.
  constexpr std::uint64_t RecordBound = 16;
  // The unused bytes go into the part whole, so they count in full.
  std::uint64_t bound = GlyphLayout.Unused.size();
  // The end record is written even when the list holds none.
  for (const TSWFShapeRecordList& glyph : Glyphs) bound += (glyph.size() + 1) * RecordBound + 1;
  return bound;
}

TWrittenGlyphs TSWFDefineFont::WriteGlyphs(bool fixFirstRecord) const {
  TWrittenGlyphs out;
  out.Starts.reserve(Glyphs.size() + 1);
  // About what the records take (an edge two to five bytes, a curve up to nine), and the unused
  // bytes that GlyphPart appends, so the bytes are seldom moved as they grow.
  std::size_t expected = GlyphLayout.Unused.size();
  // E.g. a glyph of 10 records is expected to take 4 * 10 + 2 = 42 bytes.
  for (const TSWFShapeRecordList& glyph : Glyphs) expected += 4 * glyph.size() + 2;
  TBitsEngine be;
  be.Reserve(expected);
  for (const TSWFShapeRecordList& glyph : Glyphs) {
    // All glyphs go into one engine one after another; each glyph's bytes are the run between
    // consecutive entries of Starts.
    WriteGlyph(be, glyph, fixFirstRecord);
    // A glyph must end on a whole byte, since offsets count bytes; the message numbers the glyph
    // by Count() taken before its end is pushed.
    RequireNoPendingBits(be, typeid(*this),
                         [&] { return "glyph " + std::to_string(out.Count()) + " of " + TagForMessage(TagID); });
    // The position after this glyph, which is where the next glyph starts.
    out.Starts.push_back(static_cast<std::size_t>(be.Position()));
  }
  // The bytes are moved out of the engine rather than copied.
  out.Bytes = be.TakeBytes();
  return out;
}

std::vector<std::uint8_t> TSWFDefineFont::BodyBytes() const {
  TBitsEngine be;
  // The whole body as WriteData gives it, used when a font goes to XML as a separate body file.
  WriteData(be);
  // The body must end on a whole byte and be complete before it becomes a file.
  RequireWholeBody(be, *this);
  return be.TakeBytes();
}

void TSWFDefineFont::ReadBodyFile(const std::vector<std::uint8_t>& bytes) {
  // The file length stands for the body size, and must fit a signed 32-bit value.
  BodySize = CheckedCast<std::int32_t>(bytes.size(), "Font file length");
  TBitsEngine view(bytes.data(), bytes.size());
  // ReadData resets glyphs and layout first, so only the file's content stays.
  ReadData(view);
  // The file must hold exactly one body: e.g. 3 bytes left after the font give an EConvertError
  // naming 3 bytes.
  if (!view.AtEnd())
    throw platform::EConvertError("Font file of font " + std::to_string(FontID) + ": " +
                                  std::to_string(view.BytesLeft()) + " bytes after the font");
}

void TSWFDefineFont::ReadGlyphPart(TBitsEngine& part, std::span<const std::uint32_t> offsets, std::uint32_t tableSize,
                                   const char* tagName) {
  // Offsets count from the start of the offset table, which lies tableSize bytes before this
  // position; glyph i lies at offsets[i] - tableSize in the part.
  const std::int64_t start = part.Position();
  // The part view is fresh, so its remaining bytes are the whole glyph part.
  const std::span<const std::uint8_t> bytes = part.RemainingBytes();
  const auto where = [&](std::size_t i) {
    return std::string(tagName) + " " + std::to_string(FontID) + ": glyph " + std::to_string(i) + " offset " +
           std::to_string(offsets[i]);
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  spans.reserve(offsets.size());
  Glyphs.reserve(offsets.size());
  // The glyphs lie as the writer puts them: each right after the one before, from the start.
  bool asWritten = true;
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // E.g. with 3 glyphs the table has 6 bytes, so an offset of 4 points into it and is refused.
    if (offsets[i] < tableSize)
      throw platform::EConvertError(where(i) + " lies inside the offset table of " + std::to_string(tableSize) +
                                    " bytes");
    const std::uint32_t at = offsets[i] - tableSize;
    // A glyph must start inside the part; one starting exactly at its end is refused even if it
    // would be empty.
    if (at >= bytes.size()) throw platform::EReadError(where(i) + " lies past the glyph data");
    // Each glyph is read from its own offset, so gaps, overlaps and any glyph order are read as
    // they are.
    part.SetPosition(start + at);
    ReadGlyph(part, i);
    const auto end = static_cast<std::uint32_t>(part.Position() - start);
    spans.emplace_back(at, end);
    // E.g. offsets 6, 10, 15 with tableSize 6 give starts 0, 4, 9; with ends 4, 9 and 12 every
    // glyph starts where the previous one ended, so the part counts as written.
    asWritten = asWritten && at == next;
    next = end;
  }
  GlyphLayout = {};
  // A part laid out as the writer lays it keeps no positions, only the bytes after the last glyph.
  if (asWritten) {
    GlyphLayout.Unused.assign(bytes.begin() + next, bytes.end());
    return;
  }
  GlyphLayout.Positions.reserve(spans.size());
  // Positions are taken in glyph order, before the spans are sorted below.
  for (const auto& span : spans) GlyphLayout.Positions.push_back(span.first);
  // Sorted spans let the gaps be gathered in part order, which is the order KeptGlyphPart fills
  // them back.
  std::sort(spans.begin(), spans.end());
  std::uint32_t taken = 0;
  for (const auto& [begin, end] : spans) {
    // E.g. spans [0,4) and [8,10) in a 12-byte part keep bytes 4..7, then below bytes 10..11;
    // overlapping spans leave no gap.
    if (begin > taken)
      GlyphLayout.Unused.insert(GlyphLayout.Unused.end(), bytes.begin() + taken, bytes.begin() + begin);
    taken = std::max(taken, end);
  }
  GlyphLayout.Unused.insert(GlyphLayout.Unused.end(), bytes.begin() + taken, bytes.end());
}

std::vector<std::uint8_t> TSWFDefineFont::GlyphPart(TWrittenGlyphs glyphs, std::vector<std::uint32_t>& positions,
                                                    std::uint32_t maxFirstPosition) const {
  // The kept layout is used only when it still fits the glyphs and its first glyph is no further
  // than maxFirstPosition from the table's end.
  if (std::optional<std::vector<std::uint8_t>> kept = KeptGlyphPart(glyphs, GlyphLayout);
      kept && GlyphLayout.Positions.front() <= maxFirstPosition) {
    // The caller builds the offset table from these positions.
    positions = GlyphLayout.Positions;
    return std::move(*kept);
  }
  // The glyphs one after the other, as written, then the unused bytes.
  const std::size_t count = glyphs.Count();
  positions.clear();
  positions.reserve(count);
  // Each glyph at its Starts entry within the engine's bytes, which become the part.
  for (std::size_t i = 0; i < count; ++i)
    positions.push_back(CheckedCast<std::uint32_t>(glyphs.Starts[i], "Font glyph position"));
  std::vector<std::uint8_t> part = std::move(glyphs.Bytes);
  // Bytes kept after the last glyph follow it again, so a part read back to back comes out
  // unchanged.
  part.insert(part.end(), GlyphLayout.Unused.begin(), GlyphLayout.Unused.end());
  return part;
}

void TSWFDefineFont::WriteGlyphLayoutXML(const IXMLNode& node, bool fixFirstRecord,
                                         std::uint32_t maxFirstPosition) const {
  // The positions only while the writer uses them.
  if (!GlyphLayout.Positions.empty() && GlyphLayout.Positions.front() <= maxFirstPosition &&
      KeptGlyphPart(WriteGlyphs(fixFirstRecord), GlyphLayout)) {
    // A space-separated list, e.g. "0 4 9".
    std::string text;
    for (const std::uint32_t position : GlyphLayout.Positions) {
      if (!text.empty()) text += ' ';
      text += std::to_string(position);
    }
    WriteKeptAttr(node, TKept::GlyphPositions, text, std::string());
  }
  // Kept in both cases: the unused bytes fill the gaps or follow the last glyph.
  WriteBytesAttr(node, TKept::BytesAfterGlyphs, GlyphLayout.Unused.data(), GlyphLayout.Unused.size());
}

void TSWFDefineFont::ReadGlyphLayoutXML(const IXMLNode& node) {
  // Reset, so an absent attribute means back-to-back glyphs and no unused bytes.
  GlyphLayout = {};
  if (const std::optional<std::string> positions = ReadKeptAttrIfAny<std::string>(node, TKept::GlyphPositions)) {
    const std::string& text = *positions;
    for (std::size_t at = 0; at < text.size();) {
      // A missing space gives npos, and min turns it into the text's end, so the last number is
      // read too.
      const std::size_t end = std::min(text.find(' ', at), text.size());
      // Empty pieces from repeated spaces are skipped, e.g. "0  4" gives 0 and 4.
      if (end > at) GlyphLayout.Positions.push_back(platform::ParseValue<std::uint32_t>(text.substr(at, end - at)));
      at = end + 1;
    }
  }
  // ReadBytesAttr gives no bytes when the attribute is absent.
  GlyphLayout.Unused = ReadBytesAttr(node, TKept::BytesAfterGlyphs);
}

void TSWFDefineFont::ReadData(TBitsEngine& be) {
  // The lists are cleared first, so reading into a used object leaves nothing of its former
  // glyphs.
  Glyphs.clear();
  GlyphLayout = {};
  FontID = be.ReadWord();
  const std::uint16_t first = be.ReadWord();
  // The table holds one 16-bit offset per glyph and glyph 0 follows it, so the first offset gives
  // the count: 6 gives 3 glyphs, and 7 also gives 3 with glyph 0 one byte after the table.
  const std::size_t count = first / 2;
  LastFontGlyphCount = static_cast<std::uint16_t>(count);
  if (count == 0) {
    // A first offset of 1 gives no glyph yet points past the table, so it is refused; 0 alone
    // means an empty font.
    if (first != 0)
      throw platform::EConvertError("DefineFont " + std::to_string(FontID) + ": a first offset of " +
                                    std::to_string(first) + " gives no glyph");
    // Bytes after the empty table.
    GlyphLayout.Unused = be.ReadByteVector(be.BytesLeft());
    return;
  }
  // The other count - 1 offsets must fit the body before any is read.
  CheckCountFits(be, count - 1, 2, "DefineFont " + std::to_string(FontID) + " glyph offsets");
  // The first offset was already read, so it heads the list.
  std::vector<std::uint32_t> offsets{first};
  offsets.reserve(count);
  for (std::size_t i = 1; i < count; ++i) offsets.push_back(be.ReadWord());
  // The glyph part runs to the end of the body.
  TBitsEngine part = be.ReadView(be.BytesLeft());
  // The part starts right after the count * 2 table bytes, which ReadGlyphPart subtracts from each
  // offset.
  ReadGlyphPart(part, offsets, static_cast<std::uint32_t>(count * 2), "DefineFont");
}

void TSWFDefineFont::WriteData(TBitsEngine& be) const {
  be.WriteWord(FontID);
  // An empty font is a first offset of 0 followed by the kept bytes, as ReadData reads it.
  if (Glyphs.empty()) {
    be.WriteWord(0);
    be.WriteBytes(GlyphLayout.Unused);
    return;
  }
  // The first offset gives the glyph count: glyph 0 starts at most one byte after the table.
  std::vector<std::uint32_t> positions;
  // DefineFont never fixes first records, and its first glyph may lie at most one byte after the
  // table: e.g. 3 glyphs at first position 2 would give a first offset of 8, read back as 4
  // glyphs.
  const std::vector<std::uint8_t> part = GlyphPart(WriteGlyphs(false), positions, 1);
  // Held in 64 bits so the sum below cannot overflow before it is checked.
  const std::uint64_t table = std::uint64_t{Glyphs.size()} * 2;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Every offset is checked before any is written, e.g. a table of 6 bytes plus position 65530
    // gives 65536 and fails.
    if (table + positions[i] > 0xFFFF)
      throw platform::ERangeError("DefineFont " + std::to_string(FontID) + ": glyph " + std::to_string(i) +
                                  " lies at offset " + std::to_string(table + positions[i]) +
                                  ", beyond the 16-bit offsets");
  }
  // Each position is shifted by the table size, since offsets count from the table's start.
  for (const std::uint32_t position : positions) be.WriteWord(static_cast<std::uint16_t>(table + position));
  be.WriteBytes(part);
}

void TSWFDefineFont::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings& settings) const {
  if (!Glyphs.empty()) {
    // Given both an XML writer of "Glyph" children and a writer of the binary body, with
    // settings.FontFileType and the font kind.
    WriteCodeToXML(
        node, settings, settings.FontFileType,
        [&](const IXMLNode& target) {
          for (std::size_t i = 0; i < Glyphs.size(); ++i) {
            const IXMLNode glyph = target.AddChild("Glyph");
            // "Num" is written but not read back: ReadFromXML takes glyphs in child order.
            glyph.SetAttribute("Num", i);
            // The edge widths go in attributes so glyphs read with wider indexes keep them.
            WriteEdgeBitsAttrs(glyph, Glyphs[i], GlyphIndexBits);
            WriteShapeRecordsXML(glyph, Glyphs[i], GlyphForm.HasAlpha);
          }
        },
        [&] { return BodyBytes(); }, dkFont);
  }
  node.SetAttribute("ID", FontID);
  // The same first-record and first-position rules as WriteData, so positions appear only when
  // WriteData would use them.
  WriteGlyphLayoutXML(node, false, 1);
}

void TSWFDefineFont::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings& settings) {
  FontID = node.AttributeAs<std::uint16_t>("ID");
  // Read first; a body file read below passes through ReadData, which replaces the layout with the
  // file's own.
  ReadGlyphLayoutXML(node);
  const TCodeSource source = ReadCodeFromXML(node, settings, dkFont);
  if (source.IsByteCode) {
    ReadBodyFile(source.Bytes);
    return;
  }
  // Every child is a glyph, appended in document order.
  for (const IXMLNode& child : source.Element.ChildNodes()) {
    ReadShapeRecordsXML(child, Glyphs.emplace_back(), GlyphForm);
    // The widths are read after the records, from the same child.
    ReadEdgeBitsAttrs(child, Glyphs.back());
  }
}

// ---- TSWFDefineFontInfo ----------------------------------------------------------------------

std::uint8_t TSWFDefineFontInfo::FlagsByte() const {
  // Reserved fills the top two bits, then the flags down to WideCodes in bit 0: e.g. Reserved 1
  // with ANSI and WideCodes gives 0x40 | 0x08 | 0x01 = 0x49.
  return static_cast<std::uint8_t>(Reserved << 6 | (SmallText ? 0x20 : 0) | (ShiftJIS ? 0x10 : 0) | (ANSI ? 0x08 : 0) |
                                   (Italic ? 0x04 : 0) | (Bold ? 0x02 : 0) | (WideCodes ? 0x01 : 0));
}

void TSWFDefineFontInfo::SetFlags(std::uint8_t flags) {
  // The inverse of FlagsByte: the top two bits go to Reserved and each lower bit to its flag.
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
  FontName = ReadCountedName(be, NameForm);
  SetFlags(be.ReadByte());
}

void TSWFDefineFontInfo::WriteNameAndFlags(TBitsEngine& be) const {
  // Checked before any byte is written, since FlagsByte shifts Reserved into the top two bits
  // only.
  CheckedBits<std::uint8_t>(Reserved, 2, "DefineFontInfo reserved flags");
  be.WriteWord(FontID);
  // Writes the kept tail after the name when the name is unchanged.
  WriteCountedName(be, FontName, NameForm, "DefineFontInfo name length");
  be.WriteByte(FlagsByte());
}

void TSWFDefineFontInfo::ReadCodes(TBitsEngine& be, unsigned width) {
  CodeTable.clear();
  // The rest of the body is the code table; a last odd byte is left for the walk to see.
  const std::size_t count = be.BytesLeft() / width;
  CodeTable.reserve(count);
  for (std::size_t i = 0; i < count; ++i) CodeTable.push_back(width == 2 ? be.ReadWord() : be.ReadByte());
}

void TSWFDefineFontInfo::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineFontInfo>(source, *this);
  TSWFDefineFontInfoFields::operator=(other);
  // The codes of the source are appended to CodeTable.
  CodeTable.insert(CodeTable.end(), other.CodeTable.begin(), other.CodeTable.end());
}

void TSWFDefineFontInfo::ReadData(TBitsEngine& be) {
  ReadNameAndFlags(be);
  // The code width follows the WideCodes flag just read from the flags byte.
  ReadCodes(be, WideCodes ? 2 : 1);
}

void TSWFDefineFontInfo::WriteData(TBitsEngine& be) const {
  WriteNameAndFlags(be);
  for (const std::uint16_t code : CodeTable) {
    if (WideCodes) {
      be.WriteWord(code);
    } else {
      // 8-bit codes must be at most 255; CheckedCast refuses a larger one.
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
  // DefineFontInfo writes Italic and Bold only when set; DefineFontInfo2 passes true and writes
  // them always.
  if (allFlags || Italic) node.SetAttribute("Italic", Italic);
  if (allFlags || Bold) node.SetAttribute("Bold", Bold);
  node.SetAttribute("WideCodes", WideCodes);
  // The reserved bits are written only when they differ from 0.
  WriteKeptAttr(node, TKept::FontInfoReserved, Reserved, 0);
  WriteNameTailAttr(node, FontName, NameForm);
}

void TSWFDefineFontInfo::ReadCommonXML(const IXMLNode& node) {
  FontID = node.AttributeAs<std::uint16_t>("ID");
  ReadNameAttrs(node, FontName, NameForm);
  SmallText = ReadAttribute(node, "SmallText", false);
  ShiftJIS = ReadAttribute(node, "ShiftJIS", false);
  // ANSI is taken as set when the attribute is absent; the other flags as clear.
  ANSI = ReadAttribute(node, "ANSI", true);
  Italic = ReadAttribute(node, "Italic", false);
  Bold = ReadAttribute(node, "Bold", false);
  // WideCodes is left to each caller, which reads it with its own default.
  Reserved = ReadKeptAttr(node, TKept::FontInfoReserved);
}

namespace {

// One "Glyph" child per code of the table: its index ("Num") and its code.
void WriteCodeTableXML(const IXMLNode& node, const std::vector<std::uint16_t>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const IXMLNode glyph = node.AddChild("Glyph");
    glyph.SetAttribute("Num", i);
    glyph.SetAttribute("Code", codes[i]);
  }
}

}  // namespace

void TSWFDefineFontInfo::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  // Italic and Bold only when set.
  WriteCommonXML(node, false);
  WriteCodeTableXML(node, CodeTable);
}

void TSWFDefineFontInfo::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  ReadCommonXML(node);
  // DefineFontInfo needs "WideCodes", since it decides the width of every code.
  WideCodes = node.AttributeAs<bool>("WideCodes");
  for (const IXMLNode& child : node.ChildNodes())
    if (child.HasAttribute("Code")) CodeTable.push_back(child.AttributeAs<std::uint16_t>("Code"));
}

// ---- TSWFDefineFontInfo2 ---------------------------------------------------------------------

void TSWFDefineFontInfo2::AssignFrom(const TBasedSWFObject& source) {
  TSWFDefineFontInfo::AssignFrom(source);
  // The base copy handles all shared fields; only the language code is added here.
  LanguageCode = AssignSource<TSWFDefineFontInfo2>(source, *this).LanguageCode;
}

void TSWFDefineFontInfo2::ReadData(TBitsEngine& be) {
  ReadNameAndFlags(be);
  // The language byte lies between the flags and the codes.
  LanguageCode = be.ReadByte();
  // DefineFontInfo2 codes are always two bytes, whatever the WideCodes flag says.
  ReadCodes(be, 2);
}

void TSWFDefineFontInfo2::WriteData(TBitsEngine& be) const {
  WriteNameAndFlags(be);
  be.WriteByte(LanguageCode);
  // Always 16-bit, matching ReadData.
  for (const std::uint16_t code : CodeTable) be.WriteWord(code);
}

void TSWFDefineFontInfo2::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  WriteCommonXML(node, true);
  node.SetAttribute("LanguageCode", LanguageCode);
  WriteCodeTableXML(node, CodeTable);
}

void TSWFDefineFontInfo2::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  ReadCommonXML(node);
  // DefineFontInfo2 takes WideCodes as set when the attribute is absent.
  WideCodes = ReadAttribute(node, "WideCodes", true);
  LanguageCode = node.AttributeAs<std::uint8_t>("LanguageCode");
  // Every child must carry "Code" here.
  for (const IXMLNode& child : node.ChildNodes()) CodeTable.push_back(child.AttributeAs<std::uint16_t>("Code"));
}

// ---- TSWFDefineFont2 and TSWFDefineFont3 ------------------------------------------------------

void TSWFDefineFont2::AssignFrom(const TBasedSWFObject& source) {
  TSWFDefineFont::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineFont2>(source, *this);
  TSWFDefineFont2Fields::operator=(other);
  // The code table of the source is appended.
  CodeTable.insert(CodeTable.end(), other.CodeTable.begin(), other.CodeTable.end());
  // Metrics and the layout lists are taken only from a source that has a layout.
  if (other.HasLayout) {
    Ascent = other.Ascent;
    Descent = other.Descent;
    Leading = other.Leading;
    Advances.insert(Advances.end(), other.Advances.begin(), other.Advances.end());
    Bounds.insert(Bounds.end(), other.Bounds.begin(), other.Bounds.end());
    Kerning.insert(Kerning.end(), other.Kerning.begin(), other.Kerning.end());
  }
}

std::uint8_t TSWFDefineFont2::FlagsByte(bool wideOffsets) const {
  // E.g. HasLayout, ANSI, WideCodes and wide offsets give 0x80 | 0x10 | 0x08 | 0x04 = 0x9C; the
  // offset width is passed in because the writer decides it at write time.
  return static_cast<std::uint8_t>((HasLayout ? 0x80 : 0) | (ShiftJIS ? 0x40 : 0) | (SmallText ? 0x20 : 0) |
                                   (ANSI ? 0x10 : 0) | (wideOffsets ? 0x08 : 0) | (WideCodes ? 0x04 : 0) |
                                   (Italic ? 0x02 : 0) | (Bold ? 0x01 : 0));
}

void TSWFDefineFont2::ReadEmptyOffsetTable(TBitsEngine& be, unsigned width) {
  // Writers put the code-table offset after an empty table; some leave it out. Which one a body
  // holds shows in its length: the layout part (three metrics, the kerning count and the pairs)
  // fills the rest exactly.
  const std::span<const std::uint8_t> rest = be.RemainingBytes();
  const auto valueAt = [&](std::size_t at, unsigned bytes) {
    std::uint32_t value = 0;
    // Little-endian at a position in the rest, e.g. bytes 0x02, 0x00 give 2.
    for (unsigned i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(rest[at + i]) << (8 * i);
    return value;
  };
  // Without a layout the code table is empty, so any bytes left can only be the offset.
  bool present = !rest.empty();
  if (HasLayout) {
    const std::size_t pairSize = (WideCodes ? 4u : 2u) + 2u;
    const auto layoutFills = [&](std::size_t start) {
      // From `start` the layout takes 8 bytes (ascent, descent, leading, kerning count) and then
      // count pairs, the count lying at start + 6.
      return rest.size() >= start + 8 && rest.size() == start + 8 + valueAt(start + 6, 2) * pairSize;
    };
    // The offset is taken as missing only when the layout fills the rest from the start and not
    // also after an offset equal to the width: with width 2 and 8 bytes left holding no pairs it
    // is missing; with 10 bytes starting 0x02, 0x00 it is present.
    present = !(layoutFills(0) && !(layoutFills(width) && valueAt(0, width) == width));
  }
  // Kept, so the writer leaves the offset out again.
  NoCodeTableOffset = !present;
  if (!present) return;
  const std::uint32_t offset = width == 4 ? be.ReadDWord() : be.ReadWord();
  // After an empty table the code table lies right after the single offset, so the offset must
  // equal its own width.
  if (offset != width) RaiseOffset("DefineFont2", FontID, "code table", offset, width);
}

void TSWFDefineFont2::ReadLayout(TBitsEngine& be, std::size_t glyphCount) {
  Ascent = be.ReadWord();
  Descent = be.ReadWord();
  Leading = be.ReadWord();
  // The advances must fit the body before their span is taken.
  CheckCountFits(be, glyphCount, 2, "DefineFont2 " + std::to_string(FontID) + " advances");
  const std::uint8_t* advance = be.ReadSpan(glyphCount * 2).data();
  Advances.resize(glyphCount);
  // Each advance is a signed 16-bit word.
  for (std::size_t i = 0; i < glyphCount; ++i, advance += 2) Advances[i] = SignedWord(LittleWord(advance));
  // A RECT takes at least one byte.
  CheckCountFits(be, glyphCount, 1, "DefineFont2 " + std::to_string(FontID) + " bounds");
  Bounds.reserve(glyphCount);
  for (std::size_t i = 0; i < glyphCount; ++i) Bounds.emplace_back().ReadFrom(be);
  KerningCount = be.ReadWord();
  const std::size_t pairSize = (WideCodes ? 4u : 2u) + 2u;
  // Each pair is two codes (one byte each, or two with WideCodes) plus a 2-byte adjustment, so 4
  // or 6 bytes.
  CheckCountFits(be, KerningCount, pairSize, "DefineFont2 " + std::to_string(FontID) + " kerning pairs");
  // The pairs decoded in one pass over their bytes.
  const std::uint8_t* p = be.ReadSpan(std::size_t{KerningCount} * pairSize).data();
  Kerning.resize(KerningCount);
  for (TSWFKerningRecord& pair : Kerning) {
    if (WideCodes) {
      // Wide codes are two little-endian words; narrow codes are single bytes.
      pair.KerningCode1 = LittleWord(p);
      pair.KerningCode2 = LittleWord(p + 2);
      p += 4;
    } else {
      pair.KerningCode1 = p[0];
      pair.KerningCode2 = p[1];
      p += 2;
    }
    // The adjustment is a signed word after the codes.
    pair.KerningAdjustment = SignedWord(LittleWord(p));
    p += 2;
  }
}

void TSWFDefineFont2::ReadData(TBitsEngine& be) {
  // Lists are cleared; scalar fields are overwritten below.
  Glyphs.clear();
  CodeTable.clear();
  Advances.clear();
  Bounds.clear();
  Kerning.clear();
  FontID = be.ReadWord();
  const std::uint8_t flags = be.ReadByte();
  HasLayout = (flags & 0x80) != 0;
  ShiftJIS = (flags & 0x40) != 0;
  SmallText = (flags & 0x20) != 0;
  ANSI = (flags & 0x10) != 0;
  WideOffsets = (flags & 0x08) != 0;
  WideCodes = (flags & 0x04) != 0;
  Italic = (flags & 0x02) != 0;
  Bold = (flags & 0x01) != 0;
  // A width read from a file is kept on writing while the offsets fit it.
  KeepOffsetWidth = true;
  // Set to false, then changed only by ReadEmptyOffsetTable for a font without glyphs.
  NoCodeTableOffset = false;
  LanguageCode = be.ReadByte();
  FontName = ReadCountedName(be, NameForm);
  const std::uint16_t count = be.ReadWord();
  LastFontGlyphCount = count;
  const unsigned width = WideOffsets ? 4 : 2;
  // Offsets count from here, the start of the offset table.
  const std::int64_t table = be.Position();
  if (count == 0) {
    ReadEmptyOffsetTable(be, width);
  } else {
    // One offset per glyph plus one for the code table, e.g. 3 glyphs with 16-bit offsets take 8
    // bytes.
    CheckCountFits(be, std::uint64_t{count} + 1, width, "DefineFont2 " + std::to_string(FontID) + " glyph offsets");
    const std::uint8_t* entry = be.ReadSpan((std::size_t{count} + 1) * width).data();
    std::vector<std::uint32_t> offsets(std::size_t{count} + 1);
    for (std::uint32_t& offset : offsets) {
      offset = width == 4 ? LittleDWord(entry) : LittleWord(entry);
      entry += width;
    }
    // The glyph part: from the end of the table to the code table.
    const auto tableSize = static_cast<std::uint32_t>(be.Position() - table);
    // The extra last offset is where the code table starts.
    const std::uint32_t codeTable = offsets[count];
    if (codeTable < tableSize)
      throw platform::EConvertError("DefineFont2 " + std::to_string(FontID) + ": code table offset " +
                                    std::to_string(codeTable) + " lies inside the offset table of " +
                                    std::to_string(tableSize) + " bytes");
    // The glyph part runs from the table's end to the code table, e.g. offset 30 after an 8-byte
    // table gives 22 bytes; bytes after the last glyph become unused bytes.
    CheckCountFits(be, codeTable - tableSize, 1, "DefineFont2 " + std::to_string(FontID) + " glyph bytes");
    TBitsEngine part = be.ReadView(codeTable - tableSize);
    // Only the first count entries are glyph offsets.
    ReadGlyphPart(part, std::span(offsets).first(count), tableSize, "DefineFont2");
  }
  const unsigned codeWidth = WideCodes ? 2 : 1;
  CheckCountFits(be, count, codeWidth, "DefineFont2 " + std::to_string(FontID) + " codes");
  // One code per glyph, read after the glyph part.
  const std::uint8_t* code = be.ReadSpan(std::size_t{count} * codeWidth).data();
  CodeTable.resize(count);
  for (unsigned i = 0; i < count; ++i, code += codeWidth) CodeTable[i] = WideCodes ? LittleWord(code) : code[0];
  // The layout lists take as many entries as there are glyphs.
  if (HasLayout) ReadLayout(be, count);
}

void TSWFDefineFont2::WriteLayout(TBitsEngine& be) const {
  be.WriteWord(Ascent);
  be.WriteWord(Descent);
  be.WriteWord(Leading);
  // The advances and the kerning pairs follow a word, at a byte boundary: each table is gathered
  // and written in one piece.
  std::vector<std::uint8_t> table(Advances.size() * 2);
  std::uint8_t* p = table.data();
  for (const std::int32_t advance : Advances) PutWord(p, CheckedWord16(advance, "DefineFont2 advance"));
  be.WriteBytes(table);
  // Bounds are bit-packed rectangles, so each goes through WriteTo.
  for (const TSWFRect& bounds : Bounds) bounds.WriteTo(be);
  be.WriteWord(CheckedCast<std::uint16_t>(Kerning.size(), "DefineFont2 kerning count"));
  // The buffer is reused for the pairs: e.g. 3 narrow pairs take 3 * 4 = 12 bytes.
  table.resize(Kerning.size() * (WideCodes ? 6 : 4));
  p = table.data();
  for (const TSWFKerningRecord& pair : Kerning) {
    // 8-bit codes above 255 are refused as in WriteCode.
    PutCode(p, pair.KerningCode1, WideCodes, "DefineFont2 8-bit kerning code");
    PutCode(p, pair.KerningCode2, WideCodes, "DefineFont2 8-bit kerning code");
    PutWord(p, CheckedWord16(pair.KerningAdjustment, "DefineFont2 kerning adjustment"));
  }
  be.WriteBytes(table);
}

void TSWFDefineFont2::WriteData(TBitsEngine& be) const {
  const std::size_t count = CodeTable.size();
  // Checked before any byte is written, e.g. 3 codes with 2 glyphs throw ERangeError.
  if (Glyphs.size() != count || (HasLayout && (Advances.size() != count || Bounds.size() != count)))
    throw platform::ERangeError("DefineFont2 " + std::to_string(FontID) + ": " + std::to_string(Glyphs.size()) +
                                " glyphs, " + std::to_string(count) + " codes, " + std::to_string(Advances.size()) +
                                " advances and " + std::to_string(Bounds.size()) +
                                " bounds, where every list holds one entry per glyph");
  // The count is written as a word, so more than 65535 glyphs are refused.
  const auto glyphCount = CheckedCast<std::uint16_t>(count, "DefineFont2 glyph count");
  // DefineFont2 fixes the first records of glyphs made new, in copies only.
  TWrittenGlyphs glyphs = WriteGlyphs(true);
  // A font without glyphs has no glyph part: its code table follows the offset table.
  std::vector<std::uint32_t> positions;
  // The part is placed with no limit on the first position, since DefineFont2 stores its count
  // apart.
  const std::vector<std::uint8_t> part =
      count > 0 ? GlyphPart(std::move(glyphs), positions, std::numeric_limits<std::uint32_t>::max())
                : std::vector<std::uint8_t>();
  // The width is decided only once the part size is known.
  const bool wide = WrittenWideOffsets(part.size());
  const unsigned width = wide ? 4 : 2;

  be.WriteWord(FontID);
  be.WriteByte(FlagsByte(wide));
  be.WriteByte(LanguageCode);
  WriteCountedName(be, FontName, NameForm, "DefineFont2 name length");
  be.WriteWord(glyphCount);
  // A font without glyphs writes its one offset unless it was read without one.
  if (count > 0 || !NoCodeTableOffset) {
    // E.g. 2 glyphs with 16-bit offsets give a 6-byte table; positions 0 and 5 in a 12-byte part
    // give offsets 6, 11 and 18.
    const std::uint64_t table = (std::uint64_t{count} + 1) * width;
    for (const std::uint32_t position : positions) WriteOffset(be, table + position, width);
    // With no glyphs this writes just the width, which is what ReadEmptyOffsetTable checks.
    WriteOffset(be, table + part.size(), width);
  }
  be.WriteBytes(part);
  // Codes follow the glyph part, one per glyph.
  for (const std::uint16_t code : CodeTable) WriteCode(be, code, WideCodes, "DefineFont2 8-bit code");
  if (HasLayout) WriteLayout(be);
}

bool TSWFDefineFont2::WrittenWideOffsets(std::size_t partSize) const {
  // 16-bit offsets while the last one (that of the code table) fits them.
  const std::size_t count = CodeTable.size();
  // A width kept from reading stands; otherwise a font over 128 glyphs gets 32-bit offsets.
  bool wide = KeepOffsetWidth ? WideOffsets : count > 128;
  // Narrow offsets switch to wide when the code-table offset would pass 0xFFFF: 100 glyphs and a
  // part of 65400 bytes give 202 + 65400 = 65602. Wide offsets are never narrowed.
  if (!wide && (std::uint64_t{count} + 1) * 2 + partSize > 0xFFFF) wide = true;
  return wide;
}

void TSWFDefineFont2::StoreComputedFields() {
  // The first records first: the widths of a glyph follow from its indexes.
  FixFirstRecords();
  const bool newStyles = StoreGlyphFields();
  const std::size_t count = CodeTable.size();
  // As WriteData: nothing is stored for lists it refuses.
  if (Glyphs.size() != count || (HasLayout && (Advances.size() != count || Bounds.size() != count))) return;
  std::size_t partSize = 0;
  // The glyph part's size matters only to 16-bit offsets.
  if (count > 0 && !(KeepOffsetWidth ? WideOffsets : count > 128)) {
    // Written only when a bound does not already tell that the offsets fit 16 bits: the write
    // that follows writes the glyphs anyway.
    if (const std::uint64_t bound = GlyphPartBound(); !newStyles && (std::uint64_t{count} + 1) * 2 + bound <= 0xFFFF) {
      partSize = static_cast<std::size_t>(bound);
    } else {
      std::vector<std::uint32_t> positions;
      // Writes the glyphs to measure the part exactly.
      partSize = GlyphPart(WriteGlyphs(true), positions, std::numeric_limits<std::uint32_t>::max()).size();
    }
  }
  // The width WriteData will choose, stored for the flags byte and the XML.
  WideOffsets = WrittenWideOffsets(partSize);
}

void TSWFDefineFont2::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings& settings) const {
  // Glyph children are written when there are codes or kerning pairs.
  if (!CodeTable.empty() || !Kerning.empty()) {
    WriteCodeToXML(
        node, settings, settings.FontFileType,
        [&](const IXMLNode& target) {
          for (std::size_t i = 0; i < CodeTable.size(); ++i) {
            const IXMLNode glyph = target.AddChild("Glyph");
            glyph.SetAttribute("Num", i);
            glyph.SetAttribute("Code", CodeTable[i]);
            // Glyph data only for indexes that have a glyph.
            if (i < Glyphs.size()) {
              WriteEdgeBitsAttrs(glyph, Glyphs[i], GlyphIndexBits);
              // A first record read so that the writer of a glyph made new would change it.
              WriteKeptAttr(glyph, TKept::GlyphFirstRecord, Glyphs[i].KeepFirstRecord && FirstRecordNeedsFill(Glyphs[i]),
                            false);
              WriteShapeRecordsXML(glyph, Glyphs[i], GlyphForm.HasAlpha);
            }
            if (HasLayout) {
              // Written as its 16-bit unsigned form, e.g. -1 as 65535, which ReadSigned16Attr
              // folds back.
              if (i < Advances.size()) glyph.SetAttribute("Advance", static_cast<std::uint16_t>(Advances[i]));
              if (i < Bounds.size()) WriteRectAttrs(glyph, Bounds[i], {}, TKept::FontBoundsBits);
            }
          }
          for (const TSWFKerningRecord& pair : Kerning) {
            const IXMLNode kerning = target.AddChild("Kerning");
            kerning.SetAttribute("KerningCode1", pair.KerningCode1);
            kerning.SetAttribute("KerningCode2", pair.KerningCode2);
            kerning.SetAttribute("KerningAdjustment", pair.KerningAdjustment);
          }
        },
        [&] { return BodyBytes(); }, dkFont);
  }
  node.SetAttribute("ID", FontID);
  node.SetAttribute("Name", FontName);
  node.SetAttribute("SmallText", SmallText);
  node.SetAttribute("ShiftJIS", ShiftJIS);
  node.SetAttribute("ANSI", ANSI);
  node.SetAttribute("Italic", Italic);
  node.SetAttribute("Bold", Bold);
  node.SetAttribute("WideCodes", WideCodes);
  node.SetAttribute("LanguageCode", LanguageCode);
  if (HasLayout) {
    node.SetAttribute("Ascent", Ascent);
    node.SetAttribute("Descent", Descent);
    node.SetAttribute("Leading", Leading);
  }
  // The width WrittenWideOffsets picks when no width is kept.
  const bool canonicalWidth = CodeTable.size() > 128;
  // The attribute appears only when the width differs from that choice, e.g. 50 glyphs read with
  // 32-bit offsets.
  WriteKeptAttr(node, TKept::WideOffsets, KeepOffsetWidth ? WideOffsets : canonicalWidth, canonicalWidth);
  // Written only for an empty font read without the code-table offset.
  WriteKeptAttr(node, TKept::FontCodeTableOffset, !(NoCodeTableOffset && CodeTable.empty()), true);
  WriteNameTailAttr(node, FontName, NameForm);
  // A font without glyphs has no glyph part.
  if (!CodeTable.empty()) WriteGlyphLayoutXML(node, true, std::numeric_limits<std::uint32_t>::max());
}

void TSWFDefineFont2::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings& settings) {
  // "ID" is optional here; without it the current FontID stays.
  if (node.HasAttribute("ID")) FontID = node.AttributeAs<std::uint16_t>("ID");
  ReadNameAttrs(node, FontName, NameForm);
  ReadGlyphLayoutXML(node);
  SmallText = ReadAttribute(node, "SmallText", false);
  ShiftJIS = ReadAttribute(node, "ShiftJIS", false);
  ANSI = ReadAttribute(node, "ANSI", true);
  Italic = ReadAttribute(node, "Italic", false);
  Bold = ReadAttribute(node, "Bold", false);
  LanguageCode = node.AttributeAs<std::uint8_t>("LanguageCode");
  // Metrics present turn the layout on.
  if (node.HasAttribute("Ascent")) {
    Ascent = node.AttributeAs<std::uint16_t>("Ascent");
    Descent = node.AttributeAs<std::uint16_t>("Descent");
    Leading = node.AttributeAs<std::uint16_t>("Leading");
    HasLayout = true;
  }
  // Without the attribute WideCodes keeps its current value.
  WideCodes = ReadAttribute(node, "WideCodes", WideCodes);
  // Only an explicit attribute keeps the width; otherwise WrittenWideOffsets chooses.
  if (const std::optional<bool> wide = ReadKeptAttrIfAny<bool>(node, TKept::WideOffsets)) {
    WideOffsets = *wide;
    KeepOffsetWidth = true;
  }
  // An absent attribute means the offset is present.
  NoCodeTableOffset = !ReadKeptAttr<bool>(node, TKept::FontCodeTableOffset);
  const TCodeSource source = ReadCodeFromXML(node, settings, dkFont);
  if (source.IsByteCode) {
    ReadBodyFile(source.Bytes);
    return;
  }
  // The texts of a kerning pair's attributes, made once for all pairs: each pair's reads use
  // only the texts its own search found.
  std::array<std::string_view, KerningAttrs.size()> texts;
  std::array<std::string, KerningAttrs.size()> scratch;
  for (const IXMLNode& child : source.Element.ChildNodes()) {
    // Kerning children are told apart from glyph children by name, whatever its case.
    if (platform::SameTextIgnoringAsciiCase(child.NameView(), "Kerning")) {
      // Bit i of the result is set when KerningAttrs[i] was found.
      const std::uint32_t found = child.FindAttributes(KerningAttrs, texts, scratch);
      TSWFKerningRecord& pair = Kerning.emplace_back();
      pair.KerningCode1 = child.AttributeFrom<std::uint16_t>(KerningAttrs[0], (found & 1) != 0, texts[0]);
      pair.KerningCode2 = child.AttributeFrom<std::uint16_t>(KerningAttrs[1], (found & 2) != 0, texts[1]);
      // The adjustment accepts -32768..65535 and is folded to signed.
      pair.KerningAdjustment =
          Signed16(KerningAttrs[2], child.AttributeFrom<std::int32_t>(KerningAttrs[2], (found & 4) != 0, texts[2]));
      continue;
    }
    const auto code = child.AttributeAs<std::uint16_t>("Code");
    CodeTable.push_back(code);
    // A code above 255 turns on wide codes even when "WideCodes" said false, e.g. Code 300.
    if (code > 0xFF) WideCodes = true;
    ReadShapeRecordsXML(child, Glyphs.emplace_back(), GlyphForm);
    ReadEdgeBitsAttrs(child, Glyphs.back());
    // Absent means false, so such a glyph may be fixed when written.
    Glyphs.back().KeepFirstRecord = ReadKeptAttr<bool>(child, TKept::GlyphFirstRecord);
    // The first child with "Advance" turns the layout on, and from then on every glyph child must
    // have "Advance".
    if (HasLayout || child.HasAttribute("Advance")) {
      HasLayout = true;
      Advances.push_back(ReadSigned16Attr(child, "Advance"));
      ReadRectAttrs(child, Bounds.emplace_back(), {}, TKept::FontBoundsBits);
    }
  }
}

// ---- Zone records ----------------------------------------------------------------------------

TSWFZoneData& TSWFZoneRecord::AddZoneData() {
  TSWFZoneData& data = ZoneData.emplace_back();
  // NumZoneData follows the list size after every add.
  NumZoneData = static_cast<std::uint8_t>(ZoneData.size());
  return data;
}

TSWFZoneData& TSWFZoneRecord::GetZoneData(std::size_t index) {
  // Out-of-range indexes throw EListError instead of reading past the list.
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

void TSWFDefineFontAlignZones::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineFontAlignZones>(source, *this);
  TSWFDefineFontAlignZonesFields::operator=(other);
  // The zone records of the source are appended.
  ZoneTable.Records.insert(ZoneTable.Records.end(), other.ZoneTable.Records.begin(), other.ZoneTable.Records.end());
}

void TSWFDefineFontAlignZones::ReadData(TBitsEngine& be) {
  ZoneTable.Records.clear();
  FontID = be.ReadWord();
  const std::uint8_t hint = be.ReadByte();
  // The top two bits are the hint and the low six reserved, e.g. 0x41 gives 1 and 1.
  CSMTableHint = static_cast<std::uint8_t>(hint >> 6);
  Reserved = static_cast<std::uint8_t>(hint & 0x3F);
  // Every record takes at least two bytes, so the loop ends with the body.
  while (!be.AtEnd()) {
    TSWFZoneRecord& record = ZoneTable.AddZoneRecord();
    const std::uint8_t count = be.ReadByte();
    record.ZoneData.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      TSWFZoneData& data = record.AddZoneData();
      data.Align = be.ReadWord();
      data.Range = be.ReadWord();
    }
    const std::uint8_t mask = be.ReadByte();
    // Bit 0 is MaskX, bit 1 MaskY and the upper six bits are reserved.
    record.MaskX = (mask & 0x01) != 0;
    record.MaskY = (mask & 0x02) != 0;
    record.Reserved = static_cast<std::uint8_t>(mask >> 2);
  }
}

void TSWFDefineFontAlignZones::WriteData(TBitsEngine& be) const {
  // Both fields are checked before any byte is written, since they share one byte.
  CheckedBits<std::uint8_t>(CSMTableHint, 2, "DefineFontAlignZones CSMTableHint");
  CheckedBits<std::uint8_t>(Reserved, 6, "DefineFontAlignZones reserved bits");
  be.WriteWord(FontID);
  be.WriteByte(static_cast<std::uint8_t>(CSMTableHint << 6 | Reserved));
  for (const TSWFZoneRecord& record : ZoneTable.Records) {
    CheckedBits<std::uint8_t>(record.Reserved, 6, "Zone record reserved bits");
    // The count comes from the list, not from NumZoneData.
    be.WriteByte(CheckedCast<std::uint8_t>(record.ZoneData.size(), "Zone record NumZoneData"));
    for (const TSWFZoneData& data : record.ZoneData) {
      be.WriteWord(data.Align);
      be.WriteWord(data.Range);
    }
    be.WriteByte(
        static_cast<std::uint8_t>(record.Reserved << 2 | (record.MaskY ? 0x02 : 0) | (record.MaskX ? 0x01 : 0)));
  }
}

void TSWFDefineFontAlignZones::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", FontID);
  node.SetAttribute("CSMTableHint", CSMTableHint);
  WriteKeptAttr(node, TKept::AlignZonesReserved, Reserved, 0);
  for (const TSWFZoneRecord& record : ZoneTable.Records) {
    const IXMLNode child = node.AddChild("ZoneRecord");
    child.SetAttribute("MaskX", record.MaskX);
    child.SetAttribute("MaskY", record.MaskY);
    WriteKeptAttr(child, TKept::ZoneRecordReserved, record.Reserved, 0);
    // Numbered from 1: "Align1", "Range1", "Align2" and so on.
    for (std::size_t n = 1; n <= record.ZoneData.size(); ++n) {
      child.SetAttribute("Align" + std::to_string(n), record.ZoneData[n - 1].Align);
      child.SetAttribute("Range" + std::to_string(n), record.ZoneData[n - 1].Range);
    }
  }
}

void TSWFDefineFontAlignZones::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  FontID = node.AttributeAs<std::uint16_t>("ID");
  // The hint has 2 bits, so e.g. 4 is refused.
  CSMTableHint = ReadBitsAttr(node, "CSMTableHint", 2);
  Reserved = ReadKeptAttr(node, TKept::AlignZonesReserved);
  for (const IXMLNode& child : node.ChildNodes()) {
    // Every child is a zone record.
    TSWFZoneRecord& record = ZoneTable.AddZoneRecord();
    record.MaskX = child.AttributeAs<bool>("MaskX");
    record.MaskY = child.AttributeAs<bool>("MaskY");
    record.Reserved = ReadKeptAttr(child, TKept::ZoneRecordReserved);
    // Entries run while "Align<n>" exists and stop at the first gap, e.g. Align1, Align2 and
    // Align4 give 2 entries; each "Range<n>" must be present.
    for (std::size_t n = 1; child.HasAttribute("Align" + std::to_string(n)); ++n) {
      TSWFZoneData& data = record.AddZoneData();
      data.Align = child.AttributeAs<std::uint16_t>("Align" + std::to_string(n));
      data.Range = child.AttributeAs<std::uint16_t>("Range" + std::to_string(n));
    }
    // Set once more after the loop, as AddZoneData already did per entry.
    record.NumZoneData = static_cast<std::uint8_t>(record.ZoneData.size());
  }
}

// ---- TSWFCSMTextSettings ---------------------------------------------------------------------

void TSWFCSMTextSettings::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFCSMTextSettings>(source, *this);
  TSWFCSMTextSettingsFields::operator=(other);
}

void TSWFCSMTextSettings::ReadData(TBitsEngine& be) {
  TextID = be.ReadWord();
  const std::uint8_t flags = be.ReadByte();
  // Two bits UseFlashType, three GridFit and three reserved, e.g. 0x48 gives 1, 1 and 0.
  UseFlashType = static_cast<std::uint8_t>(flags >> 6);
  GridFit = static_cast<std::uint8_t>(flags >> 3 & 0x07);
  ReservedLow = static_cast<std::uint8_t>(flags & 0x07);
  // Two floats, then the reserved byte.
  Thickness = be.ReadSingle();
  Sharpness = be.ReadSingle();
  Reserved = be.ReadByte();
}

void TSWFCSMTextSettings::WriteData(TBitsEngine& be) const {
  // Each field is checked against its bits before the shared byte is built.
  CheckedBits<std::uint8_t>(UseFlashType, 2, "CSMTextSettings UseFlashType");
  CheckedBits<std::uint8_t>(GridFit, 3, "CSMTextSettings GridFit");
  CheckedBits<std::uint8_t>(ReservedLow, 3, "CSMTextSettings reserved bits");
  be.WriteWord(TextID);
  // The inverse of the split in ReadData.
  be.WriteByte(static_cast<std::uint8_t>(UseFlashType << 6 | GridFit << 3 | ReservedLow));
  be.WriteSingle(Thickness);
  be.WriteSingle(Sharpness);
  be.WriteByte(Reserved);
}

void TSWFCSMTextSettings::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", TextID);
  node.SetAttribute("UseFlashType", UseFlashType);
  node.SetAttribute("GridFit", GridFit);
  // The floats go through WriteSingleAttr, read back by ReadSingleAttr.
  WriteSingleAttr(node, "Thickness", Thickness);
  WriteSingleAttr(node, "Sharpness", Sharpness);
  WriteKeptAttr(node, TKept::CSMTextSettingsReservedLow, ReservedLow, 0);
  WriteKeptAttr(node, TKept::CSMTextSettingsReserved, Reserved, 0);
}

void TSWFCSMTextSettings::ReadFromXML(const IXMLNode& node, TXMLReadWriteSettings&) {
  TextID = node.AttributeAs<std::uint16_t>("ID");
  // 2 and 3 bits, as in the flags byte.
  UseFlashType = ReadBitsAttr(node, "UseFlashType", 2);
  GridFit = ReadBitsAttr(node, "GridFit", 3);
  Thickness = ReadSingleAttr(node, "Thickness");
  Sharpness = ReadSingleAttr(node, "Sharpness");
  ReservedLow = ReadKeptAttr(node, TKept::CSMTextSettingsReservedLow);
  Reserved = ReadKeptAttr(node, TKept::CSMTextSettingsReserved);
}

// ---- TSWFDefineFontName ----------------------------------------------------------------------

void TSWFDefineFontName::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineFontName>(source, *this);
  TSWFDefineFontNameFields::operator=(other);
}

void TSWFDefineFontName::ReadData(TBitsEngine& be) {
  FontID = be.ReadWord();
  // Two strings in order, the form WriteData gives as zero-terminated strings.
  FontName = be.ReadString();
  Copyright = be.ReadString();
}

void TSWFDefineFontName::WriteData(TBitsEngine& be) const {
  be.WriteWord(FontID);
  WriteZeroTerminatedString(be, FontName, "DefineFontName Font");
  WriteZeroTerminatedString(be, Copyright, "DefineFontName Copyright");
}

void TSWFDefineFontName::WriteToXML(const IXMLNode& node, TXMLReadWriteSettings&) const {
  // The attributes are "FontID" and "Font", not "ID" and "Name" as in the other font tags.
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
