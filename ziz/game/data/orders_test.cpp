/*
 * Checks the orders against results written out by hand: text comparison without case, ids by key
 * table and by rank, rows by column, and the packed word of disabled controls. The sorts are
 * stable and start from shuffled input, so a pair wrongly judged equal keeps its input order and
 * can show up. The last test sets controls in a fixture game source by source and reads the word
 * after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "testing/data_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {


TEST(Orders, TextsWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {{"A.esm", "b.esp", true}, {"b.esp", "A.esm", false}, {"abc", "ABCD", true},
                        {"ABCD", "abc", false},   {"Same", "sAME", false},   {"", "a", true},
                        {"a_", "A[", false}};  // '_' (0x5F) after '[' (0x5B): letters only are lowered
  // Each pair is compared both ways round, because swapping the arguments has to flip the sign.
  for (const Case& c : cases) {
    EXPECT_EQ(icompare(c.a, c.b) < 0, c.less) << c.a << " " << c.b;
    EXPECT_EQ(icompare(c.b, c.a) > 0, c.less) << c.a << " " << c.b;
  }
}

TEST(Orders, IdsByKeyTableAndByRank) {
  auto topic = [](std::uint64_t first, std::uint64_t second) {
    snap::TopicData t;
    t.pair = {first, second};
    return t;
  };
  // Id 20 leads with first number 0 although its second, 9, is the largest. Ids 40 and 50 have no
  // key and follow by id.
  const OrderKeys keys{{30, topic(1, 5)}, {10, topic(1, 2)}, {20, topic(0, 9)}};
  std::vector<FormId> ids{40, 30, 10, 50, 20};
  std::ranges::stable_sort(ids, [&](FormId a, FormId b) { return ordered_id_less(keys, a, b); });
  EXPECT_EQ(ids, (std::vector<FormId>{20, 10, 30, 40, 50}));

  // Id 3500 leads the ranked ids with byte 0; 3600 and 3000 share byte 1 and go by value, 2 before
  // 7.
  const RankTable ranks{{3000, {1, 7}}, {3500, {0, 9}}, {3600, {1, 2}}, {100, {0, 0}}};
  std::vector<FormId> forms{4000, 3000, 5, 2047, 3600, 3500, 100};
  std::ranges::stable_sort(forms, [&](FormId a, FormId b) { return form_rank_less(ranks, a, b); });
  // Low ids first and descending whatever their rank, then the ranked, then the rest.
  EXPECT_EQ(forms, (std::vector<FormId>{2047, 100, 5, 3500, 3600, 3000, 4000}));
}

TEST(Orders, RowsColumnByColumn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Direction up[] = {Direction::Ascending};
  // The two zeros compare equal and a NaN equals nothing, so the checks below need signbit and
  // isnan to tell the places apart.
  std::vector<double> column{nan, 1.0, +0.0, -inf, -0.0, inf, -nan};
  std::ranges::stable_sort(column, [&](double a, double b) {
    const RowKey ka[] = {a}, kb[] = {b};
    return row_less(up, ka, kb);
  });
  EXPECT_TRUE(std::isnan(column[0]) && std::signbit(column[0]));
  EXPECT_EQ(column[1], -inf);
  EXPECT_TRUE(column[2] == 0 && std::signbit(column[2]));
  EXPECT_TRUE(column[3] == 0 && !std::signbit(column[3]));
  EXPECT_EQ(column[4], 1.0);
  EXPECT_EQ(column[5], inf);
  EXPECT_TRUE(std::isnan(column[6]) && !std::signbit(column[6]));

  const Direction mixed[] = {Direction::Ascending, Direction::Descending};
  struct Case {
    std::vector<RowKey> a, b;
    bool less;
  };
  const Case cases[] = {
      {{1.0, std::string("b")}, {1.0, std::string("a")}, true},    // the second column descends
      {{1.0, std::string("a")}, {2.0, std::string("z")}, true},    // the first column decides
      {{1.0, std::string("ab")}, {1.0, std::string("a")}, true},   // longer after shorter, descending
      {{1.0, std::string("a")}, {1.0, std::string("a")}, false},   // equal rows are not less
      {{std::string("B")}, {std::string("a")}, true},              // texts by bytes
  };
  for (const Case& c : cases) EXPECT_EQ(row_less(mixed, c.a, c.b), c.less);
}

TEST(Orders, DisabledControlsOfBothSetsAndEverySource) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  EXPECT_EQ(player_controls_disabled(game), 0u);
  game.player.controls_disabled[0] = true;  // movement
  game.controls_disabled_sources["mod.esp"][6] = 1;  // sneaking
  // Control 0 fills byte 0 and control 6 fills byte 6, hence the 1 at bit 48.
  EXPECT_EQ(player_controls_disabled(game), 0x0001'0000'0000'0001u);
  game.controls_disabled_second[2] = 1;
  // Control 0 is now set twice: ORing leaves byte 0 at 1 where a sum would give 2.
  game.controls_disabled_sources["other.esp"][0] = 1;
  EXPECT_EQ(player_controls_disabled(game), 0x0001'0000'0001'0001u);
}

}  // namespace
}  // namespace ziz::game
