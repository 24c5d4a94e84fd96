// Mutated bodies of the sample movies' tags. Of the control, action and byte-code tags, whatever a
// class reads from a changed body it must give back byte for byte, written alone, after Assign and
// through its XML text; a body it cannot give back stays raw. Of every tag, what a class reads it
// can write, and that reads back the same; and what its file form gives back byte for byte, its
// XML form gives back too. The mutations are seeded, so a failure repeats.
#include "support/MovieFixtures.h"
#include "TagFixtures.h"
#include "TagHarness.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using swftest::BodyBytes;
using swftest::TagBytes;
using testsupport::Bytes;
using testsupport::Concat;

// The codes whose bodies are mutated: End, ShowFrame, SetBackgroundColor, DoAction, Protect,
// ProductInfo, FrameLabel, ExportAssets, ImportAssets, EnableDebugger, DoInitAction,
// EnableDebugger2, ScriptLimits, SetTabIndex, FileAttributes, ImportAssets2, SymbolClass,
// Metadata, DefineScalingGrid, DoABC, DefineSceneAndFrameLabelData; the placement, bitmap,
// button, sound and video tags (not the stream heads, whose MP3 form always gets its latency
// seek written).
const std::set<std::uint16_t> MutatedCodes = {0,  1,  9,  12, 24, 41, 43, 56, 57, 58, 59, 64, 65, 66, 69, 71,
                                              76, 77, 78, 82, 86, 4,  5,  26, 28, 70, 6,  8,  20, 21, 35, 36,
                                              7,  17, 23, 34, 14, 15, 19, 89, 60, 61};

constexpr int Rounds = 40;

std::string HexText(const Bytes& bytes) {
  std::ostringstream text;
  for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) text << (i ? " " : "") << std::hex << int(bytes[i]);
  if (bytes.size() > 64) text << " ...";
  return text.str();
}

// The bodies of the tags of those codes (every code but a sprite's when allCodes) in the sample
// movies, as their classes write them.
std::vector<std::pair<std::uint16_t, Bytes>> SampleBodies(const std::string& folder, bool allCodes = false) {
  std::vector<std::pair<std::uint16_t, Bytes>> bodies;
  testsupport::ForEachMovieIn(folder, false, [&](swf::TSWFStreamReader& reader) {
    for (const auto& entry : reader.TagList) {
      if (entry->TagObject() == nullptr || entry->TagCode == swf::tagDefineSprite) continue;
      if (!allCodes && MutatedCodes.count(entry->TagCode) == 0) continue;
      Bytes body = BodyBytes(*entry->TagObject());
      if (body.size() <= 4096) bodies.emplace_back(entry->TagCode, std::move(body));
    }
  });
  return bodies;
}

// One to three changes: a bit flipped, a byte set to a telling or random value, inserted or
// removed, the body cut.
void Mutate(Bytes& body, std::minstd_rand& random) {
  static constexpr std::array<std::uint8_t, 11> Telling = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0x02,
                                                           0x10, 0x20, 0x30, 0x0F, 0x81};
  const auto next = [&random](std::size_t n) { return static_cast<std::size_t>(random()) % n; };
  for (std::size_t changes = 1 + next(3); changes > 0; --changes) {
    const std::size_t at = body.empty() ? 0 : next(body.size());
    const auto where = body.begin() + static_cast<std::ptrdiff_t>(at);
    switch (next(6)) {
      case 0: if (!body.empty()) *where ^= static_cast<std::uint8_t>(1u << next(8)); break;
      case 1: if (!body.empty()) *where = Telling[next(Telling.size())]; break;
      case 2: body.insert(where, Telling[next(Telling.size())]); break;
      case 3: if (!body.empty()) body.erase(where); break;
      case 4: if (!body.empty()) *where = static_cast<std::uint8_t>(next(256)); break;
      default: if (body.size() > 1) body.resize(at); break;
    }
  }
}

// The tag as the only one of a version-10 movie, read with objects, actions and byte code.
std::unique_ptr<swf::TSWFStreamReader> ReadAlone(const Bytes& tagBytes) {
  return testsupport::ReadMovie(swftest::MovieOfTags(tagBytes, 10));
}

