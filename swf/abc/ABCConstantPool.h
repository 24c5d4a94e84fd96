// The constant pool of an AS3 byte-code (ABC) block: seven tables of ints, uints, doubles, strings,
// namespaces, namespace sets and multinames, to which the rest of the block refers by index.
//
// Index convention: the ABC format numbers the entries of every table from 1; entry 0 is implicit
// and not stored, and each table's count is the number of stored entries plus one. A list here
// holds exactly the stored entries (position p holds ABC entry p + 1), and every index held
// anywhere in the model is the ABC index as read, never resolved or renumbered.
//
// The pool reader and writer each begin with one byte more than the ABC pool: the high byte of the
// ABC major version, which the DoABC tag leaves over because it reads its version words one byte
// early (on the name's terminator).
//
// Every reader and writer of the pool and of the tables takes the block's TEncodedU32Context
// (swf/EncodedU32Forms.h), which counts the block's EncodedU32 numbers and holds their kept forms.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/EncodedU32Forms.h"
#include "swf/SmallObjects.h"

#include "platform/XMLNode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

// Raises EListError for a position outside a list of `count` entries.
[[noreturn]] void RaiseABCListIndex(const char* list, std::size_t index, std::size_t count);

// An EncodedU32 index or value, as the signed 32-bit field the model holds (the same bits).
inline std::int32_t ReadABCIndex(TBitsEngine& be, TEncodedU32Context& u32) {
  return static_cast<std::int32_t>(ReadKeptU32(be, u32));
}
inline void WriteABCIndex(TBitsEngine& be, TEncodedU32Context& u32, std::int32_t value) {
  WriteKeptU32(be, u32, static_cast<std::uint32_t>(value));
}

// One entry of the double table.
struct TSWFDoubleObject {
  double Value = 0;
};

// One entry of the namespace table.
struct TSWFNameSpaceObject {
  // The namespace kind byte as stored (any value is accepted).
  std::uint8_t Kind = 0;
  // Index into the string table.
  std::int32_t Name = 0;
};

// An ordered list of 32-bit integers: namespace sets here, index lists of the other tables.
class TSWFIntegerList {
public:
  std::size_t Count() const { return values_.size(); }
  // The value at a position; EListError outside the list.
  std::int32_t Items(std::size_t index) const;
  void SetItems(std::size_t index, std::int32_t value);
  // Appends and returns the new position.
  std::size_t Add(std::int32_t value);
  void Clear() { values_.clear(); }
  std::span<const std::int32_t> Values() const { return values_; }
  bool operator==(const TSWFIntegerList&) const = default;

  // An EncodedU32 count, then that many EncodedU32 values, appended.
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32, const char* what);
  // The count as EncodedU32, then every value as EncodedU32.
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // One child "Item" per value, the value as its text.
  void WriteToXML(const platform::IXMLNode& node) const;
  // Appends the text of every child of the element as an integer, whatever the children's names.
  void ReadFromXML(const platform::IXMLNode& node);

private:
  std::vector<std::int32_t> values_;
};

// Multiname kind bytes (the ABC names).
inline constexpr std::uint8_t mnQName = 0x07;
inline constexpr std::uint8_t mnQNameA = 0x0D;
inline constexpr std::uint8_t mnRTQName = 0x0F;
inline constexpr std::uint8_t mnRTQNameA = 0x10;
inline constexpr std::uint8_t mnRTQNameL = 0x11;
inline constexpr std::uint8_t mnRTQNameLA = 0x12;
inline constexpr std::uint8_t mnMultiname = 0x09;
inline constexpr std::uint8_t mnMultinameA = 0x0E;
inline constexpr std::uint8_t mnMultinameL = 0x1B;
inline constexpr std::uint8_t mnMultinameLA = 0x1C;
inline constexpr std::uint8_t mnTypeName = 0x1D;

