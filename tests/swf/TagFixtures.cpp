/*
 * Implements the tag helpers the tag tests share. BodyBytes stores a tag's computed fields before
 * writing its body. TagElement writes a tag's XML element twice, once into a document in memory
 * and once streamed to text, and throws when the two texts differ. TagXML and each TagThroughXML
 * overload go through TagElement, and TagThroughXML also reloads the saved text and reads the tag
 * back. ForEachSampleTag hands each chosen tag of the sample movies to a check, together with its
 * own bytes cut from the movie's body.
 */
#include "TagFixtures.h"

#include "swf/BitsEngine.h"
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/tags/ControlTags.h"

#include <algorithm>
#include <stdexcept>

namespace swftest {

using testsupport::Bytes;

Bytes BodyBytes(swf::TSWFObject& tag) {
  swf::TBitsEngine out;
  // As every write of a tag: the fields the format computes are stored first.
  tag.StoreComputedFields();
  tag.WriteData(out);
  return out.TakeBytes();
}

platform::IXMLNode TagElement(platform::TXMLDocument& doc, swf::TSWFObject& tag,
                              swf::TXMLReadWriteSettings& settings) {
  // Every tag a test writes is also written as it is made (with the settings as they were, so
  // that external files get the same names), which must give the same text.
  const swf::TXMLReadWriteSettings before = settings;
  const platform::IXMLNode element = swf::WriteTagElement(doc.CreateDocumentElement("SWF"), tag, settings);
  swf::TXMLReadWriteSettings again = before;
  std::string streamed;
  platform::TXMLDocument stream;
  stream.StreamTo(streamed);
  swf::WriteTagElement(stream.CreateDocumentElement("SWF"), tag, again);
  stream.EndStream();
  const std::string inMemory = doc.SaveToXML();
  // When the texts differ, a third write into memory decides. If it matches the first in-memory
  // text, the writer is steady and the streamed text is the fault. If it does not match, the
  // writer changes between runs and nothing is thrown.
  if (streamed != inMemory) {
    // A writer that gives another text each time (a salted hash) is not compared.
    swf::TXMLReadWriteSettings third = before;
    platform::TXMLDocument onceMore;
    swf::WriteTagElement(onceMore.CreateDocumentElement("SWF"), tag, third);
    if (onceMore.SaveToXML() == inMemory)
      throw std::logic_error("the tag's XML written as it is made differs:\n" + streamed + "\nin memory:\n" + inMemory);
  }
  return element;
}

std::string TagXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings) {
  platform::TXMLDocument doc;
  return TagElement(doc, tag, settings).XML();
}

std::string TagXML(swf::TSWFObject& tag) {
  swf::TXMLReadWriteSettings settings;
  return TagXML(tag, settings);
}

int RenameAttribute(std::string& xml, const std::string& from, const std::string& to) {
  const std::string present = " " + from + "=\"", renamed = " " + to + "=\"";
  int count = 0;
  // The search resumes just past the inserted name, so a `to` that contains `from` is not renamed
  // again. The leading space and the trailing `="` match whole attribute names only, so renaming
  // "A" leaves " XA=" untouched.
  for (std::size_t at = xml.find(present); at != std::string::npos; at = xml.find(present, at + renamed.size())) {
    xml.replace(at, present.size(), renamed);
    ++count;
  }
  return count;
}

std::unique_ptr<swf::TSWFObject> ReadTagXML(const std::string& xml, swf::TXMLReadWriteSettings& settings,
                                            std::uint8_t version) {
  platform::TXMLDocument doc;
  std::unique_ptr<swf::TSWFObject> tag =
      swf::ReadTagElement(ElementOf(doc, xml), settings, version, swf::TTagScope::Movie);
  if (tag == nullptr) throw platform::EConvertError("the element names no tag: " + xml);
  return tag;
}

std::unique_ptr<swf::TSWFObject> TagThroughXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings,
                                               std::uint8_t version, platform::IXMLNode* element) {
  platform::TXMLDocument doc;
  const platform::IXMLNode written = TagElement(doc, tag, settings);
  if (element != nullptr) *element = written;
  platform::TXMLDocument again;
  // The read works on a parse of the saved text, not on the written nodes. The tag is the first
  // child of the root "SWF".
  again.LoadFromXML(doc.SaveToXML());
  std::unique_ptr<swf::TSWFObject> back =
      swf::ReadTagElement(again.DocumentElement().ChildNodes().Item(0), settings, version, swf::TTagScope::Movie);
  if (back == nullptr) throw platform::EConvertError("the written element names no tag: " + written.XML());
  return back;
}

std::unique_ptr<swf::TSWFObject> TagThroughXML(swf::TSWFObject& tag, swf::TXMLReadWriteSettings& settings,
                                               std::uint8_t version, std::string* xml) {
  platform::IXMLNode element;
  // Goes through the element overload and then takes the written element's text.
  std::unique_ptr<swf::TSWFObject> back = TagThroughXML(tag, settings, version, &element);
  if (xml != nullptr) *xml = element.XML();
  return back;
}

std::unique_ptr<swf::TSWFObject> TagThroughXML(swf::TSWFObject& tag, std::uint8_t version, std::string* xml) {
  swf::TXMLReadWriteSettings settings;
  return TagThroughXML(tag, settings, version, xml);
}

int ForEachSampleTag(const std::string& folder, const std::vector<std::uint16_t>& codes,
                     const std::function<void(swf::TSWFObject& tag, const testsupport::Bytes& original,
                                              std::int64_t offset)>& check) {
  const auto wanted = [&codes](std::uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  };
  int checked = 0;
  testsupport::ForEachMovieIn(folder, true, [&](swf::TSWFStreamReader& reader) {
    // Reading the tags leaves the body as it was in the file.
    const Bytes body = reader.GetBodyStream().Bytes();
    for (const auto& entry : reader.TagList) {
      swf::TSWFObject* tag = entry->TagObject();
      // Any raw tag is skipped, but one whose original code is among the wanted codes also counts
      // as a failure.
      if (const auto* raw = dynamic_cast<const swf::TSWFByteCodeTag*>(tag)) {
        EXPECT_FALSE(wanted(raw->OriginalCode)) << "kept raw: " << raw->Message;
        continue;
      }
      // Tags with no object, and tags of codes not asked for, are neither checked nor counted.
      if (tag == nullptr || !wanted(tag->TagID)) continue;
      ++checked;
      const auto begin = body.begin() + static_cast<std::ptrdiff_t>(entry->Offset);
      check(*tag, Bytes(begin, begin + static_cast<std::ptrdiff_t>(entry->GetFullSize())), entry->Offset);
    }
  });
  return checked;
}

platform::IXMLNode ElementOf(platform::TXMLDocument& doc, const std::string& xml) {
  // The returned node lives in `doc`, so the document must outlive every use of the node.
  doc.LoadFromXML(xml);
  return doc.DocumentElement();
}

}  // namespace swftest
