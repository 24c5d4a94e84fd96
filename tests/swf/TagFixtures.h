// A tag turned into bytes and into the text of its XML element, and read back from bytes or from
// such a text: the helpers every test of the tag classes shares; and the same for the records
// inside tags (styles, shape records, filters).
#pragma once

#include "support/MovieFixtures.h"

#include "support/MovieSupport.h"
#include "support/TestSupport.h"

#include "swf/BitsEngine.h"
#include "swf/SWFObject.h"
#include "swf/XMLSettings.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace swftest {

// A matrix with scale 1.0 in 20 bits (18 would do) and a translation in 9 bits: kept bit counts.
inline void WideScaleMatrix(swf::TBitsEngine& be) {
  be.WriteBit(true);
  be.WriteBits(20, 5);
  be.WriteSBits(65536, 20);
  be.WriteSBits(65536, 20);
  be.WriteBit(false);
  be.WriteBits(9, 5);
  be.WriteSBits(20, 9);
  be.WriteSBits(-40, 9);
  be.FlushBits(true);
}

// The whole tag as WriteToStream writes it: its header, then its body.
using testsupport::TagBytes;
// The body as WriteData writes it (no header; bytes kept as ExtraBytes are not among them).
testsupport::Bytes BodyBytes(swf::TSWFObject& tag);

// The tag's element as a movie's XML holds it: written by WriteTagElement under the root "SWF"
// made in the document.
platform::IXMLNode TagElement(platform::TXMLDocument& doc, swf::TSWFObject& tag,
                              swf::TXMLReadWriteSettings& settings);
// The text of the tag's element (TagElement), written with the settings or with default ones.
std::string TagXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings);
std::string TagXML(swf::TSWFObject& tag);
// Renames every attribute `from` in an XML text to `to`, as a text written under another name of
// the attribute holds it; the number renamed.
int RenameAttribute(std::string& xml, const std::string& from, const std::string& to);

// The tag that the element of an XML text reads into, as the movie reader makes it
// (ReadTagElement, in a movie of the version); EConvertError when the element names no tag.
std::unique_ptr<swf::TSWFObject> ReadTagXML(const std::string& xml, swf::TXMLReadWriteSettings& settings,
                                            std::uint8_t version);

// The tag as the class T; EConvertError naming `what` when it is of another class.
template <typename T>
std::unique_ptr<T> TagAs(std::unique_ptr<swf::TSWFObject> tag, const std::string& what) {
  auto* typed = dynamic_cast<T*>(tag.get());
  if (typed == nullptr) throw platform::EConvertError(what + " reads into another class");
  tag.release();
  return std::unique_ptr<T>(typed);
}

// The tag of the class of `code` read from a body as a movie's reader reads it (ReadBody), as
// the class T; EConvertError when the code's class is another.
template <typename T = swf::TSWFObject>
std::unique_ptr<T> TagFromBody(std::uint16_t code, const testsupport::Bytes& body) {
  return TagAs<T>(ReadBody(code, body), "the body of tag " + std::to_string(code));
}

// ReadTagXML as the class T; EConvertError when the element reads into another class.
template <typename T = swf::TSWFObject>
std::unique_ptr<T> TagFromXML(const std::string& xml, swf::TXMLReadWriteSettings& settings,
                              std::uint8_t version = 10) {
  return TagAs<T>(ReadTagXML(xml, settings, version), "the element " + xml);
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

// ---- Sample movies ----------------------------------------------------------------------------

// The tags of the codes in the movies of a folder of sample movies (in the order of their names),
// read with objects and actions as a movie's reader reads them: check(tag, its bytes in the file
// with its header, its offset in the movie's body) for each. A tag of the codes kept raw is a
// failure that gives its message. The number of tags checked.
int ForEachSampleTag(const std::string& folder, const std::vector<std::uint16_t>& codes,
                     const std::function<void(swf::TSWFObject& tag, const testsupport::Bytes& original,
                                              std::int64_t offset)>& check);

// ---- Records ----------------------------------------------------------------------------------

// The bytes `write` gives a fresh engine: a body or record written by hand, field by field.
inline testsupport::Bytes WrittenBy(const std::function<void(swf::TBitsEngine&)>& write) {
  swf::TBitsEngine be;
  write(be);
  return be.TakeBytes();
}

// The bytes a record writes (its store step where it has one, then its WriteToStream into an
// engine of its own), a last partial byte padded with zero bits.
template <typename Record>
testsupport::Bytes RecordBytes(Record& record) {
  swf::TBitsEngine out;
  if constexpr (requires { record.StoreComputedFields(); }) record.StoreComputedFields();
  record.WriteToStream(out);
  out.FlushBits(true);
  return out.TakeBytes();
}

// The root element of an XML text, parsed into the document.
platform::IXMLNode ElementOf(platform::TXMLDocument& doc, const std::string& xml);

// `from` written into the root element `name` of a document of its own (its WriteToXML), the
// document saved as text and loaded again, and the element read into `into` (its ReadFromXML).
template <typename From, typename Into>
void RecordThroughXML(From& from, Into& into, const std::string& name = "Record") {
  platform::TXMLDocument doc;
  from.WriteToXML(doc.CreateDocumentElement(name));
  platform::TXMLDocument again;
  into.ReadFromXML(ElementOf(again, doc.SaveToXML()));
}

}  // namespace swftest
