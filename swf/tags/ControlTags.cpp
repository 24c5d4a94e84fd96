/*
 * Reads and writes the bodies of the control and metadata tags in two forms: the binary body
 * through a TBitsEngine, and an XML element through IXMLNode. Each class pairs ReadData with
 * WriteData and ReadFromXML with WriteToXML over the same fields. AssignFrom copies the base
 * object first and then the source's fields, in most classes through the plain fields struct in
 * one step. The helpers at the top parse the number texts of ProductInfo's attributes. Rows ties
 * each class to its tag code and name, and ControlTagClasses returns it as a span.
 */
#include "swf/tags/ControlTags.h"

#include "swf/EncodedU32Forms.h"

#include "swf/MD5Crypt.h"
#include "swf/RecordChecks.h"
#include "swf/SWFConsts.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

namespace swf {

namespace {

// One row per class of this family, pairing the class with its tag code and its name;
// ControlTagClasses returns exactly these rows.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFEnd>(tagEnd, "End"),
    TagClass<TSWFShowFrame>(tagShowFrame, "ShowFrame"),
    TagClass<TSWFSetBackgroundColor>(tagSetBackgroundColor, "SetBackgroundColor"),
    TagClass<TSWFProtect>(tagProtect, "Protect"),
    TagClass<TSWFProductInfo>(tagProductInfo, "ProductInfo"),
    TagClass<TSWFFrameLabel>(tagFrameLabel, "FrameLabel"),
    TagClass<TSWFExportAssets>(tagExportAssets, "ExportAssets"),
    TagClass<TSWFImportAssets>(tagImportAssets, "ImportAssets"),
    TagClass<TSWFEnableDebugger>(tagEnableDebugger, "EnableDebugger"),
    TagClass<TSWFEnableDebugger2>(tagEnableDebugger2, "EnableDebugger2"),
    TagClass<TSWFScriptLimits>(tagScriptLimits, "ScriptLimits"),
    TagClass<TSWFSetTabIndex>(tagSetTabIndex, "SetTabIndex"),
    TagClass<TSWFFileAttributes>(tagFileAttributes, "FileAttributes"),
    TagClass<TSWFImportAssets2>(tagImportAssets2, "ImportAssets2"),
    TagClass<TSWFSymbolClass>(tagSymbolClass, "SymbolClass"),
    TagClass<TSWFMetadata>(tagMetadata, "Metadata"),
    TagClass<TSWFDefineScalingGrid>(tagDefineScalingGrid, "DefineScalingGrid"),
    TagClass<TSWFDefineSceneAndFrameLabelData>(tagDefineSceneAndFrameLabelData, "DefineSceneAndFrameLabelData"),
};

// The longest hash text a protection tag holds (the bytes in front of its 0 byte).
constexpr std::size_t MaxHashLength = 254;

// An integer of an attribute text, or nothing when the text is no integer (a number that does
// not fit 64 bits counts as none too).
std::optional<std::int64_t> IntegerOf(std::string_view text) {
  // An empty part, as from "1..2" or from a trailing dot, counts as no integer.
  if (text.empty()) return std::nullopt;
  try {
    // Only EConvertError becomes nothing here; any other exception from the parser passes on to
    // the caller.
    return platform::ParseInteger<std::int64_t>(text);
  } catch (const platform::EConvertError&) {
    return std::nullopt;
  }
}

// A 32-bit attribute written as a signed decimal, read back as signed or unsigned 32-bit.
std::uint32_t ReadWord32Attr(const IXMLNode& node, std::string_view name) {
  const auto value = node.AttributeAs<std::int64_t>(name);
  // Accepts -2^31 to 2^32 - 1, so both the signed decimal WriteToXML writes and an unsigned one
  // read back; the cast wraps a negative value modulo 2^32, so -1 and 4294967295 both give
  // 0xFFFFFFFF.
  if (value < -0x80000000LL || value > 0xFFFFFFFFLL)
    throw platform::ERangeError(std::string(name) + ": " + std::to_string(value) + " does not fit in 32 bits");
  return static_cast<std::uint32_t>(value);
}

// Up to 8 characters from `start` as a hexadecimal number, or nothing when they are none.
std::optional<std::uint32_t> HexOf(std::string_view text, std::size_t start) {
  // A start at or past the end gives nothing, as for a Date text of 9 characters or fewer read at
  // 9.
  if (start >= text.size()) return std::nullopt;
  // Fewer than 8 characters left are taken as they are, so "1A" at the end gives 0x1A; characters
  // after the eighth are not read.
  const std::string_view digits = text.substr(start, 8);
  std::uint32_t value = 0;
  for (const char c : digits) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else
      return std::nullopt;
    // Four bits per digit, and at most eight digits fill exactly 32 bits, so nothing is shifted
    // out; "0000012C" gives 300.
    value = value << 4 | digit;
  }
  return value;
}

// The parts of a text between "." separators.
std::vector<std::string_view> SplitAtDots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

std::span<const TTagClassRow> ControlTagClasses() { return Rows; }

// ---- TSWFSetBackgroundColor ------------------------------------------------------------------

void TSWFSetBackgroundColor::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  Color.Assign(AssignSource<TSWFSetBackgroundColor>(source, *this).Color);
}

void TSWFSetBackgroundColor::ReadData(TBitsEngine& be) { Color.SetRec(be.ReadRGB()); }

void TSWFSetBackgroundColor::WriteData(TBitsEngine& be) const { be.WriteRGB(Color.GetRec()); }

void TSWFSetBackgroundColor::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  WriteRGBAttr(node, ColorNotationHash, "Color", Color.GetRec());
}

void TSWFSetBackgroundColor::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Color.SetRec(ReadRGBAttr(node, "Color"));
}

// ---- TSWFFrameLabel --------------------------------------------------------------------------

void TSWFFrameLabel::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFFrameLabel>(source, *this);
  // Name and IsAnchor are copied together through the fields base, so a field added to
  // TSWFFrameLabelFields is copied with no change here.
  TSWFFrameLabelFields::operator=(other);
}

void TSWFFrameLabel::ReadData(TBitsEngine& be) {
  Name = be.ReadString();
  // Reset first, so a label without the anchor byte does not keep the flag from an earlier read.
  IsAnchor = false;
  // The anchor flag is the one byte 1 after the name. Another byte, or more bytes, would not be
  // written back: they stay unread and the tag is kept raw.
  const std::span<const std::uint8_t> rest = be.RemainingBytes();
  // A rest of 01 sets the anchor and consumes the byte. A rest of 02 or 01 00 stays in the engine,
  // and the unread bytes mark the body as one this class cannot give back.
  if (rest.size() == 1 && rest[0] == 1) IsAnchor = be.ReadByte() != 0;
}

void TSWFFrameLabel::WriteData(TBitsEngine& be) const {
  WriteZeroTerminatedString(be, Name, "FrameLabel Name");
  // Only an anchor adds the byte, matching the reader, which accepts exactly that one byte.
  if (IsAnchor) be.WriteByte(1);
}

void TSWFFrameLabel::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("Name", Name);
  node.SetAttribute("isAnchor", IsAnchor);
}

void TSWFFrameLabel::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Name = node.Attribute("Name");
  IsAnchor = ReadAttribute(node, "isAnchor", false);
}

// ---- TSWFProtect -----------------------------------------------------------------------------

std::uint8_t TSWFProtect::MinVersion() const { return Hash.empty() && Password.empty() ? 2 : 5; }

void TSWFProtect::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  TSWFProtectFields::operator=(AssignSource<TSWFProtect>(source, *this));
}

void TSWFProtect::ReadData(TBitsEngine& be) {
  // Every field is reset, so nothing from an earlier read stays behind; an empty body then means
  // no password at all.
  Hash.clear();
  Password.clear();
  Reserved = 0;
  KeepsEmptyHash = false;
  // An empty body leaves no word, no hash and KeepsEmptyHash false, so WriteData again writes
  // nothing.
  if (be.AtEnd()) return;
  Reserved = be.ReadWord();
  // The hash: at most 255 bytes up to a 0 byte, which must end the body.
  const std::span<const std::uint8_t> rest = be.RemainingBytes();
  // The 0 byte is searched for only in the first 255 bytes, the most that a hash of MaxHashLength
  // bytes and its terminator take. A body that is just the reserved word leaves a window of 0 and
  // raises EReadError.
  const std::size_t window = std::min(rest.size(), MaxHashLength + 1);
  const void* zero = window > 0 ? std::memchr(rest.data(), 0, window) : nullptr;
  if (zero == nullptr)
    throw platform::EReadError("Protect: the hash of " + std::to_string(rest.size()) +
                               " bytes has no 0 byte within its first " + std::to_string(MaxHashLength + 1));
  // The hash's length is the offset of its 0 byte; a rest of 61 62 63 00 gives 3.
  const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data());
  // The 0 byte must be the body's last byte: a rest of 61 00 62 leaves one byte after it and
  // raises EConvertError.
  if (length + 1 != rest.size())
    throw platform::EConvertError("Protect: " + std::to_string(rest.size() - length - 1) +
                                  " bytes after the hash's 0 byte");
  Hash.assign(reinterpret_cast<const char*>(rest.data()), length);
  // Consumes the hash and its 0 byte, so the engine ends at the end of the body.
  be.Skip(length + 1);
  // A body of 00 00 00 (word 0 and an empty hash) sets the flag, so those three bytes are written
  // back rather than an empty body.
  KeepsEmptyHash = Hash.empty();
}

