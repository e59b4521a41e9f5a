/*
 * Runs the shared item and reference reads against a small sample world and pins their edge
 * values. A fixture builds the world afresh for each test, and the tests then move references,
 * edit form fields or set faction ranks before asking. The expected numbers fix the rounding,
 * clamping and fallback rules that command modules get from these reads.
 */
#include "ziz/game/extender/showoff4/item_services.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER_REF;

testing::ActorParts typed_parts() {
  testing::ActorParts p;
  // The type has to be in the parts before the world is built from them, because the biped test
  // reads this form as an armor.
  p.set_type(sample::HAT, "ARMO");
  return p;
}

struct ItemServicesTest : ::testing::Test {
  testing::DataGame g{typed_parts()};
  // Bound to a member of g, so it must stay declared after g.
  Game& game = g.game;

  // Works only for a reference the sample world already holds, since the lookup result is
  // unwrapped without a check.
  void put(FormId ref, FormId cell, sim::Vec3 pos) {
    sim::RefState* s = sim::ref_mut(game.sim, ref).value();
    s->cell = cell;
    s->pos = pos;
  }
};

TEST_F(ItemServicesTest, TheConditionCurveScalesTheValue) {
  struct Case {
    bool has_condition;
    float condition;
    bool force;
    double expected;
  };
  // The curve is (10 * condition)^1.5 * 0.0316, with the factor as a float, so even a full
  // condition loses a little: 100 becomes about 99.928.
  const double full = std::pow(10.0, 1.5) * double(0.0316f);  // about 0.99928
  // Conditions outside 0 to 1 count as the nearer end: 1.5 gives what 1 gives, and -1 gives 0.
  // With force, an item without condition is priced as if at full condition, so its 0.2 is
  // ignored.
  const Case cases[] = {
      {true, 1, false, 100 * full},     {true, 1.5f, false, 100 * full},
      {true, 0, false, 0},              {true, -1, false, 0},
      {false, 0.2f, false, 100},        {false, 0.2f, true, 100 * full},
      {true, 0.25f, false, 100 * std::pow(2.5, 1.5) * double(0.0316f)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(item_condition_value(game, 100, c.has_condition, c.condition, c.force), c.expected, 1e-9)
        << c.condition;
  EXPECT_NEAR(full, 0.99928, 1e-5);
}

TEST_F(ItemServicesTest, DistancesOnlyWithinOnePlace) {
  put(sample::ROCK_REF, sample::CELL, {0, 0, 0});
  put(sample::CHEST_REF, sample::CELL_WEST, {3, 4, 12});  // another cell of the same worldspace
  put(sample::SAFE_REF, sample::INTERIOR, {0, 0, 0});
  // The offsets 3, 4 and 12 give the square root of 9 + 16 + 144 = 169, which is exactly 13.
  EXPECT_EQ(ref_position_check(game, sample::ROCK_REF, sample::CHEST_REF), 13.0);
  EXPECT_EQ(ref_position_check(game, sample::ROCK_REF, sample::SAFE_REF), std::nullopt);
  EXPECT_EQ(ref_position_check(game, sample::SAFE_REF, sample::ROCK_REF), std::nullopt);
  EXPECT_EQ(ref_position_check(game, sample::ROCK_REF, 0xABCDEF), std::nullopt);
}

TEST_F(ItemServicesTest, TheLocationTextNamesTheInteriorOrTheWorldspace) {
  set_form_field(game.field_edits, sample::INTERIOR, "DATA/", ScriptValue::num(1));
  // Coordinates are cut toward zero, not rounded down: 1.9 gives 1 and -2.9 gives -2.
  put(sample::SAFE_REF, sample::INTERIOR, {1.9f, -2.9f, 10.2f});
  EXPECT_EQ(ref_location_text(game, sample::SAFE_REF), "0x2002 1 -2 11");
  // A value too large for 32 bits stops at the limit and NaN becomes 0. The z of -0.5 is cut to 0
  // before 1 is added; adding first would give 0.5 and print 0.
  put(sample::ROCK_REF, sample::CELL, {-1e12f, NAN, -0.5f});
  EXPECT_EQ(ref_location_text(game, sample::ROCK_REF), "0x3000 -2147483648 0 1");
  EXPECT_EQ(ref_location_text(game, 0xABCDEF), "");
}

TEST_F(ItemServicesTest, BipedFlagsOfWeaponsAndArmor) {
  EXPECT_EQ(item_biped_flags(game, sample::PISTOL), 0x20u);
  EXPECT_EQ(item_biped_flags(game, sample::STIMPAK), 0u);
  EXPECT_EQ(item_biped_flags(game, 0xABCDEF), 0u);
  EXPECT_EQ(item_biped_flags(game, sample::HAT), 0x6u);  // the armor's own slots
  // 0x1FFFFF has 21 bits set, and the top one is masked off.
  set_form_field(game.field_edits, sample::HAT, "BMDT/biped_flags", ScriptValue::num(0x1FFFFF));
  EXPECT_EQ(item_biped_flags(game, sample::HAT), 0xFFFFFu);
  // A negative number gives no slots; wrapping it to unsigned and masking would give 0xFFFFB.
  set_form_field(game.field_edits, sample::HAT, "BMDT/biped_flags", ScriptValue::num(-5));
  EXPECT_EQ(item_biped_flags(game, sample::HAT), 0u);
}

TEST_F(ItemServicesTest, TheActorsOwnRankComesFirst) {
  constexpr FormId FACTION = 0x7777;
  EXPECT_FALSE(actor_in_faction(game, SETTLER_REF, FACTION, true));
  actor_entry_mut(game, SETTLER_REF).factions[FACTION] = 0;
  EXPECT_TRUE(actor_in_faction(game, SETTLER_REF, FACTION, false));
  // Rank 0 counts as membership and -1 does not, even with the full lookup allowed.
  actor_entry_mut(game, SETTLER_REF).factions[FACTION] = -1;
  EXPECT_FALSE(actor_in_faction(game, SETTLER_REF, FACTION, true));
}

}  // namespace
}  // namespace ziz::game
