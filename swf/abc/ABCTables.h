// The tables of an AS3 byte-code (ABC) block after its constant pool: method signatures, metadata,
// instances, classes, scripts and method bodies, with the traits that instances, classes, scripts
// and bodies carry. Field for field the ABC layout; every count and index is an EncodedU32, flags
// and kinds single bytes, and every index is kept as read (see ABCConstantPool.h).
//
// Each table reads and writes its file form and the XML element of its section in the DoABC tag
// (the element itself is made by the tag). Readers append in file or document order; every count
// is checked against the bytes left before anything is allocated for it. "Add" operations return
// the new entry, a reference that stays valid until the same list grows again. The file form's
// readers and writers take the block's TEncodedU32Context (see ABCConstantPool.h).
#pragma once

#include "swf/SmallObjects.h"
#include "swf/abc/ABCConstantPool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

// ---- Metadata --------------------------------------------------------------------------------

// One key/value pair of a metadata entry (string indexes).
struct TSWFAS3MetadataItem {
  std::int32_t Key = 0;
  std::int32_t Value = 0;
};

// One metadata entry: a name and its pairs.
struct TSWFAS3MetadataInfo {
  std::vector<TSWFAS3MetadataItem> Items;
  // String index.
  std::int32_t Name = 0;

  TSWFAS3MetadataItem& AddItem() { return Items.emplace_back(); }
  const TSWFAS3MetadataItem& Item(std::size_t index) const;
};

// The metadata table.
class TSWFAS3Metadata : public TSmallObject {
public:
  std::vector<TSWFAS3MetadataInfo> Infos;

  TSWFAS3MetadataInfo& AddInfo() { return Infos.emplace_back(); }
  const TSWFAS3MetadataInfo& Info(std::size_t index) const;

  // Count; per entry the name, the pair count, then per pair the key and the value.
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // One "MetadataInfo" per entry ("Name"), holding one "Item" per pair ("Key", "Value").
  void WriteToXML(const platform::IXMLNode& node) const;
  // Every child is an entry and every child of an entry a pair, whatever their names.
  void ReadFromXML(const platform::IXMLNode& node);
};

// ---- Methods ---------------------------------------------------------------------------------

// One default value of an optional parameter: a constant-pool index and its constant kind.
struct TSWFAS3MethodOptions {
  std::int32_t Value = 0;
  std::uint8_t Kind = 0;
};

// Method flag bits.
inline constexpr std::uint8_t mfNeedArguments = 0x01;
inline constexpr std::uint8_t mfNeedActivation = 0x02;
inline constexpr std::uint8_t mfNeedRest = 0x04;
inline constexpr std::uint8_t mfHasOptional = 0x08;
inline constexpr std::uint8_t mfSetDxns = 0x40;
inline constexpr std::uint8_t mfHasParamNames = 0x80;
// The two bits that give the method no field of its own.
inline constexpr std::uint8_t mfReserved = 0x30;

// One method signature.
class TSWFAS3Method : public TSmallObject {
public:
  // Defaults follow for the last parameters (flag 0x08).
  bool HasOptional = false;
  // A name index follows for every parameter (flag 0x80).
  bool HasParamNames = false;
  // String index.
  std::int32_t Name = 0;
  bool NeedActivation = false;
  bool NeedArguments = false;
  bool NeedRest = false;
  std::vector<TSWFAS3MethodOptions> Options;
  // String indexes, one per parameter when HasParamNames.
  TSWFIntegerList ParamNames;
  // Multiname indexes; their number is the parameter count.
  TSWFIntegerList ParamTypes;
  // Multiname index.
  std::int32_t ReturnType = 0;
  bool SetDxns = false;
  // The flag bits 0x10 and 0x20 as read (other bits are not looked at): they add no field to the
  // method, and are written back as they stand.
  std::uint8_t Reserved = 0;

  // Appends a new option and sets HasOptional.
  TSWFAS3MethodOptions& AddOption();
  const TSWFAS3MethodOptions& Option(std::size_t index) const;

  // The flags byte; ERangeError when Reserved holds a bit of a defined flag.
  std::uint8_t FlagsByte() const;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  // ERangeError when HasParamNames and ParamNames does not hold one name per parameter.
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // Attributes "Name", "ReturnType", "NeedArguments", "NeedActivation", "NeedRest", "SetDxns";
  // one "Param" per parameter ("Type", and "Name" when HasParamNames), one "Option" per option
  // ("Kind", "Value"). A flag that its children cannot show (HasOptional without options,
  // HasParamNames without parameters) is written as an attribute of its own, and so is
  // Reserved when not 0 ("Reserved").
  void WriteToXML(const platform::IXMLNode& node) const;
  // The six attributes are required; "Param" and "Option" children are matched without ASCII
  // case, others passed over. EConvertError when only some parameters have names, or when
  // "Reserved" (or the former "ReservedFlags") holds bits other than 0x10 and 0x20.
  void ReadFromXML(const platform::IXMLNode& node);
};