// Root of the multiname classes, and the class of the kinds without data (RTQNameL, RTQNameLA).
// The kind byte is read and written by the pool; the objects read and write what follows it.
class TSWFBasedMultiNameObject : public TSmallObject {
public:
  explicit TSWFBasedMultiNameObject(std::uint8_t kind = mnRTQNameL) : Kind(kind) {}
  virtual ~TSWFBasedMultiNameObject() = default;
  TSWFBasedMultiNameObject(const TSWFBasedMultiNameObject&) = default;
  TSWFBasedMultiNameObject& operator=(const TSWFBasedMultiNameObject&) = delete;

  // The kind byte as read or set.
  std::uint8_t Kind;

  virtual std::unique_ptr<TSWFBasedMultiNameObject> Clone() const;
  // The data after the kind byte; nothing here.
  virtual void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  virtual void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // "Kind" here; each class adds its own attributes after it.
  virtual void WriteToXML(const platform::IXMLNode& node) const;
  // The class's own attributes (all required); "Kind" is read by whoever made the object.
  virtual void ReadFromXML(const platform::IXMLNode& node);
};

// QName and QNameA: a namespace index and a string index.
class TSWFmnQName : public TSWFBasedMultiNameObject {
public:
  using TSWFBasedMultiNameObject::TSWFBasedMultiNameObject;
  std::int32_t NameSpace = 0;
  std::int32_t Name = 0;

  std::unique_ptr<TSWFBasedMultiNameObject> Clone() const override;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) override;
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const override;
  // "Kind", "NameSpace", "Name".
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;
};

// Multiname and MultinameA: a string index, then a namespace-set index.
class TSWFmnMultiname : public TSWFBasedMultiNameObject {
public:
  using TSWFBasedMultiNameObject::TSWFBasedMultiNameObject;
  std::int32_t Name = 0;
  std::int32_t NameSpaceSET = 0;

  std::unique_ptr<TSWFBasedMultiNameObject> Clone() const override;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) override;
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const override;
  // "Kind", "NameSpaceSET", "Name" (the set first, unlike the file form).
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;
};

// RTQName and RTQNameA: a string index.
class TSWFmnRTQName : public TSWFBasedMultiNameObject {
public:
  using TSWFBasedMultiNameObject::TSWFBasedMultiNameObject;
  std::int32_t Name = 0;

  std::unique_ptr<TSWFBasedMultiNameObject> Clone() const override;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) override;
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const override;
  // "Kind", "Name".
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;
};

// MultinameL and MultinameLA: a namespace-set index.
class TSWFmnMultinameL : public TSWFBasedMultiNameObject {
public:
  using TSWFBasedMultiNameObject::TSWFBasedMultiNameObject;
  std::int32_t NameSpaceSET = 0;

  std::unique_ptr<TSWFBasedMultiNameObject> Clone() const override;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) override;
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const override;
  // "Kind", "NameSpaceSET".
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;
};

// TypeName (0x1D), the name of a parameterised type such as a typed vector: the multiname index of
// the generic type, then a count and the multiname indexes of its parameters.
class TSWFmnTypeName : public TSWFBasedMultiNameObject {
public:
  explicit TSWFmnTypeName(std::uint8_t kind = mnTypeName) : TSWFBasedMultiNameObject(kind) {}
  std::int32_t QName = 0;
  TSWFIntegerList Params;

  std::unique_ptr<TSWFBasedMultiNameObject> Clone() const override;
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) override;
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const override;
  // "Kind", "QName", and one child "Item" per parameter index.
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "QName" (required) and the texts of the children as the parameter indexes.
  void ReadFromXML(const platform::IXMLNode& node) override;
};

// A new multiname of the class of the kind byte, with that kind; EConvertError naming the kind
// for a byte no class knows (reading it as any class could misread the rest of the block).
std::unique_ptr<TSWFBasedMultiNameObject> CreateMultiname(std::uint8_t kind);

// The pool's tables in file order, as bit positions of TSWFAS3ConstantPool::EmptyCountOne. The
// prefix cpt (constant-pool table) keeps them apart from the actions' push-value types (pt...).
inline constexpr unsigned cptInt = 0;
inline constexpr unsigned cptUInt = 1;
inline constexpr unsigned cptDouble = 2;
inline constexpr unsigned cptStrings = 3;
inline constexpr unsigned cptNameSpace = 4;
inline constexpr unsigned cptNameSpaceSET = 5;
inline constexpr unsigned cptMultiname = 6;

