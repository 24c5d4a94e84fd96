/*
 * Reads, writes, copies and converts to and from XML the actions whose data is a row of fields:
 * GetURL2, GotoFrame2, Push, ConstantPool, DefineFunction, DefineFunction2 and Try, together with
 * the stored-value setters of Jump and With. Each class pairs ReadData and WriteData for the file
 * form with ReadFromXML and WriteToXML, and every XML method ends by calling TSWFAction's own.
 * AssignFrom copies the base part first and then the class's fields, appending list fields to the
 * existing lists. The function actions end their data with the body size field; Try keeps three
 * TBranchFields whose blocks are measured one after another.
 */
#include "swf/actions/DataActions.h"

#include "swf/SWFConsts.h"
#include "swf/RecordChecks.h"
#include "swf/SWFRecords.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/XMLConvert.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace swf {

namespace {

using platform::IXMLNode;

constexpr std::string_view VariableNode = "Variable";

// A count of items that each take at least one byte of the data: checked against the bytes left
// before anything is allocated.
std::uint16_t ReadItemCount(TBitsEngine& be, const char* what) {
  // The count is checked before any reserve, because ConstantPool and both function actions
  // reserve their vectors from this count.
  const std::uint16_t count = be.ReadWord();
  CheckCountFits(be, count, 1, what);
  return count;
}

// ---- Push values ----

constexpr std::array<std::string_view, 11> PushNames = {"str",    "float", "null", "undef",  "reg",    "bool",
                                                          "double", "int",   "const8", "const16", "def"};

// Gives the text of any alternative: monostate gives the empty text, nullptr gives "null", and
// numbers go through the platform formatters. Used for string fields, for the default XML text and
// for error messages.
std::string PushValueText(const TPushValue& value) {
  struct {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return platform::FormatBool(b); }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return platform::FormatFloat(f); }
    std::string operator()(double d) const { return platform::FormatFloat(d); }
    std::string operator()(const std::string& s) const { return s; }
  } visitor;
  return std::visit(visitor, value);
}

// Numeric alternatives widen to double and strings are parsed; null and monostate have no number
// and throw EConvertError.
double PushValueDouble(const TPushValue& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* f = std::get_if<float>(&value)) return *f;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
  if (const auto* s = std::get_if<std::string>(&value)) return platform::ParseDouble(*s);
  throw platform::EConvertError("Push value \"" + PushValueText(value) + "\" is no number");
}

std::int64_t PushValueInteger(const TPushValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (const auto* s = std::get_if<std::string>(&value)) return platform::ParseInteger<std::int64_t>(*s);
  if (std::holds_alternative<float>(value) || std::holds_alternative<double>(value)) {
    const double d = PushValueDouble(value);
    if (std::trunc(d) == d && d >= -9.0e15 && d <= 9.0e15) return static_cast<std::int64_t>(d);
  }
  throw platform::EConvertError("Push value \"" + PushValueText(value) + "\" is no integer");
}

// The range of the integer types' fields.
void CheckPushInteger(std::uint8_t type, std::int64_t value) {
  // low and high bound the accepted values; bits only names the field width in the range error.
  std::int64_t low = 0;
  std::int64_t high = 0;
  unsigned bits = 8;
  switch (type) {
    case ptRegister:
    case ptBoolean:
    case ptConstant8:
      high = 0xFF;
      break;
    case ptConstant16:
      high = 0xFFFF;
      bits = 16;
      break;
    default:  // ptInteger: the UI32 of the file holds a signed or an unsigned 32-bit value
      low = std::numeric_limits<std::int32_t>::min();
      high = std::numeric_limits<std::uint32_t>::max();
      bits = 32;
      break;
  }
  // For example, ptConstant8 with 256 fails. ptInteger accepts both -1 and 4294967295, which write
  // the same four bytes.
  if (value < low || value > high) {
    const std::string what = "Push value of type " + std::string(PushNames[type]);
    RaiseFieldRange(what.c_str(), value, bits);
  }
}

float PushValueSingle(const TPushValue& value) {
  if (const auto* f = std::get_if<float>(&value)) return *f;
  return static_cast<float>(PushValueDouble(value));
}

// A double alternative is returned untouched, keeping NaN bits; other alternatives convert through
// PushValueDouble.
double PushValueDoubleExact(const TPushValue& value) {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return PushValueDouble(value);
}

// The type named by a "Type" text: a name of the table (any letter case) or a number.
std::uint8_t PushTypeFromName(std::string_view name) {
  // Names are tried first, so "INT" gives the index of "int". Otherwise any number that fits a
  // byte is taken, even one past the table, and other text throws with the name quoted.
  for (std::size_t i = 0; i < PushNames.size(); ++i)
    if (platform::SameTextIgnoringAsciiCase(name, PushNames[i])) return static_cast<std::uint8_t>(i);
  try {
    return platform::ParseInteger<std::uint8_t>(name);
  } catch (const platform::EConvertError&) {
    throw platform::EConvertError("Push value type \"" + std::string(name) + "\" unknown");
  }
}

// The "Bits" attribute carries a floating-point value whose text would not read back to the same
// bits (a NaN other than the one "NAN" reads as).
constexpr std::string_view BitsAttr = "Bits";

// "$" and the bits in upper-case hexadecimal, `digits` digits.
std::string HexBits(std::uint64_t bits, unsigned digits) { return "$" + UpperHexDigits(bits, digits); }

