#include "ModelPromises.h"

#include "support/MovieSupport.h"
#include "support/MovieXMLWriter.h"
#include "support/TestSupport.h"

#include "swf/SWFObject.h"
#include "swf/SWFTagFactory.h"
#include "swf/tags/Sounds.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace fuzzcheck {

namespace {

using testsupport::TagBytes;

// The movie rebuilt from its tags and saved.
Bytes Saved(swf::TSWFStreamReader& movie) {
  movie.RebuildBody();
  return testsupport::SavedMovie(movie);
}

std::string Place(const swf::TSWFTagInfo& entry, const std::string& within) {
  return "tag " + std::to_string(entry.TagCode) + " at offset " + std::to_string(entry.Offset) + within;
}

// The bytes of an entry in the body it was read from.
Bytes Original(const swf::TSWFTagInfo& entry, const Bytes& body, const std::string& within) {
  const std::int64_t begin = entry.Offset;
  const std::int64_t end = begin + entry.GetFullSize();
  if (begin < 0 || end > static_cast<std::int64_t>(body.size()) || end < begin)
    Fail(Place(entry, within) + ": its place lies outside the body of " + std::to_string(body.size()) + " bytes");
  return Bytes(body.begin() + begin, body.begin() + end);
}

// A raw tag whose length was cut to the bytes there were: written back, its header gives the
// length it holds, not the one it claimed, so neither it nor the sprite around it comes back as
// it was read.
bool CutRaw(const swf::TSWFTagInfo& entry, const Bytes& body) {
  const swf::TSWFObject* tag = entry.TagObject();
  if (tag == nullptr || swf::AsByteCodeTag(*tag) == nullptr) return false;
  return TagBytes(*entry.TagObject()) != Original(entry, body, "");
}

// A tag that the format itself has rewritten: an MP3 stream head read from four bytes has no
// latency seek, and its writer always writes one, so it comes back two bytes longer.
bool RewrittenByTheFormat(const swf::TSWFTagInfo& entry) {
  const auto* head = dynamic_cast<const swf::TSWFSoundStreamHead*>(entry.TagObject());
  return head != nullptr && head->StreamSoundCompression == swf::SoundFormatMP3 && entry.Length == 4;
}

// The entry, or one of its sub-tags, does not come back as it was read, by the rules above.
bool ComesBackOtherwise(const swf::TSWFTagInfo& entry, const Bytes& body) {
  if (CutRaw(entry, body) || RewrittenByTheFormat(entry)) return true;
  for (const auto& sub : entry.SubTags)
    if (ComesBackOtherwise(*sub, body)) return true;
  return false;
}

void ExpectSameTag(const Bytes& expected, const Bytes& actual, const std::string& what) {
  const testing::AssertionResult same = testsupport::SameMovieBody("read", what.c_str(), expected, actual);
  if (!same) Fail(what + ": " + same.message());
}

// The sub-tags first, so that a fault inside a sprite is named by its sub-tag.
void CheckEntry(swf::TSWFTagInfo& entry, const Bytes& body, const std::string& within) {
  for (const auto& sub : entry.SubTags)
    CheckEntry(*sub, body, " in the sprite at offset " + std::to_string(entry.Offset) + within);
  swf::TSWFObject* tag = entry.TagObject();
  if (tag == nullptr || swf::AsByteCodeTag(*tag) != nullptr) return;
  const std::string place = Place(entry, within);
  if (ComesBackOtherwise(entry, body)) {
    // A rewrite the format asks for, or a sprite around one or around a cut raw sub-tag: not the
    // bytes read, but Assign still gives what the object writes.
    const Bytes written = TagBytes(*tag);
    std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag->TagID);
    copy->Assign(*tag);
    ExpectSameTag(written, TagBytes(*copy), place + ", written after Assign");
    return;
  }
  const Bytes original = Original(entry, body, within);
  ExpectSameTag(original, TagBytes(*tag), place + ", written");
  std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag->TagID);
  copy->Assign(*tag);
  ExpectSameTag(original, TagBytes(*copy), place + ", written after Assign");
}

