/*
 * Runs the module's commands by their script names against a small sample world and checks both
 * the answer and the state left behind. The fixture builds a new game for each of its tests, so
 * edits made in one do not reach the next; the grid edge test builds its own game because it needs
 * another cell grid. Within a test the order of steps matters, since later expectations count on
 * items, conditions and overrides that earlier commands left. Commands from other modules, such as
 * tempcloneform and setraceagerace, are called the same way to prepare state.
 */
#include "ziz/game/extender/inventory_refs/inventory_refs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
// num and ref build whole expected results. A failed command is told from a successful one only by
// the value, and the type of the zero matters: some commands fail with the number 0, others with
// the null reference.
CommandResult num(double x) { return CommandResult{n(x)}; }
CommandResult ref(FormId id) { return CommandResult{r(id)}; }

constexpr FormId AMMO_A = HOLOTAPE, AMMO_B = STIMPAK, AMMO_LIST = 0x5E10;  // the player starts with 3 stimpaks
constexpr FormId HUMAN = 0x5E20, CHILD = 0x5E21, ELDER = 0x5E22, GHOUL = 0x5E23;
constexpr FormId HEADED = 0x5E30;

// Game data on top of the sample world. Types must be set here because the commands treat a form
// by its record type: weapon, armour, form list, NPC or race.
testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(PISTOL, "WEAP");
  p.set_type(HAT, "ARMO");
  p.set_type(AMMO_LIST, "FLST");
  p.data.form_lists.insert_or_assign(AMMO_LIST, std::vector<FormId>{AMMO_A, AMMO_B});
  p.set_type(RAIDER, "NPC_");
  for (const FormId race : {HUMAN, CHILD, ELDER, GHOUL}) p.set_type(race, "RACE");
  p.data.older_races.insert_or_assign(HUMAN, ELDER);  // the human race has an older race only
  // The order of the two PNAM fields matters: the head parts test expects them back reversed.
  p.add_record(HEADED, "NPC_", {{"PNAM", R"("0x00005E31")"}, {"PNAM", R"("0x00005E32")"}});
  return p;
}

// game refers into g, so g has to be declared first.
struct InventoryRefGame : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  void SetUp() override {
    // Conditions are stored as fractions of these base healths, so a pistol at condition 0.5 has
    // 50 health and a hat at 0.5 has 100.
    set_form_field(game.field_edits, PISTOL, "DATA/health", n(100));
    set_form_field(game.field_edits, HAT, "DATA/health", n(200));
  }
  // Leaving out the last argument makes a call with no receiver at all, which is not the same as a
  // call on form 0: the flag passed on is false.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // The -1 keeps a holder whose count cannot be had apart from one that holds zero of the item.
  std::int32_t units(FormId holder, FormId item) { return sim::item_count(game.sim, holder, item).value_or(-1); }
  // The id is the first temporary id plus the position in the list, so the first pair pushed gets
  // TEMP_INVENTORY_REF_FIRST + 0. The entry names a holder and an item, not a unit or a stack, and
  // it stays in the list when the holder runs out.
  FormId inventory_ref(FormId holder, FormId item) {
    game.temp_inventory_refs.push_back({holder, item});
    return TEMP_INVENTORY_REF_FIRST + static_cast<FormId>(game.temp_inventory_refs.size() - 1);
  }
  // Marks every stack of the item as worn. The actor must have an inventory that already lists the
  // item, as at() throws otherwise. The index is synced last because it has to reflect the flags
  // just set.
  void equip(FormId actor, FormId item) {
    sim::Inventory& inv = **sim::inventory_mut(game.sim, actor);
    for (sim::ItemStack& s : inv.items.at(item)) s.extra.equipped = true;
    sim::sync_equipped_index(inv, item);
  }
};

