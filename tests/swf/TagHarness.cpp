#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/SWFTagRegistry.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/tags/ControlTags.h"

#include "platform/XMLNode.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace swftest {

using testsupport::Bytes;
using testsupport::Concat;

namespace {

// A movie of the row's version whose body is the tag and an End.
std::unique_ptr<swf::TSWFStreamReader> ReadInMovie(const TTagCase& row, const Bytes& tag) {
  return testsupport::ReadMovie(MovieOfTags(tag, row.Version), row.ParseActions);
}

Bytes Rebuilt(swf::TSWFStreamReader& reader) {
  reader.RebuildBody();
  return reader.GetBodyStream().Bytes();
}

// The tag copied with Assign into a fresh object of its code, written.
Bytes WrittenAfterAssign(const swf::TSWFObject& tag, std::uint16_t code) {
  std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(code);
  copy->Assign(tag);
  return TagBytes(*copy);
}

// The tag written to its XML element, saved as text, read back and written; external files go to
// a folder of the test. The element, when asked for, is handed to `inspect` as it was written.
Bytes WrittenThroughXML(swf::TSWFObject& tag, std::uint8_t version, std::string* xml = nullptr,
                        const std::function<void(const platform::IXMLNode&)>& inspect = {}) {
  testsupport::TempDir folder;
  swf::TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder.File("movie.xml"));
  settings.StartWrite();
  swf::CoordFactor = 1;
  platform::IXMLNode element;
  std::unique_ptr<swf::TSWFObject> back = TagThroughXML(tag, settings, version, &element);
  if (xml != nullptr) *xml = element.XML();
  if (inspect) inspect(element);
  return TagBytes(*back);
}

// With QUILLON_TAG_FUZZ_SEEDS set to a folder, each row of up to 4 KiB whose actions are parsed
// is written there as an input of the tag fuzz target (tests/fuzz/TagFuzz.cpp): the code, the
// header form of the rule, the version and the body, named "<code>-<row>".
void WriteFuzzSeed(const TTagCase& row) {
  const char* folder = std::getenv("QUILLON_TAG_FUZZ_SEEDS");
  if (folder == nullptr || *folder == 0 || !row.ParseActions || row.Body.size() > 4096) return;
  const Bytes seed = Concat({Bytes{static_cast<std::uint8_t>(row.Code), static_cast<std::uint8_t>(row.Code >> 8),
                                   row.Version},
                             row.Body});
  testsupport::WriteFileBytes(std::string(folder) + "/" + std::to_string(row.Code) + "-" + row.Name, seed);
}

}  // namespace

Bytes TagWithRuleHeader(std::uint16_t code, const Bytes& body) {
  return Tag(code, body, swf::AlwaysLongHeader(code));
}

std::string TagCaseName(const testing::TestParamInfo<TTagCase>& info) { return info.param.Name; }

namespace {

std::multimap<std::uint16_t, std::string>& HarnessRows() {
  static std::multimap<std::uint16_t, std::string> rows;
  return rows;
}

std::multimap<std::uint16_t, Bytes>& HarnessBodies() {
  static std::multimap<std::uint16_t, Bytes> bodies;
  return bodies;
}

}  // namespace

const std::multimap<std::uint16_t, std::string>& HarnessRowsByCode() { return HarnessRows(); }

const std::multimap<std::uint16_t, Bytes>& HarnessBodiesByCode() { return HarnessBodies(); }

void ListHarnessRow(std::string_view suite, const TTagCase& row) {
  HarnessRows().emplace(row.Code, std::string(suite) + "/" + row.Name);
  HarnessBodies().emplace(row.Code, row.Body);
}

