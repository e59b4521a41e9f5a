/*
 * Checks the actor commands by calling them through their script names on a small sample game,
 * then comparing both the answer and the state left behind in the game or in the extender's module
 * state. The fixture builds a fresh game for each test that uses it, while the NaN test builds its
 * own because it must alter a setting first. Several tests walk a table of steps on one game, so a
 * row often depends on the rows above it and reordering them changes the expected values.
 */
#include "ziz/game/extender/nvse_plugins/plugin_actor_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/furniture_functions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// PERK gets no record type in actor_parts and serves only as a key and an argument. QUEST also
// plays the argument of the wrong kind for the perk and reputation commands, and the marker tests
// run on an ordinary rock reference.
constexpr FormId IDLE = 0x00E10001, SILENT_IDLE = 0x00E10002, REPUTATION = 0x00E10003, PERK = 0x00E10004,
                 QUEST = 0x00E10005, MARKER = sample::ROCK_REF, RAIDER = sample::RAIDER_REF;

// Types have to be set before the game is built from these parts, since the commands tell an idle,
// a quest and a reputation apart by them.
testing::DataParts actor_parts() {
  testing::DataParts p;
  p.set_type(IDLE, "IDLE");
  p.set_type(SILENT_IDLE, "IDLE");
  p.set_type(REPUTATION, "REPU");
  p.set_type(QUEST, "QUST");
  snap::IdleData idle;
  idle.animation_file = "idles\\wave.kf";
  p.data.idles[IDLE] = idle;
  p.data.idles[SILENT_IDLE] = snap::IdleData{};  // names no animation: refused
  // Full health of 250 is what turns the half-worn pistol of InventoryQueries into 125.
  p.add_record(sample::PISTOL, "WEAP", {{"DATA", R"({"health": 250})"}});
  return p;
}

struct ActorCommands : ::testing::Test {
  testing::DataGame g{actor_parts()};
  Game& game = g.game;
  // Without `on` the call carries no receiver, and the 0 passed in its place is only a filler.
  // Tests use this to tell "no receiver" from a call on a given reference.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  ExtenderModuleState& side() { return module_state(game); }
  // Collects the values of an array answer in the order of its entries and drops the keys. An
  // answer that is no array gives an empty vector, so a comparison with expected elements fails
  // instead of dereferencing null.
  std::vector<ScriptValue> elements(const CommandResult& result) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    if (v == nullptr || !v->is_array()) return out;
    for (const auto& [key, value] : script::array_get(game.arrays, v->as_array()->id)->entries) out.push_back(value);
    return out;
  }
};

TEST_F(ActorCommands, IdlesAreRequestedStoppedAndRemembered) {
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    FormId played;  // what GetPlayedIdle answers after the step
  };
  // The rows share one game, and `played` is read from the raider after each of them, even when
  // the step had no receiver. The idle set by the seventh row therefore has to survive the refused
  // one and the call without a receiver.
  const Step steps[] = {
      {"stopidle", {}, RAIDER, 0},
      {"stopidle", {}, std::nullopt, 0},
      {"forcestopidle", {n(3)}, RAIDER, 0},
      {"forcestopidle", {n(2)}, RAIDER, 0},
      {"forcestopidle", {n(1)}, RAIDER, 0},
      {"forcestopidle", {n(2)}, std::nullopt, 0},
      {"forceplayidle", {r(IDLE), n(2)}, RAIDER, IDLE},
      {"forceplayidle", {r(SILENT_IDLE)}, RAIDER, IDLE},  // refused: the idle before stays
      {"forceplayidle", {r(IDLE)}, std::nullopt, IDLE},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    EXPECT_EQ(run(st.name, st.args, st.on), num(0));
    EXPECT_EQ(run("getplayedidle", {}, RAIDER), ref(st.played));
  }
  // The four stop calls made on the raider match the four entries in the two lists together. The
  // two calls without a receiver leave nothing, neither for the player nor under id 0.
  EXPECT_EQ(side().stop_idle_requests, (std::vector<FormId>{RAIDER, RAIDER}));
  EXPECT_EQ(side().forced_stop_idle_requests,
            (std::vector<std::pair<FormId, std::uint8_t>>{{RAIDER, 1}, {RAIDER, 0}}));
  // A fatal assertion, because back() on an empty container is undefined.
  ASSERT_FALSE(game.pending_idles.empty());
  EXPECT_EQ(game.pending_idles.back().mode, 1);
  EXPECT_EQ(run("getplayedidle", {}, sample::ROCK_REF), ref(0));
  EXPECT_EQ(actor_entry(game, sample::ROCK_REF), nullptr);  // asking makes no entry
}