TEST_F(InventoryRefGame, InventoryReferencesAreCopiedAndMoved) {
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 5, sim::AddCondition::keep()));
  const FormId hats = inventory_ref(CHEST_REF, HAT);
  // A placed rock is a reference but not an inventory reference, so there is no stack behind it to
  // copy or move.
  for (std::string_view name : {"copyir", "removemeir"}) EXPECT_EQ(run(name, {r(RAIDER_REF)}, ROCK_REF), num(0));
  EXPECT_EQ(run("copyiralt", {r(RAIDER_REF)}, ROCK_REF), ref(0));
  // A copy needs a destination, whereas removemeir without one is accepted further down.
  EXPECT_EQ(run("copyir", {}, hats), num(0));

  EXPECT_EQ(run("copyir", {r(RAIDER_REF)}, hats), num(1));
  EXPECT_EQ(units(RAIDER_REF, HAT), 1);
  // Both calls give the same answer, yet each adds a hat: one from copyir and two from here make
  // the 3 checked below, while the chest keeps its 5.
  const CommandResult copied = run("copyiralt", {r(RAIDER_REF)}, hats);
  EXPECT_EQ(run("copyiralt", {r(RAIDER_REF)}, hats), copied);
  EXPECT_EQ(units(RAIDER_REF, HAT), 3);
  EXPECT_EQ(units(CHEST_REF, HAT), 5);

  // A destination that takes nothing (a rock holds no inventory) leaves the source whole.
  EXPECT_EQ(run("removemeir", {r(ROCK_REF)}, hats), num(0));
  EXPECT_EQ(units(CHEST_REF, HAT), 5);
  // A move takes the whole stack, not one unit as a copy does: the raider's 3 and the chest's 5
  // make 8.
  EXPECT_EQ(run("removemeir", {r(RAIDER_REF)}, hats), num(1));
  EXPECT_EQ(units(CHEST_REF, HAT), 0);
  EXPECT_EQ(units(RAIDER_REF, HAT), 8);
  EXPECT_EQ(run("removemeir", {}, hats), num(0));  // nothing left to take
  const FormId carried = inventory_ref(RAIDER_REF, HAT);
  // With no destination the items are simply taken away, here all 8 hats.
  EXPECT_EQ(run("removemeir", {}, carried), num(1));
  EXPECT_EQ(units(RAIDER_REF, HAT), 0);

  // The new entry has holder 0 and the base form of the reference passed in. The answer is the id
  // of the last list position, by the same rule as in inventory_ref.
  const CommandResult made = run("createtempref", {r(PISTOL_REF)});
  EXPECT_EQ(made, ref(TEMP_INVENTORY_REF_FIRST + game.temp_inventory_refs.size() - 1));
  EXPECT_EQ(game.temp_inventory_refs.back(), (std::pair<FormId, FormId>{0, PISTOL}));
  EXPECT_EQ(run("createtempref", {ScriptValue::str("x")}), ref(0));
}

TEST_F(InventoryRefGame, HealthOfPlacedAndCarriedItems) {
  EXPECT_EQ(run("getcurrenthealth", {}, PISTOL_REF), num(50));  // placed at condition 0.5
  // 150 of 100 would be condition 1.5; for a placed item it is cut to 1, hence 100 below.
  run("setcurrenthealth", {n(150)}, PISTOL_REF);
  EXPECT_EQ(run("getcurrenthealth", {}, PISTOL_REF), num(100));  // the fraction is held to 1
  run("setcurrenthealth", {n(25)}, PISTOL_REF);
  EXPECT_EQ(run("getcurrenthealth", {}, PISTOL_REF), num(25));
  run("setcurrenthealth", {n(1)}, ROCK_REF);  // no armour or weapon: nothing is stored
  EXPECT_FALSE(game.sim.is_live(ROCK_REF));

  // The raider's pistol has no wear yet, so it reads as the full 100 from DATA/health.
  const FormId gun = inventory_ref(RAIDER_REF, PISTOL);
  EXPECT_EQ(run("getcurrenthealth", {}, gun), num(100));
  run("setcurrenthealth", {n(25)}, gun);
  EXPECT_EQ(run("getcurrenthealth", {}, gun), num(25));

  equip(RAIDER_REF, PISTOL);
  // A slot that cannot be used, be it 25, missing or a string, answers 100000. A usable slot with
  // nothing in it answers 0, as slot 6 shows below.
  for (const std::vector<ScriptValue>& bad : {std::vector<ScriptValue>{n(25)}, std::vector<ScriptValue>{},
                                              std::vector<ScriptValue>{ScriptValue::str("5")}})
    EXPECT_EQ(run("getequippedcurrenthealth", bad, RAIDER_REF), num(100000));
  // Slot 5 holds the pistol set to 25 through the inventory reference above, so both commands read
  // the same stored condition.
  EXPECT_EQ(run("getequippedcurrenthealth", {n(5)}, RAIDER_REF), num(25));
  EXPECT_EQ(run("getequippedcurrenthealth", {n(6)}, RAIDER_REF), num(0));  // nothing worn there
  run("setequippedcurrenthealth", {n(150), n(5)}, RAIDER_REF);
  // A worn item is not cut to full condition: 150 / 100 is kept as 1.5, unlike the placed pistol.
  EXPECT_EQ(sim::equipped_condition(**sim::inventory_mut(game.sim, RAIDER_REF), PISTOL), 1.5f);

  // A NaN health counts as 0, on the ground, in a container and worn.
  run("setcurrenthealth", {n(NAN)}, PISTOL_REF);
  EXPECT_EQ(run("getcurrenthealth", {}, PISTOL_REF), num(0));
  run("setcurrenthealth", {n(NAN)}, gun);
  EXPECT_EQ(run("getcurrenthealth", {}, gun), num(0));
  run("setequippedcurrenthealth", {n(NAN), n(5)}, RAIDER_REF);
  EXPECT_EQ(sim::equipped_condition(**sim::inventory_mut(game.sim, RAIDER_REF), PISTOL), 0.0f);
}

