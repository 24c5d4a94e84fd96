/*
 * Turns tag codes and XML element names into new tag objects, and tag objects back into element
 * names and list codes. A code with a registered class gets that class's object; any other code
 * gets a TSWFByteCodeTag that keeps the code in OriginalCode. The raw tag's Message tells a code
 * without a class apart from a tag kept raw for another reason. WriteTagElement and ReadTagElement
 * wrap a class's own XML with the header-form and extra-bytes attributes, and reading sets the XML
 * context before the class reads.
 */
#include "swf/SWFTagFactory.h"

#include "swf/SWFConsts.h"
#include "swf/SWFTagRegistry.h"

#include "platform/Exceptions.h"

#include "platform/XMLNode.h"

#include <array>
#include <charconv>
#include <string>

namespace swf {

namespace {

// The code of an element name "tag" + decimal digits (lower-case "tag", digits only, 0..1023), or
// -1 for any other name.
std::int32_t RawElementCode(std::string_view name) {
  if (!name.starts_with("tag")) return -1;
  const std::string_view digits = name.substr(3);
  // The check on the first digit turns away "tag" alone and a sign, which from_chars would take as
  // a negative number; leading zeros pass, so "tag039" gives 39.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return -1;
  std::int32_t value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Any trailing non-digit ("tag12x"), an overflow, or a value above MaxTagCode makes the name no
  // raw element.
  if (error != std::errc() || end != digits.data() + digits.size() || value > MaxTagCode) return -1;
  return value;
}

}  // namespace

bool TagHasClass(std::uint16_t code) { return TagRegistration(code).Class != nullptr; }

std::unique_ptr<TSWFObject> CreateTagObject(std::uint16_t code) {
  if (const TTagClassRow* row = TagRegistration(code).Class) return row->Make();
  // OriginalCode holds the file's code, which TagElementName and TagListCode give back.
  auto raw = std::make_unique<TSWFByteCodeTag>();
  raw->OriginalCode = code;
  raw->Message = UnknownTagMessage;
  return raw;
}

bool IsUnknownTag(const TSWFObject& tag) {
  const auto* raw = AsByteCodeTag(tag);
  return raw != nullptr && raw->Message == UnknownTagMessage;
}

std::string TagElementName(const TSWFObject& tag) {
  if (const auto* raw = AsByteCodeTag(tag)) return "tag" + std::to_string(raw->OriginalCode);
  return TagCodeToName(tag.TagID);
}

namespace {

// TagElementName as a view of the name table, or of `raw` for a raw tag; without a copy where
// the table names the tag.
std::string_view TagElementNameView(const TSWFObject& tag, std::array<char, 16>& raw, std::string& other) {
  // Builds the name in the caller's buffer, so for code 39 the view is "tag39" over five chars of
  // `raw`.
  if (const auto* rawTag = AsByteCodeTag(tag)) {
    raw = {'t', 'a', 'g'};
    const auto [end, error] = std::to_chars(raw.data() + 3, raw.data() + raw.size(), rawTag->OriginalCode);
    (void)error;
    return std::string_view(raw.data(), static_cast<std::size_t>(end - raw.data()));
  }
  const std::string_view named = TagCodeName(tag.TagID);
  if (!named.empty()) return named;
  // Only codes the name table lacks are copied, into `other`; the caller keeps `raw` and `other`
  // alive until AddChild has used the view.
  other = TagCodeToName(tag.TagID);
  return other;
}

}  // namespace

std::unique_ptr<TSWFObject> CreateTagObjectForXML(std::string_view elementName) {
  if (const std::int32_t raw = RawElementCode(elementName); raw >= 0) {
    const auto code = static_cast<std::uint16_t>(raw);
    // A code with a class is still made raw here, with RawInXMLMessage, so IsUnknownTag is false
    // and TagListCode shows tagErrorTag for it.
    if (!TagHasClass(code)) return CreateTagObject(code);
    auto tag = std::make_unique<TSWFByteCodeTag>();
    tag->OriginalCode = code;
    tag->Message = RawInXMLMessage;
    return tag;
  }
  const std::int32_t code = TagNameToCode(elementName);
  // A negative code means the element is no tag, and the caller skips it.
  if (code < 0) return nullptr;
  return CreateTagObject(static_cast<std::uint16_t>(code));
}

platform::IXMLNode WriteTagElement(const platform::IXMLNode& parent, TSWFObject& tag,
                                   TXMLReadWriteSettings& settings) {
  std::array<char, 16> raw;
  std::string other;
  platform::IXMLNode node = parent.AddChild(TagElementNameView(tag, raw, other));
  WriteHeaderFormAttr(node, tag);
  tag.WriteToXML(node, settings);
  WriteExtraBytesAttr(node, tag);
  return node;
}

std::unique_ptr<TSWFObject> ReadTagElement(const platform::IXMLNode& element, TXMLReadWriteSettings& settings,
                                           std::uint8_t version, TTagScope scope) {
  std::unique_ptr<TSWFObject> tag = CreateTagObjectForXML(element.NameView());
  if (!tag) return nullptr;
  // The check uses the new object's TagID, so it refuses only a named DefineSprite element;
  // "tag39" is raw and passes.
  if (scope == TTagScope::Sprite && tag->TagID == tagDefineSprite)
    throw platform::EConvertError("A DefineSprite inside a DefineSprite is not read (it is kept as \"tag39\")");
  // The context must be set before ReadFromXML, since a class's layout may depend on the version.
  SetXMLTagContext(*tag, version, scope);
  ReadHeaderFormAttr(element, *tag);
  ReadExtraBytesAttr(element, *tag);
  tag->ReadFromXML(element, settings);
  return tag;
}

std::uint16_t TagListCode(const TSWFObject& tag) {
  // Only a code without a class shows its own code; a raw tag for a known class shows tagErrorTag.
  if (const auto* raw = AsByteCodeTag(tag))
    return raw->Message == UnknownTagMessage ? raw->OriginalCode : tagErrorTag;
  return tag.TagID;
}


}  // namespace swf
