// The actions that carry data: their fields, their data in the file form (read from a view of
// exactly the action's Length bytes), the attributes of their XML element, Assign, MinVersion.
//
// Strings of the file form are 0-terminated byte strings kept as read; a string that holds a
// zero byte cannot be written (EConvertError). A value that does not fit its field raises
// ERangeError on writing.
//
// The branch and block actions (Jump, If, With, DefineFunction, DefineFunction2, Try) are in one
// of three states:
// - read from the file: the raw flag is set and the stored offsets and sizes are written back;
//   their markers stand in the list, inactive and labelled;
// - read from XML: the raw flag is clear and the active markers, placed where the list's labels
//   stand, give every offset and size from the positions written;
// - new: the raw flag is clear and there is no marker: the stored values are written.
// Their XML element names the label of each marker that a list holds (an empty label for one that
// stands in no list: an empty block, a jump to the next action). A stored value that the labels
// cannot give back (a target in the middle of an action or outside the list, or a value with no
// marker) is written as an attribute of its own, which sets the raw flag again on reading, so the
// bytes survive XML.
#pragma once

#include "swf/actions/ActionBase.h"
#include "swf/actions/BranchField.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace swf {

// GotoFrame (0x81): UI16 Frame.
class TSWFActionGotoFrame : public TSWFAction {
public:
  TSWFActionGotoFrame() : TSWFAction(0x81) {}
  std::uint16_t Frame = 0;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Frame" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// GetURL (0x83): the URL string, then the Target string, both kept as read.
class TSWFActionGetUrl : public TSWFAction {
public:
  TSWFActionGetUrl() : TSWFAction(0x83) {}
  std::string Target;
  std::string URL;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "URL", "Target" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// WaitForFrame (0x8A): UI16 Frame, UI8 SkipCount.
class TSWFActionWaitForFrame : public TSWFAction {
public:
  TSWFActionWaitForFrame() : TSWFAction(0x8A) {}
  std::uint16_t Frame = 0;
  std::uint8_t SkipCount = 0;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Frame", "SkipCount" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// SetTarget (0x8B): the TargetName string.
class TSWFActionSetTarget : public TSWFAction {
public:
  TSWFActionSetTarget() : TSWFAction(0x8B) {}
  std::string TargetName;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "TargetName" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// GoToLabel (0x8C): the Label string.
class TSWFActionGoToLabel : public TSWFAction {
public:
  TSWFActionGoToLabel() : TSWFAction(0x8C) {}
  std::string Label;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Label" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// StoreRegister (0x87): UI8 RegisterNumber.
class TSWFActionStoreRegister : public TSWFAction5 {
public:
  TSWFActionStoreRegister() : TSWFAction5(0x87) {}
  std::uint8_t RegisterNumber = 0;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "RegisterNumber" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// GetURL2 (0x9A): one byte: bit 7 LoadVariablesFlag, bit 6 LoadTargetFlag, bits 5..2 reserved,
// bits 1..0 Method (0 none, 1 GET, 2 POST).
class TSWFActionGetURL2 : public TSWFAction4 {
public:
  TSWFActionGetURL2() : TSWFAction4(0x9A) {}
  bool LoadTargetFlag = false;
  bool LoadVariablesFlag = false;
  std::uint8_t Method = 0;
  // Bits 5..2, kept as read (0..15).
  std::uint8_t Reserved = 0;