TEST_F(ActorCommands, AnimationStateByCategory) {
  struct Case {
    const char* anim;  // the movement animation's name; null for none
    // Compared with the second argument in categories 1 and 2: kind 3 matches {2, 3}, while {2, 9}
    // is clamped to 4 and matches only kind 4.
    std::uint8_t kind;
    // Held unsigned so that the rows can write 255 for no action; the cast in the loop turns it
    // into -1.
    std::uint8_t action;
    std::vector<ScriptValue> args;
    double want;
  };
  // The arguments are the category, the kind within it and a set of filter bits. With filter 1
  // "FastForward" matches and "Forward" does not; with 2 or 3 "FastForward" fails, and "TurnLeft"
  // passes with 4. Categories 3 and 4 look at the action instead: 3 answers category 3, 13 answers
  // category 4, and 2 does not answer 4.
  const Case cases[] = {
      {"JumpLand", 0, 255, {n(2), n(5), n(2)}, 1},  // the filter does not count for jumps
      {"Walk", 1, 255, {n(2), n(5)}, 0},
      {"FastForward", 1, 255, {n(2), n(0), n(1)}, 1},
      {"Forward", 1, 255, {n(2), n(0), n(1)}, 0},
      {"FastForward", 1, 255, {n(2), n(0), n(3)}, 0},  // bit 0 with bit 1
      {"FastForward", 1, 255, {n(2), n(0), n(2)}, 0},
      {"TurnLeft", 1, 255, {n(2), n(0), n(4)}, 1},
      {"Fas", 1, 255, {n(2), n(0), n(1)}, 0},  // shorter than four bytes
      {"Jump", 0, 255, {n(2), n(0)}, 1},
      {"Idle", 0, 255, {n(2), n(0)}, 0},
      {"Run", 3, 255, {n(2), n(3)}, 1},
      {"Run", 3, 255, {n(2), n(9)}, 0},  // 9 is taken as 4
      {"Run", 4, 255, {n(2), n(9)}, 1},
      {"Run", 3, 255, {n(1), n(2)}, 0},
      {"Run", 0, 255, {n(1), n(2)}, 1},
      {nullptr, 0, 3, {n(3)}, 1},
      {nullptr, 0, 255, {n(3)}, 0},
      {nullptr, 0, 13, {n(4)}, 1},
      {nullptr, 0, 2, {n(4)}, 0},
      {nullptr, 0, 2, {}, 0},  // category -1
  };
  // Has to run before the loop, whose operator[] creates the player's entry.
  EXPECT_EQ(run("isanimplayingex", {n(1)}), num(0));  // no animation state at all
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + (c.anim != nullptr ? c.anim : ""));
    // One entry serves all rows, so the movement, its kind and the action are all written anew
    // each time; otherwise a row would inherit a value from the one before.
    AnimationState& anim = game.animation_states[PLAYER_REF];
    anim.movement = c.anim != nullptr ? std::optional<std::string>(c.anim) : std::nullopt;
    anim.movement_kind = c.kind;
    anim.action = static_cast<std::int8_t>(c.action);
    EXPECT_EQ(run("isanimplayingex", c.args), num(c.want));
  }
  // The player's entry exists by now, so this also shows that an actor without a state does not
  // fall back to the player's.
  EXPECT_EQ(run("isanimplayingex", {n(1)}, RAIDER), num(0));  // the raider has none
}

