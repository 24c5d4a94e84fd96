#include "swf/SWFObject.h"

#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace swf {

namespace {

// The class name of an object for error messages ("swf::TSWFDefineSprite").
std::string ClassNameOf(const TBasedSWFObject& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::int32_t CheckedLength(std::int64_t size, const char* what) {
  if (size < 0 || size > 0x7FFFFFFF)
    throw platform::ERangeError(std::string(what) + ": length " + std::to_string(size) +
                                " outside 0..2147483647");
  return static_cast<std::int32_t>(size);
}

// Attribute of a raw tag whose header was long although neither its length nor its code needs it.
constexpr std::string_view LongHeaderAttr = "LongHeader";
// Attribute naming the external file of a payload.
constexpr std::string_view FileAttr = "File";

// The payload of a raw tag or DefineBinaryData into its element: the hexadecimal text, or, when
// the settings keep "notident" data outside, an external file whose name carries `code` before
// its extension when one is given.
void WritePayloadToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings,
                       const TSWFDataObject& tag, std::optional<std::uint16_t> code) {
  const std::int32_t size = tag.DataSize();
  if (size <= 0 || !settings.IsExternal(dkNotIdent)) {
    node.SetText(size > 0 ? BytesToHex(tag.Data(), static_cast<std::size_t>(size)) : std::string());
    return;
  }
  std::string name = settings.NextFileName(dkNotIdent);
  if (code) {
    // NextFileName ends every name with the extension; the code goes in front of it.
    const std::size_t extension = name.ends_with(settings.Extension) ? settings.Extension.size() : 0;
    name.insert(name.size() - extension, "_" + std::to_string(*code));
  }
  node.SetAttribute(FileAttr, settings.WriteExternalFile(dkNotIdent, name, tag.Data(), static_cast<std::size_t>(size)));
}

// The payload from the external file that "File" names (none when the file does not exist), or
// from the element's hexadecimal text.
void ReadPayloadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TSWFDataObject& tag) {
  tag.ClearData();
  std::vector<std::uint8_t> bytes;
  if (node.HasAttribute(FileAttr)) {
    if (!settings.ReadExternalFile(dkNotIdent, node.Attribute(FileAttr), bytes)) return;
  } else {
    const std::string text = node.Text();
    if (text.empty()) return;
    bytes = HexToBytes(text);
  }
  tag.SetData(bytes.data(), CheckedCast<std::int32_t>(bytes.size(), "Payload length"));
}

}  // namespace

void TBasedSWFObject::ReadFromXML(const platform::IXMLNode&, TXMLReadWriteSettings&) {}

void RaiseAssignError(const TBasedSWFObject& source, const TBasedSWFObject& target) {
  throw platform::EConvertError("Cannot assign a " + ClassNameOf(source) + " to a " +
                                ClassNameOf(target));
}

// ---- Tag header ------------------------------------------------------------------------------

bool AlwaysLongHeader(std::uint16_t code) {
  return code == tagSoundStreamBlock || code == tagDefineBitsLossless ||
         code == tagDefineBitsLossless2 || code == tagDefineVideoStream;
}

void WriteTagHeader(TBitsEngine& be, std::uint16_t code, std::int32_t length, bool longForm) {
  if (code > MaxTagCode) RaiseFieldRange("Tag code", code, 10);
  if (length < 0) RaiseFieldRange("Tag length", length, 32);
  if (!longForm && length >= LongTagLength) RaiseFieldRange("Short tag length", length, 6);
  const auto word = static_cast<std::uint16_t>(code << 6);
  if (longForm) {
    be.WriteWord(static_cast<std::uint16_t>(word | LongTagLength));
    be.WriteDWord(static_cast<std::uint32_t>(length));
  } else {
    be.WriteWord(static_cast<std::uint16_t>(word | length));
  }
}

