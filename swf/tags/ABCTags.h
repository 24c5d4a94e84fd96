// The AS3 byte-code tag DoABC.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/abc/ABCConstantPool.h"
#include "swf/abc/ABCTables.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDoABC = 82;

// The values of a DoABC, the tables and the raw bytes among them, which Assign copies in one
// step.
struct TSWFDoABCFields {
  // The ABC block from the major version's high byte to the body's end, while HasRawData.
  std::vector<std::uint8_t> RawData;
  // The block is held as RawData; the tables stay empty.
  bool HasRawData = false;
  TSWFAS3Classes Classes;
  // Bit 0 of the flags.
  bool LazyInitializeFlag = false;
  // The other bits of the flags, kept as read (bit 0 clear).
  std::uint32_t Reserved = 0;
  std::uint16_t VersionLow = 0;
  std::uint16_t VersionHigh = 0;
  TSWFAS3ConstantPool ConstantPool;
  TSWFAS3Instance Instances;
  TSWFAS3Methods Methods;
  TSWFAS3MethodBodies MethodBodies;
  TSWFAS3Metadata Metadata;
  TSWFAS3Scripts Scripts;
  // The name as stored, without its terminator.
  std::string Name;
  // Read the block into the model rather than as bytes; set by the tag walk before ReadData.
  bool ParseABC = false;
  // The EncodedU32 numbers of the tables stored otherwise than in their shortest form, by their
  // ordinal in the block (see EncodedU32Forms.h): noted by ReadData, used by WriteData at the
  // same ordinal while the value there is still the one read. Empty for a block made new.
  TEncodedU32Forms EncodedForms;
};

// DoABC (82): a UI32 of flags, a zero-terminated name, then one ABC block, held either as the
// model (constant pool, methods, metadata, instances, classes, scripts, method bodies) or, when it
// is read without parsing, as its bytes.
//
// The ABC version is held as two words that start one byte early, on the name's terminator:
// VersionLow's low byte stands for the terminator (always written as 0) and its high byte is the
// low byte of the minor version; VersionHigh holds the minor version's high byte and the major
// version's low byte. The major version's high byte is the first byte of RawData, or the byte the
// constant pool reads and writes first (always 0 there: a block whose major version is above 255
// is kept raw).
class TSWFDoABC : public TSWFObject, public TSWFDoABCFields {
public:
  TSWFDoABC() : TSWFObject(tagDoABC) {}

  std::int32_t RawSize() const { return static_cast<std::int32_t>(RawData.size()); }

  // Four decimal numbers with points: VersionHigh's high and low byte, VersionLow's high and low
  // byte ("46.0.16.0" for ABC 46.16).
  std::string GetVersionText() const;
  // The words from such a text, each number taken modulo 256; the fourth number stands for the
  // name's terminator and is not held (VersionLow's low byte becomes 0), missing numbers count as
  // 0. A text of more than four parts, or a part that is no decimal number, gives 46.0.16.0.
  void SetVersionText(std::string_view text);

  std::uint8_t MinVersion() const override { return 9; }
  // The flags, the name, the version words; then with ParseABC the seven tables, which must end
  // exactly at the body's end, else the rest of the body as RawData. EReadError for a body that
  // ends before the major version, is cut inside the block or leaves bytes after it; the errors
  // of the tables for what they cannot hold.
  void ReadData(TBitsEngine& be) override;
  // EConvertError for a name holding a 0 byte; ERangeError for instances and classes of different
  // counts, or for Reserved holding bit 0 (LazyInitializeFlag).
  void WriteData(TBitsEngine& be) const override;
  // "Name", "LazyInitializeFlag", "Version", "Reserved" when not 0 (read also as the former
  // "ReservedFlags"); then what the tag holds:
  // RawData as hex text (or, with code kept in external files, a "bytecode" file), or the seven
  // sections "ConstantPool", "Methods", "Metadata", "Instances", "Classes", "Scripts",
  // "MethodBodies" (or an "AC" file holding the element with them), with "EncodedU32Forms"
  // beside them when kept forms still fit the values ("ordinal:hex" pairs, EncodedU32FormsToText).
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "Name", "LazyInitializeFlag" and "Version" are required. A "bytecode" file, or an element (or
  // external document) holding text only, gives RawData; otherwise the sections by their exact
  // names, each occurrence appending; other children are passed over, and "EncodedU32Forms" of
  // the element holding them. EConvertError when the instances and classes read differ in
  // number, an external document holds no DoABC element, or the forms' text is not such a list.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  // The tables from the constant pool to the method bodies, their EncodedU32 numbers counted in
  // `u32`.
  void WriteTables(TBitsEngine& be, TEncodedU32Context& u32) const;

protected:
  // Every field, the tables and the raw bytes deeply.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ABCTagClasses();

}  // namespace swf
