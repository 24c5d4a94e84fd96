// A tag turned into bytes and into the text of its XML element, and read back from such a text:
// the helpers every test of the tag classes shares.
#pragma once

#include "support/TestSupport.h"

#include "swf/SWFObject.h"
#include "swf/XMLSettings.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace swftest {

// The whole tag as WriteToStream writes it: its header, then its body.
testsupport::Bytes TagBytes(swf::TSWFObject& tag);
// The body as WriteData writes it (no header; bytes kept as ExtraBytes are not among them).
testsupport::Bytes BodyBytes(swf::TSWFObject& tag);

// The tag's element as a movie's XML holds it: written by WriteTagElement under the root "SWF"
// made in the document.
platform::IXMLNode TagElement(platform::TXMLDocument& doc, swf::TSWFObject& tag,
                              swf::TXMLReadWriteSettings& settings);
// The text of the tag's element (TagElement), written with the settings or with default ones.
std::string TagXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings);
std::string TagXML(swf::TSWFObject& tag);

// The tag that the element of an XML text reads into, as the movie reader makes it
// (ReadTagElement, in a movie of the version); EConvertError when the element names no tag.
std::unique_ptr<swf::TSWFObject> ReadTagXML(const std::string& xml, swf::TXMLReadWriteSettings& settings,
                                            std::uint8_t version);

// ReadTagXML as the class T; EConvertError when the element reads into another class.
template <typename T = swf::TSWFObject>
std::unique_ptr<T> TagFromXML(const std::string& xml, swf::TXMLReadWriteSettings& settings,
                              std::uint8_t version = 10) {
  std::unique_ptr<swf::TSWFObject> tag = ReadTagXML(xml, settings, version);
  auto* typed = dynamic_cast<T*>(tag.get());
  if (typed == nullptr) throw platform::EConvertError("the element reads into another class: " + xml);
  tag.release();
  return std::unique_ptr<T>(typed);
}

// The same with default settings.
template <typename T = swf::TSWFObject>
std::unique_ptr<T> TagFromXML(const std::string& xml, std::uint8_t version = 10) {
  swf::TXMLReadWriteSettings settings;
  return TagFromXML<T>(xml, settings, version);
}

// The tag's element written (TagElement), its document saved as text, loaded again and the
// element read back in a movie of the version; `xml`, when given, receives the element's text,
// or `element` the element as it was written.
std::unique_ptr<swf::TSWFObject> TagThroughXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings,
                                               std::uint8_t version = 10, std::string* xml = nullptr);
std::unique_ptr<swf::TSWFObject> TagThroughXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings,
                                               std::uint8_t version, platform::IXMLNode* element);
// The same with default settings.
std::unique_ptr<swf::TSWFObject> TagThroughXML(swf::TSWFObject& tag, std::uint8_t version = 10,
                                               std::string* xml = nullptr);

}  // namespace swftest
