/*
 * Reads and writes the DoABC tag's body as stream bytes and as an XML element. The ABC block is
 * held either as a parsed model of seven tables or as raw bytes. ReadData and WriteData share the
 * header layout of flags, name and version words. After it they either copy the rest as bytes or
 * pass one EncodedU32 context through the tables in a fixed order, with the shared class count
 * between the metadata and the instances. Forms noted in EncodedForms while reading are reused
 * when writing, and WriteToXML writes the tables once into a scratch engine to learn which of
 * those forms still apply.
 */
#include "swf/tags/ABCTags.h"

#include "swf/RecordChecks.h"
#include "swf/SWFConsts.h"
#include "swf/XMLCodeFiles.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <charconv>

namespace swf {

namespace {

// The single row of this family: DoABC, with cfParseABC as its movie-level option.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDoABC>(tagDoABC, "DoABC", {.Movie = cfParseABC}),
};

constexpr std::uint16_t DefaultVersionHigh = 0x2E00;
constexpr std::uint16_t DefaultVersionLow = 0x1000;

// The sections of the element, in writing order.
constexpr std::string_view ConstantPoolSection = "ConstantPool";
constexpr std::string_view MethodsSection = "Methods";
constexpr std::string_view MetadataSection = "Metadata";
constexpr std::string_view InstancesSection = "Instances";
constexpr std::string_view ClassesSection = "Classes";
constexpr std::string_view ScriptsSection = "Scripts";
constexpr std::string_view MethodBodiesSection = "MethodBodies";

// A decimal number of the version text taken modulo 256; false for anything else.
bool VersionByte(std::string_view part, std::uint8_t& value) {
  std::int64_t number = 0;
  const char* end = part.data() + part.size();
  const auto [ptr, error] = std::from_chars(part.data(), end, number);
  // An empty part, trailing junk such as the 'a' of "16a" (ptr stops short of end) or a number
  // beyond int64 all fail here.
  if (part.empty() || error != std::errc() || ptr != end) return false;
  // Taken modulo 256 through the unsigned form: "300" gives 44 and "-1" gives 255.
  value = static_cast<std::uint8_t>(static_cast<std::uint64_t>(number) & 0xFF);
  return true;
}

}  // namespace

std::span<const TTagClassRow> ABCTagClasses() { return Rows; }

// ---- TSWFDoABC -------------------------------------------------------------------------------

void TSWFDoABC::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  // Copying the whole fields struct brings the tables, raw bytes and kept forms over in one
  // assignment.
  TSWFDoABCFields::operator=(AssignSource<TSWFDoABC>(source, *this));
}

void TSWFDoABC::ReadData(TBitsEngine& be) {
  const std::uint32_t flags = be.ReadDWord();
  // Bit 0 is the lazy flag; the other 31 bits are kept so a write reproduces the flags word
  // exactly.
  LazyInitializeFlag = (flags & 1u) != 0;
  Reserved = flags & ~1u;
  Name = be.ReadString();
  // The terminator just read is VersionLow's low byte.
  VersionLow = static_cast<std::uint16_t>(be.ReadByte() << 8);
  // With the byte above, these are the minor version and the major version's low byte; the major
  // version's high byte is still unread.
  VersionHigh = be.ReadWord();
  // At least that high byte must remain, since both the raw and the parsed path start with it.
  if (be.AtEnd()) throw platform::EReadError("DoABC body ends before the ABC major version");
  if (!ParseABC) {
    // Unparsed: everything from the major version's high byte onward is kept as bytes.
    RawData = be.ReadByteVector(be.BytesLeft());
    HasRawData = true;
    return;
  }
  // The reading context notes into EncodedForms each EncodedU32 stored longer than its shortest
  // form, so WriteData can repeat it.
  TEncodedU32Context u32 = TEncodedU32Context::Reading(EncodedForms);
  ConstantPool.ReadFromStream(be, u32);
  Methods.ReadFromStream(be, u32);
  Metadata.ReadFromStream(be, u32);
  // One count serves both tables: it is read once, after the metadata, and handed to Instances and
  // then Classes.
  const std::uint32_t classCount = ReadABCClassCount(be, u32);
  Instances.ReadFromStream(be, u32, classCount);
  Classes.ReadFromStream(be, u32, classCount);
  Scripts.ReadFromStream(be, u32);
  MethodBodies.ReadFromStream(be, u32);
  // Leftover bytes are an error rather than being dropped, so nothing of the body is silently lost
  // on rewrite.
  if (!be.AtEnd())
    throw platform::EReadError("DoABC body has " + std::to_string(be.BytesLeft()) + " bytes after the method bodies");
}

