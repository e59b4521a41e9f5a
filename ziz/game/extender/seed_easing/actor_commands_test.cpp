// The equipment, timer-handler and character commands of table entry 56,
// run by name over a written game.

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/seed_easing/seed_easing.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }

// The body armour has the lower id, the helmet the lower slot.
constexpr FormId BODY = 0xB000, HELMET = 0xB001, RING = 0xB002, GUN = 0xB003, LIST = 0xB010;
constexpr FormId WEARER = 0xB100, NEAR = 0xB101, FAR = 0xB102, INSIDE = 0xB103, CHALLENGE = 0xB200;
// EAST and WEST share the worldspace WORLD, while ROOM is given none, which makes INSIDE the
// interior actor of the range tests.
constexpr FormId EAST = 0xB300, WEST = 0xB301, ROOM = 0xB302, WORLD = 0xB310;

// The signature parameter takes exactly four letters and the terminator, so a literal of another
// length doesn't compile. Passing nullopt for slots leaves the item without biped flags, as for
// the ring and the gun.
snap::BaseRecord item_base(FormId id, const char (&signature)[5], snap::ItemKind kind, std::optional<float> weight,
                           std::optional<std::uint32_t> slots) {
  snap::BaseItem item;
  item.kind = kind;
  item.weight = weight;
  item.biped_flags = slots;
  snap::BaseRecord record;
  record.form_id = id;
  record.signature = testing::sig(signature);
  record.data = item;
  return record;
}

testing::DataParts actor_parts() {
  testing::DataParts p;
  p.sim.bases.insert_or_assign(BODY, item_base(BODY, "ARMO", snap::ItemKind::Armor, 15.0f, 0x4));
  p.sim.bases.insert_or_assign(HELMET, item_base(HELMET, "ARMO", snap::ItemKind::Armor, 3.0f, 0x1));
  p.sim.bases.insert_or_assign(RING, item_base(RING, "MISC", snap::ItemKind::Kind3, 1.0f, std::nullopt));
  snap::BaseRecord gun = item_base(GUN, "WEAP", snap::ItemKind::Weapon, 8.0f, std::nullopt);
  // The first mod weighs 2, so the gun that dress() equips with mod bit 0b1 comes to 8 - 2 = 6.
  std::get<snap::BaseItem>(gun.data).mod_weights = {2.0f, 0, 0};
  p.sim.bases.insert_or_assign(GUN, gun);
  for (auto [id, type] : {std::pair{BODY, "ARMO"}, {HELMET, "ARMO"}, {RING, "MISC"}, {GUN, "WEAP"}}) {
    p.sim.form_types.insert_or_assign(id, testing::sig(type));
    p.set_type(id, type);
  }
  // The armour records repeat the biped flags of the simulation bases, 4 for the body and 1 for
  // the helmet; change both places together.
  p.add_record(BODY, "ARMO", {{"BMDT", R"({"biped_flags":4})"}});
  p.add_record(HELMET, "ARMO", {{"BMDT", R"({"biped_flags":1})"}});
  p.set_type(LIST, "FLST");
  p.world.cell_worldspaces.insert_or_assign(EAST, WORLD);
  p.world.cell_worldspaces.insert_or_assign(WEST, WORLD);
  p.place(WEARER, RAIDER, "ACHR", EAST).pos = {0, 0, 0};
  p.place(NEAR, RAIDER, "ACHR", EAST).pos = {30, 40, 0};  // 50 units away
  // FAR stands 500 units from the wearer, in another cell of the same worldspace.
  p.place(FAR, RAIDER, "ACHR", WEST).pos = {300, 400, 0};
  p.place(INSIDE, RAIDER, "ACHR", ROOM).pos = {0, 0, 0};
  p.data.challenges.insert_or_assign(CHALLENGE, snap::ChallengeData{});
  return p;
}

