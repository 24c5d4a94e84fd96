/*
 * Reads and writes the ABC tables that follow the constant pool: metadata, methods, traits,
 * instances, classes, scripts and method bodies. Each one goes to and from the binary block
 * through kept EncodedU32 forms and to and from XML elements. Every count read from the file is
 * checked against the bytes left before any vector is sized from it. Flag and kind bytes are split
 * into booleans plus a Reserved field that keeps unknown bits, and are put back together on
 * writing. Instances and classes share one count: the caller reads it with ReadABCClassCount,
 * passes it to both readers and writes it itself, because neither writer emits it.
 */
#include "swf/abc/ABCTables.h"

#include "swf/RecordChecks.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

namespace swf {

namespace {

using platform::IXMLNode;
using platform::SameTextIgnoringAsciiCase;

// The least number of bytes an entry of each table takes in the file: one per EncodedU32 and
// per byte of its fixed fields.
constexpr std::size_t MinMethodBytes = 4;         // parameter count, return type, name, flags
constexpr std::size_t MinOptionBytes = 2;         // value, kind
constexpr std::size_t MinMetadataBytes = 2;       // name, pair count
constexpr std::size_t MinMetadataItemBytes = 2;   // key, value
constexpr std::size_t MinTraitBytes = 4;          // name, kind, ID, SpecID
// Name, super name, flags byte, interface count, instance initialiser and trait count, as
// TSWFAS3InstanceItem::ReadFromStream reads them.
constexpr std::size_t MinInstanceBytes = 6;
constexpr std::size_t MinClassBytes = 2;          // init, trait count
constexpr std::size_t MinBodyBytes = 8;           // five fields, code length, two counts
// From, to, target, exception type and variable name: one EncodedU32 each.
constexpr std::size_t MinExceptionBytes = 5;

// Kind byte of a trait: the low nibble is the trait type, the next three bits are flags, and 0x80
// is kept as Reserved so that it is written back unchanged.
constexpr std::uint8_t TraitTypeMask = 0x0F;
constexpr std::uint8_t TraitFinal = 0x10;
constexpr std::uint8_t TraitOverride = 0x20;
constexpr std::uint8_t TraitMetadata = 0x40;
constexpr std::uint8_t TraitReserved = 0x80;
// The high nibble of the instance flags byte, held verbatim in Reserved; the low bits are the four
// named flags.
constexpr std::uint8_t InstanceFlagsReserved = 0xF0;

// Checks that count entries of at least minBytes each can fit in what is left of the stream before
// any caller reserves for them. A corrupt count such as 0xFFFFFFFF therefore raises an error
// instead of allocating gigabytes.
std::uint32_t ReadCount(TBitsEngine& be, TEncodedU32Context& u32, std::size_t minBytes, const char* what) {
  const std::uint32_t count = ReadKeptU32(be, u32, what);
  CheckCountFits(be, count, minBytes, what);
  return count;
}

// A size that does not fit 32 bits fails in CheckedCast, with what naming the count, instead of
// being written truncated.
void WriteCount(TBitsEngine& be, TEncodedU32Context& u32, std::size_t count, const char* what) {
  WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(count, what));
}

// RaiseABCListIndex never returns, so list[index] is only reached with index < size.
template <typename List>
const auto& ItemAt(const List& list, std::size_t index, const char* name) {
  if (index >= list.size()) RaiseABCListIndex(name, index, list.size());
  return list[index];
}

// Each of these attributes is required; a missing one fails inside AttributeAs.
std::int32_t IntAttr(const IXMLNode& node, std::string_view name) { return node.AttributeAs<std::int32_t>(name); }
bool BoolAttr(const IXMLNode& node, std::string_view name) { return node.AttributeAs<bool>(name); }
// Absent means false, which matches the writers that emit these flags only when true.
bool OptionalBoolAttr(const IXMLNode& node, std::string_view name) { return ReadAttribute(node, name, false); }

}  // namespace

// ---- Metadata --------------------------------------------------------------------------------

const TSWFAS3MetadataItem& TSWFAS3MetadataInfo::Item(std::size_t index) const {
  return ItemAt(Items, index, "ABC metadata items");
}

const TSWFAS3MetadataInfo& TSWFAS3Metadata::Info(std::size_t index) const {
  return ItemAt(Infos, index, "ABC metadata");
}

