/*
 * Calls the item, hair, effect and actor commands by name on a small world and checks answers
 * together with the edits, marks and overrides they leave in the game. The fixture builds that
 * world anew for each test, and its helpers unpack array answers and look up field edits. Several
 * tests write state directly into the game first, so that reading commands are tested without
 * relying on the commands that write. Rows of a table share one game, which matters where an
 * answer depends on the row before.
 */
#include "ziz/game/extender/item_ref/item_ref.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER;
using testing::actors_sample::SETTLER_REF;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

constexpr FormId SPELL = 0x7C00, HAIR = 0x7C01, POTION = 0x7C02, CONTAINER_REF = sample::CHEST_REF;

// The three traits differ by one, so reading the wrong one shows: a magnitude of 20 comes with an
// area of 21 and a duration of 22.
snap::EffectItem effect(FormId id, std::uint32_t magnitude) {
  snap::EffectItem e;
  e.effect = id;
  e.magnitude = magnitude;
  e.area = magnitude + 1;
  e.duration = magnitude + 2;
  return e;
}

testing::ActorParts parts() {
  // Record types are set by hand because the type filter and the choice of value field depend on
  // them.
  testing::ActorParts p;
  p.set_type(SPELL, "SPEL");
  p.set_type(HAIR, "HAIR");
  p.set_type(POTION, "ALCH");
  p.set_type(sample::HAT, "ARMO");
  p.set_type(sample::STIMPAK, "ALCH");
  p.set_type(sample::PISTOL, "WEAP");
  p.data.effect_lists[SPELL] = {effect(1, 10), effect(2, 20)};
  return p;
}

struct ItemRefs : ::testing::Test {
  testing::DataGame g{parts()};
  // Has to be declared after g, since members are set up in order of declaration and this one
  // refers into it.
  Game& game = g.game;

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // Gives an empty list for an answer that is no array, for array id 0 and for an id that is not
  // found. A test that cares which it was must compare the answer itself.
  std::vector<ScriptValue> elements(const CommandResult& c) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&c.v);
    if (v == nullptr || v->as_array() == nullptr || v->as_array()->id == 0) return out;
    const script::ArrayEntry* a = script::array_get(game.arrays, v->as_array()->id);
    if (a != nullptr)
      for (const auto& e : a->entries) out.push_back(e.second);
    return out;
  }
  // Copies the value out, so that the result does not point into the edits while later calls
  // change them.
  std::optional<ScriptValue> field(FormId f, std::string_view key) {
    const ScriptValue* v = game.field_edits.find(f, key);
    if (v == nullptr) return std::nullopt;
    return *v;
  }
};

TEST_F(ItemRefs, TheModuleTakesItsSixteenNames) {
  EXPECT_EQ(ITEM_REF_NAMES.size(), 16u);
  // Goes straight to the module with neither caller nor arguments, so every command must also
  // accept the barest call without disowning it.
  for (std::string_view name : ITEM_REF_NAMES)
    EXPECT_FALSE(not_mine(item_ref_commands(game, DispatchCall{{}, name}))) << name;
  // Names one letter short or one letter long must not match, which guards the lookup against
  // comparing by prefix.
  for (std::string_view other : {"sethai", "sethairs", "update3", "getvaluealts"})
    EXPECT_TRUE(not_mine(item_ref_commands(game, DispatchCall{{}, other}))) << other;
  EXPECT_EQ(call("update3d", {n(1), s("x")}), num(0));
  EXPECT_EQ(call("togglenohealthreset", {n(1)}), num(0));
  // Ties the module to its place in the dispatch table; moving the entry has to be matched here.
  EXPECT_EQ(command_entry_of("update3d"), 20);
}

TEST_F(ItemRefs, HairAndHairColourOfTheBase) {
  EXPECT_EQ(call("sethair"), num(0));
  EXPECT_EQ(call("sethair", {r(HAIR)}), num(0));  // no target
  EXPECT_EQ(call("sethair", {s("x")}, SETTLER_REF), num(0));
  EXPECT_EQ(call("sethair", {r(HAIR)}, SETTLER_REF), num(1));
  // The command was called on the placed settler, but the edit is found under its base form.
  EXPECT_EQ(field(SETTLER, "HNAM/"), r(HAIR));
  // The target is given as an argument, with no caller. The three bytes all differ, so swapped
  // channels would be noticed.
  EXPECT_EQ(call("sethaircolor", {n(255 * 65536 + 128 * 256 + 64), r(SETTLER)}), num(0));
  EXPECT_EQ(field(SETTLER, "HCLR/red"), n(64));
  EXPECT_EQ(field(SETTLER, "HCLR/green"), n(128));
  EXPECT_EQ(field(SETTLER, "HCLR/blue"), n(255));
  // Text is no colour and reads as 0, which overwrites the 64 and 255 stored just before.
  EXPECT_EQ(call("sethaircolor", {s("red")}, SETTLER_REF), num(0));
  EXPECT_EQ(field(SETTLER, "HCLR/red"), n(0));
  EXPECT_EQ(field(SETTLER, "HCLR/blue"), n(0));
}

