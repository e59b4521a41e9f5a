/*
 * Runs the actor detail commands by name against a small sample world and checks both their
 * answers and the game state they leave behind. Shared sample data feeds a fixture that builds a
 * fresh game for each of its tests; the tests that need other data or another table order build
 * their own game from the same parts. A test usually writes game state directly, such as
 * detections, effects or field edits, calls a command, then compares the result or reads the state
 * back. Calls inside one test share that state, so their order matters: many expectations hold
 * only because of the call before them.
 */
#include "ziz/game/extender/actor_detail/actor_detail.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::DOG_REF;
using testing::actors_sample::SETTLER;
using testing::actors_sample::SETTLER_REF;

// These two build whole command results to compare answers with, while the three after them build
// bare script values, used as arguments and as expected array elements.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// True when the module declines the name. A command that the module owns but that has nothing to
// do answers with a value instead, so the two cases stay apart.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

constexpr FormId PLAYER = 0x14;
// VEST and GUN are not new forms but the sample's hat and pistol under other names, so an edit to
// one of them edits the sample's item.
constexpr FormId SPELL = 0x7B00, POTION = 0x7B01, ROOT = 0x7B02, ENCHANT = 0x7B03, ONE_EFFECT = 0x7B04,
                 FACTION = 0x7B05, STAGE = 0x7B06, STAGE_SPELL = 0x7B07, VEST = sample::HAT, LIST = 0x7B09,
                 GUN = sample::PISTOL, UNARMED = 0x7B0B, OTHER_FACTION = 0x7B0C;

// Sets nothing but the effect id, which is enough to tell the effects of one item apart; every
// other field keeps its default.
snap::EffectItem effect(FormId id) {
  snap::EffectItem e;
  e.effect = id;
  return e;
}

// The data shared by the tests here. It is returned by value, so a test can add placed references,
// flags or stage rows to its own copy before it builds a game from it.
testing::ActorParts parts() {
  testing::ActorParts p;
  for (auto [id, type] : {std::pair{SPELL, "SPEL"}, {POTION, "ALCH"}, {ROOT, "INGR"}, {ENCHANT, "ENCH"},
                          {ONE_EFFECT, "SPEL"}, {FACTION, "FACT"}, {STAGE_SPELL, "SPEL"}, {LIST, "FLST"},
                          {UNARMED, "ENCH"}, {OTHER_FACTION, "FACT"}})
    p.set_type(id, type);
  // The two armour pieces come from the sample, and their biped slots are set later as field
  // edits, since the tests change them while the game runs.
  p.set_type(sample::HAT, "ARMO");
  p.set_type(sample::PIP_BOY, "ARMO");
  // Three effects with ids 1 to 3 leave a middle one to remove, which shows whether later
  // positions shift. ONE_EFFECT has a single effect, for the rule that an item keeps its last one.
  p.data.effect_lists[SPELL] = {effect(1), effect(2), effect(3)};
  p.data.effect_lists[ONE_EFFECT] = {effect(1)};
  // A row holds the stage, its threshold and its effect: STAGE starts at 10 and gives 0x7BFF until
  // a script overrides it.
  p.data.need_stages[3] = {{STAGE, 10, 0x7BFF}};
  return p;
}

// The game and the shorthands for calling into it. The reference game is bound to a member of g,
// so g must stay declared before it.
struct ActorDetail : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;

  // The sample's hat is the vest here, its pistol the scoped, silent gun.
  ActorDetail() {
    // Slot mask 6 is binary 110, two biped slots at once, so another item can overlap the vest in
    // one slot without matching its whole mask.
    set_form_field(game.field_edits, VEST, "BMDT/biped_flags", n(6));
    set_form_field(game.field_edits, VEST, "DNAM/dr", n(20));
    set_form_field(game.field_edits, VEST, "DNAM/dt", n(10));
    // Mod slot 1 carries effect 14, a zoom, slot 2 carries effect 11, a silencer, and slot 3 is
    // empty. The tests rely on these positions when they set the installed mods as bits: 0b001,
    // 0b010 and 0b100.
    for (auto [path, value] : {std::pair{"DNAM/flags1", 4}, {"DNAM/flags2", 0}, {"DNAM/effect_mod1", 14},
                               {"DNAM/effect_mod2", 11}, {"DNAM/effect_mod3", 0}, {"VNAM/", 2}})
      set_form_field(game.field_edits, GUN, path, n(value));
  }

  // Calls a command by its lower-case name. Without a receiver the call passes false and id 0,
  // which is how the tests tell a missing receiver from a given one. The arguments are held by
  // value, so the span over them stays valid for the whole call.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // Copies the elements of an array answer in entry order. An answer that is no array, array id 0
  // and an array that cannot be found all give an empty list, so a test that must see id 0 itself
  // compares the raw result instead.
  std::vector<ScriptValue> elements(const CommandResult& c) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&c.v);
    if (v == nullptr || v->as_array() == nullptr || v->as_array()->id == 0) return out;
    const script::ArrayEntry* a = script::array_get(game.arrays, v->as_array()->id);
    if (a == nullptr) return out;
    for (const auto& e : a->entries) out.push_back(e.second);
    return out;
  }
  // Adds one item and, if asked, equips it. A failed ASSERT returns from this helper alone and the
  // calling test goes on, which is also why the helper must return void.
  void give(FormId actor, FormId item, bool equip) {
    ASSERT_TRUE(sim::add_item_plain(game.sim, actor, item, 1, {}));
    if (equip) { ASSERT_TRUE(sim::equip_item(game.sim, actor, item, {}, false)); }
  }
  // Appends an active effect straight to the game's list without casting anything, so a test
  // controls the order, the instance id and the source. A permanent effect gets duration 0, a
  // temporary one 30.
  void effect_on(FormId target, FormId item, std::uint32_t id, bool permanent = true, FormId base = 1) {
    ActiveEffect e;
    e.id = id;
    e.target = target;
    e.source = item;
    e.effect = base;
    e.permanent = permanent;
    e.duration = permanent ? 0 : 30;
    game.effects.push_back(e);
  }
};

