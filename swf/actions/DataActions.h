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
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace swf {

// ---- Actions whose data is a row of fields -------------------------------------------------

// One field of such an action: its member and its XML attribute. A UI8, a UI16 or a string (kept
// as read, 0-terminated in the file form).
template <class Action, class Value>
struct TActionField {
  Value Action::*Member;
  std::string_view Attr;
};
// Spelled out for compilers without class template argument deduction for aggregates.
template <class Action, class Value>
TActionField(Value Action::*, std::string_view) -> TActionField<Action, Value>;

// Writes a string field; EConvertError naming the action and the attribute ("SetTarget
// TargetName") for a text that holds a 0 byte.
void WriteActionStringField(TBitsEngine& be, const std::string& text, const TSWFAction& action, std::string_view attr);

// An action whose data is its fields one after another: the class (Self) declares its members and
// lists them in Self::Fields, a tuple of TActionField in the order of the file form; the rest
// comes from the list. The file form holds the fields in that order; the XML element has one
// attribute per field, in the same order, each required on reading; Assign copies Length,
// ExtraBytes and the fields.
template <class Self, class Group, std::uint8_t Code>
class TSWFFieldAction : public Group {
public:
  void ReadData(TBitsEngine& be) override {
    ForEachField(self(), [&be](auto& value, std::string_view) { ReadField(be, value); });
  }
  void WriteData(TBitsEngine& be, TActionWriteContext&) const override {
    ForEachField(self(), [&](const auto& value, std::string_view attr) { WriteField(be, value, attr); });
  }
  void WriteToXML(const platform::IXMLNode& node) const override {
    ForEachField(self(), [&node](const auto& value, std::string_view attr) { node.SetAttribute(attr, value); });
    TSWFAction::WriteToXML(node);
  }
  void ReadFromXML(const platform::IXMLNode& node) override {
    ForEachField(self(), [&node](auto& value, std::string_view attr) {
      if constexpr (std::is_same_v<std::remove_reference_t<decltype(value)>, std::string>)
        value = node.Attribute(attr);
      else
        value = node.AttributeAs<std::remove_reference_t<decltype(value)>>(attr);
    });
    TSWFAction::ReadFromXML(node);
  }

protected:
  TSWFFieldAction() : Group(Code) {}

  void AssignFrom(const TSWFAction& source) override {
    TSWFAction::AssignFrom(source);
    const Self& other = AssignSource<Self>(source, self());
    std::apply([&](const auto&... field) { ((self().*field.Member = other.*field.Member), ...); }, Self::Fields);
  }

private:
  Self& self() { return static_cast<Self&>(*this); }
  const Self& self() const { return static_cast<const Self&>(*this); }

  // Calls f(member, attribute) for each field of `action` (const or not), in the list's order.
  template <class S, class F>
  static void ForEachField(S& action, F&& f) {
    std::apply([&](const auto&... field) { (f(action.*field.Member, field.Attr), ...); }, Self::Fields);
  }

  static void ReadField(TBitsEngine& be, std::uint8_t& value) { value = be.ReadByte(); }
  static void ReadField(TBitsEngine& be, std::uint16_t& value) { value = be.ReadWord(); }
  static void ReadField(TBitsEngine& be, std::string& value) { value = be.ReadString(); }
  void WriteField(TBitsEngine& be, std::uint8_t value, std::string_view) const { be.WriteByte(value); }
  void WriteField(TBitsEngine& be, std::uint16_t value, std::string_view) const { be.WriteWord(value); }
  void WriteField(TBitsEngine& be, const std::string& value, std::string_view attr) const {
    WriteActionStringField(be, value, *this, attr);
  }
};

// GotoFrame: UI16 Frame.
class TSWFActionGotoFrame : public TSWFFieldAction<TSWFActionGotoFrame, TSWFAction, actGotoFrame> {
public:
  std::uint16_t Frame = 0;
  static constexpr std::tuple Fields{TActionField{&TSWFActionGotoFrame::Frame, "Frame"}};
};

// GetURL: the URL string, then the Target string. Their bytes go out as they were read: texts are
// UTF-8 already, so a rewrite never grows them.
class TSWFActionGetUrl : public TSWFFieldAction<TSWFActionGetUrl, TSWFAction, actGetURL> {
public:
  std::string Target;
  std::string URL;
  static constexpr std::tuple Fields{TActionField{&TSWFActionGetUrl::URL, "URL"},
                                     TActionField{&TSWFActionGetUrl::Target, "Target"}};
};

// WaitForFrame: UI16 Frame, UI8 SkipCount.
class TSWFActionWaitForFrame : public TSWFFieldAction<TSWFActionWaitForFrame, TSWFAction, actWaitForFrame> {
public:
  std::uint16_t Frame = 0;
  std::uint8_t SkipCount = 0;
  static constexpr std::tuple Fields{TActionField{&TSWFActionWaitForFrame::Frame, "Frame"},
                                     TActionField{&TSWFActionWaitForFrame::SkipCount, "SkipCount"}};
};

// SetTarget: the TargetName string.
class TSWFActionSetTarget : public TSWFFieldAction<TSWFActionSetTarget, TSWFAction, actSetTarget> {
public:
  std::string TargetName;
  static constexpr std::tuple Fields{TActionField{&TSWFActionSetTarget::TargetName, "TargetName"}};
};

// GoToLabel: the Label string.
class TSWFActionGoToLabel : public TSWFFieldAction<TSWFActionGoToLabel, TSWFAction, actGoToLabel> {
public:
  std::string Label;
  static constexpr std::tuple Fields{TActionField{&TSWFActionGoToLabel::Label, "Label"}};
};

// StoreRegister: UI8 RegisterNumber.
class TSWFActionStoreRegister : public TSWFFieldAction<TSWFActionStoreRegister, TSWFAction5, actStoreRegister> {
public:
  std::uint8_t RegisterNumber = 0;
  static constexpr std::tuple Fields{TActionField{&TSWFActionStoreRegister::RegisterNumber, "RegisterNumber"}};
};

// WaitForFrame2: UI8 SkipCount (the frame comes from the stack).
class TSWFActionWaitForFrame2 : public TSWFFieldAction<TSWFActionWaitForFrame2, TSWFAction4, actWaitForFrame2> {
public:
  std::uint8_t SkipCount = 0;
  static constexpr std::tuple Fields{TActionField{&TSWFActionWaitForFrame2::SkipCount, "SkipCount"}};
};

// The values of a GetURL2, which Assign copies in one step.
struct TSWFActionGetURL2Fields {
  bool LoadTargetFlag = false;
  bool LoadVariablesFlag = false;
  std::uint8_t Method = 0;
  // Bits 5..2, kept as read (0..15).
  std::uint8_t Reserved = 0;
};

// GetURL2: one byte: bit 7 LoadVariablesFlag, bit 6 LoadTargetFlag, bits 5..2 reserved,
// bits 1..0 Method (0 none, 1 GET, 2 POST).
class TSWFActionGetURL2 : public TSWFAction4, public TSWFActionGetURL2Fields {
public:
  TSWFActionGetURL2() : TSWFAction4(actGetURL2) {}

  void ReadData(TBitsEngine& be) override;
  // ERangeError for a Method above 3 or Reserved above 15.
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  // "Method" by name ("" for 0, a number for 3), the flags, "Reserved" when not 0.
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "Method": "", "GET", "POST" in any letter case, or a number 0..3; absent is 0.
  // "LoadTargetFlag", "LoadVariablesFlag" (required). "Reserved" (0 when absent).
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFAction& source) override;
};

