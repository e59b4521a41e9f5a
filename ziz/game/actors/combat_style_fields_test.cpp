/*
 * Checks the table as a whole: the names are unique, the setters write separate fields, and the
 * conversions hold at their limits.
 */
#include "ziz/game/actors/combat_style_fields.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using snap::CombatStyleData;

TEST(CombatStyleFields, SixtyFourRowsWithUniqueNames) {
  ASSERT_EQ(CSTY_FIELDS.size(), 64u);
  std::set<std::string> names;
  for (const CombatStyleField& f : CSTY_FIELDS) {
    EXPECT_TRUE(f.tag == "CSSD" || f.tag == "CSTD" || f.tag == "CSAD") << f.tag;
    // The set drops repeats, so a size of 64 below means that no name occurs twice.
    names.insert(std::string(f.name));
  }
  EXPECT_EQ(names.size(), 64u);
  EXPECT_EQ(combat_style_field(64), nullptr);
  EXPECT_EQ(fmt::format("{}/{}", CSTY_FIELDS[15].tag, CSTY_FIELDS[15].name), "CSTD/dodge_chance");
}

TEST(CombatStyleFields, EverySetterWritesAFieldOfItsOwn) {
  // Each row but the dropped one changes the record, and no two change it alike.
  std::set<std::size_t> dropped;
  std::vector<CombatStyleData> written;
  for (std::size_t i = 0; i < CSTY_FIELDS.size(); ++i) {
    CombatStyleData style;
    // The 7 has to differ from each field's default, or a working setter would look like a dropped
    // one.
    CSTY_FIELDS[i].set(style, 7);
    if (style == CombatStyleData{}) {
      dropped.insert(i);
      continue;
    }
    // Two setters aimed at the same field would produce equal records, so this catches a row
    // copied without changing its member.
    for (const CombatStyleData& other : written) EXPECT_FALSE(other == style) << CSTY_FIELDS[i].name;
    written.push_back(style);
  }
  EXPECT_EQ(dropped, std::set<std::size_t>{40});  // acrobatic_dodge_chance is not kept
}

TEST(CombatStyleFields, Conversions) {
  struct Case {
    double value;
    std::uint32_t stored;
  };
  for (const Case& c : {Case{-1, 0}, Case{5e9, 4294967295u}, Case{2.9, 2}, Case{std::nan(""), 0}}) {
    CombatStyleData style;
    // Starting from 99 shows that the expected zeros were written and not merely left there.
    style.weapon_restrictions = 99;
    CSTY_FIELDS[9].set(style, c.value);
    EXPECT_EQ(style.weapon_restrictions, c.stored) << c.value;
  }
  CombatStyleData style;
  CSTY_FIELDS[38].set(style, 0.1);
  EXPECT_EQ(style.hold_timer_min, 0.1f);
  CSTY_FIELDS[0].set(style, 12.5);
  EXPECT_EQ(style.cover_search_radius, 12.5f);
}

}  // namespace
}  // namespace ziz::game
