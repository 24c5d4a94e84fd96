// Action lists (Google Benchmark):
//   reading a stream of about 16 MB of actions of every kind into objects (branch markers placed)
//   and writing it back, in bytes per second;
//   reading an XML list of 5,000 branches, each with its own label, and resolving the labels.
#include "swf/XMLSettings.h"
#include "swf/actions/ActionBase.h"
#include "swf/actions/ActionListXML.h"

#include "platform/XMLNode.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t StreamSize = 16u << 20;

void Record(Bytes& out, std::uint8_t code, const Bytes& data) {
  out.push_back(code);
  out.push_back(static_cast<std::uint8_t>(data.size()));
  out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
  out.insert(out.end(), data.begin(), data.end());
}

// Pushes, a constant pool, plain actions, jumps over a few actions and functions with bodies.
const Bytes& ActionStream() {
  static const Bytes stream = [] {
    std::mt19937 random(7);
    Bytes out;
    Record(out, 0x88, {3, 0, 'a', 0, 'b', 'c', 0, 'd', 'e', 'f', 0});
    while (out.size() < StreamSize) {
      switch (random() % 6) {
        case 0:
          Record(out, 0x96, {0, 'x', 'y', 0, 7, 1, 2, 3, 4, 8, 2});
          break;
        case 1:
          Record(out, 0x96, {6, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0});
          break;
        case 2:
          out.push_back(static_cast<std::uint8_t>(0x0A + random() % 8));
          break;
        case 3:
          // A jump over the two actions that follow it.
          Record(out, 0x99, {2, 0});
          out.push_back(0x07);
          out.push_back(0x06);
          break;
        case 4:
          Record(out, 0x9B, {'f', 0, 1, 0, 'p', 0, 2, 0});
          out.push_back(0x17);
          out.push_back(0x3E);
          break;
        default:
          Record(out, 0x8E, {'g', 0, 0, 0, 2, 0x2A, 0, 1, 0});
          out.push_back(0x3E);
          break;
      }
    }
    out.push_back(0);
    return out;
  }();
  return stream;
}

void BM_ReadActions(benchmark::State& state) {
  const Bytes& stream = ActionStream();
  for (auto _ : state) {
    swf::TSWFActionList list;
    swf::TBitsEngine be(stream);
    swf::ReadActionList(be, list, static_cast<std::int64_t>(stream.size()));
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReadActions)->Unit(benchmark::kMillisecond);

void BM_WriteActions(benchmark::State& state) {
  const Bytes& stream = ActionStream();
  swf::TSWFActionList list;
  swf::TBitsEngine be(stream);
  swf::ReadActionList(be, list, static_cast<std::int64_t>(stream.size()));
  for (auto _ : state) {
    swf::TBitsEngine out;
    swf::WriteActionList(out, list);
    benchmark::DoNotOptimize(out.Written().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_WriteActions)->Unit(benchmark::kMillisecond);

// 5,000 forward jumps, each over one Stop to its own label, read from the XML form.
void BM_ResolveLabels(benchmark::State& state) {
  std::string xml = "<DoAction>";
  for (int i = 0; i < 5000; ++i) {
    const std::string label = "label " + std::to_string(i);
    xml += "<Jump Label=\"" + label + "\"/><Stop/><Offset Label=\"" + label + "\"/>";
  }
  xml += "</DoAction>";
  platform::TXMLDocument doc;
  doc.LoadFromXML(xml);
  swf::TXMLReadWriteSettings settings;
  for (auto _ : state) {
    swf::TSWFActionList list;
    swf::ReadActionListFromXML(doc.DocumentElement(), list, settings);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_ResolveLabels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
