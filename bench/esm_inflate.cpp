// Inflating the compressed records of a synthetic 64 MiB plugin beside
// libdeflate's and zlib's own decompressors on the same streams, and
// splitting them into subrecords beside the bare inflate. Each benchmark
// times its two sides in alternation and reports the median ratio
// `x_<baseline>` (our time over the baseline's).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "bench/interleaved.hpp"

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

// One pass over every record, giving a sum so that nothing is optimised away.
template <class Pass>
std::uint64_t pass_over(const Plugin& p, Pass&& pass) {
  std::uint64_t sink = 0;
  for (const esm::RawRecord& r : p.records) sink += pass(r);
  benchmark::DoNotOptimize(sink);
  return sink;
}

std::uint32_t declared_size(std::span<const std::uint8_t> payload) {
  std::uint32_t declared;
  std::memcpy(&declared, payload.data(), 4);
  return declared;
}

std::uint64_t inflate_pass(const esm::RawRecord& r) {
  if (!r.header.compressed()) return 0;
  const auto bytes = r.payload_bytes();
  auto inflated = inflate::inflate_zlib(bytes.subspan(4), declared_size(bytes));
  return inflated ? inflated->data.size() : 0;
}

// libdeflate's own zlib decompressor (header, inflate, Adler-32) into one
// buffer kept across records: the peer to match.
struct LibdeflatePass {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::vector<std::uint8_t> out;
  ~LibdeflatePass() { libdeflate_free_decompressor(d); }
  std::uint64_t operator()(const esm::RawRecord& r) {
    if (!r.header.compressed()) return 0;
    const auto bytes = r.payload_bytes();
    const std::uint32_t declared = declared_size(bytes);
    if (out.size() < declared) out.resize(declared);
    std::size_t written = 0;
    if (libdeflate_zlib_decompress(d, bytes.data() + 4, bytes.size() - 4, out.data(), declared, &written) !=
        LIBDEFLATE_SUCCESS)
      return 0;
    return written;
  }
};

// zlib alone: the header, inflate and Adler-32 check of `uncompress`.
struct ZlibPass {
  std::vector<std::uint8_t> out;
  std::uint64_t operator()(const esm::RawRecord& r) {
    if (!r.header.compressed()) return 0;
    const auto& payload = *r.payload;
    const std::uint32_t declared = declared_size(payload);
    if (out.size() < declared) out.resize(declared);
    uLongf size = declared;
    if (uncompress(out.data(), &size, payload.data() + 4, static_cast<uLong>(payload.size() - 4)) != Z_OK) return 0;
    return size;
  }
};

void counters(benchmark::State& state) {
  const Plugin& p = plugin();
  state.counters["records"] = static_cast<double>(p.records.size());
  state.counters["inflated_MB"] = static_cast<double>(p.plain_bytes) / 1e6;
}

void InflateZlibVsLibdeflate(benchmark::State& state) {
  const Plugin& p = plugin();
  LibdeflatePass peer;
  ziz::bench::interleave(
      state, "libdeflate", [&] { pass_over(p, inflate_pass); }, [&] { pass_over(p, peer); });
  counters(state);
}

void InflateZlibVsZlib(benchmark::State& state) {
  const Plugin& p = plugin();
  ZlibPass peer;
  ziz::bench::interleave(
      state, "zlib", [&] { pass_over(p, inflate_pass); }, [&] { pass_over(p, peer); });
  counters(state);
}

// Splitting the records into subrecords, inflating the compressed ones,
// beside the bare inflate of the same records.
void RecordSubrecordsVsInflate(benchmark::State& state) {
  const Plugin& p = plugin();
  ziz::bench::interleave(
      state, "inflate",
      [&] {
        pass_over(p, [](const esm::RawRecord& r) -> std::uint64_t {
          auto subs = esm::record_subrecords(r);
          return subs ? subs->size() : 0;
        });
      },
      [&] { pass_over(p, inflate_pass); });
  counters(state);
}

BENCHMARK(InflateZlibVsLibdeflate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(InflateZlibVsZlib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(RecordSubrecordsVsInflate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace
