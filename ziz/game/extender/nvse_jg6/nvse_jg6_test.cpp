/*
 * Runs script commands by name against small hand-built games and compares each answer, and often
 * the game state left behind, with worked-out values. Jg6Game carries the shared path: a test sets
 * up state directly, sends arguments through run, and unpacks array answers with elements. Two
 * fixtures put it over different data, and plain tests build their own game where they need bulk
 * data. The last fixture uses compiled script functions instead and measures a walk by how often a
 * global was counted up. Steps inside a test build on one another, so moving a line usually
 * changes the expected numbers after it.
 */
#include "ziz/game/extender/nvse_jg6/nvse_jg6.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effects_over_time.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
using namespace testing::sample;
using testing::actors_sample::SETTLER_REF;

// The three builders here wrap whole answers, so a test can compare a command's result in one
// equality; the one-letter ones below wrap single values, for arguments and array elements.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult failed(std::string s) { return CommandResult{CommandResult::Failed{std::move(s)}}; }
ScriptValue R(FormId id) { return ScriptValue::ref(id); }
ScriptValue N(double x) { return ScriptValue::num(x); }
ScriptValue S(std::string s) { return ScriptValue::str(std::move(s)); }

// Ids are chosen for their order too: SWITCH_REF is below SWITCH_REF_B and RADIO_REF below
// RADIO_REF_B, which the lowest-id and sorted-list checks rely on.
constexpr FormId LIGHTING = 0x9600, CLIMATE = 0x9601, POTION = 0x9602, SPELL = 0x9603, SHADER = 0x9604,
                 SWITCH = 0x9605, SWITCH_REF = 0x9606, SWITCH_REF_B = 0x9607, TRIGGER_REF = 0x9608, BOX_REF = 0x9609,
                 RADIO = 0x960A, RADIO_REF = 0x960B, RADIO_REF_B = 0x960C, FURNITURE_REF = 0x960D,
                 ADDON = 0x960E, ADDON_REF = 0x960F, LEFT_LONG_AGO = 0x9610, LEFT_LATELY = 0x9611;
constexpr std::uint16_t HEALTH = 16, STRENGTH = 5;

DataParts parts() {
  DataParts p;
  p.set_type(LIGHTING, "LGTM");
  p.sim.form_types.insert_or_assign(ADDON, testing::sig("ARMA"));
  // A phase length of 3 days gives the moon test its numbers: day 10 falls in phase 3, since 10 /
  // 3 is 3.33.
  p.add_record(CLIMATE, "CLMT", {{"TNAM", R"({"moons_phase_length":3})"}});
  p.set_type(POTION, "ALCH");
  p.set_type(SPELL, "SPEL");
  p.set_type(SHADER, "EFSH");
  p.set_type(SWITCH, "ACTI");
  p.set_type(RADIO, "ACTI");
  // The _B reference is placed before its lower-numbered partner, here and for the radios, so an
  // answer in placement order would differ from one in id order.
  p.place(SWITCH_REF_B, SWITCH, "REFR", CELL);
  p.place(SWITCH_REF, SWITCH, "REFR", CELL).extras.edit().activation_prompt = "Flip";
  // The two primitives differ in shape_two alone: set, the type query answers 2; left at its
  // default, 1. SWITCH_REF has no primitive and answers 0.
  p.place(TRIGGER_REF, SWITCH, "REFR", CELL).extras.edit().primitive = snap::RefPrimitive{.shape_two = true};
  p.place(BOX_REF, SWITCH, "REFR", CELL).extras.edit().primitive = snap::RefPrimitive{};
  p.place(RADIO_REF_B, RADIO, "REFR", CELL).extras.edit().radio = snap::RefRadio{.radius = 100};
  p.place(RADIO_REF, RADIO, "REFR", CELL).extras.edit().radio = snap::RefRadio{};
  // The base is a plain rock, which is enough: the furniture query answers the reference stored on
  // the actor.
  p.place(FURNITURE_REF, ROCK, "REFR", CELL);
  p.set_type(ADDON, "ARMA");
  p.place(ADDON_REF, ADDON, "REFR", CELL);
  p.add_record(LEFT_LONG_AGO, "CELL", {});
  p.add_record(LEFT_LATELY, "CELL", {});
  return p;
}

// Kept free of the gtest base so that both fixtures can inherit the same helpers while handing
// over different data.
struct Jg6Game {
  DataGame g;
  explicit Jg6Game(const DataParts& p) : g(p) {}
  // An empty `on` means a call without a calling reference, which is passed as a false flag with
  // id 0. Many commands answer differently in that case, so it is tested apart from a receiver
  // that merely does not fit.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // The result must hold an array value whose id is present in the game's arrays; neither step is
  // checked here. Keys are dropped, so callers compare values in the order of the entries.
  std::vector<ScriptValue> elements(const CommandResult& r) {
    const script::ArrayEntry* e = script::array_get(g.game.arrays, std::get<ScriptValue>(r.v).as_array()->id);
    std::vector<ScriptValue> out;
    for (const auto& [key, value] : e->entries) out.push_back(value);
    return out;
  }
  // A failed read marks the test as failed and yields -1, so the test runs on and shows its other
  // mismatches as well.
  double base(FormId actor, std::uint16_t code) {
    const Result<double> v = base_actor_value(g.game, actor, code);
    EXPECT_TRUE(v) << (v ? "" : v.error().message);
    return v.value_or(-1);
  }
  // Ids start at 100 and follow the list's length, so they stay distinct as long as no effect is
  // removed between two calls. The tests finish with the returned reference before they add
  // another effect.
  ActiveEffect& effect(FormId target, std::optional<EffectChange> change = {}) {
    ActiveEffect e;
    e.id = static_cast<std::uint32_t>(g.game.effects.size() + 100);
    e.target = target;
    e.change = change;
    return g.game.effects.emplace_back(e);
  }
};

