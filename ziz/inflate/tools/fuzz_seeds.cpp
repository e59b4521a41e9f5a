// Seeds of the zlib fuzz program: streams zlib made of record payloads, in
// each of the program's modes (the first byte: taken literally when odd,
// else compressed there, in pieces or by another strategy, and then damaged;
// two bytes of size hint follow).

#include <string>

#include "testing/fuzz_seeds.hpp"
#include "testing/plugin_writer.hpp"
#include "ziz/inflate/inflate.hpp"

int main(int argc, char** argv) {
  using namespace ziz;
  testing::FuzzSeeds seeds(argc, argv);
  testing::PayloadWriter p;
  p.zstring("EDID", "VendorChest").u32("NAME", 0x0001F00D).sub("DATA", std::string(300, 'x'));
  const testing::Bytes plain = std::move(p).take();
  const testing::Bytes stream = testing::zlib_stream(plain);
  seeds.expect(inflate::inflate_zlib(stream, plain.size()).has_value(), "inflate_zlib", "stream", "does not inflate");
  const auto with_mode = [&](std::uint8_t mode, const testing::Bytes& rest) {
    std::string out{static_cast<char>(mode), static_cast<char>(plain.size() & 0xFF),
                    static_cast<char>(plain.size() >> 8)};
    out.append(rest.begin(), rest.end());
    return out;
  };
  seeds.add("inflate_zlib", "stream", with_mode(1, stream));
  seeds.add("inflate_zlib", "stored", with_mode(1, testing::zlib_stream(plain, 0)));
  seeds.add("inflate_zlib", "no_trailer", with_mode(1, testing::with_trailer(stream, testing::Trailer::missing)));
  // Then in pieces (many blocks) and by zlib's other strategies.
  for (std::uint8_t mode : {0, 2, 4, 6, 0x40, 0x80, 0x08, 0x18, 0x28, 0x38, 0x10, 0x48})
    seeds.add("inflate_zlib", "plain_" + std::to_string(mode), with_mode(mode, plain));
  return seeds.finish();
}