// "Catch" texts that read as a register number.
bool ReadsAsRegister(std::string_view text, std::uint8_t& registerNumber) {
  // On success the byte is left in registerNumber, e.g. "3" gives 3. A failed parse returns false
  // instead of throwing, which lets callers fall back to treating the text as a name or a bool.
  try {
    registerNumber = platform::ParseInteger<std::uint8_t>(text);
    return true;
  } catch (const platform::EConvertError&) {
    return false;
  }
}

// ConstantPool strings in XML: the first line feed and then the first carriage return stand as
// "#$A" and "#$D".
constexpr std::string_view PoolLF = "#$A";
constexpr std::string_view PoolCR = "#$D";

// Replaces only the first occurrence and reports whether there was one; e.g. "a\nb\n" becomes
// "a#$Ab\n".
bool ReplaceFirst(std::string& text, std::string_view what, std::string_view with) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

}  // namespace

// ---- Actions whose data is a row of fields --------------------------------------------------

void WriteActionStringField(TBitsEngine& be, const std::string& text, const TSWFAction& action, std::string_view attr) {
  // The field's name is only needed for the error of a text that cannot be written.
  const std::string field =
      text.find('\0') == std::string::npos ? std::string() : ActionCodeToName(action.ActionCode, false) + " " + std::string(attr);
  WriteZeroTerminatedString(be, text, field);
}

// ---- GetURL2 ---------------------------------------------------------------------------------

namespace {
// Indexed by the two-bit Method field: 0 maps to the empty name, and 3 has no name, so it goes to
// XML as a number.
constexpr std::array<std::string_view, 3> MethodNames = {"", "GET", "POST"};
}

void TSWFActionGetURL2::AssignFrom(const TSWFAction& source) {
  TSWFAction::AssignFrom(source);
  // The fields struct is copied in one assignment after the base part.
  TSWFActionGetURL2Fields::operator=(AssignSource<TSWFActionGetURL2>(source, *this));
}

void TSWFActionGetURL2::ReadData(TBitsEngine& be) {
  const std::uint8_t b = be.ReadByte();
  // Flag byte, high bit first: LoadVariables (0x80), LoadTarget (0x40), four reserved bits, two
  // Method bits. For example, 0xC1 sets both flags with Method 1, GET.
  LoadVariablesFlag = (b & 0x80) != 0;
  LoadTargetFlag = (b & 0x40) != 0;
  Reserved = static_cast<std::uint8_t>((b >> 2) & 0x0F);
  Method = static_cast<std::uint8_t>(b & 0x03);
}

void TSWFActionGetURL2::WriteData(TBitsEngine& be, TActionWriteContext&) const {
  // Method and Reserved are checked against their widths of 2 and 4 bits before being packed, so
  // an out-of-range value cannot spill into the neighbouring bits.
  const std::uint8_t method = CheckedBits<std::uint8_t>(Method, 2, "GetURL2 Method");
  const std::uint8_t reserved = CheckedBits<std::uint8_t>(Reserved, 4, "GetURL2 reserved bits");
  be.WriteByte(static_cast<std::uint8_t>((LoadVariablesFlag ? 0x80 : 0) | (LoadTargetFlag ? 0x40 : 0) | reserved << 2 | method));
}

void TSWFActionGetURL2::WriteToXML(const IXMLNode& node) const {
  // Methods 0..2 go out by name; 3 goes out as a number, which ReadFromXML accepts back.
  if (Method < MethodNames.size())
    node.SetAttribute("Method", MethodNames[Method]);
  else
    node.SetAttribute("Method", Method);
  node.SetAttribute("LoadTargetFlag", LoadTargetFlag);
  node.SetAttribute("LoadVariablesFlag", LoadVariablesFlag);
  WriteKeptAttr(node, TKept::GetURL2Reserved, Reserved, 0);
  TSWFAction::WriteToXML(node);
}

void TSWFActionGetURL2::ReadFromXML(const IXMLNode& node) {
  // Without a Method attribute the method is 0.
  Method = 0;
  if (node.HasAttribute("Method")) {
    const std::string text = node.Attribute("Method");
    bool named = false;
    // Names match in any letter case; an empty attribute matches the empty name and gives 0.
    for (std::size_t i = 0; i < MethodNames.size() && !named; ++i)
      if (platform::SameTextIgnoringAsciiCase(text, MethodNames[i])) {
        Method = static_cast<std::uint8_t>(i);
        named = true;
      }
    if (!named) {
      // Any other text must be a number: "3" is kept even though it has no name, while "4" throws.
      Method = node.AttributeAs<std::uint8_t>("Method");
      if (Method > 3) throw platform::EConvertError("GetURL2 Method " + text + " outside 0..3");
    }
  }
  LoadTargetFlag = node.AttributeAs<bool>("LoadTargetFlag");
  LoadVariablesFlag = node.AttributeAs<bool>("LoadVariablesFlag");
  Reserved = ReadKeptAttr(node, TKept::GetURL2Reserved);
  TSWFAction::ReadFromXML(node);
}

// ---- GotoFrame2 ------------------------------------------------------------------------------

void TSWFActionGotoFrame2::AssignFrom(const TSWFAction& source) {
  TSWFAction::AssignFrom(source);
  const auto& other = AssignSource<TSWFActionGotoFrame2>(source, *this);
  TSWFActionGotoFrame2Fields::operator=(other);
  if (other.SceneBiasFlag) SceneBias = other.SceneBias;
}

void TSWFActionGotoFrame2::ReadData(TBitsEngine& be) {
  const std::uint8_t b = be.ReadByte();
  // Six reserved bits, then SceneBiasFlag (0x02) and PlayFlag (0x01). The UI16 SceneBias follows
  // only when its flag is set: 0x03 reads a bias word, 0x01 reads none.
  Reserved = static_cast<std::uint8_t>(b >> 2);
  SceneBiasFlag = (b & 0x02) != 0;
  PlayFlag = (b & 0x01) != 0;
  if (SceneBiasFlag) SceneBias = be.ReadWord();
}