struct Jg6 : ::testing::Test, Jg6Game {
  Jg6() : Jg6Game(parts()) {}
};

// The Alt forms over a game whose actors carry actor values.
struct Jg6ActorValues : ::testing::Test, Jg6Game {
  Jg6ActorValues() : Jg6Game(testing::ActorParts{}) {}
};

// The setters answer 0 whether they changed something or refused, so each step reads the base
// value back to tell the two apart. Without a calling reference modavalt fails the script, while
// unsetav at the end quietly answers 0.
TEST_F(Jg6ActorValues, ForwardToTheVanillaFunctions) {
  EXPECT_EQ(run("modavalt", {N(STRENGTH), N(1)}), failed("no calling reference"));
  const double strength = base(SETTLER_REF, STRENGTH);
  EXPECT_EQ(run("setavalt", {S("Strength"), N(strength + 3)}, SETTLER_REF), num(0));
  EXPECT_EQ(base(SETTLER_REF, STRENGTH), strength + 3);
  EXPECT_EQ(run("setactorvaluealt", {N(STRENGTH), N(strength + 4)}, SETTLER_REF), num(0));
  // Refused before the handler: code 77 and above, a bad code, a missing number.
  for (const std::vector<ScriptValue>& args : std::vector<std::vector<ScriptValue>>{
           {N(77), N(1)}, {N(5.5), N(1)}, {N(-1), N(1)}, {S("NoSuchValue"), N(1)}, {N(STRENGTH), S("1")}, {N(STRENGTH)}})
    EXPECT_EQ(run("setavalt", args, SETTLER_REF), num(0)) << ::testing::PrintToString(args);
  // Still the value of the last accepted call, so none of the six refused argument lists wrote
  // anything.
  EXPECT_EQ(base(SETTLER_REF, STRENGTH), strength + 4);

  // UnsetAV puts back the base from before the first SetActorValue, once.
  EXPECT_EQ(run("unsetav", {N(STRENGTH)}, SETTLER_REF), num(0));
  // Two sets came before, to strength + 3 and strength + 4. The answer is plain strength, so the
  // second set did not overwrite the recorded base.
  EXPECT_EQ(base(SETTLER_REF, STRENGTH), strength);
  // Recording starts afresh after an unset: this set records strength again, and the next unsetav
  // returns to it.
  EXPECT_EQ(run("setavalt", {N(STRENGTH), N(strength + 9)}, SETTLER_REF), num(0));
  EXPECT_EQ(run("unsetav", {N(STRENGTH)}, SETTLER_REF), num(0));
  EXPECT_EQ(base(SETTLER_REF, STRENGTH), strength);
  // Changes the base without going through SetActorValue, so nothing is recorded. If the earlier
  // record had survived its use, the next unsetav would put back strength instead of leaving
  // strength + 2.
  ASSERT_TRUE(mod_actor_value_base(g.game, SETTLER_REF, STRENGTH, 2));
  EXPECT_EQ(run("unsetav", {N(STRENGTH)}, SETTLER_REF), num(0));  // nothing recorded any more
  EXPECT_EQ(base(SETTLER_REF, STRENGTH), strength + 2);
  EXPECT_EQ(run("unsetav", {N(STRENGTH)}), num(0));
  EXPECT_EQ(run("unforceav", {N(STRENGTH)}, SETTLER_REF), num(0));
}

