// The JSON trees of the tools beside RapidJSON (and simdjson where it is
// installed) on the same text: the JSON form of a large script body (100k
// statements, about 15 MB). Reading builds the whole tree and frees it;
// writing lays the tree out as compact text into one buffer. "Tree" is the
// arena tree, built as RapidJSON's document is; "Value" the owning value
// tree of one allocation or more a value. Each side pair runs in
// alternation; `x_<peer>` is the median of our time over the peer's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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
#include "ziz/script/ir/json.hpp"

namespace {

struct Fixture {
  std::string text;
  ziz::JsonValue tree;
  ziz::JsonTree arena_tree;
  // The same statements as one text each, as compiled bytecode carries
  // them in its extended statements.
  std::vector<std::string> small_texts;

  Fixture() {
    ziz::testing::IrGen gen(42, {.max_depth = 3, .max_list = 3});
    const ziz::script::ScriptBody body = gen.body(100'000);
    text = ziz::script::ir_to_json_text(body).value();
    tree = ziz::parse_json(text).value();
    arena_tree = std::move(ziz::parse_json_tree(text).value());
    for (const auto& stmt : body.top) small_texts.push_back(ziz::script::ir_to_json_text(stmt).value());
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

void ReadTreeVsRapidJson(benchmark::State& state) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        auto tree = ziz::parse_json_tree(f.text);
        if (!tree) std::abort();
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse<RAPIDJSON_SAME>(f.text.data(), f.text.size());
        if (doc.HasParseError()) std::abort();
        benchmark::DoNotOptimize(doc);
      });
  mb_per_second(state);
}

void ReadSmallTextsTreeVsRapidJson(benchmark::State& state) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        for (const std::string& t : f.small_texts) {
          auto tree = ziz::parse_json_tree(t);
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
  mb_per_second(state);
}
BENCHMARK(ReadSmallTextsTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void WriteTreeVsRapidJson(benchmark::State& state) {
  const auto& f = fixture();
  rapidjson::Document doc;
  doc.Parse<RAPIDJSON_SAME>(f.text.data(), f.text.size());
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        std::string out;
        if (!ziz::write_json(f.arena_tree.root(), out)) std::abort();
        benchmark::DoNotOptimize(out);
      },
      [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
      });
  mb_per_second(state);
}

void ReadVsRapidJson(benchmark::State& state) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        auto tree = ziz::parse_json(f.text);
        if (!tree) std::abort();
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse<RAPIDJSON_SAME>(f.text.data(), f.text.size());
        if (doc.HasParseError()) std::abort();
        benchmark::DoNotOptimize(doc);
      });
  mb_per_second(state);
}

// RapidJSON's own defaults: fast, not exactly rounded, no UTF-8 check.
void ReadVsRapidJsonDefaults(benchmark::State& state) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson_defaults",
      [&] {
        auto tree = ziz::parse_json(f.text);
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse(f.text.data(), f.text.size());
        benchmark::DoNotOptimize(doc);
      });
  mb_per_second(state);
}

// Many small texts, each read and freed on its own.
void ReadSmallTextsVsRapidJson(benchmark::State& state) {
  const auto& f = fixture();
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        for (const std::string& t : f.small_texts) {
          auto tree = ziz::parse_json(t);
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
  mb_per_second(state);
}
BENCHMARK(ReadSmallTextsVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

#ifdef ZIZ_BENCH_SIMDJSON
void ReadVsSimdjson(benchmark::State& state) {
  const auto& f = fixture();
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(f.text);
  ziz::bench::interleave(
      state, "simdjson",
      [&] {
        auto tree = ziz::parse_json(f.text);
        benchmark::DoNotOptimize(tree);
      },
      [&] {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) std::abort();
        benchmark::DoNotOptimize(doc);
      });
  mb_per_second(state);
}
BENCHMARK(ReadVsSimdjson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
#endif

void WriteVsRapidJson(benchmark::State& state) {
  const auto& f = fixture();
  rapidjson::Document doc;
  doc.Parse<RAPIDJSON_SAME>(f.text.data(), f.text.size());
  ziz::bench::interleave(
      state, "rapidjson",
      [&] {
        std::string out;
        if (!ziz::write_json(f.tree, out)) std::abort();
        benchmark::DoNotOptimize(out);
      },
      [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
      });
  mb_per_second(state);
}

BENCHMARK(ReadTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(WriteTreeVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(ReadVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(ReadVsRapidJsonDefaults)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(WriteVsRapidJson)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