// Hash is filled from Password here and not in WriteData, which is const and writes Hash as it
// stands.
void TSWFProtect::StoreComputedFields() { HashPassword(); }

void TSWFProtect::WriteData(TBitsEngine& be) const {
  // With no hash and no kept empty hash the body stays empty, which matches the reader's empty
  // case.
  if (Hash.empty() && !KeepsEmptyHash) return;
  // A longer hash would put its 0 byte past the 255 bytes that ReadData searches.
  if (Hash.size() > MaxHashLength)
    throw platform::ERangeError("Protect: a hash of " + std::to_string(Hash.size()) + " bytes, at most " +
                                std::to_string(MaxHashLength) + " can be read back");
  be.WriteWord(Reserved);
  WriteZeroTerminatedString(be, Hash, TagCodeToName(TagID) + " Hash");
}

void TSWFProtect::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  // A password gets a new hash, as on every write; the object keeps its own.
  const std::string hash = Password.empty() ? Hash : MD5Crypt(Password, "");
  // An empty hash is written as an empty "Hash" only with KeepsEmptyHash, so that ReadFromXML
  // restores the flag from it.
  if (!hash.empty() || KeepsEmptyHash) node.SetAttribute("Hash", EscapeControlChars(hash));
  // Reserved is written only when it differs from 0, the value it gets on reading back.
  WriteKeptAttr(node, TKept::ProtectReserved, Reserved, 0);
}

void TSWFProtect::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Reserved = ReadKeptAttr<std::uint16_t>(node, TKept::ProtectReserved);
  Hash.clear();
  Password.clear();
  KeepsEmptyHash = false;
  // Hash takes precedence: when both attributes are present, the password is ignored and
  // KeepsEmptyHash follows the Hash text alone.
  if (node.HasAttribute("Hash")) {
    Hash = UnescapeControlChars(node.Attribute("Hash"));
    KeepsEmptyHash = Hash.empty();
  } else if (node.HasAttribute("Password")) {
    Password = node.Attribute("Password");
  }
}

void TSWFProtect::HashPassword() {
  // Without a password Hash stays as read, so a tag from a file is written back with its own hash.
  if (!Password.empty()) Hash = MD5Crypt(Password, "");
}

// ---- TSWFExportAssets ------------------------------------------------------------------------

void TSWFExportAssets::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFExportAssets>(source, *this);
  // Appends rather than replaces. Assigning into a new object gives a copy; assigning into one
  // that holds assets gives both lists, duplicates kept.
  Assets.insert(Assets.end(), other.Assets.begin(), other.Assets.end());
}

void TSWFExportAssets::ReadData(TBitsEngine& be) { ReadAssets(be); }

void TSWFExportAssets::WriteData(TBitsEngine& be) const { WriteAssets(be); }

void TSWFExportAssets::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  WriteAssetsToXML(node);
}

void TSWFExportAssets::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  ReadAssetsFromXML(node);
}

void TSWFExportAssets::AddAsset(std::string_view name, std::uint16_t id) {
  for (TSWFAsset& asset : Assets) {
    // Only the first match is updated; when a name is present twice, its second entry keeps its
    // ID.
    if (platform::SameTextIgnoringAsciiCase(asset.Name, name)) {
      asset.ID = id;
      return;
    }
  }
  // A new name goes to the end, so the existing entries keep their order.
  Assets.push_back({id, std::string(name)});
}