TEST_F(Jg6, ModifiersLifeStatesAndHealthDamage) {
  // The raider's modifiers that count are 5 in the permanent pool and 2 outside it. The two rows
  // of 100, one of kind Once and one inactive, must be left out, and the player's 30 must not leak
  // into the raider's sum.
  effect(RAIDER_REF, EffectChange{.code = 80, .kind = EffectChangeKind::Modifier, .applied = 5, .permanent_pool = true});
  effect(RAIDER_REF, EffectChange{.code = 80, .kind = EffectChangeKind::Modifier, .applied = 2});
  effect(RAIDER_REF, EffectChange{.code = 80, .kind = EffectChangeKind::Once, .applied = 100});
  effect(RAIDER_REF, EffectChange{.code = 80, .kind = EffectChangeKind::Modifier, .applied = 100}).inactive = true;
  effect(PLAYER_REF, EffectChange{.code = 80, .kind = EffectChangeKind::Modifier, .applied = 30});
  struct Case {
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double answer;
  };
  // The second argument picks the pool: 1 the permanent one (5), 2 the rest (2), 3 both (7), and 4
  // matches nothing. Missing or not a number, it means both. Without a receiver the player is
  // asked, and without a value code the answer is 0.
  for (const Case& c : {Case{{N(80)}, RAIDER_REF, 7}, Case{{N(80), N(1)}, RAIDER_REF, 5},
                        Case{{N(80), N(2)}, RAIDER_REF, 2}, Case{{N(80), N(3)}, RAIDER_REF, 7},
                        Case{{N(80), N(4)}, RAIDER_REF, 0}, Case{{N(80), S("1")}, RAIDER_REF, 7},
                        Case{{N(80)}, {}, 30}, Case{{N(80), N(1)}, {}, 0}, Case{{}, RAIDER_REF, 0}})
    EXPECT_EQ(run("getavmodalt", c.args, c.on), num(c.answer)) << ::testing::PrintToString(c.args);

  // The modifiers above are on code 80, so they do not count. A negative per-second change of
  // health does, as the next step shows.
  EXPECT_EQ(run("hashealthdamageeffect", {}, RAIDER_REF), num(0));
  effect(RAIDER_REF, EffectChange{.code = HEALTH, .kind = EffectChangeKind::PerSecond, .amount = -1});
  EXPECT_EQ(run("hashealthdamageeffect", {}, RAIDER_REF), num(1));
  EXPECT_EQ(run("hashealthdamageeffect"), num(0));

  ActorEntry& e = g.game.extra[RAIDER_REF];
  struct State {
    bool dead, knocked, essential, unconscious, restrained;
    double answer;
  };
  // The rows fix which state wins when several hold: dead (2) beats knocked out, and unconscious
  // (3) beats restrained (5). A knock-out answers 6 when its cause is Essential and 3 when it is
  // Fatigue.
  for (const State& s : {State{true, true, false, false, false, 2}, State{false, true, true, false, false, 6},
                         State{false, true, false, false, false, 3}, State{false, false, false, true, true, 3},
                         State{false, false, false, false, true, 5}, State{false, false, false, false, false, 0}}) {
    e.dead = s.dead;
    // All rounds share one actor entry, so a knock-out left over from the row before has to be
    // cleared first.
    e.knocked_out.reset();
    if (s.knocked) e.knocked_out = KnockOut{.cause = s.essential ? KnockOutCause::Essential : KnockOutCause::Fatigue};
    e.unconscious = s.unconscious;
    e.restrained = s.restrained;
    EXPECT_EQ(run("getlifestate", {}, RAIDER_REF), num(s.answer)) << s.answer;
  }
  EXPECT_EQ(run("getlifestate", {}, CHEST_REF), num(0));
}

TEST_F(Jg6, CellsLightingAndTheMoon) {
  Game& game = g.game;
  game.forms.visited_cells = {LEFT_LONG_AGO, LEFT_LATELY, INTERIOR, CELL_WEST};
  game.forms.expired_cells = {INTERIOR};
  // Day 10 is the "now" for the detach times below: (10 - 7) * 24 = 72 hours and (10 - 8) * 24 =
  // 48 hours.
  ASSERT_TRUE(sim::set_global(game.sim, DAYS_PASSED, 10.0f));
  game.sim.detached_cells[LEFT_LONG_AGO] = 7.0f;  // 72 hours ago, no zone
  game.sim.detached_cells[LEFT_LATELY] = 8.0f;    // 48 hours ago
  EXPECT_EQ(run("iscellvisited", {R(LEFT_LATELY)}), num(1));
  EXPECT_EQ(run("iscellvisited", {R(0x2003)}), num(0));
  struct Case {
    ScriptValue cell;
    double answer;
  };
  // INTERIOR is expired by its mark, the cell left on day 7 by its age. CELL_WEST is visited but
  // has no detach time, so it is not expired; a form that is no cell, or the number 0, answers 0
  // as well.
  for (const Case& c : {Case{R(INTERIOR), 1}, Case{R(LEFT_LONG_AGO), 1}, Case{R(LEFT_LATELY), 0},
                        Case{R(CELL_WEST), 0}, Case{R(ROCK), 0}, Case{N(0), 0}})
    EXPECT_EQ(run("iscellexpired", {c.cell}), num(c.answer)) << ::testing::PrintToString(c.cell);
  // The age is measured against this setting at the time of the call: the same 72 hours are now
  // short of 100.
  game.sim.config.respawn_hours = 100.0f;
  EXPECT_EQ(run("iscellexpired", {R(LEFT_LONG_AGO)}), num(0));
  game.forms.visited_cells.erase(LEFT_LONG_AGO);
  // An unvisited cell answers -1 rather than 0, although its detach time is still stored.
  EXPECT_EQ(run("iscellexpired", {R(LEFT_LONG_AGO)}), num(-1));
  // The player's own cell does not apply, expired or not.
  game.sim.live_refs.insert_or_assign(PLAYER_REF, sim::RefState{.cell = INTERIOR});
  EXPECT_EQ(run("iscellexpired", {R(INTERIOR)}), num(-1));

  EXPECT_EQ(run("getlightingtemplatecell", {R(LIGHTING)}), ref(0));
  EXPECT_EQ(run("setlightingtemplatecell", {R(LIGHTING), R(INTERIOR)}), num(0));
  EXPECT_EQ(run("getlightingtemplatecell", {R(LIGHTING)}), ref(INTERIOR));
  run("setlightingtemplatecell", {R(LIGHTING), R(ROCK)});  // no cell: kept
  run("setlightingtemplatecell", {R(ROCK), R(CELL)});      // no template
  EXPECT_EQ(run("getlightingtemplatecell", {R(LIGHTING)}), ref(INTERIOR));
  EXPECT_EQ(run("getlightingtemplatecell", {R(ROCK)}), ref(0));
  // Leaving out the cell clears the link, unlike passing a form that is no cell, which keeps it.
  run("setlightingtemplatecell", {R(LIGHTING)});
  EXPECT_EQ(run("getlightingtemplatecell", {R(LIGHTING)}), ref(0));

  // The JIP climate override names the climate: 10 days at 3 days a phase.
  jip_state(game).forced_climate = {1, CLIMATE};
  EXPECT_EQ(run("getmoonphase"), num(3));
  // 26 / 3 is 8.67, so the whole phase is 8, and 8 & 7 is 0.
  ASSERT_TRUE(sim::set_global(game.sim, DAYS_PASSED, 26.0f));
  EXPECT_EQ(run("getmoonphase"), num(0));  // phase 8: the low three bits
  jip_state(game).forced_climate = {0, 0};
  EXPECT_EQ(run("getmoonphase"), num(0));

  EXPECT_EQ(run("ggetsecpass"), num(game.config.frame_seconds));
  EXPECT_EQ(run("getbufferedcellsalt"), CommandResult{ScriptValue::array(0)});
}

