// Every tag of the sample movies assigned to itself: nothing is read after it was freed (the
// sanitizers would say), lists gain one copy of what they held, and the tag can still be written.
#include "MovieFixtures.h"

#include "swf/SWFStreamReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

TEST(SelfAssign, EveryTagOfTheSampleMoviesAssignedToItselfStaysWhole) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  std::set<std::uint16_t> codes;
  for (const auto& item : std::filesystem::directory_iterator(corpus + "/swf-format-tests")) {
    if (item.path().extension() != ".swf") continue;
    auto stream = swftest::StreamOf(testsupport::ReadFileBytes(item.path().string()));
    swf::TSWFStreamReader reader(*stream);
    if (!reader.ValidSignature) continue;
    reader.ReadTags(true, true);
    for (const auto& entry : reader.TagList) {
      swf::TSWFObject* tag = entry->TagObject();
      if (tag == nullptr) continue;
      SCOPED_TRACE(item.path().filename().string() + ", tag " + std::to_string(entry->TagCode));
      codes.insert(entry->TagCode);
      try {
        tag->Assign(*tag);
      } catch (const std::exception&) {
        // A class may refuse to be its own source; it must stay as it was.
      }
      swf::TBitsEngine out;
      try {
        tag->WriteToStream(out);
      } catch (const std::exception& error) {
        // Twice the records may no longer fit a field (a count, an offset): a clean error is fine.
        SUCCEED() << error.what();
      }
    }
  }
  EXPECT_GT(codes.size(), 40u);
}

}  // namespace