struct ActorGame : ::testing::Test {
  testing::DataGame g{actor_parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Collects an array result's values in entry order and drops the keys. A failed result, a value
  // that isn't an array and the array id 0 all come back empty, so comparing with an empty list
  // can't tell them apart.
  std::vector<ScriptValue> elements(const CommandResult& result) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    const auto* a = v != nullptr ? v->as_array() : nullptr;
    if (a == nullptr || a->id == 0) return out;
    for (const auto& [key, e] : script::array_get(g.game.arrays, a->id)->entries) out.push_back(e);
    return out;
  }
  // The wearer carries a ring and wears the body armour (twice, worn out),
  // the helmet, and the gun with its first mod.
  void dress() {
    sim::Inventory& inv = **sim::inventory_mut(g.game.sim, WEARER);
    inv.items.clear();
    inv.equipped_index.clear();
    sim::insert_items(inv, RING, 1, {});
    sim::insert_items(inv, BODY, 1, sim::ItemExtra{.condition = 0.5f, .equipped = true});
    sim::insert_items(inv, BODY, 1, sim::ItemExtra{.condition = 0.25f, .equipped = true});
    sim::insert_items(inv, HELMET, 1, sim::ItemExtra{.condition = 0.51f, .equipped = true});
    sim::insert_items(inv, GUN, 1, sim::ItemExtra{.equipped = true, .mods = 0b1});
    // The index was cleared along with the items, so it is synced once per worn form after the
    // stacks are in. BODY needs one call for its two stacks, and the ring isn't worn.
    for (FormId id : {BODY, HELMET, GUN}) sim::sync_equipped_index(inv, id);
  }
};

TEST_F(ActorGame, EquippedItemsInSlotOrder) {
  dress();
  using Values = std::vector<ScriptValue>;
  // The helmet's slot bit 0x1 puts it before the body armour's 0x4 although its id is higher, and
  // the gun comes last. The two worn body stacks give one element.
  EXPECT_EQ(elements(run("getequippeditems", {}, WEARER)), (Values{r(HELMET), r(BODY), r(GUN)}));
  // Mask 4 shares a bit with the body armour's 0x4 but none with the helmet's 0x1.
  EXPECT_EQ(elements(run("getequippeditems", {n(4)}, WEARER)), Values{r(BODY)});
  EXPECT_EQ(elements(run("getequippeditems", {})), Values{});
  // 0x25 is 0x1 for the helmet, 0x4 for the body armour and 0x20 for the gun, whose base has no
  // biped flags of its own.
  EXPECT_EQ(run("getoccupiedequipslots", {}, WEARER), num(0x25));
  EXPECT_EQ(run("getequippeditemsasbitmask", {}), num(0));

  // The same pairs give the same references again.
  const Values refs = elements(run("getequippeditemrefs", {}, WEARER));
  // The references follow the order of the items above: refs[0] is the helmet's and refs[2] the
  // gun's. The size is asserted because the later lines index into the list.
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(elements(run("getequippeditemrefs", {}, WEARER)), refs);
  EXPECT_EQ(run("getequippedweaponref", {}, WEARER), CommandResult{refs[2]});
  EXPECT_EQ(run("getequippedweaponref"), ref(0));
  // The ring is on the list but not worn, so it is passed over and the answer is the helmet's
  // reference.
  g.game.form_lists[LIST] = {RING, HELMET, BODY};
  EXPECT_EQ(run("getequippeditemrefforitem", {r(LIST)}, WEARER), CommandResult{refs[0]});
  EXPECT_EQ(run("getequippeditemrefforitem", {r(RING)}, WEARER), ref(0));
  EXPECT_EQ(run("getequippeditemrefforitem", {n(0)}, WEARER), ref(0));
}

// A temporary clone of armour or of a weapon is worn out as the item it
// copies; a clone of a form list offers the members the game gave it.
TEST_F(ActorGame, ClonesAreCountedAsTheirSources) {
  // std::get throws when the command fails, so a clone that can't be made ends the test here
  // instead of giving a bad id.
  const auto clone = [&](FormId of) { return std::get<ScriptValue>(run("tempcloneform", {r(of)}).v).as_ref()->id; };
  const FormId body = clone(BODY), gun = clone(GUN), list = clone(LIST);
  sim::Inventory& inv = **sim::inventory_mut(g.game.sim, WEARER);
  inv.items.clear();
  inv.equipped_index.clear();
  sim::insert_items(inv, body, 1, sim::ItemExtra{.condition = 0.25f, .equipped = true});
  sim::insert_items(inv, gun, 1, sim::ItemExtra{.condition = 0.4f, .equipped = true});
  for (FormId id : {body, gun}) sim::sync_equipped_index(inv, id);
  // The cloned body stands at 25 percent and the cloned gun at 40: both are within 50, but only
  // the body is within 30.
  EXPECT_EQ(run("getnumbrokeneq", {n(50)}, WEARER), num(2));
  EXPECT_EQ(run("getnumbrokeneq", {n(30)}, WEARER), num(1));

  g.game.form_lists[list] = {RING, gun};
  const CommandResult gun_ref = run("getequippeditemrefforitem", {r(gun)}, WEARER);
  // Without this check two null references would compare equal and the list lookup below would
  // pass without finding anything.
  ASSERT_NE(gun_ref, ref(0));
  EXPECT_EQ(run("getequippeditemrefforitem", {r(list)}, WEARER), gun_ref);
}

