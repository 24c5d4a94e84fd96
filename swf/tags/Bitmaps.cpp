/*
 * Reads and writes the JPEG bitmap tags, JPEGTables and the lossless bitmap tags, holding each
 * image's bytes in the data object's buffer. The JPEG tags share ReadJPEGPart and WriteJPEGPart,
 * which strip or add the stream's framing marks and report the framing found; each tag stores it
 * in Framing. DefaultJPEGFraming picks the framing a payload gets when none is kept, and XML names
 * a framing only when it differs from that choice. DefineBitsJPEG3 places alpha bytes after the
 * image behind a back-patched offset, and the lossless tags carry format, size and an optional
 * colour-table size before their bytes.
 */
#include "swf/tags/Bitmaps.h"

#include "swf/RecordChecks.h"
#include "swf/XMLPayload.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <cstring>
#include <string>
#include <vector>

namespace swf {

namespace {

// All six rows are marked as resources; only the two lossless rows set AlwaysLong.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineBits>(tagDefineBits, "DefineBits", {.Resource = true}),
    TagClass<TSWFJPEGTables>(tagJPEGTables, "JPEGTables", {.Resource = true}),
    TagClass<TSWFDefineBitsJPEG2>(tagDefineBitsJPEG2, "DefineBitsJPEG2", {.Resource = true}),
    TagClass<TSWFDefineBitsJPEG3>(tagDefineBitsJPEG3, "DefineBitsJPEG3", {.Resource = true}),
    TagClass<TSWFDefineBitsLossless>(tagDefineBitsLossless, "DefineBitsLossless",
                                     {.AlwaysLong = true, .Resource = true}),
    TagClass<TSWFDefineBitsLossless2>(tagDefineBitsLossless2, "DefineBitsLossless2",
                                      {.AlwaysLong = true, .Resource = true}),
};

constexpr std::uint8_t SOI[] = {0xFF, 0xD8};
constexpr std::uint8_t EOI[] = {0xFF, 0xD9};
// ErrorHeader is the EOI bytes followed by the SOI bytes.
constexpr std::uint8_t ErrorHeader[] = {0xFF, 0xD9, 0xFF, 0xD8};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> head) {
  return bytes.size() >= head.size() && std::memcmp(bytes.data(), head.data(), head.size()) == 0;
}