void TSWFDoABC::WriteData(TBitsEngine& be) const {
  // Bit 0 is written from LazyInitializeFlag, so a Reserved holding it would make the two
  // disagree; this is refused before anything is written.
  if ((Reserved & 1u) != 0)
    throw platform::ERangeError("DoABC reserved flags " + HexNumber(Reserved) + " overlap LazyInitializeFlag");
  be.WriteDWord(Reserved | (LazyInitializeFlag ? 1u : 0u));
  WriteZeroTerminatedString(be, Name, "DoABC Name");
  // Only VersionLow's high byte is written; its low byte stands for the name's terminator, which
  // the string write above supplies.
  be.WriteByte(static_cast<std::uint8_t>(VersionLow >> 8));
  be.WriteWord(VersionHigh);
  if (HasRawData) {
    be.WriteBytes(RawData.data(), RawData.size());
    return;
  }
  TEncodedU32Context u32 = TEncodedU32Context::Writing(EncodedForms);
  WriteTables(be, u32);
}

void TSWFDoABC::WriteTables(TBitsEngine& be, TEncodedU32Context& u32) const {
  // Checked before the tables because the block stores one shared count; tables of different
  // counts could not be read back.
  if (Instances.Count() != Classes.Count())
    throw platform::ERangeError("DoABC holds " + std::to_string(Instances.Count()) + " instances and " +
                                std::to_string(Classes.Count()) + " classes; the block stores one count for both");
  ConstantPool.WriteToStream(be, u32);
  Methods.WriteToStream(be, u32);
  Metadata.WriteToStream(be, u32);
  // The shared count goes through WriteKeptU32 so a kept longer form for it is honoured like any
  // other EncodedU32.
  WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(Classes.Count(), "ABC class count"));
  Instances.WriteToStream(be, u32);
  Classes.WriteToStream(be, u32);
  Scripts.WriteToStream(be, u32);
  MethodBodies.WriteToStream(be, u32);
}

void TSWFDoABC::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("Name", Name);
  node.SetAttribute("LazyInitializeFlag", LazyInitializeFlag);
  node.SetAttribute("Version", GetVersionText());
  // Masking bit 0 limits the attribute to bits LazyInitializeFlag does not already carry; it is
  // omitted when 0.
  WriteKeptAttr(node, TKept::DoABCReserved, Reserved & ~1u, 0u);
  if (HasRawData) {
    // Raw blocks go out as hex text, or as a byte-code file whose contents the second callback
    // supplies.
    WriteCodeToXML(
        node, settings, CodeFileTypeByteCode, [this](const platform::IXMLNode& n) { n.SetText(BytesToHex(RawData)); },
        [this] { return RawData; });
    return;
  }
  WriteCodeToXML(
      node, settings, CodeFileTypeXML,
      [this](const platform::IXMLNode& n) {
        // Only the forms that the values still fit, found by writing the tables once.
        if (!EncodedForms.empty()) {
          TEncodedU32Forms used;
          try {
            TBitsEngine scratch;
            TEncodedU32Context u32 = TEncodedU32Context::Writing(EncodedForms, &used);
            WriteTables(scratch, u32);
          } catch (const platform::Exception&) {
            // Tables that cannot be written, such as instances and classes of different counts,
            // keep every noted form rather than losing them.
            used = EncodedForms;
          }
          // No attribute when no kept form still applies, so an edited model drops stale forms.
          if (!used.empty()) WriteKeptAttr(n, TKept::EncodedU32Forms, EncodedU32FormsToText(used), std::string());
        }
        ConstantPool.WriteToXML(n.AddChild(ConstantPoolSection));
        Methods.WriteToXML(n.AddChild(MethodsSection));
        Metadata.WriteToXML(n.AddChild(MetadataSection));
        Instances.WriteToXML(n.AddChild(InstancesSection), "Instance");
        Classes.WriteToXML(n.AddChild(ClassesSection), "Class");
        Scripts.WriteToXML(n.AddChild(ScriptsSection), "Script");
        MethodBodies.WriteToXML(n.AddChild(MethodBodiesSection), "MethodBody");
      },
      {});
}