void CheckTagCase(const TTagCase& row) {
  WriteFuzzSeed(row);
  const Bytes tagBytes = TagWithRuleHeader(row.Code, row.Body);
  const Bytes movieBody = Concat({tagBytes, Tag(swf::tagEnd)});

  // The file form through the walk: read as the class, written back unchanged.
  auto reader = ReadInMovie(row, tagBytes);
  ASSERT_EQ(reader->TagList.size(), 2u);
  swf::TSWFTagInfo& entry = *reader->TagList[0];
  ASSERT_NE(entry.TagObject(), nullptr);
  if (const auto* raw = dynamic_cast<const swf::TSWFByteCodeTag*>(entry.TagObject()))
    FAIL() << "kept raw: " << raw->Message;
  swf::TSWFObject& tag = *entry.TagObject();
  EXPECT_EQ(entry.TagCode, row.Code);
  EXPECT_SAME_MOVIE_BODY(tagBytes, TagBytes(tag)) << "written alone";
  EXPECT_SAME_MOVIE_BODY(movieBody, Rebuilt(*reader)) << "rebuilt in its movie";

  // Assign into a fresh object of the code; assigned to itself, the tag stays as it is.
  EXPECT_SAME_MOVIE_BODY(tagBytes, WrittenAfterAssign(tag, row.Code)) << "after Assign";
  tag.Assign(tag);
  EXPECT_SAME_MOVIE_BODY(tagBytes, TagBytes(tag)) << "assigned to itself";

  // The XML form, through its text, with the attributes the row names.
  std::string xml;
  const Bytes throughXML = WrittenThroughXML(tag, row.Version, &xml, [&row](const platform::IXMLNode& element) {
    for (const auto& [path, value] : row.Attributes) {
      // "Child/Name" names an attribute of the element's first child of that name
      // ("Child/Grandchild/Name" one level further down).
      platform::IXMLNode holder = element;
      std::string name = path;
      for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/')) {
        holder = holder.ChildNodes().FindNode(name.substr(0, slash));
        name = name.substr(slash + 1);
        ASSERT_FALSE(holder.IsNull()) << "child of " << path << " in " << element.XML();
      }
      EXPECT_TRUE(holder.HasAttribute(name)) << "attribute " << path << " in " << element.XML();
      if (holder.HasAttribute(name)) {
        EXPECT_EQ(holder.Attribute(name), value) << "attribute " << path;
      }
    }
  });
  EXPECT_SAME_MOVIE_BODY(tagBytes, throughXML) << "through XML: " << xml;

  // Every shorter prefix of the body comes back as it was, read as the class (the bytes it leaves
  // kept as its extra bytes; then alone, after Assign and through XML too) or kept raw.
  for (std::size_t size = 0; size < row.Body.size(); ++size) {
    const Bytes prefix(row.Body.begin(), row.Body.begin() + static_cast<std::ptrdiff_t>(size));
    const Bytes cut = TagWithRuleHeader(row.Code, prefix);
    auto cutReader = ReadInMovie(row, cut);
    swf::TSWFObject* cutTag = cutReader->TagList.at(0)->TagObject();
    if (cutTag != nullptr && dynamic_cast<const swf::TSWFByteCodeTag*>(cutTag) == nullptr) {
      EXPECT_SAME_MOVIE_BODY(cut, TagBytes(*cutTag)) << "prefix of " << size << " bytes, written alone";
      EXPECT_SAME_MOVIE_BODY(cut, WrittenAfterAssign(*cutTag, row.Code))
          << "prefix of " << size << " bytes, after Assign";
      std::string cutXML;
      EXPECT_SAME_MOVIE_BODY(cut, WrittenThroughXML(*cutTag, row.Version, &cutXML))
          << "prefix of " << size << " bytes, through XML: " << cutXML;
    }
    EXPECT_SAME_MOVIE_BODY(Concat({cut, Tag(swf::tagEnd)}), Rebuilt(*cutReader)) << "prefix of " << size << " bytes";
  }
}

void ExpectHostileBodiesStayRaw(const std::vector<THostileBody>& cases, const THostileMovie& movie) {
  for (const THostileBody& item : cases) {
    SCOPED_TRACE(item.Name);
    const Bytes tag = movie.RuleHeader ? TagWithRuleHeader(item.Code, item.Body) : Tag(item.Code, item.Body);
    const Bytes tags = Concat({tag, Tag(swf::tagSetBackgroundColor, Bytes{1, 2, 3}), Tag(swf::tagEnd)});
    auto stream = StreamOf(Movie(tags, movie.Version));
    swf::TSWFStreamReader reader(*stream);
    reader.ReadTags(true, movie.ParseActions);
    ASSERT_EQ(reader.TagList.size(), 3u);
    const auto* raw = dynamic_cast<const swf::TSWFByteCodeTag*>(reader.TagList[0]->TagObject());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->OriginalCode, item.Code);
    // The list shows the code of a tag whose reading failed.
    EXPECT_EQ(reader.TagList[0]->TagCode, swf::tagErrorTag);
    if (item.Reason != nullptr) {
      EXPECT_NE(raw->Message.find(item.Reason), std::string::npos)
          << "the message does not say \"" << item.Reason << "\": " << raw->Message;
    }
    EXPECT_NE(dynamic_cast<const swf::TSWFSetBackgroundColor*>(reader.TagList[1]->TagObject()), nullptr);
    reader.RebuildBody();
    EXPECT_SAME_MOVIE_BODY(tags, reader.GetBodyStream().Bytes());
  }
}

}  // namespace swftest