bool EndsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> tail) {
  return bytes.size() >= tail.size() &&
         std::memcmp(bytes.data() + bytes.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// The narrowing to the buffer's int32 size is checked, with `what` naming the value in the
// message.
void SetPayload(TSWFDataObject& tag, std::span<const std::uint8_t> bytes, const char* what) {
  tag.SetData(bytes.data(), CheckedCast<std::int32_t>(bytes.size(), what));
}

constexpr std::string_view FramingAttr = "Framing";

// FromPayload has no name of its own and maps to "None"; WriteFramingAttr only passes resolved
// framings.
const char* FramingName(TJPEGFraming framing) {
  switch (framing) {
    case TJPEGFraming::Markers:
      return "Markers";
    case TJPEGFraming::ErrorHeader:
      return "ErrorHeader";
    case TJPEGFraming::None:
    case TJPEGFraming::FromPayload:
      break;
  }
  return "None";
}

// The framing a payload is written with: FromPayload resolved, and for a JPEGTables (emptyBody)
// an empty payload made new is an empty body.
TJPEGFraming WrittenFraming(TJPEGFraming framing, std::span<const std::uint8_t> payload, bool emptyBody) {
  // Example: a JPEGTables with an empty payload and FromPayload writes no bytes, not a 4-byte
  // frame around nothing.
  if (framing != TJPEGFraming::FromPayload) return framing;
  if (emptyBody && payload.empty()) return TJPEGFraming::None;
  return DefaultJPEGFraming(payload);
}

// "Framing" only when the payload is not written as it would be without one.
void WriteFramingAttr(const platform::IXMLNode& node, TJPEGFraming framing, std::span<const std::uint8_t> payload,
                      bool emptyBody = false) {
  // Example: a payload not beginning with SOI and framed with Markers matches its default, so no
  // attribute is written; the same payload framed with None writes "None".
  const TJPEGFraming written = WrittenFraming(framing, payload, emptyBody);
  if (written != WrittenFraming(TJPEGFraming::FromPayload, payload, emptyBody))
    node.SetAttribute(FramingAttr, FramingName(written));
}

TJPEGFraming ReadFramingAttr(const platform::IXMLNode& node) {
  // Absent means FromPayload, so the framing is chosen again from the payload when written.
  if (!node.HasAttribute(FramingAttr)) return TJPEGFraming::FromPayload;
  const std::string text = node.Attribute(FramingAttr);
  // Names match ignoring ASCII case; FromPayload cannot be named.
  for (const TJPEGFraming framing : {TJPEGFraming::Markers, TJPEGFraming::ErrorHeader, TJPEGFraming::None})
    if (platform::SameTextIgnoringAsciiCase(text, FramingName(framing))) return framing;
  throw platform::EConvertError("Element \"" + node.NodeName() + "\", attribute \"Framing\": '" + text +
                                "' is none of Markers, ErrorHeader, None");
}

// The bytes of an external image file, or EFOpenError naming a file that does not exist.
void ReadImageFile(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, std::vector<std::uint8_t>& bytes) {
  // A missing named file is an error here rather than an empty image.
  if (!ReadPayloadFromXML(node, settings, dkImage, bytes))
    throw platform::EFOpenError("Element \"" + node.NodeName() + "\": the image file \"" +
                                node.Attribute(PayloadFileAttr) + "\" does not exist");
}

// The image payload of an element: its external file, or the hexadecimal text of `textNode`.
void ReadImagePayload(const platform::IXMLNode& node, const platform::IXMLNode& textNode,
                      TXMLReadWriteSettings& settings, std::vector<std::uint8_t>& bytes) {
  // Cleared first so an element with neither file nor text yields an empty payload; textNode is
  // null when the lossless tag has no Data child.
  bytes.clear();
  if (node.HasAttribute(PayloadFileAttr))
    ReadImageFile(node, settings, bytes);
  else if (!textNode.IsNull())
    ReadPayloadFromXML(textNode, settings, dkImage, bytes);
}

}  // namespace

std::span<const TTagClassRow> BitmapClasses() { return Rows; }

// ---- JPEG framing -----------------------------------------------------------------------------

TJPEGFraming DefaultJPEGFraming(std::span<const std::uint8_t> payload) {
  // A payload already beginning with SOI gets the 4-byte error header; any other payload is
  // wrapped in SOI and EOI.
  return StartsWith(payload, SOI) ? TJPEGFraming::ErrorHeader : TJPEGFraming::Markers;
}

TJPEGFraming ReadJPEGPart(TBitsEngine& be, std::size_t length, TSWFDataObject& tag, bool mayBeEmpty) {
  // Fewer than 4 bytes cannot hold a frame; only JPEGTables (mayBeEmpty) may have an empty part.
  if (length < 4 && !(mayBeEmpty && length == 0))
    throw platform::EReadError("Image data of " + std::to_string(length) + " bytes: too short for an image");
  // A length beyond the remaining bytes is rejected before they are viewed.
  CheckCountFits(be, length, 1, "Image data bytes");
  const std::span<const std::uint8_t> part = be.RemainingBytes().first(length);
  be.Skip(length);
  TJPEGFraming framing = TJPEGFraming::None;
  std::span<const std::uint8_t> payload = part;
  // Example: 10 bytes starting with SOI and ending with EOI give Markers and the 6 bytes between;
  // starting with ErrorHeader they give ErrorHeader and the last 6 bytes, EOI included. Anything
  // else is kept whole with None.
  if (part.size() >= 4 && EndsWith(part, EOI)) {
    if (StartsWith(part, ErrorHeader)) {
      framing = TJPEGFraming::ErrorHeader;
      payload = part.subspan(4);
    } else if (StartsWith(part, SOI)) {
      framing = TJPEGFraming::Markers;
      payload = part.subspan(2, part.size() - 4);
    }
  }
  SetPayload(tag, payload, "JPEG data length");
  return framing;
}

void WriteJPEGPart(TBitsEngine& be, TJPEGFraming framing, std::span<const std::uint8_t> payload) {
  // A kept framing is reproduced, so a payload read with it is written back byte for byte.
  if (framing == TJPEGFraming::FromPayload) framing = DefaultJPEGFraming(payload);
  switch (framing) {
    case TJPEGFraming::Markers:
      be.WriteBytes(SOI, sizeof SOI);
      be.WriteBytes(payload);
      be.WriteBytes(EOI, sizeof EOI);
      return;
    case TJPEGFraming::ErrorHeader:
      be.WriteBytes(ErrorHeader, sizeof ErrorHeader);
      be.WriteBytes(payload);
      return;
    case TJPEGFraming::None:
    case TJPEGFraming::FromPayload:
      be.WriteBytes(payload);
      return;
  }
}

// ---- TSWFImageTag -----------------------------------------------------------------------------

void TSWFImageTag::AssignFrom(const TBasedSWFObject& source) {
  const auto& other = AssignSource<TSWFImageTag>(source, *this);
  TSWFDataObject::AssignFrom(source);
  CharacterId = other.CharacterId;
}

// ---- TSWFDefineBits ---------------------------------------------------------------------------

void TSWFDefineBits::AssignFrom(const TBasedSWFObject& source) {
  TSWFImageTag::AssignFrom(source);
  Framing = AssignSource<TSWFDefineBits>(source, *this).Framing;
}

void TSWFDefineBits::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  // The whole rest of the body is the JPEG part; fewer than 4 bytes is an error.
  Framing = ReadJPEGPart(be, be.BytesLeft(), *this, false);
}