void TSWFExportAssets::ReadAssets(TBitsEngine& be) {
  // Cleared first, so reading a body again replaces the list.
  Assets.clear();
  const std::uint16_t count = be.ReadWord();
  // An asset takes at least its ID and the name's 0 byte.
  CheckCountFits(be, count, 3, TagCodeToName(TagID) + " assets");
  // The reserve comes only after the count check, so a large count in a short body raises before
  // memory is taken; 100 assets need at least 300 bytes left.
  Assets.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    TSWFAsset asset;
    asset.ID = be.ReadWord();
    asset.Name = be.ReadString();
    Assets.push_back(std::move(asset));
  }
}

void TSWFExportAssets::WriteAssets(TBitsEngine& be) const {
  // CheckedCast raises for more than 65535 assets, the most a UI16 count can hold.
  be.WriteWord(CheckedCast<std::uint16_t>(Assets.size(), "Asset count"));
  // The field name for error messages is built once, from the tag's own name, so ImportAssets and
  // SymbolClass report under their names.
  const std::string field = TagCodeToName(TagID) + " Name";
  for (const TSWFAsset& asset : Assets) {
    be.WriteWord(asset.ID);
    WriteZeroTerminatedString(be, asset.Name, field);
  }
}

void TSWFExportAssets::WriteAssetsToXML(const platform::IXMLNode& node) const {
  for (const TSWFAsset& asset : Assets) {
    // Children are always named "Object" here, while the reader accepts any name.
    const platform::IXMLNode child = node.AddChild("Object");
    child.SetAttribute("ID", asset.ID);
    child.SetAttribute("Name", asset.Name);
  }
}

void TSWFExportAssets::ReadAssetsFromXML(const platform::IXMLNode& node) {
  // Appended as the file reader appends them: a name met twice (in any letter case) is two assets
  // in the file, and merging them here would drop one on the way through XML.
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    TSWFAsset asset;
    asset.Name = child.Attribute("Name");
    asset.ID = child.AttributeAs<std::uint16_t>("ID");
    Assets.push_back(std::move(asset));
  }
}

// ---- TSWFImportAssets ------------------------------------------------------------------------

void TSWFImportAssets::AssignFrom(const TBasedSWFObject& source) {
  // ExportAssets' copy appends the assets; the URL is then replaced.
  TSWFExportAssets::AssignFrom(source);
  URL = AssignSource<TSWFImportAssets>(source, *this).URL;
}

void TSWFImportAssets::ReadData(TBitsEngine& be) {
  // The URL comes before the count, the only difference from the body of ExportAssets.
  URL = be.ReadString();
  ReadAssets(be);
}

void TSWFImportAssets::WriteData(TBitsEngine& be) const {
  WriteZeroTerminatedString(be, URL, "ImportAssets URL");
  WriteAssets(be);
}

void TSWFImportAssets::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("URL", URL);
  WriteAssetsToXML(node);
}

void TSWFImportAssets::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  URL = node.Attribute("URL");
  ReadAssetsFromXML(node);
}

// ---- TSWFImportAssets2 -----------------------------------------------------------------------

void TSWFImportAssets2::AssignFrom(const TBasedSWFObject& source) {
  TSWFImportAssets::AssignFrom(source);
  Reserved = AssignSource<TSWFImportAssets2>(source, *this).Reserved;
}

void TSWFImportAssets2::ReadData(TBitsEngine& be) {
  URL = be.ReadString();
  // The two bytes between the URL and the list are read as one little-endian word: bytes 01 00
  // give 1, the default, which WriteToXML then leaves out.
  Reserved = be.ReadWord();
  ReadAssets(be);
}

void TSWFImportAssets2::WriteData(TBitsEngine& be) const {
  WriteZeroTerminatedString(be, URL, "ImportAssets2 URL");
  be.WriteWord(Reserved);
  WriteAssets(be);
}

void TSWFImportAssets2::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("URL", URL);
  WriteKeptAttr(node, TKept::ImportAssets2Reserved, Reserved, 1);
  WriteAssetsToXML(node);
}

void TSWFImportAssets2::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  // The base reads the URL and the assets; Reserved is read after them, and is 1 when absent.
  TSWFImportAssets::ReadFromXML(node, settings);
  Reserved = ReadKeptAttr<std::uint16_t>(node, TKept::ImportAssets2Reserved);
}

