#include "swf/SWFObject.h"

#include "swf/RecordChecks.h"
#include "swf/SWFTagFacts.h"
#include "swf/XMLPayload.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace swf {

namespace {

std::int32_t CheckedLength(std::int64_t size, const char* what) {
  if (size < 0 || size > 0x7FFFFFFF)
    throw platform::ERangeError(std::string(what) + ": length " + std::to_string(size) +
                                " outside 0..2147483647");
  return static_cast<std::int32_t>(size);
}

// The bytes of the tags being written in this thread, one vector per level (a sprite's sub-tags
// are written while the sprite's body is), each kept with its room for the next tag of its level:
// a movie's tags are written without a new buffer each. A vector left with more than
// MaxKeptBodyRoom bytes of room gives it back.
class TBodyScratch {
public:
  TBodyScratch() {
    if (levels_.size() == depth_) levels_.push_back(std::make_unique<std::vector<std::uint8_t>>());
    bytes_ = levels_[depth_++].get();
    bytes_->clear();
  }
  ~TBodyScratch() {
    if (bytes_->capacity() > MaxKeptBodyRoom) std::vector<std::uint8_t>().swap(*bytes_);
    --depth_;
  }
  TBodyScratch(const TBodyScratch&) = delete;
  TBodyScratch& operator=(const TBodyScratch&) = delete;

  std::vector<std::uint8_t>& Bytes() { return *bytes_; }

private:
  static constexpr std::size_t MaxKeptBodyRoom = std::size_t{1} << 20;
  static thread_local std::vector<std::unique_ptr<std::vector<std::uint8_t>>> levels_;
  static thread_local std::size_t depth_;
  std::vector<std::uint8_t>* bytes_;
};

thread_local std::vector<std::unique_ptr<std::vector<std::uint8_t>>> TBodyScratch::levels_;
thread_local std::size_t TBodyScratch::depth_ = 0;

// The bytes of a long tag header, written in front of a body before its length is known.
constexpr std::size_t LongHeaderSize = 6;
constexpr std::size_t ShortHeaderSize = 2;

// Attribute of a tag that keeps a header form the rule would not give it.
// Attribute of a tag that keeps bytes after those its class reads.
constexpr std::string_view ExtraBytesAttr = "ExtraBytes";

// The payload of a raw tag or binary data into the object, from its element.
void ReadNotIdentPayload(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TSWFDataObject& tag) {
  std::vector<std::uint8_t> bytes;
  ReadPayloadFromXML(node, settings, dkNotIdent, bytes);
  tag.SetData(bytes.data(), CheckedCast<std::int32_t>(bytes.size(), "Payload length"));
}

}  // namespace

void TBasedSWFObject::ReadFromXML(const platform::IXMLNode&, TXMLReadWriteSettings&) {}

std::string TAssignFamily<TBasedSWFObject>::TypeName(const TBasedSWFObject& object) { return ClassNameOf(typeid(object)); }

// ---- Tag header ------------------------------------------------------------------------------

std::string TagForMessage(std::uint16_t code) {
  std::string text = "tag " + std::to_string(code);
  if (const TTagFacts* facts = FindTagFacts(code)) text += " (" + std::string(facts->Name) + ")";
  return text;
}

bool AlwaysLongHeader(std::uint16_t code) {
  const TTagFacts* facts = FindTagFacts(code);
  return facts != nullptr && facts->AlwaysLong;
}

