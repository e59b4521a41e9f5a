/*
 * Tests the weapon sound slots and two actor helpers against a small rules game. sound_game builds
 * the world: two weapons, two sounds, a form that is no sound, and a clone whose parent is PISTOL.
 * The first test reads authored texts slot by slot, the second puts replacements over them and
 * copies them, and the third covers actor references and the fall damage fallbacks. Each test
 * builds its own game, so replacements made in one do not reach another.
 */
#include "ziz/game/dialogue/weapon_sounds.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/command_calls.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId PISTOL = 0x8F01, RIFLE = 0x8F02, SHOT = 0x8F10, SHOT_2 = 0x8F11, CLONE = 0xFF000B01,
                 NOT_A_SOUND = 0x8F20;

// Reads four characters without looking at the length, so the text must have at least four.
snap::Signature sig(std::string_view s) {
  return {std::uint8_t(s[0]), std::uint8_t(s[1]), std::uint8_t(s[2]), std::uint8_t(s[3])};
}

testing::StoredRecord weapon(FormId id, std::vector<std::pair<std::string, std::string>> subrecords) {
  return testing::StoredRecord{id, esm::RecordHeader{sig("WEAP"), 0, 0, id, 0, 15, 0}, {}, 0, std::move(subrecords)};
}

// PISTOL's record carries one spelling of a form id per slot, good and bad, for the slot table
// test. RIFLE gets a record type but no stored record, so it is a weapon without authored sounds.
testing::RulesGame sound_game() {
  auto g = testing::rules_game({.data =
                                    [](snap::GameData& d) {
                                      d.record_types[PISTOL] = sig("WEAP");
                                      d.record_types[RIFLE] = sig("WEAP");
                                      d.record_types[SHOT] = sig("SOUN");
                                      d.record_types[SHOT_2] = sig("SOUN");
                                      d.record_types[NOT_A_SOUND] = sig("MISC");
                                      d.record_types[testing::sample::RAIDER] = sig("NPC_");
                                    },
                                .records = {weapon(PISTOL, {{"SNAM", R"("0x00008F10")"},
                                                            {"SNAM", R"("0x+8f11")"},
                                                            {"XNAM", R"("0x-8F10")"},
                                                            {"NAM7", R"("0x")"},
                                                            {"TNAM", R"("0x+")"},
                                                            {"NAM6", R"("0x1FFFFFFFF")"},
                                                            {"UNAM", R"("8F10")"},
                                                            {"NAM9", "7"},
                                                            {"YNAM", R"("0x8F1G")"}})}});
  // The clone is known only by its parent: it has no record type or record of its own, so its
  // answers have to come through PISTOL.
  g->instance_parents[CLONE] = PISTOL;
  return g;
}

TEST(WeaponSounds, TheRecordsTextsBySlot) {
  auto g = sound_game();
  struct Case {
    std::uint8_t slot;
    std::optional<FormId> sound;
    const char* why;
  };
  // Slot 8 has no subrecord in the record at all, and 14 is the first number past the table; both
  // must read as none, like a malformed text.
  const Case cases[] = {
      {0, SHOT, "eight digits"},     {1, SHOT_2, "a plus after 0x, lower case"}, {2, std::nullopt, "a minus"},
      {3, std::nullopt, "no digits"}, {4, std::nullopt, "a sign alone"},         {5, std::nullopt, "past 32 bits"},
      {6, std::nullopt, "no 0x"},    {7, std::nullopt, "not a text"},            {8, std::nullopt, "no subrecord"},
      {12, std::nullopt, "a stray letter"}, {14, std::nullopt, "no slot 14"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weapon_sound(*g, PISTOL, c.slot), c.sound) << c.why;
    EXPECT_EQ(weapon_sound(*g, CLONE, c.slot), c.sound) << "clone: " << c.why;
  }
  // SHOT is a sound and no weapon, so even valid slot numbers must give nothing.
  for (std::uint8_t slot = 0; slot < 14; ++slot) EXPECT_EQ(weapon_sound(*g, SHOT, slot), std::nullopt);
}

