/*
 * Converts the ABC constant pool between its binary stream form and XML: seven tables of ints,
 * uints, doubles, strings, namespaces, namespace sets and multinames, always handled in that
 * order. In the stream, a leading byte comes first and then each table as a count and its entries.
 * The count includes an implicit entry 0, so counts 0 and 1 both mean an empty table, and
 * EmptyCountOne keeps which of the two each table had so that writing gives the same bytes back.
 * Multinames are polymorphic objects made by CreateMultiname from their kind byte or Kind
 * attribute, and are deep-copied through Clone when a pool is copied. Every indexed accessor and
 * setter checks its index and raises EListError through RaiseABCListIndex.
 */
#include "swf/abc/ABCConstantPool.h"

#include "swf/RecordChecks.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace swf {

namespace {

// Attribute names shared by the multiname classes' XML forms.
constexpr std::string_view KindAttr = "Kind";
constexpr std::string_view NameAttr = "Name";
constexpr std::string_view NameSpaceAttr = "NameSpace";
constexpr std::string_view NameSpaceSETAttr = "NameSpaceSET";
constexpr std::string_view QNameAttr = "QName";
// The element of each entry of a TSWFIntegerList in XML.
constexpr std::string_view ItemElement = "Item";
// The bits of a NaN that is no "NAN" as written: the NaN that "NAN" stands for is the negative
// quiet NaN, any other NaN carries its bits too, so every double comes back bit for bit.
constexpr std::string_view BitsAttr = "Bits";
// WriteToXML compares each NaN against this pattern, and ReadFromXML gives it for a "NAN" text, so
// both sides depend on the same value.
constexpr std::uint64_t DefaultNaNBits = 0xFFF8000000000000ull;

// Checked element access that returns a reference, so callers can also assign through it.
// RaiseABCListIndex throws for an index at or past the end, so list[index] is reached only in
// range.
template <typename List>
auto& At(List& list, std::size_t index, const char* name) {
  if (index >= list.size()) RaiseABCListIndex(name, index, list.size());
  return list[index];
}

// Appends at -1, else replaces the entry at the position.
template <typename List, typename Value>
void SetAt(List& list, std::int64_t index, Value&& value, const char* name) {
  // -1 is the only index that grows the list. An index equal to the size goes to At and throws
  // instead of appending.
  if (index == -1) {
    list.push_back(std::forward<Value>(value));
    return;
  }
  // The magnitude is reported as the index. For example, -3 on a list of 2 raises "... index 3 out
  // of bounds (2 entries)".
  if (index < 0) RaiseABCListIndex(name, static_cast<std::size_t>(-index), list.size());
  At(list, static_cast<std::size_t>(index), name) = std::forward<Value>(value);
}

// The number of stored entries of a table from its count: none for 0 and 1 (the count includes
// the implicit entry 0). A count of 1 sets the table's bit of `countOne`.
std::uint32_t StoredEntries(TBitsEngine& be, TEncodedU32Context& u32, std::size_t minBytes, const char* what,
                            unsigned table, std::uint8_t& countOne) {
  // Example: a count of 0 gives no entries with the bit left as it was; 1 gives no entries and
  // sets the bit; 5 gives 4 stored entries, since entry 0 is not stored.
  const std::uint32_t count = ReadKeptU32(be, u32, what);
  if (count == 1) countOne = static_cast<std::uint8_t>(countOne | 1u << table);
  const std::uint32_t entries = count <= 1 ? 0 : count - 1;
  // minBytes is the smallest size of one entry of that table as the callers pass it: 8 for a
  // double, 2 for a namespace's kind byte and index, 1 otherwise.
  CheckCountFits(be, entries, minBytes, what);
  return entries;
}

// A string of the pool: an EncodedU32 byte length, then the bytes, kept whole.
std::string ReadABCString(TBitsEngine& be, TEncodedU32Context& u32) {
  // The bytes are copied as they stand, with no check or conversion of their encoding.
  const std::uint32_t length = ReadKeptU32(be, u32, "ABC string length");
  CheckCountFits(be, length, 1, "ABC string bytes");
  if (length == 0) return {};
  // The text is copied straight out of the remaining bytes, and Skip then moves past them. Both
  // rely on CheckCountFits having accepted length bytes.
  const std::span<const std::uint8_t> rest = be.RemainingBytes();
  std::string text(reinterpret_cast<const char*>(rest.data()), length);
  be.Skip(length);
  return text;
}

// The count of a table: the entries plus one, or for an empty one 0, or 1 while its bit of
// `countOne` is set.
void WriteTableCount(TBitsEngine& be, TEncodedU32Context& u32, std::size_t entries, const char* what, unsigned table,
                     std::uint8_t countOne) {
  // An empty table writes back whichever of 0 or 1 it was read with, so a stream that used 1 for
  // an empty table keeps its bytes.
  if (entries == 0) {
    WriteKeptU32(be, u32, (countOne >> table) & 1u);
    return;
  }
  // Example: 3 entries give a count of 4. CheckedCast raises when entries + 1 does not fit 32
  // bits.
  WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(entries + 1, what));
}

