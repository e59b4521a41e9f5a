/*
 * Checks the plugin map and the play-time parser through tables of inputs and expected results.
 * The map tests build maps from small plugin lists, then look at the entries, at the ids remapped
 * through them and at the names left over. The play-time test goes through the text overload and
 * ends with one call on a save record.
 */
#include "ziz/save/fos/mod_index.hpp"

#include <gtest/gtest.h>

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

TEST(ModIndexMap, RemapsByTheFiveCases) {
  // Entry 0 matches in spite of its case and entry 1 has no partner, so top bytes 00 and 01 reach
  // the two outcomes of a lookup, while 05 lies past the end.
  const std::vector<std::string> save_plugins = {"FalloutNV.esm", "Missing.esp"};
  const std::vector<std::string> load_order = {"falloutnv.esm", "DeadMoney.esm"};
  const ModIndexMap map = build_mod_index_map(save_plugins, load_order);
  ASSERT_EQ(map.entries.size(), 2u);
  EXPECT_EQ(map.entries[0], (ModIndexEntry{true, 0}));
  EXPECT_FALSE(map.entries[1].found);

  struct Case {
    std::uint32_t in;
    std::optional<std::uint32_t> out;
  };
  const Case cases[] = {
      {0, 0},                    // the null form
      {0xFF000010, 0xFF000010},  // created in the save
      {0x05000001, std::nullopt},  // beyond the save's plugins
      {0x00123456, 0x00123456},  // matched
      {0x01000ABC, std::nullopt},  // plugin not in the load order
  };
  for (const auto& c : cases) EXPECT_EQ(remap_form_id(map, c.in), c.out) << std::hex << c.in;
  EXPECT_EQ(unmatched_save_plugins(map), (std::vector<std::string>{"Missing.esp"}));
}

TEST(ModIndexMap, MatchingRules) {
  // 256 names put the last one at position 255, which a top byte cannot use because FF marks forms
  // created in the save.
  std::vector<std::string> long_order(256, "filler.esp");
  long_order[255] = "Late.esp";
  std::vector<std::string> twice = {"a.esp", "Moved.esm", "b.esp", "moved.esm"};
  struct Case {
    std::string name;
    std::vector<std::string> load_order;
    ModIndexEntry entry;
  };
  const Case cases[] = {
      {"Late.esp", long_order, {false, 255}},               // position 255 is no index
      {"Moved.esm", twice, {true, 1}},                      // the first of two
      {"Caf\xC3\xA9.esp", {"CAF\xC3\x89.ESP"}, {false, 0}},  // non-ASCII case differs
      {"Moved.esm", {"Moved.esm2"}, {false, 0}},
  };
  for (const auto& c : cases) {
    const ModIndexMap map = build_mod_index_map(std::vector<std::string>{c.name}, c.load_order);
    EXPECT_EQ(map.entries[0].found, c.entry.found) << c.name;
    // An index without a match carries no promise, so it is left uncompared.
    if (c.entry.found) {
      EXPECT_EQ(map.entries[0].index, c.entry.index) << c.name;
    }
  }
  struct Plugin {
    std::string name;
    int other = 0;
  };
  // The match sits at position 1, so an index left at its default 0 would show.
  const std::vector<Plugin> plugins = {{"x.esm"}, {"FalloutNV.esm"}};
  const auto map = build_mod_index_map(std::vector<std::string>{"falloutnv.ESM"}, std::span<const Plugin>(plugins));
  EXPECT_EQ(map.entries[0], (ModIndexEntry{true, 1}));
}

TEST(PlayTime, ParsesHoursMinutesSeconds) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"12.05.09", 43509},
      {" 1.2.3 ", 3723},
      {"\t\xC2\xA0" "1.2.3\xE3\x80\x80", 3723},  // Unicode white space
      {"0.90.0", 5400},
      {"+1.+2.+3", 3723},
      {"1.2", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"1..3", std::nullopt},
      {"1.-2.3", std::nullopt},
      {"a.b.c", std::nullopt},
      {"+.1.2", std::nullopt},
      {"1 .2.3", std::nullopt},
      {"18446744073709551615.0.0", std::nullopt},  // hours × 3600 overflows
      {"0.0.18446744073709551616", std::nullopt},  // past 64 bits
      {"0.0.18446744073709551615", 18446744073709551615.0},
  };
  // The largest 64-bit value has no exact double; the cast in the parser and the literal above
  // both round to 2^64.
  for (const auto& c : cases) EXPECT_EQ(parse_play_time(std::string_view(c.text)), c.seconds) << c.text;
  FosSave save;
  save.play_time = "0.1.1";
  EXPECT_EQ(parse_play_time(save), 61.0);
}

}  // namespace
}  // namespace ziz::save