// The method table.
class TSWFAS3Methods {
public:
  std::vector<TSWFAS3Method> Methods;

  TSWFAS3Method& AddMethod() { return Methods.emplace_back(); }
  const TSWFAS3Method& Method(std::size_t index) const;

  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // One "Method" per method.
  void WriteToXML(const platform::IXMLNode& node) const;
  // Every child is a method, whatever its name.
  void ReadFromXML(const platform::IXMLNode& node);
};

// ---- Traits ----------------------------------------------------------------------------------

// Trait kinds (the low four bits of the kind byte).
inline constexpr std::uint8_t ttSlot = 0;
inline constexpr std::uint8_t ttMethod = 1;
inline constexpr std::uint8_t ttGetter = 2;
inline constexpr std::uint8_t ttSetter = 3;
inline constexpr std::uint8_t ttClass = 4;
inline constexpr std::uint8_t ttFunction = 5;
inline constexpr std::uint8_t ttConst = 6;

// One trait.
class TSWFAS3Trait : public TSmallObject {
public:
  // Slot id (slot, const, class, function) or dispatch id (method, getter, setter).
  std::int32_t ID = 0;
  // Attribute bit 0x10.
  bool IsFinal = false;
  // Attribute bit 0x20.
  bool IsOverride = false;
  // Multiname index.
  std::int32_t Name = 0;
  // The trait kind, 0 to 6.
  std::uint8_t TraitType = ttSlot;
  // Type name (slot, const), class index (class) or method index (the others).
  std::int32_t SpecID = 0;
  // Value index and value kind (slot and const only); VKind is stored only when VIndex is not 0.
  std::int32_t VIndex = 0;
  std::uint8_t VKind = 0;
  // Bit 0x80 of the kind byte as read (other bits are not looked at): it adds no field to the
  // trait, and is written back as it stands.
  std::uint8_t Reserved = 0;

  // Attribute bit 0x40: a list of metadata indexes follows.
  bool IsMetadata() const { return isMetadata_; }
  // True makes a new empty list, false drops the list.
  void SetIsMetadata(bool value);
  // The metadata indexes; reaching them sets IsMetadata.
  TSWFIntegerList& Metadata();
  const TSWFIntegerList& MetadataList() const { return metadata_; }

  // The kind byte; ERangeError when Reserved holds a bit other than 0x80.
  std::uint8_t KindByte() const;
  // EConvertError for a trait kind above 6, whose data the model cannot know.
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // Fills the "Trait" element: "ID", "SpecID", "Name", "TraitType", "IsFinal" and "IsOverride"
  // when true, "Reserved" when not 0, "VIndex" and "VKind" for slot and const traits; a
  // child "Metadata" holding one "Item" per index whenever IsMetadata (an empty one for an empty
  // list).
  void WriteToXML(const platform::IXMLNode& node) const;
  // A child "Metadata" sets IsMetadata and gives the indexes (its children's texts).
  // "Reserved" (or the former "ReservedFlags"): EConvertError for bits other than 0x80.
  void ReadFromXML(const platform::IXMLNode& node);

private:
  bool isMetadata_ = false;
  TSWFIntegerList metadata_;
};

// Base of the entries that carry traits.
class TSWFAS3Traits {
public:
  std::vector<TSWFAS3Trait> Traits;

  TSWFAS3Trait& AddTrait() { return Traits.emplace_back(); }
  const TSWFAS3Trait& Trait(std::size_t index) const;

protected:
  // The trait count, then the traits.
  void ReadTraits(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteTraits(TBitsEngine& be, TEncodedU32Context& u32) const;
  // One "Trait" child per trait.
  void WriteTraitsToXML(const platform::IXMLNode& node) const;
};

// ---- Instances, classes, scripts -------------------------------------------------------------

// Instance flag bits.
inline constexpr std::uint8_t ifClassSealed = 0x01;
inline constexpr std::uint8_t ifClassFinal = 0x02;
inline constexpr std::uint8_t ifClassInterface = 0x04;
inline constexpr std::uint8_t ifClassProtectedNs = 0x08;

// One instance entry.
class TSWFAS3InstanceItem : public TSWFAS3Traits {
public:
  bool ClassFinal = false;
  bool ClassInterface = false;
  // ProtectedNs is present.
  bool ClassProtectedNs = false;
  bool ClassSealed = false;
  // Method index of the instance initialiser.
  std::int32_t Iinit = 0;
  // Multiname indexes.
  TSWFIntegerList Interfaces;
  // Multiname index.
  std::int32_t Name = 0;
  // Namespace index.
  std::int32_t ProtectedNs = 0;
  // Multiname index.
  std::int32_t SuperName = 0;
  // The flag bits 0x10 to 0x80 as read (other bits are not looked at): they add no field to the
  // instance, and are written back as they stand.
  std::uint8_t Reserved = 0;

