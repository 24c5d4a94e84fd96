// The whole object model on whole movies, beside a bare inflate of the same body in the same run.
// For each movie it measures:
//   read     TSWFStreamReader over the movie's bytes and ReadTags with objects, actions and AS3
//            byte code parsed (header, inflate, every tag into its object)
//   write    RebuildBody from the objects and SaveToStream with the movie's own compression
//   plain    RebuildBody and SaveToStream uncompressed
//   xml out  the movie's XML form written and saved as text
//   xml in   that text parsed and read back with LoadFromXML
// (what a run made is dropped outside the time measured)
// and beside them, on the same bytes, one whole-buffer inflate (libdeflate) of the movie's zlib
// stream for compressed movies and one deflate (libdeflate, level 6) of the body. It prints the
// median time of each in milliseconds, the speed of each in MB/s of uncompressed body, and the
// ratios read / inflate, write / deflate and plain / inflate. It also checks that the movie
// written from its objects and the movie read back from XML are the movie as read.
//
//   bench_model [--min-time=SECONDS] [--only=OPERATION] [--movie=TEXT] [movie or folder ...]
// Without names it takes the sample movies of the shared corpus when they are there. Two movies
// built here always come last: a large one of the sample movies' tags repeated and one of 3.3 MB
// whose payloads do not compress. --movie=TEXT measures only the movies whose name holds TEXT;
// --only=OPERATION (read, write, plain, xmlout, xmlin) runs only that operation, once, and what it
// needs, so that an instruction counter or the peak memory of the process sees it alone; each
// operation is a function of its own (Run<Operation>) for a counter told to count only inside it.
// --xml-text=FILE keeps the XML text that --only=xmlin reads in the file.
#include "BenchMovies.h"

#include "support/MovieSupport.h"
#include "support/MovieXMLWriter.h"

#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"
#include "platform/XMLNode.h"

#include <libdeflate.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

// The movie as SaveToStream writes it (a copy, for the checks outside the times measured).
using testsupport::SavedMovie;

std::string only;
std::string movieFilter;
std::string xmlTextFile;

bool Runs(const char* operation) { return only.empty() || only == operation; }

// The median time of the operation; one run and no time under --only.
double Timed(const std::function<void()>& op, const std::function<void()>& untimed = {}) {
  if (only.empty()) return Median(op, untimed);
  if (untimed) untimed();
  op();
  return 0;
}

// A rebuild and a save into a new memory stream, as the write measurements take them.
[[gnu::noinline]] void RunWrite(swf::TSWFStreamReader& reader) {
  reader.RebuildBody();
  platform::TMemoryStream out;
  reader.SaveToStream(out);
}

[[gnu::noinline]] void RunPlain(swf::TSWFStreamReader& reader) { RunWrite(reader); }

[[gnu::noinline]] void RunRead(platform::TMemoryStream& source, std::unique_ptr<swf::TSWFStreamReader>& made) {
  source.SetPosition(0);
  made = std::make_unique<swf::TSWFStreamReader>(source);
  made->ReadTags(true, true);
}

// The XML form written as it is made, into a text whose memory the runs share.
[[gnu::noinline]] void RunXmlOut(swf::TSWFStreamReader& reader, std::string& text) {
  text.clear();
  platform::TXMLDocument doc;
  doc.StreamTo(text);
  swftest::WriteMovieXML(reader, doc);
  doc.EndStream();
}

[[gnu::noinline]] void RunXmlIn(const std::string& text, std::unique_ptr<platform::TXMLDocument>& doc,
                                std::unique_ptr<swf::TSWFStreamReader>& made) {
  doc = std::make_unique<platform::TXMLDocument>();
  doc->LoadFromXML(text);
  made = std::make_unique<swf::TSWFStreamReader>();
  if (!made->LoadFromXML(*doc, true)) throw std::runtime_error("LoadFromXML dropped an element");
}

double MBps(std::size_t bytes, double microseconds) {
  return microseconds > 0 ? static_cast<double>(bytes) / microseconds : 0;
}