TEST_F(ActorDetail, TheModuleTakesItsFortyNames) {
  EXPECT_EQ(ACTOR_DETAIL_NAMES.size(), 40u);
  // Each name is dispatched with no receiver and no arguments, so a command must cope with both
  // missing and still answer as its own.
  for (std::string_view name : ACTOR_DETAIL_NAMES)
    EXPECT_FALSE(not_mine(actor_detail_commands(game, DispatchCall{{}, name}))) << name;
  // These are real names with one letter missing or one too many, so a match by prefix or by
  // length would be caught.
  for (std::string_view other : {"getkillx", "getactoralphas", "getactiveeffect", "setconditiondamagepenalt"})
    EXPECT_TRUE(not_mine(actor_detail_commands(game, DispatchCall{{}, other}))) << other;
  EXPECT_EQ(call("getinterruptpackage", {}, SETTLER_REF), ref(0));
  EXPECT_EQ(command_entry_of("getinterruptpackage"), 48);
}

// The settler is passed as an argument but not as the receiver, and must not stand in for it. The
// neutral answer differs by command: alpha is 1, fully opaque, detection is -100, and the lists
// are array id 0 rather than an empty array.
TEST_F(ActorDetail, NeutralAnswersWithoutAReceiver) {
  const std::pair<const char*, CommandResult> cases[] = {
      {"getactoralpha", num(1)},          {"getdetectionvalue", num(-100)},
      {"getdetectedactors", CommandResult{ScriptValue::array(0)}},
      {"getactiveeffects", CommandResult{ScriptValue::array(0)}},
      {"getequippedex", ref(0)},          {"getkillxp", num(0)},
      {"getcurrentstablepackage", ref(0)}, {"getarmoreffectivedt", num(0)},
  };
  for (const auto& [name, answer] : cases) EXPECT_EQ(call(name, {r(SETTLER_REF)}), answer) << name;
}

TEST_F(ActorDetail, Detection) {
  // The key is the detecting actor first and the detected one second. Values round half away from
  // zero: 2.5 is read as 3 and -7.5 as -8. A pair with no entry, like the rock, and a call with no
  // argument both read -100.
  game.detections[{SETTLER_REF, DOG_REF}] = {2.5, 2, 0};
  game.detections[{SETTLER_REF, PLAYER}] = {-7.5, 1, 0};
  game.detections[{SETTLER_REF, SETTLER_REF}] = {1, 2, 0};  // itself: never listed
  // This is the dog's own detection of the player, which must not turn up in the settler's list.
  game.detections[{DOG_REF, PLAYER}] = {1, 2, 0};
  EXPECT_EQ(call("getdetectionvalue", {r(DOG_REF)}, SETTLER_REF), num(3));
  EXPECT_EQ(call("getdetectionvalue", {r(PLAYER)}, SETTLER_REF), num(-8));
  EXPECT_EQ(call("getdetectionvalue", {r(sample::ROCK_REF)}, SETTLER_REF), num(-100));
  EXPECT_EQ(call("getdetectionvalue", {}, SETTLER_REF), num(-100));
  EXPECT_EQ(elements(call("getdetectedactors", {}, SETTLER_REF)), std::vector<ScriptValue>{r(DOG_REF)});

  // The forced value is rounded before it is stored, 40.6 to 41, and the second argument becomes
  // the flag kept beside it.
  EXPECT_EQ(call("forceactordetectionvalue", {n(40.6), n(1)}, SETTLER_REF), num(0));
  EXPECT_EQ(jip_state(game).forced_detection_values.at(SETTLER_REF), (std::pair{41.0, true}));
  EXPECT_EQ(call("getdetectionvalue", {r(DOG_REF)}, SETTLER_REF), num(3));  // detection does not read it
  // A forced value of 0 erases the entry instead of storing a zero, so the map holds just the
  // actors that have something forced.
  EXPECT_EQ(call("forceactordetectionvalue", {n(0)}, SETTLER_REF), num(0));
  EXPECT_FALSE(jip_state(game).forced_detection_values.contains(SETTLER_REF));

  // The detection entries are still there, yet a dead receiver gets array id 0 and not a list of
  // what it last detected.
  actor_entry_mut(game, SETTLER_REF).dead = true;
  EXPECT_EQ(call("getdetectedactors", {}, SETTLER_REF), CommandResult{ScriptValue::array(0)});
}