// ---- TSWFScriptLimits ------------------------------------------------------------------------

void TSWFScriptLimits::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFScriptLimits>(source, *this);
  TSWFScriptLimitsFields::operator=(other);
}

void TSWFScriptLimits::ReadData(TBitsEngine& be) {
  // Two UI16s in this order, so the body this class writes is always 4 bytes.
  MaxRecursionDepth = be.ReadWord();
  ScriptTimeoutSeconds = be.ReadWord();
}

void TSWFScriptLimits::WriteData(TBitsEngine& be) const {
  be.WriteWord(MaxRecursionDepth);
  be.WriteWord(ScriptTimeoutSeconds);
}

void TSWFScriptLimits::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("MaxRecursionDepth", MaxRecursionDepth);
  node.SetAttribute("ScriptTimeoutSeconds", ScriptTimeoutSeconds);
}

void TSWFScriptLimits::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  MaxRecursionDepth = node.AttributeAs<std::uint16_t>("MaxRecursionDepth");
  ScriptTimeoutSeconds = node.AttributeAs<std::uint16_t>("ScriptTimeoutSeconds");
}

// ---- TSWFSetTabIndex -------------------------------------------------------------------------

void TSWFSetTabIndex::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFSetTabIndex>(source, *this);
  TSWFSetTabIndexFields::operator=(other);
}

void TSWFSetTabIndex::ReadData(TBitsEngine& be) {
  Depth = be.ReadWord();
  TabIndex = be.ReadWord();
}

void TSWFSetTabIndex::WriteData(TBitsEngine& be) const {
  be.WriteWord(Depth);
  be.WriteWord(TabIndex);
}

void TSWFSetTabIndex::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("Depth", Depth);
  node.SetAttribute("TabIndex", TabIndex);
}

void TSWFSetTabIndex::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Depth = node.AttributeAs<std::uint16_t>("Depth");
  TabIndex = node.AttributeAs<std::uint16_t>("TabIndex");
}

// ---- TSWFFileAttributes ----------------------------------------------------------------------

void TSWFFileAttributes::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  TSWFFileAttributesFields::operator=(AssignSource<TSWFFileAttributes>(source, *this));
}

void TSWFFileAttributes::ReadData(TBitsEngine& be) {
  const std::uint32_t field = be.ReadDWord();
  // Field 0x59 gives HasMetadata (0x10), ExtraFlag (0x08), UseNetwork (0x01) and Reserved 0x40.
  // Each named bit is removed from Reserved, so no bit is held twice.
  HasMetadata = (field & HasMetadataBit) != 0;
  ExtraFlag = (field & ExtraFlagBit) != 0;
  UseNetwork = (field & UseNetworkBit) != 0;
  Reserved = field & ~NamedBits;
}

void TSWFFileAttributes::WriteData(TBitsEngine& be) const {
  // A named bit in Reserved would be written even with its flag false; Reserved 0x10 with
  // HasMetadata false would still set the bit, so this raises instead.
  if ((Reserved & NamedBits) != 0)
    throw platform::ERangeError("FileAttributes reserved flags " + HexNumber(Reserved) +
                                " overlap HasMetadata, the extra flag or UseNetwork");
  // Starting from Reserved keeps every unnamed bit in its place, so the field that was read comes
  // back unchanged.
  std::uint32_t field = Reserved;
  if (HasMetadata) field |= HasMetadataBit;
  if (ExtraFlag) field |= ExtraFlagBit;
  if (UseNetwork) field |= UseNetworkBit;
  be.WriteDWord(field);
}

void TSWFFileAttributes::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("HasMetadata", HasMetadata);
  node.SetAttribute("UseNetwork", UseNetwork);
  // ExtraFlag's bit stands in place among the reserved ones (TKept::FileAttributesExtraFlag).
  WriteKeptAttr(node, TKept::FileAttributesReserved, (Reserved & ~NamedBits) | (ExtraFlag ? ExtraFlagBit : 0), 0u);
}

