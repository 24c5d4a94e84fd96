// Fuzz target over the XML road of a movie: the input is the text of a movie's XML form, read
// with LoadFromXML (header and tags) and saved. Nothing may crash, hang or allocate without bound;
// a document that does not parse, or an element that LoadFromXML reports and drops, is an answer.
// External files are never found: the base folder does not exist. Every tag read from XML writes
// the same bytes after Assign into a fresh object of its code; what was saved then reads with the
// model's promises (ModelPromises.h: every tag read as its class writes back its bytes, and the
// XML form gives the file form's movie), and goes the file road until it comes to rest.
#include "ModelPromises.h"

#include "support/MovieSupport.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/XMLNode.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzcheck::Bytes first;
  {
    swf::TSWFStreamReader reader;
    try {
      platform::TXMLDocument doc;
      doc.LoadFromXML(std::string_view(reinterpret_cast<const char*>(data), size));
      reader.Settings.BaseFolder = "/nonexistent/quillon-xml-fuzz";
      reader.OnXMLError = [](swf::TBasedSWFStream&, const swf::TBasedSWFStream::TXMLNodeError&) {};
      reader.LoadFromXML(doc, true);
      reader.RebuildBody();
      first = testsupport::SavedMovie(reader);
    } catch (const platform::Exception&) {
      // A document that does not parse, a header that does not convert, or tags that cannot be
      // written (a value beyond its field) are refused with an error.
      return 0;
    }
    fuzzcheck::CheckAssignOfLoaded(reader);
  }
  // From here on every error is a fault: the model must read what it wrote and keep its promises
  // on it (a class may write what it read from XML in its own form once).
  platform::TMemoryStream saved;
  saved.WriteBuffer(first.data(), static_cast<std::int64_t>(first.size()));
  fuzzcheck::Bytes body;
  const auto movie = fuzzcheck::ReadMovie(saved, body);
  if (movie == nullptr) fuzzcheck::Fail("the movie saved from XML does not read");
  const fuzzcheck::Bytes second = fuzzcheck::CheckAndSave(*movie, body);
  fuzzcheck::CheckComesToRest(second, 2, "the movie from XML");
  return 0;
}
