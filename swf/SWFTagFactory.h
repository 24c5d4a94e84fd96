// The tag factory: a tag code to a new, empty tag object of the class that models it. Readers
// create tag objects only through it; a code without a class becomes a raw tag, so every tag of a
// movie gets an object and can be written back unchanged.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagRegistry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class IXMLNode;
}

namespace swf {

// The message of a raw tag made for a code without a class (spelled as the format's tools have
// always shown it).
inline constexpr const char* UnknownTagMessage = "Uniknow tag";

// A new tag of the class of `code`, with its constructor's defaults. Codes without a class give a
// TSWFByteCodeTag with OriginalCode = code (not masked to 10 bits) and the message "Uniknow tag";
// its TagID stays 240.
std::unique_ptr<TSWFObject> CreateTagObject(std::uint16_t code);

// True when `code` has a class of its own.
bool TagHasClass(std::uint16_t code);

// True for a raw tag that stands for a code without a class (as opposed to one whose read failed).
bool IsUnknownTag(const TSWFObject& tag);

// The message of a raw tag read from an element named "tag" and the code of a class.
inline constexpr const char* RawInXMLMessage = "Kept raw in the XML form";

// The name of a tag's element in the XML form: "tag" and the decimal OriginalCode for a raw tag,
// else the tag name of its TagID.
std::string TagElementName(const TSWFObject& tag);
// A new tag for an element of the XML form, by the element's name. "tag" followed by a decimal
// code 0..1023 always gives a raw tag with that OriginalCode, whether or not the code has a class,
// so a tag that was kept raw keeps its bytes through XML; a tag name (any letter case) gives
// CreateTagObject of its code; any other name gives nullptr: the element is no tag.
std::unique_ptr<TSWFObject> CreateTagObjectForXML(std::string_view elementName);
// Adds the tag's element (named by TagElementName) to the parent and writes the tag into it, with
// the "LongHeader" attribute of a header form the rule would not give (WriteHeaderFormAttr) and
// the "ExtraBytes" of a tag that keeps bytes after those its class reads (WriteExtraBytesAttr).
platform::IXMLNode WriteTagElement(const platform::IXMLNode& parent, TSWFObject& tag,
                                   TXMLReadWriteSettings& settings);
// A new tag read from an element of the XML form, or nullptr for an element that names no tag
// (CreateTagObjectForXML): the XML context of its row for the scope, its header form and extra
// bytes, then its own ReadFromXML. Inside a sprite a DefineSprite element is refused with EConvertError, so
// nesting stays one level deep (a nested sprite is kept as the raw "tag39").
std::unique_ptr<TSWFObject> ReadTagElement(const platform::IXMLNode& element, TXMLReadWriteSettings& settings,
                                           std::uint8_t version, TTagScope scope);

// The code a tag list shows for a tag: the file's code for a tag of a class and for a code without
// a class; 240 for a tag kept raw because it could not be read as its class.
std::uint16_t TagListCode(const TSWFObject& tag);

}  // namespace swf
