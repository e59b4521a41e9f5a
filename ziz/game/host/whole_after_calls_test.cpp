// Commands called by name as a script calls them leave a game that saves,
// reads back, loads and saves again to the same text.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "testing/command_sweep.hpp"
#include "testing/copying_save.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::testing {
namespace ZIZ_FILE_LOCAL {

using script::CallReceiver;
using script::ScriptValue;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr FormId REPUTATION = 0x6300;  // a REPU record without a maximum

// The host's game with a reputation, the sample cell as the CELL record a
// placing command asks for, and the clock's globals by their editor ids.
std::unique_ptr<CookedGame> cooked_with_reputation() {
  std::unique_ptr<CookedGame> cooked = host_cooked_game();
  cooked->data.record_types.insert_or_assign(REPUTATION, snap::Signature{'R', 'E', 'P', 'U'});
  cooked->data.record_types.insert_or_assign(sample::CELL, snap::Signature{'C', 'E', 'L', 'L'});
  cooked->data.forms_by_editor_id.insert_or_assign("gamehour", sample::GAME_HOUR);
  cooked->data.forms_by_editor_id.insert_or_assign("gamedayspassed", sample::DAYS_PASSED);
  return cooked;
}

struct Whole {
  std::unique_ptr<CookedGame> cooked = cooked_with_reputation();
  game::Game game = whole_new_game(*cooked);