// Appends to Infos. Each info is a name index and an item count followed by that many key and
// value index pairs. Both counts are checked against their minimum sizes, so 3 infos need at least
// 6 bytes left.
void TSWFAS3Metadata::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  const std::uint32_t count = ReadCount(be, u32, MinMetadataBytes, "ABC metadata table");
  Infos.reserve(Infos.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) {
    TSWFAS3MetadataInfo& info = AddInfo();
    info.Name = ReadABCIndex(be, u32);
    const std::uint32_t items = ReadCount(be, u32, MinMetadataItemBytes, "ABC metadata items");
    // info is freshly added and empty, so reserving exactly items is enough.
    info.Items.reserve(items);
    for (std::uint32_t k = 0; k < items; ++k) {
      TSWFAS3MetadataItem& item = info.AddItem();
      item.Key = ReadABCIndex(be, u32);
      item.Value = ReadABCIndex(be, u32);
    }
  }
}

void TSWFAS3Metadata::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteCount(be, u32, Infos.size(), "ABC metadata count");
  for (const TSWFAS3MetadataInfo& info : Infos) {
    WriteABCIndex(be, u32, info.Name);
    WriteCount(be, u32, info.Items.size(), "ABC metadata item count");
    for (const TSWFAS3MetadataItem& item : info.Items) {
      WriteABCIndex(be, u32, item.Key);
      WriteABCIndex(be, u32, item.Value);
    }
  }
}

// One "MetadataInfo" element per info, with one "Item" child per key and value pair.
void TSWFAS3Metadata::WriteToXML(const IXMLNode& node) const {
  for (const TSWFAS3MetadataInfo& info : Infos) {
    const IXMLNode infoNode = node.AddChild("MetadataInfo");
    infoNode.SetAttribute("Name", info.Name);
    for (const TSWFAS3MetadataItem& item : info.Items) {
      const IXMLNode itemNode = infoNode.AddChild("Item");
      itemNode.SetAttribute("Key", item.Key);
      itemNode.SetAttribute("Value", item.Value);
    }
  }
}

// Each child is read as an info and each grandchild as an item, whatever their element names.
void TSWFAS3Metadata::ReadFromXML(const IXMLNode& node) {
  for (const IXMLNode& infoNode : node.ChildNodes()) {
    TSWFAS3MetadataInfo& info = AddInfo();
    info.Name = IntAttr(infoNode, "Name");
    for (const IXMLNode& itemNode : infoNode.ChildNodes()) {
      TSWFAS3MetadataItem& item = info.AddItem();
      item.Key = IntAttr(itemNode, "Key");
      item.Value = IntAttr(itemNode, "Value");
    }
  }
}

// ---- Methods ---------------------------------------------------------------------------------

TSWFAS3MethodOptions& TSWFAS3Method::AddOption() {
  // Setting the flag here makes the writer emit the option count, so any option added makes the
  // method carry optional parameters.
  HasOptional = true;
  return Options.emplace_back();
}

const TSWFAS3MethodOptions& TSWFAS3Method::Option(std::size_t index) const {
  return ItemAt(Options, index, "ABC method options");
}

// Reserved may hold only the mfReserved bits. If it held a defined bit, OR-ing it in would switch
// on a flag whose boolean is false, so such a value raises ERangeError instead.
std::uint8_t TSWFAS3Method::FlagsByte() const {
  if ((Reserved & ~mfReserved) != 0)
    throw platform::ERangeError("ABC method reserved flags " + HexNumber(Reserved) + " overlap the defined flags");
  return static_cast<std::uint8_t>((NeedArguments ? mfNeedArguments : 0) | (NeedActivation ? mfNeedActivation : 0) |
                                   (NeedRest ? mfNeedRest : 0) | (HasOptional ? mfHasOptional : 0) |
                                   (SetDxns ? mfSetDxns : 0) | (HasParamNames ? mfHasParamNames : 0) |
                                   Reserved);
}