TEST_F(Jg6, HotkeysKarmaPromptsAndPrimitives) {
  Game& game = g.game;
  // The same weapon sits at two places. The answer 4 is the first place, index 3, counted from 1,
  // which leaves 0 free to mean "on no hotkey".
  module_state(game).hotkeys[3] = PISTOL;
  module_state(game).hotkeys[5] = PISTOL;
  EXPECT_EQ(run("gethotkeyslot", {R(PISTOL)}), num(4));
  EXPECT_EQ(run("gethotkeyslot", {R(STIMPAK)}, PISTOL_REF), num(4));  // the receiver's base wins
  EXPECT_EQ(run("gethotkeyslot", {R(STIMPAK)}), num(0));

  // The size of the crime log is taken beforehand to show that this reward moves karma by 25
  // without adding an entry.
  const std::size_t logged = game.crime_log.size();
  const double karma = base(PLAYER_REF, 23);
  EXPECT_EQ(run("rewardkarmaalt", {N(25)}), num(0));
  EXPECT_EQ(base(PLAYER_REF, 23), karma + 25);
  EXPECT_EQ(game.crime_log.size(), logged);

  EXPECT_EQ(run("getrefactivationpromptoverride", {}, SWITCH_REF), CommandResult{S("Flip")});
  EXPECT_EQ(run("getrefactivationpromptoverride", {}, SWITCH_REF_B), CommandResult{S("")});
  run("setrefactivationpromptoverride", {S("Push")}, SWITCH_REF);
  // A number is no prompt text, so this reference stays without one. The call after it has no
  // receiver and changes nothing either.
  run("setrefactivationpromptoverride", {N(1)}, SWITCH_REF_B);
  run("setrefactivationpromptoverride", {S("Nobody")});
  EXPECT_EQ(run("getrefactivationpromptoverride", {}, SWITCH_REF), CommandResult{S("Push")});
  EXPECT_EQ(run("getrefactivationpromptoverride", {}, SWITCH_REF_B), CommandResult{S("")});
  EXPECT_EQ(run("getrefactivationpromptoverride"), CommandResult{S("")});

  struct Step {
    const char* name;
    FormId on;
    double answer;
  };
  // The steps run in order on shared state: the first removal on TRIGGER_REF answers 1, a repeat
  // finds nothing and answers 0, and the type query then sees 0. BOX_REF, which has the same base,
  // keeps its primitive.
  for (const Step& s : {Step{"getprimitivetype", TRIGGER_REF, 2}, Step{"getprimitivetype", BOX_REF, 1},
                        Step{"getprimitivetype", SWITCH_REF, 0}, Step{"removeprimitive", SWITCH_REF, 0},
                        Step{"removeprimitive", TRIGGER_REF, 1}, Step{"removeprimitive", TRIGGER_REF, 0},
                        Step{"getprimitivetype", TRIGGER_REF, 0}, Step{"getprimitivetype", BOX_REF, 1},
                        Step{"getminearmedex", TRIGGER_REF, 0}})
    EXPECT_EQ(run(s.name, {}, s.on), num(s.answer)) << s.name << " " << std::hex << s.on;
  gaps_state(game).armed_mines.insert(TRIGGER_REF);
  EXPECT_EQ(run("getminearmedex", {}, TRIGGER_REF), num(1));
}