// The attributes of the "ConstantPool" element naming an empty table's count, by table.
constexpr std::string_view CountAttrs[] = {"IntCount",       "UIntCount",         "DoubleCount",   "StringsCount",
                                           "NameSpaceCount", "NameSpaceSETCount", "MultinameCount"};

// Index attributes are read as signed 32-bit values, matching the int32_t fields of the multiname
// classes.
std::int32_t ReadIndexAttr(const platform::IXMLNode& node, std::string_view name) {
  return node.AttributeAs<std::int32_t>(name);
}

// Every NaN, whatever its sign or payload, gets the same text. WriteToXML adds the Bits attribute
// for any NaN that "NAN" would not read back to.
std::string DoubleToXML(double value) {
  if (std::isnan(value)) return "NAN";
  return platform::FormatFloat(value);
}

}  // namespace

// Example message: "String list index 5 out of bounds (3 entries)".
void RaiseABCListIndex(const char* list, std::size_t index, std::size_t count) {
  throw platform::EListError(std::string(list) + " index " + std::to_string(index) + " out of bounds (" +
                             std::to_string(count) + " entries)");
}

// ---- TSWFIntegerList -------------------------------------------------------------------------

std::int32_t TSWFIntegerList::Items(std::size_t index) const { return At(values_, index, "Integer list"); }

// Only replaces an existing entry; new values go through Add.
void TSWFIntegerList::SetItems(std::size_t index, std::int32_t value) { At(values_, index, "Integer list") = value; }

// Returns the new value's position, which is the old count.
std::size_t TSWFIntegerList::Add(std::int32_t value) {
  values_.push_back(value);
  return values_.size() - 1;
}

// Unlike a pool table, the count here is the exact number of values, with no implicit entry.
// Values are appended after any already held.
void TSWFIntegerList::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32, const char* what) {
  const std::uint32_t count = ReadKeptU32(be, u32, what);
  CheckCountFits(be, count, 1, what);
  values_.reserve(values_.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) values_.push_back(ReadABCIndex(be, u32));
}

// Writes the same form ReadFromStream reads: the exact count, then one index per value.
void TSWFIntegerList::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(values_.size(), "Integer list count"));
  for (const std::int32_t value : values_) WriteABCIndex(be, u32, value);
}

// The "Item" children go directly onto the given node with no wrapper, so a TSWFmnTypeName's
// parameters share its element.
void TSWFIntegerList::WriteToXML(const platform::IXMLNode& node) const {
  for (const std::int32_t value : values_) node.AddChild(ItemElement).SetText(platform::FormatInteger(value));
}

// Each child node is parsed as an integer whatever its name, and the values are appended in
// document order. One scratch buffer serves every child's text.
void TSWFIntegerList::ReadFromXML(const platform::IXMLNode& node) {
  std::string scratch;
  for (const platform::IXMLNode& child : node.ChildNodes())
    values_.push_back(platform::ParseInteger<std::int32_t>(child.TextView(scratch)));
}

// ---- Multinames ------------------------------------------------------------------------------