// The animation state is the game's own table, the one ForceJam and the
// action commands write.
TEST_F(ActorCommands, AnimationStateIsTheGamesTable) {
  AnimationState jammed;
  jammed.action = 3;
  game.animation_states[RAIDER] = jammed;
  EXPECT_EQ(run("isanimplayingex", {n(3)}, RAIDER), num(1));
  EXPECT_EQ(run("isanimplayingex", {n(1)}, RAIDER), num(1));  // standing still
  EXPECT_EQ(run("isanimplayingex", {n(4)}, RAIDER), num(0));
  // Changing the entry in place flips the answer at once, which would fail if the command kept its
  // own copy of the state.
  game.animation_states[RAIDER].action = -1;  // no action
  EXPECT_EQ(run("isanimplayingex", {n(3)}, RAIDER), num(0));
}

TEST_F(ActorCommands, PlayerStateAndActorValues) {
  game.player_aiming = 1;
  game.player.perks[PERK] = 2;
  // Filled with 0xFF so that a write of 0 or 1 to a single byte stands out in the comparisons
  // below.
  game.movement_states[PLAYER_REF] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const double xp = game.player.xp;
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult answer;
  };
  // The run switch is read back after each change. Setting it answers 1 both when it goes on, the
  // default without arguments, and when it goes off, so only the getter tells the state.
  const Step steps[] = {
      {"isaiming", {}, std::nullopt, num(1)},
      {"isblockingoraiming", {}, PLAYER_REF, num(1)},
      {"isaiming", {}, RAIDER, num(0)},
      {"setalwaysrun", {}, std::nullopt, num(1)},
      {"getalwaysrun", {}, std::nullopt, num(1)},
      {"setalwaysrun", {n(0)}, std::nullopt, num(1)},
      {"getalwaysrun", {}, std::nullopt, num(0)},
      {"rewardxpexact", {n(10.9)}, std::nullopt, num(0)},
      // An endless amount gives nothing, either way.
      {"rewardxpexact", {n(std::numeric_limits<double>::infinity())}, std::nullopt, num(0)},
      {"rewardxpexact", {n(-std::numeric_limits<double>::infinity())}, std::nullopt, num(0)},
      {"hasperkrank", {r(PERK)}, std::nullopt, num(2)},
      {"hasperkrank", {r(PERK)}, RAIDER, num(0)},
      {"hasperkrank", {r(QUEST)}, PLAYER_REF, num(0)},
      {"getdefaultmessagetime", {}, std::nullopt, num(2)},
      {"getthresholdedactorvalue", {s("NoSuchValue")}, std::nullopt, num(0)},
      {"getthresholdedactorvalue", {r(PERK)}, std::nullopt, num(0)},
  };
  for (const Step& st : steps)
    EXPECT_EQ(run(st.name, st.args, st.on), st.answer) << st.name << ::testing::PrintToString(st.args);
  // The 10.9 is cut to 10, and the two infinite amounts after it add nothing.
  EXPECT_EQ(game.player.xp, xp + 10);
  // The movement state is left alone without the second switch; with it,
  // both running bytes follow, so the player runs or stops running for
  // everything that reads his movement.
  EXPECT_EQ(game.movement_states.at(PLAYER_REF), (std::array<std::uint8_t, 7>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  run("setalwaysrun", {n(0), n(1)});
  EXPECT_EQ(game.movement_states.at(PLAYER_REF), (std::array<std::uint8_t, 7>{0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(movement_running(game, PLAYER_REF));
  EXPECT_EQ(side().always_run, (std::array<std::uint8_t, 2>{0, 0}));
  // With no entry left, the command has to make one itself: bytes 1 and 3 become 1 and the rest
  // start at 0.
  game.movement_states.clear();
  run("setalwaysrun", {n(1), n(1)});
  EXPECT_EQ(game.movement_states.at(PLAYER_REF), (std::array<std::uint8_t, 7>{0, 1, 0, 1, 0, 0, 0}));
  EXPECT_TRUE(movement_running(game, PLAYER_REF));
  // A name reads as its code; skills are capped at 100, attributes at 1..10.
  for (const char* name : {"Strength", "Guns", "Health"}) {
    SCOPED_TRACE(name);
    const CommandResult by_name = run("getthresholdedactorvalue", {s(name)});
    // The actor value codes the names must resolve to, one for each rule: an attribute, a skill
    // and a value with no cap.
    const auto code = std::string_view(name) == "Strength" ? 5 : std::string_view(name) == "Guns" ? 41 : 16;
    EXPECT_EQ(by_name, run("getthresholdedactorvalue", {n(code)}));
    // The uncapped value is read from the sibling command, so the expected result follows the
    // sample data instead of a fixed number.
    const double raw = std::get<ScriptValue>(run("getactorvaluealt", {n(code)}).v).as_num()->value;
    const double capped = std::get<ScriptValue>(by_name.v).as_num()->value;
    if (code == 5) EXPECT_EQ(capped, std::clamp(raw, 1.0, 10.0));
    else if (code == 41) EXPECT_EQ(capped, std::clamp(raw, 0.0, 100.0));
    else EXPECT_EQ(capped, raw);
  }
}

// A float setting of the game data can hold a NaN, and a skill derived from
// it is then no number: the thresholded value reads it as none, the bottom of
// the skill range, by name and by code alike.
TEST(ActorCommandsNanSetting, ThresholdedSkillOfANanBaseSettingIsTheFloor) {
  // The setting must be in the parts before the game is built, which is why the shared fixture
  // cannot be used.
  testing::DataParts parts = actor_parts();
  parts.sim.settings.insert_or_assign("favdskillbarterbase",
                                      snap::Setting(std::in_place_index<0>, std::numeric_limits<float>::quiet_NaN()));
  testing::DataGame g{parts};
  auto run = [&](ScriptValue arg) {
    return call_function_by_name(g.game, CommandContext{}, "getthresholdedactorvalue", true, RAIDER, {arg});
  };
  // Makes sure the raider's value really is NaN. Without this the zeros below could come from an
  // ordinary low skill and prove nothing. A plain clamp would not help the command either, since
  // comparisons with NaN are false and the NaN passes through.
  const Result<double> barter = actor_value(g.game, RAIDER, 32);
  ASSERT_TRUE(barter && std::isnan(*barter));
  EXPECT_EQ(run(s("Barter")), num(0));
  EXPECT_EQ(run(n(32)), num(0));
}

// An amount that would leave experience the save cannot hold gives none.
TEST_F(ActorCommands, RewardXPExactGivesOnlyExperienceTheSaveHolds) {
  const double inf = std::numeric_limits<double>::infinity();
  game.player.xp = 5;
  // The last amount is given twice on purpose. The first fits in a double, whose largest value is
  // about 1.797e308; the second would bring the sum to 3.4e308, which overflows to infinity, so it
  // must be refused and the experience stay as it was.
  for (const double amount : {inf, -inf, std::nan(""), 1.7e308, 1.7e308}) {
    EXPECT_EQ(run("rewardxpexact", {n(amount)}), num(0)) << amount;
    EXPECT_TRUE(std::isfinite(game.player.xp)) << amount;
  }
  EXPECT_EQ(game.player.xp, 5 + 1.7e308);
  game.player.xp = 5;
  // Cut toward zero, -2.5 becomes -2 and 5 drops to 3; rounding down would leave 2.
  run("rewardxpexact", {n(-2.5)});
  EXPECT_EQ(game.player.xp, 3);
}

TEST_F(ActorCommands, InventoryQueries) {
  // The stimpaks lie in two separate entries, so the count of 5 is only reached by summing 2 and 3
  // and not by stopping at the first match.
  game.sim.content_overrides[sample::CHEST] = {{{}, sample::STIMPAK, 2}, {{}, sample::PISTOL, 1},
                                               {{}, sample::STIMPAK, 3}};
  EXPECT_EQ(run("basegetitemcount", {r(sample::STIMPAK), r(sample::CHEST)}), num(5));
  EXPECT_EQ(run("basegetitemcount", {r(sample::STIMPAK)}, sample::CHEST_REF), num(5));  // the reference's base
  EXPECT_EQ(run("basegetitemcount", {r(sample::STIMPAK)}), num(0));
  EXPECT_EQ(run("basegetitemcount", {r(sample::STIMPAK), r(sample::ROCK)}), num(0));  // holds no items

  // The raider wears a pistol at half condition with mod 2.
  sim::Inventory& inv = *sim::inventory_mut(game.sim, RAIDER).value();
  // Removes any pistols the raider already has, so that the worn one is the only stack the query
  // can find.
  inv.items.erase(sample::PISTOL);
  sim::ItemExtra worn;
  worn.condition = 0.5f;
  worn.mods = 2;
  sim::insert_items(inv, sample::PISTOL, 1, worn);
  // The unit must be in the inventory before it can be equipped, and the equipped index is brought
  // up to date after that.
  sim::equip_one_unit(inv, sample::PISTOL, {});
  sim::sync_equipped_index(inv, sample::PISTOL);
  EXPECT_EQ(elements(run("getequippeddata", {n(5)}, RAIDER)), (std::vector<ScriptValue>{r(sample::PISTOL), n(125), n(2)}));
  // Failure is answered with the number 0, not with an empty array, so scripts can tell the two
  // apart.
  EXPECT_EQ(run("getequippeddata", {n(40)}, RAIDER), num(0));  // no such slot

  // A temporary reference stands for the pistol in the raider's inventory.
  game.temp_inventory_refs = {{RAIDER, sample::PISTOL}, {RAIDER, sample::HAT}};
  sim::RefState& raider = *sim::ref_mut(game.sim, RAIDER).value();
  // The low part of these ids is the position in temp_inventory_refs: 0xFE400000 is the pistol,
  // 0xFE400001 the hat, and 0xFE400002 lies past the end. No lock is set yet, so the answer is 0.
  EXPECT_EQ(run("getnounequip", {}, 0xFE400000), num(0));
  raider.rare.edit().equip_locks[sample::PISTOL] = sim::EquipLock::NoUnequip;
  // The hat is locked but not carried, which shows that the lock alone is not enough.
  raider.rare.edit().equip_locks[sample::HAT] = sim::EquipLock::NoUnequip;
  EXPECT_EQ(run("getnounequip", {}, 0xFE400000), num(1));
  EXPECT_EQ(run("getnounequip", {}, 0xFE400001), num(0));  // the raider holds no hat
  EXPECT_EQ(run("getnounequip", {}, 0xFE400002), num(0));  // no such pair
  // The same item still has a lock, but of the other sort, so the query must compare the value and
  // not merely find an entry.
  raider.rare.edit().equip_locks[sample::PISTOL] = sim::EquipLock::NoEquip;
  EXPECT_EQ(run("getnounequip", {}, 0xFE400000), num(0));
}

TEST_F(ActorCommands, MapMarkers) {
  EXPECT_EQ(run("getmapmarkername", {}, MARKER), CommandResult{s("")});
  EXPECT_EQ(run("setmapmarkername", {s("Goodsprings")}), num(0));  // no marker: nothing
  // A call without a receiver must not store the name under id 0.
  EXPECT_FALSE(game.map_marker_names.contains(0));
  run("setmapmarkername", {s("Goodsprings")}, MARKER);
  EXPECT_EQ(run("getmapmarkername", {}, MARKER), CommandResult{s("Goodsprings")});
  // An argument that is no string clears the name instead of leaving the old one.
  run("setmapmarkername", {n(1)}, MARKER);
  EXPECT_EQ(run("getmapmarkername", {}, MARKER), CommandResult{s("")});

  EXPECT_EQ(run("getmapmarkerrep", {}, MARKER), ref(0));
  run("setmapmarkerrep", {r(QUEST)}, MARKER);  // not a reputation
  EXPECT_FALSE(side().marker_reputations.contains(MARKER));
  // A reputation cloned at run time is no REPU record of the game data.
  constexpr FormId REPUTATION_CLONE = 0xFF000A01;
  // The clone's parent is a real reputation, so the refusal shows that the command does not follow
  // the parent link.
  game.instance_parents.insert_or_assign(REPUTATION_CLONE, REPUTATION);
  run("setmapmarkerrep", {r(REPUTATION_CLONE)}, MARKER);
  EXPECT_FALSE(side().marker_reputations.contains(MARKER));
  run("setmapmarkerrep", {r(REPUTATION)}, MARKER);
  EXPECT_EQ(run("getmapmarkerrep", {}, MARKER), ref(REPUTATION));
  run("setmapmarkerrep", {}, MARKER);  // no reputation, kept as such
  EXPECT_EQ(run("getmapmarkerrep", {}, MARKER), ref(0));
  // at() throws when the key is absent, so this also proves the entry was kept and not erased.
  EXPECT_EQ(side().marker_reputations.at(MARKER), (std::pair<std::uint32_t, FormId>{0, 0}));
}

TEST_F(ActorCommands, HandlerRegistrationsReplaceTheirLikes) {
  // Callables may be a reference or a string; two handlers with different callables are never the
  // same one.
  const ScriptValue fn = r(0x00E10010), other = s("Other");
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    std::size_t quest_handlers;
    std::size_t value_handlers;
  };
  // The first argument adds with 1 and removes with 0, then come the callable, a flag and an
  // optional filter. Quest handlers are alike when kind, callable and filter agree, which is why
  // the count goes 1, 1, 1 and then 2 for the stop kind. For actor values the filter 16.7 is cut
  // to 16, so the last row's 16 finds and removes it.
  const Step steps[] = {
      {"setjohnnyonstartquesteventhandler", {n(1)}, 0, 0},  // too few arguments
      {"setjohnnyonstartquesteventhandler", {n(1), fn}, 1, 0},
      {"setjohnnyonstartquesteventhandler", {n(1), fn}, 1, 0},  // the same again
      {"setjohnnyonstartquesteventhandler", {n(1), fn, n(0), n(0x3B)}, 1, 0},  // 0x3B is no filter
      {"setjohnnyonstopquesteventhandler", {n(1), fn}, 2, 0},                  // another kind
      {"setjohnnyonstartquesteventhandler", {n(1), fn, n(0), r(QUEST)}, 3, 0},
      {"setjohnnyonstartquesteventhandler", {n(1), other}, 4, 0},
      {"setjohnnyonstartquesteventhandler", {n(0), fn}, 3, 0},  // removes the unfiltered start entry
      {"setonactorvaluechangeeventhandler", {n(1), fn}, 3, 1},
      {"setonactorvaluechangeeventhandler", {n(1), fn, n(1)}, 3, 1},  // the flag is not compared
      {"setonactorvaluechangeeventhandler", {n(1), fn, n(0), n(16.7)}, 3, 2},
      {"setonactorvaluechangeeventhandler", {n(1), fn, n(0), n(-1)}, 3, 2},  // negative: no filter
      {"setonactorvaluechangeeventhandler", {n(0), fn, n(0), n(16)}, 3, 1},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name + ::testing::PrintToString(st.args));
    EXPECT_EQ(run(st.name, st.args), num(0));
    EXPECT_EQ(game.jg_quest_handlers.size(), st.quest_handlers);
    EXPECT_EQ(game.jg_actor_value_handlers.size(), st.value_handlers);
  }
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(game.jg_quest_handlers.size(), 3u);
  // With the unfiltered start entry gone, the stop handler is now first, so kind 0 means stop; the
  // others keep their order of registration.
  EXPECT_EQ(game.jg_quest_handlers[0].kind, 0);
  EXPECT_EQ(game.jg_quest_handlers[1].filters, (std::vector<std::optional<ScriptValue>>{r(QUEST)}));
  EXPECT_EQ(game.jg_quest_handlers[2].callable, other);
  // The unfiltered entry is the one left, with its flag false because the last registration like
  // it, the row with -1, passed 0.
  EXPECT_EQ(game.jg_actor_value_handlers[0], (JgActorValueHandler{fn, std::nullopt, false}));
}

}  // namespace
}  // namespace ziz::game
