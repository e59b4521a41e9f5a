// Splitting and inflating the compressed records of a synthetic 64 MiB
// plugin, beside zlib's own `uncompress` of the same streams. Each wrapper
// benchmark reports `vs_zlib`: its time over the plain inflate's time in this
// run (1.0 means no overhead).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "testing/plugin_writer.hpp"
#include "ziz/esm/raw.hpp"
#include "ziz/inflate/inflate.hpp"

namespace {

using namespace ziz;
using testing::Bytes;

constexpr std::size_t PLUGIN_BYTES = 64u << 20;
constexpr std::size_t DISTINCT_PAYLOADS = 512;

constexpr const char* WORDS[] = {"the",    "wasteland", "courier", "vault",  "mojave", "ring-a-ding", "caps",
                                 "stimpak", "brahmin",  "legion",  "ncr",    "strip",  "radiation",   "power",
                                 "armor",  "pistol",    "ammo",    "dead",   "money",  "lucky",       "38"};

// A record's subrecords: names, a text of a few KiB, packed numbers and now
// and then a large "XXXX"-extended block, as navigation meshes have.
Bytes plain_payload(std::mt19937& rng, std::size_t index) {
  testing::PayloadWriter p;
  p.zstring("EDID", "SynthItem" + std::to_string(index));
  std::string text;
  const std::size_t words = 200 + rng() % 1200;
  for (std::size_t i = 0; i < words; ++i) {
    text += WORDS[rng() % std::size(WORDS)];
    text += ' ';
  }
  p.zstring("DESC", text);
  testing::ByteWriter data;
  for (int i = 0; i < 64; ++i) data.u32(rng() % 1000).f32(static_cast<float>(rng() % 4096) / 16.0f);
  p.sub("DATA", data.data());
  if (index % 64 == 0) {
    testing::ByteWriter mesh;
    for (int i = 0; i < 12000; ++i) mesh.f32(static_cast<float>(rng() % 8192)).u16(static_cast<std::uint16_t>(i));
    p.xxxx("NVVX", mesh.data());
  }
  return std::move(p).take();
}

struct Plugin {
  Bytes file;
  std::vector<esm::RawRecord> records;
  std::size_t stream_bytes = 0;  // compressed payload bytes, the throughput measure
  std::size_t plain_bytes = 0;   // what they inflate to
};

// Reads the records back out of the file: 24-byte headers, groups descended.
void collect(const Bytes& file, std::size_t begin, std::size_t end, std::vector<esm::RawRecord>& out) {
  std::size_t pos = begin;
  while (pos + 24 <= end) {
    std::uint32_t size;
    std::memcpy(&size, file.data() + pos + 4, 4);
    if (std::memcmp(file.data() + pos, "GRUP", 4) == 0) {
      collect(file, pos + 24, pos + size, out);
      pos += size;
      continue;
    }
    esm::RawRecord r;
    std::memcpy(r.header.signature.data(), file.data() + pos, 4);
    r.header.data_size = size;
    std::memcpy(&r.header.flags, file.data() + pos + 8, 4);
    std::memcpy(&r.header.form_id, file.data() + pos + 12, 4);
    r.payload = std::make_shared<const Bytes>(file.begin() + static_cast<std::ptrdiff_t>(pos + 24),
                                              file.begin() + static_cast<std::ptrdiff_t>(pos + 24 + size));
    r.offset = pos;
    out.push_back(std::move(r));
    pos += 24 + size;
  }
}

const Plugin& plugin() {
  static const Plugin p = [] {
    std::mt19937 rng(20261218);
    std::vector<Bytes> payloads;
    for (std::size_t i = 0; i < DISTINCT_PAYLOADS; ++i)
      payloads.push_back(testing::compressed_payload(plain_payload(rng, i)));
    Plugin out;
    testing::ByteWriter file;
    file.bytes(testing::record("TES4", {}, testing::PayloadWriter().zstring("CNAM", "bench").data()));
    std::uint32_t form_id = 0x01000800;
    while (file.size() < PLUGIN_BYTES) {
      testing::ByteWriter records;
      for (int i = 0; i < 1000 && file.size() + records.size() < PLUGIN_BYTES; ++i, ++form_id)
        records.bytes(testing::record("MISC", {.flags = esm::RECORD_COMPRESSED, .form_id = form_id},
                                      payloads[form_id % DISTINCT_PAYLOADS]));
      file.bytes(testing::group("MISC", 0, records.data()));
    }
    out.file = std::move(file).take();
    collect(out.file, 0, out.file.size(), out.records);
    for (const auto& r : out.records)
      if (r.header.compressed()) {
        out.stream_bytes += r.payload->size();
        std::uint32_t declared;
        std::memcpy(&declared, r.payload->data(), 4);
        out.plain_bytes += declared;
      }
    return out;
  }();
  return p;
}

double zlib_seconds_per_pass = 0;

template <class Pass>
void run(benchmark::State& state, Pass pass, bool baseline) {
  const Plugin& p = plugin();
  std::uint64_t sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const esm::RawRecord& r : p.records) sink += pass(r);
    benchmark::DoNotOptimize(sink);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.stream_bytes));
  state.counters["records"] = static_cast<double>(p.records.size());
  state.counters["inflated_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * p.plain_bytes), benchmark::Counter::kIsRate,
                         benchmark::Counter::kIs1024);
  if (baseline)
    zlib_seconds_per_pass = seconds;
  else if (zlib_seconds_per_pass > 0)
    state.counters["vs_zlib"] = seconds / zlib_seconds_per_pass;
}

// zlib alone: the header, inflate and Adler-32 check of `uncompress`.
void PlainZlibUncompress(benchmark::State& state) {
  std::vector<std::uint8_t> out;
  run(
      state,
      [&](const esm::RawRecord& r) -> std::uint64_t {
        if (!r.header.compressed()) return 0;
        const auto& payload = *r.payload;
        std::uint32_t declared;
        std::memcpy(&declared, payload.data(), 4);
        out.resize(declared);
        uLongf size = declared;
        if (uncompress(out.data(), &size, payload.data() + 4, static_cast<uLong>(payload.size() - 4)) != Z_OK)
          return 0;
        return size;
      },
      true);
}

void InflateZlib(benchmark::State& state) {
  run(
      state,
      [](const esm::RawRecord& r) -> std::uint64_t {
        if (!r.header.compressed()) return 0;
        const auto bytes = r.payload_bytes();
        std::uint32_t declared;
        std::memcpy(&declared, bytes.data(), 4);
        auto inflated = inflate::inflate_zlib(bytes.subspan(4), declared);
        return inflated ? inflated->data.size() : 0;
      },
      false);
}

void RecordSubrecords(benchmark::State& state) {
  run(
      state,
      [](const esm::RawRecord& r) -> std::uint64_t {
        auto subs = esm::record_subrecords(r);
        return subs ? subs->size() : 0;
      },
      false);
}

BENCHMARK(PlainZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(InflateZlib)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RecordSubrecords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