TEST_F(ItemRefs, EffectTraitsOfAuthoredAndAddedEffects) {
  // Added after the two authored effects, so it answers to position 2.
  game.added_effects[SPELL].end = {effect(3, 30)};
  // The last four rows each break one rule and must give 0: a trait past 2, a position past the
  // end, a negative position, and a position given as text.
  const std::pair<std::vector<ScriptValue>, double> reads[] = {
      {{r(SPELL), n(0), n(0)}, 10}, {{r(SPELL), n(1), n(1)}, 21}, {{r(SPELL), n(1), n(2)}, 22},
      {{r(SPELL), n(2), n(0)}, 30}, {{r(SPELL), n(0), n(3)}, 0},  {{r(SPELL), n(3), n(0)}, 0},
      {{r(SPELL), n(-1), n(0)}, 0}, {{r(SPELL), s("0"), n(0)}, 0},
  };
  for (const auto& [args, answer] : reads) EXPECT_EQ(call("getntheffecttraitnumeric", args), num(answer));
  EXPECT_EQ(call("setntheffecttraitnumeric", {r(SPELL), n(1), n(0), n(12.9)}), num(0));
  EXPECT_EQ(call("getntheffecttraitnumeric", {r(SPELL), n(1), n(0)}), num(12));
  // Looks at the stored override as well, to show that the fraction was dropped on writing and not
  // on reading.
  EXPECT_EQ((game.base_effect_overrides.at({SPELL, 1, 0})), 12);
  // The same round trip for an added effect, which is stored by another path. -7.5 is cut toward
  // zero, to -7.
  EXPECT_EQ(call("setntheffecttraitnumeric", {r(SPELL), n(2), n(2), n(-7.5)}), num(0));
  EXPECT_EQ(call("getntheffecttraitnumeric", {r(SPELL), n(2), n(2)}), num(-7));
  EXPECT_EQ(call("setntheffecttraitnumeric", {r(SPELL), n(0), n(1)}), num(0));  // no value: 0
  EXPECT_EQ(call("getntheffecttraitnumeric", {r(SPELL), n(0), n(1)}), num(0));
}

TEST_F(ItemRefs, AllItemRefsFilterAndKeepTheirIds) {
  EXPECT_EQ(call("getallitemrefs", {}, SETTLER_REF), CommandResult{ScriptValue::array(0)});
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, sample::HAT, 1, {}));
  // Three units of one item must still give a single reference, hence the total of three for the
  // three kinds.
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, sample::STIMPAK, 3, {}));
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, sample::PISTOL, 1, {}));
  ASSERT_TRUE(sim::equip_item(game.sim, SETTLER_REF, sample::HAT, {}, false));
  const std::vector<ScriptValue> all = elements(call("getallitemrefs", {}, SETTLER_REF));
  ASSERT_EQ(all.size(), 3u);
  // Asking again must not hand out new references, since a script may have kept the earlier ones.
  EXPECT_EQ(elements(call("getallitemrefs", {}, SETTLER_REF)), all);  // the same ids again
  for (std::size_t i = 0; i < all.size(); ++i) {
    const FormId id = all[i].as_ref()->id;
    // A temporary id is the first such id plus the position of its container and item pair, so
    // subtracting leads back to the pair.
    EXPECT_EQ(game.temp_inventory_refs.pairs().at(id - TEMP_INVENTORY_REF_FIRST).first, SETTLER_REF);
  }
  // 24 picks out the hat and 47 the stimpaks, while 41 fits nothing held. The third row leaves the
  // type at 0 and sets only the last flag.
  const std::pair<std::vector<ScriptValue>, std::vector<FormId>> cases[] = {
      {{n(24)}, {sample::HAT}},
      {{n(47)}, {sample::STIMPAK}},
      {{n(0), n(0), n(0), n(1)}, {sample::PISTOL, sample::STIMPAK}},  // ascending ids, the worn hat left out
      {{n(41)}, {}},
  };
  for (const auto& [args, items] : cases) {
    std::vector<FormId> got;
    for (const ScriptValue& v : elements(call("getallitemrefs", args, SETTLER_REF)))
      got.push_back(game.temp_inventory_refs.pairs().at(v.as_ref()->id - TEMP_INVENTORY_REF_FIRST).second);
    EXPECT_EQ(got, items);
  }
  // Compared as a whole answer, because the helper above gives an empty list for other results
  // too.
  EXPECT_EQ(call("getallitemrefs", {n(41)}, SETTLER_REF), CommandResult{ScriptValue::array(0)});
}

