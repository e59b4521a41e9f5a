/*
 * Checks the shared iteration helpers, and a few neighbouring actor helpers, against a small game
 * built from sample data. Each test that needs a game builds its own from `parts()`, so edits and
 * recorded requests do not carry over between tests. The recording tests hold a reference to the
 * game's IterationState, call a command, and then look at the end of the matching list. Refusals
 * are checked through the returned false, in several places together with a list that stayed as it
 * was.
 */
#include "ziz/game/extender/iteration/shared.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "testing/actors_fixture.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/weapons.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;
using script::ScriptValue;

// Ids this fixture adds to the sample actors. `parts()` gives each of them a record type, a base
// or a row in a data table.
constexpr FormId RACE_FORM = 0x7A00, TOPIC_FORM = 0x7A01, POTION = 0x7A02, INFO = 0x7A03, CASINO = 0x7A04;
constexpr FormId RECIPE = 0x7A05, EYES = 0x7A06, BARE_NPC = 0x7A07;

// Everything is registered here before a DataGame is built from the result; the tests afterwards
// change only the running game.
testing::ActorParts parts() {
  testing::ActorParts p;
  p.set_type(RACE_FORM, "RACE");
  p.set_type(TOPIC_FORM, "DIAL");
  p.set_type(POTION, "ALCH");
  p.data.dialogue_entries.emplace(INFO, snap::DialogueInfo{});
  p.data.dialogue_entries.at(INFO).flags = 0x0011;
  p.data.casinos.emplace(CASINO, snap::CasinoData{});
  p.data.recipes.emplace(RECIPE, snap::RecipeData{});
  // An EYES form whose DATA is a text, and one NPC base with a leveled list
  // as its only item.
  p.add_record(EYES, "EYES", {{"DATA", R"("12")"}});
  snap::ActorBaseData& npc = p.add_actor_base(BARE_NPC, "NPC_", std::nullopt);
  (void)npc;
  snap::InventoryEntry loot;
  loot.item = sample::LOOT_LIST;
  loot.count = 1;
  // `std::get` throws if the base holds another kind of data, so the base must have been added as
  // an actor first.
  std::get<snap::BaseActor>(p.sim.bases.at(BARE_NPC).data).inventory.push_back(loot);
  // This reference id is repeated as BARE_REF in the leveled list test, and the two must stay
  // equal.
  p.place(0x7A10, BARE_NPC, "ACHR", sample::CELL);
  p.set_type(sample::LOOT_LIST, "LVLI");
  return p;
}

// Both layers of the look-up result are dereferenced unchecked, so `ref` must be a reference that
// the fixture has placed.
sim::RefState& live(Game& g, FormId ref) { return **sim::ref_mut(g.sim, ref); }

TEST(IterationShared, FormKindTestsGoByRecordTypeOrTable) {
  testing::DataGame g(parts());
  using KindTest = FormArg (*)(FormArg, const snap::GameData&);
  struct Case {
    const char* what;
    KindTest test;
    FormId yes, no;
  };
  // Most rows use another row's form as the wrong kind: SETTLER passes as an NPC and fails as a
  // creature, DOG the reverse. The casino row fails on RECIPE, an id that has a row in a different
  // table.
  const Case cases[] = {
      {"npc", is_npc_form, SETTLER, DOG},        {"creature", is_creature_form, DOG, SETTLER},
      {"race", is_race_form, RACE_FORM, TOPIC_FORM}, {"topic", is_dialogue_topic, TOPIC_FORM, RACE_FORM},
      {"ingestible", is_ingestible, POTION, SETTLER},
      {"casino", is_casino, CASINO, RECIPE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.test({true, c.yes}, g.game.data), (FormArg{true, c.yes})) << c.what;
    EXPECT_EQ(c.test({true, c.no}, g.game.data), (FormArg{false, c.no})) << c.what;
    // An argument that was not a reference names nothing, even a known id.
    EXPECT_EQ(c.test({false, c.yes}, g.game.data), (FormArg{false, c.yes})) << c.what;
  }
  // A number in the argument's place is not a reference.
  const std::vector<ScriptValue> number{ScriptValue::num(RACE_FORM)};
  // The number equals a valid race id, so only its value type can make the test fail.
  EXPECT_FALSE(is_race_form(ref_arg(number, 0), g.game.data).present);
  const std::vector<ScriptValue> ref{ScriptValue::ref(RACE_FORM)};
  EXPECT_TRUE(is_race_form(ref_arg(ref, 0), g.game.data).present);
  // Index 1 is just past the single argument, which must read as not present and not go out of
  // bounds.
  EXPECT_FALSE(ref_arg(ref, 1).present);
}