namespace {

// The bytes of a tag header (2, or 6 in the long form) into `out`; their count. ERangeError as
// WriteTagHeader.
std::size_t TagHeaderBytes(std::uint16_t code, std::int32_t length, bool longForm, std::uint8_t* out) {
  if (code > MaxTagCode) RaiseFieldRange("Tag code", code, 10);
  if (length < 0) RaiseFieldRange("Tag length", length, 32);
  if (!longForm && length >= LongTagLength) RaiseFieldRange("Short tag length", length, 6);
  const auto word = static_cast<std::uint16_t>(code << 6 | (longForm ? LongTagLength : length));
  out[0] = static_cast<std::uint8_t>(word);
  out[1] = static_cast<std::uint8_t>(word >> 8);
  if (!longForm) return 2;
  const auto value = static_cast<std::uint32_t>(length);
  for (unsigned i = 0; i < 4; ++i) out[2 + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return 6;
}

}  // namespace

void WriteTagHeader(TBitsEngine& be, std::uint16_t code, std::int32_t length, bool longForm) {
  std::uint8_t bytes[6];
  const std::size_t count = TagHeaderBytes(code, length, longForm, bytes);
  // The word pads pending bits away first, as WriteWord does.
  be.FlushBits(true);
  be.WriteBytes(bytes, count);
}

TWrittenTag DescribeWrittenTag(const TSWFObject& tag, std::int64_t written) {
  // A long header makes the tag six bytes longer than its body, a short one two; End and
  // ShowFrame of a class of their own are the header word alone, whatever BodySize holds.
  if (written == static_cast<std::int64_t>(tag.BodySize) + 6 && written >= 6)
    return {tag.BodySize, true};
  return {CheckedLength(written - 2, "Written tag"), false};
}

// ---- TSWFObject ------------------------------------------------------------------------------

void TSWFObject::AssignFrom(const TBasedSWFObject& source) {
  const auto& other = AssignSource<TSWFObject>(source, *this);
  TSWFObjectFields::operator=(other);
}

void TSWFObject::ReadData(TBitsEngine&) {}

void TSWFObject::ReadBody(TBitsEngine& be) {
  ExtraBytes.clear();
  ReadData(be);
  const std::span<const std::uint8_t> rest = be.RemainingBytes();
  ExtraBytes.assign(rest.begin(), rest.end());
}

void TSWFObject::WriteToStream(TBitsEngine& be) {
  StoreComputedFields();
  WriteTag(be);
}

void TSWFObject::WriteTag(TBitsEngine& be) const {
  if (TagID == tagEnd || TagID == tagShowFrame) {
    if (ExtraBytes.empty()) {
      WriteTagHeader(be, TagID, 0, HeaderForm == THeaderForm::Long);
      return;
    }
    BodySize = CheckedLength(static_cast<std::int64_t>(ExtraBytes.size()), "Tag body");
    WriteTagHeader(be, TagID, BodySize, UseLongHeader(TagID, BodySize));
    be.WriteBytes(ExtraBytes);
    return;
  }
  // Room for the body as it was read (or last written), which most writes give again (up to
  // 16 MiB: beyond, the output grows as it is written).
  const std::size_t expected =
      BodySize > 0 ? std::min<std::size_t>(static_cast<std::size_t>(BodySize), std::size_t{1} << 24) : 0;
  if (be.WritesOwnEnd()) {
    WriteTagInPlace(be, expected);
    return;
  }
  // Any other output: the body goes to a vector of its own first, so that its length is known
  // before the header, then header and body go out.
  TBodyScratch scratch;
  TBitsEngine body(std::move(scratch.Bytes()));
  body.Reserve(expected);
  WriteWholeBody(body);
  const std::span<const std::uint8_t> bytes = body.Written();
  BodySize = CheckedLength(static_cast<std::int64_t>(bytes.size()), "Tag body");
  WriteTagHeader(be, TagID, BodySize, UseLongHeader(TagID, BodySize));
  be.WriteBytes(bytes);
  scratch.Bytes() = body.TakeBytes();
}

void TSWFObject::WriteWholeBody(TBitsEngine& be) const {
  WriteData(be);
  // A body ends on a byte: bits WriteData left pending are a fault of its writer, which did not
  // pad where the layout does.
  RequireWholeBody(be, *this);
  if (!ExtraBytes.empty()) be.WriteBytes(ExtraBytes);
}

void TSWFObject::WriteTagInPlace(TBitsEngine& be, std::size_t expected) const {
  // The body goes straight behind room for the header it was read (or last written) with; once
  // its length is known the header is put in front of it, the body moving by four bytes only
  // when the length calls for the other form. A write that fails leaves nothing of the tag.
  const auto start = static_cast<std::size_t>(be.Position());
  const std::size_t room = UseLongHeader(TagID, BodySize) ? LongHeaderSize : ShortHeaderSize;
  try {
    constexpr std::uint8_t zeros[LongHeaderSize] = {};
    be.WriteBytes(zeros, room);
    be.Reserve(expected);
    WriteWholeBody(be);
    BodySize = CheckedLength(be.Position() - static_cast<std::int64_t>(start + room), "Tag body");
    const bool longForm = UseLongHeader(TagID, BodySize);
    const std::size_t header = longForm ? LongHeaderSize : ShortHeaderSize;
    std::uint8_t bytes[LongHeaderSize];
    TagHeaderBytes(TagID, BodySize, longForm, bytes);
    if (header != room) be.ResizeRange(start, room, header);
    be.PatchBytes(start, bytes, header);
  } catch (...) {
    be.Truncate(start);
    throw;
  }
}

bool TSWFObject::UseLongHeader(std::uint16_t code, std::int32_t length) const {
  if (HeaderForm == THeaderForm::Long) return true;
  if (HeaderForm == THeaderForm::Short && length < LongTagLength) return false;
  return length >= LongTagLength || AlwaysLongHeader(code);
}

void TSWFObject::WriteData(TBitsEngine&) const {}

void TSWFObject::WriteToXML(const platform::IXMLNode&, TXMLReadWriteSettings&) const {}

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

void TSWFDataObject::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDataObject>(source, *this);
  if (other.OnDataWrite) {
    OnDataWrite = other.OnDataWrite;
  } else if (other.dataSize_ > 0) {
    SetData(other.data_, other.dataSize_);
  }
}

