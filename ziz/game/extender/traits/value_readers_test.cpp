#include "ziz/game/extender/traits/value_readers.hpp"

#include <gtest/gtest.h>

#include <bit>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

TEST(TraitValueReaders, RestFloatsFromHexadecimalPairs) {
  struct Case {
    const char* value;  // decoded subrecord as JSON text
    std::size_t n;
    double want;
  };
  const Case cases[] = {
      {R"({"rest":"0000803F"})", 0, 1.0},
      {R"({"rest":"0000803F"})", 1, 0},
      {R"({"rest":"zz0000803F"})", 0, 1.0},       // a pair that is no byte is skipped
      {R"({"rest":"0000803F0"})", 0, 1.0},        // a last lone character is no pair
      {R"({"rest":"+a00803F"})", 0, std::bit_cast<float>(0x3F80000Au)},  // "+a" is the byte 10
      {R"({"rest":"0000803F00000040"})", 1, 2.0},
      {R"({"rest":"0000803"})", 0, 0},            // three bytes are not enough
      {R"({"rest":12})", 0, 0},
      {R"({"other":"0000803F"})", 0, 0},
      {R"("0000803F")", 0, 0},
      {R"({"rest":"\u00e9\u00e90000803F"})", 0, 1.0},  // pairs are bytes: é is two of them
  };
  for (const Case& c : cases) {
    const esm::Value v = esm::Value::parse(c.value);
    EXPECT_EQ(rest_float_field(&v, c.n), c.want) << c.value << " " << c.n;
  }
  EXPECT_EQ(rest_float_field(nullptr, 0), 0);
}

}  // namespace
}  // namespace ziz::game