TWrittenTag DescribeWrittenTag(const TSWFObject& tag, std::int64_t written) {
  // A long header makes the tag six bytes longer than its body, a short one two; End and
  // ShowFrame of a class of their own are the header word alone, whatever BodySize holds.
  if (written == static_cast<std::int64_t>(tag.BodySize) + 6 && written >= 6)
    return {tag.BodySize, true};
  return {CheckedLength(written - 2, "Written tag"), false};
}

// ---- TSWFObject ------------------------------------------------------------------------------

void TSWFObject::Assign(const TBasedSWFObject& source) {
  BodySize = AssignSource<TSWFObject>(source, *this).BodySize;
}

void TSWFObject::ReadData(TBitsEngine&) {}

void TSWFObject::WriteData(TBitsEngine&) {}

void TSWFObject::WriteToXML(const platform::IXMLNode&, TXMLReadWriteSettings&) {}

void TSWFObject::WriteToStream(TBitsEngine& be) {
  if (TagID == tagEnd || TagID == tagShowFrame) {
    WriteTagHeader(be, TagID, 0, false);
    return;
  }
  TBitsEngine body;
  WriteData(body);
  const std::span<const std::uint8_t> bytes = body.Written();
  BodySize = CheckedLength(static_cast<std::int64_t>(bytes.size()), "Tag body");
  WriteTagHeader(be, TagID, BodySize, BodySize >= LongTagLength || AlwaysLongHeader(TagID));
  be.WriteBytes(bytes);
}

std::int32_t TSWFObject::GetFullSize() const {
  return BodySize + 2 + (BodySize >= LongTagLength ? 4 : 0);
}

// ---- TSWFDataObject --------------------------------------------------------------------------

void TSWFDataObject::SetData(const void* data, std::int32_t size) {
  std::uint8_t* target = AllocData(size);
  if (size > 0) std::memcpy(target, data, static_cast<std::size_t>(size));
}

std::uint8_t* TSWFDataObject::AllocData(std::int32_t size) {
  if (size < 0) RaiseFieldRange("Payload length", size, 31);
  owned_ = size > 0 ? std::unique_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(size)])
                    : nullptr;
  data_ = owned_.get();
  dataSize_ = size;
  selfDestroy_ = true;
  return owned_.get();
}

void TSWFDataObject::SetDataRef(const std::uint8_t* data, std::int32_t size) {
  if (size < 0) RaiseFieldRange("Payload length", size, 31);
  owned_.reset();
  data_ = size > 0 ? data : nullptr;
  dataSize_ = size;
  selfDestroy_ = false;
}

void TSWFDataObject::ClearData() {
  owned_.reset();
  data_ = nullptr;
  dataSize_ = 0;
  selfDestroy_ = true;
}

void TSWFDataObject::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDataObject>(source, *this);
  if (other.OnDataWrite) {
    OnDataWrite = other.OnDataWrite;
  } else if (other.dataSize_ > 0) {
    SetData(other.data_, other.dataSize_);
  }
}

// ---- TSWFByteCodeTag -------------------------------------------------------------------------

void TSWFByteCodeTag::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  const auto& other = AssignSource<TSWFByteCodeTag>(source, *this);
  OriginalCode = other.OriginalCode;
  Message = other.Message;
  LongHeader = other.LongHeader;
}

void TSWFByteCodeTag::WriteToStream(TBitsEngine& be) {
  const std::int32_t size = DataSize();
  WriteTagHeader(be, OriginalCode, size,
                 LongHeader || size >= LongTagLength || AlwaysLongHeader(OriginalCode));
  BodySize = size;
  if (size > 0) be.WriteBytes(Data(), static_cast<std::size_t>(size));
}