void TSWFDefineBits::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  // OnDataWrite replaces the framed image bytes entirely, framing included.
  if (OnDataWrite)
    OnDataWrite(*this, be);
  else
    WriteJPEGPart(be, Framing, DataBytes());
}

void TSWFDefineBits::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", CharacterId);
  WriteFramingAttr(node, Framing, DataBytes());
  // An empty payload writes neither text nor file.
  if (DataSize() > 0) WritePayloadToXML(node, settings, dkImage, DataBytes());
}

void TSWFDefineBits::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  std::vector<std::uint8_t> bytes;
  ReadImagePayload(node, node, settings, bytes);
  SetPayload(*this, bytes, "Image data length");
  Framing = ReadFramingAttr(node);
}

// ---- TSWFJPEGTables ---------------------------------------------------------------------------

void TSWFJPEGTables::AssignFrom(const TBasedSWFObject& source) {
  const auto& other = AssignSource<TSWFJPEGTables>(source, *this);
  TSWFDataObject::AssignFrom(source);
  Framing = other.Framing;
}

// Unlike the image tags, an empty body is accepted and gives an empty payload with None framing.
void TSWFJPEGTables::ReadData(TBitsEngine& be) { Framing = ReadJPEGPart(be, be.BytesLeft(), *this, true); }

// The empty-body rule is applied through WrittenFraming here, since WriteJPEGPart alone does not
// know it.
void TSWFJPEGTables::WriteData(TBitsEngine& be) const {
  if (OnDataWrite)
    OnDataWrite(*this, be);
  else
    WriteJPEGPart(be, WrittenFraming(Framing, DataBytes(), true), DataBytes());
}

void TSWFJPEGTables::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  WriteFramingAttr(node, Framing, DataBytes(), true);
  if (DataSize() > 0) WritePayloadToXML(node, settings, dkImage, DataBytes());
}

void TSWFJPEGTables::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  std::vector<std::uint8_t> bytes;
  ReadImagePayload(node, node, settings, bytes);
  SetPayload(*this, bytes, "JPEG tables length");
  Framing = ReadFramingAttr(node);
}

// ---- TSWFDefineBitsJPEG3 ----------------------------------------------------------------------

void TSWFDefineBitsJPEG3::AssignFrom(const TBasedSWFObject& source) {
  TSWFDefineBits::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineBitsJPEG3>(source, *this);
  // A source with OnAlphaDataWrite passes on the callback instead of its alpha bytes.
  if (other.OnAlphaDataWrite)
    OnAlphaDataWrite = other.OnAlphaDataWrite;
  else if (!other.AlphaData.empty())
    AlphaData = other.AlphaData;
}