TEST_F(ActorDetail, ActiveEffectsByKindEachItemOnce) {
  // The spell is the source of two effects, with the potion between them. It must be listed once,
  // at the place of its first effect, because the expected lists follow the order of the effects.
  effect_on(SETTLER_REF, SPELL, 1);
  effect_on(SETTLER_REF, POTION, 2);
  effect_on(SETTLER_REF, SPELL, 3);
  effect_on(SETTLER_REF, ROOT, 4);
  effect_on(SETTLER_REF, ENCHANT, 5);
  effect_on(DOG_REF, SPELL, 6);
  effect_on(SETTLER_REF, STAGE_SPELL, 7);
  game.effects.back().inactive = true;  // no longer counts
  // The argument is a mask of item kinds: 2 takes spells, 4 takes potions and ingredients, 1 takes
  // enchantments. So 5, which is 4 + 1, gives the potion, the ingredient and the enchantment,
  // while 8 matches none of the items here. A missing argument and infinity both list every kind.
  const std::pair<std::vector<ScriptValue>, std::vector<ScriptValue>> cases[] = {
      {{}, {r(SPELL), r(POTION), r(ROOT), r(ENCHANT)}},
      {{n(2)}, {r(SPELL)}},
      {{n(4)}, {r(POTION), r(ROOT)}},
      {{n(5)}, {r(POTION), r(ROOT), r(ENCHANT)}},
      {{n(8)}, {}},
      {{n(std::numeric_limits<double>::infinity())}, {r(SPELL), r(POTION), r(ROOT), r(ENCHANT)}},
  };
  for (const auto& [args, items] : cases) EXPECT_EQ(elements(call("getactiveeffects", args, SETTLER_REF)), items);
}

// Listing the magic items of an actor's effects takes time in proportion to
// their number, however many distinct items there are.
TEST(ActorDetailWork, ActiveEffectsOfManyItemsListInOnePass) {
  // Builds a game with count spells, each the source of one effect on the settler, and returns the
  // processor time of one listing. With no repeated item, a duplicate check that searched the list
  // so far would do its greatest amount of work.
  const auto time_for = [](std::uint32_t count) {
    testing::ActorParts p = parts();
    constexpr FormId FIRST = 0x900000;
    for (std::uint32_t i = 0; i < count; ++i) p.set_type(FIRST + i, "SPEL");
    testing::DataGame g{std::move(p)};
    for (std::uint32_t i = 0; i < count; ++i) {
      ActiveEffect e;
      e.id = i + 1;
      e.target = SETTLER_REF;
      e.source = FIRST + i;
      e.effect = 1;
      e.permanent = true;
      g.game.effects.push_back(e);
    }
    // The number of items listed is carried out of the timed call, so a fast but incomplete
    // listing fails the count check instead of passing as quick.
    std::size_t listed = 0;
    const auto spent = ziz::testing::cpu_time_per_call([&] {
      const CommandResult c = call_function_by_name(g.game, CommandContext{}, "getactiveeffects", true, SETTLER_REF, {});
      const auto* v = std::get_if<ScriptValue>(&c.v);
      const script::ArrayEntry* a = v != nullptr && v->as_array() != nullptr
                                        ? script::array_get(g.game.arrays, v->as_array()->id)
                                        : nullptr;
      listed = a != nullptr ? a->entries.size() : 0;
    });
    EXPECT_EQ(listed, count);
    return spent;
  };
  // Comparing two sizes keeps the limit independent of the machine's speed. The factor 64 leaves a
  // linear listing four times the 16 it needs, and is still a quarter of the 256 that a quadratic
  // one would take.
  const auto small = time_for(1000);
  const auto large = time_for(16000);
  EXPECT_LT(large, small * 64);  // 16 times the items; a pass per item would take 256 times
}

TEST_F(ActorDetail, RemovingEffectsOfItemsAndTemporaryEffects) {
  EXPECT_EQ(call("removentheffect", {r(ONE_EFFECT), n(0)}), num(-1));  // the last effect stays
  // The spell has positions 0 to 2, so 3 is past the end. A negative position and a missing one
  // are refused in the same way, with -1 and no change.
  EXPECT_EQ(call("removentheffect", {r(SPELL), n(3)}), num(-1));
  EXPECT_EQ(call("removentheffect", {r(SPELL), n(-1)}), num(-1));
  EXPECT_EQ(call("removentheffect", {r(SPELL)}), num(-1));
  // The answer is the number of effects left, while the set keeps authored positions. Removing
  // position 1 of 0, 1, 2 records 1 and leaves 0 and 2. Position 1 then means authored effect 2,
  // so the same call records 2 and leaves one effect, which the next call may not remove.
  EXPECT_EQ(call("removentheffect", {r(SPELL), n(1)}), num(2));
  EXPECT_EQ(game.removed_effects.at(SPELL), (std::set<std::uint32_t>{1}));
  EXPECT_EQ(call("removentheffect", {r(SPELL), n(1)}), num(1));
  EXPECT_EQ(game.removed_effects.at(SPELL), (std::set<std::uint32_t>{1, 2}));
  EXPECT_EQ(call("removentheffect", {r(SPELL), n(0)}), num(-1));

  effect_on(SETTLER_REF, SPELL, 1, true);          // permanent: never counted
  effect_on(SETTLER_REF, SPELL, 2, false, 0x14F);  // the excluded effect
  effect_on(SETTLER_REF, SPELL, 3, false);
  effect_on(SETTLER_REF, POTION, 4, false);
  // Positions count only the receiver's removable temporary effects: instance 3 is position 0 and
  // instance 4 is position 1. So 2 is past the end, and position 1 takes away the potion's effect
  // and leaves instances 1, 2 and 3.
  EXPECT_EQ(call("removenthtempeffect", {n(2)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("removenthtempeffect", {}, SETTLER_REF), num(0));
  EXPECT_EQ(call("removenthtempeffect", {n(1)}, SETTLER_REF), num(1));
  std::vector<std::uint32_t> left;
  for (const ActiveEffect& e : game.effects) left.push_back(e.id);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 2, 3}));

  // An instance id that the player's entry shares ends no entry of the player.
  game.effects.clear();
  // The player's entry comes first in the list, so a removal that searched by instance id alone
  // would take it before reaching the settler's.
  effect_on(PLAYER, POTION, 7, false);
  effect_on(SETTLER_REF, POTION, 7, false);
  call("removenthtempeffect", {n(0)}, SETTLER_REF);
  // The list must hold something before its first entry is read; without this check a wrong
  // removal would read past the end.
  ASSERT_FALSE(game.effects.empty());
  EXPECT_EQ(game.effects[0].target, PLAYER);
}