void TSWFByteCodeTag::ReadData(TBitsEngine& be) {
  if (BodySize < 0) RaiseFieldRange("Tag length", BodySize, 31);
  ClearData();
  if (BodySize > 0) {
    // Check the bytes before allocating (Skip raises EReadError when they are not there), so a
    // length that the view cannot hold allocates nothing.
    if (be.BytesLeft() < static_cast<std::size_t>(BodySize)) be.Skip(static_cast<std::size_t>(BodySize));
    std::uint8_t* target = AllocData(BodySize);
    be.ReadBytes(target, static_cast<std::size_t>(BodySize));
  }
}

void TSWFByteCodeTag::WriteData(TBitsEngine& be) {
  if (DataSize() > 0) be.WriteBytes(Data(), static_cast<std::size_t>(DataSize()));
}

void TSWFByteCodeTag::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  if (LongHeader && DataSize() < LongTagLength && !AlwaysLongHeader(OriginalCode))
    node.SetAttribute(LongHeaderAttr, true);
  WritePayloadToXML(node, settings, *this, OriginalCode);
}

void TSWFByteCodeTag::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  LongHeader = ReadAttribute(node, LongHeaderAttr, false);
  ReadPayloadFromXML(node, settings, *this);
}

std::unique_ptr<TSWFByteCodeTag> MakeRawTag(std::uint16_t originalCode, const std::uint8_t* body,
                                            std::int32_t length, bool longHeader,
                                            std::string message) {
  auto raw = std::make_unique<TSWFByteCodeTag>();
  raw->OriginalCode = originalCode;
  raw->Message = std::move(message);
  raw->LongHeader = longHeader;
  raw->BodySize = length;
  raw->SetData(body, length);
  return raw;
}

std::uint16_t WrittenTagCode(const TSWFObject& tag) {
  if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(&tag)) return raw->OriginalCode;
  return tag.TagID;
}

bool IsEndTag(const TSWFObject& tag) {
  if (tag.ObjectLevel() != 0) return false;
  if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(&tag))
    return raw->OriginalCode == tagEnd && raw->DataSize() == 0 && !raw->LongHeader;
  return tag.TagID == tagEnd;
}

// ---- TSWFDefineBinaryData --------------------------------------------------------------------

void TSWFDefineBinaryData::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  CharacterId = AssignSource<TSWFDefineBinaryData>(source, *this).CharacterId;
}

void TSWFDefineBinaryData::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  be.ReadDWord();
  const std::int64_t payload = static_cast<std::int64_t>(BodySize) - 6;
  ClearData();
  if (payload > 0) {
    if (be.BytesLeft() < static_cast<std::size_t>(payload)) be.Skip(static_cast<std::size_t>(payload));
    std::uint8_t* target = AllocData(static_cast<std::int32_t>(payload));
    be.ReadBytes(target, static_cast<std::size_t>(payload));
  }
}

void TSWFDefineBinaryData::WriteData(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  be.WriteDWord(0);
  if (OnDataWrite) {
    OnDataWrite(*this, be);
  } else if (DataSize() > 0) {
    be.WriteBytes(Data(), static_cast<std::size_t>(DataSize()));
  }
}

void TSWFDefineBinaryData::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  node.SetAttribute("ID", CharacterId);
  WritePayloadToXML(node, settings, *this, std::nullopt);
}

void TSWFDefineBinaryData::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  ReadPayloadFromXML(node, settings, *this);
}

// ---- TSWFSetBackgroundColor ------------------------------------------------------------------

void TSWFSetBackgroundColor::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  Color.Assign(AssignSource<TSWFSetBackgroundColor>(source, *this).Color);
}

void TSWFSetBackgroundColor::ReadData(TBitsEngine& be) { Color.SetRec(be.ReadRGB()); }

void TSWFSetBackgroundColor::WriteData(TBitsEngine& be) { be.WriteRGB(Color.GetRec()); }

void TSWFSetBackgroundColor::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  WriteRGBAttr(node, ColorNotationHash, "Color", Color.GetRec());
}

void TSWFSetBackgroundColor::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Color.SetRec(ReadRGBAttr(node, "Color"));
}

}  // namespace swf
