// Every tag of the sample movies assigned to itself stays as it is: the base's Assign copies
// nothing from the object itself, whatever the class's own copy would do with its lists (append
// to them, replace them, refuse while holding actions). Nothing is read after it was freed (the
// sanitizers would say).
#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// The bytes the tag writes in hexadecimal, or the message of what writing it raises: twice the
// records may no longer fit a field (a count, an offset), and a clean error is a result too.
std::string Outcome(swf::TSWFObject& tag) {
  try {
    std::string text;
    for (const std::uint8_t byte : swftest::TagBytes(tag)) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02X ", byte);
      text += pair;
    }
    return text;
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  }
}

// The message of what the call raises, or an empty text.
std::string Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return std::string(error.what()).empty() ? "raised" : error.what();
  }
  return {};
}

TEST(SelfAssign, EveryTagOfTheSampleMoviesAssignedToItselfStaysAsItIs) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  std::set<std::uint16_t> codes;
  testsupport::ForEachMovieIn(corpus + "/swf-format-tests", true, [&codes](swf::TSWFStreamReader& reader) {
    for (const auto& entry : reader.TagList) {
      swf::TSWFObject* tag = entry->TagObject();
      if (tag == nullptr) continue;
      SCOPED_TRACE("tag " + std::to_string(entry->TagCode) + " at offset " + std::to_string(entry->Offset));
      codes.insert(entry->TagCode);
      const std::string before = Outcome(*tag);

      // A fresh copy (raw tags under their TagID 240, so they stay raw) assigned the tag writes
      // its bytes; the tag assigned to itself still does, and nothing is raised.
      std::unique_ptr<swf::TSWFObject> copy = swf::CreateTagObject(tag->TagID);
      copy->Assign(*tag);
      EXPECT_EQ(Outcome(*copy), before) << "a fresh copy";
      EXPECT_EQ(Raised([&] { tag->Assign(*tag); }), "");
      EXPECT_EQ(Outcome(*tag), before) << "assigned to itself";
    }
  });
  EXPECT_GT(codes.size(), 40u);
}

}  // namespace
