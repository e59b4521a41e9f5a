// Raw records from arbitrary bytes: the first byte picks how the rest is
// stored (as is, as a compressed payload taken literally, or compressed by
// zlib and then damaged), so that both the inflater and the splitter see
// well-formed and broken input.
//
// fuzz limits: -max_len=131072 -- one record: its seeds hold a compressed record of 70 KB

#include <cstddef>
#include <cstdint>
#include <span>

#include "testing/fuzz_cost.hpp"
#include "testing/plugin_writer.hpp"
#include "ziz/esm/decode.hpp"
#include "ziz/esm/raw.hpp"

namespace {

using namespace ziz;

const esm::Schema& schema() {
  static const esm::Schema s = [] {
    esm::Schema out;
    auto def = [](const char* name, esm::TypeDef ty) {
      esm::SubrecordDef d;
      d.name = name;
      d.ty = std::move(ty);
      return d;
    };
    out.fallback_subrecords.emplace(esm::make_signature("EDID"), def("editor_id", esm::Prim::ZString));
    out.fallback_subrecords.emplace(esm::make_signature("DATA"),
                                    def("data", esm::Array{esm::TypeDef(esm::Prim::U16), std::nullopt, esm::Prim::U8}));
    return out;
  }();
  return s;
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t skew = data[1];
  std::span<const std::uint8_t> rest(data + 2, size - 2);
  testing::Bytes payload;
  std::uint32_t flags = 0;
  switch (mode % 3) {
    case 0: payload.assign(rest.begin(), rest.end()); break;
    case 1:
      payload.assign(rest.begin(), rest.end());
      flags = esm::RECORD_COMPRESSED;
      break;
    default: {
      testing::Bytes stream = testing::zlib_stream(rest);
      stream = testing::with_trailer(std::move(stream), static_cast<testing::Trailer>((mode / 3) % 4));
      if (skew & 0x80 && !stream.empty()) stream[(skew * 7u) % stream.size()] ^= skew;
      const auto declared = static_cast<std::uint32_t>(rest.size() + (skew & 3) - 1);
      payload = testing::compressed_payload_of_stream(declared, stream);
      flags = esm::RECORD_COMPRESSED;
    }
  }
  const esm::RawRecord record = testing::raw_record("WEAP", {.flags = flags, .form_id = 0x10}, std::move(payload));
  auto subs = esm::record_subrecords(record);
  if (!subs) return 0;
  for (const esm::Subrecord& s : *subs) (void)esm::decode_subrecord(record.header.signature, s, schema());
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
