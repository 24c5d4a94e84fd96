// Mutated bodies of the tags of every class (the sample movies' tags, and the round-trip harness
// rows of a class the samples do not hold). Whatever a class reads from a changed body it must
// give back byte for byte, written alone, after Assign and through its XML text (a body it cannot
// give back stays raw), but for the codes ByteForByteExemptions names with their reasons. Of every
// class, what it reads it can write, and that reads back the same; and what its file form gives
// back byte for byte, its XML form gives back too. The mutations are seeded, so a failure repeats.
#include "support/MovieFixtures.h"
#include "TagCodesWithClasses.h"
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

// The codes with a class.
std::set<std::uint16_t> CodesWithClasses() {
  std::set<std::uint16_t> codes;
  for (const swftest::TTagFamilyCodes& family : swftest::TagCodesWithClasses)
    for (const swftest::TTagCodeWithClass& entry : family.Codes) codes.insert(entry.Code);
  return codes;
}

// The codes with a class whose mutated bodies the byte-for-byte test does not check, each with
// the reason. The test takes every code of the list of codes with classes (TagCodesWithClasses.h)
// but these, so a class added there is mutated unless a row here says why not.
struct TExemptCode {
  std::uint16_t Code;
  std::string_view Reason;
};
const std::vector<TExemptCode> ByteForByteExemptions = {
    {18, "SoundStreamHead: the writer gives the MP3 form its LatencySeek always, so an MP3 head read without "
         "one (a 4-byte body, which mutations make of any MP3 head) is written two bytes longer"},
    {45, "SoundStreamHead2: the writer gives the MP3 form its LatencySeek always, so an MP3 head read without "
         "one (a 4-byte body, which mutations make of any MP3 head) is written two bytes longer"},
};

// The codes whose mutated bodies must come back byte for byte: every code with a class but the
// exempt ones.
std::set<std::uint16_t> ByteForByteCodes() {
  std::set<std::uint16_t> codes = CodesWithClasses();
  for (const TExemptCode& exempt : ByteForByteExemptions) codes.erase(exempt.Code);
  return codes;
}

constexpr int Rounds = 40;

std::string HexText(const Bytes& bytes) {
  std::ostringstream text;
  for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) text << (i ? " " : "") << std::hex << int(bytes[i]);
  if (bytes.size() > 64) text << " ...";
  return text.str();
}

// The bodies of the tags of those codes in the sample movies, as their classes write them; for a
// code the samples do not hold, the bodies of its round-trip harness rows, which every class has.
std::vector<std::pair<std::uint16_t, Bytes>> SampleBodies(const std::string& folder,
                                                          const std::set<std::uint16_t>& codes) {
  std::vector<std::pair<std::uint16_t, Bytes>> bodies;
  std::set<std::uint16_t> sampled;
  testsupport::ForEachMovieIn(folder, false, [&](swf::TSWFStreamReader& reader) {
    for (const auto& entry : reader.TagList) {
      if (entry->TagObject() == nullptr || codes.count(entry->TagCode) == 0) continue;
      Bytes body = BodyBytes(*entry->TagObject());
      if (body.size() > 4096) continue;
      sampled.insert(entry->TagCode);
      bodies.emplace_back(entry->TagCode, std::move(body));
    }
  });
  for (const std::uint16_t code : codes) {
    if (sampled.count(code) != 0) continue;
    const auto [first, last] = swftest::HarnessBodiesByCode().equal_range(code);
    for (auto row = first; row != last; ++row) bodies.emplace_back(code, row->second);
  }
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

// Every code the byte-for-byte test leaves out is a code with a class, named once, with its
// reason; every other code with a class has bodies to mutate, from the samples or its harness rows.
TEST(MutatedBodies, EveryCodeWithAClassIsMutatedOrExemptWithItsReason) {
  const std::set<std::uint16_t> withClasses = CodesWithClasses();
  std::set<std::uint16_t> exempt;
  for (const TExemptCode& row : ByteForByteExemptions) {
    EXPECT_TRUE(withClasses.count(row.Code) != 0) << "exempt code " << row.Code << " has no class";
    EXPECT_TRUE(exempt.insert(row.Code).second) << "exempt code " << row.Code << " stands twice";
    EXPECT_FALSE(row.Reason.empty()) << "exempt code " << row.Code << " gives no reason";
  }
  for (const std::uint16_t code : ByteForByteCodes())
    EXPECT_NE(swftest::HarnessBodiesByCode().count(code), 0u) << "code " << code << " has no body to mutate";
}

TEST(MutatedBodies, WhatAClassReadsComesBackByteForByte) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  // External files of the XML form, should a class write any, go to a folder of the test.
  testsupport::TempDir folder;
  CheckMutatedBodies(SampleBodies(corpus + "/swf-format-tests", ByteForByteCodes()), 20261216,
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
  CheckMutatedBodies(SampleBodies(corpus + "/swf-format-tests", CodesWithClasses()), 20261217,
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
  CheckMutatedBodies(SampleBodies(corpus + "/swf-format-tests", CodesWithClasses()), 20261218, [&folder](swf::TSWFObject& tag, const Bytes& tagBytes) -> std::string {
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
