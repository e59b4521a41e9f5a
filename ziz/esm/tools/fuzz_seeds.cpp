// Seeds and dictionaries of the plugin record fuzz programs: payloads of
// subrecords (plain, compressed, and with the "XXXX" size extension) in each
// of the record program's modes, and schema-grower fronts with data for the
// decoder program.

#include <string>

#include "testing/fuzz_seeds.hpp"
#include "testing/plugin_writer.hpp"
#include "ziz/esm/raw.hpp"

int main(int argc, char** argv) {
  using namespace ziz;
  testing::FuzzSeeds seeds(argc, argv);
  testing::PayloadWriter p;
  p.zstring("EDID", "Varmint").sub("DATA", std::string("\x01\x00\x02\x00\x03\x00", 6)).u32("NAME", 0x14);
  const testing::Bytes plain = std::move(p).take();
  testing::PayloadWriter big;
  big.sub("DATA", std::string(70000, '\x07'));
  const testing::Bytes extended = std::move(big).take();
  auto subs = esm::record_subrecords(testing::raw_record("WEAP", {.form_id = 0x10}, plain));
  seeds.expect(subs && subs->size() == 3, "record_subrecords", "plain", "does not split");

  // mode (0 as is, 1 compressed payload taken literally, 2 compressed here),
  // a skew byte, then the payload.
  const auto framed = [](std::uint8_t mode, std::uint8_t skew, const testing::Bytes& rest) {
    std::string out{static_cast<char>(mode), static_cast<char>(skew)};
    out.append(rest.begin(), rest.end());
    return out;
  };
  seeds.add("record_subrecords", "plain", framed(0, 1, plain));
  seeds.add("record_subrecords", "extended", framed(0, 1, extended));
  seeds.add("record_subrecords", "compressed", framed(1, 1, testing::compressed_payload(plain)));
  seeds.add("record_subrecords", "compress_here", framed(2, 1, plain));
  seeds.add("record_subrecords", "compress_here_cut", framed(5, 0x81, plain));
  for (const char* w : {"EDID", "DATA", "XXXX", "NAME"}) seeds.word("record_subrecords", w);

  // A front of `n` grower bytes (types: structs, arrays with counts, enums,
  // flags, unions, named types), then the subrecord's data.
  const auto grown = [](const std::string& front, const std::string& data) {
    return std::string(1, static_cast<char>(front.size())) + front + data;
  };
  seeds.add("decode_subrecord", "u16_array", grown(std::string("\x03\x02\x03\x00\x03\x01", 6), "\x02\x00\x01\x00\x02\x00"));
  seeds.add("decode_subrecord", "struct", grown(std::string("\x00\x01\x02\x02\x00\x05\x01\x00\x07\x00", 10), "abcdefgh"));
  seeds.add("decode_subrecord", "named", grown(std::string("\x06\x02\x81\x00\x03\x01\x02\x01", 8), "\x10\x20\x30"));
  return seeds.finish();
}