TEST(WeaponSounds, ReplacementsWinAndAreChecked) {
  auto g = sound_game();
  // Three refusals, one for each check; the empty map afterwards shows that a refused call stores
  // nothing.
  EXPECT_FALSE(set_weapon_sound(*g, PISTOL, 0, NOT_A_SOUND));
  EXPECT_FALSE(set_weapon_sound(*g, SHOT, 0, SHOT));  // no weapon
  EXPECT_FALSE(set_weapon_sound(*g, PISTOL, 14, SHOT));
  EXPECT_TRUE(g->weapon_sound_overrides.empty());

  EXPECT_TRUE(set_weapon_sound(*g, PISTOL, 0, std::nullopt));  // silence over the record's sound
  EXPECT_EQ(weapon_sound(*g, PISTOL, 0), std::nullopt);
  EXPECT_EQ(weapon_sound(*g, CLONE, 0), SHOT);  // the clone has no replacement of its own
  EXPECT_TRUE(set_weapon_sound(*g, CLONE, 0, SHOT_2));
  EXPECT_EQ(weapon_sound(*g, CLONE, 0), SHOT_2);

  EXPECT_TRUE(set_weapon_sound(*g, PISTOL, PICKUP_SOUND_SLOT, SHOT_2));
  // The copy must carry the silence of slot 0 as well as the sound of slot 12.
  copy_weapon_sounds(*g, PISTOL, RIFLE);
  EXPECT_EQ(weapon_sound(*g, RIFLE, 0), std::nullopt);
  EXPECT_EQ(weapon_sound(*g, RIFLE, PICKUP_SOUND_SLOT), SHOT_2);
  // PISTOL and RIFLE hold slots 0 and 12 and CLONE holds slot 0, which makes five. RIFLE has no
  // authored sound, so its slot 0 reads none either way, and only this count shows that the
  // silence was copied.
  EXPECT_EQ(g->weapon_sound_overrides.size(), 5u);
}

TEST(WeaponSounds, ActorReferencesAndFallDamage) {
  auto g = sound_game();
  EXPECT_TRUE(is_actor_reference(*g, PLAYER_REF));
  EXPECT_TRUE(is_actor_reference(*g, testing::sample::RAIDER_REF));
  EXPECT_FALSE(is_actor_reference(*g, testing::sample::RAIDER));  // a base form
  EXPECT_FALSE(is_actor_reference(*g, PISTOL));
  // An actor whose base is a clone a script made (as one placed from it),
  // and a clone of that clone.
  FormId base = testing::sample::RAIDER;
  // The first pass clones RAIDER and the second clones that clone, because base carries over from
  // pass to pass.
  for (int depth = 1; depth <= 2; ++depth) {
    const script::CommandResult made = testing::call_command(*g, "tempcloneform", {script::ScriptValue::ref(base)});
    const script::ScriptValue* v = std::get_if<script::ScriptValue>(&made.v);
    ASSERT_TRUE(v != nullptr && v->as_ref() != nullptr);
    base = v->as_ref()->id;
    // The placed reference is pointed at the new clone, so the actor test has to follow the clone
    // back to an NPC.
    sim::ref_mut(g->sim, testing::sample::RAIDER_REF).value()->base = base;
    EXPECT_TRUE(is_actor_reference(*g, testing::sample::RAIDER_REF)) << depth;
    EXPECT_FALSE(is_actor_reference(*g, base)) << depth;
  }

  EXPECT_EQ(fall_damage_mult(*g, testing::sample::RAIDER_REF), 1.0);
  g->default_fall_damage_mult = 0.5;
  g->fall_damage_mults[PLAYER_REF] = 2;
  // With no multiplier of its own the raider moves from 1 to the new default of 0.5, while the
  // player's own 2 wins over it.
  EXPECT_EQ(fall_damage_mult(*g, testing::sample::RAIDER_REF), 0.5);
  EXPECT_EQ(fall_damage_mult(*g, PLAYER_REF), 2);
}

}  // namespace
}  // namespace ziz::game