// File order: parameter count, return type, one type per parameter, name, flags byte, then options
// and parameter names only when their flags are set. The parameter count is checked at one byte
// per parameter type.
void TSWFAS3Method::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  const std::uint32_t params = ReadCount(be, u32, 1, "ABC method parameters");
  ReturnType = ReadABCIndex(be, u32);
  for (std::uint32_t i = 0; i < params; ++i) ParamTypes.Add(ReadABCIndex(be, u32));
  Name = ReadABCIndex(be, u32);
  const std::uint8_t flags = be.ReadByte();
  NeedArguments = (flags & mfNeedArguments) != 0;
  NeedActivation = (flags & mfNeedActivation) != 0;
  NeedRest = (flags & mfNeedRest) != 0;
  HasOptional = (flags & mfHasOptional) != 0;
  SetDxns = (flags & mfSetDxns) != 0;
  HasParamNames = (flags & mfHasParamNames) != 0;
  // Unknown flag bits are kept so that FlagsByte can reproduce the byte exactly.
  Reserved = flags & mfReserved;
  if (HasOptional) {
    const std::uint32_t options = ReadCount(be, u32, MinOptionBytes, "ABC method options");
    Options.reserve(options);
    for (std::uint32_t i = 0; i < options; ++i) {
      TSWFAS3MethodOptions& option = Options.emplace_back();
      option.Value = ReadABCIndex(be, u32);
      option.Kind = be.ReadByte();
    }
  }
  if (HasParamNames) {
    // The names have no count of their own and reuse params. They are checked again because the
    // options have used up bytes since the first check.
    CheckCountFits(be, params, 1, "ABC method parameter names");
    for (std::uint32_t i = 0; i < params; ++i) ParamNames.Add(ReadABCIndex(be, u32));
  }
}

// The file stores one name per parameter with no separate count, so the two lists must be the same
// length. A mismatch would shift every field read after them.
void TSWFAS3Method::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  if (HasParamNames && ParamNames.Count() != ParamTypes.Count())
    throw platform::ERangeError("ABC method with " + std::to_string(ParamTypes.Count()) + " parameters has " +
                                std::to_string(ParamNames.Count()) + " parameter names");
  WriteCount(be, u32, ParamTypes.Count(), "ABC method parameter count");
  WriteABCIndex(be, u32, ReturnType);
  for (const std::int32_t type : ParamTypes.Values()) WriteABCIndex(be, u32, type);
  WriteABCIndex(be, u32, Name);
  be.WriteByte(FlagsByte());
  if (HasOptional) {
    WriteCount(be, u32, Options.size(), "ABC method option count");
    for (const TSWFAS3MethodOptions& option : Options) {
      WriteABCIndex(be, u32, option.Value);
      be.WriteByte(option.Kind);
    }
  }
  if (HasParamNames)
    for (const std::int32_t name : ParamNames.Values()) WriteABCIndex(be, u32, name);
}

// Kept flags are passed on only in the cases the children cannot show. HasOptional is needed only
// when it is set with no options, and HasParamNames only when there are no parameters to carry
// "Name". In every other case ReadFromXML restores the flag from the "Option" and "Param"
// children.
void TSWFAS3Method::WriteToXML(const IXMLNode& node) const {
  node.SetAttribute("Name", Name);
  node.SetAttribute("ReturnType", ReturnType);
  node.SetAttribute("NeedArguments", NeedArguments);
  node.SetAttribute("NeedActivation", NeedActivation);
  node.SetAttribute("NeedRest", NeedRest);
  node.SetAttribute("SetDxns", SetDxns);
  WriteKeptAttr(node, TKept::MethodHasOptional, HasOptional && Options.empty(), false);
  WriteKeptAttr(node, TKept::MethodHasParamNames, HasParamNames && ParamTypes.Count() == 0, false);
  WriteKeptAttr(node, TKept::MethodReserved, static_cast<std::uint8_t>(Reserved & mfReserved), 0);
  for (std::size_t i = 0; i < ParamTypes.Count(); ++i) {
    const IXMLNode param = node.AddChild("Param");
    param.SetAttribute("Type", ParamTypes.Items(i));
    // The i < ParamNames.Count() test keeps a short name list from reading out of range;
    // WriteToStream rejects such a method.
    if (HasParamNames && i < ParamNames.Count()) param.SetAttribute("Name", ParamNames.Items(i));
  }
  for (const TSWFAS3MethodOptions& option : Options) {
    const IXMLNode child = node.AddChild("Option");
    child.SetAttribute("Kind", option.Kind);
    child.SetAttribute("Value", option.Value);
  }
}