// Casting an item walks its effects as the running game left them: one that
// RemoveNthEffect took off is not applied, the others keep their places, and
// the numbers SetNthEffectTraitNumeric set are the ones applied (held to the
// record's range).
TEST_F(ActorDetail, ACastTakesTheEffectsTheGameEdited) {
  // Leaves authored effects 0 and 2, so the next call's position 1 reaches authored effect 2 and
  // gives it magnitude 7. Position 0 is then set to 1e39, far above what a 32-bit magnitude can
  // hold.
  ASSERT_EQ(call("removentheffect", {r(SPELL), n(1)}), num(2));
  call("setntheffecttraitnumeric", {r(SPELL), n(1), n(0), n(7)});  // the third authored effect now
  call("setntheffecttraitnumeric", {r(SPELL), n(0), n(0), n(1e39)});
  apply_magic_item(game, {.item = SPELL, .target = SETTLER_REF}, true, {});
  std::vector<std::tuple<FormId, std::uint64_t, std::uint32_t>> cast;
  for (const ActiveEffect& e : game.effects)
    if (e.source == SPELL) cast.emplace_back(e.effect, e.index, e.magnitude);
  // The first effect is held at 4294967295, the largest unsigned 32-bit number. The second keeps
  // its authored index 2 instead of moving up to 1, so the index still points at the right entry
  // of the item's list.
  EXPECT_EQ(cast, (std::vector<std::tuple<FormId, std::uint64_t, std::uint32_t>>{{1, 0, 4294967295u}, {3, 2, 7}}));
}

// The effective ratings of worn-down armour: a placed vest not yet touched
// in the running game brings its placed condition, an inventory vest its
// stack's, and the penalty is the one SetArmorConditionPenalty put in force.
TEST(ActorDetailArmour, EffectiveRatingsTakeTheConditionAndThePenaltyInForce) {
  constexpr FormId VEST_REF = 0x7B10;
  testing::ActorParts p = parts();
  p.place(VEST_REF, VEST, "REFR", sample::CELL).extras.edit().health = 0.25f;
  testing::DataGame g{p};
  Game& game = g.game;
  set_form_field(game.field_edits, VEST, "DNAM/dr", n(20));
  set_form_field(game.field_edits, VEST, "DNAM/dt", n(10));
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, VEST, 1, sim::ItemExtra{.condition = 0.25f}));
  // Gives the carried stack a reference of its own, so the armour commands can take it as a
  // receiver just like the placed vest.
  const Result<FormId> carried = temp_inventory_ref(game, SETTLER_REF, VEST);
  ASSERT_TRUE(carried);
  const auto call = [&](std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  };
  struct Case {
    std::optional<double> penalty;  // none: the game's own 0
    FormId vest;
    double dt, dr;
  };
  // value x max(0, 1 - p x max(0, 0.5 - 0.25))
  const Case cases[] = {
      {std::nullopt, VEST_REF, 10, 20}, {std::nullopt, *carried, 10, 20},
      {2, VEST_REF, 5, 10},             {2, *carried, 5, 10},
      {8, VEST_REF, 0, 0},              {-3, *carried, 10, 20},  // floored at 0
  };
  // The penalty stays in force from one case to the next, so the two cases without one must run
  // first. With penalty 2 the factor is 1 - 2 x 0.25 = 0.5, which turns 10 and 20 into 5 and 10.
  // With 8 it would be -1 and is held at 0. With -3 it would be 1.75, but the penalty itself is
  // held at 0, so the ratings stay whole.
  for (const Case& c : cases) {
    if (c.penalty) call("setarmorconditionpenalty", {n(*c.penalty)}, std::nullopt);
    EXPECT_EQ(call("getarmoreffectivedt", {}, c.vest), num(c.dt)) << c.vest << " " << c.penalty.value_or(0);
    EXPECT_EQ(call("getarmoreffectivedr", {}, c.vest), num(c.dr)) << c.vest << " " << c.penalty.value_or(0);
  }
}