  void ReadData(TBitsEngine& be) override;
  // ERangeError for a Method above 3 or Reserved above 15.
  void WriteData(TBitsEngine& be) const override;
  // "Method": "", "GET", "POST" in any letter case, or a number 0..3; absent is 0.
  // "LoadTargetFlag", "LoadVariablesFlag" (required). "Reserved" (0 when absent).
  void ReadFromXML(const platform::IXMLNode& node) override;
  // "Method" by name ("" for 0, a number for 3), the flags, "Reserved" when not 0.
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// GotoFrame2 (0x9F): one byte: bits 7..2 reserved, bit 1 SceneBiasFlag, bit 0 PlayFlag; then a
// UI16 SceneBias when SceneBiasFlag.
class TSWFActionGotoFrame2 : public TSWFAction4 {
public:
  TSWFActionGotoFrame2() : TSWFAction4(0x9F) {}
  bool PlayFlag = false;
  std::uint16_t SceneBias = 0;
  bool SceneBiasFlag = false;
  // Bits 7..2, kept as read (0..63).
  std::uint8_t Reserved = 0;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "PlayFlag" (required); "SceneBias" present sets SceneBiasFlag; "Reserved" (0 when absent).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  // Length, the flags and Reserved, and SceneBias only when the source's SceneBiasFlag is set.
  void AssignFrom(const TSWFAction& source) override;
};

// WaitForFrame2 (0x8D): UI8 SkipCount (the frame comes from the stack).
class TSWFActionWaitForFrame2 : public TSWFAction4 {
public:
  TSWFActionWaitForFrame2() : TSWFAction4(0x8D) {}
  std::uint8_t SkipCount = 0;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "SkipCount" (required).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// ---- Push ------------------------------------------------------------------------------------

// The types of pushed values, by their type byte.
inline constexpr std::uint8_t ptString = 0;
inline constexpr std::uint8_t ptFloat = 1;
inline constexpr std::uint8_t ptNull = 2;
inline constexpr std::uint8_t ptUndefined = 3;
inline constexpr std::uint8_t ptRegister = 4;
inline constexpr std::uint8_t ptBoolean = 5;
inline constexpr std::uint8_t ptDouble = 6;
inline constexpr std::uint8_t ptInteger = 7;
inline constexpr std::uint8_t ptConstant8 = 8;
inline constexpr std::uint8_t ptConstant16 = 9;
// Never the type of a value: in XML it asks for the type to be derived from the text.
inline constexpr std::uint8_t ptDerived = 10;

// The XML names of the types, indexed by type: "str", "float", "null", "undef", "reg", "bool",
// "double", "int", "const8", "const16", "def".
std::span<const std::string_view> PushTypeNames();

// A pushed value: empty (undefined), null, a boolean, an integer, a single, a double or a text.
using TPushValue = std::variant<std::monostate, std::nullptr_t, bool, std::int64_t, float, double, std::string>;

// One value of a Push action.
struct TPushValueInfo {
  TPushValue Value;
  std::uint8_t ValueType = ptString;
  bool IsValid = false;

  // Stores the value and derives its type: empty 3, null 2, integers 7, single 1, double 6,
  // boolean 5; a text is 3 when it is "FlashVar_undefined", 2 when "FlashVar_null" (the value
  // then being "undefined" or "null"), else 0. IsValid := true.
  void SetValue(TPushValue value);
  // ValueType := type, except that 10 ("def") changes nothing.
  void SetValueType(std::uint8_t type);
};

// Push (0x96): values, each a type byte and the data of its type.
class TSWFActionPush : public TSWFAction {
public:
  TSWFActionPush() : TSWFAction(0x96) {}
  std::vector<TPushValueInfo> Values;

  // Appends a value (SetValue) and returns its index.
  std::size_t AddValue(TPushValue value);
  // The value and its entry at an index; EListError outside the list.
  const TPushValue& GetValue(std::size_t index) const;
  TPushValueInfo& GetValueInfo(std::size_t index);
  std::size_t ValueCount() const { return Values.size(); }

  // 4 when there are no values or every value is a text or a single; else 5.
  std::uint8_t MinVersion() const override;
  // Values up to the end of the data; EConvertError for a type byte above 9 (the action is then
  // kept as its bytes).
  void ReadData(TBitsEngine& be) override;
  // Each valid value: its type byte and its data. ERangeError for a value that does not fit its
  // type's field, EConvertError for a value that is no value of its type.
  void WriteData(TBitsEngine& be) const override;
  // One child per value, each named "Variable", with "Type" (the type's name; the number for a
  // type outside the table) and the value as text. See PushValueToXML.
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  // Appends copies of the source's values, types and validity unchanged.
  void AssignFrom(const TSWFAction& source) override;
};

// ---- ConstantPool ----------------------------------------------------------------------------

// ConstantPool (0x88): UI16 count, then that many strings.
class TSWFActionConstantPool : public TSWFAction5 {
public:
  TSWFActionConstantPool() : TSWFAction5(0x88) {}
  std::vector<std::string> Pool;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // One child "Variable" per string. Its first line feed is written "#$A" and then its first
  // carriage return "#$D", with "sp" true when either took place; a string that holds "#$" is
  // written as it stands (the XML text keeps every byte). Reading undoes the replacements when
  // "sp" is there; a child without text gives the empty string.
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  // Appends the source's strings.
  void AssignFrom(const TSWFAction& source) override;
};

// ---- Branch and block actions ----------------------------------------------------------------
// Their fields and markers follow one rule (BranchField.h); each class names its stored value,
// its raw flag and the value's XML attribute.

// Jump (0x99): SI16 BranchOffset, from the end of the action to its target. XML: "Label";
// "BranchOffset" (see TSWFBranchAction).
class TSWFActionJump : public TSWFBranchAction<TSWFAction4> {
public:
  TSWFActionJump() : TSWFActionJump(0x99) {}