// Fields are assigned and lists appended, so it expects a freshly made method. Children other than
// "Param" and "Option", compared without ASCII case, are passed over.
void TSWFAS3Method::ReadFromXML(const IXMLNode& node) {
  Name = IntAttr(node, "Name");
  ReturnType = IntAttr(node, "ReturnType");
  NeedArguments = BoolAttr(node, "NeedArguments");
  NeedActivation = BoolAttr(node, "NeedActivation");
  NeedRest = BoolAttr(node, "NeedRest");
  SetDxns = BoolAttr(node, "SetDxns");
  HasOptional = ReadKeptAttr<bool>(node, TKept::MethodHasOptional);
  HasParamNames = ReadKeptAttr<bool>(node, TKept::MethodHasParamNames);
  Reserved = ReadKeptAttr(node, TKept::MethodReserved);
  // Bits 0x01 to 0x08 and 0x40 and 0x80 have boolean attributes of their own, so a "Reserved"
  // holding them would make the same flag appear twice.
  if ((Reserved & ~mfReserved) != 0)
    throw platform::EConvertError("Method \"Reserved\" " + HexNumber(Reserved) +
                                  " holds bits other than 0x10 and 0x20, which have attributes of their own");
  for (const IXMLNode& child : node.ChildNodes()) {
    const std::string name = child.NodeName();
    if (SameTextIgnoringAsciiCase(name, "Param")) {
      ParamTypes.Add(IntAttr(child, "Type"));
      if (child.HasAttribute("Name")) ParamNames.Add(IntAttr(child, "Name"));
    } else if (SameTextIgnoringAsciiCase(name, "Option")) {
      // AddOption also sets HasOptional, so a kept HasOptional of false is overridden by any
      // option.
      TSWFAS3MethodOptions& option = AddOption();
      option.Kind = child.AttributeAs<std::uint8_t>("Kind");
      option.Value = IntAttr(child, "Value");
    }
  }
  // Names must be all or none. For example, three "Param" children of which two have "Name" give 2
  // names for 3 types and raise EConvertError.
  if (ParamNames.Count() > 0) HasParamNames = true;
  if (HasParamNames && ParamNames.Count() != ParamTypes.Count())
    throw platform::EConvertError("Method: " + std::to_string(ParamNames.Count()) + " of " +
                                  std::to_string(ParamTypes.Count()) + " parameters have a \"Name\"");
}

const TSWFAS3Method& TSWFAS3Methods::Method(std::size_t index) const { return ItemAt(Methods, index, "ABC methods"); }

// Appends count methods, each reading its own fields in file order.
void TSWFAS3Methods::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  const std::uint32_t count = ReadCount(be, u32, MinMethodBytes, "ABC method table");
  Methods.reserve(Methods.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) AddMethod().ReadFromStream(be, u32);
}

void TSWFAS3Methods::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteCount(be, u32, Methods.size(), "ABC method count");
  for (const TSWFAS3Method& method : Methods) method.WriteToStream(be, u32);
}

void TSWFAS3Methods::WriteToXML(const IXMLNode& node) const {
  for (const TSWFAS3Method& method : Methods) method.WriteToXML(node.AddChild("Method"));
}

// Each child becomes a method whatever its element name.
void TSWFAS3Methods::ReadFromXML(const IXMLNode& node) {
  for (const IXMLNode& child : node.ChildNodes()) AddMethod().ReadFromXML(child);
}

// ---- Traits ----------------------------------------------------------------------------------

void TSWFAS3Trait::SetIsMetadata(bool value) {
  // Clearing here means a trait switched on or off never keeps indexes from an earlier list, and
  // it also empties the list before ReadFromStream appends to it.
  isMetadata_ = value;
  metadata_.Clear();
}

// Getting the list for writing marks the trait as carrying metadata, even if nothing is added, so
// an empty list is still written with a count of 0.
TSWFIntegerList& TSWFAS3Trait::Metadata() {
  isMetadata_ = true;
  return metadata_;
}

// Reserved may hold only 0x80; lower bits would overwrite the type nibble or the flags.
std::uint8_t TSWFAS3Trait::KindByte() const {
  if ((Reserved & ~TraitReserved) != 0)
    throw platform::ERangeError("ABC trait reserved bits " + HexNumber(Reserved) + " overlap the kind byte's fields");
  return static_cast<std::uint8_t>((TraitType & TraitTypeMask) | (IsFinal ? TraitFinal : 0) |
                                   (IsOverride ? TraitOverride : 0) | (isMetadata_ ? TraitMetadata : 0) |
                                   Reserved);
}