  // An extender command by name, else the built-in of that name by its
  // opcode, as a compiled call reaches it: a one-letter text X, Y or Z is an
  // axis. The receiver runs the call, or is named before it ("ref.Command")
  // when `named`.
  script::CommandResult call(std::string_view name, std::vector<ScriptValue> args,
                             FormId receiver = game::PLAYER_REF, bool named = false) {
    HostRun run(game);
    run.host.self_reference = receiver;
    const CallReceiver on = named ? CallReceiver{CallReceiver::Ref{receiver}} : CallReceiver{};
    script::CommandResult answer = run.host.call_command(name, on, args);
    if (!std::holds_alternative<script::CommandResult::NotMine>(answer.v)) return answer;
    const std::optional<std::uint32_t> opcode = game::opcode_by_name(name);
    if (!opcode) return answer;
    std::vector<script::CallArg> built_in;
    for (const ScriptValue& a : args) {
      if (const auto* v = a.as_num()) built_in.push_back({script::CallArg::Number{false, 0, v->value}});
      else if (const auto* id = a.as_ref()) built_in.push_back({script::CallArg::Number{true, id->id, 0}});
      else if (const auto* text = a.as_str(); text != nullptr && text->text.size() == 1 && text->text >= "X" &&
                                              text->text <= "Z")
        built_in.push_back({script::CallArg::Axis{static_cast<char32_t>(text->text[0])}});
      else if (text != nullptr) built_in.push_back({script::CallArg::Text{text->text}});
    }
    const script::HostResult<ScriptValue> value =
        run.host.call_vanilla(static_cast<std::uint16_t>(*opcode), on, built_in);
    if (!value) return script::CommandResult{script::CommandResult::Failed{"failed"}};
    return script::CommandResult{*value};
  }
  // The number a call answers; NaN for any other answer.
  double number(std::string_view name, std::vector<ScriptValue> args, FormId receiver = game::PLAYER_REF) {
    const script::CommandResult r = call(name, std::move(args), receiver);
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    const auto* n = v != nullptr ? v->as_num() : nullptr;
    return n != nullptr ? n->value : NaN;
  }
  std::optional<std::string> fault() { return game_whole_fault(*cooked, game); }
};

// An infinite change through the built-in it forwards to is not kept, so
// the save holds no infinity.
TEST(WholeAfterCalls, AnInfiniteActorValueChangeIsNotKept) {
  for (const double amount : {INF, -INF}) {
    Whole w;
    ASSERT_EQ(w.fault(), std::nullopt);
    const double before = game::permanent_of(w.game, game::PLAYER_REF, 0);
    w.call("modactorvaluealt", {ScriptValue::num(0), ScriptValue::num(amount)});
    EXPECT_EQ(game::permanent_of(w.game, game::PLAYER_REF, 0), before);
    EXPECT_EQ(w.fault(), std::nullopt);
    w.call("modavalt", {ScriptValue::num(0), ScriptValue::num(2.5)});
    EXPECT_EQ(game::permanent_of(w.game, game::PLAYER_REF, 0), before + 2.5);
    EXPECT_EQ(w.fault(), std::nullopt);
  }
}

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue t(const char* text) { return ScriptValue::str(text); }

// A setter given a number the save cannot write, once or as often as it
// takes a sum to leave the finite range, keeps what the save can write: the
// probe reads `kept` afterwards (what it read before when none), and the
// game saves, reads back, loads and saves again to the same text. A setter
// whose refusal would look the same as a call that never reached it has a
// row with a number it keeps.
struct StoreCase {
  const char* setter;
  std::vector<ScriptValue> args;
  int times;
  std::function<double(Whole&)> probe;
  std::optional<double> kept;  // none: unchanged
  FormId receiver = game::PLAYER_REF;
  bool named = false;  // the receiver named before the command
};

double global(Whole& w, FormId id) {
  const sim::SimResult<double> v = sim::global_value(w.game.sim, id);
  return v ? *v : NaN;
}
double position(Whole& w, FormId ref, std::size_t axis) {
  const sim::SimResult<sim::RefState*> s = sim::ref_mut(w.game.sim, ref);
  return s ? (*s)->pos[axis] : NaN;
}
double rotation(Whole& w, FormId ref, std::size_t axis) {
  const sim::SimResult<sim::RefState*> s = sim::ref_mut(w.game.sim, ref);
  return s ? (*s)->rot[axis] : NaN;
}
// The id the world gives the next reference it creates.
double next_dynamic(Whole& w) { return w.game.sim.next_dynamic; }
void days_passed_set(Whole& w, double days) {
  ziz::ignore(sim::set_global(w.game.sim, sample::DAYS_PASSED, static_cast<float>(days)),
              "the fixture's game defines the days-passed global");
}

TEST(WholeAfterCalls, ANumberTheSaveCannotWriteIsNotStored) {
  constexpr FormId raider = sample::RAIDER_REF, rock = sample::ROCK_REF;
  const std::vector<StoreCase> cases{
      {"setpos", {t("X"), n(1e39)}, 1, [](Whole& w) { return position(w, game::PLAYER_REF, 0); }, {}},
      {"setpos", {t("Z"), n(-NaN)}, 1, [](Whole& w) { return position(w, game::PLAYER_REF, 2); }, {}},
      {"setangle", {t("X"), n(INF)}, 1, [](Whole& w) { return rotation(w, game::PLAYER_REF, 0); }, {}},
      {"setangle", {t("Y"), n(-1e41)}, 1, [](Whole& w) { return rotation(w, game::PLAYER_REF, 1); }, {}},
      {"setglobalvalue", {t("GameHour"), n(NaN)}, 1, [](Whole& w) { return global(w, sample::GAME_HOUR); }, {}},
      {"setglobalvalue", {t("GameHour"), n(7)}, 1, [](Whole& w) { return global(w, sample::GAME_HOUR); }, 7},
      {"setglobalvalue", {r(sample::CHANCE_GLOBAL), n(1e39)}, 1,
       [](Whole& w) { return global(w, sample::CHANCE_GLOBAL); }, {}},
      {"setglobalvariable", {r(sample::CHANCE_GLOBAL), n(-1e39)}, 1,
       [](Whole& w) { return global(w, sample::CHANCE_GLOBAL); }, {}},
      {"placeatcell", {r(sample::PISTOL), n(1), r(sample::CELL), n(1e39), n(1), n(1)}, 1, next_dynamic, {}},
      {"placeatcell", {r(sample::PISTOL), n(1), r(sample::CELL), n(1), n(1), n(1)}, 1, next_dynamic,
       sim::DYNAMIC_FIRST + 1.0},
      {"movetocell", {r(sample::CELL), n(NaN), n(1), n(1)}, 1, [](Whole& w) { return position(w, rock, 1); }, {},
       rock, true},
      {"movetocell", {r(sample::CELL), n(1), n(2), n(1)}, 1, [](Whole& w) { return position(w, rock, 1); }, 2, rock,
       true},
      {"setdisposition", {r(game::PLAYER_REF), n(NaN)}, 1,
       [](Whole& w) { return w.number("getdisposition", {r(game::PLAYER_REF)}, sample::RAIDER_REF); }, {}, raider},
      {"moddisposition", {r(game::PLAYER_REF), n(NaN)}, 1,
       [](Whole& w) { return w.number("getdisposition", {r(game::PLAYER_REF)}, sample::RAIDER_REF); }, {}, raider},
      {"modpcmiscstat", {n(0), n(NaN)}, 1, [](Whole& w) { return w.number("getpcmiscstat", {n(0)}); }, {}},
      {"modpcmiscstat", {n(0), n(1.7e308)}, 2, [](Whole& w) { return w.number("getpcmiscstat", {n(0)}); }, 1.7e308},
      {"setreputation", {r(REPUTATION), n(0), n(INF)}, 1,
       [](Whole& w) { return w.number("getreputation", {r(REPUTATION), n(0)}); }, {}},
      {"addreputationexact", {r(REPUTATION), n(1), n(1.7e308)}, 2,
       [](Whole& w) { return w.number("getreputation", {r(REPUTATION), n(1)}); }, 1.7e308},
      {"additemalt", {r(sample::STIMPAK), n(1), n(INF)}, 1,
       [](Whole& w) { return w.number("getitemcount", {r(sample::STIMPAK)}); }, {}},
      {"nx_setevfl", {t("Health"), n(-INF)}, 1, [](Whole& w) { return w.number("nx_getevfl", {t("Health")}); }, {}},
      {"rewardxp", {n(-1.7e308)}, 2, [](Whole& w) { return w.game.player.xp; }, -1.7e308},
      {"rewardxp", {n(1e306)}, 1, [](Whole& w) { return w.game.player.xp; }, 1e306},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const StoreCase& c = cases[i];
    SCOPED_TRACE(fmt::format("row {}: {} x{}", i, c.setter, c.times));
    Whole w;
    const double before = c.probe(w);
    for (int k = 0; k < c.times; ++k) w.call(c.setter, c.args, c.receiver, c.named);
    EXPECT_EQ(c.probe(w), c.kept.value_or(before));
    EXPECT_EQ(w.fault(), std::nullopt);
  }
}

// The element at `index` of a list a call answers; NaN for anything else.
double element(Whole& w, std::string_view name, std::vector<ScriptValue> args, std::size_t index,
               FormId receiver = game::PLAYER_REF) {
  const script::CommandResult r = w.call(name, std::move(args), receiver);
  const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
  const auto* a = v != nullptr ? v->as_array() : nullptr;
  const script::ArrayEntry* entry = a != nullptr ? script::array_get(w.game.arrays, a->id) : nullptr;
  if (entry == nullptr || index >= entry->entries.size()) return NaN;
  const auto* n = entry->entries[index].second.as_num();
  return n != nullptr ? n->value : NaN;
}

// What a getter answers after a setter stored an edge value: the number
// the game holds, never one the stored parts could not give (an infinity
// from a finite angle, NaN from an endless day count), and an award past
// the thousandths' range given whole.
TEST(WholeAfterCalls, ReadersAnswerTheNumberTheGameHolds) {
  struct ReadCase {
    const char* what;
    std::function<void(Whole&)> set;
    std::function<double(Whole&)> read;
    double answer;
    bool planted = false;  // a value no setter stores, planted in the world: not saved
  };
  const auto days_passed = [](float days) {
    return [days](Whole& w) { w.game.sim.globals.insert_or_assign(sample::DAYS_PASSED, days); };
  };
  const std::vector<ReadCase> cases{
      {"RewardXP 1e306", [](Whole& w) { w.call("rewardxp", {n(1e306)}); }, [](Whole& w) { return w.game.player.xp; },
       1e306},
      {"RewardXP 1e305", [](Whole& w) { w.call("rewardxp", {n(1e305)}); }, [](Whole& w) { return w.game.player.xp; },
       1e305},
      {"GetAngleEx after SetAngle X 1e39", [](Whole& w) { w.call("setangle", {t("X"), n(1e39)}); },
       [](Whole& w) { return std::round(element(w, "getangleex", {}, 1) / 1e33); }, 1e6},
      {"GetDayOfWeek after SetGlobalValue GameDaysPassed inf",
       [](Whole& w) {
         days_passed_set(w, 10);
         w.call("setglobalvalue", {t("GameDaysPassed"), n(INF)});
       },
       [](Whole& w) { return w.number("getdayofweek", {}); }, 3},
      {"GetDayOfWeek of an endless day count", days_passed(std::numeric_limits<float>::infinity()),
       [](Whole& w) { return w.number("getdayofweek", {}); }, 0, true},
      {"GetDayOfWeek of a NaN day count", days_passed(std::numeric_limits<float>::quiet_NaN()),
       [](Whole& w) { return w.number("getdayofweek", {}); }, 0, true},
      // Saturated to 32 bits first, then the seed's bit pattern.
      {"GetSeed after SetSeed -inf", [](Whole& w) { w.call("setseed", {n(-INF)}); },
       [](Whole& w) { return w.number("getseed", {}); }, 2147483648.0},
      {"GetLevel after SetLevel -1e39", [](Whole& w) { w.call("setlevel", {n(-1e39)}, sample::RAIDER_REF); },
       [](Whole& w) { return w.number("getlevel", {}, sample::RAIDER_REF); }, -2147483648.0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Whole w;
    c.set(w);
    EXPECT_EQ(c.read(w), c.answer);
    if (!c.planted) {
      EXPECT_EQ(w.fault(), std::nullopt);
    }
  }
}

// An attribute's base is what the world's 32-bit float gives back after the
// permanent modifier is taken off: a change is kept only while that float
// still gives the base back, so Luck 5 stays 5 after changes by +x then -x.
TEST(WholeAfterCalls, AnAttributeChangeKeepsTheBaseItReadsBack) {
  constexpr std::uint16_t LUCK = 11;
  struct Case {
    std::vector<double> changes;
    double gained;  // what the value has gained after them
  };
  const std::vector<Case> cases{
      {{1e8, -1e8}, 0},          // 100000005 is held as 100000008
      {{1e10, -1e10}, 0},        // 1e10 + 5 is held as 1e10
      {{1e30}, 0},               // the base would read 1.5e22
      {{1e39}, 0},               // no float holds it
      {{1e3, -1e3}, 0},
      {{3.3}, 3.3},              // an ordinary change is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.changes));
    Whole w;
    // The world keeps the raider's Luck as a named value, 5.
    const sim::SimResult<sim::RefState*> raider = sim::ref_mut(w.game.sim, sample::RAIDER_REF);
    ASSERT_TRUE(raider);
    (*raider)->rare.edit().actor_values.insert_or_assign("luck", 5.0f);
    const Result<double> base = game::base_actor_value(w.game, sample::RAIDER_REF, LUCK);
    ASSERT_TRUE(base);
    // The code as a compiled call carries it: a text names no actor value.
    for (const double change : c.changes) w.call("modactorvalue", {n(LUCK), n(change)}, sample::RAIDER_REF);
    const Result<double> after = game::base_actor_value(w.game, sample::RAIDER_REF, LUCK);
    ASSERT_TRUE(after);
    EXPECT_NEAR(*after, *base, 1e-5);
    const Result<double> value = game::actor_value(w.game, sample::RAIDER_REF, LUCK);
    ASSERT_TRUE(value);
    EXPECT_NEAR(*value - *base, c.gained, 1e-5);
    EXPECT_EQ(w.fault(), std::nullopt);
  }
}

// What a change leaves: a number (`to`) or a change from before (`by`).
struct Want {
  double x;
  bool absolute;
  double from(double before) const { return absolute ? x : before + x; }
};
Want to(double x) { return {x, true}; }
Want by(double x) { return {x, false}; }

// The game a save of `w` loads to, as the importer loads a converted one.
Result<game::Game> reloaded(const CookedGame& cooked, const game::Game& g) {
  const game::GameSnapshot saved = ZIZ_TRY(save_game(g));
  sim::World world = ZIZ_TRY(build_world(cooked.sim, cooked.world, saved.sim));
  return game::load_game(cooked.data, std::move(world), game::GameConfig::verification(), saved);
}
Result<game::Game> reloaded(Whole& w) { return reloaded(*w.cooked, w.game); }

// Ordinary changes of an attribute, a skill and Health through the built-ins
// that set, change, force, damage and restore them are kept whole: the value
// and its base read what the change asks (an attribute's within its 32-bit
// float), the game saves and loads to the same text, and the loaded game
// reads the same numbers.
TEST(WholeAfterCalls, AnOrdinaryActorValueChangeIsKept) {
  constexpr std::uint16_t LUCK = game::av::LUCK, STRENGTH = game::av::STRENGTH, HEALTH = game::av::HEALTH;
  constexpr std::uint16_t GUNS = 41;
  struct Case {
    std::uint16_t code;
    std::vector<std::pair<const char*, double>> calls;
    Want value;
    Want base;
  };
  const Case cases[] = {
      {LUCK, {{"modactorvalue", 3.3}}, by(3.3), by(0)},
      {LUCK, {{"modactorvalue", -3.3}}, by(-3.3), by(0)},
      {LUCK, {{"modactorvalue", 0.5}, {"modactorvalue", -0.5}}, by(0), by(0)},
      {STRENGTH, {{"modactorvalue", -2}}, by(-2), by(0)},
      {STRENGTH, {{"modactorvalue", 3.3}, {"modactorvalue", -3.3}}, by(0), by(0)},
      {GUNS, {{"modactorvalue", 3.3}}, by(3.3), by(0)},
      {HEALTH, {{"modactorvalue", -0.5}}, by(-0.5), by(0)},
      {LUCK, {{"setactorvalue", 3.3}}, to(3.3), to(3.3)},
      {LUCK, {{"modactorvalue", 3.3}, {"setactorvalue", 2}}, to(5.3), to(2)},
      {STRENGTH, {{"setactorvalue", 7.5}}, to(7.5), to(7.5)},
      {GUNS, {{"setactorvalue", 33.3}}, to(33.3), to(33.3)},
      {HEALTH, {{"setactorvalue", 99.5}}, to(99.5), to(99.5)},
      {LUCK, {{"forceactorvalue", 8.3}}, to(8.3), by(0)},
      {HEALTH, {{"forceactorvalue", 50.5}}, to(50.5), by(0)},
      {HEALTH, {{"damageactorvalue", 0.5}}, by(-0.5), by(0)},
      {HEALTH, {{"damageactorvalue", 2}, {"restoreactorvalue", 2}}, by(0), by(0)},
      {LUCK, {{"damageactorvalue", 2}, {"restoreactorvalue", 0.5}}, by(-1.5), by(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("code {}, first {} {}", c.code, c.calls.front().first, c.calls.front().second));
    Whole w;
    const FormId raider = sample::RAIDER_REF;
    // The world keeps the raider's attributes as named values, its entry the
    // bases of the others.
    sim::RefState& live = **sim::ref_mut(w.game.sim, raider);
    live.rare.edit().actor_values.insert_or_assign("luck", 5.0f);
    live.rare.edit().actor_values.insert_or_assign("strength", 6.0f);
    game::ActorEntry& entry = game::actor_entry_mut(w.game, raider);
    entry.actor_values.insert_or_assign(GUNS, 25);
    entry.actor_values.insert_or_assign(HEALTH, 100);
    const Result<double> v0 = game::actor_value(w.game, raider, c.code);
    ASSERT_TRUE(v0) << v0.error().message;
    const double value0 = *v0;
    const double base0 = game::base_actor_value(w.game, raider, c.code).value();
    for (const auto& [fn, amount] : c.calls) w.call(fn, {n(c.code), n(amount)}, raider);
    const double value = game::actor_value(w.game, raider, c.code).value();
    const double base = game::base_actor_value(w.game, raider, c.code).value();
    EXPECT_NEAR(value, c.value.from(value0), 1e-5);
    EXPECT_NEAR(base, c.base.from(base0), 1e-5);
    EXPECT_EQ(w.fault(), std::nullopt);
    Result<game::Game> loaded = reloaded(w);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(game::actor_value(*loaded, raider, c.code).value(), value);
    EXPECT_EQ(game::base_actor_value(*loaded, raider, c.code).value(), base);
  }
}

// MoveToMarkerWithFade leaves the move to the end of its fade; a game saved
// before then makes the move when it loads, and only then: the loaded game
// holds no move under way, so a rock moved on after the load stays where it
// was put over the next save and load.
TEST(WholeAfterCalls, AFadeMoveUnderWayIsMadeOnceAtTheLoad) {
  constexpr FormId rock = sample::ROCK_REF, marker = sample::CHEST_REF;
  Whole w;
  const std::array<float, 3> at = w.cooked->world.placed_ref(marker)->pos;
  const std::array<float, 3> from = sim::ref_mut(w.game.sim, rock).value()->pos;
  ASSERT_EQ(w.call("movetomarkerwithfade", {r(marker), n(1), n(0), n(-2.5)}, rock, true),
            script::CommandResult{ScriptValue::num(0)});
  ASSERT_TRUE(w.game.fade_moves.contains(rock));
  EXPECT_EQ(position(w, rock, 0), from[0]);  // not yet: the fade runs first

  Result<game::Game> loaded = reloaded(w);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_TRUE(loaded->fade_moves.empty());
  sim::RefState& moved = *sim::ref_mut(loaded->sim, rock).value();
  EXPECT_EQ(moved.pos[0], at[0] + 1.0f);
  EXPECT_EQ(moved.pos[2], at[2] - 2.5f);
  EXPECT_EQ(game_whole_fault(*w.cooked, *loaded), std::nullopt);

  moved.pos[0] = from[0];
  const Result<game::Game> again = reloaded(*w.cooked, *loaded);
  ASSERT_TRUE(again) << again.error().message;
  const sim::RefState* stays = again->sim.live_ref(rock);
  ASSERT_NE(stays, nullptr);
  EXPECT_EQ(stays->pos[0], from[0]);
  EXPECT_EQ(stays->pos[2], at[2] - 2.5f);
}

// A text of bytes that are not UTF-8 (as a script's byte operations can
// make) is kept read as windows-1252, so the game-state file reads back; a
// text that is UTF-8 is kept as it stands.
TEST(WholeAfterCalls, TextsThatAreNotUtf8AreKeptAsTheGameReadsThem) {
  const std::string bad = "\xFF\xC9\x81 \xC3(";
  const std::string read = "\xC3\xBF\xC3\x89\xEF\xBF\xBD \xC3\x83(";  // "ÿÉ\uFFFD Ã("
  {
    Whole w;
    w.call("createforminstance", {ScriptValue::ref(sample::PISTOL), ScriptValue::str(bad)});
    w.call("createforminstance", {ScriptValue::ref(sample::ROCK), ScriptValue::str("\xC3\x89t\xC3\xA9")});
    std::vector<std::string> keys;
    for (const auto& [id, instance] : w.game.form_instances) keys.push_back(instance.key);
    EXPECT_EQ(keys, (std::vector<std::string>{read, "\xC3\x89t\xC3\xA9"}));
    EXPECT_EQ(w.fault(), std::nullopt);
  }
  {
    Whole w;
    w.call("initextramiscstat", {ScriptValue::str("Caps " + bad)});
    w.call("modextramiscstat", {ScriptValue::str("CAPS " + bad), ScriptValue::num(3)});
    ASSERT_EQ(w.game.extra_misc_stats.size(), 1u);
    EXPECT_EQ(w.game.extra_misc_stats.begin()->first, "caps " + read);
    EXPECT_EQ(w.game.extra_misc_stats.begin()->second, 3);
    EXPECT_EQ(w.fault(), std::nullopt);
  }
}

// The console makes the player an enemy of a faction no script of the game
// data names: the load ends that enmity by design (no script could), so the
// game is whole as the load leaves it, and the check holds the load's end.
TEST(WholeAfterCalls, AnEnmityNoScriptCanEndIsEndedAsTheLoadEndsIt) {
  Whole w;
  const std::string faction = fmt::format("{:08X}", game_sample::FACTION);
  ASSERT_TRUE(game::run_vanilla_command_by_name(w.game, std::nullopt, "setpcenemyoffaction", {faction, "1"}, "test"));
  ASSERT_TRUE(w.game.player.enemy_of_script.contains(game_sample::FACTION));
  EXPECT_EQ(w.fault(), std::nullopt);
  EXPECT_FALSE(w.game.player.enemy_of.contains(game_sample::FACTION));
  EXPECT_FALSE(w.game.player.enemy_of_script.contains(game_sample::FACTION));
}

}  // namespace
}  // namespace ziz::testing