// With mask 0 only a non-playable weapon is left out: armour made
// non-playable stays among what the actor wears.
TEST_F(ActorGame, EquippedItemsLeaveOutOnlyNonPlayableWeapons) {
  dress();
  using Values = std::vector<ScriptValue>;
  // The flag comes before the form. The setter answers 0 even when it takes effect, so the
  // helmet's new state is read back with lnisplayable.
  EXPECT_EQ(run("lnsetisplayable", {n(0), r(HELMET)}), num(0));
  EXPECT_EQ(run("lnisplayable", {r(HELMET)}), num(0));
  EXPECT_EQ(elements(run("getequippeditems", {}, WEARER)), (Values{r(HELMET), r(BODY), r(GUN)}));
  EXPECT_EQ(run("lnsetisplayable", {n(0), r(GUN)}), num(0));
  EXPECT_EQ(elements(run("getequippeditems", {}, WEARER)), (Values{r(HELMET), r(BODY)}));
  // A mask with every bit set brings the non-playable gun back, so the exclusion belongs to mask 0
  // and not to the item.
  EXPECT_EQ(elements(run("getequippeditems", {n(0xFFFFFFFF)}, WEARER)), (Values{r(HELMET), r(BODY), r(GUN)}));
}

// In the wear counts the first number is a percentage, and a piece at or below it counts: 51 lets
// in the helmet at 0.51, and 100 the gun as well. The second number is a slot mask, where 1 leaves
// just the helmet. The body armour counts once despite its two stacks.
TEST_F(ActorGame, WornOutPiecesAndWeights) {
  dress();
  // The base weight is 15 + 3 + 8 = 26. The first number of a weight command is a minimum for an
  // item's weight: 5 drops the helmet and leaves 23, and 6.5 also drops the modded gun at 6,
  // leaving 15. The second is a slot mask, so 1 leaves the helmet's 3.
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  } cases[] = {
      // The body armour's first stack (0.5) counts, not the helmet at 0.51;
      // the gun has no condition and stands at 100.
      {"getnumbrokenequippeditems", {n(50)}, num(1)},
      {"getnumbrokeneq", {n(51)}, num(2)},
      {"getnumbrokeneq", {n(100)}, num(3)},
      {"getnumbrokeneq", {n(100), n(1)}, num(1)},
      {"getbaseequippedweight", {}, num(26)},
      {"getbaseequippedweight", {n(5)}, num(23)},
      {"getcalculatedequippedweight", {}, num(24)},  // the gun's mod takes 2 off
      {"getcalculatedequippedweight", {n(6.5)}, num(15)},
      {"getcalculatedequippedweight", {n(0), n(1)}, num(3)},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, c.args, WEARER), c.answer) << c.name;
  // Worn armour made weightless adds nothing.
  g.game.sim.weight_rules[WEARER].weightless_worn_armor = true;
  // Of 15 + 3 + 6 only the gun's 6 remains. The base weight ignores the rule and stays at 26.
  EXPECT_EQ(run("getcalculatedequippedweight", {}, WEARER), num(6));
  EXPECT_EQ(run("getbaseequippedweight", {}, WEARER), num(26));
  EXPECT_EQ(run("getbaseequippedweight"), num(0));
}