TEST_F(ActorDetail, EquipmentAndArmour) {
  give(SETTLER_REF, VEST, true);
  give(SETTLER_REF, sample::STIMPAK, false);
  // The stimpak stands first in the list and is carried but not worn, so the search must pass over
  // it and go on to the vest.
  game.form_lists[LIST] = {sample::STIMPAK, VEST};
  EXPECT_EQ(call("getequippedex", {r(LIST)}, SETTLER_REF), ref(VEST));
  EXPECT_EQ(call("getequippedex", {r(LIST)}, DOG_REF), ref(0));
  EXPECT_EQ(call("testequippedslots", {r(VEST)}, SETTLER_REF), num(1));
  EXPECT_EQ(call("testequippedslots", {r(sample::STIMPAK)}, SETTLER_REF), num(0));  // no slots: mask 0
  // The worn vest has mask 6. Mask 8 shares no bit with it and answers 0; mask 2 below shares one,
  // and one common slot is enough for 1.
  set_form_field(game.field_edits, sample::PIP_BOY, "BMDT/biped_flags", n(8));
  EXPECT_EQ(call("testequippedslots", {r(sample::PIP_BOY)}, SETTLER_REF), num(0));
  set_form_field(game.field_edits, sample::PIP_BOY, "BMDT/biped_flags", n(2));
  EXPECT_EQ(call("testequippedslots", {r(sample::PIP_BOY)}, SETTLER_REF), num(1));

  // An inventory reference of the vest at full health gives its full ratings.
  const Result<FormId> vest_ref = temp_inventory_ref(game, SETTLER_REF, VEST);
  ASSERT_TRUE(vest_ref);
  EXPECT_EQ(call("getarmoreffectivedr", {}, *vest_ref), num(20));
  EXPECT_EQ(call("getarmoreffectivedt", {}, *vest_ref), num(10));
  EXPECT_EQ(call("getarmoreffectivedt", {}, SETTLER_REF), num(0));  // an actor is no armour

  // The receiver is the inventory reference, but the lock is kept under the actor and the item,
  // which is where it is looked up. Passing 0 takes the lock away altogether instead of storing an
  // unlocked state.
  EXPECT_EQ(call("setnounequip", {n(1)}, *vest_ref), num(0));
  EXPECT_EQ(sim::equip_lock_of(game.sim, SETTLER_REF, VEST), sim::EquipLock::NoUnequip);
  EXPECT_EQ(call("setnounequip", {n(0)}, *vest_ref), num(0));
  EXPECT_EQ(sim::equip_lock_of(game.sim, SETTLER_REF, VEST), std::nullopt);
  const Result<FormId> stim_ref = temp_inventory_ref(game, SETTLER_REF, sample::STIMPAK);
  ASSERT_TRUE(stim_ref);
  EXPECT_EQ(call("setnounequip", {n(1)}, *stim_ref), num(0));  // not equipped: nothing
  EXPECT_EQ(sim::equip_lock_of(game.sim, SETTLER_REF, sample::STIMPAK), std::nullopt);
}

TEST_F(ActorDetail, ScopesAndSilencersOfTheEquippedWeapon) {
  EXPECT_EQ(call("isequippedweaponscoped", {}, SETTLER_REF), num(0));
  give(SETTLER_REF, GUN, true);
  // flags1 bit 2 without flags2 bit 13: a built-in scope; VNAM 2: silent.
  EXPECT_EQ(call("isequippedweaponscoped", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("isequippedweaponsilenced", {}, SETTLER_REF), num(1));
  // 0x2000 is bit 13. The scope bit in flags1 is still set, but this flag overrides it, so the
  // built-in scope no longer counts.
  set_form_field(game.field_edits, GUN, "DNAM/flags2", n(0x2000));
  EXPECT_EQ(call("isequippedweaponscoped", {}, SETTLER_REF), num(0));
  // The installed zoom mod wins over the scope; the silencer in slot 2.
  sim::RefState* state = *sim::ref_mut(game.sim, SETTLER_REF);
  // Installs slots 1 and 2, the zoom and the silencer. The answer 2 stands for an installed mod
  // and 1 for a built-in feature, so the scope reads 2 although flags2 still rules out the
  // built-in one.
  for (auto& stack : state->inventory->items.at(GUN)) stack.extra.mods = 0b011;
  EXPECT_EQ(call("isequippedweaponscoped", {}, SETTLER_REF), num(2));
  EXPECT_EQ(call("isequippedweaponsilenced", {}, SETTLER_REF), num(2));
  // Leaves just slot 3 installed, whose effect is 0, so the silencer mod is gone and the weapon's
  // own silence answers 1 again.
  for (auto& stack : state->inventory->items.at(GUN)) stack.extra.mods = 0b100;
  EXPECT_EQ(call("isequippedweaponsilenced", {}, SETTLER_REF), num(1));
  // An effect a script set by its name counts as that effect, in its own
  // letter case only.
  set_form_field(game.field_edits, GUN, "DNAM/effect_mod3", s("Suppressor"));
  EXPECT_EQ(call("isequippedweaponsilenced", {}, SETTLER_REF), num(2));
  set_form_field(game.field_edits, GUN, "DNAM/effect_mod3", s("suppressor"));
  EXPECT_EQ(call("isequippedweaponsilenced", {}, SETTLER_REF), num(1));
}

// The player's poisons are kept by weapon, every other actor's by actor and
// weapon; the getter reads the one its receiver's poison is kept in.
TEST_F(ActorDetail, TheEquippedWeaponsPoisonOfThePlayerAndOfOtherActors) {
  give(SETTLER_REF, GUN, true);
  give(PLAYER_REF, GUN, true);
  EXPECT_EQ(call("getequippedweaponpoison", {}, SETTLER_REF), ref(0));
  // Both actors hold the same kind of gun, so a lookup that ignored the holder would show this
  // poison on the player's weapon too.
  jg_live_state(game).jg10.weapon_poisons[{SETTLER_REF, GUN}] = sample::STIMPAK;
  EXPECT_EQ(call("getequippedweaponpoison", {}, SETTLER_REF), ref(sample::STIMPAK));
  EXPECT_EQ(call("getequippedweaponpoison", {}, PLAYER_REF), ref(0));  // the settler's is not the player's
  // A different form goes into the player's own store, so the answer shows which of the two stores
  // was read.
  game.player.weapon_poisons.insert_or_assign(GUN, WeaponPoison{sample::ROCK, 0});
  EXPECT_EQ(call("getequippedweaponpoison", {}, PLAYER_REF), ref(sample::ROCK));
  EXPECT_EQ(call("getequippedweaponpoison", {}, DOG_REF), ref(0));  // no weapon
}

TEST_F(ActorDetail, TheWornStackGivesTheInstalledMods) {
  // A plain spare pistol stands before the worn one, whose mod 2 silences it.
  set_form_field(game.field_edits, GUN, "VNAM/", n(0));
  give(SETTLER_REF, GUN, false);
  sim::ItemExtra modded;
  modded.mods = 0b010;
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, GUN, 1, modded));
  // The mods given here pick the modded stack to equip; the plain pistol stays in the pack.
  ASSERT_TRUE(sim::equip_item(game.sim, SETTLER_REF, GUN, {.mods = 0b010}, false));
  const sim::ItemStacks& stacks = game.sim.live_ref(SETTLER_REF)->inventory->items.at(GUN);
  // Confirms the layout the test depends on: two stacks, with the unworn one in front. Code that
  // read the first stack instead of the worn one would then find no mods.
  ASSERT_EQ(stacks.size(), 2u);
  ASSERT_FALSE(stacks.front().extra.equipped);
  EXPECT_EQ(call("equippedweaponhasmodtype", {n(11)}, SETTLER_REF), num(1));
  EXPECT_EQ(call("isequippedweaponsilenced", {}, SETTLER_REF), num(2));
  EXPECT_EQ(call("isequippedweaponscoped", {}, SETTLER_REF), num(1));  // the zoom mod is not installed
  EXPECT_EQ(call("getequippedweaponmodflags", {}, SETTLER_REF), num(0b010));
}

