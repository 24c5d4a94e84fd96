// Fuzz target over the XML road of a movie: the input is the text of a movie's XML form, read
// with LoadFromXML (header and tags) and saved; what was saved then goes the file road
// (ReadTags with objects and actions, RebuildBody, SaveToStream) until it comes to rest. Nothing
// may crash, hang or allocate without bound; a document that does not parse, or an element that
// LoadFromXML reports and drops, is an answer. External files are never found: the base folder
// does not exist.
#include "swf/SWFStreamReader.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/XMLNode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> FilePass(const std::vector<std::uint8_t>& bytes) {
  platform::TMemoryStream movie;
  movie.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  swf::TSWFStreamReader reader(movie);
  reader.ReadTags(true, true);
  reader.RebuildBody();
  platform::TMemoryStream out;
  reader.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> first;
  try {
    platform::TXMLDocument doc;
    doc.LoadFromXML(std::string_view(reinterpret_cast<const char*>(data), size));
    swf::TSWFStreamReader reader;
    reader.Settings.BaseFolder = "/nonexistent/quillon-xml-fuzz";
    reader.OnXMLError = [](swf::TBasedSWFStream&, const swf::TBasedSWFStream::TXMLNodeError&) {};
    reader.LoadFromXML(doc, true);
    reader.RebuildBody();
    platform::TMemoryStream out;
    reader.SaveToStream(out);
    first = out.Bytes();
  } catch (const platform::Exception&) {
    // A document that does not parse, a header that does not convert, or tags that cannot be
    // written (a value beyond its field) are refused with an error.
    return 0;
  }
  // From here on every error is a fault: the model must read what it wrote, and the bytes must
  // come to rest (a class may write what it read from XML in its own form once).
  const std::vector<std::uint8_t> second = FilePass(first);
  const std::vector<std::uint8_t> third = FilePass(second);
  const std::vector<std::uint8_t> fourth = FilePass(third);
  if (fourth != third) {
    std::fprintf(stderr, "movie from XML does not come to rest: %zu then %zu bytes\n", third.size(), fourth.size());
    std::abort();
  }
  return 0;
}