void TSWFFileAttributes::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  HasMetadata = node.AttributeAs<bool>("HasMetadata");
  UseNetwork = node.AttributeAs<bool>("UseNetwork");
  // When the attribute is absent, ExtraFlag and Reserved keep their values, so a new tag has both
  // clear.
  const std::optional<std::uint32_t> other = ReadKeptAttrIfAny<std::uint32_t>(node, TKept::FileAttributesReserved);
  if (other) {
    // Only HasMetadata and UseNetwork are refused here. ExtraFlag's bit is expected, since
    // WriteToXML puts it in this value.
    if ((*other & (HasMetadataBit | UseNetworkBit)) != 0)
      throw platform::EConvertError("FileAttributes: Reserved " + std::to_string(*other) +
                                    " holds a bit of HasMetadata or UseNetwork");
    // The value 72 gives ExtraFlag true and Reserved 0x40.
    ExtraFlag = (*other & ExtraFlagBit) != 0;
    Reserved = *other & ~NamedBits;
  }
}

// ---- TSWFMetadata ----------------------------------------------------------------------------

void TSWFMetadata::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  Value = AssignSource<TSWFMetadata>(source, *this).Value;
}

void TSWFMetadata::ReadData(TBitsEngine& be) { Value = be.ReadString(); }

void TSWFMetadata::WriteData(TBitsEngine& be) const { WriteZeroTerminatedString(be, Value, "Metadata Value"); }

void TSWFMetadata::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  // CDATA holds the metadata's markup as text, so it is not parsed as elements of this document.
  node.AddChild("Value").AddCDataSection(Value);
}

void TSWFMetadata::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  const platform::IXMLNodeList children = node.ChildNodes();
  if (children.Count() == 0) throw platform::EConvertError("Metadata: the element has no child holding the text");
  // Only the first child is used, whatever its name.
  const platform::IXMLNode first = children.Item(0);
  if (first.ChildNodes().Count() != 0)
    throw platform::EConvertError("Metadata: the child \"" + first.NodeName() + "\" holds elements, not the text");
  Value = first.Text();
}

// ---- TSWFProductInfo -------------------------------------------------------------------------

std::uint64_t CurrentCompileDate() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // A clock before 1970 gives a negative count, which is clamped to 0 so the unsigned date does
  // not wrap.
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

TSWFProductInfo::TSWFProductInfo() : TSWFObject(tagProductInfo) { CompileDate = CurrentCompileDate(); }

void TSWFProductInfo::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  TSWFProductInfoFields::operator=(AssignSource<TSWFProductInfo>(source, *this));
}

void TSWFProductInfo::ReadData(TBitsEngine& be) {
  ProductId = be.ReadDWord();
  Edition = be.ReadDWord();
  MajorVersion = be.ReadByte();
  MinorVersion = be.ReadByte();
  BuildNumberHi = be.ReadDWord();
  BuildNumberLo = be.ReadDWord();
  const std::uint64_t low = be.ReadDWord();
  const std::uint64_t high = be.ReadDWord();
  // The low word comes first in the body, so the words 0x5F5E1000 and then 0x00000171 give
  // 0x000001715F5E1000.
  CompileDate = high << 32 | low;
}

void TSWFProductInfo::WriteData(TBitsEngine& be) const {
  be.WriteDWord(ProductId);
  be.WriteDWord(Edition);
  be.WriteByte(MajorVersion);
  be.WriteByte(MinorVersion);
  be.WriteDWord(BuildNumberHi);
  be.WriteDWord(BuildNumberLo);
  // Low word first, as ReadData expects; each cast keeps 32 bits.
  be.WriteDWord(static_cast<std::uint32_t>(CompileDate));
  be.WriteDWord(static_cast<std::uint32_t>(CompileDate >> 32));
}

void TSWFProductInfo::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  // Cast to signed, so 0xFFFFFFFF is written as -1; ReadWord32Attr reads that form back.
  node.SetAttribute("ProductId", static_cast<std::int32_t>(ProductId));
  node.SetAttribute("Edition", static_cast<std::int32_t>(Edition));
  node.SetAttribute("Version", std::to_string(MajorVersion) + "." + std::to_string(MinorVersion));
  node.SetAttribute("BuildNumber", std::to_string(BuildNumberHi >> 16) + "." + std::to_string(BuildNumberHi & 0xFFFF) +
                                       "." + std::to_string(BuildNumberLo >> 16) + "." +
                                       std::to_string(BuildNumberLo & 0xFFFF));
  // Each half is padded to 8 digits, so the reader finds the low half at position 9;
  // 0x000001715F5E1000 gives "00000171:5F5E1000".
  node.SetAttribute("Date", UpperHexDigits(CompileDate >> 32, 8) + ":" + UpperHexDigits(CompileDate & 0xFFFFFFFFu, 8));
}

