/*
 * Runs the bulk inventory functions mostly through console lines, as a script would, and checks
 * holdings, logged events and reported errors. The fixture collects the sample data in `parts` and
 * turns it into a game on the first call of game(). Tests that need other data must therefore
 * change `parts` before that call, and loops reset `built` so that each case starts from an
 * untouched world. A few tests call move_typed_items or a handler directly, where a console line
 * would not reach the case.
 */
#include "ziz/game/actors/bulk_transfers.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/weapon_mods_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId KIT = 0x6800;  // FLST holding the stimpak

class BulkTransfers : public ::testing::Test {
 protected:
  // Changes made here after game() has run do not reach the game already built, until `built` is
  // reset.
  testing::ActorParts parts;
  std::optional<testing::DataGame> built;

  // Names let console lines refer to forms, and the declarations give the parameter types used to
  // read their arguments.
  BulkTransfers() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::HOLOTAPE, "Holotape", "NOTE");
    parts.name(KIT, "Kit", "FLST");
    parts.data.form_lists.insert_or_assign(KIT, snap::IdList{sample::STIMPAK});
    parts.declare("RemoveAllItems", {"form", "Integer", "Integer"});
    parts.declare("RemoveAllTypedItems", {"form", "Integer", "Integer", "Integer", "form"});
    parts.declare("AddItemToLeveledList", {"form", "form", "Integer", "Integer", "Float"});
  }
  // The reference returned is valid only until `built` is reset, so it must be fetched again for
  // each case.
  Game& game() {
    if (!built) {
      built.emplace(parts);
      // The player holds its Pip-Boy (kept back), 3 stimpaks, a hat, a pistol and a holotape (a quest item).
      for (FormId item : {sample::HAT, sample::PISTOL, sample::HOLOTAPE})
        EXPECT_TRUE(sim::add_item(built->game.sim, PLAYER_REF, item, 1, sim::AddCondition::keep()));
    }
    return built->game;
  }
  // A failed lookup gives -1, so it cannot be mistaken for holding none.
  std::int32_t held(FormId ref, FormId item) { return sim::item_count(game().sim, ref, item).value_or(-1); }
  // The result follows the order of this list and not that of the inventory, so expected values
  // must be written as Pip-Boy, hat, stimpak, pistol, holotape.
  std::vector<FormId> player_items() {
    std::vector<FormId> out;
    for (FormId item : {sample::PIP_BOY, sample::HAT, sample::STIMPAK, sample::PISTOL, sample::HOLOTAPE})
      if (held(PLAYER_REF, item) > 0) out.push_back(item);
    return out;
  }
  template <class E>
  std::vector<E> events() {
    std::vector<E> out;
    // Keeps the log's order, so comparing the result checks the sequence as well as the contents.
    for (const LoggedEvent& e : game().event_log)
      if (const auto* x = e.event.template as<E>()) out.push_back(*x);
    return out;
  }
};