void TSWFActionGotoFrame2::WriteData(TBitsEngine& be, TActionWriteContext&) const {
  // Reserved must fit its 6 bits, and the bias word is written only under the same flag the reader
  // tests.
  const std::uint8_t reserved = CheckedBits<std::uint8_t>(Reserved, 6, "GotoFrame2 reserved bits");
  be.WriteByte(static_cast<std::uint8_t>(reserved << 2 | (SceneBiasFlag ? 0x02 : 0) | (PlayFlag ? 0x01 : 0)));
  if (SceneBiasFlag) be.WriteWord(SceneBias);
}

void TSWFActionGotoFrame2::WriteToXML(const IXMLNode& node) const {
  node.SetAttribute("PlayFlag", PlayFlag);
  // SceneBias appears in XML only with the flag set, and on reading, its presence alone sets the
  // flag.
  if (SceneBiasFlag) node.SetAttribute("SceneBias", SceneBias);
  WriteKeptAttr(node, TKept::GotoFrame2Reserved, Reserved, 0);
  TSWFAction::WriteToXML(node);
}

void TSWFActionGotoFrame2::ReadFromXML(const IXMLNode& node) {
  PlayFlag = node.AttributeAs<bool>("PlayFlag");
  SceneBiasFlag = node.HasAttribute("SceneBias");
  if (SceneBiasFlag) SceneBias = node.AttributeAs<std::uint16_t>("SceneBias");
  Reserved = ReadKeptAttr(node, TKept::GotoFrame2Reserved);
  TSWFAction::ReadFromXML(node);
}

// ---- Push ------------------------------------------------------------------------------------

std::span<const std::string_view> PushTypeNames() { return PushNames; }

// The type follows the alternative. The strings FlashVar_undefined and FlashVar_null stand for
// undefined and null, and both cases store the text "undefined" or "null". A nullptr therefore
// ends up as the string "null" with type ptNull.
void TPushValueInfo::SetValue(TPushValue value) {
  IsValid = true;
  ValueType = ptString;
  struct {
    std::uint8_t operator()(std::monostate) const { return ptUndefined; }
    std::uint8_t operator()(std::nullptr_t) const { return ptNull; }
    std::uint8_t operator()(bool) const { return ptBoolean; }
    std::uint8_t operator()(std::int64_t) const { return ptInteger; }
    std::uint8_t operator()(float) const { return ptFloat; }
    std::uint8_t operator()(double) const { return ptDouble; }
    std::uint8_t operator()(const std::string& s) const {
      if (s == "FlashVar_undefined") return ptUndefined;
      if (s == "FlashVar_null") return ptNull;
      return ptString;
    }
  } typeOf;
  ValueType = std::visit(typeOf, value);
  if (ValueType == ptNull)
    Value = std::string("null");
  else if (ValueType == ptUndefined)
    Value = std::string("undefined");
  else
    Value = std::move(value);
}

void TPushValueInfo::SetValueType(std::uint8_t type) {
  // ptDerived leaves the type unchanged; any other number replaces it without touching Value.
  if (type != ptDerived) ValueType = type;
}

// Appends a valid entry typed by SetValue and returns its index, e.g. 0 for the first value.
std::size_t TSWFActionPush::AddValue(TPushValue value) {
  Values.emplace_back().SetValue(std::move(value));
  return Values.size() - 1;
}

const TPushValue& TSWFActionPush::GetValue(std::size_t index) const {
  // Indexes outside the list throw EListError rather than reading past the end.
  if (index >= Values.size()) throw platform::EListError("Push value index " + std::to_string(index) + " out of bounds");
  return Values[index].Value;
}

TPushValueInfo& TSWFActionPush::GetValueInfo(std::size_t index) {
  if (index >= Values.size()) throw platform::EListError("Push value index " + std::to_string(index) + " out of bounds");
  return Values[index];
}

void TSWFActionPush::AssignFrom(const TSWFAction& source) {
  TSWFAction::AssignFrom(source);
  const auto& other = AssignSource<TSWFActionPush>(source, *this);
  // The source's values are appended after any values this action already holds.
  Values.insert(Values.end(), other.Values.begin(), other.Values.end());
}

// A Push of only string and float values needs version 4, and any other type asks for 5. An empty
// list gives 4.
std::uint8_t TSWFActionPush::MinVersion() const {
  for (const TPushValueInfo& value : Values)
    if (value.ValueType != ptString && value.ValueType != ptFloat) return 5;
  return 4;
}

void TSWFActionPush::ReadData(TBitsEngine& be) {
  // Values are read until the action's data ends. Each value starts with its type byte, and
  // unknown types throw.
  while (!be.AtEnd()) {
    TPushValueInfo info;
    info.IsValid = true;
    info.ValueType = be.ReadByte();
    switch (info.ValueType) {
      case ptString:
        info.Value = be.ReadString();
        break;
      case ptFloat:
        info.Value = be.ReadSingle();
        break;
      case ptNull:
        // Null and undefined carry no bytes in the file; their text is stored as the value.
        info.Value = std::string("null");
        break;
      case ptUndefined:
        info.Value = std::string("undefined");
        break;
      case ptRegister:
      case ptBoolean:
      case ptConstant8:
        // Register, boolean and constant8 are one unsigned byte each, kept as int64.
        info.Value = std::int64_t{be.ReadByte()};
        break;
      case ptDouble: {
        // The high 32 bits first, each half little-endian.
        const std::uint64_t high = be.ReadDWord();
        const std::uint64_t low = be.ReadDWord();
        // For example, high 0x3FF00000 and low 0 give 1.0.
        info.Value = std::bit_cast<double>(high << 32 | low);
        break;
      }
      case ptInteger:
        // The UI32 is read as signed, so 0xFFFFFFFF becomes -1.
        info.Value = std::int64_t{static_cast<std::int32_t>(be.ReadDWord())};
        break;
      case ptConstant16:
        info.Value = std::int64_t{be.ReadWord()};
        break;
      default:
        throw platform::EConvertError("Push value type " + std::to_string(info.ValueType) + " unknown");
    }
    Values.push_back(std::move(info));
  }
}