// The movie's XML form in memory, every payload inside the document, read back into a movie of
// its own and saved.
Bytes SavedThroughXML(swf::TSWFStreamReader& movie) {
  movie.Settings.ExternalKinds = {};
  movie.Settings.StartWrite();
  platform::TXMLDocument doc;
  swftest::WriteMovieXML(movie, doc);
  const std::string text = doc.SaveToXML();
  platform::TXMLDocument loaded;
  loaded.LoadFromXML(text);
  swf::TSWFStreamReader back;
  back.Settings.BaseFolder = "/nonexistent/quillon-fuzz";
  std::string dropped;
  back.OnXMLError = [&dropped](swf::TBasedSWFStream&, const swf::TBasedSWFStream::TXMLNodeError& error) {
    dropped += "\n  element " + std::to_string(error.Index) + ": " + error.Reason;
  };
  back.LoadFromXML(loaded, true);
  if (!dropped.empty()) Fail("the XML form the model wrote drops elements:" + dropped);
  return Saved(back);
}

void CheckAssign(const std::vector<std::unique_ptr<swf::TSWFTagInfo>>& list, const std::string& within) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    swf::TSWFTagInfo& entry = *list[i];
    const std::string place = "tag " + std::to_string(entry.TagCode) + " at index " + std::to_string(i) + within;
    CheckAssign(entry.SubTags, " in the sprite at index " + std::to_string(i) + within);
    swf::TSWFObject* tag = entry.TagObject();
    if (tag == nullptr || swf::AsByteCodeTag(*tag) != nullptr) continue;
    std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag->TagID);
    copy->Assign(*tag);
    ExpectSameTag(TagBytes(*tag), TagBytes(*copy), place + ", written after Assign");
  }
}

}  // namespace

void Fail(const std::string& what) {
  std::fprintf(stderr, "broken promise: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::unique_ptr<swf::TSWFStreamReader> ReadMovie(platform::TStream& movie, Bytes& body) {
  try {
    movie.SetPosition(0);
    auto reader = std::make_unique<swf::TSWFStreamReader>(movie);
    if (!reader->ValidSignature) return nullptr;
    body = reader->GetBodyStream().Bytes();
    reader->ReadTags(true, true);
    return reader;
  } catch (const platform::Exception&) {
    // A movie whose header or compressed data cannot be read is refused with an error.
    return nullptr;
  }
}

Bytes CheckAndSave(swf::TSWFStreamReader& movie, const Bytes& body) {
  try {
    for (const auto& entry : movie.TagList) CheckEntry(*entry, body, "");
    const Bytes fileForm = Saved(movie);
    const Bytes xmlForm = SavedThroughXML(movie);
    const testing::AssertionResult same = testsupport::SameMovie("file form", "XML form", fileForm, xmlForm);
    if (!same) Fail(std::string("the XML form gives another movie: ") + same.message());
    return fileForm;
  } catch (const std::exception& e) {
    Fail(std::string("error on a movie the model read: ") + e.what());
  }
}

void CheckAssignOfLoaded(swf::TSWFStreamReader& movie) {
  try {
    CheckAssign(movie.TagList, "");
  } catch (const std::exception& e) {
    Fail(std::string("error on a movie read from XML: ") + e.what());
  }
}

Bytes Pass(const Bytes& bytes) {
  try {
    return Saved(*testsupport::ReadMovie(bytes));
  } catch (const std::exception& e) {
    Fail(std::string("the model does not read what it saved: ") + e.what());
  }
}

void CheckComesToRest(const Bytes& saved, int passes, const char* road) {
  Bytes before = saved;
  Bytes after = Pass(before);
  for (int i = 1; i < passes; ++i) {
    before = std::move(after);
    after = Pass(before);
  }
  if (after != before) {
    const testing::AssertionResult same = testsupport::SameMovie("one pass", "the next", before, after);
    Fail(std::string(road) + " does not come to rest: " + same.message());
  }
}

}  // namespace fuzzcheck