std::unique_ptr<TSWFBasedMultiNameObject> TSWFBasedMultiNameObject::Clone() const {
  // The copy keeps the dynamic type and Kind, which is what lets the pool's copy constructor
  // deep-copy its multiname list.
  return std::make_unique<TSWFBasedMultiNameObject>(*this);
}
// The base class serves the RTQNameL kinds, which carry nothing after the kind byte. The pool
// reads and writes that byte itself.
void TSWFBasedMultiNameObject::ReadFromStream(TBitsEngine&, TEncodedU32Context&) {}
void TSWFBasedMultiNameObject::WriteToStream(TBitsEngine&, TEncodedU32Context&) const {}
// Every subclass calls this first, so each multiname element carries the Kind that ReadFromXML of
// the pool needs to choose the class.
void TSWFBasedMultiNameObject::WriteToXML(const platform::IXMLNode& node) const { node.SetAttribute(KindAttr, Kind); }
// Nothing to read: Kind was already taken from the attribute by CreateMultiname.
void TSWFBasedMultiNameObject::ReadFromXML(const platform::IXMLNode&) {}

std::unique_ptr<TSWFBasedMultiNameObject> TSWFmnQName::Clone() const { return std::make_unique<TSWFmnQName>(*this); }
// Stream order: namespace index, then name index. WriteToStream must keep the same order.
void TSWFmnQName::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  NameSpace = ReadABCIndex(be, u32);
  Name = ReadABCIndex(be, u32);
}
void TSWFmnQName::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, NameSpace);
  WriteABCIndex(be, u32, Name);
}
// XML attribute order is independent of the stream order, since attributes are read by name.
void TSWFmnQName::WriteToXML(const platform::IXMLNode& node) const {
  TSWFBasedMultiNameObject::WriteToXML(node);
  node.SetAttribute(NameSpaceAttr, NameSpace);
  node.SetAttribute(NameAttr, Name);
}
void TSWFmnQName::ReadFromXML(const platform::IXMLNode& node) {
  NameSpace = ReadIndexAttr(node, NameSpaceAttr);
  Name = ReadIndexAttr(node, NameAttr);
}

std::unique_ptr<TSWFBasedMultiNameObject> TSWFmnMultiname::Clone() const {
  return std::make_unique<TSWFmnMultiname>(*this);
}
// Stream order: name index, then namespace set index, the reverse of TSWFmnQName's pair.
void TSWFmnMultiname::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  Name = ReadABCIndex(be, u32);
  NameSpaceSET = ReadABCIndex(be, u32);
}
void TSWFmnMultiname::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, Name);
  WriteABCIndex(be, u32, NameSpaceSET);
}
void TSWFmnMultiname::WriteToXML(const platform::IXMLNode& node) const {
  TSWFBasedMultiNameObject::WriteToXML(node);
  node.SetAttribute(NameSpaceSETAttr, NameSpaceSET);
  node.SetAttribute(NameAttr, Name);
}
void TSWFmnMultiname::ReadFromXML(const platform::IXMLNode& node) {
  NameSpaceSET = ReadIndexAttr(node, NameSpaceSETAttr);
  Name = ReadIndexAttr(node, NameAttr);
}

std::unique_ptr<TSWFBasedMultiNameObject> TSWFmnRTQName::Clone() const {
  return std::make_unique<TSWFmnRTQName>(*this);
}
void TSWFmnRTQName::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) { Name = ReadABCIndex(be, u32); }
void TSWFmnRTQName::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const { WriteABCIndex(be, u32, Name); }
void TSWFmnRTQName::WriteToXML(const platform::IXMLNode& node) const {
  TSWFBasedMultiNameObject::WriteToXML(node);
  node.SetAttribute(NameAttr, Name);
}
void TSWFmnRTQName::ReadFromXML(const platform::IXMLNode& node) { Name = ReadIndexAttr(node, NameAttr); }

std::unique_ptr<TSWFBasedMultiNameObject> TSWFmnMultinameL::Clone() const {
  return std::make_unique<TSWFmnMultinameL>(*this);
}
void TSWFmnMultinameL::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  NameSpaceSET = ReadABCIndex(be, u32);
}
void TSWFmnMultinameL::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, NameSpaceSET);
}
void TSWFmnMultinameL::WriteToXML(const platform::IXMLNode& node) const {
  TSWFBasedMultiNameObject::WriteToXML(node);
  node.SetAttribute(NameSpaceSETAttr, NameSpaceSET);
}
void TSWFmnMultinameL::ReadFromXML(const platform::IXMLNode& node) {
  NameSpaceSET = ReadIndexAttr(node, NameSpaceSETAttr);
}

