// Seeds and dictionary of the JSON reader's fuzz program: trees with every
// kind of value, written by the JSON writer.

#include <string>

#include "testing/fuzz_seeds.hpp"
#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"

int main(int argc, char** argv) {
  using namespace ziz;
  testing::FuzzSeeds seeds(argc, argv);
  // Values at the edges of their types: the largest 64-bit unsigned integer, the smallest signed
  // one (written as a subtraction because its magnitude does not fit the signed type) and 5e-324,
  // the smallest positive double.
  const JsonValue values = JsonArray{nullptr, true, false, std::uint64_t{18446744073709551615u},
                                     std::int64_t{-9223372036854775807 - 1}, 0.1, -0.0, 1e300, 5e-324,
                                     std::string("caf\xC3\xA9 \"q\" \\ \n\t\x01"), JsonArray{}, JsonObject{}};
  const JsonValue tree = JsonObject{{"values", values},
                                    {"nested", JsonObject{{"a", JsonArray{JsonObject{{"b", JsonArray{1.5}}}}}}},
                                    {"repeated", 1.0},
                                    {"repeated", 2.0}};
  for (const auto& [name, value] : {std::pair{"values", values}, std::pair{"tree", tree}}) {
    auto text = to_json_text(value);
    // A tree the writer refuses fails this check too: the empty result is tested before it is
    // read, and is not added as a seed below.
    seeds.expect(text && ziz::testing::parse_json(*text) == value, "json", name, "does not read back");
    if (text) seeds.add("json", name, *text);
  }
  seeds.add("json", "spaced", std::string(" { \"a\" :\r\n [ 1e5 , -2E-3 , \"\\u00e9\\ud83d\\ude00\" ] }\t"));
  // Fragments that are mostly not whole documents: half a surrogate pair, a bare exponent, and
  // 1e400, beyond a double's range.
  for (const char* w : {"null", "true", "false", "\\u", "\\ud83d", "e+", "E-", "-0", "1e400", "[", "]", "{", "}",
                        ":", ",", "\""})
    seeds.word("json", w);
  return seeds.finish();
}
