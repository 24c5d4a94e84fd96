#include "swf/SmallObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace swf;

namespace {

// A small object of N bytes that fills itself with a pattern of its own.
template <std::size_t N>
struct TSized : TSmallObject {
  explicit TSized(std::uint8_t seed) { std::memset(bytes, seed, N); }
  bool Intact(std::uint8_t seed) const {
    return std::all_of(bytes, bytes + N, [seed](std::uint8_t b) { return b == seed; });
  }
  std::uint8_t bytes[N];
};

struct TBase : TSmallObject {
  virtual ~TBase() = default;
  virtual bool Intact() const = 0;
};

template <std::size_t N>
struct TDerived final : TBase {
  explicit TDerived(std::uint8_t value) : seed(value) { std::memset(bytes, value, N); }
  bool Intact() const override {
    return std::all_of(bytes, bytes + N, [this](std::uint8_t b) { return b == seed; });
  }
  std::uint8_t seed;
  std::uint8_t bytes[N];
};

std::unique_ptr<TBase> MakeOfKind(int kind, std::uint8_t seed) {
  switch (kind) {
    case 0: return std::make_unique<TDerived<1>>(seed);
    case 1: return std::make_unique<TDerived<40>>(seed);
    case 2: return std::make_unique<TDerived<200>>(seed);
    case 3: return std::make_unique<TDerived<MaxSmallObjectSize - 24>>(seed);
    default: return std::make_unique<TDerived<MaxSmallObjectSize * 3>>(seed);  // global operator new
  }
}

}  // namespace

// Objects of every size, deleted through their base in random order while others are made,
// never share a byte; classes of the upper limit and beyond it are handled alike.
TEST(SmallObjects, ObjectsNeverOverlapWhateverTheOrderOfDeletion) {
  std::mt19937 random(3);
  std::vector<std::unique_ptr<TBase>> live;
  for (int round = 0; round < 40000; ++round) {
    if (!live.empty() && random() % 3 == 0) {
      const std::size_t at = random() % live.size();
      ASSERT_TRUE(live[at]->Intact()) << "round " << round;
      live[at] = std::move(live.back());
      live.pop_back();
    } else {
      live.push_back(MakeOfKind(static_cast<int>(random() % 5), static_cast<std::uint8_t>(round)));
    }
  }
  for (const auto& object : live) EXPECT_TRUE(object->Intact());
  // Aligned as the global operator new aligns.
  for (const auto& object : live)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object.get()) % alignof(std::max_align_t), 0u);
}

// When every object of a block is gone, the block is filled again from its start: the objects of
// a movie read after another lie where the first one's did, side by side in the order made.
TEST(SmallObjects, EmptiedBlocksAreFilledAgainFromTheirStart) {
  if (!detail::SmallObjectsPooled()) GTEST_SKIP() << "objects come from the global operator new here";
  constexpr int count = 4000;  // about three blocks
  std::vector<std::unique_ptr<TSized<48>>> objects;
  for (int i = 0; i < count; ++i) objects.push_back(std::make_unique<TSized<48>>(1));
  std::vector<const void*> before;
  for (const auto& object : objects) before.push_back(object.get());
  std::sort(before.begin(), before.end());
  objects.clear();
  for (int i = 0; i < count; ++i) objects.push_back(std::make_unique<TSized<48>>(2));
  int reused = 0;
  int apart = 0;
  for (int i = 0; i < count; ++i) {
    reused += std::binary_search(before.begin(), before.end(), static_cast<const void*>(objects[i].get()));
    if (i > 0 && reinterpret_cast<const char*>(objects[i].get()) != reinterpret_cast<const char*>(objects[i - 1].get()) + 48)
      ++apart;
  }
  // All but those of the block that held objects of others before this test (1,365 fit a block).
  EXPECT_GE(reused, count - 1365);
  EXPECT_LE(apart, 4);
  for (const auto& object : objects) EXPECT_TRUE(object->Intact(2));
}