// A reference whose base is a clone of a weapon (a TempCloneForm dropped
// into the world) takes a new health as its source would; a worn item's
// health that the save cannot write (an infinity, or past the 32-bit range)
// leaves the condition it had.
TEST_F(InventoryRefGame, HealthOfAClonedWeaponAndHealthsTheSaveCannotHold) {
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(PISTOL)}).v).as_ref()->id;
  (*sim::ref_mut(game.sim, PISTOL_REF))->base = clone;
  // Only the base was swapped. The reference keeps its condition 0.5, and the clone answers with
  // its source's health of 100, giving 50.
  EXPECT_EQ(run("getcurrenthealth", {}, PISTOL_REF), num(50));
  run("setcurrenthealth", {n(25)}, PISTOL_REF);
  EXPECT_EQ(run("getcurrenthealth", {}, PISTOL_REF), num(25));

  equip(RAIDER_REF, PISTOL);
  // 1.5 is stored first so that a refused value can be told from one reset to 0 or cut to 1.
  run("setequippedcurrenthealth", {n(150), n(5)}, RAIDER_REF);
  // 1e300 is finite, but divided by 100 it is still far past what a 32-bit float holds, so testing
  // for infinity before the division would not catch it.
  for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300}) {
    run("setequippedcurrenthealth", {n(bad), n(5)}, RAIDER_REF);
    EXPECT_EQ(sim::equipped_condition(**sim::inventory_mut(game.sim, RAIDER_REF), PISTOL), 1.5f) << bad;
  }
}

TEST_F(InventoryRefGame, TheHealthOfAnInventoryReferenceGoesToOneUnitOfItsStack) {
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 3, sim::AddCondition::keep()));
  const FormId hats = inventory_ref(CHEST_REF, HAT);
  // The lambda returns a copy of the stacks, so each use reads the current state, and the swap
  // below can build its new list from two copies while assigning to the original.
  const auto stacks = [&] { return (**sim::inventory_mut(game.sim, CHEST_REF)).items.at(HAT); };
  run("setcurrenthealth", {n(100)}, hats);  // half of the hat's 200
  ASSERT_EQ(stacks().size(), 2u);
  // One unit of the 3 is split off with its new condition and goes after the 2 that remain plain.
  EXPECT_EQ(stacks()[0].count, 2);
  EXPECT_EQ(stacks()[0].extra.condition, std::nullopt);
  EXPECT_EQ(stacks()[1].count, 1);
  EXPECT_EQ(stacks()[1].extra.condition, 0.5f);
  EXPECT_EQ(run("getcurrenthealth", {}, hats), num(200));  // the first stack is still whole
  // Full health is no condition: the unit joins the plain stack again.
  (**sim::inventory_mut(game.sim, CHEST_REF)).items.at(HAT) = {stacks()[1], stacks()[0]};
  // The swap has put the worn unit first, so it is the one changed. 500 of 200 is cut to full,
  // stored as no condition, and 1 + 2 units merge into one stack of 3.
  run("setcurrenthealth", {n(500)}, hats);
  ASSERT_EQ(stacks().size(), 1u);
  EXPECT_EQ(stacks()[0].count, 3);
  EXPECT_EQ(stacks()[0].extra.condition, std::nullopt);
}