// The values of a GotoFrame2 that Assign copies in one step (SceneBias only with its flag).
struct TSWFActionGotoFrame2Fields {
  bool PlayFlag = false;
  bool SceneBiasFlag = false;
  // Bits 7..2, kept as read (0..63).
  std::uint8_t Reserved = 0;
};

// GotoFrame2: one byte: bits 7..2 reserved, bit 1 SceneBiasFlag, bit 0 PlayFlag; then a
// UI16 SceneBias when SceneBiasFlag.
class TSWFActionGotoFrame2 : public TSWFAction4, public TSWFActionGotoFrame2Fields {
public:
  TSWFActionGotoFrame2() : TSWFAction4(actGotoFrame2) {}
  std::uint16_t SceneBias = 0;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "PlayFlag" (required); "SceneBias" present sets SceneBiasFlag; "Reserved" (0 when absent).
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  // Length, the flags and Reserved, and SceneBias only when the source's SceneBiasFlag is set.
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

// Push: values, each a type byte and the data of its type.
class TSWFActionPush : public TSWFAction {
public:
  TSWFActionPush() : TSWFAction(actPush) {}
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
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  // One child per value, each named "Variable", with "Type" (the type's name; the number for a
  // type outside the table) and the value as text. See PushValueToXML.
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  // Appends copies of the source's values, types and validity unchanged.
  void AssignFrom(const TSWFAction& source) override;
};

// ---- ConstantPool ----------------------------------------------------------------------------

// ConstantPool: UI16 count, then that many strings.
class TSWFActionConstantPool : public TSWFAction5 {
public:
  TSWFActionConstantPool() : TSWFAction5(actConstantPool) {}
  std::vector<std::string> Pool;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  // One child "Variable" per string. Its first line feed is written "#$A" and then its first
  // carriage return "#$D", with "sp" true when either took place; a string that holds "#$" is
  // written as it stands (the XML text keeps every byte). Reading undoes the replacements when
  // "sp" is there; a child without text gives the empty string.
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  // Appends the source's strings.
  void AssignFrom(const TSWFAction& source) override;
};

// ---- Branch and block actions ----------------------------------------------------------------
// Their fields and markers follow one rule (BranchField.h); each class names its stored value,
// its raw flag and the value's XML attribute.

// Jump: SI16 BranchOffset, from the end of the action to its target. XML: "Label";
// "BranchOffset" (see TSWFBranchAction).
class TSWFActionJump : public TSWFBranchAction<TSWFAction4> {
public:
  TSWFActionJump() : TSWFActionJump(actJump) {}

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

// If: a Jump taken when the value on the stack is true.
class TSWFActionIf : public TSWFActionJump {
public:
  TSWFActionIf() : TSWFActionJump(actIf) {}
};

// With: UI16 Size of the with block that follows. XML: "Label"; "Size".
class TSWFActionWith : public TSWFBranchAction<TSWFAction5> {
public:
  TSWFActionWith() : TSWFBranchAction(actWith, TBranchFieldKind::BlockSize, "Size") {}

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

// DefineFunction: Name, UI16 parameter count, the parameter names, UI16 CodeSize of the
// body that follows.
class TSWFActionDefineFunction : public TSWFFunctionAction<TSWFAction5> {
public:
  TSWFActionDefineFunction() : TSWFFunctionAction(actDefineFunction) {}