TEST_F(ActorGame, TimerHandlersAreRegisteredInOrder) {
  g.game.calling_source.name.reset();
  const ScriptValue handler = r(0xC000);
  // A call without a handler answers 0 and adds no entry, as the full list compared below
  // confirms.
  EXPECT_EQ(run("setontimerstarthandler", {n(1)}), num(0));
  EXPECT_EQ(run("setonauxtimerupdatehandler", {n(1), handler, ScriptValue::str("MyTimer")}), num(1));
  // NaN counts as nonzero, so this adds a handler. The name is stored in lower case as "t", and
  // the owner is the receiver.
  EXPECT_EQ(run("setontimerstarthandler", {n(NAN), handler, ScriptValue::str("T")}, WEARER), num(1));
  // A string as the first argument also means add. The number 3 in the name's place leaves the
  // name empty, and owner 0 becomes the player even though the wearer is the receiver.
  EXPECT_EQ(run("setonauxtimerstarthandler", {ScriptValue::str("x"), handler, n(3), n(0)}, WEARER), num(1));
  // An owner given as a plain number overrides the receiver, so the entry belongs to NEAR.
  EXPECT_EQ(run("setontimerupdatehandler", {n(1), handler, ScriptValue::str(""), n(NEAR)}, WEARER), num(1));
  // The first argument 0 removes the "MyTimer" handler added above through the auxiliary name,
  // matching it without case. That is why the expected list has no such entry.
  EXPECT_EQ(run("setontimerupdatehandler", {n(0), handler, ScriptValue::str("mytimer")}), num(1));
  EXPECT_EQ(g.game.timer_handlers,
            (std::vector<TimerHandlerEntry>{{TIMER_STARTED, handler, "t", WEARER},
                                            {TIMER_STARTED, handler, "", PLAYER_REF},
                                            {TIMER_UPDATED, handler, "", NEAR}}));

  // Timers and their settings sit in two maps under the same key of owner and lower-case name.
  // "bare" gets a timer but no settings, which gives the -1 checked below.
  g.game.aux_timers[{WEARER, "clock"}] = AuxTimer{};
  g.game.aux_timer_settings[{WEARER, "clock"}] = AuxTimerSettings{12.5, 7};
  g.game.aux_timers[{PLAYER_REF, "bare"}] = AuxTimer{};
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("Clock")}, WEARER), num(12.5));
  // An owner argument stands for its base form: a reference's timers are
  // reached through the reference the command is called on.
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("clock"), r(WEARER)}), num(-1));
  // RAIDER is the wearer's base form, so the same call that answered -1 above now finds this
  // timer.
  g.game.aux_timers[{RAIDER, "clock"}] = AuxTimer{};
  g.game.aux_timer_settings[{RAIDER, "clock"}] = AuxTimerSettings{3, 7};
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("clock"), r(WEARER)}), num(3));
  // An explicit owner wins over the receiver: the answer is the base form's 3, not the wearer's
  // own 12.5.
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("clock"), n(RAIDER)}, WEARER), num(3));
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("clock")}), num(-1));  // the player has none
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("bare")}), num(-1));   // no countdown kept
  EXPECT_EQ(run("auxtimertimetocountdown", {ScriptValue::str("other")}, WEARER), num(-1));
}

TEST_F(ActorGame, ActorsInRange) {
  g.game.loaded_cells = {EAST, WEST, ROOM};
  // The radius is inclusive: NEAR at 50 counts for 50 but not for 49.9, and a huge radius adds
  // FAR. INSIDE has the wearer's own coordinates but no shared worldspace, and the wearer doesn't
  // count itself, so radius 0 gives 0.
  const struct {
    std::vector<ScriptValue> args;
    double count;
  } cases[] = {
      {{n(0)}, 0}, {{n(49.9)}, 0}, {{n(50)}, 1}, {{n(1e9)}, 2},  // the interior actor never counts
  };
  for (const auto& c : cases)
    EXPECT_EQ(run("getnumactorsinrangefromref", c.args, WEARER), num(c.count)) << c.args[0].as_num()->value;
  EXPECT_EQ(run("getnumactorsinrangefromref", {n(1e9)}), num(0));
  EXPECT_EQ(run("getnumactorsinrangefromref", {n(0)}, INSIDE), num(0));
  // Flag 1 leaves out the dead, so NEAR disappears with it and still counts with flags 0.
  actor_entry_mut(g.game, NEAR).dead = true;
  EXPECT_EQ(run("getnumactorsinrangefromref", {n(50), n(1)}, WEARER), num(0));
  EXPECT_EQ(run("getnumactorsinrangefromref", {n(50), n(0)}, WEARER), num(1));
}