std::unique_ptr<TSWFBasedMultiNameObject> TSWFmnTypeName::Clone() const {
  return std::make_unique<TSWFmnTypeName>(*this);
}
// The QName index, then the parameter list as an exact count and its indices.
void TSWFmnTypeName::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  QName = ReadABCIndex(be, u32);
  Params.ReadFromStream(be, u32, "ABC TypeName parameters");
}
void TSWFmnTypeName::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  WriteABCIndex(be, u32, QName);
  Params.WriteToStream(be, u32);
}
void TSWFmnTypeName::WriteToXML(const platform::IXMLNode& node) const {
  TSWFBasedMultiNameObject::WriteToXML(node);
  node.SetAttribute(QNameAttr, QName);
  Params.WriteToXML(node);
}
// Params reads every child of this element as a parameter index.
void TSWFmnTypeName::ReadFromXML(const platform::IXMLNode& node) {
  QName = ReadIndexAttr(node, QNameAttr);
  Params.ReadFromXML(node);
}

// Each plain kind and its "A" variant share one class, and the kind is passed on so that the exact
// byte is written back.
std::unique_ptr<TSWFBasedMultiNameObject> CreateMultiname(std::uint8_t kind) {
  switch (kind) {
    case mnQName:
    case mnQNameA: return std::make_unique<TSWFmnQName>(kind);
    case mnMultiname:
    case mnMultinameA: return std::make_unique<TSWFmnMultiname>(kind);
    case mnRTQName:
    case mnRTQNameA: return std::make_unique<TSWFmnRTQName>(kind);
    case mnRTQNameL:
    case mnRTQNameLA: return std::make_unique<TSWFBasedMultiNameObject>(kind);
    case mnMultinameL:
    case mnMultinameLA: return std::make_unique<TSWFmnMultinameL>(kind);
    case mnTypeName: return std::make_unique<TSWFmnTypeName>(kind);
    default: {
      // An unknown kind is reported in hex. For example, kind 42 gives "ABC multiname kind 0x2A
      // unknown".
      static constexpr char digits[] = "0123456789ABCDEF";
      throw platform::EConvertError(std::string("ABC multiname kind 0x") + digits[kind >> 4] + digits[kind & 15] +
                                    " unknown");
    }
  }
}

// ---- TSWFAS3ConstantPool ---------------------------------------------------------------------

TSWFAS3ConstantPool::TSWFAS3ConstantPool(const TSWFAS3ConstantPool& other)
    : IntList(other.IntList),
      UIntList(other.UIntList),
      DoubleList(other.DoubleList),
      StringList(other.StringList),
      NameSpaceList(other.NameSpaceList),
      NameSpaceSETList(other.NameSpaceSETList),
      EmptyCountOne(other.EmptyCountOne) {
  // The multinames are held through unique pointers, so each one is cloned rather than copied; the
  // other tables copy as values.
  MultinameList.reserve(other.MultinameList.size());
  for (const auto& multiname : other.MultinameList) MultinameList.push_back(multiname->Clone());
}

// Assigns a temporary built by the copy constructor, so the multinames are deep-copied there as
// well. Self-assignment is skipped.
TSWFAS3ConstantPool& TSWFAS3ConstantPool::operator=(const TSWFAS3ConstantPool& other) {
  if (this != &other) *this = TSWFAS3ConstantPool(other);
  return *this;
}

// Every accessor below goes through a checked lookup, so an index at or past the table's size
// raises EListError.
std::int32_t TSWFAS3ConstantPool::Int(std::size_t index) const { return IntList.Items(index); }
std::uint32_t TSWFAS3ConstantPool::UInt(std::size_t index) const { return At(UIntList, index, "UInt list"); }
double TSWFAS3ConstantPool::Double(std::size_t index) const { return At(DoubleList, index, "Double list").Value; }
const std::string& TSWFAS3ConstantPool::Strings(std::size_t index) const {
  return At(StringList, index, "String list");
}
const TSWFNameSpaceObject& TSWFAS3ConstantPool::NameSpace(std::size_t index) const {
  return At(NameSpaceList, index, "Namespace list");
}
const TSWFIntegerList& TSWFAS3ConstantPool::NameSpaceSET(std::size_t index) const {
  return At(NameSpaceSETList, index, "Namespace set list");
}
const TSWFBasedMultiNameObject& TSWFAS3ConstantPool::Multiname(std::size_t index) const {
  return *At(MultinameList, index, "Multiname list");
}