  std::int16_t BranchOffset = 0;
  // The stored offset is written, not the marker's.
  bool RawOffset = false;

  // BranchOffset := value, RawOffset := true.
  void SetBranchOffset(std::int16_t value);

protected:
  explicit TSWFActionJump(std::uint8_t code) : TSWFBranchAction(code, TBranchFieldKind::Offset, "BranchOffset") {}

private:
  std::int64_t StoredValue() const override { return BranchOffset; }
  bool StoredIsRaw() const override { return RawOffset; }
  void SetStored(std::int64_t value, bool raw) override;
};

// If (0x9D): a Jump taken when the value on the stack is true.
class TSWFActionIf : public TSWFActionJump {
public:
  TSWFActionIf() : TSWFActionJump(0x9D) {}
};

// With (0x94): UI16 Size of the with block that follows. XML: "Label"; "Size".
class TSWFActionWith : public TSWFBranchAction<TSWFAction5> {
public:
  TSWFActionWith() : TSWFBranchAction(0x94, TBranchFieldKind::BlockSize, "Size") {}

  std::uint16_t Size = 0;
  bool RawSize = false;

  // Size := value, RawSize := true.
  void SetSize(std::uint16_t value);

private:
  std::int64_t StoredValue() const override { return Size; }
  bool StoredIsRaw() const override { return RawSize; }
  void SetStored(std::int64_t value, bool raw) override;
};

// What DefineFunction and DefineFunction2 share: the function's name, and the size of its body
// (the field that ends their data, "CodeSize" in XML).
template <class TGroup>
class TSWFFunctionAction : public TSWFBranchAction<TGroup> {
public:
  std::uint16_t CodeSize = 0;
  std::string Name;
  bool RawSize = false;

  // CodeSize := value, RawSize := true.
  void SetCodeSize(std::uint16_t value) { SetStored(value, true); }

protected:
  explicit TSWFFunctionAction(std::uint8_t code) : TSWFBranchAction<TGroup>(code, TBranchFieldKind::BlockSize, "CodeSize") {}

  // Length, RawSize, CodeSize and Name.
  void AssignFrom(const TSWFAction& source) override {
    TSWFBranchAction<TGroup>::AssignFrom(source);
    Name = static_cast<const TSWFFunctionAction&>(source).Name;
  }

private:
  std::int64_t StoredValue() const override { return CodeSize; }
  bool StoredIsRaw() const override { return RawSize; }
  void SetStored(std::int64_t value, bool raw) override {
    CodeSize = static_cast<std::uint16_t>(value);
    RawSize = raw;
  }
};

// DefineFunction (0x9B): Name, UI16 parameter count, the parameter names, UI16 CodeSize of the
// body that follows.
class TSWFActionDefineFunction : public TSWFFunctionAction<TSWFAction5> {
public:
  TSWFActionDefineFunction() : TSWFFunctionAction(0x9B) {}

  std::vector<std::string> Params;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Name", "Label" (required); "CodeSize" present sets the stored size (raw); every child is a
  // parameter whose text is its name.
  void ReadFromXML(const platform::IXMLNode& node) override;
  // "Name", "Label", "CodeSize" when needed; one child "Variable" per parameter.
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  // Length, RawSize, CodeSize, Name; appends the source's parameters.
  void AssignFrom(const TSWFAction& source) override;
};

// A parameter of DefineFunction2: its register (0: none) and its name.
struct TFunctionParam {
  std::uint8_t Register = 0;
  std::string Name;
  friend bool operator==(const TFunctionParam&, const TFunctionParam&) = default;
};

// DefineFunction2 (0x8E): Name, UI16 parameter count, UI8 RegisterCount, a byte of flags
// (PreloadParent, PreloadRoot, SuppressSuper, PreloadSuper, SuppressArguments, PreloadArguments,
// SuppressThis, PreloadThis, most significant first), a byte of seven reserved bits and
// PreloadGlobal, the parameters (UI8 register, name), UI16 CodeSize.
class TSWFActionDefineFunction2 : public TSWFFunctionAction<TSWFAction7> {
public:
  TSWFActionDefineFunction2() : TSWFFunctionAction(0x8E) {}

  std::vector<TFunctionParam> Params;
  bool PreloadArguments = false;
  bool PreloadGlobal = false;
  bool PreloadParent = false;
  bool PreloadRoot = false;
  bool PreloadSuper = false;
  bool PreloadThis = false;
  std::uint8_t RegisterCount = 0;
  bool SuppressArguments = false;
  bool SuppressSuper = false;
  bool SuppressThis = false;
  // The seven bits above PreloadGlobal, kept as read (0..127).
  std::uint8_t Reserved = 0;