// The distance is taken in 64-bit floats from the stored coordinates: far out
// in the worldspace a neighbour half a unit inside the radius still counts.
TEST_F(ActorGame, ActorsInRangeMeasureFarOutWithoutRoundingTheOffsets) {
  g.game.loaded_cells = {EAST, WEST, ROOM};
  (*sim::ref_mut(g.game.sim, WEARER))->pos = {1e8f, 0, 0};
  (*sim::ref_mut(g.game.sim, NEAR))->pos = {0.5f, 0, 0};
  (*sim::ref_mut(g.game.sim, FAR))->pos = {1e8f, 1, 0};
  // NEAR is 99999999.5 units away and FAR is 1. Near 1e8 a 32-bit float moves in steps of 8, so an
  // offset rounded to that type would become 1e8 and put NEAR outside this radius. The next radius
  // is below the true distance and leaves only FAR.
  EXPECT_EQ(run("getnumactorsinrangefromref", {n(99999999.75)}, WEARER), num(2));
  EXPECT_EQ(run("getnumactorsinrangefromref", {n(99999999.25)}, WEARER), num(1));
}

// Flag 2 leaves out the invisible and the chameleons, by the codes the
// actor-value names have, and no one for a value of another name.
TEST_F(ActorGame, ActorsInRangeLeaveOutTheHidden) {
  g.game.loaded_cells = {EAST, WEST, ROOM};
  // A hiding value works from anything above 0: Chameleon at 0.5 hides NEAR, at -1 it doesn't.
  // Paralysis shows that another value set to 1 has no effect.
  const struct {
    const char* name;
    double value;
    double count;
  } cases[] = {
      {"Paralysis", 1, 1}, {"Invisibility", 1, 0}, {"Chameleon", 0.5, 0}, {"Chameleon", -1, 1},
  };
  for (const auto& c : cases) {
    const std::uint16_t code = parse_actor_value(g.game, c.name).value();
    const double before = actor_value(g.game, NEAR, code).value();
    // The call takes the difference from the present value, not the target. The last line of the
    // loop passes the opposite difference, so one case's invisibility doesn't carry over into the
    // next.
    ASSERT_TRUE(force_actor_value(g.game, NEAR, code, c.value - before));
    EXPECT_EQ(run("getnumactorsinrangefromref", {n(50), n(2)}, WEARER), num(c.count)) << c.name;
    EXPECT_EQ(run("getnumactorsinrangefromref", {n(50), n(0)}, WEARER), num(1)) << c.name;
    ASSERT_TRUE(force_actor_value(g.game, NEAR, code, before - c.value));
  }
}

TEST_F(ActorGame, PointsFlagsChallengesAndRadiation) {
  g.game.player.level = 3;
  // The cases run in order on one game, so the sleep-and-wait getter sees what the setter before
  // it stored; NaN counts as true there. The perk commands look at the level after the given one:
  // 4 leads to level 5 and no perk, while 5.9 is cut to 5 and leads to level 6 and one perk.
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  } cases[] = {
      {"getcalculatedperkpoints", {}, num(1)},  // level 4 with a perk every 2 levels
      {"getcalculatedperkpointsearnedperlevel", {n(4)}, num(0)},
      {"getcalculatedperkpoints", {n(5.9)}, num(1)},
      {"getchallengeprogress", {r(CHALLENGE)}, num(0)},
      {"getchallengeprogress", {r(ROCK)}, num(0)},
      {"setispcamurderer", {n(1)}, num(0)},
      {"setpchassleepwaitoverride", {n(NAN)}, num(0)},
      {"getpchassleepwaitoverride", {}, num(1)},
      {"getradiationextradata", {}, num(0)},
      {"setradiationextradata", {n(5)}, num(0)},  // no receiver
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, c.args), c.answer) << c.name;
  // The setters answer 0 in the table, so their effect is checked on the player's state. The
  // radiation call had no receiver and must leave no override behind.
  EXPECT_TRUE(g.game.player.murderer);
  EXPECT_TRUE(g.game.player.fast_travel.wait_disabled);
  EXPECT_TRUE(g.game.radiation_overrides.empty());

  g.game.player.challenges[CHALLENGE].progress = 7;
  // The challenge is passed as a plain number here and as a reference in the table; both forms are
  // accepted.
  EXPECT_EQ(run("getchallengeprogress", {n(CHALLENGE)}), num(7));
  EXPECT_EQ(run("setradiationextradata", {n(5)}, WEARER), num(1));
  EXPECT_EQ(run("getradiationextradata", {}, WEARER), num(5));
  // Without an argument the command clears the flag that the table set.
  EXPECT_EQ(run("setispcamurderer", {}), num(0));
  EXPECT_FALSE(g.game.player.murderer);
}

}  // namespace
}  // namespace ziz::game