void TSWFActionPush::WriteData(TBitsEngine& be, TActionWriteContext&) const {
  for (const TPushValueInfo& info : Values) {
    // Entries not marked valid are skipped here and in WriteToXML.
    if (!info.IsValid) continue;
    const std::uint8_t type = info.ValueType;
    // A type number given in XML beyond the table has no encoding in the file.
    if (type > ptConstant16)
      throw platform::EConvertError("Push value type " + std::to_string(type) + " has no file form");
    be.WriteByte(type);
    switch (type) {
      case ptString:
        // Any alternative is written as its text, so an integer stored under ptString goes out as
        // its digits.
        WriteZeroTerminatedString(be, PushValueText(info.Value), "Push Variable");
        break;
      case ptFloat:
        // Four bytes; a double value is narrowed through PushValueSingle.
        be.WriteSingle(PushValueSingle(info.Value));
        break;
      case ptNull:
      case ptUndefined:
        break;
      case ptDouble: {
        // Mirrors the read: the high half goes first.
        const auto bits = std::bit_cast<std::uint64_t>(PushValueDoubleExact(info.Value));
        be.WriteDWord(static_cast<std::uint32_t>(bits >> 32));
        be.WriteDWord(static_cast<std::uint32_t>(bits));
        break;
      }
      default: {
        // The remaining types are integers. The value is converted and range-checked for its type
        // before being narrowed to 4, 2 or 1 bytes, so ptConstant16 with 70000 throws instead of
        // wrapping.
        const std::int64_t value = PushValueInteger(info.Value);
        CheckPushInteger(type, value);
        if (type == ptInteger)
          be.WriteDWord(static_cast<std::uint32_t>(value));
        else if (type == ptConstant16)
          be.WriteWord(static_cast<std::uint16_t>(value));
        else
          be.WriteByte(static_cast<std::uint8_t>(value));
        break;
      }
    }
  }
}

void TSWFActionPush::WriteToXML(const IXMLNode& node) const {
  for (const TPushValueInfo& info : Values) {
    if (!info.IsValid) continue;
    const IXMLNode child = node.AddChild(VariableNode);
    // A type outside the table is written as its number, which PushTypeFromName reads back.
    if (info.ValueType < PushNames.size())
      child.SetAttribute("Type", PushNames[info.ValueType]);
    else
      child.SetAttribute("Type", info.ValueType);
    switch (info.ValueType) {
      case ptFloat: {
        const float value = PushValueSingle(info.Value);
        child.SetText(platform::FormatFloat(value));
        WriteSingleBitsAttr(child, BitsAttr, value);
        break;
      }
      case ptDouble: {
        const double value = PushValueDoubleExact(info.Value);
        const std::string text = platform::FormatFloat(value);
        child.SetText(text);
        // The text is parsed back and compared bit for bit. Only when the bits differ is the "$"
        // form with 16 hex digits added.
        if (std::bit_cast<std::uint64_t>(platform::ParseDouble(text)) != std::bit_cast<std::uint64_t>(value))
          child.SetAttribute(BitsAttr, HexBits(std::bit_cast<std::uint64_t>(value), 16));
        break;
      }
      case ptBoolean: {
        const std::int64_t value = PushValueInteger(info.Value);
        // Bytes 0 and 1 become false and true; any other byte stays a number, e.g. 2 gives "2",
        // which the reader takes back as that byte.
        child.SetText(value == 0 ? "false" : value == 1 ? "true" : std::to_string(value));
        break;
      }
      default:
        child.SetText(PushValueText(info.Value));
        break;
    }
  }
  TSWFAction::WriteToXML(node);
}