void Measure(const TMovie& movie, libdeflate_compressor* compressor, libdeflate_decompressor* decompressor) {
  const Bytes& bytes = movie.bytes;
  const bool compressed = bytes[0] == 'C';
  const Bytes rest = Rest(bytes);
  platform::TMemoryStream source;
  source.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));

  double inflate = 0;
  if (compressed && only.empty()) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[rest.size()]);
    inflate = Median([&] {
      std::size_t got = 0;
      if (libdeflate_zlib_decompress(decompressor, bytes.data() + 8, bytes.size() - 8, out.get(), rest.size(),
                                     &got) != LIBDEFLATE_SUCCESS)
        throw std::runtime_error("libdeflate cannot inflate the movie");
    });
  }
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rest.size());
  std::unique_ptr<std::uint8_t[]> packed(new std::uint8_t[bound]);
  const double deflate =
      only.empty() ? Median([&] { libdeflate_zlib_compress(compressor, rest.data(), rest.size(), packed.get(), bound); })
                   : 0;

  // What a run made is dropped before the next one, outside the time measured.
  std::unique_ptr<swf::TSWFStreamReader> made;
  std::size_t tags = 0;
  double read = 0;
  if (Runs("read")) {
    read = Timed([&] { RunRead(source, made); }, [&] { made.reset(); });
    tags = made->TagList.size();
  }
  made.reset();

  source.SetPosition(0);
  swf::TSWFStreamReader reader(source);
  reader.ReadTags(true, true);
  tags = reader.TagList.size();
  double write = 0, plain = 0;
  if (Runs("write")) {
    write = Timed([&] { RunWrite(reader); });
    if (Rest(SavedMovie(reader)) != rest) throw std::runtime_error("the movie written from its objects differs");
  }
  reader.SetCompressed(false);
  if (Runs("plain")) plain = Timed([&] { RunPlain(reader); });
  reader.SetCompressed(compressed);

  // Every payload inside the document, none in external files.
  reader.Settings.ExternalKinds = {};
  std::string text;
  double xmlOut = 0, xmlIn = 0;
  if (Runs("xmlout")) {
    xmlOut = Timed([&] { RunXmlOut(reader, text); });
  } else if (Runs("xmlin")) {
    // --xml-text=FILE: the text read from the file (written there when it is not), so that the
    // peak memory of a run is the reading's alone.
    const Bytes kept = xmlTextFile.empty() ? Bytes() : ReadFile(xmlTextFile);
    if (!kept.empty()) {
      text.assign(kept.begin(), kept.end());
    } else {
      RunXmlOut(reader, text);
      if (!xmlTextFile.empty()) std::ofstream(xmlTextFile, std::ios::binary) << text;
    }
  }
  std::unique_ptr<platform::TXMLDocument> doc;
  bool xmlSame = true;
  if (Runs("xmlin")) {
    xmlIn = Timed([&] { RunXmlIn(text, doc, made); },
                  [&] {
                    made.reset();
                    doc.reset();
                  });
    made->RebuildBody();
    xmlSame = Rest(SavedMovie(*made)) == rest;
  }
  made.reset();
  doc.reset();

  const std::size_t body = rest.size();
  std::printf("%-30.30s %3s %9zu %6zu | %8.2f %7.1f | %8.2f %7.1f %5.2f | %8.2f %7.1f %5.2f | %8.2f %7.1f %5.2f |"
              " %8.2f %6.1f | %8.2f %6.1f | %9zu %s\n",
              movie.name.c_str(), compressed ? "CWS" : "FWS", body, tags, inflate / 1000, MBps(body, inflate),
              read / 1000, MBps(body, read), compressed ? read / inflate : 0.0, write / 1000, MBps(body, write),
              write / deflate, plain / 1000, MBps(body, plain), compressed ? plain / inflate : 0.0, xmlOut / 1000,
              MBps(body, xmlOut), xmlIn / 1000, MBps(body, xmlIn), text.size(), xmlSame ? "same" : "XML DIFFERS");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--only=", 0) == 0) only = arg.substr(7);
    else if (arg.rfind("--movie=", 0) == 0) movieFilter = arg.substr(8);
    else if (arg.rfind("--xml-text=", 0) == 0) xmlTextFile = arg.substr(11);
    else rest.push_back(argv[i]);
  }
  std::vector<TMovie> movies = GatherMovies(ReadOptions(static_cast<int>(rest.size()), rest.data()));
  if (!movieFilter.empty())
    std::erase_if(movies, [](const TMovie& movie) { return movie.name.find(movieFilter) == std::string::npos; });
  const TLibdeflate libdeflate;
  std::printf("median times in ms, speeds in MB/s of uncompressed body; x = read/inflate, write/deflate, "
              "plain/inflate\n");
  std::printf("%-30s %3s %9s %6s | %8s %7s | %8s %7s %5s | %8s %7s %5s | %8s %7s %5s | %8s %6s | %8s %6s | %9s\n",
              "movie", "", "body", "tags", "inflate", "MB/s", "read", "MB/s", "x", "write", "MB/s", "x", "plain",
              "MB/s", "x", "xml out", "MB/s", "xml in", "MB/s", "xml bytes");
  for (const TMovie& movie : movies) {
    try {
      Measure(movie, libdeflate.compressor.get(), libdeflate.decompressor.get());
    } catch (const std::exception& e) {
      std::printf("%-30.30s error: %s\n", movie.name.c_str(), e.what());
    }
  }
  return 0;
}