// Order: name index, kind byte, ID, SpecID, then the value index and kind for slots and constants,
// then the metadata list when bit 0x40 is set.
void TSWFAS3Trait::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  Name = ReadABCIndex(be, u32);
  const std::uint8_t kind = be.ReadByte();
  TraitType = kind & TraitTypeMask;
  // Types above ttConst are refused at once, since the bytes that follow cannot be read correctly
  // without knowing the layout.
  if (TraitType > ttConst) throw platform::EConvertError("ABC trait kind byte " + HexNumber(kind) + " unknown");
  IsFinal = (kind & TraitFinal) != 0;
  IsOverride = (kind & TraitOverride) != 0;
  Reserved = kind & TraitReserved;
  ID = ReadABCIndex(be, u32);
  SpecID = ReadABCIndex(be, u32);
  if (TraitType == ttSlot || TraitType == ttConst) {
    VIndex = ReadABCIndex(be, u32);
    // The value kind byte is present only for a nonzero value index. With VIndex 0 the byte is
    // absent and VKind keeps its earlier value.
    if (VIndex > 0) VKind = be.ReadByte();
  }
  // Done last so that the list is empty before the file's metadata indexes are appended.
  SetIsMetadata((kind & TraitMetadata) != 0);
  if (isMetadata_) metadata_.ReadFromStream(be, u32, "ABC trait metadata");
}

void TSWFAS3Trait::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  if (TraitType > ttConst) throw platform::ERangeError("ABC trait type " + std::to_string(TraitType) + " unknown");
  WriteABCIndex(be, u32, Name);
  be.WriteByte(KindByte());
  WriteABCIndex(be, u32, ID);
  WriteABCIndex(be, u32, SpecID);
  if (TraitType == ttSlot || TraitType == ttConst) {
    WriteABCIndex(be, u32, VIndex);
    // Mirrors the reader: VKind is written only with a nonzero VIndex, so a VKind set alongside
    // VIndex 0 is lost in the file.
    if (VIndex > 0) be.WriteByte(VKind);
  }
  if (isMetadata_) metadata_.WriteToStream(be, u32);
}

void TSWFAS3Trait::WriteToXML(const IXMLNode& node) const {
  node.SetAttribute("ID", ID);
  node.SetAttribute("SpecID", SpecID);
  node.SetAttribute("Name", Name);
  node.SetAttribute("TraitType", TraitType);
  if (IsFinal) node.SetAttribute("IsFinal", true);
  if (IsOverride) node.SetAttribute("IsOverride", true);
  WriteKeptAttr(node, TKept::TraitReserved, static_cast<std::uint8_t>(Reserved & TraitReserved), 0);
  // VKind is written to XML even when VIndex is 0, although the file form omits it then.
  if (TraitType == ttSlot || TraitType == ttConst) {
    node.SetAttribute("VIndex", VIndex);
    node.SetAttribute("VKind", VKind);
  }
  // The "Metadata" element is present exactly when the flag is set, even for an empty list, and
  // ReadFromXML turns its presence back into the flag through Metadata().
  if (isMetadata_) metadata_.WriteToXML(node.AddChild("Metadata"));
}

void TSWFAS3Trait::ReadFromXML(const IXMLNode& node) {
  ID = IntAttr(node, "ID");
  SpecID = IntAttr(node, "SpecID");
  Name = IntAttr(node, "Name");
  TraitType = node.AttributeAs<std::uint8_t>("TraitType");
  if (TraitType > ttConst) throw platform::EConvertError("Trait: TraitType " + std::to_string(TraitType) + " unknown");
  IsFinal = OptionalBoolAttr(node, "IsFinal");
  IsOverride = OptionalBoolAttr(node, "IsOverride");
  Reserved = ReadKeptAttr(node, TKept::TraitReserved);
  if ((Reserved & ~TraitReserved) != 0)
    throw platform::EConvertError("Trait \"Reserved\" " + HexNumber(Reserved) +
                                  " holds bits other than 0x80, which have attributes of their own");
  if (TraitType == ttSlot || TraitType == ttConst) {
    VIndex = IntAttr(node, "VIndex");
    VKind = node.AttributeAs<std::uint8_t>("VKind");
  }
  const IXMLNode metadata = node.ChildNodes().FindNode("Metadata");
  if (!metadata.IsNull()) Metadata().ReadFromXML(metadata);
}

const TSWFAS3Trait& TSWFAS3Traits::Trait(std::size_t index) const { return ItemAt(Traits, index, "ABC traits"); }