void TSWFActionPush::ReadFromXML(const IXMLNode& node) {
  for (const IXMLNode& child : node.ChildNodes()) {
    // A child without Type gets ptDerived, and its type is then inferred from the text.
    const std::uint8_t type = child.HasAttribute("Type") ? PushTypeFromName(child.Attribute("Type")) : ptDerived;
    const std::string text = child.Text();
    TPushValueInfo info;
    info.IsValid = true;
    info.ValueType = type;
    switch (type) {
      case ptFloat:
        if (const std::optional<float> bits = ReadSingleBitsAttr(child, BitsAttr))
          info.Value = *bits;
        else
          info.Value = platform::ParseSingle(text);
        break;
      case ptDouble:
        // Bits, read as a 64-bit number and reinterpreted, takes precedence over the text.
        info.Value = child.HasAttribute(BitsAttr) ? std::bit_cast<double>(child.AttributeAs<std::uint64_t>(BitsAttr))
                                                  : platform::ParseDouble(text);
        break;
      case ptBoolean: {
        // The byte of the file form: true and false are 1 and 0, other bytes stand as numbers.
        std::uint8_t byte = 0;
        if (ReadsAsRegister(text, byte))
          info.Value = std::int64_t{byte};
        else
          info.Value = platform::ParseBool(text);
        break;
      }
      case ptRegister:
      case ptInteger:
      case ptConstant8:
      case ptConstant16: {
        // Integer types are range-checked on reading too, so XML cannot give a value that the file
        // field cannot hold; e.g. reg 300 throws.
        const auto value = platform::ParseInteger<std::int64_t>(text);
        CheckPushInteger(type, value);
        info.Value = value;
        break;
      }
      // The text is tried as a 32-bit integer, then a double, then true or false in any case, and
      // otherwise kept as text. So "7" gives an integer, "5000000000" a double, "TRUE" a bool and
      // "abc" a string. SetValue then picks the type, so "FlashVar_null" becomes null.
      case ptDerived: {
        TPushValue value;
        try {
          value = std::int64_t{platform::ParseInteger<std::int32_t>(text)};
        } catch (const platform::EConvertError&) {
          try {
            value = platform::ParseDouble(text);
          } catch (const platform::EConvertError&) {
            if (platform::SameTextIgnoringAsciiCase(text, "true") || platform::SameTextIgnoringAsciiCase(text, "false"))
              value = platform::SameTextIgnoringAsciiCase(text, "true");
            else
              value = text;
          }
        }
        info.SetValue(std::move(value));
        break;
      }
      default:  // texts: "str", "null", "undef", and types outside the table
        info.Value = text;
        break;
    }
    Values.push_back(std::move(info));
  }
  TSWFAction::ReadFromXML(node);
}

// ---- ConstantPool ----------------------------------------------------------------------------

void TSWFActionConstantPool::AssignFrom(const TSWFAction& source) {
  TSWFAction::AssignFrom(source);
  const auto& other = AssignSource<TSWFActionConstantPool>(source, *this);
  // The source's strings are appended after any already in the pool.
  Pool.insert(Pool.end(), other.Pool.begin(), other.Pool.end());
}

void TSWFActionConstantPool::ReadData(TBitsEngine& be) {
  // A count, then that many zero-terminated strings.
  const std::uint16_t count = ReadItemCount(be, "ConstantPool strings");
  Pool.reserve(Pool.size() + count);
  for (std::uint16_t i = 0; i < count; ++i) Pool.push_back(be.ReadString());
}

void TSWFActionConstantPool::WriteData(TBitsEngine& be, TActionWriteContext&) const {
  // The count must fit its UI16 field.
  be.WriteWord(CheckedCast<std::uint16_t>(Pool.size(), "ConstantPool count"));
  for (const std::string& text : Pool) WriteZeroTerminatedString(be, text, "ConstantPool Variable");
}

void TSWFActionConstantPool::WriteToXML(const IXMLNode& node) const {
  for (const std::string& text : Pool) {
    const IXMLNode child = node.AddChild(VariableNode);
    std::string shown = text;
    bool replaced = false;
    // A text that holds "#$" itself could not be told apart from a replacement.
    if (text.find("#$") == std::string::npos) {
      // Each ReplaceFirst runs before the ||, so the CR is replaced even when an LF already was.
      // For example, "a\r\nb" shows as "a#$D#$Ab".
      replaced = ReplaceFirst(shown, "\n", PoolLF);
      replaced = ReplaceFirst(shown, "\r", PoolCR) || replaced;
    }
    child.SetText(shown);
    // sp marks that replacements were made, so only marked texts are converted back.
    if (replaced) child.SetAttribute("sp", true);
  }
  TSWFAction::WriteToXML(node);
}

void TSWFActionConstantPool::ReadFromXML(const IXMLNode& node) {
  for (const IXMLNode& child : node.ChildNodes()) {
    // A child that is not a text element still adds an empty string, so the pool keeps one entry
    // per child.
    std::string text = child.IsTextElement() ? child.Text() : std::string();
    if (child.HasAttribute("sp")) {
      // With sp set, the first "#$D" and the first "#$A" turn back into CR and LF; without it the
      // text is kept as written.
      ReplaceFirst(text, PoolCR, "\r");
      ReplaceFirst(text, PoolLF, "\n");
    }
    Pool.push_back(std::move(text));
  }
  TSWFAction::ReadFromXML(node);
}

// ---- Jump and If -----------------------------------------------------------------------------

void TSWFActionJump::SetBranchOffset(std::int16_t value) { SetStored(value, true); }

void TSWFActionJump::SetStored(std::int64_t value, bool raw) {
  // The value comes from an SI16 field or its attribute, so narrowing keeps it; raw selects
  // writing it as stored rather than through the marker.
  BranchOffset = static_cast<std::int16_t>(value);
  RawOffset = raw;
}

// ---- With ------------------------------------------------------------------------------------

void TSWFActionWith::SetSize(std::uint16_t value) { SetStored(value, true); }

void TSWFActionWith::SetStored(std::int64_t value, bool raw) {
  // Same as Jump, for the UI16 block size.
  Size = static_cast<std::uint16_t>(value);
  RawSize = raw;
}

// ---- DefineFunction --------------------------------------------------------------------------

void TSWFActionDefineFunction::AssignFrom(const TSWFAction& source) {
  // The base part is copied first, then the parameter names are appended to this action's list.
  TSWFFunctionAction::AssignFrom(source);
  const auto& other = AssignSource<TSWFActionDefineFunction>(source, *this);
  Params.insert(Params.end(), other.Params.begin(), other.Params.end());
}

void TSWFActionDefineFunction::ReadData(TBitsEngine& be) {
  // The name, the parameter count and names, and last the body size field, which ReadField marks
  // raw.
  Name = be.ReadString();
  const std::uint16_t count = ReadItemCount(be, "DefineFunction parameters");
  Params.reserve(Params.size() + count);
  for (std::uint16_t i = 0; i < count; ++i) Params.push_back(be.ReadString());
  ReadField(be);
}