TEST_F(Jg6, ActorsInFurnitureDialogueAndRadios) {
  Game& game = g.game;
  EXPECT_EQ(run("getcurrentfurnitureref", {}, RAIDER_REF), ref(0));
  game.extra[RAIDER_REF].furniture = FurnitureUse{.reference = FURNITURE_REF};
  EXPECT_EQ(run("getcurrentfurnitureref", {}, RAIDER_REF), ref(FURNITURE_REF));
  EXPECT_EQ(run("isindialoguewithplayer", {}, RAIDER_REF), num(0));
  game.dialogue = DialogueState{.actor = RAIDER_REF};
  EXPECT_EQ(run("isindialoguewithplayer", {}, RAIDER_REF), num(1));
  EXPECT_EQ(run("isindialoguewithplayer", {}, CHEST_REF), num(0));

  // A talking activator: its own reference, else the first of its base's.
  game.extra[SWITCH_REF].talking_actor = RAIDER_REF;
  EXPECT_EQ(run("gettalkingactivatoractor", {}, SWITCH_REF), ref(RAIDER_REF));
  // A reference as argument is asked for itself alone, so 0 comes back although another reference
  // of the same base has a talking actor. Passing the base form, as in the next line, searches its
  // references.
  EXPECT_EQ(run("gettalkingactivatoractor", {R(SWITCH_REF_B)}), ref(0));
  EXPECT_EQ(run("gettalkingactivatoractor", {R(SWITCH)}), ref(RAIDER_REF));
  game.extra[SWITCH_REF_B].talking_actor = CHEST_REF;
  // The argument goes before the receiver. Both references have an actor by now, and the lower id
  // decides, although the other was placed first.
  EXPECT_EQ(run("gettalkingactivatoractor", {R(SWITCH)}, RAIDER_REF), ref(RAIDER_REF));  // the lower id
  EXPECT_EQ(run("gettalkingactivatoractor"), ref(0));

  EXPECT_EQ(elements(run("getallgameradios")), (std::vector<ScriptValue>{R(RADIO_REF), R(RADIO_REF_B)}));

  // The raider carries the same shader twice and gets two elements, so the list is not reduced to
  // distinct shaders. The chest's shader must not appear.
  game.shader_visuals.active = {ShaderVisual{.target = RAIDER_REF, .shader = SHADER},
                                ShaderVisual{.target = CHEST_REF, .shader = 0x42},
                                ShaderVisual{.target = RAIDER_REF, .shader = SHADER}};
  EXPECT_EQ(elements(run("getplayingeffectshaders", {}, RAIDER_REF)), (std::vector<ScriptValue>{R(SHADER), R(SHADER)}));
  EXPECT_TRUE(elements(run("getplayingeffectshaders")).empty());
}

TEST_F(Jg6, TemporaryEffects) {
  const auto temp = [&](FormId target, FormId source, double duration, double elapsed) -> ActiveEffect& {
    ActiveEffect& e = effect(target);
    e.source = source;
    e.duration = duration;
    e.elapsed = elapsed;
    e.effect = 0x900;
    return e;
  };
  // These rows are told apart by their numbers. The ones that must not count last 40, 50 and 60,
  // longer than the expected 20, so letting one in would replace the potion's row and show in the
  // answer.
  temp(PLAYER_REF, POTION, 10, 4);
  temp(PLAYER_REF, SPELL, 30, 1);
  temp(PLAYER_REF, POTION, 5, 1);   // shorter: keeps the first row
  temp(PLAYER_REF, POTION, 20, 25);  // longer: replaces it, nothing left
  temp(PLAYER_REF, POTION, 0, 0);    // no duration: not temporary
  temp(PLAYER_REF, POTION, 50, 0).permanent = true;
  temp(PLAYER_REF, POTION, 60, 0).effect = 0x14F;
  temp(RAIDER_REF, POTION, 40, 0);
  // The receiver is the raider, yet the player's effects are listed. A row holds the source, the
  // time left and the duration: 20 - 25 is below zero and is given as 0. The spell is no
  // ingestible and gets no row.
  const std::vector<ScriptValue> rows = elements(run("gettempingestibleeffects", {}, RAIDER_REF));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(elements(CommandResult{rows[0]}), (std::vector<ScriptValue>{R(POTION), N(0), N(20)}));

  const std::size_t count = g.game.effects.size();
  // Here the spell does count, and so do all three timed potion rows, which makes 0 to 3 the valid
  // places. 0.5 is refused rather than rounded down to the first effect.
  for (const ScriptValue& n : {N(0.5), N(-1), N(4)})  // the player has four temporary effects
    EXPECT_EQ(run("modnthtempeffecttimeleft", {n, N(5)}, PLAYER_REF), num(0)) << ::testing::PrintToString(n);
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(5)}), num(0));
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(1), N(5)}, PLAYER_REF), num(1));
  // Time is added by lowering what has elapsed, 1 - 5 = -4, and the duration stays as it was. A
  // negative elapsed time is therefore a normal state.
  EXPECT_EQ(g.game.effects[1].elapsed, -4);
  // Taking 6 seconds away raises elapsed from 4 to 10, the full duration, so the effect is removed
  // at once. The later rows move up, which is why the spell is at place 0 afterwards.
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(-6)}, PLAYER_REF), num(1));  // 10 of 10 used: ended
  EXPECT_EQ(g.game.effects.size(), count - 1);
  EXPECT_EQ(g.game.effects[0].source, SPELL);
}