// Rounds of seeded mutations of every body: each one its class reads (it is not kept raw) goes to
// check, which returns what is wrong with it or nothing (an exception counts as a fault). Stops
// after ten faults; more than a thousand bodies must have been read.
void CheckMutatedBodies(const std::vector<std::pair<std::uint16_t, Bytes>>& bodies, unsigned seed,
                        const std::function<std::string(swf::TSWFObject&, const Bytes&)>& check) {
  ASSERT_FALSE(bodies.empty());
  std::minstd_rand random(seed);
  int read = 0;
  int faults = 0;
  for (int round = 0; round < Rounds && faults < 10; ++round) {
    for (const auto& [code, original] : bodies) {
      Bytes body = original;
      Mutate(body, random);
      const Bytes tagBytes = swftest::TagWithRuleHeader(code, body);
      const auto reader = ReadAlone(tagBytes);
      swf::TSWFObject* tag = reader->TagList.at(0)->TagObject();
      if (tag == nullptr || dynamic_cast<swf::TSWFByteCodeTag*>(tag) != nullptr) continue;
      ++read;
      std::string fault;
      try {
        fault = check(*tag, tagBytes);
      } catch (const std::exception& error) {
        fault = std::string("raised: ") + error.what();
      }
      if (!fault.empty()) {
        ++faults;
        ADD_FAILURE() << "tag " << code << " " << fault << ": " << HexText(tagBytes);
      }
    }
  }
  EXPECT_GT(read, 1000);
}

TEST(MutatedBodies, WhatAClassReadsComesBackByteForByte) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  // External files of the XML form, should a class write any, go to a folder of the test.
  testsupport::TempDir folder;
  CheckMutatedBodies(SampleBodies(corpus + "/swf-format-tests"), 20261216,
                     [&folder](swf::TSWFObject& tag, const Bytes& tagBytes) -> std::string {
                       if (TagBytes(tag) != tagBytes) return "written alone";
                       std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag.TagID);
                       copy->Assign(tag);
                       if (TagBytes(*copy) != tagBytes) return "after Assign";
                       swf::TXMLReadWriteSettings settings;
                       settings.SetXMLFileName(folder.File("movie.xml"));
                       settings.StartWrite();
                       if (TagBytes(*swftest::TagThroughXML(tag, settings, 10)) != tagBytes) return "through XML";
                       return {};
                     });
}

// Every class of the sample movies' tags, mutated bodies: what a class reads it can write (a movie
// that opens can be saved), and what it writes reads back as the same tag. Its own widths and
// paddings may differ from a malformed body's, so the bytes need not be the body's.
TEST(MutatedBodies, WhatAnyClassReadsCanBeSavedAndReadsBackTheSame) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  CheckMutatedBodies(SampleBodies(corpus + "/swf-format-tests", true), 20261217,
                     [](swf::TSWFObject& tag, const Bytes&) -> std::string {
                       const Bytes once = TagBytes(tag);
                       const auto again = ReadAlone(once);
                       if (TagBytes(*again->TagList.at(0)->TagObject()) != once) return "not stable";
                       return {};
                     });
}

// Every class of the sample movies' tags, mutated bodies: a body the file form gives back byte for
// byte comes back through the XML form too. Whatever encoding choice the file form keeps (a wider
// count, padding bits, a count form) the XML form must carry, even where the value it belongs to
// is at its default and its element would otherwise be left out.
TEST(MutatedBodies, WhatTheFileFormGivesBackTheXMLFormGivesBackToo) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  testsupport::TempDir folder;
  CheckMutatedBodies(SampleBodies(corpus + "/swf-format-tests", true), 20261218, [&folder](swf::TSWFObject& tag, const Bytes& tagBytes) -> std::string {
    if (TagBytes(tag) != tagBytes) return {};
    swf::TXMLReadWriteSettings settings;
    settings.SetXMLFileName(folder.File("movie.xml"));
    settings.StartWrite();
    std::string xml;
    if (TagBytes(*swftest::TagThroughXML(tag, settings, 10, &xml)) != tagBytes) return "through XML: " + xml;
    return {};
  });
}

}  // namespace