void TSWFActionDefineFunction::WriteData(TBitsEngine& be, TActionWriteContext& context) const {
  WriteZeroTerminatedString(be, Name, "DefineFunction Name");
  be.WriteWord(CheckedCast<std::uint16_t>(Params.size(), "DefineFunction parameter count"));
  for (const std::string& param : Params) WriteZeroTerminatedString(be, param, "DefineFunction Variable");
  // The size field goes last: WriteField derives the record end from the bytes already written
  // plus its own 2.
  WriteField(be, context);
}

void TSWFActionDefineFunction::WriteToXML(const IXMLNode& node) const {
  // NeedsStoredXML is asked once, so the label and the size attribute are written from the same
  // answer.
  const bool stored = NeedsStoredXML();
  node.SetAttribute("Name", Name);
  WriteLabelXML(node, stored);
  WriteStoredXML(node, stored);
  for (const std::string& param : Params) node.AddChild(VariableNode).SetText(param);
  TSWFAction::WriteToXML(node);
}

void TSWFActionDefineFunction::ReadFromXML(const IXMLNode& node) {
  Name = node.Attribute("Name");
  ReadLabelXML(node);
  ReadStoredXML(node);
  // Every child becomes a parameter, whatever its element name.
  for (const IXMLNode& child : node.ChildNodes()) Params.push_back(child.Text());
  TSWFAction::ReadFromXML(node);
}

// ---- DefineFunction2 -------------------------------------------------------------------------

namespace {

// The flags of DefineFunction2 with their XML names, in the order of the flag byte (most
// significant bit first), then PreloadGlobal.
struct TFunction2Flag {
  std::string_view Name;
  bool TSWFActionDefineFunction2::*Field;
};
constexpr TFunction2Flag Function2Flags[] = {
    {"PreloadParent", &TSWFActionDefineFunction2::PreloadParent},
    {"PreloadRoot", &TSWFActionDefineFunction2::PreloadRoot},
    {"SuppressSuper", &TSWFActionDefineFunction2::SuppressSuper},
    {"PreloadSuper", &TSWFActionDefineFunction2::PreloadSuper},
    {"SuppressArguments", &TSWFActionDefineFunction2::SuppressArguments},
    {"PreloadArguments", &TSWFActionDefineFunction2::PreloadArguments},
    {"SuppressThis", &TSWFActionDefineFunction2::SuppressThis},
    {"PreloadThis", &TSWFActionDefineFunction2::PreloadThis},
    {"PreloadGlobal", &TSWFActionDefineFunction2::PreloadGlobal},
};

}  // namespace

std::uint8_t TSWFActionDefineFunction2::GetParamRegister(std::size_t index) const {
  if (index >= Params.size()) throw platform::EListError("Parameter index " + std::to_string(index) + " out of bounds");
  return Params[index].Register;
}

void TSWFActionDefineFunction2::SetParamRegister(std::size_t index, std::uint8_t registerNumber) {
  if (index >= Params.size()) throw platform::EListError("Parameter index " + std::to_string(index) + " out of bounds");
  Params[index].Register = registerNumber;
}

void TSWFActionDefineFunction2::AssignFrom(const TSWFAction& source) {
  TSWFFunctionAction::AssignFrom(source);
  const auto& other = AssignSource<TSWFActionDefineFunction2>(source, *this);
  TSWFActionDefineFunction2Fields::operator=(other);
  Params.insert(Params.end(), other.Params.begin(), other.Params.end());
}

void TSWFActionDefineFunction2::ReadData(TBitsEngine& be) {
  Name = be.ReadString();
  const std::uint16_t count = ReadItemCount(be, "DefineFunction2 parameters");
  RegisterCount = be.ReadByte();
  const std::uint8_t flags = be.ReadByte();
  // Bit 7 of the flag byte goes to the first entry of Function2Flags and bit 0 to the eighth, so
  // 0x80 sets only PreloadParent. The ninth entry, PreloadGlobal, is the low bit of the next byte.
  for (unsigned i = 0; i < 8; ++i) this->*Function2Flags[i].Field = (flags >> (7 - i) & 1) != 0;
  const std::uint8_t last = be.ReadByte();
  // The upper 7 bits of that byte are kept as Reserved.
  Reserved = static_cast<std::uint8_t>(last >> 1);
  PreloadGlobal = (last & 1) != 0;
  // Each parameter is a register byte followed by a name.
  Params.reserve(Params.size() + count);
  for (std::uint16_t i = 0; i < count; ++i) {
    TFunctionParam param;
    param.Register = be.ReadByte();
    param.Name = be.ReadString();
    Params.push_back(std::move(param));
  }
  ReadField(be);
}

void TSWFActionDefineFunction2::WriteData(TBitsEngine& be, TActionWriteContext& context) const {
  WriteZeroTerminatedString(be, Name, "DefineFunction2 Name");
  be.WriteWord(CheckedCast<std::uint16_t>(Params.size(), "DefineFunction2 parameter count"));
  be.WriteByte(RegisterCount);
  std::uint8_t flags = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (this->*Function2Flags[i].Field) flags = static_cast<std::uint8_t>(flags | 1u << (7 - i));
  be.WriteByte(flags);
  // Reserved must fit its 7 bits beside PreloadGlobal.
  const std::uint8_t reserved = CheckedBits<std::uint8_t>(Reserved, 7, "DefineFunction2 reserved bits");
  be.WriteByte(static_cast<std::uint8_t>(reserved << 1 | (PreloadGlobal ? 1 : 0)));
  for (const TFunctionParam& param : Params) {
    be.WriteByte(param.Register);
    WriteZeroTerminatedString(be, param.Name, "DefineFunction2 Variable");
  }
  WriteField(be, context);
}