// A potion TempCloneForm made is an ingestible too: its effects are listed
// under the clone, and a clone of the clone's as well.
TEST_F(Jg6, TemporaryEffectsOfAClonedPotion) {
  // Answers 0 when no reference came back. The check for that stands outside, because gtest's
  // ASSERT macros need a function that returns void.
  const auto clone_of = [&](FormId form) {
    const CommandResult made = run("tempcloneform", {R(form)});
    const auto* v = std::get_if<ScriptValue>(&made.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : 0;
  };
  const FormId clone = clone_of(POTION);
  ASSERT_NE(clone, 0u);
  const FormId second = clone_of(clone);
  ASSERT_NE(second, 0u);
  for (const FormId source : {clone, second}) {
    ActiveEffect& e = effect(PLAYER_REF);
    e.source = source;
    e.duration = 10;
    e.elapsed = 4;
    e.effect = 0x900;
  }
  const std::vector<ScriptValue> rows = elements(run("gettempingestibleeffects"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(elements(CommandResult{rows[0]}), (std::vector<ScriptValue>{R(clone), N(6), N(10)}));
  EXPECT_EQ(elements(CommandResult{rows[1]}), (std::vector<ScriptValue>{R(second), N(6), N(10)}));
}

// A change that would leave a NaN or endless time left is refused and
// changes nothing, so the effect still runs out when its time has passed.
TEST_F(Jg6, ATimeLeftThatIsNoNumberChangesNothing) {
  ActiveEffect& e = effect(PLAYER_REF);
  e.source = POTION;
  e.effect = 0x900;
  e.duration = 10;
  e.elapsed = 2;
  // The id is kept so that the last check can look for this very effect in whatever the list then
  // holds.
  const std::uint32_t id = e.id;
  for (const double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(seconds)}, PLAYER_REF), num(0)) << seconds;
  ASSERT_EQ(g.game.effects.size(), 1u);
  EXPECT_EQ(g.game.effects[0].elapsed, 2);
  // Finite changes whose sum leaves the doubles' range count as endless too.
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(1e308)}, PLAYER_REF), num(1));
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(1e308)}, PLAYER_REF), num(0));
  // The second addition would have taken elapsed to about -2e308, past the largest double of about
  // 1.8e308, so it was refused and the first result stands.
  EXPECT_EQ(g.game.effects[0].elapsed, 2 - 1e308);
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(-1e308)}, PLAYER_REF), num(1));
  // At this size the 2 is lost to rounding, so 2 - 1e308 + 1e308 gives 0 and not 2. Either way, at
  // most the 10 seconds of the duration can be left, and 500 are well past that.
  advance_active_effects(g.game, 500);
  EXPECT_TRUE(std::ranges::none_of(g.game.effects, [&](const ActiveEffect& a) { return a.id == id; }));
}

// Ending an effect whose time is used up ends the receiver's entry of the
// instance id, never another actor's.
TEST_F(Jg6, AnUsedUpEffectEndsOnlyTheReceiversEntry) {
  // Both actors get an effect with instance id 7. The settler's comes first in the list, so a
  // removal that searched by id alone would take that one.
  const auto temp = [&](FormId target) -> ActiveEffect& {
    ActiveEffect& e = effect(target);
    e.id = 7;
    e.source = POTION;
    e.effect = 0x900;
    e.duration = 10;
    return e;
  };
  temp(SETTLER_REF);
  temp(PLAYER_REF);
  EXPECT_EQ(run("modnthtempeffecttimeleft", {N(0), N(-100)}, PLAYER_REF), num(1));
  // Stops the test before the reads at place 0 if both entries were removed.
  ASSERT_FALSE(g.game.effects.empty());
  EXPECT_EQ(g.game.effects[0].target, SETTLER_REF);
  EXPECT_EQ(g.game.effects[0].elapsed, 0);
}

TEST(Jg6FormTypes, CodesOfTheReferenceWalks) {
  DataParts p = parts();
  p.place(ADDON_REF, ADDON, "REFR", CELL);
  DataGame g(p);
  struct Case {
    FormId reference;
    std::int64_t code;
    bool matches;
  };
  // The pistol matches both its own code, 40, and the inventory group 201. A negative code and a
  // reference that does not exist match nothing, whereas code 0 accepts the rock.
  for (const Case& c : {Case{ROCK_REF, 0, true}, Case{ROCK_REF, 32, true}, Case{ROCK_REF, 31, false},
                        Case{RAIDER_REF, 200, true}, Case{PLAYER_REF, 200, true}, Case{PISTOL_REF, 201, true},
                        Case{PISTOL_REF, 40, true}, Case{ROCK_REF, 201, false}, Case{ADDON_REF, 24, true},
                        Case{ADDON_REF, 96, false}, Case{ROCK_REF, -3, false}, Case{0x7777, 32, false}})
    EXPECT_EQ(form_type_matches(g.game, c.reference, c.code), c.matches) << std::hex << c.reference << " " << c.code;
}