// ---- TSWFByteCodeTag -------------------------------------------------------------------------

void TSWFByteCodeTag::AssignFrom(const TBasedSWFObject& source) {
  TSWFDataObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFByteCodeTag>(source, *this);
  TSWFByteCodeTagFields::operator=(other);
}

void TSWFByteCodeTag::ReadData(TBitsEngine& be) {
  if (BodySize < 0) RaiseFieldRange("Tag length", BodySize, 31);
  ClearData();
  if (BodySize > 0) {
    // Checked before allocating, so a length that the view cannot hold allocates nothing.
    CheckCountFits(be, static_cast<std::uint64_t>(BodySize), 1, "Raw tag body bytes");
    std::uint8_t* target = AllocData(BodySize);
    be.ReadBytes(target, static_cast<std::size_t>(BodySize));
  }
}

void TSWFByteCodeTag::WriteTag(TBitsEngine& be) const {
  const std::int32_t size =
      CheckedLength(static_cast<std::int64_t>(DataSize()) + static_cast<std::int64_t>(ExtraBytes.size()), "Tag body");
  WriteTagHeader(be, OriginalCode, size, UseLongHeader(OriginalCode, size));
  BodySize = size;
  if (DataSize() > 0) be.WriteBytes(Data(), static_cast<std::size_t>(DataSize()));
  be.WriteBytes(ExtraBytes);
}

void TSWFByteCodeTag::WriteData(TBitsEngine& be) const {
  if (DataSize() > 0) be.WriteBytes(Data(), static_cast<std::size_t>(DataSize()));
}

void TSWFByteCodeTag::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  WritePayloadToXML(node, settings, dkNotIdent, DataBytes(), "_" + std::to_string(OriginalCode));
}

void TSWFByteCodeTag::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ReadNotIdentPayload(node, settings, *this);
}

std::unique_ptr<TSWFByteCodeTag> MakeRawTag(std::uint16_t originalCode, const std::uint8_t* body,
                                            std::int32_t length, THeaderForm form,
                                            std::string message) {
  auto raw = std::make_unique<TSWFByteCodeTag>();
  raw->OriginalCode = originalCode;
  raw->Message = std::move(message);
  raw->HeaderForm = form;
  raw->BodySize = length;
  raw->SetData(body, length);
  return raw;
}

std::uint16_t WrittenTagCode(const TSWFObject& tag) {
  if (const auto* raw = AsByteCodeTag(tag)) return raw->OriginalCode;
  return tag.TagID;
}

bool IsEndTag(const TSWFObject& tag) { return tag.ObjectLevel() == 0 && WrittenTagCode(tag) == tagEnd; }

void WriteHeaderFormAttr(const platform::IXMLNode& node, const TSWFObject& tag) {
  const std::uint16_t code = WrittenTagCode(tag);
  const auto* raw = AsByteCodeTag(tag);
  const std::int64_t extra = static_cast<std::int64_t>(tag.ExtraBytes.size());
  const std::int64_t length = raw != nullptr ? raw->DataSize() + extra : tag.BodySize;
  // The form the rule gives, and the one written: a short header cannot hold a length from
  // LongTagLength on.
  const bool ruleLong = length >= LongTagLength || AlwaysLongHeader(code);
  const bool writtenLong = tag.HeaderForm == THeaderForm::Rule ? ruleLong
                                                               : tag.HeaderForm == THeaderForm::Long || length >= LongTagLength;
  WriteKeptAttr(node, TKept::LongHeader, writtenLong, ruleLong);
}

void ReadHeaderFormAttr(const platform::IXMLNode& node, TSWFObject& tag) {
  tag.HeaderForm = THeaderForm::Rule;
  if (const std::optional<bool> isLong = ReadKeptAttrIfAny<bool>(node, TKept::LongHeader))
    tag.HeaderForm = *isLong ? THeaderForm::Long : THeaderForm::Short;
}

void WriteExtraBytesAttr(const platform::IXMLNode& node, const TSWFObject& tag) {
  if (!tag.ExtraBytes.empty()) node.SetAttribute(ExtraBytesAttr, BytesToHex(tag.ExtraBytes));
}

void ReadExtraBytesAttr(const platform::IXMLNode& node, TSWFObject& tag) {
  tag.ExtraBytes.clear();
  if (!node.HasAttribute(ExtraBytesAttr)) return;
  const std::string text = node.Attribute(ExtraBytesAttr);
  // An odd digit would lose half a byte: the text is refused rather than cut.
  if (text.size() % 2 != 0)
    throw platform::EConvertError("'" + text.substr(0, 40) + "' is not a valid hexadecimal text");
  tag.ExtraBytes = HexToBytes(text);
}

}  // namespace swf