// Traits are read after the owner's own fields, as the last part of an instance, a class, a script
// or a method body.
void TSWFAS3Traits::ReadTraits(TBitsEngine& be, TEncodedU32Context& u32) {
  const std::uint32_t count = ReadCount(be, u32, MinTraitBytes, "ABC traits");
  Traits.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) AddTrait().ReadFromStream(be, u32);
}

void TSWFAS3Traits::WriteTraits(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteCount(be, u32, Traits.size(), "ABC trait count");
  for (const TSWFAS3Trait& trait : Traits) trait.WriteToStream(be, u32);
}

void TSWFAS3Traits::WriteTraitsToXML(const IXMLNode& node) const {
  for (const TSWFAS3Trait& trait : Traits) trait.WriteToXML(node.AddChild("Trait"));
}

// ---- Instances, classes, scripts -------------------------------------------------------------

std::uint8_t TSWFAS3InstanceItem::FlagsByte() const {
  // Reserved may hold only the high nibble; lower bits would collide with the four named flags.
  if ((Reserved & ~InstanceFlagsReserved) != 0)
    throw platform::ERangeError("ABC instance reserved flags " + HexNumber(Reserved) + " overlap the defined flags");
  return static_cast<std::uint8_t>((ClassSealed ? ifClassSealed : 0) | (ClassFinal ? ifClassFinal : 0) |
                                   (ClassInterface ? ifClassInterface : 0) |
                                   (ClassProtectedNs ? ifClassProtectedNs : 0) |
                                   Reserved);
}

void TSWFAS3InstanceItem::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  Name = ReadABCIndex(be, u32);
  SuperName = ReadABCIndex(be, u32);
  const std::uint8_t flags = be.ReadByte();
  Reserved = flags & InstanceFlagsReserved;
  ClassSealed = (flags & ifClassSealed) != 0;
  ClassFinal = (flags & ifClassFinal) != 0;
  ClassInterface = (flags & ifClassInterface) != 0;
  ClassProtectedNs = (flags & ifClassProtectedNs) != 0;
  // The protected namespace index is present only when its flag is set.
  if (ClassProtectedNs) ProtectedNs = ReadABCIndex(be, u32);
  Interfaces.ReadFromStream(be, u32, "ABC instance interfaces");
  Iinit = ReadABCIndex(be, u32);
  ReadTraits(be, u32);
}

void TSWFAS3InstanceItem::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, Name);
  WriteABCIndex(be, u32, SuperName);
  be.WriteByte(FlagsByte());
  if (ClassProtectedNs) WriteABCIndex(be, u32, ProtectedNs);
  Interfaces.WriteToStream(be, u32);
  WriteABCIndex(be, u32, Iinit);
  WriteTraits(be, u32);
}

void TSWFAS3InstanceItem::WriteToXML(const IXMLNode& node) const {
  node.SetAttribute("Name", Name);
  node.SetAttribute("SuperName", SuperName);
  node.SetAttribute("Iinit", Iinit);
  if (ClassFinal) node.SetAttribute("ClassFinal", true);
  if (ClassInterface) node.SetAttribute("ClassInterface", true);
  if (ClassProtectedNs) node.SetAttribute("ProtectedNs", ProtectedNs);
  if (ClassSealed) node.SetAttribute("ClassSealed", true);
  // Reserved is written masked to the high nibble.
  WriteKeptAttr(node, TKept::InstanceReserved, static_cast<std::uint8_t>(Reserved & InstanceFlagsReserved), 0);
  if (Interfaces.Count() > 0) Interfaces.WriteToXML(node.AddChild("Interfaces"));
  WriteTraitsToXML(node);
}

// Children named exactly "Trait", compared with case, become traits. Every other child is passed
// to Interfaces.ReadFromXML, which appends the texts of that child's own children.
void TSWFAS3InstanceItem::ReadFromXML(const IXMLNode& node) {
  Name = IntAttr(node, "Name");
  SuperName = IntAttr(node, "SuperName");
  Iinit = IntAttr(node, "Iinit");
  ClassFinal = OptionalBoolAttr(node, "ClassFinal");
  ClassInterface = OptionalBoolAttr(node, "ClassInterface");
  ClassSealed = OptionalBoolAttr(node, "ClassSealed");
  Reserved = ReadKeptAttr(node, TKept::InstanceReserved);
  if ((Reserved & ~InstanceFlagsReserved) != 0)
    throw platform::EConvertError("Instance \"Reserved\" " + HexNumber(Reserved) +
                                  " holds bits below 0x10, which have attributes of their own");
  // The attribute's presence is the flag, so a protected namespace of index 0 keeps it too.
  ClassProtectedNs = node.HasAttribute("ProtectedNs");
  if (ClassProtectedNs) ProtectedNs = IntAttr(node, "ProtectedNs");
  for (const IXMLNode& child : node.ChildNodes()) {
    if (child.NodeName() == "Trait") AddTrait().ReadFromXML(child);
    else Interfaces.ReadFromXML(child);
  }
}

