// swfcheck: a test-support program (not installed). For each movie or projector named on the
// command line it reads the movie into its tag list with objects, rebuilds the body, saves it
// with the compression it had, and prints one JSON line:
//   {"file", "tags", "raw": [{"code", "message"}], "unknown": [codes], "identical", "stable", "ms"}
// "raw" lists the tags whose read failed (sprite sub-tags included), "unknown" the distinct codes
// of tags without a class, "identical" whether the saved movie, uncompressed, equals the input
// uncompressed (header included), "stable" whether reading the saved movie and saving it again
// gives the same bytes, and for a movie saved compressed "zlibIntact", whether zlib itself
// inflates everything after its 8-byte head as one intact zlib stream (checksum checked) that
// ends where the file ends and holds the header's length. A file that cannot be read gets
// "error" instead. The exit code is 0 whatever the files hold.
//
// --save-folder=DIR writes each saved movie to DIR under the name of its file. --compress saves
// every movie compressed (a version below 6 then becomes 6).
//
// XML mode (--xml, or --xml-folder=DIR): every tag of the movie is also written to XML under a
// root "SWF" with the movie's attributes (in twips), that document is read back with
// LoadFromXML, and the movie is rebuilt and saved from it. The line then adds "xmlResult" (what
// LoadFromXML returned), "xmlErrors" (the reasons of the elements it dropped), "xmlIdentical"
// (the movie saved from XML, uncompressed, equals the input uncompressed) and "xmlAsFileForm" (it
// equals the movie saved from the tags read from the file), or "xmlError" when the road failed.
// With --xml the document goes through its text in memory, every payload inside it; with
// --xml-folder it is saved as
// DIR/<movie name>.xml with the payloads of raw tags in external files beside it (named after
// the movie), and read back from that file; with --xml-inline as well, every payload stays inside
// the document (the form the XML fuzz target's seeds take).
//
// --tag-seeds=DIR writes every tag of each movie (sprite sub-tags too) with a body of less than
// 64 KiB to DIR as an input of the tag fuzz target (tests/fuzz/TagFuzz.cpp): the code and header
// form, the movie's version and the body, named "<code>-<hash of the input>" (equal tags give one
// file).
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLValues.h"

#include "support/MovieXMLWriter.h"

#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Streams.h"
#include "platform/XMLNode.h"
#include "platform/ZLibStreams.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TOptions {
  bool xml = false;
  // Where the saved movies go; empty: nowhere.
  std::string saveFolder;
  // Every movie is saved compressed.
  bool compress = false;
  // Where XML mode saves its documents and external files; empty: in memory.
  std::string xmlFolder;
  // Payloads stay inside the saved document.
  bool xmlInline = false;
  // Where the tags go as inputs of the tag fuzz target; empty: nowhere.
  std::string tagSeeds;
};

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

// Whether everything after the head of a compressed movie is one intact zlib stream, ending
// where the movie ends, that zlib inflates to the header's length less the head.
bool ZlibIntact(const Bytes& movie) {
  const std::uint32_t length = static_cast<std::uint32_t>(movie[4]) | static_cast<std::uint32_t>(movie[5]) << 8 |
                               static_cast<std::uint32_t>(movie[6]) << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
  if (length < 8) return false;
  Bytes out(static_cast<std::size_t>(length - 8) + 1);
  uLongf outLength = static_cast<uLongf>(out.size());
  uLong inLength = static_cast<uLong>(movie.size() - 8);
  return ::uncompress2(out.data(), &outLength, movie.data() + 8, &inLength) == Z_OK &&
         inLength == movie.size() - 8 && outLength == length - 8;
}

struct TPass {
  std::unique_ptr<swf::TSWFStreamReader> reader;
  Bytes saved;
};

