// The report's counts taken through the recent keys against the plain
// count of every key: more keys in turn than are kept, keys that differ by
// a byte or by their length, and pairs that spell the same key apart.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/game/convert/recent_counts.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(RecentCounts, CountsWhatThePlainCountCounts) {
  const std::vector<std::string> keys = {"reference_places", "reference_place", "reference_placeS", "ref_scales",
                                         "a",  "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
                                         // alike in length and first eight bytes, the last two also in their last eight
                                         "container_iXem", "container_iYem", "reference_A_places_all",
                                         "reference_B_places_all",
                                         // seventeen bytes: the first and last eight leave out only the middle one
                                         "inventory_A_items", "inventorY_A_items"};
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"ref_owner", "not an NPC_ or FACT record"}, {"ref_owner", "not an NPC_ or FACT recorD"},
      {"x: y", "z"}, {"x", "y: z"},  // the same key
      {"container_item", "unknown or non-container/non-inventory form"}, {"p", ""}, {"", "p"}, {"q", "r"},
      // one side shorter than eight bytes: the ends of the key span the separator
      {"abc", "defghijklmnopqrstu"}, {"abc", "defghijkXmnopqrstu"}, {"lock_key_item", "x"}, {"lock_key_itex", "x"},
      // long keys alike but for a byte between their first and last eight, and one spelled apart
      {"category_one", "a reason of some length"}, {"category_onX", "a reason of some length"},
      {"category_one", "a reason oX some length"}, {"category_one: a", "reason of some length"},
      {"category_one: a reason of", "some length"}};
  ReportCounts through_recent, plain, pairs_recent, pairs_plain;
  RecentCounts recent(through_recent), recent_pairs(pairs_recent);
  ChaCha8 rng = ChaCha8::from_seed(5);
  for (int i = 0; i < 4000; ++i) {
    // Runs of one key, then a jump anywhere: both the kept and the evicted paths.
    const std::uint32_t draw = rng.next_u32();
    const std::size_t k = draw % 4 == 0 ? draw / 4 % keys.size() : draw / 4 % 3;
    recent.add(keys[k]);
    count_report_key(plain, keys[k]);
    const auto& [category, reason] = pairs[draw / 16 % pairs.size()];
    recent_pairs.add(category, reason);
    count_report_pair(pairs_plain, category, reason);
  }
  EXPECT_EQ(through_recent, plain);
  EXPECT_EQ(pairs_recent, pairs_plain);
  EXPECT_TRUE(pairs_recent.contains("x: y: z"));
}

// Tallies counted in place among the recent keys' counts of the same keys:
// the report as the plain count has it, and no key for a tally not counted.
TEST(KeyTally, CountsInPlaceWhatThePlainCountCounts) {
  ReportCounts through, plain;
  RecentCounts recent(through);
  KeyTally places(recent, "reference_places");
  KeyTally owner(recent, "ref_owner", "not an NPC_ or FACT record");
  KeyTally spelled_apart(recent, "x: y", "z");
  KeyTally never(recent, "never_counted");
  ChaCha8 rng = ChaCha8::from_seed(9);
  for (int i = 0; i < 2000; ++i) {
    switch (rng.next_u32() % 6) {
      case 0: places.add(); count_report_key(plain, "reference_places"); break;
      case 1: recent.add("reference_places"); count_report_key(plain, "reference_places"); break;
      case 2: owner.add(); count_report_pair(plain, "ref_owner", "not an NPC_ or FACT record"); break;
      case 3: recent.add("ref_owner", "not an NPC_ or FACT record"); count_report_key(plain, "ref_owner: not an NPC_ or FACT record"); break;
      case 4: spelled_apart.add(); count_report_key(plain, "x: y: z"); break;
      default: recent.add("x", "y: z"); count_report_key(plain, "x: y: z"); break;
    }
  }
  EXPECT_EQ(through, plain);
  EXPECT_FALSE(through.contains("never_counted"));
}

}  // namespace
}  // namespace ziz::game