TEST_F(InventoryRefGame, AmmunitionOfTheEquippedWeapon) {
  set_form_field(game.field_edits, PISTOL, "NAM0/", r(AMMO_LIST));
  set_form_field(game.field_edits, PISTOL, "DATA/clip_size", n(12));
  // The player has no weapon equipped yet, so there is no ammunition to name.
  EXPECT_EQ(run("getplayercurrentammo"), ref(0));
  // Carrying none of the list, the first member counts as the current ammunition.
  equip(RAIDER_REF, PISTOL);
  EXPECT_EQ(run("hasammoequipped", {r(AMMO_A)}, RAIDER_REF), num(1));
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, PISTOL, 1, sim::AddCondition::keep()));
  equip(PLAYER_REF, PISTOL);
  // The 3 stimpaks the player starts with and these 4 make the 7 rounds expected below.
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, AMMO_B, 4, sim::AddCondition::keep()));
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult answer;
  };
  // The player carries AMMO_B and none of AMMO_A, so B is current although A comes first in the
  // list. Rounds are the smaller of units carried and clip size: 7 against 12 gives 7. A weapon
  // may be given as a reference or as its base form, and getequippedweaponusesammolist wants the
  // list itself, so a member of it answers 0.
  const std::vector<Case> cases{
      {"getplayercurrentammo", {}, {}, ref(AMMO_B)},
      {"getplayercurrentammorounds", {}, {}, num(7)},
      {"hasammoequipped", {r(AMMO_B)}, PLAYER_REF, num(1)},
      {"hasammoequipped", {r(AMMO_A)}, PLAYER_REF, num(0)},
      {"getweaponcanuseammo", {r(AMMO_A)}, PISTOL_REF, num(1)},
      {"getweaponcanuseammo", {r(HAT)}, PISTOL, num(0)},
      {"getweaponcanuseammo", {r(AMMO_A)}, {}, num(0)},
      {"getequippedweaponcanuseammo", {r(AMMO_B)}, PLAYER_REF, num(1)},
      {"getequippedweaponusesammolist", {r(AMMO_LIST)}, PLAYER_REF, num(1)},
      {"getequippedweaponusesammolist", {r(AMMO_B)}, PLAYER_REF, num(0)},
      {"isequippedammoinlist", {r(AMMO_LIST)}, PLAYER_REF, num(1)},
      {"isequippedammoinlist", {}, PLAYER_REF, num(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args, c.on), c.answer) << c.name;
  // 7 + 30 = 37 units are more than the clip, so the answer stops at 12.
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, AMMO_B, 30, sim::AddCondition::keep()));
  EXPECT_EQ(run("getplayercurrentammorounds"), num(12));
  // A count recorded in the module state comes before the one worked out from the inventory.
  module_state(game).player_ammo_rounds[1] = 3;
  EXPECT_EQ(run("getplayercurrentammorounds"), num(3));
}