void TSWFDoABC::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  Name = node.Attribute("Name");
  // A name holding a 0 byte is refused now, since it could not be written as a zero-terminated
  // string.
  CheckZeroTerminatedString(Name, "DoABC Name");
  LazyInitializeFlag = node.AttributeAs<bool>("LazyInitializeFlag");
  // An unparseable version does not fail; SetVersionText falls back to 46.0.16.0.
  SetVersionText(node.Attribute("Version"));
  Reserved = ReadKeptAttr<std::uint32_t>(node, TKept::DoABCReserved);
  if ((Reserved & 1u) != 0)
    throw platform::EConvertError("DoABC \"Reserved\" holds bit 0, which is \"LazyInitializeFlag\"");

  // Byte-code files come back as bytes and go straight to RawData, skipping the element checks
  // below.
  const TCodeSource source = ReadCodeFromXML(node, settings);
  if (source.IsByteCode) {
    RawData = source.Bytes;
    HasRawData = true;
    return;
  }
  const platform::IXMLNode& element = source.Element;
  // An external document must hold a DoABC element, its name matched ignoring ASCII case.
  if (source.External && !platform::SameTextIgnoringAsciiCase(element.NodeName(), TagCodeToName(tagDoABC)))
    throw platform::EConvertError("External code file \"" + node.Attribute("File") + "\" holds no DoABC element");
  // An element of text alone is the block's bytes in hex.
  if (element.IsTextElement()) {
    RawData = HexToBytes(element.Text());
    HasRawData = true;
    return;
  }
  // Forms are taken from the element holding the sections, which for an external file is that
  // file's element.
  if (const std::optional<std::string> forms = ReadKeptAttrIfAny<std::string>(element, TKept::EncodedU32Forms))
    EncodedForms = EncodedU32FormsFromText(*forms);
  // Sections match by exact name in document order; repeats append and unknown children are
  // skipped.
  for (const platform::IXMLNode& child : element.ChildNodes()) {
    const std::string name = child.NodeName();
    if (name == ConstantPoolSection) ConstantPool.ReadFromXML(child);
    else if (name == MethodsSection) Methods.ReadFromXML(child);
    else if (name == MetadataSection) Metadata.ReadFromXML(child);
    else if (name == InstancesSection) Instances.ReadFromXML(child);
    else if (name == ClassesSection) Classes.ReadFromXML(child);
    else if (name == ScriptsSection) Scripts.ReadFromXML(child);
    else if (name == MethodBodiesSection) MethodBodies.ReadFromXML(child);
  }
  // Checked after all sections, since Instances and Classes may arrive in any order.
  if (Instances.Count() != Classes.Count())
    throw platform::EConvertError("DoABC element holds " + std::to_string(Instances.Count()) + " instances and " +
                                  std::to_string(Classes.Count()) + " classes");
}

std::string TSWFDoABC::GetVersionText() const {
  return std::to_string(VersionHigh >> 8) + "." + std::to_string(VersionHigh & 0xFF) + "." +
         std::to_string(VersionLow >> 8) + "." + std::to_string(VersionLow & 0xFF);
}

void TSWFDoABC::SetVersionText(std::string_view text) {
  // Missing parts stay 0: "46.16" fills two bytes and gives VersionHigh 0x2E10 and VersionLow 0.
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  std::size_t count = 0;
  bool valid = true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::size_t length = dot == std::string_view::npos ? std::string_view::npos : dot - start;
    const std::string_view part = text.substr(start, length);
    // Testing count first keeps a fifth part from indexing past bytes[3] and marks the text
    // invalid.
    if (count == 4 || !VersionByte(part, bytes[count])) {
      valid = false;
      break;
    }
    ++count;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // One bad part, such as the empty one in "46..16" or after a trailing dot, discards the whole
  // text.
  if (!valid) {
    VersionHigh = DefaultVersionHigh;
    VersionLow = DefaultVersionLow;
    return;
  }
  VersionHigh = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  // bytes[3] is parsed but dropped: VersionLow's low byte stands for the name's terminator and is
  // held as 0.
  VersionLow = static_cast<std::uint16_t>(bytes[2] << 8);
}

}  // namespace swf
