#include "ziz/snap/form_text.hpp"

#include <gtest/gtest.h>

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

TEST(FormIdText, EightUpperCaseDigits) {
  EXPECT_EQ(form_id_text(0x14), "0x00000014");
  EXPECT_EQ(form_id_text(0xFF00ABCD), "0xFF00ABCD");
}

TEST(ParseHexFormId, Accepts) {
  struct Case {
    std::string_view text;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"0", 0},
      {"f", 15},
      {"F", 15},
      {"0x1F", 31},
      {"0X1f", 31},
      {"1f", 31},
      {"ffffffff", 0xFFFFFFFF},
      {"0xFfFfFfFf", 0xFFFFFFFF},
      {"00000000", 0},
      {"+7", 7},
      {"+1234567", 0x1234567},
      {"0x+1", 1},
      {"0x00000014", 0x14},
  };
  for (const Case& c : cases) {
    auto got = parse_hex_form_id(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ParseHexFormId, RefusesWithTheWholeText) {
  const std::string_view cases[] = {
      "",    "0x",    "0X", "123456789", "0x123456789", "+12345678", "+", "-",
      "0x+", "0x-",   "-1", "0x-1",      "++1",         "+-1",       "g", "x1",
      "0y1", "0x0x1", " 1", "1 ",        "\x80",        "1\xff",
  };
  for (std::string_view text : cases) {
    auto got = parse_hex_form_id(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().message, fmt::format("not a hex FormID: {}", text));
  }
}

ItemStack stack(std::int32_t count, StackProps p = {}) { return {count, p}; }

TEST(CompactInventory, BareOnlyForOnePlainStack) {
  StackProps equipped;
  equipped.equipped = true;
  StackProps full_condition;
  full_condition.condition = 100.0f;
  InventoryItems items;
  items[0x30] = {stack(5)};
  items[0x10] = {stack(5, equipped)};
  items[0x20] = {stack(3), stack(4)};
  items[0x40] = {};
  items[0x50] = {stack(-2)};
  items[0x60] = {stack(1, full_condition)};
  items[0x70] = {stack(2147483647), stack(1)};
  items[0x80] = {stack(-2147483647 - 1), stack(-5)};
  items[0x90] = {stack(2147483647), stack(2147483647), stack(-2147483647 - 1)};

  CompactInventory got = compact_inventory(items);
  CompactInventory want;
  want[0x10] = GroupedStacks{5, {stack(5, equipped)}};
  want[0x20] = GroupedStacks{7, {stack(3), stack(4)}};
  want[0x30] = BareStacks{5};
  want[0x40] = GroupedStacks{0, {}};
  want[0x50] = BareStacks{-2};
  want[0x60] = GroupedStacks{1, {stack(1, full_condition)}};
  // Totals hold at the ends of the 32-bit range instead of wrapping; a sum
  // that comes back inside it is exact.
  want[0x70] = GroupedStacks{2147483647, {stack(2147483647), stack(1)}};
  want[0x80] = GroupedStacks{-2147483647 - 1, {stack(-2147483647 - 1), stack(-5)}};
  want[0x90] = GroupedStacks{2147483646, {stack(2147483647), stack(2147483647), stack(-2147483647 - 1)}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(compact_inventory({}).empty());
}

}  // namespace
}  // namespace ziz::snap