TEST_F(ActorDetail, BaseOverridesAndStageEffects) {
  // A rank loses its fraction and is held between -1 and 127, so 3.9 becomes 3, 300 becomes 127
  // and -5 becomes -1. The call is made on the placed settler, but the rank is stored under its
  // base form.
  const std::pair<double, std::int8_t> ranks[] = {{3.9, 3}, {300, 127}, {-5, -1}};
  for (const auto& [given, stored] : ranks) {
    EXPECT_EQ(call("setbasefactionrank", {r(FACTION), n(given)}, SETTLER_REF), num(0));
    EXPECT_EQ(game.base_faction_ranks.at({SETTLER, FACTION}), stored) << given;
  }
  // Without a receiver the third argument names the base. The setter answers 0 whether or not it
  // stored anything, so the refusals show only in the map checks below.
  EXPECT_EQ(call("setbasefactionrank", {r(OTHER_FACTION), n(2), r(sample::ROCK)}), num(0));  // no NPC
  EXPECT_EQ(call("setbasefactionrank", {r(LIST), n(2), r(SETTLER)}), num(0));             // no faction
  EXPECT_EQ(call("setbasefactionrank", {r(OTHER_FACTION), s("2"), r(SETTLER)}), num(0));  // no rank
  EXPECT_FALSE(game.base_faction_ranks.contains({SETTLER, OTHER_FACTION}));
  EXPECT_FALSE(game.base_faction_ranks.contains({sample::ROCK, OTHER_FACTION}));

  EXPECT_EQ(call("getactorunarmedeffect", {}, SETTLER_REF), ref(0));
  EXPECT_EQ(call("setactorunarmedeffect", {r(FACTION)}, SETTLER_REF), num(0));  // no effect
  // Unlike the other setters in this test, this one reports success with 1. The effect belongs to
  // the base, so the getter finds it from the placed settler and from the base passed as an
  // argument.
  EXPECT_EQ(call("setactorunarmedeffect", {r(UNARMED)}, SETTLER_REF), num(1));
  EXPECT_EQ(call("getactorunarmedeffect", {}, SETTLER_REF), ref(UNARMED));
  EXPECT_EQ(call("getactorunarmedeffect", {r(SETTLER)}), ref(UNARMED));
  // The effect's own record type must be SPEL or ENCH: a TempCloneForm copy
  // of the enchantment has none, and the effect stays the enchantment.
  const CommandResult made = call("tempcloneform", {r(UNARMED)});
  const ScriptValue* cloned = std::get_if<ScriptValue>(&made.v);
  ASSERT_TRUE(cloned != nullptr && cloned->as_ref() != nullptr && cloned->as_ref()->id != UNARMED);
  EXPECT_EQ(call("setactorunarmedeffect", {*cloned}, SETTLER_REF), num(0));
  EXPECT_EQ(call("getactorunarmedeffect", {}, SETTLER_REF), ref(UNARMED));

  EXPECT_EQ(call("gethardcorestageeffect", {r(STAGE)}), ref(0x7BFF));
  EXPECT_EQ(call("sethardcorestageeffect", {r(STAGE), r(FACTION)}), num(0));  // no spell: unchanged
  EXPECT_EQ(call("gethardcorestageeffect", {r(STAGE)}), ref(0x7BFF));
  EXPECT_EQ(call("sethardcorestageeffect", {r(STAGE), r(STAGE_SPELL)}), num(0));
  EXPECT_EQ(call("gethardcorestageeffect", {r(STAGE)}), ref(STAGE_SPELL));
  // Leaving out the spell clears the stage's effect to 0, whereas a form of the wrong type leaves
  // the old effect in place.
  EXPECT_EQ(call("sethardcorestageeffect", {r(STAGE)}), num(0));
  EXPECT_EQ(call("gethardcorestageeffect", {r(STAGE)}), ref(0));
  EXPECT_EQ(call("sethardcorestageeffect", {r(SPELL)}), num(0));  // not a stage
  EXPECT_FALSE(game.stage_spell_overrides.contains(SPELL));

  // This is the float 0.67 widened to a double, hence the digits after it. The penalty is kept at
  // float precision, so 0.3 reads back as 0.3f; a negative one is held at 0 and a string changes
  // nothing.
  EXPECT_EQ(condition_damage_penalty(game), 0.6700000166893005);
  EXPECT_EQ(call("setconditiondamagepenalty", {n(-2)}), num(0));
  EXPECT_EQ(condition_damage_penalty(game), 0);
  EXPECT_EQ(call("setconditiondamagepenalty", {n(0.3)}), num(0));
  EXPECT_EQ(call("setconditiondamagepenalty", {s("1")}), num(0));
  EXPECT_EQ(condition_damage_penalty(game), static_cast<double>(0.3f));
}