// The player's temporary ingestible effects are listed in one pass, however
// many distinct ingestibles they come from.
TEST(Jg6FormTypes, TemporaryIngestiblesOfManySourcesListInOnePass) {
  // With a scan of the list for each source, this count would mean 100,000 * 100,000 = 10 billion
  // steps, which the time limit below would show.
  constexpr std::uint32_t COUNT = 100'000;
  constexpr FormId FIRST = 0xB00000;
  DataParts p = parts();
  for (std::uint32_t i = 0; i < COUNT; ++i) p.set_type(FIRST + i, "ALCH");
  DataGame g(p);
  for (std::uint32_t i = 0; i < COUNT; ++i) {
    ActiveEffect e;
    e.id = i + 1;
    e.target = PLAYER_REF;
    e.source = FIRST + i;
    e.effect = 0x900;
    e.duration = 10;
    g.game.effects.push_back(e);
  }
  // Processor time is measured rather than clock time, so waiting on a busy machine does not use
  // up the limit.
  const auto start = ziz::testing::process_cpu_time();
  const CommandResult c = call_function_by_name(g.game, CommandContext{}, "gettempingestibleeffects", false, 0, {});
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(5));  // a pass per source: minutes
  const auto* v = std::get_if<ScriptValue>(&c.v);
  const script::ArrayEntry* a =
      v != nullptr && v->as_array() != nullptr ? script::array_get(g.game.arrays, v->as_array()->id) : nullptr;
  // An answer that is no array counts as 0 entries, so it fails the comparison instead of crashing
  // the test.
  EXPECT_EQ(a != nullptr ? a->entries.size() : 0, COUNT);
}

// A long filter list costs a few lookups per reference of the cell, not a
// walk over the references per code.
TEST(Jg6FormTypes, ALongFilterListIsNotWalkedPerReference) {
  DataParts p = parts();
  // 1,000 references against the 50,000 codes below would take 50 million comparisons if every
  // pair were checked.
  for (FormId i = 0; i < 1000; ++i) p.place(0xA00000 + i, ROCK, "REFR", CELL);
  DataGame g(p);
  g.game.loaded_cells.insert(CELL);
  g.game.sim.live_refs.insert_or_assign(PLAYER_REF, sim::RefState{.cell = CELL});
  // A form-type number no record has: nothing matches and no function runs.
  const ScriptValue list = new_array_from_values(g.game, std::vector<ScriptValue>(50'000, N(7777)));
  const auto start = ziz::testing::process_cpu_time();
  // The two commands take the list at different places: callperrefex as the second argument,
  // callpermobileobjectex as the third, after the mode.
  for (std::string_view name : {"callperrefex", "callpermobileobjectex"}) {
    const std::vector<ScriptValue> args = name == "callperrefex"
                                              ? std::vector<ScriptValue>{R(0x9999), list, N(0), N(0), R(CELL)}
                                              : std::vector<ScriptValue>{R(0x9999), N(3), list};
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, name, false, 0, args), num(0)) << name;
  }
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId FN_COUNT = 0x9800, FN_FAIL = 0x9801;

// A game whose functions count their calls in the global RunsA.
struct Jg6Walks : ::testing::Test {
  // FnCount adds one per run. FnFail adds one and then loops without end, so a run of it can stop
  // only by an error, and the count still shows that it was started.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_COUNT, "FnCount", "scn FnCount\nref r\nBegin Function {r}\n  let RunsA := RunsA + 1\nEnd\n"},
      {FN_FAIL, "FnFail", "scn FnFail\nref r\nBegin Function {r}\n  let RunsA := RunsA + 1\n  while 1\n  loop\nEnd\n"},
  });
  // Must stay declared below `cooked`: members are initialised in declaration order, and this
  // initialiser reads it. The step limit of 1000 is what ends FnFail's endless loop.
  Game game = [this] {
    Game g = cooked->new_game();
    g.config.step_limit = 1000;
    g.loaded_cells.insert(CELL);
    g.sim.live_refs.insert_or_assign(PLAYER_REF, sim::RefState{.cell = CELL});  // the player stands in CELL
    return g;
  }();
  // How many times the callable ran for the command.
  double calls(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
    // The counter is reset for every call, so the counts do not add up over a test. The command
    // itself answers 0 however many runs it made, which leaves the global as the measure.
    EXPECT_TRUE(sim::set_global(game.sim, testing::runs_sample::RUNS_A, 0.0f));
    const CommandResult r = call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
    EXPECT_EQ(r, num(0)) << name;
    return *sim::global_value(game.sim, testing::runs_sample::RUNS_A);
  }
  ScriptValue codes(std::vector<double> list) {
    std::vector<ScriptValue> values;
    for (double c : list) values.push_back(N(c));
    return new_array_from_values(game, std::move(values));
  }
};