// The same index rules as SetAt: -1 appends, other negatives raise, and non-negative indexes must
// already exist. Here they go through TSWFIntegerList's own Add and SetItems.
void TSWFAS3ConstantPool::SetInt(std::int64_t index, std::int32_t value) {
  if (index == -1) IntList.Add(value);
  else if (index < 0) RaiseABCListIndex("Integer list", static_cast<std::size_t>(-index), IntList.Count());
  else IntList.SetItems(static_cast<std::size_t>(index), value);
}
void TSWFAS3ConstantPool::SetUInt(std::int64_t index, std::uint32_t value) {
  SetAt(UIntList, index, value, "UInt list");
}
void TSWFAS3ConstantPool::SetDouble(std::int64_t index, double value) {
  SetAt(DoubleList, index, TSWFDoubleObject{value}, "Double list");
}
void TSWFAS3ConstantPool::SetStrings(std::int64_t index, std::string value) {
  SetAt(StringList, index, std::move(value), "String list");
}
void TSWFAS3ConstantPool::SetNameSpace(std::int64_t index, TSWFNameSpaceObject value) {
  SetAt(NameSpaceList, index, value, "Namespace list");
}
void TSWFAS3ConstantPool::SetNameSpaceSET(std::int64_t index, TSWFIntegerList value) {
  SetAt(NameSpaceSETList, index, std::move(value), "Namespace set list");
}

// Entries are appended after whatever the pool already holds, and EmptyCountOne bits are only set
// here, never cleared. A fresh pool gives exactly the stream's tables.
void TSWFAS3ConstantPool::ReadFromStream(TBitsEngine& be, TEncodedU32Context& u32) {
  // The high byte of the major version. The model writes 0 there, so any other value is kept
  // raw rather than changed.
  const std::uint8_t majorHigh = be.ReadByte();
  // WriteToStream always writes 0 here, so only a 0 byte can be read and then written back
  // unchanged.
  if (majorHigh != 0)
    throw platform::EConvertError("ABC major version above 255 (high byte " + std::to_string(majorHigh) +
                                  ") cannot be held parsed");

  std::uint32_t n = StoredEntries(be, u32, 1, "ABC int table", cptInt, EmptyCountOne);
  for (std::uint32_t i = 0; i < n; ++i) IntList.Add(ReadABCIndex(be, u32));

  n = StoredEntries(be, u32, 1, "ABC uint table", cptUInt, EmptyCountOne);
  UIntList.reserve(UIntList.size() + n);
  for (std::uint32_t i = 0; i < n; ++i) UIntList.push_back(ReadKeptU32(be, u32, "ABC uint"));

  n = StoredEntries(be, u32, 8, "ABC double table", cptDouble, EmptyCountOne);
  DoubleList.reserve(DoubleList.size() + n);
  // Doubles are stored as raw 8-byte values with no count encoding.
  for (std::uint32_t i = 0; i < n; ++i) DoubleList.push_back({be.ReadDouble()});

  n = StoredEntries(be, u32, 1, "ABC string table", cptStrings, EmptyCountOne);
  StringList.reserve(StringList.size() + n);
  for (std::uint32_t i = 0; i < n; ++i) StringList.push_back(ReadABCString(be, u32));

  n = StoredEntries(be, u32, 2, "ABC namespace table", cptNameSpace, EmptyCountOne);
  NameSpaceList.reserve(NameSpaceList.size() + n);
  // A namespace is its kind byte followed by its name index, the 2 bytes given as its smallest
  // size above.
  for (std::uint32_t i = 0; i < n; ++i) {
    TSWFNameSpaceObject ns;
    ns.Kind = be.ReadByte();
    ns.Name = ReadABCIndex(be, u32);
    NameSpaceList.push_back(ns);
  }

  n = StoredEntries(be, u32, 1, "ABC namespace set table", cptNameSpaceSET, EmptyCountOne);
  NameSpaceSETList.reserve(NameSpaceSETList.size() + n);
  // A set's own count is exact. The list element is built in place and then filled.
  for (std::uint32_t i = 0; i < n; ++i) NameSpaceSETList.emplace_back().ReadFromStream(be, u32, "ABC namespace set");

  n = StoredEntries(be, u32, 1, "ABC multiname table", cptMultiname, EmptyCountOne);
  MultinameList.reserve(MultinameList.size() + n);
  // The kind byte comes first and decides which class reads the fields that follow.
  for (std::uint32_t i = 0; i < n; ++i) {
    auto multiname = CreateMultiname(be.ReadByte());
    multiname->ReadFromStream(be, u32);
    MultinameList.push_back(std::move(multiname));
  }
}

