// Every public header in one source: the model's families, the shared units and the platform
// layer must compile together, as they do in a program that uses several of them at once.
#include "PublicHeaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace swf;

// The list the build generated is the headers in the folders: a header added without the build
// noticing would otherwise go unchecked.
TEST(PublicHeaders, TheListHoldsEveryHeaderOfTheFolders) {
  const std::filesystem::path top(QUILLON_SOURCE_DIR);
  std::vector<std::string> found;
  for (const char* folder : {"swf", "common", "platform"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top / folder))
      if (entry.is_regular_file() && entry.path().extension() == ".h")
        found.push_back(entry.path().lexically_relative(top).generic_string());
  std::sort(found.begin(), found.end());
  const std::vector<std::string> listed(quillon_test::PublicHeaders.begin(), quillon_test::PublicHeaders.end());
  EXPECT_EQ(found, listed);
}

// Actions and AS3 in one source: a pushed double has the push-value type 6, and the pool's double
// table is bit 2 of the tables kept with the count 1.
TEST(PublicHeaders, PushValueTypesAndPoolTablesHaveTheirOwnNames) {
  const std::uint8_t pushData[] = {6, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0};  // 1.5
  TBitsEngine actionData(pushData);
  TSWFActionPush push;
  push.ReadData(actionData);
  ASSERT_EQ(push.ValueCount(), 1u);
  EXPECT_EQ(push.Values[0].ValueType, ptDouble);
  EXPECT_EQ(std::get<double>(push.GetValue(0)), 1.5);
  EXPECT_EQ(PushTypeNames()[ptDouble], "double");

  // The version byte, then the seven tables with the double table's count 1.
  const std::uint8_t poolData[] = {0, 0, 0, 1, 0, 0, 0, 0};
  TBitsEngine poolBytes(poolData);
  TSWFAS3ConstantPool pool;
  TEncodedU32Context u32;
  pool.ReadFromStream(poolBytes, u32);
  EXPECT_EQ(pool.EmptyCountOne, 1u << cptDouble);
}

}  // namespace