// A penalty past the float range is the largest float: a weapon in full
// condition, which takes no penalty, keeps its damage instead of 0 x infinity.
TEST_F(ActorDetail, AHugeConditionPenaltySparesAWeaponInFullCondition) {
  sim::ItemExtra full;
  full.condition = 1.0f;
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, GUN, 1, full));
  ASSERT_TRUE(sim::equip_item(game.sim, SETTLER_REF, GUN, {}, false));
  set_form_field(game.field_edits, GUN, "DATA/base_damage", n(20));
  // The baseline is taken under the default penalty. At condition 1 no condition is missing for a
  // penalty to multiply, so the damage must be identical under the largest penalty.
  const CommandResult unharmed = call("getcalculatedweapondamage", {}, SETTLER_REF);
  for (double penalty : {1e39, std::numeric_limits<double>::max()}) {
    EXPECT_EQ(call("setconditiondamagepenalty", {n(penalty)}), num(0));
    EXPECT_EQ(condition_damage_penalty(game), static_cast<double>(std::numeric_limits<float>::max())) << penalty;
    EXPECT_EQ(call("getcalculatedweapondamage", {}, SETTLER_REF), unharmed) << penalty;
  }
}

TEST_F(ActorDetail, BreathMovementVelocityAndRadiation) {
  EXPECT_EQ(call("setactordivebreath", {n(4)}, PLAYER), num(0));
  EXPECT_EQ(jip_state(game).pending_dive_breath, std::nullopt);  // no breath state yet
  // Once a breath state exists it can be read, and for the player alone. A new value goes to the
  // pending field instead of this state, with -4 held at 0.
  jip_state(game).dive_breath_state = std::pair(6.0f, true);
  EXPECT_EQ(call("getactordivebreath", {}, PLAYER), num(6));
  EXPECT_EQ(call("getactordivebreath", {}, SETTLER_REF), num(0));
  EXPECT_EQ(call("setactordivebreath", {n(-4)}, PLAYER), num(0));
  EXPECT_EQ(jip_state(game).pending_dive_breath, 0.0f);

  // Plain movement gives 0x100, and a run flag replaces it with 0x200 instead of adding to it. The
  // last number chooses a further bit: 1 gives 0x10, 2 gives 0x20 and 0 gives none. An actor with
  // no entry, like the dog, reads 0.
  game.movement_states[SETTLER_REF] = {1, 1, 1, 0, 1, 0, 2};
  EXPECT_EQ(call("getactormovementflags", {}, SETTLER_REF), num(0x200 | 0x400 | 0x800 | 0x20));
  game.movement_states[SETTLER_REF] = {1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(call("getactormovementflags", {}, SETTLER_REF), num(0x100 | 0x10));
  game.movement_states[SETTLER_REF] = {1, 0, 0, 1, 0, 0, 0};  // the second run flag runs too
  EXPECT_EQ(call("getactormovementflags", {}, SETTLER_REF), num(0x200));
  EXPECT_EQ(call("getactormovementflags", {}, DOG_REF), num(0));

  // With no velocity on record the answer is three zeros and not an empty array. The second pass
  // shows that reading it once does not change the answer.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(elements(call("getactorvelocityalt", {}, SETTLER_REF)), (std::vector<ScriptValue>{n(0), n(0), n(0)}));
  // Of the six numbers the command returns the last three, so the first three are zeros here to
  // make a mix-up visible.
  physics_state(game).ref_velocities[SETTLER_REF] = {0, 0, 0, 3, 4, 5};
  EXPECT_EQ(elements(call("getactorvelocityalt", {}, SETTLER_REF)), (std::vector<ScriptValue>{n(3), n(4), n(5)}));

  // The player's level has its own field and reads back as 250. Other actors read 0 until an
  // override is stored for them.
  game.player_radiation = 250;
  EXPECT_EQ(call("getradiationlevelalt", {}, PLAYER), num(250));
  EXPECT_EQ(call("getradiationlevelalt", {}, SETTLER_REF), num(0));
  // With 8 percent resisted, the settler's 10 reads back as 9.2.
  game.radiation_overrides[SETTLER_REF] = 10;
  // The settler's RadResistance of 8 takes its share; at most 85 counts.
  EXPECT_EQ(call("getradiationlevelalt", {}, SETTLER_REF), num(10 * (1 - 8 / 100.0)));
}

// The multiplier SetActorGravityMult gives an actor is the one read back.
TEST_F(ActorDetail, GravityMultipliersAreReadWhereTheyAreSet) {
  // An actor whose multiplier was never set reads 0, not the neutral 1, so a script can tell the
  // two apart. Setting without an argument stores 1, as the dog's answer shows.
  EXPECT_EQ(call("getactorgravitymult", {}, SETTLER_REF), num(0));
  EXPECT_EQ(call("setactorgravitymult", {n(2.5)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("setactorgravitymult", {}, DOG_REF), num(0));  // default 1
  EXPECT_EQ(call("getactorgravitymult", {}, SETTLER_REF), num(2.5));
  EXPECT_EQ(call("getactorgravitymult", {}, DOG_REF), num(1));
  EXPECT_EQ(call("getactorgravitymult", {}, PLAYER), num(0));
}

TEST_F(ActorDetail, CombatTargetsAndDeadActors) {
  EXPECT_EQ(call("getcombattargets", {}, SETTLER_REF), CommandResult{ScriptValue::array(0)});
  // Known targets alone are not enough: until the settler is in combat, the answer stays array id
  // 0. Once it is, the player is listed first although the dog was added first.
  game.awareness[SETTLER_REF].targets[DOG_REF] = {};
  game.awareness[SETTLER_REF].targets[PLAYER] = {};
  EXPECT_EQ(call("getcombattargets", {}, SETTLER_REF), CommandResult{ScriptValue::array(0)});  // not in combat
  game.awareness[SETTLER_REF].state = AwarenessLevel::Combat;
  game.fighting.insert(SETTLER_REF);  // the in-combat flag the combat code keeps with the state
  EXPECT_EQ(elements(call("getcombattargets", {}, SETTLER_REF)), (std::vector<ScriptValue>{r(PLAYER), r(DOG_REF)}));
  // Its foes lost from sight, it keeps the in-combat flag.
  game.awareness[SETTLER_REF].state = AwarenessLevel::Lost;
  EXPECT_EQ(elements(call("getcombattargets", {}, SETTLER_REF)), (std::vector<ScriptValue>{r(PLAYER), r(DOG_REF)}));

  // Only dead actors with a live state in loaded cells are disabled.
  ASSERT_TRUE(sim::ref_mut(game.sim, SETTLER_REF));
  ASSERT_TRUE(sim::ref_mut(game.sim, DOG_REF));
  actor_entry_mut(game, SETTLER_REF).dead = true;
  actor_entry_mut(game, DOG_REF).dead = true;
  // Both actors are dead, but no cell has been loaded by this test yet, so the call changes
  // nothing and the settler stays enabled.
  EXPECT_EQ(call("cleardeadactors"), num(0));
  EXPECT_EQ(sim::ref_enabled(game.sim, SETTLER_REF), sim::SimResult<bool>(true));
  game.loaded_cells.insert(sample::CELL);
  // The dog lives again before the second call, so that call must disable the settler and leave
  // the dog enabled.
  actor_entry_mut(game, DOG_REF).dead = false;
  EXPECT_EQ(call("cleardeadactors"), num(0));
  EXPECT_EQ(sim::ref_enabled(game.sim, SETTLER_REF), sim::SimResult<bool>(false));
  EXPECT_EQ(sim::ref_enabled(game.sim, DOG_REF), sim::SimResult<bool>(true));
}

// With the skip flag, an actor whose base has flag bit 3 stays: the base's
// flags as the game keeps them, its own override before the record's word.
TEST(ActorDetailDeadActors, ClearDeadActorsSkipsByTheBaseFlagsInForce) {
  testing::ActorParts p = parts();
  p.data.actor_bases.at(SETTLER).respawn = true;
  testing::DataGame g{std::move(p)};
  Game& game = g.game;
  // Passes 1 as the skip flag and has no receiver. The same call is made twice, so a different
  // outcome can come only from the base's flags changed in between.
  const auto clear_skipping_flagged = [&] {
    const std::vector<ScriptValue> args{n(1)};
    return call_function_by_name(game, CommandContext{}, "cleardeadactors", false, 0, args);
  };
  ASSERT_TRUE(sim::ref_mut(game.sim, SETTLER_REF));
  game.loaded_cells.insert(sample::CELL);
  actor_entry_mut(game, SETTLER_REF).dead = true;
  EXPECT_EQ(clear_skipping_flagged(), num(0));
  EXPECT_EQ(sim::ref_enabled(game.sim, SETTLER_REF), sim::SimResult<bool>(true));
  // The override replaces the whole flag word. A value of 0 therefore clears the bit that respawn
  // set in the record, and the dead settler is now disabled.
  game.base_flags_overrides[SETTLER] = 0;
  EXPECT_EQ(clear_skipping_flagged(), num(0));
  EXPECT_EQ(sim::ref_enabled(game.sim, SETTLER_REF), sim::SimResult<bool>(false));
}

// A stage that several needs list is read from the row of the lowest need,
// whatever order the game data's table keeps: the stage commands of the
// actor and the input modules answer alike in every run.
TEST(ActorDetailStages, AStageSeveralNeedsListReadsTheLowestNeedsRowInEveryTableOrder) {
  constexpr FormId SHARED_STAGE = 0x7C00;
  // Each seed gives another hash key and so may give another table order. One order alone could
  // put the lowest need first by chance and hide a wrong lookup.
  for (std::uint8_t seed = 1; seed <= 8; ++seed) {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed * 41 + i * 7);
    // The key is set before the data is built and lasts until the end of the loop body, so filling
    // the table and looking things up happen under the same key.
    ScopedHashKey scope(hash_key_from_bytes(bytes));
    testing::ActorParts p = parts();
    // The needs are added out of order, and each row carries its own need as the threshold and in
    // the effect id. An answer thus tells which row it came from: need 54 gives threshold 54 and
    // effect 0x7D36.
    for (const std::uint16_t need : {75, 54, 74, 73})
      p.data.need_stages[need] = {{SHARED_STAGE, need, 0x7D00u + need}};
    testing::DataGame g{std::move(p)};
    const auto call = [&](std::string_view name) {
      const std::vector<ScriptValue> args{r(SHARED_STAGE)};
      return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    };
    EXPECT_EQ(call("gethardcorestageeffect"), ref(0x7D00 + 54)) << int{seed};
    EXPECT_EQ(call("gethardcorestagethreshold"), num(54)) << int{seed};
  }
}

}  // namespace
}  // namespace ziz::game