// The same table order and entry forms as ReadFromStream. The first byte is the 0 that
// ReadFromStream requires.
void TSWFAS3ConstantPool::WriteToStream(TBitsEngine& be, TEncodedU32Context& u32) const {
  be.WriteByte(0);
  WriteTableCount(be, u32, IntList.Count(), "ABC int table count", cptInt, EmptyCountOne);
  for (const std::int32_t value : IntList.Values()) WriteABCIndex(be, u32, value);
  WriteTableCount(be, u32, UIntList.size(), "ABC uint table count", cptUInt, EmptyCountOne);
  for (const std::uint32_t value : UIntList) WriteKeptU32(be, u32, value);
  WriteTableCount(be, u32, DoubleList.size(), "ABC double table count", cptDouble, EmptyCountOne);
  for (const TSWFDoubleObject& value : DoubleList) be.WriteDouble(value.Value);
  WriteTableCount(be, u32, StringList.size(), "ABC string table count", cptStrings, EmptyCountOne);
  for (const std::string& value : StringList) {
    WriteKeptU32(be, u32, CheckedCast<std::uint32_t>(value.size(), "ABC string length"));
    be.WriteBytes(value.data(), value.size());
  }
  WriteTableCount(be, u32, NameSpaceList.size(), "ABC namespace table count", cptNameSpace, EmptyCountOne);
  for (const TSWFNameSpaceObject& ns : NameSpaceList) {
    be.WriteByte(ns.Kind);
    WriteABCIndex(be, u32, ns.Name);
  }
  WriteTableCount(be, u32, NameSpaceSETList.size(), "ABC namespace set table count", cptNameSpaceSET, EmptyCountOne);
  for (const TSWFIntegerList& set : NameSpaceSETList) set.WriteToStream(be, u32);
  WriteTableCount(be, u32, MultinameList.size(), "ABC multiname table count", cptMultiname, EmptyCountOne);
  for (const auto& multiname : MultinameList) {
    be.WriteByte(multiname->Kind);
    multiname->WriteToStream(be, u32);
  }
}

void TSWFAS3ConstantPool::WriteToXML(const platform::IXMLNode& node) const {
  // Indexed by table number, so this array and CountAttrs must follow the order of the cpt
  // constants, starting at cptInt as 0.
  const std::size_t sizes[] = {IntCount(),       UIntCount(),         DoubleCount(),   StringsCount(),
                               NameSpaceCount(), NameSpaceSETCount(), MultinameCount()};
  // Only an empty table read with a count of 1 gets an attribute. A table with entries needs none,
  // because its count is derived from the number of its elements.
  for (unsigned table = cptInt; table <= cptMultiname; ++table)
    if (sizes[table] == 0 && ((EmptyCountOne >> table) & 1u) != 0) node.SetAttribute(CountAttrs[table], 1);
  for (const std::int32_t value : IntList.Values()) node.AddChild("Int").SetText(platform::FormatInteger(value));
  for (const std::uint32_t value : UIntList) node.AddChild("UInt").SetText(platform::FormatInteger(value));
  for (const TSWFDoubleObject& value : DoubleList) {
    const platform::IXMLNode child = node.AddChild("Double");
    child.SetText(DoubleToXML(value.Value));
    // The bits are written in the host's memory byte order, and ReadFromXML copies them back with
    // memcpy the same way.
    const auto bits = std::bit_cast<std::uint64_t>(value.Value);
    if (std::isnan(value.Value) && bits != DefaultNaNBits) child.SetAttribute(BitsAttr, BytesToHex(&bits, sizeof bits));
  }
  // Escaping lets bytes below 0x20 and "%" pass through XML text. UnescapeControlChars in
  // ReadFromXML reverses it.
  for (const std::string& value : StringList) node.AddChild("Strings").SetText(EscapeControlChars(value));
  for (const TSWFNameSpaceObject& ns : NameSpaceList) {
    const platform::IXMLNode child = node.AddChild("NameSpace");
    child.SetAttribute(KindAttr, ns.Kind);
    // The namespace's kind goes in an attribute and its name index in the element text.
    child.SetText(platform::FormatInteger(ns.Name));
  }
  for (const TSWFIntegerList& set : NameSpaceSETList) set.WriteToXML(node.AddChild("NameSpaceSET"));
  for (const auto& multiname : MultinameList) multiname->WriteToXML(node.AddChild("Multiname"));
}