  // The register of the parameter at an index; EListError outside the parameters.
  std::uint8_t GetParamRegister(std::size_t index) const;
  void SetParamRegister(std::size_t index, std::uint8_t registerNumber);

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Name", "RegisterCount", "Label" (required); the nine flags (false when absent); "Reserved"
  // (0 when absent); "CodeSize" present sets the stored size (raw); every child is a parameter:
  // its text the name, "Register" (required) its register.
  void ReadFromXML(const platform::IXMLNode& node) override;
  // "Name", "RegisterCount", "Label", each flag only when true, "Reserved" when not 0,
  // "CodeSize" when needed; one child "Variable" per parameter.
  void WriteToXML(const platform::IXMLNode& node) const override;

protected:
  // Length, RawSize, CodeSize, Name, flags, RegisterCount, Reserved; appends the parameters.
  void AssignFrom(const TSWFAction& source) override;
};

// Try (0x8F): a byte of five reserved bits, CatchInRegister (bit 2), HasFinally (bit 1),
// HasCatch (bit 0); UI16 TrySize, CatchSize, FinallySize; CatchRegister (UI8) when
// CatchInRegister, else CatchName. The try, catch and finally blocks follow the action one after
// another: TrySize counts from the end of the action to the try marker, CatchSize from there to
// the catch marker, FinallySize from the end of the block before it to the finally marker.
class TSWFActionTry : public TSWFAction7 {
public:
  TSWFActionTry() : TSWFAction7(0x8F) {}

  bool CatchInRegister = false;
  std::string CatchName;
  std::uint8_t CatchRegister = 0;
  std::uint16_t CatchSize = 0;
  std::uint16_t FinallySize = 0;
  bool HasCatch = false;
  bool HasFinally = false;
  bool RawSize = false;
  std::uint16_t TrySize = 0;
  // The five bits above CatchInRegister, kept as read (0..31).
  std::uint8_t Reserved = 0;

  // The markers, created on first use (as TSWFTryOffsetMarker objects).
  TSWFOffsetMarker& GetTryMarker() { return tryBlock_.Marker(); }
  TSWFOffsetMarker& GetCatchMarker() { return catchBlock_.Marker(); }
  TSWFOffsetMarker& GetFinallyMarker() { return finallyBlock_.Marker(); }
  // The size := value, RawSize := true.
  void SetTrySize(std::uint16_t value);
  void SetCatchSize(std::uint16_t value);
  void SetFinallySize(std::uint16_t value);

  void ReadData(TBitsEngine& be) override;
  // With RawSize the stored sizes. Else TrySize from the try marker (the stored size without
  // one), CatchSize from the catch marker when HasCatch (0 without a catch block), FinallySize
  // likewise; a block whose marker stands in no list is empty.
  void WriteData(TBitsEngine& be) const override;
  // "Catch": a number sets CatchInRegister and CatchRegister, any other text is CatchName
  // ("CatchInRegister" false, which the writer adds for a name that reads as a number, keeps it a
  // name); "TryLabel" (required); "CatchLabel" present sets HasCatch, "FinallyLabel" HasFinally;
  // "Reserved" (0 when absent); "TrySize" present sets the three stored sizes (raw).
  void ReadFromXML(const platform::IXMLNode& node) override;
  void WriteToXML(const platform::IXMLNode& node) const override;

  std::size_t MarkerCount() const override { return 3; }
  TMarkerRef* MarkerRefAt(std::size_t index) override;
  bool WritesStoredValues() const override { return RawSize; }
  void PlaceMarkers(TMarkerPlacer& placer) override;

private:
  // The distances from the end of the action to the ends of the catch and finally blocks.
  std::int64_t CatchEnd() const;
  std::int64_t FinallyEnd() const;
  // The stored sizes go to XML: the labels cannot give all of them back.
  bool NeedsStoredSizes() const;

  TBranchField tryBlock_{TBranchFieldKind::TryBlockSize};
  TBranchField catchBlock_{TBranchFieldKind::TryBlockSize};
  TBranchField finallyBlock_{TBranchFieldKind::TryBlockSize};

protected:
  // Length, the flags, Reserved, the catch name and register, the three sizes and RawSize.
  void AssignFrom(const TSWFAction& source) override;
};

// One row of the data classes: code and maker.
struct TDataActionRow {
  std::uint8_t Code;
  TActionMaker Make;
};
// The data classes, one row per code.
std::span<const TDataActionRow> DataActionRows();

}  // namespace swf