void TSWFDefineBitsJPEG3::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  // The alpha data offset is the image data's length, checked by ReadJPEGPart.
  const std::uint32_t alphaOffset = be.ReadDWord();
  // The offset is the image part's length, counted from just after this word.
  Framing = ReadJPEGPart(be, alphaOffset, *this, false);
  AlphaData = be.ReadByteVector(be.BytesLeft());
}

void TSWFDefineBitsJPEG3::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  // A placeholder offset is written and patched once the image's length is known, since
  // OnDataWrite may write any number of bytes.
  const std::int64_t offsetAt = be.Position();
  be.WriteDWord(0);
  if (OnDataWrite)
    OnDataWrite(*this, be);
  else
    WriteJPEGPart(be, Framing, DataBytes());
  // Pending bits are flushed so Position covers the whole image.
  be.FlushBits(true);
  const std::int64_t alphaAt = be.Position();
  be.SetPosition(offsetAt);
  // Example: the DWord at position 2 and the image ending at 110 give an offset of 104, the 4
  // subtracted being the DWord itself.
  be.WriteDWord(CheckedCast<std::uint32_t>(alphaAt - offsetAt - 4, "DefineBitsJPEG3 alpha data offset"));
  // Back to the end so the alpha bytes follow the image.
  be.SetPosition(alphaAt);
  if (OnAlphaDataWrite)
    OnAlphaDataWrite(*this, be);
  else if (!AlphaData.empty())
    be.WriteBytes(AlphaData);
}

void TSWFDefineBitsJPEG3::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", CharacterId);
  WriteFramingAttr(node, Framing, DataBytes());
  // With neither image nor alpha bytes only the attributes are written.
  if (DataSize() == 0 && AlphaData.empty()) return;
  // One external file holds the image bytes then the alpha bytes; "Alpha" records the alpha length
  // so ReadFromXML can split them.
  if (settings.IsExternal(dkImage)) {
    std::vector<std::uint8_t> both(DataBytes().begin(), DataBytes().end());
    both.insert(both.end(), AlphaData.begin(), AlphaData.end());
    WritePayloadToXML(node, settings, dkImage, both);
    node.SetAttribute("Alpha", AlphaData.size());
    return;
  }
  WritePayloadToXML(node.AddChild("Data"), settings, dkImage, DataBytes());
  if (!AlphaData.empty()) WritePayloadToXML(node.AddChild("AlphaData"), settings, dkImage, AlphaData);
}

void TSWFDefineBitsJPEG3::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  std::vector<std::uint8_t> bytes;
  AlphaData.clear();
  if (node.HasAttribute(PayloadFileAttr)) {
    ReadImageFile(node, settings, bytes);
    // Example: a 500-byte file with "Alpha" 120 gives 380 image bytes and 120 alpha bytes; a
    // negative Alpha or one beyond the file's length is refused.
    const auto alpha = node.AttributeAs<std::int64_t>("Alpha");
    if (alpha < 0 || static_cast<std::uint64_t>(alpha) > bytes.size())
      throw platform::EConvertError("Element \"" + node.NodeName() + "\": \"Alpha\" " + std::to_string(alpha) +
                                    " outside the image file's " + std::to_string(bytes.size()) + " bytes");
    const std::size_t imageSize = bytes.size() - static_cast<std::size_t>(alpha);
    AlphaData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(imageSize), bytes.end());
    bytes.resize(imageSize);
  } else {
    // Inline form: Data and AlphaData children, each optional.
    const platform::IXMLNodeList children = node.ChildNodes();
    if (const platform::IXMLNode data = children.FindNode("Data")) ReadPayloadFromXML(data, settings, dkImage, bytes);
    if (const platform::IXMLNode alpha = children.FindNode("AlphaData"))
      ReadPayloadFromXML(alpha, settings, dkImage, AlphaData);
  }
  SetPayload(*this, bytes, "Image data length");
  Framing = ReadFramingAttr(node);
}

