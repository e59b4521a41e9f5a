/*
 * Checks how a weapon's three mod slots are read, from the weapon record and from the mod bits of
 * an equipped stack. The fixture builds a game holding one weapon record, and the tests then lay
 * script field edits over it to see the answers change. Bit n-1 of the mod flags stands for slot
 * n, so 0b010 is slot 2. The last test needs no game data and works on an inventory alone.
 */
#include "ziz/game/extender/jip_shared/weapon_mods.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <string_view>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId GUN = 0x7D00, ITEM = 0x7D01, OTHER = 0x7D02;

// Slot 1 and 3 have mod items; slot 2 names an effect but no item.
DataParts parts() {
  DataParts p;
  p.add_record(GUN, "WEAP",
               {{"WMI1", R"("0x00007D10")"},
                {"WMI2", R"("0x00000000")"},
                {"WMI3", R"("0x00007D12")"},
                {"DNAM", R"({"effect_mod1":3,"effect_mod2":5,"effect_mod3":11})"}});
  return p;
}

class WeaponMods : public ::testing::Test {
 protected:
  WeaponMods() : g(parts()) {}
  DataGame g;
};

TEST_F(WeaponMods, RecordSlotsNeedAModItem) {
  EXPECT_TRUE(weapon_slot_has_mod_type(g.game, GUN, 3, 1));
  // Slot 2 names effect 5 but its item id is zero, so the record lookup refuses it; the overlay
  // below supplies an item and turns the answer.
  EXPECT_FALSE(weapon_slot_has_mod_type(g.game, GUN, 5, 2));
  // The fraction is cut, so 3.9 looks for effect 3 and finds slot 1.
  EXPECT_EQ(weapon_has_mod_type(g.game, 3.9, GUN), (ModSlot{true, 1}));
  EXPECT_EQ(weapon_has_mod_type(g.game, 11, GUN), (ModSlot{true, 3}));
  EXPECT_EQ(weapon_has_mod_type(g.game, 5, GUN), (ModSlot{}));
  EXPECT_EQ(weapon_has_mod_type(g.game, 3, OTHER), (ModSlot{}));
  // The overlay gives slot 2 an item and slot 1 another effect.
  set_form_field(g.game.field_edits, GUN, "WMI2/", ScriptValue::ref(0x7D11));
  set_form_field(g.game.field_edits, GUN, "DNAM/effect_mod1", ScriptValue::num(9));
  EXPECT_EQ(weapon_has_mod_type(g.game, 5, GUN), (ModSlot{true, 2}));
  EXPECT_EQ(weapon_has_mod_type(g.game, 3, GUN), (ModSlot{}));
}

TEST_F(WeaponMods, InstalledModsByBit) {
  EXPECT_TRUE(installed_mod_has_type(0b010, g.game, GUN, 5, 1, 3));  // no item needed
  EXPECT_FALSE(installed_mod_has_type(0b010, g.game, GUN, 3, 1, 3));
  // Effect 11 sits in slot 3, outside slots 1 to 2, so the full set of bits does not help; a first
  // slot past the last, as 2 to 1 below, likewise finds nothing.
  EXPECT_FALSE(installed_mod_has_type(0b111, g.game, GUN, 11, 1, 2));
  EXPECT_TRUE(installed_mod_has_type(0b111, g.game, GUN, 11.5, 1, 3));
  EXPECT_FALSE(installed_mod_has_type(0b111, g.game, GUN, 3, 2, 1));

  const std::string_view silence[] = {"Silence"};
  const std::string_view lower[] = {"silence", "Suppressor"};
  EXPECT_TRUE(installed_mod_name_in(0b100, g.game, GUN, silence, 3));
  EXPECT_FALSE(installed_mod_name_in(0b011, g.game, GUN, silence, 3));
  // Names compare with their case, so silence does not match Silence.
  EXPECT_FALSE(installed_mod_name_in(0b100, g.game, GUN, lower, 3));
  EXPECT_TRUE(any_installed_mod_name_in(0b100, g.game, GUN, silence));
  EXPECT_FALSE(any_installed_mod_name_in(0b011, g.game, GUN, silence));
  // Codes without a name give the empty one; a stored text is the name.
  const std::string_view empty[] = {""};
  EXPECT_TRUE(installed_mod_name_in(0b001, g.game, GUN, empty, 1));
  set_form_field(g.game.field_edits, GUN, "DNAM/effect_mod1", ScriptValue::str("silence"));
  EXPECT_TRUE(installed_mod_name_in(0b001, g.game, GUN, lower, 1));
  set_form_field(g.game.field_edits, GUN, "DNAM/effect_mod1", ScriptValue::ref(11));
  // A form reference gives no name at all, not even the empty one that effect 3 gave.
  EXPECT_FALSE(installed_mod_name_in(0b001, g.game, GUN, empty, 1));
}

TEST(EquippedStackModFlags, FirstEquippedStack) {
  sim::Inventory inv;
  sim::insert_items(inv, ITEM, 1, sim::ItemExtra{.mods = 0b001});
  // The mods of a stack that is not equipped do not count.
  EXPECT_EQ(equipped_stack_mod_flags(&inv, ITEM), 0);
  sim::insert_items(inv, ITEM, 1, sim::ItemExtra{.equipped = true, .mods = 0b110});
  sim::sync_equipped_index(inv, ITEM);
  EXPECT_EQ(equipped_stack_mod_flags(&inv, ITEM), 0b110);
  EXPECT_EQ(equipped_stack_mod_flags(&inv, OTHER), 0);
  EXPECT_EQ(equipped_stack_mod_flags(std::unexpected(sim::SimError{}), ITEM), 0);
}

}  // namespace
}  // namespace ziz::game