TEST_F(InventoryRefGame, ReferenceIdsAndFixedAnswers) {
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // 256 has low byte 0 and so builds the same id as index 0. getlocalrefindex goes the other way
  // and keeps the low 24 bits: 0x01ABCDEF gives 0xABCDEF.
  const std::vector<Case> cases{
      {"buildref", {n(0), n(ROCK_REF)}, ref(ROCK_REF)},
      {"buildref", {n(256), n(ROCK_REF)}, ref(ROCK_REF)},  // only the low 8 bits of the index count
      {"buildref", {n(0), n(0x14)}, ref(0x14)},
      {"buildref", {n(-1), n(5)}, ref(0)},
      {"buildref", {n(0), n(0x7FFF)}, ref(0)},  // no record and no reference
      {"buildref", {}, ref(0)},
      {"getlocalrefindex", {r(0x01ABCDEF)}, num(0xABCDEF)},
      {"getlocalrefindex", {}, num(0)},
      {"getgridstoload", {}, num(5)},
      {"comparescripts", {r(1), r(2)}, num(0)},
      {"getselfalt", {}, ref(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), c.answer) << c.name;
  // The calling script's own reference is the answer, not the receiver: the context names the rock
  // and the call is made on the chest. The loop above runs with an empty context and therefore
  // gets the null reference.
  EXPECT_EQ(call_function_by_name(game, CommandContext{ROCK_REF, {}, {}}, "getselfalt", true, CHEST_REF, {}),
            ref(ROCK_REF));
}

TEST_F(InventoryRefGame, GridHeadingAndFlags) {
  // ROCK_REF stands in CELL (0, 0), the player's cell; CELL_WEST is (-1, 0).
  (*sim::ref_mut(game.sim, PLAYER_REF))->cell = CELL;
  (*sim::ref_mut(game.sim, CHEST_REF))->cell = CELL_WEST;
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    double answer;
  };
  // The chest is one cell west of the player, so the default size takes it in and -3 does not.
  // With size 0 around CELL_WEST only that cell counts, which leaves out the rock and keeps the
  // chest.
  for (const Case& c : {Case{"getingrid", {r(ROCK_REF)}, 1}, Case{"getingrid", {r(CHEST_REF)}, 1},
                        Case{"getingrid", {r(CHEST_REF), n(-3)}, 0}, Case{"getingrid", {r(CHEST_REF), n(20)}, 1},
                        Case{"getingrid", {}, 0}, Case{"getingridincell", {r(CELL_WEST), r(ROCK_REF), n(0)}, 0},
                        Case{"getingridincell", {r(CELL_WEST), r(CHEST_REF), n(0)}, 1},
                        Case{"getingridincell", {r(INTERIOR), r(ROCK_REF)}, 0}})
    EXPECT_EQ(run(c.name, c.args), num(c.answer)) << c.name;

  auto rock = *sim::ref_mut(game.sim, ROCK_REF);
  auto chest = *sim::ref_mut(game.sim, CHEST_REF);
  // The chest is put exactly 100 units above the rock, so the angle has no sideways part: straight
  // up is -90. A reference has no direction to itself and gives 0.
  chest->pos = rock->pos;
  chest->pos[2] += 100;
  EXPECT_EQ(run("getheadinganglex", {r(CHEST_REF)}, ROCK_REF), num(-90));
  EXPECT_EQ(run("getheadinganglex", {r(ROCK_REF)}, ROCK_REF), num(0));

  // The form argument names the item directly; without it the base of the receiver is used, so
  // PISTOL_REF marks PISTOL.
  run("setquestitem", {n(1), r(HAT)});
  EXPECT_EQ(game.sim.quest_objects.at(HAT), true);
  run("setquestitem", {n(0)}, PISTOL_REF);
  EXPECT_EQ(game.sim.quest_objects.at(PISTOL), false);
  // Nothing is stored for a weapon, while the same call on armour records false.
  run("setisplayable", {n(0), r(PISTOL)});
  EXPECT_FALSE(game.playable.contains(PISTOL));
  run("setisplayable", {n(0), r(HAT)});
  EXPECT_EQ(game.playable.at(HAT), false);
}

// Head parts come from the last PNAM to the first, and a clone of the NPC
// (or a clone of that clone) has its record's until a script edits them.
TEST_F(InventoryRefGame, HeadPartsOfAnNpcAndOfItsClones) {
  const std::vector<ScriptValue> authored{r(0x5E32), r(0x5E31)};
  // If the answer names no array the result is an empty list, so the comparison fails with a
  // readable difference instead of a null read.
  const auto parts_of = [&](FormId form) {
    const CommandResult got = run("getheadparts", {r(form)});
    const script::ArrayEntry* a = script::array_get(game.arrays, std::get<ScriptValue>(got.v).as_array()->id);
    std::vector<ScriptValue> out;
    if (a != nullptr)
      for (const auto& [key, value] : a->entries) out.push_back(value);
    return out;
  };
  EXPECT_EQ(parts_of(HEADED), authored);
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(HEADED)}).v).as_ref()->id;
  // The second level shows that the lookup follows clones back to the record and does not stop
  // after one step.
  const FormId clone_of_clone = std::get<ScriptValue>(run("tempcloneform", {r(clone)}).v).as_ref()->id;
  EXPECT_EQ(parts_of(clone), authored);
  EXPECT_EQ(parts_of(clone_of_clone), authored);
  // The edit replaces the clone's whole list and is not added to the inherited parts.
  module_state(game).record_list_edits[{10, clone}] = {0x5E33};
  EXPECT_EQ(parts_of(clone), std::vector<ScriptValue>{r(0x5E33)});
}