TEST_F(BulkTransfers, TypedMovesKeepWhatTheyMust) {
  using namespace sample;
  struct Case {
    const char* source;
    std::vector<FormId> kept;  // on the player
    std::vector<std::string> errors = {};
    std::function<void(Game&)> before = {};
  };
  // The numbers after the target are keep-owner, hidden and type, then the list of items to keep.
  // Type 40 takes only the pistol and type 0 takes nothing, while -1 takes all types but spares
  // the stimpak in Kit.
  const Case cases[] = {
      {"player.RemoveAllTypedItems ChestRef", {PIP_BOY, HOLOTAPE}},
      {"player.RemoveAllTypedItems ChestRef 0 0 40", {PIP_BOY, HAT, STIMPAK, HOLOTAPE}},  // weapons only
      {"player.RemoveAllTypedItems ChestRef 0 0 0", {PIP_BOY, HAT, STIMPAK, PISTOL, HOLOTAPE}},
      {"player.RemoveAllTypedItems ChestRef 0 0 -1 Kit", {PIP_BOY, STIMPAK, HOLOTAPE}},
      {"player.RemoveAllTypedItems", {PIP_BOY, HOLOTAPE}},  // removed, not moved
      // Quest objects set by script win over the base's flag.
      {"player.RemoveAllTypedItems ChestRef", {PIP_BOY, STIMPAK},
       {},
       [](Game& g) {
         // Making the stimpak a quest object and the holotape an ordinary one swaps which of them
         // stays behind.
         g.sim.quest_objects[STIMPAK] = true;
         g.sim.quest_objects[HOLOTAPE] = false;
       }},
      // A target without an inventory takes nothing and the player loses nothing.
      {"player.RemoveAllTypedItems RockRef", {PIP_BOY, HAT, STIMPAK, PISTOL, HOLOTAPE}, {"0x00001003 has no inventory"}},
      {"player.RemoveAllItems RockRef", {PIP_BOY, HAT, STIMPAK, PISTOL, HOLOTAPE}, {"0x00001003 has no inventory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    built.reset();
    // The call to game() builds the world and hands out the items, so `before` changes a player
    // who already holds them.
    if (c.before) c.before(game());
    const testing::ScriptOutcome out = testing::run_console(game(), c.source);
    ASSERT_FALSE(out.error) << *out.error;
    // A function that fails reports here while the script itself still finishes, which is why
    // out.error is empty even for RockRef.
    EXPECT_EQ(out.function_errors, c.errors);
    EXPECT_EQ(player_items(), c.kept);
  }
}

// A cloned weapon is a weapon: a typed move of weapons takes it along with
// the pistol it was cloned from, a move of another type leaves it.
TEST_F(BulkTransfers, TypedMovesTakeClonesOfTheirType) {
  struct Case {
    const char* source;
    std::int32_t clones_moved;
  };
  // Type 40 is the weapon filter and takes both clones; 46 does not match them, so none moves.
  for (const Case c : {Case{"player.RemoveAllTypedItems ChestRef 0 0 40", 2},
                       Case{"player.RemoveAllTypedItems ChestRef", 2},
                       Case{"player.RemoveAllTypedItems ChestRef 0 0 46", 0}}) {
    SCOPED_TRACE(c.source);
    built.reset();
    const script::CommandResult made =
        testing::call_by_name(game(), "tempcloneform", {script::ScriptValue::ref(sample::PISTOL)});
    const auto* value = std::get_if<script::ScriptValue>(&made.v);
    ASSERT_TRUE(value != nullptr && value->as_ref() != nullptr);
    // The clone has its own id, so the inventory lists it apart from the pistol, and the move must
    // handle it as an item of its own.
    const FormId clone = value->as_ref()->id;
    ASSERT_TRUE(sim::add_item(game().sim, PLAYER_REF, clone, 2, sim::AddCondition::keep()));
    const testing::ScriptOutcome out = testing::run_console(game(), c.source);
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
    EXPECT_EQ(held(sample::CHEST_REF, clone), c.clones_moved);
    // The two counts must add up to the 2 clones given, which shows that none was lost or doubled.
    EXPECT_EQ(held(PLAYER_REF, clone), 2 - c.clones_moved);
  }
}

TEST_F(BulkTransfers, MovedItemsLoseTheirEquipAndOwner) {
  sim::ItemExtra worn;
  // The owner gives the move something to clear, as keep_owner stays false in the request.
  worn.owner = 0x77;
  ASSERT_TRUE(sim::add_item_plain(game().sim, sample::RAIDER_REF, sample::PISTOL, 2, worn));
  // Counted after the addition, so the total includes pistols the raider already had as well as
  // these 2.
  const std::int32_t pistols = held(sample::RAIDER_REF, sample::PISTOL);
  TypedMoveRequest request;
  request.target = sample::CHEST_REF;
  request.type = 40;
  ASSERT_TRUE(move_typed_items(game(), sample::RAIDER_REF, request));
  EXPECT_EQ(held(sample::RAIDER_REF, sample::PISTOL), 0);
  const auto chest = sim::inventory_mut(game().sim, sample::CHEST_REF);
  ASSERT_TRUE(chest);
  // Looks at each stack separately, because one left with its owner or equipped flag would not
  // show in a total.
  for (const auto& s : (*chest)->items.at(sample::PISTOL)) {
    EXPECT_FALSE(s.extra.owner);
    EXPECT_FALSE(s.extra.equipped);
  }
  // One event is expected for the pistol with the summed count, however many stacks it was made
  // of.
  EXPECT_EQ(events<event::ItemsRemoved>(), (std::vector{event::ItemsRemoved{sample::RAIDER_REF, sample::PISTOL, pistols, false}}));
  EXPECT_EQ(events<event::ItemsAdded>(), (std::vector{event::ItemsAdded{sample::CHEST_REF, sample::PISTOL, pistols, false}}));
}

TEST_F(BulkTransfers, RemoveAllItemsEventsInOrder) {
  using namespace sample;
  // The 0 is the keep-owner flag and the 1 the hidden flag, which is why the events below end in
  // true.
  testing::run_console(game(), "player.RemoveAllItems ChestRef 0 1");
  EXPECT_EQ(events<event::ItemsAdded>(),
            (std::vector{event::ItemsAdded{CHEST_REF, PISTOL, 1, true}, event::ItemsAdded{CHEST_REF, HAT, 1, true},
                         event::ItemsAdded{CHEST_REF, STIMPAK, 3, true}}));
  // Every add before the first removal.
  std::vector<int> kinds;
  // 13 stands for an addition and 14 for a removal; they only label the two kinds in the order
  // logged.
  for (const LoggedEvent& e : game().event_log) {
    if (e.event.as<event::ItemsAdded>()) kinds.push_back(13);
    if (e.event.as<event::ItemsRemoved>()) kinds.push_back(14);
  }
  EXPECT_EQ(kinds, (std::vector{13, 13, 13, 14, 14, 14}));
  EXPECT_EQ(player_items(), (std::vector{PIP_BOY, HOLOTAPE}));

  // A string target removes instead of moving.
  built.reset();
  const std::vector<script::CallArg> args{testing::text_arg("chest")};
  // Called by opcode so that the target can be a text argument, which reads as no target instead
  // of an error.
  ASSERT_TRUE(vanilla_function_by_opcode(0x10ad)->handler(game(), testing::call_on(PLAYER_REF), args));
  EXPECT_EQ(player_items(), (std::vector{PIP_BOY, HOLOTAPE}));
  EXPECT_TRUE(events<event::ItemsAdded>().empty());
}

TEST_F(BulkTransfers, LeveledListEntries) {
  struct Case {
    const char* source;
    // Fields are level, item, count and condition.
    sim::LeveledEntry entry;
  };
  // The second case wraps 70000 to level 4464, raises a count of 0 to 1 and treats 150 health as
  // full. The third keeps level 3, holds the count at 65535 and stores 50 health as 0.5.
  const Case cases[] = {
      {"AddItemToLeveledList Loot Stimpak", {1, sample::STIMPAK, 1, std::nullopt}},
      {"AddItemToLeveledList Loot Stimpak 70000 0 150", {4464, sample::STIMPAK, 1, std::nullopt}},
      {"AddItemToLeveledList Loot Pistol 3 70000 50", {3, sample::PISTOL, 65535, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    built.reset();
    const testing::ScriptOutcome out = testing::run_console(game(), c.source);
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
    // Comparing the whole vector also checks that exactly one entry was added.
    EXPECT_EQ(game().sim.leveled_added[sample::LOOT_LIST], std::vector{c.entry});
  }
  built.reset();
  // Unlike an optional target, the item must be a form, so 0 is reported as an error.
  EXPECT_EQ(testing::run_console(game(), "AddItemToLeveledList Loot 0").function_errors,
            std::vector<std::string>{"parameter 2 is not a form"});
}

TEST_F(BulkTransfers, ResetInventoryRollsTheNewWeaponForMods) {
  // Must come before game(), which builds from `parts` as they are at that moment.
  testing::arm_settler_with_moddable_pistol(parts);
  Game& g = game();
  ASSERT_TRUE(sim::ensure_outfitted(g.sim, SETTLER_REF));
  g.npc_weapon_mods_switch = true;
  // The helper gets the same reference, 0 and level 30 as the expected roll below, so the seed
  // fits the roll being checked.
  g.sim.config.seed = testing::seed_giving_mods(SETTLER_REF, 0, 30);
  ActorEntry& settler = actor_entry_mut(g, SETTLER_REF);
  settler.level = 30;
  // Starting as already rolled makes the reset clear this state before a new roll can happen; the
  // last check expects it set again.
  settler.npc_weapon_mods_rolled = true;  // rolled when it was placed

  const testing::ScriptOutcome out = testing::run_console(g, "SettlerRef.ResetInventory");
  ASSERT_FALSE(out.error) << *out.error;
  // Looked up after the reset, so that the check reads the rebuilt inventory.
  const sim::RefState& live = **sim::ref_mut(g.sim, SETTLER_REF);
  ASSERT_TRUE(live.inventory && sim::is_equipped(*live.inventory, sample::PISTOL));
  EXPECT_EQ(sim::equipped_mods(*live.inventory, sample::PISTOL),
            weapon_mod_roll(g.sim.config.seed, SETTLER_REF, sample::PISTOL, 0, 30, testing::PISTOL_MOD_SLOTS));
  EXPECT_TRUE(actor_entry(g, SETTLER_REF)->npc_weapon_mods_rolled);
}

// ResetInventory puts back what the raider's base gives it: items given
// since are gone, and its weapon mods are rolled afresh.
TEST_F(BulkTransfers, ResetInventoryRebuildsFromTheBase) {
  parts.name(sample::RAIDER_REF, "RaiderRef", "ACHR");
  parts.declare("AddItem", {"form", "Integer"});
  parts.declare("GetItemCount", {"form"});
  // Read before a case runs: this is what the base alone gives the raider, and the count expected
  // once the 10 added stimpaks are gone.
  const std::int32_t stimpaks = held(sample::RAIDER_REF, sample::STIMPAK);
  // The first case starts with the roll flag set and expects it cleared. The second has no entry
  // for the raider and expects that clearing the flag does not create one.
  const testing::ConsoleCase cases[] = {
      {"RaiderRef.AddItem Stimpak 10\nRaiderRef.ResetInventory\nset ActorsResult to RaiderRef.GetItemCount Stimpak",
       static_cast<float>(stimpaks),
       [](Game& g) { actor_entry_mut(g, sample::RAIDER_REF).npc_weapon_mods_rolled = true; },
       [](Game& g) { EXPECT_FALSE(actor_entry(g, sample::RAIDER_REF)->npc_weapon_mods_rolled); }},
      // No actor entry is made for it.
      {"RaiderRef.ResetInventory", 0, {}, [](Game& g) { EXPECT_EQ(actor_entry(g, sample::RAIDER_REF), nullptr); }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
  // Without a reference in front of the function there is no inventory to reset, so the call must
  // fail.
  testing::run_console_error(parts, "ResetInventory", "no calling reference");
}

}  // namespace
}  // namespace ziz::game