// Reads a movie into its tags with objects, rebuilds the body and saves it as it was compressed,
// or compressed.
TPass ReadRebuildSave(platform::TStream& movie, bool compress) {
  TPass pass;
  pass.reader = std::make_unique<swf::TSWFStreamReader>(movie);
  if (!pass.reader->ValidSignature) throw platform::EReadError("not a movie");
  pass.reader->ReadTags(true, true);
  pass.reader->RebuildBody();
  if (compress) pass.reader->SetCompressed(true);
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

// The XML road of a movie whose tags the pass holds; the JSON fields it adds to the line.
std::string CheckXML(TPass& pass, const Bytes& input, const TOptions& options, const std::string& fileName) {
  swf::TSWFStreamReader& movie = *pass.reader;
  platform::TXMLDocument doc;
  std::string xmlFile;
  if (!options.xmlFolder.empty()) {
    const std::string name = platform::ExtractFileName(fileName);
    xmlFile = platform::IncludeTrailingPathDelimiter(options.xmlFolder) + name + ".xml";
    if (options.xmlInline)
      movie.Settings.ExternalKinds = {};
    else
      movie.Settings.ExternalKinds.Include(swf::dkNotIdent);
    movie.Settings.FilePrefix = name + "_";
    movie.Settings.SetXMLFileName(xmlFile);
  } else {
    // The document stays in memory: every payload stays inside it, so nothing is written to the
    // working folder (where other runs may write files of the same names).
    movie.Settings.ExternalKinds = {};
  }
  movie.Settings.StartWrite();
  // The document is written as it is made, into its text or its file.
  platform::TXMLDocument loaded;
  if (xmlFile.empty()) {
    std::string text;
    doc.StreamTo(text);
    swftest::WriteMovieXML(movie, doc);
    doc.EndStream();
    loaded.LoadFromXML(text);
  } else {
    platform::TAtomicFileStream file(xmlFile);
    doc.StreamTo(file);
    swftest::WriteMovieXML(movie, doc);
    doc.EndStream();
    file.Commit();
    loaded.LoadFromFile(xmlFile);
  }
  swf::TSWFStreamReader back;
  std::vector<std::string> errors;
  back.OnXMLError = [&](swf::TBasedSWFStream&, const swf::TBasedSWFStream::TXMLNodeError& error) {
    errors.push_back("node " + std::to_string(error.Index) + ": " + error.Reason);
  };
  const bool result = back.LoadFromXML(loaded, true);
  back.RebuildBody();
  platform::TMemoryStream out;
  back.SaveToStream(out);
  const Bytes saved = Uncompressed(out.Bytes());

  std::string fields = std::string(",\"xmlResult\":") + (result ? "true" : "false") + ",\"xmlErrors\":[";
  for (std::size_t i = 0; i < errors.size(); ++i) fields += std::string(i ? "," : "") + Quote(errors[i]);
  fields += std::string("],\"xmlIdentical\":") + (saved == Uncompressed(input) ? "true" : "false") +
            ",\"xmlAsFileForm\":" + (saved == Uncompressed(pass.saved) ? "true" : "false");
  return fields;
}

void WriteTagSeeds(const std::vector<std::unique_ptr<swf::TSWFTagInfo>>& list, const Bytes& body,
                   std::uint8_t version, const std::string& folder) {
  for (const auto& entry : list) {
    WriteTagSeeds(entry->SubTags, body, version, folder);
    const std::int64_t start = static_cast<std::int64_t>(entry->Offset) + (entry->LongHeader ? 6 : 2);
    if (entry->Length >= 65536 - 3 || start + entry->Length > static_cast<std::int64_t>(body.size())) continue;
    const swf::TSWFObject* tag = entry->TagObject();
    const std::uint16_t code = tag != nullptr ? swf::WrittenTagCode(*tag) : entry->TagCode;
    // The header form as the target's word gives it: 1 long, 2 short, 0 the rule's.
    unsigned form = 0;
    if (entry->LongHeader && entry->Length < 63 && !swf::AlwaysLongHeader(code)) form = 1;
    if (!entry->LongHeader && swf::AlwaysLongHeader(code)) form = 2;
    const unsigned word = code | form << 14;
    Bytes seed = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), version};
    seed.insert(seed.end(), body.begin() + start, body.begin() + start + entry->Length);
    // FNV-1a of the input names it.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::uint8_t byte : seed) hash = (hash ^ byte) * 0x100000001B3ull;
    char name[40];
    std::snprintf(name, sizeof name, "%u-%016llx", static_cast<unsigned>(code), static_cast<unsigned long long>(hash));
    platform::TMemoryStream out;
    out.WriteBuffer(seed.data(), static_cast<std::int64_t>(seed.size()));
    out.SaveToFile(platform::IncludeTrailingPathDelimiter(folder) + name);
  }
}

std::string CheckFile(const std::string& fileName, const TOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  std::string line = "{\"file\":" + Quote(fileName);
  try {
    platform::TMemoryStream movie;
    if (common::ReadMovieOrProjectorFile(fileName, movie) == common::TMediaKind::mkNone)
      throw platform::EReadError("neither a movie nor a projector");
    if (!options.tagSeeds.empty()) {
      swf::TSWFStreamReader tags(movie);
      const Bytes body = tags.GetBodyStream().Bytes();
      tags.ReadTags(true, true);
      WriteTagSeeds(tags.TagList, body, tags.Version(), options.tagSeeds);
    }
    TPass pass = ReadRebuildSave(movie, options.compress);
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
    const bool stable = ReadRebuildSave(savedStream, options.compress).saved == saved;
    line += std::string(",\"identical\":") + (identical ? "true" : "false") +
            ",\"stable\":" + (stable ? "true" : "false");
    if (saved.size() >= 8 && saved[0] == 'C')
      line += std::string(",\"zlibIntact\":") + (ZlibIntact(saved) ? "true" : "false");
    if (!options.saveFolder.empty()) {
      platform::TMemoryStream out;
      out.WriteBuffer(saved.data(), static_cast<std::int64_t>(saved.size()));
      out.SaveToFile(platform::IncludeTrailingPathDelimiter(options.saveFolder) + platform::ExtractFileName(fileName));
    }
    if (options.xml) {
      try {
        line += CheckXML(pass, movie.Bytes(), options, fileName);
      } catch (const std::exception& e) {
        line += ",\"xmlError\":" + Quote(e.what());
      }
    }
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
  TOptions options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--xml") {
      options.xml = true;
    } else if (arg == "--xml-inline") {
      options.xmlInline = true;
    } else if (arg == "--compress") {
      options.compress = true;
    } else if (arg.starts_with("--save-folder=")) {
      options.saveFolder = std::string(arg.substr(14));
    } else if (arg.starts_with("--tag-seeds=")) {
      options.tagSeeds = std::string(arg.substr(12));
    } else if (arg.starts_with("--xml-folder=")) {
      options.xml = true;
      options.xmlFolder = std::string(arg.substr(13));
    } else {
      files.emplace_back(arg);
    }
  }
  for (const std::string& file : files) std::printf("%s\n", CheckFile(file, options).c_str());
  return 0;
}
