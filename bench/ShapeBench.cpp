// The shape tags of a synthetic movie of about 64 MB: DefineShape3 and DefineShape4 tags of a few
// hundred to a few thousand edges each, with solid and gradient fills, line styles and style
// changes that bring new styles, made by the object model's own writer.
//   ReadTags with objects (every shape read into its styles and records), RebuildBody (every
//   shape written back from its objects), and the tag walk without objects as the yardstick.
// Each benchmark reports the movie's bytes per second.
#include "BenchMovies.h"

#include "swf/SWFStreamReader.h"
#include "swf/tags/Shapes.h"

#include "platform/Streams.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t MovieBodySize = 64u << 20;

std::unique_ptr<swf::TSWFFillStyle> RandomFill(std::mt19937& random) {
  if (random() % 3 != 0) {
    auto fill = std::make_unique<swf::TSWFColorFill>();
    fill->Color.SetRGBA(static_cast<swf::TPackedColor>(random()));
    return fill;
  }
  auto gradient = std::make_unique<swf::TSWFGradientFill>();
  gradient->FillType = swf::fillRadialGradient;
  gradient->Matrix.SetRec(swf::MakeMatrixRec(true, false, 40000, 40000, 0, 0, 2000, 2000));
  gradient->GradientCount = 3;
  for (int i = 1; i <= 3; ++i) {
    gradient->SetRatio(i, static_cast<std::uint8_t>(i * 80));
    gradient->GetGradientColor(i).SetRGBA(static_cast<swf::TPackedColor>(random()));
  }
  return gradient;
}

std::unique_ptr<swf::TSWFLineStyle> RandomLine(bool style2, std::mt19937& random) {
  std::unique_ptr<swf::TSWFLineStyle> line;
  if (style2) {
    auto line2 = std::make_unique<swf::TSWFLineStyle2>();
    line2->StartCapStyle = line2->EndCapStyle = static_cast<std::uint8_t>(random() % 3);
    line2->JoinStyle = static_cast<std::uint8_t>(random() % 3);
    line2->MiterLimitFactor = 3.0f;
    line = std::move(line2);
  } else {
    line = std::make_unique<swf::TSWFLineStyle>();
  }
  line->Width = static_cast<std::uint16_t>(20 + random() % 100);
  line->Color.SetRGBA(static_cast<swf::TPackedColor>(random()));
  return line;
}

// A shape of `edges` edges in runs of up to 40, each run begun by a style change; every tenth
// run brings new styles.
std::unique_ptr<swf::TSWFDefineShape> RandomShape(std::uint16_t id, int edges, std::mt19937& random) {
  std::unique_ptr<swf::TSWFDefineShape> shape;
  if (random() % 2 == 0)
    shape = std::make_unique<swf::TSWFDefineShape3>();
  else
    shape = std::make_unique<swf::TSWFDefineShape4>();
  const bool style2 = shape->UsesLineStyle2();
  shape->ShapeId = id;
  shape->ShapeBounds.SetRec({-10000, 10000, -10000, 10000});
  for (int i = 0; i < 4; ++i) shape->FillStyles.push_back(RandomFill(random));
  for (int i = 0; i < 2; ++i) shape->LineStyles.push_back(RandomLine(style2, random));
  int run = 0;
  for (int i = 0; i < edges; ++i) {
    if (i % 40 == 0) {
      auto change = std::make_unique<swf::TSWFStyleChangeRecord>();
      change->StateMoveTo = true;
      change->X = static_cast<std::int32_t>(random() % 8000) - 4000;
      change->Y = static_cast<std::int32_t>(random() % 8000) - 4000;
      if (++run % 10 == 0) {
        for (int k = 0; k < 3; ++k) change->GetNewFillStyles().push_back(RandomFill(random));
        change->GetNewLineStyles().push_back(RandomLine(style2, random));
      }
      change->SetFill0(static_cast<std::uint16_t>(1 + random() % 3));
      change->SetLine(1);
      shape->Edges.push_back(std::move(change));
    }
    const auto delta = [&random] { return static_cast<std::int32_t>(random() % 1200) - 600; };
    if (random() % 2 == 0) {
      auto edge = std::make_unique<swf::TSWFStraightEdgeRecord>();
      edge->X = delta();
      edge->Y = random() % 4 == 0 ? 0 : delta();
      shape->Edges.push_back(std::move(edge));
    } else {
      auto curve = std::make_unique<swf::TSWFCurvedEdgeRecord>();
      curve->ControlX = delta();
      curve->ControlY = delta();
      curve->AnchorX = delta();
      curve->AnchorY = delta();
      shape->Edges.push_back(std::move(curve));
    }
  }
  shape->Edges.push_back(std::make_unique<swf::TSWFEndShapeRecord>());
  return shape;
}

const Bytes& SyntheticMovie() {
  static const Bytes movie = [] {
    std::mt19937 random(4711);
    // A few hundred distinct shapes, repeated under new IDs up to the size.
    std::vector<Bytes> shapes;
    for (std::uint16_t id = 1; id <= 300; ++id) {
      auto shape = RandomShape(id, 200 + static_cast<int>(random() % 3000), random);
      swf::TBitsEngine out;
      shape->WriteToStream(out);
      shapes.push_back(out.TakeBytes());
    }
    Bytes body;
    body.reserve(MovieBodySize + (1 << 20));
    const Bytes fileAttributes = {0x44, 0x11, 0x08, 0x00, 0x00, 0x00};
    body.insert(body.end(), fileAttributes.begin(), fileAttributes.end());
    for (std::size_t i = 0; body.size() < MovieBodySize; ++i) body.insert(body.end(), shapes[i % shapes.size()].begin(), shapes[i % shapes.size()].end());
    bench::AppendTag(body, 1, nullptr, 0);
    bench::AppendTag(body, 0, nullptr, 0);
    return bench::PlainMovie(10, 1, body);
  }();
  return movie;
}

std::unique_ptr<swf::TSWFStreamReader> LoadSynthetic() { return bench::LoadMovie(SyntheticMovie()); }

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(SyntheticMovie().size()));
}

// The walk alone: every tag kept as its bytes.
void BM_WalkWithoutObjects(benchmark::State& state) {
  auto reader = LoadSynthetic();
  for (auto _ : state) {
    reader->ReadTags(false, false);
    benchmark::DoNotOptimize(reader->TagList.data());
  }
  SetBytes(state);
}

// Reading into objects: a fresh reader per iteration; freeing the previous objects is not timed.
void BM_ReadShapes(benchmark::State& state) {
  std::size_t tags = 0;
  std::size_t raw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto reader = LoadSynthetic();
    state.ResumeTiming();
    reader->ReadTags(true, false);
    benchmark::DoNotOptimize(reader->TagList.data());
    state.PauseTiming();
    tags = reader->TagList.size();
    raw = 0;
    for (const auto& entry : reader->TagList)
      if (dynamic_cast<const swf::TSWFByteCodeTag*>(entry->TagObject()) != nullptr) ++raw;
    reader.reset();
    state.ResumeTiming();
  }
  state.counters["tags"] = static_cast<double>(tags);
  state.counters["raw"] = static_cast<double>(raw);
  SetBytes(state);
}

void BM_WriteShapes(benchmark::State& state) {
  auto reader = LoadSynthetic();
  reader->ReadTags(true, false);
  for (auto _ : state) reader->RebuildBody();
  SetBytes(state);
}

}  // namespace

BENCHMARK(BM_WalkWithoutObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