// A class initialiser index followed by traits. Scripts use this same layout through
// TSWFAS3Scripts.
void TSWFAS3ClassInfo::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  Init = ReadABCIndex(be, u32);
  ReadTraits(be, u32);
}

void TSWFAS3ClassInfo::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, Init);
  WriteTraits(be, u32);
}

void TSWFAS3ClassInfo::WriteToXML(const IXMLNode& node) const {
  node.SetAttribute("Init", Init);
  WriteTraitsToXML(node);
}

// Each child is read as a trait, whatever its element name.
void TSWFAS3ClassInfo::ReadFromXML(const IXMLNode& node) {
  Init = IntAttr(node, "Init");
  for (const IXMLNode& child : node.ChildNodes()) AddTrait().ReadFromXML(child);
}

// ---- Method bodies ---------------------------------------------------------------------------

const TSWFAS3Exception& TSWFAS3MethodBodyInfo::ExceptionItem(std::size_t index) const {
  return ItemAt(Exceptions, index, "ABC exceptions");
}

// The code bytes are shown as hex text in XML and parsed back by SetCodeText, which replaces the
// bytes rather than appending.
std::string TSWFAS3MethodBodyInfo::GetCodeText() const { return BytesToHex(Code); }

void TSWFAS3MethodBodyInfo::SetCodeText(std::string_view text) { Code = HexToBytes(text); }

void TSWFAS3MethodBodyInfo::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  Method = ReadABCIndex(be, u32);
  MaxStack = ReadABCIndex(be, u32);
  LocalCount = ReadABCIndex(be, u32);
  InitScopeDepth = ReadABCIndex(be, u32);
  MaxScopeDepth = ReadABCIndex(be, u32);
  // Code length is checked at one byte per byte before ReadByteVector allocates it.
  const std::uint32_t codeLength = ReadCount(be, u32, 1, "ABC method body code");
  Code = be.ReadByteVector(codeLength);
  const std::uint32_t exceptions = ReadCount(be, u32, MinExceptionBytes, "ABC method body exceptions");
  Exceptions.reserve(exceptions);
  for (std::uint32_t i = 0; i < exceptions; ++i) {
    TSWFAS3Exception& handler = AddException();
    handler.From = ReadABCIndex(be, u32);
    handler.To = ReadABCIndex(be, u32);
    handler.Target = ReadABCIndex(be, u32);
    handler.ExcType = ReadABCIndex(be, u32);
    handler.VarName = ReadABCIndex(be, u32);
  }
  // Traits come last, after the exception handlers.
  ReadTraits(be, u32);
}

void TSWFAS3MethodBodyInfo::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, Method);
  WriteABCIndex(be, u32, MaxStack);
  WriteABCIndex(be, u32, LocalCount);
  WriteABCIndex(be, u32, InitScopeDepth);
  WriteABCIndex(be, u32, MaxScopeDepth);
  WriteCount(be, u32, Code.size(), "ABC method body code length");
  be.WriteBytes(Code.data(), Code.size());
  WriteCount(be, u32, Exceptions.size(), "ABC exception count");
  for (const TSWFAS3Exception& handler : Exceptions) {
    WriteABCIndex(be, u32, handler.From);
    WriteABCIndex(be, u32, handler.To);
    WriteABCIndex(be, u32, handler.Target);
    WriteABCIndex(be, u32, handler.ExcType);
    WriteABCIndex(be, u32, handler.VarName);
  }
  WriteTraits(be, u32);
}

