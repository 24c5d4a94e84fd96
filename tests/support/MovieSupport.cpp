/*
 * Serializes tags and movies through the object model's own writers, reads movie bytes back into
 * tags, and walks a folder's .swf files in name order. Every reader comes from OpenMovie, which
 * fills a memory stream with the bytes and rewinds it, and ReadTags is then called on that reader.
 * ForEachMovieIn checks the signature before reading any tags and counts only the movies it reads.
 */
#include "MovieSupport.h"

#include "swf/BitsEngine.h"

#include "platform/Streams.h"

#include <algorithm>

namespace testsupport {

namespace {

// A reader of the movie's bytes, its tags not read yet; it keeps its own copy of the bytes.
std::unique_ptr<swf::TSWFStreamReader> OpenMovie(const Bytes& movie) {
  platform::TMemoryStream stream;
  stream.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  // Rewound after the write so that the reader starts at the movie's first byte.
  stream.SetPosition(0);
  return std::make_unique<swf::TSWFStreamReader>(stream);
}

}  // namespace

Bytes TagBytes(swf::TSWFObject& tag) {
  swf::TBitsEngine out;
  tag.WriteToStream(out);
  return out.TakeBytes();
}

Bytes SavedMovie(swf::TBasedSWFStream& movie) {
  platform::TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

std::unique_ptr<swf::TSWFStreamReader> ReadMovie(const Bytes& movie, bool parseActions) {
  auto reader = OpenMovie(movie);
  reader->ReadTags(true, parseActions);
  return reader;
}

std::vector<std::filesystem::path> MovieFilesIn(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    if (item.is_regular_file() && item.path().extension() == ".swf") files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

int ForEachMovieIn(const std::string& folder, bool parseActions,
                   const std::function<void(swf::TSWFStreamReader& reader)>& each) {
  int read = 0;
  for (const std::filesystem::path& file : MovieFilesIn(folder)) {
    // Every failure inside this iteration, including those raised in each, carries the file's
    // name.
    SCOPED_TRACE(file.filename().string());
    const auto reader = OpenMovie(ReadFileBytes(file.string()));
    // Tested before ReadTags, so a movie whose signature is not accepted is never read and is not
    // counted.
    if (!reader->ValidSignature) continue;
    reader->ReadTags(true, parseActions);
    ++read;
    each(*reader);
  }
  return read;
}

testing::AssertionResult RebuildsTheSameBody(swf::TSWFStreamReader& reader) {
  // Copied first, because the comparison needs the body as it stood before RebuildBody.
  const Bytes body(reader.GetBodyStream().Bytes());
  reader.RebuildBody();
  return SameMovieBody("the body read", "the body rebuilt", body, Bytes(reader.GetBodyStream().Bytes()));
}

}  // namespace testsupport