TEST_F(ItemRefs, HealthAndValueOfItems) {
  set_form_field(game.field_edits, sample::PISTOL, "DATA/health", n(200));
  set_form_field(game.field_edits, sample::PISTOL, "DATA/value", n(75));
  set_form_field(game.field_edits, POTION, "ENIT/value", n(20));
  // A decoy: 999 would appear if the value of an ALCH form were read from DATA instead of ENIT.
  set_form_field(game.field_edits, POTION, "DATA/value", n(999));
  snap::StackProps worn;
  worn.condition = 0.25f;
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, sample::PISTOL, 1, worn));
  const Result<FormId> item = temp_inventory_ref(game, SETTLER_REF, sample::PISTOL);
  ASSERT_TRUE(item);
  // 200 at a condition of 0.25 gives 50. Mode 3 is unknown and is treated like no mode at all.
  const std::pair<std::vector<ScriptValue>, double> cases[] = {{{}, 50}, {{n(1)}, 0.25}, {{n(2)}, 200}, {{n(3)}, 50}};
  for (const auto& [args, answer] : cases) EXPECT_EQ(call("getitemrefcurrenthealth", args, *item), num(answer));
  // Called on the pistol's own form, not on an inventory reference, so there is no stack to take a
  // condition from and it counts as whole.
  EXPECT_EQ(call("getitemrefcurrenthealth", {n(1)}, sample::PISTOL), num(1));
  EXPECT_EQ(call("getitemrefcurrenthealth", {}, sample::PISTOL), num(200));
  // A whole pistol stacked first counts, not a damaged one after it.
  const FormId crate = CONTAINER_REF;
  // The order of these two additions is the point of the case: with the worn pistol first, the
  // condition read would be its own.
  ASSERT_TRUE(sim::add_item_plain(game.sim, crate, sample::PISTOL, 1, {}));
  ASSERT_TRUE(sim::add_item_plain(game.sim, crate, sample::PISTOL, 1, worn));
  const Result<FormId> stacked = temp_inventory_ref(game, crate, sample::PISTOL);
  ASSERT_TRUE(stacked);
  EXPECT_EQ(call("getitemrefcurrenthealth", {n(1)}, *stacked), num(1));
  EXPECT_EQ(call("getvaluealt", {r(POTION)}), num(20));
  EXPECT_EQ(call("getvaluealt", {}, sample::PISTOL), num(75));
  EXPECT_EQ(call("getvaluealt"), num(0));
}

TEST_F(ItemRefs, MarksFleeingMerchantsAndActorValues) {
  // Each answer is the state the row before left behind: off, on, on, off, on, off. An empty
  // argument list switches the mark off just as 0 does.
  const std::pair<std::vector<ScriptValue>, double> killable[] = {
      {{n(1)}, 0}, {{n(1)}, 1}, {{n(0)}, 1}, {{n(1)}, 0}, {{}, 1}, {{}, 0}};
  for (const auto& [args, answer] : killable)
    EXPECT_EQ(call("toggleteammatekillable", args, SETTLER_REF), num(answer));
  EXPECT_FALSE(game.reference_marks.contains({SETTLER_REF, "killable"}));
  EXPECT_EQ(call("setwheeldisabled", {n(1)}, SETTLER_REF), num(0));
  EXPECT_TRUE(game.reference_marks.contains({SETTLER_REF, "no_wheel"}));
  EXPECT_EQ(call("setwheeldisabled", {}, SETTLER_REF), num(0));
  EXPECT_FALSE(game.reference_marks.contains({SETTLER_REF, "no_wheel"}));

  EXPECT_EQ(call("isfleeing", {}, SETTLER_REF), num(0));
  // An entry with nothing filled in already counts as fleeing.
  game.flee_states[SETTLER_REF] = {};
  EXPECT_EQ(call("isfleeing", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("isfleeing"), num(0));

  EXPECT_EQ(call("getmerchantcontainer", {}, SETTLER_REF), ref(0));
  actor_entry_mut(game, SETTLER_REF).merchant_container = CONTAINER_REF;
  EXPECT_EQ(call("getmerchantcontainer", {}, SETTLER_REF), ref(CONTAINER_REF));
  // The container set above stays in the entry, so an answer of no form shows that the cleared
  // flag outranks it.
  actor_entry_mut(game, SETTLER_REF).merchant_container_cleared = true;
  EXPECT_EQ(call("getmerchantcontainer", {}, SETTLER_REF), ref(0));

  // An unknown name gives a plain 0 and not a failed command.
  EXPECT_EQ(call("modbaseactorvalue", {s("NoSuchValue"), n(5)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("modbaseactorvalue", {r(1), n(5)}, SETTLER_REF), num(0));  // no value at all
  // Read first so that the checks below are relative and do not depend on the settler's authored
  // strength.
  const Result<double> before = base_actor_value(game, SETTLER_REF, AV_STRENGTH);
  ASSERT_TRUE(before);
  EXPECT_EQ(call("modbaseactorvalue", {s("Strength"), n(2)}, SETTLER_REF), num(0));
  EXPECT_EQ(base_actor_value(game, SETTLER_REF, AV_STRENGTH), Result<double>(*before + 2));
  // The same value named by number, with the actor as third argument and no caller. It builds on
  // the earlier change: 2 - 1 leaves one above the start.
  EXPECT_EQ(call("modbaseactorvalue", {n(AV_STRENGTH), n(-1), r(SETTLER_REF)}), num(0));
  EXPECT_EQ(base_actor_value(game, SETTLER_REF, AV_STRENGTH), Result<double>(*before + 1));
}

}  // namespace
}  // namespace ziz::game
