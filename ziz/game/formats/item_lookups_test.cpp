#include "ziz/game/formats/item_lookups.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId MOD_A = 0x7500, MOD_C = 0x7502;
constexpr FormId CLONE = 0xFF000200, CLONE_OF_CLONE = 0xFF000201;

// The sample pistol names mods for its first and third slot.
testing::DataParts parts() {
  testing::DataParts p;
  snap::WeaponData weapon;
  weapon.mod_forms = {MOD_A, std::nullopt, MOD_C};
  std::get<snap::BaseItem>(p.sim.bases.at(sample::PISTOL).data).weapon = weapon;
  return p;
}

TEST(WeaponModSlots, RecordSlotsUnderTheEditsOfTheFormThenOfItsSource) {
  testing::DataGame g(parts());
  Game& game = g.game;
  const auto edit = [&](FormId form, const char* key, FormId value) {
    game.field_edits.values.insert_or_assign(FieldKey{form, key}, script::ScriptValue::ref(value));
  };
  EXPECT_EQ(weapon_mod_slots(game, sample::PISTOL), 5);
  EXPECT_EQ(weapon_mod_slots(game, sample::HAT), 0);  // no weapon

  // Clones read their source, to the end of a chain.
  game.instance_parents = {{CLONE, sample::PISTOL}, {CLONE_OF_CLONE, CLONE}};
  EXPECT_EQ(weapon_mod_slots(game, CLONE_OF_CLONE), 5);

  edit(sample::PISTOL, "WMI2/", MOD_A);  // fills the empty slot
  edit(sample::PISTOL, "WMI1/", 0);      // empties a slot the record fills
  EXPECT_EQ(weapon_mod_slots(game, sample::PISTOL), 6);
  EXPECT_EQ(weapon_mod_slots(game, CLONE), 6);
  edit(CLONE, "WMI1/", MOD_A);  // the clone's own edit comes first
  EXPECT_EQ(weapon_mod_slots(game, CLONE), 7);

  // An edit that is no form leaves the record's slot.
  game.field_edits.values.insert_or_assign(FieldKey{sample::PISTOL, "WMI3/"}, script::ScriptValue::num(0));
  EXPECT_EQ(weapon_mod_slots(game, sample::PISTOL), 6);
  edit(sample::HAT, "WMI3/", MOD_C);
  EXPECT_EQ(weapon_mod_slots(game, sample::HAT), 4);
}

}  // namespace
}  // namespace ziz::game