TEST(IterationShared, FieldReadersAndInfoFlags) {
  testing::DataGame g(parts());
  // A field holding a text is no number.
  EXPECT_EQ(form_data_number(g.game, EYES), std::nullopt);
  EXPECT_EQ(form_field_number(g.game, EYES, "DATA", ""), std::nullopt);
  // The edit replaces the record's text with a number, so the same reader that gave nothing above
  // now gives 5.
  set_form_field(g.game.field_edits, EYES, "DATA/", ScriptValue::num(5));
  EXPECT_EQ(form_data_number(g.game, EYES), 5.0);
  EXPECT_EQ(dialogue_info_flags(g.game, INFO), 0x0011);
  // TOPIC_FORM is a known form but has no dialogue info row. The answer must be none, which
  // differs from an info whose flags are 0.
  EXPECT_EQ(dialogue_info_flags(g.game, TOPIC_FORM), std::nullopt);
  // The running game's dialogue edits are what is read.
  edited_info(g.game, INFO)->flags = 0x0004;
  EXPECT_EQ(dialogue_info_flags(g.game, INFO), 0x0004);
}

TEST(IterationShared, PresentationListsKeepTheLatestSixtyFour) {
  std::vector<FormId> reloads;
  // The 65th push meets a full list of 64 and drops the oldest entry, so 2 becomes the front and
  // 65 the back.
  for (FormId i = 1; i <= 65; ++i) push_forced_reload(reloads, i);
  ASSERT_EQ(reloads.size(), REQUEST_LIST_LIMIT);
  EXPECT_EQ(reloads.front(), 2u);
  EXPECT_EQ(reloads.back(), 65u);
  // A list grown past the limit some other way is cut back to it.
  std::vector<FakeImpact> impacts(70);
  // From 70 entries the push drops the first seven, keeps 63 and adds its own, which makes 64.
  push_fake_impact(impacts, FakeImpact{9, 9, true, 1});
  EXPECT_EQ(impacts.size(), REQUEST_LIST_LIMIT);
  EXPECT_EQ(impacts.back().ref, 9u);
}

TEST(IterationShared, RagdollRequestsNeedAnActorAndReadTheirArguments) {
  testing::DataGame g(parts());
  // Held by reference, so the later checks see what each command has just recorded.
  const IterationState& s = iteration_state(g.game);
  EXPECT_FALSE(record_ragdoll_request(g.game, std::nullopt, {}));
  // The rock is a placed reference, yet its base is no actor, so having a receiver is not enough.
  EXPECT_FALSE(record_ragdoll_request(g.game, sample::ROCK_REF, {}));
  EXPECT_FALSE(record_ragdoll_request(g.game, SETTLER, {}));  // a base is no actor
  EXPECT_TRUE(s.ragdoll_requests.empty());

  ASSERT_TRUE(record_ragdoll_request(g.game, SETTLER_REF, {}));
  // With no arguments the defaults remain: limb -1, five zero values and an extra of 0.
  EXPECT_EQ(s.ragdoll_requests.back(), (RagdollRequest{-1, {}, 0, SETTLER_REF}));
  const std::vector<ScriptValue> args{ScriptValue::num(3.7),  ScriptValue::num(1), ScriptValue::str("x"),
                                      ScriptValue::num(-2.5), ScriptValue::num(4), ScriptValue::num(5),
                                      ScriptValue::num(-7.9)};
  ASSERT_TRUE(record_ragdoll_request(g.game, PLAYER_REF, args));
  // The text in the third argument leaves its value at 0 without shifting those after it. Both
  // whole numbers lose their fraction toward zero: 3.7 gives 3 and -7.9 gives -7.
  EXPECT_EQ(s.ragdoll_requests.back(), (RagdollRequest{3, {1, 0, -2.5, 4, 5}, -7, PLAYER_REF}));
  const std::vector<ScriptValue> nan{ScriptValue::num(std::nan(""))};
  ASSERT_TRUE(record_ragdoll_request(g.game, DOG_REF, nan));
  // NaN is still a number argument, so it replaces the default -1, and the saturating cast turns
  // it into 0.
  EXPECT_EQ(s.ragdoll_requests.back().limb, 0);

  // Three requests are already in the list, so 70 more make 73 pushes and the oldest nine fall
  // out.
  for (int i = 0; i < 70; ++i) record_ragdoll_request(g.game, DOG_REF, {});
  EXPECT_EQ(s.ragdoll_requests.size(), REQUEST_LIST_LIMIT);
}