// ---- TSWFDefineBitsLossless -------------------------------------------------------------------

void TSWFDefineBitsLossless::AssignFrom(const TBasedSWFObject& source) {
  TSWFImageTag::AssignFrom(source);
  TSWFDefineBitsLosslessFields::operator=(AssignSource<TSWFDefineBitsLossless>(source, *this));
}

void TSWFDefineBitsLossless::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  BitmapFormat = be.ReadByte();
  Width = be.ReadWord();
  Height = be.ReadWord();
  // Only format 3 carries the colour-table size byte; other formats hold 0.
  BitmapColorTableSize = BitmapFormat == 3 ? be.ReadByte() : 0;
  // The rest of the body is kept as is, without decoding.
  SetPayload(*this, be.RemainingBytes(), "Lossless bitmap data length");
  // The bytes were only viewed, so the engine is moved past them here.
  be.SkipToEnd();
}

void TSWFDefineBitsLossless::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  be.WriteByte(BitmapFormat);
  be.WriteWord(Width);
  be.WriteWord(Height);
  if (BitmapFormat == 3) be.WriteByte(BitmapColorTableSize);
  if (OnDataWrite)
    OnDataWrite(*this, be);
  else if (DataSize() > 0)
    be.WriteBytes(DataBytes());
}

void TSWFDefineBitsLossless::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", CharacterId);
  node.SetAttribute("Width", Width);
  node.SetAttribute("Height", Height);
  std::string format;
  switch (BitmapFormat) {
    case 3:
      format = "8bit";
      break;
    case 4:
      format = "15bit";
      break;
    case 5:
      // Format 5 is named by tag kind; both names read back as 5.
      format = TagID == tagDefineBitsLossless2 ? "32bit" : "24bit";
      break;
    default:
      // Unnamed formats are written as their number so they read back unchanged.
      format = std::to_string(BitmapFormat);
      break;
  }
  node.SetAttribute("BitmapFormat", format);
  // The colour-table size appears only for format 3, matching the binary layout.
  if (BitmapFormat == 3) node.SetAttribute("BitmapColorTableSize", BitmapColorTableSize);
  if (DataSize() == 0) return;
  // With external images the file is named on the element itself; inline, the bytes go in a Data
  // child.
  if (settings.IsExternal(dkImage))
    WritePayloadToXML(node, settings, dkImage, DataBytes());
  else
    WritePayloadToXML(node.AddChild("Data"), settings, dkImage, DataBytes());
}

void TSWFDefineBitsLossless::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  Width = node.AttributeAs<std::uint16_t>("Width");
  Height = node.AttributeAs<std::uint16_t>("Height");
  const std::string format = node.Attribute("BitmapFormat");
  using platform::SameTextIgnoringAsciiCase;
  // Names match ignoring ASCII case, "32bit" and "24bit" both giving 5 whatever the tag; all-digit
  // text is read as a number, and empty or other text gives format 2.
  if (SameTextIgnoringAsciiCase(format, "32bit") || SameTextIgnoringAsciiCase(format, "24bit"))
    BitmapFormat = 5;
  else if (SameTextIgnoringAsciiCase(format, "8bit"))
    BitmapFormat = 3;
  else if (SameTextIgnoringAsciiCase(format, "15bit"))
    BitmapFormat = 4;
  else if (!format.empty() && format.find_first_not_of("0123456789") == std::string::npos)
    BitmapFormat = node.AttributeAs<std::uint8_t>("BitmapFormat");
  else
    BitmapFormat = 2;
  // An absent BitmapColorTableSize reads as 0; other formats keep 0.
  BitmapColorTableSize = BitmapFormat == 3 ? ReadAttribute(node, "BitmapColorTableSize", std::uint8_t{0}) : 0;
  std::vector<std::uint8_t> bytes;
  // The payload comes from a file named on the element or from an inline Data child.
  ReadImagePayload(node, node.ChildNodes().FindNode("Data"), settings, bytes);
  SetPayload(*this, bytes, "Lossless bitmap data length");
}

}  // namespace swf