void TSWFAS3ConstantPool::ReadFromXML(const platform::IXMLNode& node) {
  using platform::SameTextIgnoringAsciiCase;
  // A missing attribute leaves the table's bit as it is, 0 clears it and 1 sets it. Any larger
  // value is rejected, since only 0 and 1 can mean an empty table.
  for (unsigned table = cptInt; table <= cptMultiname; ++table) {
    if (!node.HasAttribute(CountAttrs[table])) continue;
    const auto count = node.AttributeAs<std::uint32_t>(CountAttrs[table]);
    if (count > 1)
      throw platform::EConvertError("ConstantPool \"" + std::string(CountAttrs[table]) + "\" of " +
                                    std::to_string(count) + ": an empty table's count is 0 or 1");
    const auto bit = static_cast<std::uint8_t>(1u << table);
    EmptyCountOne = static_cast<std::uint8_t>(count != 0 ? EmptyCountOne | bit : EmptyCountOne & ~bit);
  }
  // Names match ignoring ASCII case, and elements of any other name are skipped. Each table takes
  // its elements in document order, so elements of different tables may be interleaved.
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    const std::string_view name = child.NameView();
    // The text of the element, where it is read, is a view into the document where it can be.
    std::string scratch;
    if (SameTextIgnoringAsciiCase(name, "Int")) {
      IntList.Add(platform::ParseInteger<std::int32_t>(child.TextView(scratch)));
    } else if (SameTextIgnoringAsciiCase(name, "UInt")) {
      UIntList.push_back(platform::ParseInteger<std::uint32_t>(child.TextView(scratch)));
    } else if (SameTextIgnoringAsciiCase(name, "Double")) {
      double value = 0;
      // Bits, when present, decide the value alone, and the element text is not read.
      if (child.HasAttribute(BitsAttr)) {
        const std::vector<std::uint8_t> bytes = HexToBytes(child.Attribute(BitsAttr));
        std::uint64_t bits = 0;
        // The attribute must hold exactly 8 bytes, which is 16 hex digits.
        if (bytes.size() != sizeof bits)
          throw platform::EConvertError("Double bits \"" + child.Attribute(BitsAttr) + "\" are not 8 bytes");
        std::memcpy(&bits, bytes.data(), sizeof bits);
        value = std::bit_cast<double>(bits);
      } else {
        const std::string_view text = child.TextView(scratch);
        // "NAN" in any case gives the one NaN pattern that WriteToXML writes without Bits, so that
        // value round-trips.
        value = SameTextIgnoringAsciiCase(text, "NAN") ? std::bit_cast<double>(DefaultNaNBits)
                                                       : platform::ParseDouble(text);
      }
      DoubleList.push_back({value});
    } else if (SameTextIgnoringAsciiCase(name, "Strings")) {
      // A "Strings" element that IsTextElement does not accept gives an empty string rather than
      // an error.
      StringList.push_back(child.IsTextElement() ? UnescapeControlChars(child.TextView(scratch)) : std::string());
    } else if (SameTextIgnoringAsciiCase(name, "NameSpace")) {
      // The Kind attribute and the text give the namespace's kind byte and name index, in that
      // order.
      NameSpaceList.push_back(
          {child.AttributeAs<std::uint8_t>(KindAttr), platform::ParseInteger<std::int32_t>(child.TextView(scratch))});
    } else if (SameTextIgnoringAsciiCase(name, "NameSpaceSET")) {
      NameSpaceSETList.emplace_back().ReadFromXML(child);
    } else if (SameTextIgnoringAsciiCase(name, "Multiname")) {
      // The Kind attribute picks the class before any field is read, and an unknown kind raises
      // from CreateMultiname.
      auto multiname = CreateMultiname(child.AttributeAs<std::uint8_t>(KindAttr));
      multiname->ReadFromXML(child);
      MultinameList.push_back(std::move(multiname));
    }
  }
}

}  // namespace swf