void TSWFProductInfo::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  ProductId = ReadWord32Attr(node, "ProductId");
  Edition = ReadWord32Attr(node, "Edition");

  // "major.minor": the minor number of at most three characters; 1.0 when either is no number.
  const std::string version = node.Attribute("Version");
  // These defaults stay when the text has no dot or when either part is no number.
  MajorVersion = 1;
  MinorVersion = 0;
  if (const std::size_t dot = version.find('.'); dot != std::string::npos) {
    const std::optional<std::int64_t> major = IntegerOf(std::string_view(version).substr(0, dot));
    // Only up to 3 characters after the dot are read: "10.1234" gives minor 123, and "9.300" gives
    // 300, which CheckedBits then refuses.
    const std::optional<std::int64_t> minor = IntegerOf(std::string_view(version).substr(dot + 1, 3));
    if (major && minor) {
      MajorVersion = CheckedBits<std::uint8_t>(*major, 8, "ProductInfo major version");
      MinorVersion = CheckedBits<std::uint8_t>(*minor, 8, "ProductInfo minor version");
    }
  }

  // "a.b.c.d": the halves of the two build words; 0 and 0 when it is not four numbers.
  BuildNumberHi = 0;
  BuildNumberLo = 0;
  if (node.HasAttribute("BuildNumber")) {
    const std::string text = node.Attribute("BuildNumber");
    const std::vector<std::string_view> parts = SplitAtDots(text);
    std::int64_t numbers[4] = {};
    bool valid = parts.size() == 4;
    // The loop stops at the first part that is no number, and both words then stay 0; "9.0.x.477"
    // and "9.0.477" both end that way.
    for (std::size_t i = 0; valid && i < 4; ++i) {
      const std::optional<std::int64_t> part = IntegerOf(parts[i]);
      valid = part.has_value();
      if (valid) numbers[i] = *part;
    }
    if (valid) {
      std::uint32_t halves[4];
      // Each part must fit 16 bits: 70000 raises rather than spilling into the neighbouring half.
      for (std::size_t i = 0; i < 4; ++i)
        halves[i] = CheckedBits<std::uint32_t>(numbers[i], 16, "ProductInfo build number part");
      BuildNumberHi = halves[0] << 16 | halves[1];
      BuildNumberLo = halves[2] << 16 | halves[3];
    }
  }

  // "HHHHHHHH:LLLLLLLL"; the current time when it is absent or not hexadecimal.
  std::optional<std::uint32_t> high;
  std::optional<std::uint32_t> low;
  if (node.HasAttribute("Date")) {
    const std::string text = node.Attribute("Date");
    // The hex digits sit at positions 0-7 and 9-16, and the character at position 8 is not
    // checked. A text of 9 characters or fewer leaves the low half empty.
    high = HexOf(text, 0);
    low = HexOf(text, 9);
  }
  // Both halves must parse; otherwise the date becomes the current time rather than a partial
  // value.
  CompileDate = high && low ? static_cast<std::uint64_t>(*high) << 32 | *low : CurrentCompileDate();
}

// ---- TSWFDefineScalingGrid -------------------------------------------------------------------

void TSWFDefineScalingGrid::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineScalingGrid>(source, *this);
  Splitter.Assign(other.Splitter);
  CharacterId = other.CharacterId;
}

void TSWFDefineScalingGrid::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Splitter.ReadFrom(be);
}

void TSWFDefineScalingGrid::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  Splitter.WriteTo(be);
}

void TSWFDefineScalingGrid::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", CharacterId);
  WriteRectAttrs(node, Splitter);
}

void TSWFDefineScalingGrid::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  ReadRectAttrs(node, Splitter);
}

// ---- TSWFDefineSceneAndFrameLabelData --------------------------------------------------------

void TSWFDefineSceneAndFrameLabelData::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  TSWFDefineSceneAndFrameLabelDataFields::operator=(AssignSource<TSWFDefineSceneAndFrameLabelData>(source, *this));
}

