#include "MovieSupport.h"

#include "swf/BitsEngine.h"

#include "platform/Streams.h"

namespace testsupport {

Bytes TagBytes(swf::TSWFObject& tag) {
  swf::TBitsEngine out;
  tag.WriteToStream(out);
  return out.TakeBytes();
}

std::unique_ptr<swf::TSWFStreamReader> ReadMovie(const Bytes& movie, bool parseActions) {
  platform::TMemoryStream stream;
  stream.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  stream.SetPosition(0);
  auto reader = std::make_unique<swf::TSWFStreamReader>(stream);
  reader->ReadTags(true, parseActions);
  return reader;
}

}  // namespace testsupport
