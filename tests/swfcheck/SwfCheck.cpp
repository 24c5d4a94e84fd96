// swfcheck: a test-support program (not installed). For each movie or projector named on the
// command line it reads the movie into its tag list with objects, rebuilds the body, saves it
// with the compression it had, and prints one JSON line:
//   {"file", "tags", "raw": [{"code", "message"}], "unknown": [codes], "identical", "stable", "ms"}
// "raw" lists the tags whose read failed (sprite sub-tags included), "unknown" the distinct codes
// of tags without a class, "identical" whether the saved movie, uncompressed, equals the input
// uncompressed (header included), "stable" whether reading the saved movie and saving it again
// gives the same bytes. A file that cannot be read gets "error" instead. The exit code is 0
// whatever the files hold.
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"

#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ZLibStreams.h"

#include <chrono>
#include <memory>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The movie uncompressed: "FWS" and the inflated rest, as far as its header's length goes.
Bytes Uncompressed(const Bytes& movie) {
  if (movie.size() < 8 || movie[0] != 'C') return movie;
  const std::uint32_t length = static_cast<std::uint32_t>(movie[4]) | static_cast<std::uint32_t>(movie[5]) << 8 |
                               static_cast<std::uint32_t>(movie[6]) << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'F';
  const Bytes rest = platform::InflateBytes(movie.data() + 8, movie.size() - 8, length > 8 ? length - 8 : 0);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

struct TPass {
  std::unique_ptr<swf::TSWFStreamReader> reader;
  Bytes saved;
};

// Reads a movie into its tags with objects, rebuilds the body and saves it as it was compressed.
TPass ReadRebuildSave(platform::TStream& movie) {
  TPass pass;
  pass.reader = std::make_unique<swf::TSWFStreamReader>(movie);
  if (!pass.reader->ValidSignature) throw platform::EReadError("not a movie");
  pass.reader->ReadTags(true, true);
  pass.reader->RebuildBody();
  platform::TMemoryStream out;
  pass.reader->SaveToStream(out);
  pass.saved = out.Bytes();
  return pass;
}

struct TFailedTag {
  std::uint16_t code;
  std::string message;
};

void Collect(const std::vector<std::unique_ptr<swf::TSWFTagInfo>>& list, std::vector<TFailedTag>& raw,
             std::set<std::uint16_t>& unknown) {
  for (const auto& entry : list) {
    if (const auto* tag = dynamic_cast<const swf::TSWFByteCodeTag*>(entry->TagObject())) {
      if (swf::IsUnknownTag(*tag))
        unknown.insert(tag->OriginalCode);
      else
        raw.push_back({tag->OriginalCode, tag->Message});
    }
    Collect(entry->SubTags, raw, unknown);
  }
}

std::string CheckFile(const std::string& fileName) {
  const auto start = std::chrono::steady_clock::now();
  std::string line = "{\"file\":" + Quote(fileName);
  try {
    platform::TMemoryStream movie;
    if (common::ReadMovieOrProjectorFile(fileName, movie) == common::TMediaKind::mkNone)
      throw platform::EReadError("neither a movie nor a projector");
    const TPass pass = ReadRebuildSave(movie);
    const Bytes& saved = pass.saved;

    std::vector<TFailedTag> raw;
    std::set<std::uint16_t> unknown;
    Collect(pass.reader->TagList, raw, unknown);
    line += ",\"tags\":" + std::to_string(pass.reader->TagList.size()) + ",\"raw\":[";
    for (std::size_t i = 0; i < raw.size(); ++i)
      line += std::string(i ? "," : "") + "{\"code\":" + std::to_string(raw[i].code) +
              ",\"message\":" + Quote(raw[i].message) + "}";
    line += "],\"unknown\":[";
    bool first = true;
    for (std::uint16_t code : unknown) {
      line += std::string(first ? "" : ",") + std::to_string(code);
      first = false;
    }
    line += "]";

    const bool identical = Uncompressed(saved) == Uncompressed(movie.Bytes());
    platform::TMemoryStream savedStream;
    savedStream.WriteBuffer(saved.data(), static_cast<std::int64_t>(saved.size()));
    const bool stable = ReadRebuildSave(savedStream).saved == saved;
    line += std::string(",\"identical\":") + (identical ? "true" : "false") +
            ",\"stable\":" + (stable ? "true" : "false");
  } catch (const std::exception& e) {
    line += ",\"error\":" + Quote(e.what());
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", ms);
  return line + ",\"ms\":" + buffer + "}";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", CheckFile(argv[i]).c_str());
  return 0;
}
