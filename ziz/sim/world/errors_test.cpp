/*
 * Pins the exact wording of the world's errors and keeps the enum, its count and the texts in
 * step. One table pairs an error from each factory with its expected line; the loop compares both
 * ways of getting the text and marks the kind as seen. The checks after the loop then fail if a
 * kind has no row or the count no longer matches the enum.
 */
#include "ziz/sim/world/errors.hpp"

#include <gtest/gtest.h>

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

TEST(SimError, EveryKindShowsItsText) {
  struct Case {
    SimError error;
    const char* text;
  };
  // The small ids pin the zero-padded, upper-case, eight-digit form: 0xABCDEF must read
  // 0x00ABCDEF. ScriptLocked has two rows because its unequip flag changes the last word.
  const Case cases[] = {
      {SimError::unknown_ref(0x14), "unknown reference 0x00000014"},
      {SimError::unknown_base(0xABCDEF), "unknown base form 0x00ABCDEF"},
      {SimError::unsupported_scene_base(0x1), "0x00000001 is not a supported temporary scene base"},
      {SimError::no_inventory(0xFF000001), "0xFF000001 has no inventory"},
      {SimError::not_inventory_item(0x2), "0x00000002 is not an inventory item"},
      {SimError::non_positive_count(-3), "count must be positive, got -3"},
      {SimError::non_positive_count(0), "count must be positive, got 0"},
      {SimError::deleted(0x3), "0x00000003 is not in the world (deleted)"},
      {SimError::cannot_equip(0x4), "0x00000004 cannot be equipped"},
      {SimError::no_unequipped(0x14, 0x5), "0x00000014 has no unequipped 0x00000005"},
      {SimError::unknown_actor_value("Strenght"), "unknown actor value Strenght"},
      {SimError::no_actor_values(0x6), "0x00000006 has no actor values"},
      {SimError::game_setting_undefined("fNope"),
       "the game setting fNope is not defined by any plugin"},
      {SimError::game_setting_wrong_kind("iX"), "the game setting iX holds another kind of value"},
      {SimError::global_undefined("GameYear"), "the global GameYear is not defined by any plugin"},
      {SimError::quest_item(0x7), "0x00000007 is a quest item: the player cannot drop it"},
      {SimError::dynamic_id_taken(0xFF000000), "0xFF000000 is taken, or not a dynamic FormID"},
      {SimError::broken(0x8), "0x00000008 is broken: it cannot be equipped until it is repaired"},
      {SimError::script_locked(0x9, false),
       "0x00000009 was locked by a script and cannot be equipped"},
      {SimError::script_locked(0x9, true),
       "0x00000009 was locked by a script and cannot be unequipped"},
      {SimError::power_armour(0xA),
       "0x0000000A is power armour: the player lacks the training to wear it"},
      {SimError::leveled_nesting(0xB),
       "leveled list nesting deeper than 32 at 0x0000000B (cycle?)"},
  };
  bool seen[SIM_ERROR_KINDS] = {};
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.text);
    // Goes through the fmt::formatter specialisation, with text before the placeholder to show
    // that it works inside a longer format.
    EXPECT_EQ(fmt::format("world: {}", c.error), std::string("world: ") + c.text);
    // The kind's number is the index, so SIM_ERROR_KINDS must grow with the enum to keep it inside
    // the array.
    seen[static_cast<int>(c.error.kind)] = true;
  }
  for (int k = 0; k < SIM_ERROR_KINDS; ++k) EXPECT_TRUE(seen[k]) << "kind " << k;
  // LeveledNesting is the last enumerator, number 19 against a count of 20. A kind added after it
  // must replace it here.
  EXPECT_EQ(static_cast<int>(SimErrorKind::LeveledNesting), SIM_ERROR_KINDS - 1);
}

}  // namespace
}  // namespace ziz::sim