TEST_F(Jg6Walks, CallPerRefFiltersTheCellsReferences) {
  const ScriptValue fn = R(FN_COUNT), cell = R(CELL);
  EXPECT_EQ(calls("callperref", {fn, N(42), N(0), N(0), cell}), 1);  // the raider, the one NPC_
  EXPECT_EQ(calls("callperref", {fn, N(42), N(0), N(0), cell}, RAIDER_REF), 0);  // the centre is left out
  EXPECT_EQ(calls("callperref", {fn, N(42), N(0), N(0), R(CELL_WEST)}), 0);      // not loaded
  EXPECT_EQ(calls("callperref", {fn, N(96), N(0), N(0), cell}), 0);
  const double all = calls("callperref", {fn, N(0), N(0), N(0), cell});
  // Makes sure that "all" differs from the raider alone; otherwise the comparisons with it below
  // could pass by accident.
  EXPECT_GT(all, 1);
  EXPECT_EQ(calls("callperref", {fn, codes({}), N(0), N(0), cell}), all);  // not its kind: code 0
  // 42.7 is cut to 42, and a reference matching several entries is still called once. The sum is
  // therefore the one raider plus everything of code 32.
  EXPECT_EQ(calls("callperrefex", {fn, codes({42, 42.7, 32}), N(0), N(0), cell}),
            1 + calls("callperref", {fn, N(32), N(0), N(0), cell}));
  // An empty list matches nothing here, while callpermobileobjectex takes an empty list as no
  // filter at all.
  EXPECT_EQ(calls("callperrefex", {fn, codes({}), N(0), N(0), cell}), 0);
  EXPECT_EQ(calls("callperrefex", {fn, N(42), N(0), N(0), cell}), all);  // a number: code 0
  // Radius and angle need live states of both ends; so does a radius that is
  // no number, which is not "0 or below" and limits no distance.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(calls("callperref", {fn, N(42), N(500), N(0), cell}), 0);
  EXPECT_EQ(calls("callperref", {fn, N(42), N(nan), N(nan), cell}), 0);
  // Puts the raider sqrt(300² + 400²) = 500 units from the player at the origin. A radius of 500
  // then includes it and 499 does not, so the limit itself counts as inside.
  game.sim.live_refs.insert_or_assign(RAIDER_REF, sim::RefState{.base = RAIDER, .cell = CELL, .pos = {0, 300, 400}});
  EXPECT_EQ(calls("callperref", {fn, N(42), N(500), N(0), cell}), 1);
  EXPECT_EQ(calls("callperref", {fn, N(42), N(nan), N(0), cell}), 1);
  EXPECT_EQ(calls("callperref", {fn, N(42), N(499), N(0), cell}), 0);
  EXPECT_EQ(calls("callperref", {fn, N(42), N(0), N(1), cell}), 1);  // straight ahead
  // Turns the player by 1 radian, about 57.3 degrees, while the raider stays put, so the limits 57
  // and 58 fall on either side.
  game.sim.live_refs.insert_or_assign(PLAYER_REF, sim::RefState{.cell = CELL, .rot = {0, 0, 1.0f}});
  EXPECT_EQ(calls("callperref", {fn, N(42), N(0), N(57), cell}), 0);  // 57.3 degrees aside
  EXPECT_EQ(calls("callperref", {fn, N(42), N(0), N(58), cell}), 1);
}

TEST_F(Jg6Walks, CallPerMobileObjectModesAndFilters) {
  const ScriptValue fn = R(FN_COUNT);
  const double loaded = calls("callpermobileobject", {fn, N(0)});
  EXPECT_GE(loaded, 1);
  EXPECT_EQ(calls("callpermobileobject", {fn, N(0), N(42)}), 1);
  EXPECT_EQ(calls("callpermobileobject", {fn, N(0), N(42)}, RAIDER_REF), 0);
  EXPECT_EQ(calls("callpermobileobjectex", {fn, N(0), codes({})}), loaded);  // an empty filter keeps all
  EXPECT_EQ(calls("callpermobileobjectex", {fn, N(0), codes({43, 42})}), 1);
  // A missing mode, a mode given as text, and modes 1 and 2 in this game all run nothing.
  for (const std::vector<ScriptValue>& args :
       std::vector<std::vector<ScriptValue>>{{fn}, {fn, N(1)}, {fn, N(2)}, {fn, S("0")}})
    EXPECT_EQ(calls("callpermobileobject", args), 0) << ::testing::PrintToString(args);
  // With no cell loaded, mode 3 still reaches the raider through its placement.
  game.loaded_cells.clear();
  EXPECT_EQ(calls("callpermobileobject", {fn, N(3), N(42)}), 1);  // placed actors outside the loaded cells
}

TEST_F(Jg6Walks, AFailedRunStopsTheWalk) {
  // The counter is reset by hand because `calls` expects the answer 0, and here the command has to
  // fail.
  ASSERT_TRUE(sim::set_global(game.sim, testing::runs_sample::RUNS_A, 0.0f));
  const CommandResult r =
      call_function_by_name(game, CommandContext{}, "callperref", false, 0, {R(FN_FAIL), N(0), N(0), N(0), R(CELL)});
  ASSERT_TRUE(std::holds_alternative<CommandResult::Failed>(r.v));
  EXPECT_FALSE(std::get<CommandResult::Failed>(r.v).text.empty());
  // Code 0 matches more than one reference in this cell, so a count of 1 shows that the walk ended
  // with the first failed run.
  EXPECT_EQ(*sim::global_value(game.sim, testing::runs_sample::RUNS_A), 1);
}

}  // namespace
}  // namespace ziz::game