TEST(IterationShared, FakeImpactsTakeAWeaponAndAnIndexBelowThirtyTwo) {
  testing::DataGame g(parts());
  const IterationState& s = iteration_state(g.game);
  struct Case {
    std::vector<ScriptValue> args;
    // Empty when the call must be refused and record nothing.
    std::optional<FakeImpact> recorded;
  };
  const FormId W = sample::PISTOL;
  // A bad index (32, 40, -1, a text, NaN) still records the impact, only without an index. A bad
  // or missing weapon refuses the whole call. PISTOL_REF given as the index reads as its id, which
  // is above 31.
  const Case cases[] = {
      {{ScriptValue::ref(W), ScriptValue::num(3)}, FakeImpact{sample::ROCK_REF, W, true, 3}},
      {{ScriptValue::ref(W), ScriptValue::num(3.9)}, FakeImpact{sample::ROCK_REF, W, true, 3}},
      {{ScriptValue::ref(W), ScriptValue::num(31)}, FakeImpact{sample::ROCK_REF, W, true, 31}},
      {{ScriptValue::ref(W), ScriptValue::num(40)}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(W), ScriptValue::num(32)}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(W), ScriptValue::num(-1)}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(W), ScriptValue::str("3")}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      // A reference reads as its id; NaN has no integer value, so no index.
      {{ScriptValue::ref(W), ScriptValue::ref(7)}, FakeImpact{sample::ROCK_REF, W, true, 7}},
      {{ScriptValue::ref(W), ScriptValue::ref(sample::PISTOL_REF)}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(W), ScriptValue::num(std::numeric_limits<double>::quiet_NaN())},
       FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(W), ScriptValue::num(-std::numeric_limits<double>::infinity())},
       FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(W)}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      // A placed pistol stands for its base.
      {{ScriptValue::ref(sample::PISTOL_REF)}, FakeImpact{sample::ROCK_REF, W, false, 0}},
      {{ScriptValue::ref(sample::HAT), ScriptValue::num(3)}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Comparing sizes works because these cases stay far below the list limit; on a full list a
    // successful push would leave the size unchanged.
    const std::size_t before = s.fake_impacts.size();
    EXPECT_EQ(record_fake_impact(g.game, sample::ROCK_REF, c.args), c.recorded.has_value());
    if (c.recorded) {
      ASSERT_EQ(s.fake_impacts.size(), before + 1);
      EXPECT_EQ(s.fake_impacts.back().weapon, c.recorded->weapon);
      EXPECT_EQ(s.fake_impacts.back().indexed, c.recorded->indexed);
      // The index has a meaning only when `indexed` is set, so it is not compared otherwise.
      if (c.recorded->indexed) { EXPECT_EQ(s.fake_impacts.back().index, c.recorded->index); }
    } else {
      EXPECT_EQ(s.fake_impacts.size(), before);
    }
  }
  const std::vector<ScriptValue> weapon{ScriptValue::ref(W)};
  // The weapon is a good one here, so the missing receiver alone causes the refusal.
  EXPECT_FALSE(record_fake_impact(g.game, std::nullopt, weapon));
}