void TSWFActionDefineFunction2::WriteToXML(const IXMLNode& node) const {
  const bool stored = NeedsStoredXML();
  node.SetAttribute("Name", Name);
  node.SetAttribute("RegisterCount", RegisterCount);
  WriteLabelXML(node, stored);
  // Only set flags become attributes; the reader gives false for an absent one.
  for (const TFunction2Flag& flag : Function2Flags)
    if (this->*flag.Field) node.SetAttribute(flag.Name, true);
  WriteKeptAttr(node, TKept::DefineFunction2Reserved, Reserved, 0);
  WriteStoredXML(node, stored);
  for (const TFunctionParam& param : Params) {
    const IXMLNode child = node.AddChild(VariableNode);
    child.SetText(param.Name);
    child.SetAttribute("Register", param.Register);
  }
  TSWFAction::WriteToXML(node);
}

void TSWFActionDefineFunction2::ReadFromXML(const IXMLNode& node) {
  Name = node.Attribute("Name");
  RegisterCount = node.AttributeAs<std::uint8_t>("RegisterCount");
  ReadLabelXML(node);
  for (const TFunction2Flag& flag : Function2Flags) this->*flag.Field = ReadAttribute(node, flag.Name, false);
  Reserved = ReadKeptAttr(node, TKept::DefineFunction2Reserved);
  ReadStoredXML(node);
  // Every child is a parameter, and its Register attribute is required.
  for (const IXMLNode& child : node.ChildNodes()) {
    TFunctionParam param;
    param.Name = child.Text();
    param.Register = child.AttributeAs<std::uint8_t>("Register");
    Params.push_back(std::move(param));
  }
  TSWFAction::ReadFromXML(node);
}

// ---- Try -------------------------------------------------------------------------------------

void TSWFActionTry::SetTrySize(std::uint16_t value) {
  // The action has a single RawSize flag, so setting any one size makes all three be written as
  // stored.
  TrySize = value;
  RawSize = true;
}

void TSWFActionTry::SetCatchSize(std::uint16_t value) {
  CatchSize = value;
  RawSize = true;
}

void TSWFActionTry::SetFinallySize(std::uint16_t value) {
  FinallySize = value;
  RawSize = true;
}

// Indexes 0, 1 and 2 give the try, catch and finally references; any other index gives nullptr.
TMarkerRef* TSWFActionTry::MarkerRefAt(std::size_t index) {
  switch (index) {
    case 0:
      return &tryBlock_.Ref();
    case 1:
      return &catchBlock_.Ref();
    case 2:
      return &finallyBlock_.Ref();
    default:
      return nullptr;
  }
}

void TSWFActionTry::AssignFrom(const TSWFAction& source) {
  // The base part first, then the fields struct in one assignment.
  TSWFAction::AssignFrom(source);
  TSWFActionTryFields::operator=(AssignSource<TSWFActionTry>(source, *this));
}

void TSWFActionTry::ReadData(TBitsEngine& be) {
  // Five reserved bits, then CatchInRegister (0x04), HasFinally (0x02) and HasCatch (0x01).
  const std::uint8_t flags = be.ReadByte();
  Reserved = static_cast<std::uint8_t>(flags >> 3);
  CatchInRegister = (flags & 0x04) != 0;
  HasFinally = (flags & 0x02) != 0;
  HasCatch = (flags & 0x01) != 0;
  // The three sizes are taken as stored values, which marks them raw.
  SetTrySize(be.ReadWord());
  SetCatchSize(be.ReadWord());
  SetFinallySize(be.ReadWord());
  // The catch part is either a register byte or a zero-terminated name.
  if (CatchInRegister)
    CatchRegister = be.ReadByte();
  else
    CatchName = be.ReadString();
}

void TSWFActionTry::WriteData(TBitsEngine& be, TActionWriteContext& context) const {
  const std::uint8_t reserved = CheckedBits<std::uint8_t>(Reserved, 5, "Try reserved bits");
  be.WriteByte(static_cast<std::uint8_t>(reserved << 3 | (CatchInRegister ? 0x04 : 0) | (HasFinally ? 0x02 : 0) |
                                         (HasCatch ? 0x01 : 0)));
  // Every size counts from the end of the action record, which the catch part closes; each block
  // begins where the block before it ends.
  const std::int64_t recordEnd = RecordEnd(*this, context, 7 + static_cast<std::int64_t>(CatchInRegister ? 1 : CatchName.size() + 1));
  if (!RawSize) {
    // With markers, the catch block counts from the try block's end, and the finally block from
    // the catch's end, or the try's when there is no catch. This is set up before the sizes are
    // written, since each write hands its marker state to PrepareField.
    catchBlock_.MeasureAfter(context, tryBlock_);
    finallyBlock_.MeasureAfter(context, HasCatch ? catchBlock_ : tryBlock_);
  }
  const auto writeSize = [&](const TBranchField& block, bool present, std::uint16_t stored) {
    // An absent block has the size 0, unless the stored sizes are written as they are.
    if (!RawSize && !present)
      be.WriteWord(0);
    else
      block.Write(be, context, RawSize, stored, recordEnd);
  };
  // The try block is always present; the catch and finally sizes follow their flags.
  writeSize(tryBlock_, true, TrySize);
  writeSize(catchBlock_, HasCatch, CatchSize);
  writeSize(finallyBlock_, HasFinally, FinallySize);
  if (CatchInRegister)
    be.WriteByte(CatchRegister);
  else
    WriteZeroTerminatedString(be, CatchName, "Try Catch");
}