void TSWFDefineSceneAndFrameLabelData::ReadData(TBitsEngine& be) {
  // Both lists are cleared, so reading a body again replaces them.
  Scenes.clear();
  FrameLabels.clear();
  // The context counts the numbers in read order, the scene count as 0, so each form it records
  // lines up with the same number when writing.
  TEncodedU32Context u32 = TEncodedU32Context::Reading(EncodedForms);
  // Each entry takes at least a one-byte number and the text's 0 byte.
  const std::uint32_t sceneCount = ReadKeptU32(be, u32, "Scene count");
  // Checked before reserving: a count of 1,000,000 needs at least 2,000,000 bytes left, so a short
  // body raises without a large allocation.
  CheckCountFits(be, sceneCount, 2, "DefineSceneAndFrameLabelData scenes");
  Scenes.reserve(sceneCount);
  for (std::uint32_t i = 0; i < sceneCount; ++i) {
    TSWFScene scene;
    scene.FrameOffset = ReadKeptU32(be, u32, "Scene frame offset");
    scene.Name = be.ReadString();
    Scenes.push_back(std::move(scene));
  }
  // The label count's ordinal follows those of every scene, so the order of these reads must match
  // the order in WriteLists.
  const std::uint32_t labelCount = ReadKeptU32(be, u32, "Frame label count");
  CheckCountFits(be, labelCount, 2, "DefineSceneAndFrameLabelData frame labels");
  FrameLabels.reserve(labelCount);
  for (std::uint32_t i = 0; i < labelCount; ++i) {
    TSWFFrameLabelEntry label;
    label.FrameNum = ReadKeptU32(be, u32, "Frame label number");
    label.Label = be.ReadString();
    FrameLabels.push_back(std::move(label));
  }
}

// Follows the same order as ReadData, number for number, so each kept form meets its ordinal. When
// used is given, it collects the forms actually applied.
void TSWFDefineSceneAndFrameLabelData::WriteLists(TBitsEngine& be, TEncodedU32Forms* used) const {
  TEncodedU32Context u32 = TEncodedU32Context::Writing(EncodedForms, used);
  WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(Scenes.size(), "Scene count"));
  for (const TSWFScene& scene : Scenes) {
    WriteKeptU32(be, u32, scene.FrameOffset);
    WriteZeroTerminatedString(be, scene.Name, "DefineSceneAndFrameLabelData Scene Name");
  }
  WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(FrameLabels.size(), "Frame label count"));
  for (const TSWFFrameLabelEntry& label : FrameLabels) {
    WriteKeptU32(be, u32, label.FrameNum);
    WriteZeroTerminatedString(be, label.Label, "DefineSceneAndFrameLabelData Frame Label");
  }
}

// A file write needs no record of the forms, so used is null.
void TSWFDefineSceneAndFrameLabelData::WriteData(TBitsEngine& be) const { WriteLists(be, nullptr); }

void TSWFDefineSceneAndFrameLabelData::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  // The lists are written into a scratch engine only to learn which kept forms still apply. A
  // value changed since reading goes back to its shortest form and drops out of used.
  if (!EncodedForms.empty()) {
    // The kept forms the values still fit, found by writing the lists.
    TEncodedU32Forms used;
    TBitsEngine trial;
    WriteLists(trial, &used);
    // Written only when not empty, which is the default on reading back.
    WriteKeptAttr(node, TKept::EncodedU32Forms, EncodedU32FormsToText(used), std::string());
  }
  for (const TSWFScene& scene : Scenes) {
    const platform::IXMLNode child = node.AddChild("Scene");
    child.SetAttribute("Name", scene.Name);
    child.SetAttribute("FrameOffset", scene.FrameOffset);
  }
  for (const TSWFFrameLabelEntry& label : FrameLabels) {
    const platform::IXMLNode child = node.AddChild("Frame");
    child.SetAttribute("FrameNum", label.FrameNum);
    child.SetAttribute("Label", label.Label);
  }
}

void TSWFDefineSceneAndFrameLabelData::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  // An absent attribute gives the empty default, and so no kept forms.
  EncodedForms = EncodedU32FormsFromText(ReadKeptAttr<std::string>(node, TKept::EncodedU32Forms));
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    // The name must match "Scene" exactly, case included; every other child, whatever its name,
    // becomes a frame label.
    if (child.NodeName() == "Scene") {
      Scenes.push_back({ReadAttribute(child, "FrameOffset", std::uint32_t{0}), child.Attribute("Name")});
    } else {
      FrameLabels.push_back({child.AttributeAs<std::uint32_t>("FrameNum"), child.Attribute("Label")});
    }
  }
}

}  // namespace swf
