// The sample movies against the bitmap, button, sound, video and placement classes: every such
// tag, at the top level and inside sprites, with actions parsed and kept as bytes, reads as its
// class (none falls back to a raw tag), and every movie that holds one is rebuilt identical.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "support/MovieSupport.h"

#include "swf/SWFStreamReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using testsupport::Bytes;

// The codes of the families, by family.
const std::map<std::uint16_t, std::string> FamilyOf = {
    {6, "bitmap"},     {8, "bitmap"},     {20, "bitmap"},    {21, "bitmap"},    {35, "bitmap"},
    {36, "bitmap"},    {7, "button"},     {17, "button"},    {23, "button"},    {34, "button"},
    {14, "sound"},     {15, "sound"},     {18, "sound"},     {19, "sound"},     {45, "sound"},
    {89, "sound"},     {60, "video"},     {61, "video"},     {4, "placement"},  {5, "placement"},
    {26, "placement"}, {28, "placement"}, {70, "placement"},
};

// Checks the entries of the families among `entries` (and their sprites' sub-tags) and counts
// them by family.
void CheckEntries(const std::vector<std::unique_ptr<swf::TSWFTagInfo>>& entries, std::map<std::string, int>& found) {
  for (const auto& entry : entries) {
    CheckEntries(entry->SubTags, found);
    const auto family = FamilyOf.find(entry->TagCode);
    if (family == FamilyOf.end()) continue;
    const swf::TSWFObject* tag = entry->TagObject();
    ASSERT_NE(tag, nullptr) << "code " << entry->TagCode;
    const auto* raw = dynamic_cast<const swf::TSWFByteCodeTag*>(tag);
    EXPECT_EQ(raw, nullptr) << "code " << entry->TagCode << " kept raw";
    ++found[family->second];
  }
}

TEST(DisplayTags, SampleMoviesReadEveryTagAsItsClassAndAreRebuiltIdentical) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(dir);
  std::map<std::string, int> found;
  for (const bool parseActions : {true, false}) {
    SCOPED_TRACE(parseActions ? "actions parsed" : "actions as bytes");
    testsupport::ForEachMovieIn(dir + "/swf-format-tests", parseActions, [&found](swf::TSWFStreamReader& reader) {
      std::map<std::string, int> here;
      CheckEntries(reader.TagList, here);
      if (here.empty()) return;
      for (const auto& [family, count] : here) found[family] += count;
      EXPECT_TRUE(testsupport::RebuildsTheSameBody(reader));
    });
  }
  // The samples hold tags of every family.
  for (const char* family : {"bitmap", "button", "sound", "video", "placement"})
    EXPECT_GT(found[family], 0) << family;
}

}  // namespace