  // The flags byte; ERangeError when Reserved holds a bit of a defined flag.
  std::uint8_t FlagsByte() const;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // "Name", "SuperName", "Iinit"; "ClassFinal", "ClassInterface" when true; "ProtectedNs" when
  // ClassProtectedNs; "ClassSealed" when true; "Reserved" when not 0. An "Interfaces" child
  // when there are interfaces, then one "Trait" per trait.
  void WriteToXML(const platform::IXMLNode& node) const;
  // "ProtectedNs" present sets ClassProtectedNs. A child named exactly "Trait" is a trait, any
  // other child a list of interface indexes. EConvertError for "Reserved" (or the former
  // "ReservedFlags") holding bits below 0x10.
  void ReadFromXML(const platform::IXMLNode& node);
};

// One class entry, and also one script entry (the same shape).
class TSWFAS3ClassInfo : public TSWFAS3Traits {
public:
  // Method index of the class (or script) initialiser.
  std::int32_t Init = 0;

  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // "Init" and one "Trait" per trait.
  void WriteToXML(const platform::IXMLNode& node) const;
  // "Init" (required); every child is a trait.
  void ReadFromXML(const platform::IXMLNode& node);
};

// ---- Method bodies ---------------------------------------------------------------------------

// One exception handler of a body.
struct TSWFAS3Exception {
  // Multiname index of the caught type.
  std::int32_t ExcType = 0;
  // Code offsets.
  std::int32_t From = 0;
  std::int32_t Target = 0;
  // Multiname index.
  std::int32_t VarName = 0;
  std::int32_t To = 0;
};

// One method body: limits, its byte code (uninterpreted), exception handlers and traits.
class TSWFAS3MethodBodyInfo : public TSWFAS3Traits {
public:
  std::vector<std::uint8_t> Code;
  std::vector<TSWFAS3Exception> Exceptions;
  std::int32_t InitScopeDepth = 0;
  std::int32_t LocalCount = 0;
  std::int32_t MaxScopeDepth = 0;
  std::int32_t MaxStack = 0;
  // Index of the method signature the body implements.
  std::int32_t Method = 0;

  TSWFAS3Exception& AddException() { return Exceptions.emplace_back(); }
  const TSWFAS3Exception& ExceptionItem(std::size_t index) const;
  // The code as two upper-case hex digits per byte.
  std::string GetCodeText() const;
  // The code from hex text (an odd last character is not read); EConvertError for a pair that is
  // no hex number, the code then unchanged.
  void SetCodeText(std::string_view text);

  // The code length is checked against the bytes left before the code is read.
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // "Method", "MaxStack", "LocalCount", "InitScopeDepth", "MaxScopeDepth"; a child "Code" (always),
  // one "Exception" per handler ("From", "To", "Target", "ExcType", "VarName"), one "Trait" per
  // trait.
  void WriteToXML(const platform::IXMLNode& node) const;
  // The five attributes are required; "Code", "Exception" and "Trait" children are matched without
  // ASCII case, others passed over.
  void ReadFromXML(const platform::IXMLNode& node);
};

// ---- Table lists -----------------------------------------------------------------------------

// An owning table of entries of one class, with its section's XML: one child per entry under
// `EntryName`; on reading, every child is an entry.
template <typename T>
class TSWFAS3Table {
public:
  std::vector<T> Items;

  T& AddItem() { return Items.emplace_back(); }
  const T& Item(std::size_t index) const {
    if (index >= Items.size()) RaiseABCListIndex("ABC table", index, Items.size());
    return Items[index];
  }
  std::size_t Count() const { return Items.size(); }

  void WriteToXML(const platform::IXMLNode& node, std::string_view entryName) const {
    for (const T& item : Items) item.WriteToXML(node.AddChild(entryName));
  }
  void ReadFromXML(const platform::IXMLNode& node) {
    for (const platform::IXMLNode& child : node.ChildNodes()) Items.emplace_back().ReadFromXML(child);
  }
};

// The class count that instances and classes share, checked against the bytes left for as many
// instances and classes.
std::uint32_t ReadABCClassCount(TBitsEngine& be, TEncodedU32Context& u32);

// The instances: no count of their own (the block's class count, which the classes share).
class TSWFAS3Instance : public TSWFAS3Table<TSWFAS3InstanceItem> {
public:
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t count);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
};

// The classes: no count of their own.
class TSWFAS3Classes : public TSWFAS3Table<TSWFAS3ClassInfo> {
public:
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32, std::uint32_t count);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
};

// The scripts, with their own count.
class TSWFAS3Scripts : public TSWFAS3Table<TSWFAS3ClassInfo> {
public:
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
};

// The method bodies, with their own count.
class TSWFAS3MethodBodies : public TSWFAS3Table<TSWFAS3MethodBodyInfo> {
public:
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
};

}  // namespace swf