void TSWFAS3MethodBodyInfo::WriteToXML(const IXMLNode& node) const {
  node.SetAttribute("Method", Method);
  node.SetAttribute("MaxStack", MaxStack);
  node.SetAttribute("LocalCount", LocalCount);
  node.SetAttribute("InitScopeDepth", InitScopeDepth);
  node.SetAttribute("MaxScopeDepth", MaxScopeDepth);
  // The code is always written, even when empty, as a "Code" child holding hex text.
  node.AddChild("Code").SetText(GetCodeText());
  for (const TSWFAS3Exception& handler : Exceptions) {
    const IXMLNode child = node.AddChild("Exception");
    child.SetAttribute("From", handler.From);
    child.SetAttribute("To", handler.To);
    child.SetAttribute("Target", handler.Target);
    child.SetAttribute("ExcType", handler.ExcType);
    child.SetAttribute("VarName", handler.VarName);
  }
  WriteTraitsToXML(node);
}

// Children are matched by name without ASCII case and unknown ones are passed over. When several
// "Code" children appear, the last one sets the bytes.
void TSWFAS3MethodBodyInfo::ReadFromXML(const IXMLNode& node) {
  Method = IntAttr(node, "Method");
  MaxStack = IntAttr(node, "MaxStack");
  LocalCount = IntAttr(node, "LocalCount");
  InitScopeDepth = IntAttr(node, "InitScopeDepth");
  MaxScopeDepth = IntAttr(node, "MaxScopeDepth");
  for (const IXMLNode& child : node.ChildNodes()) {
    const std::string_view name = child.NameView();
    if (SameTextIgnoringAsciiCase(name, "Code")) {
      // scratch lives until SetCodeText has copied from the view that TextView returns.
      std::string scratch;
      SetCodeText(child.TextView(scratch));
    } else if (SameTextIgnoringAsciiCase(name, "Exception")) {
      TSWFAS3Exception& handler = AddException();
      handler.From = IntAttr(child, "From");
      handler.To = IntAttr(child, "To");
      handler.Target = IntAttr(child, "Target");
      handler.ExcType = IntAttr(child, "ExcType");
      handler.VarName = IntAttr(child, "VarName");
    } else if (SameTextIgnoringAsciiCase(name, "Trait")) {
      AddTrait().ReadFromXML(child);
    }
  }
}

// ---- Table lists -----------------------------------------------------------------------------

std::uint32_t ReadABCClassCount(TBitsEngine& be, TEncodedU32Context& u32) {
  // The count is checked at 8 bytes per class, because each class contributes both an instance
  // item and a class info. For example, 10 classes need at least 80 bytes left.
  return ReadCount(be, u32, MinInstanceBytes + MinClassBytes, "ABC class count");
}

// count comes from ReadABCClassCount and is checked again against instances alone, since those are
// read first.
void TSWFAS3Instance::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t count) {
  CheckCountFits(be, count, MinInstanceBytes, "ABC instances");
  Items.reserve(Items.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) AddItem().ReadFromStream(be, u32);
}

// No count is written; the caller writes the one shared with TSWFAS3Classes.
void TSWFAS3Instance::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  for (const TSWFAS3InstanceItem& item : Items) item.WriteToStream(be, u32);
}

// Same count as the instances. Class infos follow all the instance items in the file.
void TSWFAS3Classes::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t count) {
  CheckCountFits(be, count, MinClassBytes, "ABC classes");
  Items.reserve(Items.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) AddItem().ReadFromStream(be, u32);
}

void TSWFAS3Classes::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  for (const TSWFAS3ClassInfo& item : Items) item.WriteToStream(be, u32);
}

void TSWFAS3Scripts::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  // Scripts share the class info layout, an init index followed by a trait count, hence
  // MinClassBytes.
  const std::uint32_t count = ReadCount(be, u32, MinClassBytes, "ABC script table");
  Items.reserve(Items.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) AddItem().ReadFromStream(be, u32);
}

void TSWFAS3Scripts::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteCount(be, u32, Items.size(), "ABC script count");
  for (const TSWFAS3ClassInfo& item : Items) item.WriteToStream(be, u32);
}

void TSWFAS3MethodBodies::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  // Each body is checked against MinBodyBytes before entries are appended to Items.
  const std::uint32_t count = ReadCount(be, u32, MinBodyBytes, "ABC method body table");
  Items.reserve(Items.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) AddItem().ReadFromStream(be, u32);
}

void TSWFAS3MethodBodies::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteCount(be, u32, Items.size(), "ABC method body count");
  for (const TSWFAS3MethodBodyInfo& item : Items) item.WriteToStream(be, u32);
}

}  // namespace swf