  std::vector<std::string> Params;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  // "Name", "Label", "CodeSize" when needed; one child "Variable" per parameter.
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "Name", "Label" (required); "CodeSize" present sets the stored size (raw); every child is a
  // parameter whose text is its name.
  void ReadFromXML(const platform::IXMLNode& node) override;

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

// The values of a DefineFunction2 besides its name, size and parameters, which Assign copies in
// one step; the parameters are appended after them.
struct TSWFActionDefineFunction2Fields {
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
};

// DefineFunction2: Name, UI16 parameter count, UI8 RegisterCount, a byte of flags
// (PreloadParent, PreloadRoot, SuppressSuper, PreloadSuper, SuppressArguments, PreloadArguments,
// SuppressThis, PreloadThis, most significant first), a byte of seven reserved bits and
// PreloadGlobal, the parameters (UI8 register, name), UI16 CodeSize.
class TSWFActionDefineFunction2 : public TSWFFunctionAction<TSWFAction7>, public TSWFActionDefineFunction2Fields {
public:
  TSWFActionDefineFunction2() : TSWFFunctionAction(actDefineFunction2) {}

  std::vector<TFunctionParam> Params;

  // The register of the parameter at an index; EListError outside the parameters.
  std::uint8_t GetParamRegister(std::size_t index) const;
  void SetParamRegister(std::size_t index, std::uint8_t registerNumber);

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  // "Name", "RegisterCount", "Label", each flag only when true, "Reserved" when not 0,
  // "CodeSize" when needed; one child "Variable" per parameter.
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "Name", "RegisterCount", "Label" (required); the nine flags (false when absent); "Reserved"
  // (0 when absent); "CodeSize" present sets the stored size (raw); every child is a parameter:
  // its text the name, "Register" (required) its register.
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  // Length, RawSize, CodeSize, Name, flags, RegisterCount, Reserved; appends the parameters.
  void AssignFrom(const TSWFAction& source) override;
};

// The values of a Try, which Assign copies in one step; the markers stay the target's.
struct TSWFActionTryFields {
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
};

// Try: a byte of five reserved bits, CatchInRegister (bit 2), HasFinally (bit 1),
// HasCatch (bit 0); UI16 TrySize, CatchSize, FinallySize; CatchRegister (UI8) when
// CatchInRegister, else CatchName. The try, catch and finally blocks follow the action one after
// another: TrySize counts from the end of the action to the try marker, CatchSize from there to
// the catch marker, FinallySize from the end of the block before it to the finally marker.
class TSWFActionTry : public TSWFAction7, public TSWFActionTryFields {
public:
  TSWFActionTry() : TSWFAction7(actTry) {}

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
  void WriteData(TBitsEngine& be, TActionWriteContext& context) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "Catch": a number sets CatchInRegister and CatchRegister, any other text is CatchName
  // ("CatchInRegister" false, which the writer adds for a name that reads as a number, keeps it a
  // name); "TryLabel" (required); "CatchLabel" present sets HasCatch, "FinallyLabel" HasFinally;
  // "Reserved" (0 when absent); "TrySize" present sets the three stored sizes (raw).
  void ReadFromXML(const platform::IXMLNode& node) override;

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

}  // namespace swf
