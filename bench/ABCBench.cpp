// Parsing and writing the AS3 byte code of DoABC tags:
//   - the largest DoABC body of the AS3 movies at hand (the movie named by QUILLON_ABC_MOVIE, or
//     every movie of the sample folder), read into the model and written back;
//   - a synthetic ABC block of about 16 MB (pool, methods, classes with traits, bodies with code)
//     built through the model, read and written the same way.
// Each benchmark reports the DoABC body's bytes per second.
#include "swf/SWFStreamReader.h"
#include "swf/tags/ABCTags.h"

#include "platform/Streams.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serializes the tag through its own WriteData into a fresh engine, so a body from a movie file
// and the synthetic body both come out in the form WriteData produces.
Bytes BodyOf(swf::TSWFDoABC& tag) {
  swf::TBitsEngine out;
  tag.WriteData(out);
  return out.TakeBytes();
}

// The DoABC bodies of a movie file, kept as bytes; none for a file that is no readable movie.
std::vector<Bytes> DoABCBodies(const std::string& fileName) {
  // A missing or unreadable file yields no bytes, so nothing is written to the stream and the
  // reader sees an empty stream.
  std::ifstream file(fileName, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  platform::TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
  std::vector<Bytes> bodies;
  // Any exception from reading the movie ends the search for that file, and it returns the bodies
  // gathered before the throw.
  try {
    swf::TSWFStreamReader reader(stream);
    if (!reader.ValidSignature) return bodies;
    reader.ReadTags(true, false);
    // Only tags whose objects are TSWFDoABC contribute a body; every other tag is passed over.
    for (const auto& entry : reader.TagList)
      if (auto* tag = dynamic_cast<swf::TSWFDoABC*>(entry->TagObject())) bodies.push_back(BodyOf(*tag));
  } catch (const std::exception&) {
  }
  return bodies;
}

// The largest DoABC body of the movie of QUILLON_ABC_MOVIE, or of the sample folder's movies.
const Bytes& LargestMovieBody() {
  // The static local is built once, on first use, and both the parse and the write benchmarks of
  // the movie share it.
  static const Bytes body = [] {
    std::vector<std::string> files;
    // When the variable is set, only that one file is searched and the sample folder is never
    // scanned.
    if (const char* movie = std::getenv("QUILLON_ABC_MOVIE")) {
      files.emplace_back(movie);
    } else {
      const std::filesystem::path dir = std::filesystem::path(QUILLON_CORPUS_DIR) / "swf-format-tests";
      // With the error_code overload, a missing folder yields an empty iteration instead of a
      // throw, so the body stays empty and both benchmarks skip with an error.
      std::error_code error;
      for (const auto& item : std::filesystem::directory_iterator(dir, error))
        if (item.path().extension() == ".swf") files.push_back(item.path().string());
    }
    Bytes largest;
    for (const std::string& file : files)
      for (Bytes& candidate : DoABCBodies(file))
        if (candidate.size() > largest.size()) largest = std::move(candidate);
    return largest;
  }();
  return body;
}

// A block of about 16 MB with the proportions of compiled AS3 code.
const Bytes& SyntheticBody() {
  static const Bytes body = [] {
    // A fixed seed makes the block, and so the measured bytes, the same on every run.
    std::mt19937 random(4711);
    // Returns an index in 1..n, never zero; for example, n = 8 gives 1 to 8.
    auto pick = [&](std::uint32_t n) { return static_cast<std::int32_t>(1 + random() % n); };
    swf::TSWFDoABC tag;
    tag.SetVersionText("46.0.16.0");
    tag.LazyInitializeFlag = true;
    tag.Name = "frame1";
    swf::TSWFAS3ConstantPool& pool = tag.ConstantPool;
    // These counts are the upper bounds that pick uses for the pool and method indexes below.
    constexpr std::uint32_t strings = 120000, namespaces = 8000, multinames = 90000, methods = 60000;
    for (std::uint32_t i = 0; i < 2000; ++i) pool.SetInt(-1, static_cast<std::int32_t>(random()));
    for (std::uint32_t i = 0; i < 500; ++i) pool.SetUInt(-1, static_cast<std::uint32_t>(random()));
    for (std::uint32_t i = 0; i < 1000; ++i) pool.SetDouble(-1, static_cast<double>(random() % 100000) / 7.0);
    for (std::uint32_t i = 0; i < strings; ++i) {
      std::string text(4 + random() % 30, 'a');
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      pool.SetStrings(-1, std::move(text));
    }
    for (std::uint32_t i = 0; i < namespaces; ++i) pool.SetNameSpace(-1, {0x16, pick(strings)});
    for (std::uint32_t i = 0; i < 2000; ++i) {
      swf::TSWFIntegerList set;
      for (std::uint32_t k = 0; k < 1 + random() % 6; ++k) set.Add(pick(namespaces));
      pool.SetNameSpaceSET(-1, std::move(set));
    }
    for (std::uint32_t i = 0; i < multinames; ++i) {
      // Index 0 takes this branch because 0 % 20 == 0, so the TypeName branch never calls pick(0),
      // which would divide by zero.
      if (i % 20 == 0) {
        auto name = std::make_unique<swf::TSWFmnMultiname>(swf::mnMultiname);
        name->Name = pick(strings);
        name->NameSpaceSET = pick(2000);
        pool.MultinameList.push_back(std::move(name));
      } else if (i % 97 == 0) {
        auto name = std::make_unique<swf::TSWFmnTypeName>();
        // The type name refers only to multinames at indexes 1..i; for i = 97 that is 1..97.
        name->QName = pick(i);
        name->Params.Add(pick(i));
        pool.MultinameList.push_back(std::move(name));
      } else {
        auto name = std::make_unique<swf::TSWFmnQName>(swf::mnQName);
        name->NameSpace = pick(namespaces);
        name->Name = pick(strings);
        pool.MultinameList.push_back(std::move(name));
      }
    }
    for (std::uint32_t i = 0; i < methods; ++i) {
      swf::TSWFAS3Method& method = tag.Methods.AddMethod();
      method.ReturnType = pick(multinames);
      for (std::uint32_t k = 0; k < random() % 4; ++k) method.ParamTypes.Add(pick(multinames));
      // Every tenth method gets one option.
      if (i % 10 == 0) method.AddOption() = {pick(strings), 0x01};
      method.NeedActivation = i % 7 == 0;
    }
    for (std::uint32_t i = 0; i < 6000; ++i) {
      swf::TSWFAS3InstanceItem& instance = tag.Instances.AddItem();
      instance.Name = pick(multinames);
      instance.SuperName = pick(multinames);
      instance.ClassSealed = true;
      instance.ClassProtectedNs = true;
      instance.ProtectedNs = pick(namespaces);
      instance.Iinit = pick(methods);
      swf::TSWFAS3ClassInfo& info = tag.Classes.AddItem();
      info.Init = pick(methods);
      for (std::uint32_t k = 0; k < 4 + random() % 12; ++k) {
        swf::TSWFAS3Trait& trait = instance.AddTrait();
        trait.Name = pick(multinames);
        // For k = 0, 3, 6 and so on, the trait is a slot and its SpecID is a multiname index; for
        // every other k it is a method and its SpecID is a method index.
        trait.TraitType = k % 3 == 0 ? swf::ttSlot : swf::ttMethod;
        trait.ID = static_cast<std::int32_t>(k + 1);
        trait.SpecID = pick(trait.TraitType == swf::ttSlot ? multinames : methods);
      }
    }
    swf::TSWFAS3ClassInfo& script = tag.Scripts.AddItem();
    script.Init = pick(methods);
    for (std::uint32_t i = 0; i < methods; ++i) {
      swf::TSWFAS3MethodBodyInfo& info = tag.MethodBodies.AddItem();
      // Each method gets exactly one body, added in method order.
      info.Method = static_cast<std::int32_t>(i);
      info.MaxStack = pick(8);
      info.LocalCount = pick(6);
      info.MaxScopeDepth = pick(10);
      // Each body holds between 20 and 319 bytes of random code.
      info.Code.resize(20 + random() % 300);
      for (std::uint8_t& b : info.Code) b = static_cast<std::uint8_t>(random());
      if (i % 25 == 0) info.AddException() = {pick(multinames), 0, 10, 0, 5};
    }
    // The model is serialized once, and that byte image is what Parse and Write measure.
    return BodyOf(tag);
  }();
  return body;
}

void Parse(benchmark::State& state, const Bytes& body) {
  if (body.empty()) {
    state.SkipWithError("no AS3 movie (set QUILLON_ABC_MOVIE)");
    return;
  }
  // A fresh tag in each iteration puts the construction of the model inside the measured time.
  for (auto _ : state) {
    swf::TSWFDoABC tag;
    tag.ParseABC = true;
    // The parse relies on BodySize for the body's length.
    tag.BodySize = static_cast<std::int32_t>(body.size());
    swf::TBitsEngine view(body.data(), body.size());
    tag.ReadData(view);
    benchmark::DoNotOptimize(tag.MethodBodies.Count());
  }
  // The throughput is the iterations times the body size, so that it is counted in the DoABC
  // body's bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["body_bytes"] = static_cast<double>(body.size());
}

// Parses the body once before the loop, so that only WriteData is timed.
void Write(benchmark::State& state, const Bytes& body) {
  if (body.empty()) {
    state.SkipWithError("no AS3 movie (set QUILLON_ABC_MOVIE)");
    return;
  }
  swf::TSWFDoABC tag;
  tag.ParseABC = true;
  tag.BodySize = static_cast<std::int32_t>(body.size());
  swf::TBitsEngine view(body.data(), body.size());
  tag.ReadData(view);
  Bytes out;
  // Reserving the capacity once and clearing the buffer in each iteration keeps it from regrowing
  // inside the timed loop, because clear keeps the capacity.
  out.reserve(body.size());
  for (auto _ : state) {
    out.clear();
    swf::TBitsEngine engine = swf::TBitsEngine::AppendTo(out);
    tag.WriteData(engine);
    benchmark::DoNotOptimize(out.data());
  }
  // The round trip is checked after timing against the bytes of the last iteration; a mismatch
  // marks the benchmark as failed, but its throughput is still set.
  if (out != body) state.SkipWithError("the body was not written back as it was read");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_ParseLargestMovieABC(benchmark::State& state) { Parse(state, LargestMovieBody()); }
void BM_WriteLargestMovieABC(benchmark::State& state) { Write(state, LargestMovieBody()); }
void BM_ParseSyntheticABC(benchmark::State& state) { Parse(state, SyntheticBody()); }
void BM_WriteSyntheticABC(benchmark::State& state) { Write(state, SyntheticBody()); }

}  // namespace

BENCHMARK(BM_ParseLargestMovieABC);
BENCHMARK(BM_WriteLargestMovieABC);
BENCHMARK(BM_ParseSyntheticABC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSyntheticABC)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