TEST(IterationShared, AForcedReloadNeedsAnEquippedWeapon) {
  testing::DataGame g(parts());
  const IterationState& s = iteration_state(g.game);
  sim::RefState& settler = live(g.game, SETTLER_REF);
  if (!settler.inventory) settler.inventory.emplace();
  settler.inventory->items[sample::PISTOL] = {snap::ItemStack{1, {}}};
  // The pistol stays among the items while nothing is equipped, which shows that carrying a weapon
  // is not enough for a reload.
  settler.inventory->equipped_index.clear();
  EXPECT_FALSE(record_forced_reload(g.game, SETTLER_REF));
  EXPECT_TRUE(s.forced_reloads.empty());
  settler.inventory->equipped_index = {sample::PISTOL};
  EXPECT_TRUE(record_forced_reload(g.game, SETTLER_REF));
  EXPECT_EQ(s.forced_reloads, std::vector<FormId>{SETTLER_REF});
  EXPECT_FALSE(record_forced_reload(g.game, sample::ROCK_REF));
}

TEST(IterationShared, VisibleItemsAddUpTheirStacks) {
  sim::Inventory inv;
  inv.items[0x10] = {snap::ItemStack{0, {}}};
  inv.items[0x11] = {snap::ItemStack{2, {}}};
  inv.items[0x12] = {snap::ItemStack{3, {}}, snap::ItemStack{-3, {}}};
  inv.items[0x13] = {snap::ItemStack{-1, {}}, snap::ItemStack{2, {}}};
  // The totals are 0, 2, 3 - 3 = 0 and -1 + 2 = 1, so only 0x11 and 0x13 are above 0. A negative
  // stack counts against the others and does not hide the item by itself.
  EXPECT_EQ(visible_item_ids(inv), (std::vector<FormId>{0x11, 0x13}));
  EXPECT_TRUE(visible_item_ids(sim::Inventory{}).empty());
}

TEST(IterationShared, PathKeys) {
  // The two spellings differ in case and in one separator, and must give the same key.
  EXPECT_EQ(normalize_path_key("HUDMainMenu\\Sneak/Visible"), normalize_path_key("hudmainmenu/sneak/visible"));
  EXPECT_EQ(normalize_path_key("A\\B\xC9"), "a/b\xC9");  // bytes past ASCII stay
}

TEST(IterationShared, ALeveledItemListCountsAsAWeaponOnlyBeforeTheActorIsOutfitted) {
  testing::DataGame g(parts());
  constexpr FormId BARE_REF = 0x7A10;
  // No live inventory yet: the base's list counts.
  sim::RefState& state = live(g.game, BARE_REF);
  // Dropping the live inventory makes the look-up fall back to the base, whose only item is the
  // leveled list.
  state.inventory.reset();
  EXPECT_TRUE(actor_has_weapon(g.game, BARE_REF));
  // Once the world holds its inventory, only weapon stacks count.
  state.inventory.emplace();
  state.inventory->items[sample::LOOT_LIST] = {snap::ItemStack{1, {}}};
  EXPECT_FALSE(actor_has_weapon(g.game, BARE_REF));
  state.inventory->items[sample::PISTOL] = {snap::ItemStack{1, {}}};
  EXPECT_TRUE(actor_has_weapon(g.game, BARE_REF));
}

TEST(IterationShared, ForgettingAnActorsPairsKeepsThoseWhereItIsTheOther) {
  testing::DataGame g(parts());
  // Each pair is present in both directions, so the test can tell which side of a pair decides its
  // removal.
  g.game.forced_combat = {{SETTLER_REF, DOG_REF}, {DOG_REF, SETTLER_REF}};
  g.game.hit_log[{SETTLER_REF, PLAYER_REF}] = {1.0};
  g.game.hit_log[{PLAYER_REF, SETTLER_REF}] = {2.0};
  // Indexing alone creates an entry, which is all that the `contains` checks below need.
  g.game.awareness[SETTLER_REF];
  g.game.awareness[DOG_REF];
  forget_actor_pairs(g.game, SETTLER_REF);
  // Only the pair that starts with the settler is gone; the one where the settler comes second
  // stays, and the hit log follows the same rule.
  EXPECT_EQ(g.game.forced_combat, (FormPairSet{{DOG_REF, SETTLER_REF}}));
  EXPECT_EQ(g.game.hit_log.size(), 1u);
  EXPECT_TRUE(g.game.hit_log.contains({PLAYER_REF, SETTLER_REF}));
  EXPECT_FALSE(g.game.awareness.contains(SETTLER_REF));
  EXPECT_TRUE(g.game.awareness.contains(DOG_REF));
}

}  // namespace
}  // namespace ziz::game