// The catch block's end, counted from the record end: TrySize 10 and CatchSize 4 give 14.
std::int64_t TSWFActionTry::CatchEnd() const { return std::int64_t{TrySize} + CatchSize; }

// The finally block follows the catch only when there is one. TrySize 10, CatchSize 4 and
// FinallySize 6 give 20 with a catch and 16 without.
std::int64_t TSWFActionTry::FinallyEnd() const { return std::int64_t{TrySize} + (HasCatch ? CatchSize : 0) + FinallySize; }

void TSWFActionTry::PlaceMarkers(TMarkerPlacer& placer) {
  // One number shared by the three labels ties them to this Try, e.g. "Try 3", "Catch 3" and
  // "Finally 3".
  const std::string number = std::to_string(placer.NextLabelNumber());
  tryBlock_.Place(placer, TrySize, "Try " + number);
  // Catch and finally markers are placed at the ends of their blocks, counted from the end of the
  // action.
  if (HasCatch) catchBlock_.Place(placer, CatchEnd(), "Catch " + number);
  if (HasFinally) finallyBlock_.Place(placer, FinallyEnd(), "Finally " + number);
}

// Decides whether all three sizes must go to XML because the labels alone would not give them
// back.
bool TSWFActionTry::NeedsStoredSizes() const {
  if (!RawSize) {
    // A present block without an active marker writes its stored size.
    const auto stored = [](const TBranchField& block, bool present, std::uint16_t value) {
      // For example, a 4-byte catch block whose marker is not active must keep its size. A size of
      // 0 needs no attribute, because that is what an absent marker gives.
      return present && !block.UsesMarker(false) && value != 0;
    };
    return stored(tryBlock_, true, TrySize) || stored(catchBlock_, HasCatch, CatchSize) ||
           stored(finallyBlock_, HasFinally, FinallySize);
  }
  // The stored sizes are written: the labels give them back only when each block that ends away
  // from the action's end has its marker in the list, and absent blocks have no size.
  if ((!HasCatch && CatchSize != 0) || (!HasFinally && FinallySize != 0)) return true;
  return tryBlock_.Lost(TrySize) || (HasCatch && catchBlock_.Lost(CatchEnd())) ||
         (HasFinally && finallyBlock_.Lost(FinallyEnd()));
}

void TSWFActionTry::WriteToXML(const IXMLNode& node) const {
  std::uint8_t registerNumber = 0;
  if (CatchInRegister) {
    // A name such as "3" would read back as a register, so CatchInRegister false is written to
    // keep it a name.
    node.SetAttribute("Catch", CatchRegister);
  } else {
    node.SetAttribute("Catch", CatchName);
    // A name that reads as a number stays a name.
    if (ReadsAsRegister(CatchName, registerNumber)) node.SetAttribute("CatchInRegister", false);
  }
  const bool stored = NeedsStoredSizes();
  // Labels are written only for present blocks, since the reader sets HasCatch and HasFinally from
  // which labels are there.
  tryBlock_.WriteLabel(node, "TryLabel", stored);
  if (HasCatch) catchBlock_.WriteLabel(node, "CatchLabel", stored);
  if (HasFinally) finallyBlock_.WriteLabel(node, "FinallyLabel", stored);
  WriteKeptAttr(node, TKept::TryReserved, Reserved, 0);
  // All three sizes go out together. The reader takes TrySize as the sign that sizes are present
  // and defaults the other two to 0.
  if (stored) {
    node.SetAttribute("TrySize", TrySize);
    node.SetAttribute("CatchSize", CatchSize);
    node.SetAttribute("FinallySize", FinallySize);
  }
  TSWFAction::WriteToXML(node);
}

void TSWFActionTry::ReadFromXML(const IXMLNode& node) {
  const std::string catchText = node.Attribute("Catch");
  std::uint8_t registerNumber = 0;
  // Without CatchInRegister, the choice is made from the text: a byte number means a register.
  CatchInRegister = node.HasAttribute("CatchInRegister") ? node.AttributeAs<bool>("CatchInRegister")
                                                          : ReadsAsRegister(catchText, registerNumber);
  if (CatchInRegister) {
    CatchRegister = node.AttributeAs<std::uint8_t>("Catch");
    CatchName.clear();
  } else {
    CatchName = catchText;
  }
  // The blocks follow the Try: their markers never lie before it.
  const auto readLabel = [&node](TBranchField& block, std::string_view attr) {
    block.ReadLabel(node, attr);
    block.Marker().Backward = false;
  };
  readLabel(tryBlock_, "TryLabel");
  HasCatch = node.HasAttribute("CatchLabel");
  if (HasCatch) readLabel(catchBlock_, "CatchLabel");
  HasFinally = node.HasAttribute("FinallyLabel");
  if (HasFinally) readLabel(finallyBlock_, "FinallyLabel");
  Reserved = ReadKeptAttr(node, TKept::TryReserved);
  // Each setter sets RawSize, so sizes given in XML are written as stored rather than measured
  // from the markers.
  if (node.HasAttribute("TrySize")) {
    SetTrySize(node.AttributeAs<std::uint16_t>("TrySize"));
    SetCatchSize(ReadAttribute(node, "CatchSize", std::uint16_t{0}));
    SetFinallySize(ReadAttribute(node, "FinallySize", std::uint16_t{0}));
  }
  TSWFAction::ReadFromXML(node);
}

}  // namespace swf