// The pool. Its lists are filled by the readers in file or document order; the setters take a
// position (the ABC index minus one) or -1 to append.
class TSWFAS3ConstantPool {
public:
  TSWFAS3ConstantPool() = default;
  TSWFAS3ConstantPool(const TSWFAS3ConstantPool& other);
  TSWFAS3ConstantPool& operator=(const TSWFAS3ConstantPool& other);
  TSWFAS3ConstantPool(TSWFAS3ConstantPool&&) = default;
  TSWFAS3ConstantPool& operator=(TSWFAS3ConstantPool&&) = default;

  TSWFIntegerList IntList;
  std::vector<std::uint32_t> UIntList;
  std::vector<TSWFDoubleObject> DoubleList;
  // Strings keep the stored bytes unchanged, whatever their length and content.
  std::vector<std::string> StringList;
  std::vector<TSWFNameSpaceObject> NameSpaceList;
  std::vector<TSWFIntegerList> NameSpaceSETList;
  std::vector<std::unique_ptr<TSWFBasedMultiNameObject>> MultinameList;
  // The tables stored with the count 1 while empty, bit 1 << table (cptInt ... cptMultiname). A
  // table's count includes the implicit entry 0, so both 0 and 1 mean no entries; the writer
  // gives an empty table 0, and 1 while its bit is set and the table is still empty.
  std::uint8_t EmptyCountOne = 0;

  // Reads of one entry by list position; EListError outside the list.
  std::int32_t Int(std::size_t index) const;
  std::uint32_t UInt(std::size_t index) const;
  double Double(std::size_t index) const;
  const std::string& Strings(std::size_t index) const;
  const TSWFNameSpaceObject& NameSpace(std::size_t index) const;
  const TSWFIntegerList& NameSpaceSET(std::size_t index) const;
  const TSWFBasedMultiNameObject& Multiname(std::size_t index) const;
  std::size_t IntCount() const { return IntList.Count(); }
  std::size_t UIntCount() const { return UIntList.size(); }
  std::size_t DoubleCount() const { return DoubleList.size(); }
  std::size_t StringsCount() const { return StringList.size(); }
  std::size_t NameSpaceCount() const { return NameSpaceList.size(); }
  std::size_t NameSpaceSETCount() const { return NameSpaceSETList.size(); }
  std::size_t MultinameCount() const { return MultinameList.size(); }

  // Index -1 appends; any other index replaces that entry (EListError outside the list).
  void SetInt(std::int64_t index, std::int32_t value);
  void SetUInt(std::int64_t index, std::uint32_t value);
  void SetDouble(std::int64_t index, double value);
  void SetStrings(std::int64_t index, std::string value);
  void SetNameSpace(std::int64_t index, TSWFNameSpaceObject value);
  void SetNameSpaceSET(std::int64_t index, TSWFIntegerList value);

  // The byte left over from the version words (which must be 0: a major version above 255 cannot
  // be held), then the seven tables, appended to the lists. A count of 0 or 1 means no entries;
  // 1 sets the table's bit of EmptyCountOne. EReadError for a count the bytes left cannot hold,
  // EConvertError for an unknown multiname kind.
  void ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32);
  // A zero byte, then each table: 0 when it is empty (1 when its bit of EmptyCountOne is set),
  // else the number of entries plus one, and the entries.
  void WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const;
  // The entries of the "ConstantPool" element, table by table: "Int", "UInt", "Double", "Strings",
  // "NameSpace", "NameSpaceSET", "Multiname". An empty table written with the count 1 says so in
  // an attribute of the element: "IntCount", "UIntCount", "DoubleCount", "StringsCount",
  // "NameSpaceCount", "NameSpaceSETCount", "MultinameCount", of the text 1.
  void WriteToXML(const platform::IXMLNode& node) const;
  // Appends the entries of the element's children, their names compared without ASCII case;
  // other children are passed over. A count attribute of 1 sets the table's bit of
  // EmptyCountOne, 0 clears it; EConvertError for another value.
  void ReadFromXML(const platform::IXMLNode& node);
};

}  // namespace swf