// The grid around the centre is the reference walks' square: one that
// would run past the edge of the 32-bit grid holds the centre alone.
TEST(InventoryRefGrid, TheSquareStopsAtTheEdgeOfTheGrid) {
  testing::DataParts p = parts();
  constexpr std::int32_t EDGE = std::numeric_limits<std::int32_t>::max();
  // These two cells replace the worldspace's grid and must be in place before the game is built
  // from p. They are neighbours, so a square of size 2 that did fit would hold both.
  p.world.cell_grid[WORLDSPACE] = {{{EDGE, 0}, CELL}, {{EDGE - 1, 0}, CELL_WEST}};
  testing::DataGame g{p};
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->cell = CELL;
  (*sim::ref_mut(g.game.sim, CHEST_REF))->cell = CELL_WEST;
  const auto in_grid = [&](std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, "getingrid", false, 0, args);
  };
  // From EDGE a size of 2 would need column EDGE + 2, which overflows 32 bits. The square shrinks
  // to the centre, so the neighbour at EDGE - 1 is out, just as it is with size 0.
  EXPECT_EQ(in_grid({r(CHEST_REF), n(2)}), num(0));
  EXPECT_EQ(in_grid({r(CHEST_REF), n(0)}), num(0));
  EXPECT_EQ(in_grid({r(ROCK_REF), n(2)}), num(1));  // the centre itself
}

// SetIsPlayable changes only the playable bit of an armour's general flags
// (the rest come from the world's record when no edit holds them), and marks
// another form unplayable in the world's record too.
TEST_F(InventoryRefGame, SetIsPlayableKeepsTheArmoursOtherFlags) {
  // The flags are set in the world's record and no field edit exists yet, so the command has to
  // start from this record.
  sim::BaseOverride& hat = game.sim.base_overrides[HAT];
  hat.power_armour = true;
  hat.armour_class = snap::ArmorClass::Heavy;
  EXPECT_EQ(run("setisplayable", {n(0), r(HAT)}), num(0));
  // The edit stores the flags as one number, so writing only the playable bit would wipe the power
  // armour and heavy class set above.
  EXPECT_EQ(*game.field_edits.find(HAT, "BMDT/general_flags"), n(0xE0));
  EXPECT_TRUE(game.power_armor.contains(HAT));
  EXPECT_EQ(game.sim.base_overrides.at(HAT).armour_class, snap::ArmorClass::Heavy);
  EXPECT_EQ(game.playable.at(HAT), false);

  EXPECT_EQ(run("setisplayable", {n(0), r(STIMPAK)}), num(0));
  EXPECT_EQ(game.playable.at(STIMPAK), false);
  EXPECT_EQ(game.sim.base_overrides[STIMPAK].non_playable, true);
}

// The age class counts the older and younger races scripts set as well as
// the game data's.
TEST_F(InventoryRefGame, AgeClassesFollowTheAgeRacesScriptsSet) {
  struct Step {
    FormId race;
    std::vector<ScriptValue> set_age_race;  // SetRaceAgeRace's arguments, none to leave it
    double age_class;
  };
  // The steps share one game and build on each other: the younger race given to GHOUL in the
  // fourth is still there in the fifth. An older race alone gives 0, both give 1, a younger one
  // alone gives 2 and neither gives -1.
  const Step steps[] = {
      {HUMAN, {}, 0},
      {HUMAN, {r(HUMAN), n(1), r(CHILD)}, 1},  // a younger race as well
      {GHOUL, {}, -1},
      {GHOUL, {r(GHOUL), n(1), r(CHILD)}, 2},
      {GHOUL, {r(GHOUL), n(0), r(ELDER)}, 1},
  };
  for (const Step& s : steps) {
    // The race is switched by an override on the raider's base form, so one NPC serves for every
    // step.
    game.race_overrides[RAIDER] = s.race;
    if (!s.set_age_race.empty()) {
      EXPECT_EQ(run("setraceagerace", s.set_age_race), num(0));
    }
    EXPECT_EQ(run("getageclass", {r(RAIDER)}), num(s.age_class)) << s.race << " " << s.age_class;
  }
  EXPECT_EQ(run("getageclass", {r(HUMAN)}), num(-1));  // not an NPC
}

}  // namespace
}  // namespace ziz::game
