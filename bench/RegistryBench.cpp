// One registry access outside a batch on hives of 5,000 to 100,000 keys. Each access reads and
// parses the whole hive file, so its time is the parse time: it should grow in step with the
// number of keys (a constant keys-per-second rate across the sizes).
//
// The hive is laid out as a program's settings tree usually is: keys under a few hundred groups
// of a vendor key, each with a string and an integer value, spelled in mixed case; the key looked
// up is the last one, in another letter case.
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int KeysPerGroup = 100;

std::string KeyPath(int index) {
  char path[96];
  std::snprintf(path, sizeof path, "Software\\Vendor\\Group%04d\\Item%06d", index / KeysPerGroup, index);
  return path;
}

// A hive file of `keys` key lines (the groups' and the vendor's own keys come on top).
std::string HiveText(int keys) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (int i = 0; i < keys; ++i) {
    text += "[HKEY_CURRENT_USER\\" + KeyPath(i) + "]\r\n";
    text += "\"Path\"=\"/home/user/files/item" + std::to_string(i) + ".swf\"\r\n";
    text += "\"Count\"=dword:" + std::to_string(10000000 + i) + "\r\n\r\n";
  }
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void BM_KeyExistsOnHive(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  char pattern[] = "/tmp/quillon-registry-bench-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (dir == nullptr) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  ::setenv("QUILLON_REGISTRY_DIR", dir, 1);
  const std::string text = HiveText(keys);
  {
    std::ofstream file(platform::HiveFileName(platform::TRootKey::HKEY_CURRENT_USER), std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const std::string last = Lower(KeyPath(keys - 1));
  platform::TRegistry reg;
  for (auto _ : state) {
    bool exists = reg.KeyExists(last);
    if (!exists) state.SkipWithError("the last key was not found");
    benchmark::DoNotOptimize(exists);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * keys);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["keys"] = keys;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KeyExistsOnHive)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
