// The JSON trees beside RapidJSON (and simdjson where it is installed) on
// the same text: the JSON form of a large script body (100k statements,
// about 15 MB). Reading builds the whole tree and frees it; writing lays the
// tree out as compact text into one buffer. The headline rows, `ReadVsRapidJson`
// and `WriteVsRapidJson`, measure the arena tree, the one every reader of
// text reads into, against RapidJSON's `Document` (`Document::Parse`, and
// `Writer` over the parsed document). The `OwningTree` rows measure the
// owning value tree, what code builds in order to write it. Each side pair
// runs in alternation; `x_<baseline>` is the median of our time over the
// baseline's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#ifdef ZIZ_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include "bench/interleaved.hpp"
#include "testing/ir_gen.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/json_unique.hpp"
#include "testing/ir_json.hpp"

namespace {

// An owning tree laid out as code builds one to write it: each container
// made before its entries, an array reserved to its length, an object's
// members pushed one by one.
ziz::JsonValue built_by_code(const ziz::JsonNode& n) {
  switch (n.kind()) {
    case ziz::JsonKind::array: {
      ziz::JsonArray a;
      a.reserve(n.size());
      for (const ziz::JsonNode& e : n.elements()) a.push_back(built_by_code(e));
      return ziz::JsonValue(std::move(a));
    }
    case ziz::JsonKind::object: {
      ziz::JsonObject o;
      for (const ziz::JsonNodeMember& m : n.members())
        o.push_back(ziz::JsonMember{std::string(m.key), built_by_code(m.value)});
      return ziz::JsonValue(std::move(o));
    }
    default: return n.to_value();
  }
}

struct Fixture {
  std::string text;
  ziz::JsonTree arena_tree;
  ziz::JsonValue parsed_tree;
  ziz::JsonValue code_tree;
  // The same statements as one text each, as compiled bytecode carries
  // them in its extended statements.
  std::vector<std::string> small_texts;

  Fixture() {
    ziz::testing::IrGen gen(42, {.max_depth = 3, .max_list = 3});
    const ziz::script::ScriptBody body = gen.body(100'000);
    text = ziz::testing::ir_to_json_text(body).value();
    arena_tree = std::move(ziz::parse_json_tree(text).value());
    parsed_tree = ziz::parse_json_unique_keys(text).value();
    code_tree = built_by_code(arena_tree.root());
    for (const auto& stmt : body.top) small_texts.push_back(ziz::testing::ir_to_json_text(stmt).value());
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void mb_per_second(benchmark::State& state) {
  state.counters["text_MB"] = static_cast<double>(fixture().text.size()) / 1e6;
}

// RapidJSON builds the same tree when it rounds every number exactly and
// checks the UTF-8 of strings, as our reader does.
constexpr unsigned RAPIDJSON_SAME = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag;
constexpr const char* PARSE_BASELINE = "baseline: rapidjson::Document::Parse, full precision, UTF-8 checked";
constexpr const char* WRITE_BASELINE = "baseline: rapidjson::Writer over the parsed Document";

template <class Read>
void read_vs_rapidjson(benchmark::State& state, Read read) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        auto tree = read(f.text);
        if (!tree) std::abort();
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse<RAPIDJSON_SAME>(f.text.data(), f.text.size());
        if (doc.HasParseError()) std::abort();
        benchmark::DoNotOptimize(doc);
      });
  state.SetLabel(PARSE_BASELINE);
  mb_per_second(state);
}

// Many small texts, each read and freed on its own.
template <class Read>
void read_small_texts_vs_rapidjson(benchmark::State& state, Read read) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        for (const std::string& t : f.small_texts) {
          auto tree = read(t);
          if (!tree) std::abort();
          benchmark::DoNotOptimize(tree);
        }
      },
      [&] {
        for (const std::string& t : f.small_texts) {
          rapidjson::Document doc;
          doc.Parse<RAPIDJSON_SAME>(t.data(), t.size());
          if (doc.HasParseError()) std::abort();
          benchmark::DoNotOptimize(doc);
        }
      });
  state.SetLabel(PARSE_BASELINE);
  mb_per_second(state);
}

template <class Tree>
void write_vs_rapidjson(benchmark::State& state, const Tree& tree) {
  const auto& f = fixture();
  rapidjson::Document doc;
  doc.Parse<RAPIDJSON_SAME>(f.text.data(), f.text.size());
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        std::string out;
        if (!ziz::write_json(tree, out)) std::abort();
        benchmark::DoNotOptimize(out);
      },
      [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
      });
  state.SetLabel(WRITE_BASELINE);
  mb_per_second(state);
}

auto read_arena(std::string_view t) { return ziz::parse_json_tree(t); }
auto read_owning(std::string_view t) { return ziz::parse_json_unique_keys(t); }

// ---- the arena tree: what the program reads text into -----------------------

void ReadVsRapidJson(benchmark::State& state) { read_vs_rapidjson(state, read_arena); }
void ReadSmallTextsVsRapidJson(benchmark::State& state) { read_small_texts_vs_rapidjson(state, read_arena); }

// RapidJSON's own defaults: fast, not exactly rounded, no UTF-8 check.
void ReadVsRapidJsonDefaults(benchmark::State& state) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson_defaults",
      [&] {
        auto tree = ziz::parse_json_tree(f.text);
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse(f.text.data(), f.text.size());
        benchmark::DoNotOptimize(doc);
      });
  state.SetLabel("baseline: rapidjson::Document::Parse, default flags");
  mb_per_second(state);
}

#ifdef ZIZ_BENCH_SIMDJSON
void ReadVsSimdjson(benchmark::State& state) {
  const auto& f = fixture();
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(f.text);
  ziz::bench::interleave(
      state, "simdjson",
      [&] {
        auto tree = ziz::parse_json_tree(f.text);
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) std::abort();
        benchmark::DoNotOptimize(doc);
      });
  state.SetLabel("baseline: simdjson::dom::parser, parser reused");
  mb_per_second(state);
}
#endif

// ---- the owning tree: what code builds to write --------------------------------

void ReadOwningTreeVsRapidJson(benchmark::State& state) { read_vs_rapidjson(state, read_owning); }
void ReadSmallTextsOwningTreeVsRapidJson(benchmark::State& state) {
  read_small_texts_vs_rapidjson(state, read_owning);
}
// The tree as code builds it, and as the owning reader builds it (each
// container after its entries, of its exact size).
void WriteOwningTreeVsRapidJson(benchmark::State& state) { write_vs_rapidjson(state, fixture().code_tree); }
void WriteParsedOwningTreeVsRapidJson(benchmark::State& state) {
  write_vs_rapidjson(state, fixture().parsed_tree);
}

BENCHMARK(ReadVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(ReadSmallTextsVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(ReadVsRapidJsonDefaults)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
#ifdef ZIZ_BENCH_SIMDJSON
BENCHMARK(ReadVsSimdjson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
#endif
BENCHMARK(ReadOwningTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(ReadSmallTextsOwningTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(WriteOwningTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(WriteParsedOwningTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
