/*
 * Runs the projectile reference commands and the sound commands by name through the dispatcher,
 * against a sample game with two added sounds. Most tests plant state directly, such as a
 * projectile entry, sound instances or the tick, and then compare the command's answer. Ticks
 * matter because a sound counts as playing only some ticks after its start, and a stop shows only
 * from the tick after it. The cost test goes through the real play path instead, and also checks
 * how stopped and surplus instances are dropped.
 */
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/nvse_jip14/jip14_state.hpp"
#include "ziz/game/extender/projectile_sound/projectile_sound.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/cpu_time.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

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
// NotMine is how a module declines a name. An answer of 0 still means that the module took it.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// SHOT becomes a projectile only once a test enters it in the jip14 projectile table.
constexpr FormId SHOT = 0xFF000100, SOUND = 0x7E00, OTHER_SOUND = 0x7E01;

testing::ActorParts parts() {
  testing::ActorParts p;
  p.set_type(SOUND, "SOUN");
  p.set_type(OTHER_SOUND, "SOUN");
  return p;
}

// The reference `game` binds to a member of `g`, so `g` must stay declared before it. Each test
// gets a fresh fixture, so ticks, instances and flags do not carry over.
struct ProjectilesAndSounds : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;

  // Goes through the dispatcher, so the lookup of the name is tested along with the command.
  // Without `on` the call has no receiver, and the id passed is 0.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // Appends an instance without going through play_sound_event, which lets a test choose its start
  // tick, its playing state and its end time.
  void play(FormId sound, std::optional<FormId> source, std::uint64_t at, bool playing = true,
            std::optional<double> end_time = std::nullopt) {
    SoundInstance p;
    p.sound = sound;
    p.emitter = source;
    p.stamp = at;
    p.playing = playing;
    p.end_time = end_time;
    game.sound_instances.push_back(p);
  }
  // Unpacks an array answer into its values in entry order and drops the keys. An answer that is
  // no array gives an empty list too, so an expected empty list would prove nothing about the kind
  // of answer.
  std::vector<ScriptValue> values(const CommandResult& c) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&c.v);
    if (v == nullptr || v->as_array() == nullptr) return out;
    if (const script::ArrayEntry* a = script::array_get(game.arrays, v->as_array()->id))
      for (const auto& e : a->entries) out.push_back(e.second);
    return out;
  }
};

// Each listed name must be taken by its own module and declined by the other one, even when the
// call brings no arguments. This catches a name listed without a handler as well as a name that
// both modules take.
TEST_F(ProjectilesAndSounds, TheModulesTakeTheirOwnNames) {
  EXPECT_EQ(PROJECTILE_REF_NAMES.size(), 11u);
  EXPECT_EQ(SOUND_COMMAND_NAMES.size(), 7u);
  for (std::string_view name : PROJECTILE_REF_NAMES) {
    EXPECT_FALSE(not_mine(projectile_ref_commands(game, DispatchCall{{}, name}))) << name;
    EXPECT_TRUE(not_mine(sound_commands(game, DispatchCall{{}, name}))) << name;
  }
  for (std::string_view name : SOUND_COMMAND_NAMES) {
    EXPECT_FALSE(not_mine(sound_commands(game, DispatchCall{{}, name}))) << name;
    EXPECT_TRUE(not_mine(projectile_ref_commands(game, DispatchCall{{}, name}))) << name;
  }
  EXPECT_EQ(call("stopsoundalt", {s("x")}), num(0));
  EXPECT_EQ(call("issoundplayingfrompath", {s("fx\\a.wav")}), num(0));
  EXPECT_EQ(command_entry_of("stopsoundalt"), 72);
  EXPECT_EQ(call("getprojectilerefweapon", {}, SHOT), ref(0));
  EXPECT_EQ(command_entry_of("getprojectilerefweapon"), 71);
}

TEST_F(ProjectilesAndSounds, ProjectileReferences) {
  // No projectile: neutral answers, nothing kept.
  EXPECT_EQ(call("getprojectilerefdamage", {}, sample::ROCK_REF), num(0));
  EXPECT_EQ(call("setprojectilerefdamage", {n(5)}, sample::ROCK_REF), num(0));
  EXPECT_EQ(call("getprojectilerefimpactmaterial", {}, sample::ROCK_REF), num(0));
  EXPECT_EQ(jip_state(game).projectile_refs.size(), 0u);

  // Only the weapon is filled in, so the rows below show the defaults of the rest.
  jip14_state(game).projectiles[SHOT] = {sample::PISTOL};
  // The material is -1 for a projectile that has hit nothing, while a reference that is no
  // projectile answered 0 above. The speed factor starts at 1, not 0.
  const std::pair<const char*, CommandResult> fresh[] = {
      {"getprojectilerefweapon", ref(sample::PISTOL)}, {"getprojectilerefimpactref", ref(0)},
      {"getprojectilerefimpactmaterial", num(-1)},       {"getprojectilerefspeedmult", num(1)},
      {"getprojectilerefsource", ref(0)},                {"getprojectilereflifetime", num(0)},
  };
  for (const auto& [name, answer] : fresh) EXPECT_EQ(call(name, {}, SHOT), answer) << name;

  // The rows run in order on one projectile. A text and a missing argument leave the earlier 12.5
  // in place. 0.1 comes back as 0.10000000149011612, the nearest 32-bit float, because damage is
  // kept in single precision.
  const std::pair<std::vector<ScriptValue>, double> damages[] = {{{n(12.5)}, 12.5}, {{s("3")}, 12.5}, {{}, 12.5},
                                                                 {{n(0.1)}, 0.10000000149011612}};
  for (const auto& [args, answer] : damages) {
    EXPECT_EQ(call("setprojectilerefdamage", args, SHOT), num(0));
    EXPECT_EQ(call("getprojectilerefdamage", {}, SHOT), num(answer));
  }
  EXPECT_EQ(call("setprojectilerefspeedmult", {n(2)}, SHOT), num(0));
  EXPECT_EQ(call("getprojectilerefspeedmult", {}, SHOT), num(2));
  // Only the first call changes the source. The null reference and the plain number are both
  // answered with 0 and ignored, so the raider remains.
  EXPECT_EQ(call("setprojectilerefsource", {r(sample::RAIDER_REF)}, SHOT), num(0));
  EXPECT_EQ(call("setprojectilerefsource", {r(0)}, SHOT), num(0));
  EXPECT_EQ(call("setprojectilerefsource", {n(5)}, SHOT), num(0));
  EXPECT_EQ(call("getprojectilerefsource", {}, SHOT), ref(sample::RAIDER_REF));

  // Writes a hit straight into the projectile's state. The thing hit is answered whatever the
  // impact state, but material 7 stays hidden behind -1 until the state is 1.
  ProjectileRefState& hit = jip_state(game).projectile_refs[SHOT];
  hit.impact_ref = sample::ROCK_REF;
  hit.impact_material = 7;
  hit.impact_state = 0;  // hit, material unknown
  EXPECT_EQ(call("getprojectilerefimpactref", {}, SHOT), ref(sample::ROCK_REF));
  EXPECT_EQ(call("getprojectilerefimpactmaterial", {}, SHOT), num(-1));
  jip_state(game).projectile_refs[SHOT].impact_state = 1;
  EXPECT_EQ(call("getprojectilerefimpactmaterial", {}, SHOT), num(7));
}

TEST_F(ProjectilesAndSounds, PlayersOfASound) {
  // At tick 10 an instance counts if it started at tick 8 or earlier: stamp 8 is in, stamp 9 is
  // not.
  game.tick = 10;
  play(SOUND, sample::RAIDER_REF, 5);
  play(SOUND, sample::RAIDER_REF, 6);  // the same source twice in a row: listed once
  play(SOUND, sample::ROCK_REF, 8);
  play(SOUND, sample::CHEST_REF, 9);  // started the step before: not yet
  play(OTHER_SOUND, sample::DOOR_REF, 1);
  play(SOUND, sample::RAIDER_REF, 2, false);
  // The end time equals the present time, and that already counts as ended.
  play(SOUND, sample::SAFE_REF, 2, true, game.time);  // over
  EXPECT_EQ(values(call("getsoundplayers", {r(SOUND)})),
            (std::vector<ScriptValue>{r(sample::RAIDER_REF), r(sample::ROCK_REF)}));
  EXPECT_EQ(call("issoundplaying", {r(SOUND), r(sample::ROCK_REF)}), num(1));
  EXPECT_EQ(call("issoundplaying", {r(SOUND), r(sample::CHEST_REF)}), num(0));
  EXPECT_EQ(call("issoundplaying", {r(SOUND)}), num(1));
  // With no players the answer is the number 0, not an empty array.
  EXPECT_EQ(call("getsoundplayers", {r(0x7E05)}), num(0));
  EXPECT_EQ(call("issoundplaying", {n(SOUND)}), num(0));  // a number is no sound reference

  // A stop shows in the queries from the next tick on: at tick 10 the sound still plays, at tick
  // 11 it does not. Repeating the stop within the tick adds no second request.
  EXPECT_EQ(call("stopsound", {r(SOUND)}), num(0));
  EXPECT_EQ(call("issoundplaying", {r(SOUND)}), num(1));  // stopped this very step
  EXPECT_EQ(call("stopsound", {r(SOUND)}), num(0));
  EXPECT_EQ(game.sound_stop_requests.size(), 1u);
  game.tick = 11;
  EXPECT_EQ(call("issoundplaying", {r(SOUND)}), num(0));
  EXPECT_EQ(call("issoundplaying", {r(OTHER_SOUND)}), num(1));
}

// A sound played thousands of times and never stopped, queried as often:
// each query finds its answer among the instances of its sound (and
// emitter) started long enough ago, without a walk of every sound ever
// played, so four times the plays and queries cost about four times as
// much. Instances stopped before the current tick are gone, and the
// instances kept stay within their bound.
TEST_F(ProjectilesAndSounds, QueriesCostNoWalkOfEverySoundPlayed) {
  // Uses the real play path, which numbers the instances and keeps them within their limit.
  const auto played = [&](FormId sound, FormId emitter, int times) {
    for (int i = 0; i < times; ++i) {
      SoundRequest request;
      request.sound = sound;
      request.emitter = emitter;
      play_sound_event(game, request);
    }
  };
  // Returns the processor time for `plays` plays and four queries per play. The sounds start at
  // tick 100 and are queried at 102, when they are old enough to count. Clearing the lists first
  // keeps one run's leftovers out of the next.
  const auto seconds = [&](int plays) {
    game.sound_instances.clear();
    game.event_log.clear();
    game.tick = 100;
    const auto started = ziz::testing::process_cpu_time();
    played(SOUND, sample::RAIDER_REF, plays);
    game.tick = 102;
    // The queries ask for any player, the right emitter, an emitter that never played the sound,
    // and a sound never played. The last two find nothing, so a plain scan could not stop early on
    // them.
    int answers = 0;
    for (int i = 0; i < plays; ++i) {
      answers += call("issoundplaying", {r(SOUND)}) == num(1);
      answers += call("issoundplaying", {r(SOUND), r(sample::RAIDER_REF)}) == num(1);
      answers += call("issoundplaying", {r(SOUND), r(sample::ROCK_REF)}) == num(0);
      answers += call("issoundplaying", {r(OTHER_SOUND)}) == num(0);
    }
    const double spent = std::chrono::duration<double>(ziz::testing::process_cpu_time() - started).count();
    EXPECT_EQ(answers, 4 * plays);
    return spent;
  };
  const double small = seconds(5000);
  const double large = seconds(20000);
  RecordProperty("small_ms", static_cast<int>(small * 1000));
  RecordProperty("large_ms", static_cast<int>(large * 1000));
  // Four times the plays should cost about four times as much, while a cost growing with their
  // square would be sixteen times. The factor 8 lies between the two, and the extra 0.1 seconds
  // absorbs noise when the small run is very short.
  EXPECT_LT(large, 8 * small + 0.1) << small;

  // Stopped this tick they still count; from the next tick on they are gone.
  game.sound_instances.clear();
  // These start at tick 102, left over from the last run. The stop at 104 keeps all 1010
  // instances, and after the query at 105 only the 10 of the other sound remain.
  played(OTHER_SOUND, sample::ROCK_REF, 1000);
  played(SOUND, sample::RAIDER_REF, 10);
  game.tick = 104;
  EXPECT_EQ(call("stopsound", {r(OTHER_SOUND)}), num(0));
  EXPECT_EQ(call("issoundplaying", {r(OTHER_SOUND)}), num(1));
  EXPECT_EQ(game.sound_instances.size(), 1010u);
  game.tick = 105;
  EXPECT_EQ(call("issoundplaying", {r(OTHER_SOUND)}), num(0));
  EXPECT_EQ(game.sound_instances.size(), 10u);
  EXPECT_EQ(values(call("getsoundplayers", {r(SOUND)})), std::vector<ScriptValue>{r(sample::RAIDER_REF)});

  // Never stopped, more than the bound: the oldest go.
  game.sound_instances.clear();
  // The last instance must still carry the newest number, which shows that the surplus was dropped
  // from the front. The plays happen at tick 105, so they count at 107.
  played(SOUND, sample::RAIDER_REF, static_cast<int>(SOUND_INSTANCE_LIMIT) + 1000);
  EXPECT_EQ(game.sound_instances.size(), SOUND_INSTANCE_LIMIT);
  EXPECT_EQ(game.sound_instances.back().instance, game.sound_instance_counter);
  game.tick = 107;
  EXPECT_EQ(call("issoundplaying", {r(SOUND), r(sample::RAIDER_REF)}), num(1));
}

TEST_F(ProjectilesAndSounds, SoundFlags) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The rows run in order on bit 3 of one sound. A missing value clears the bit, as 0 does, but
  // -0.0 and NaN set it, so the rule is not a plain comparison with zero.
  const std::pair<std::vector<ScriptValue>, bool> sets[] = {
      {{r(SOUND), n(3), n(1)}, true},  {{r(SOUND), n(3)}, false},       {{r(SOUND), n(3), n(-0.0)}, true},
      {{r(SOUND), n(3), n(0)}, false}, {{r(SOUND), n(3), s("")}, false}, {{r(SOUND), n(3), s("y")}, true},
      {{r(SOUND), n(3), n(nan)}, true},
  };
  for (const auto& [args, on] : sets) {
    EXPECT_EQ(call("setsoundflag", args), num(0));
    EXPECT_EQ(call("getsoundflag", {r(SOUND), n(3)}), num(on ? 1 : 0));
  }
  // None of these numbers names a bit, so setting does nothing and reading answers 0. Comparing
  // the whole word shows that no other bit moved, as bit 2 would if 2.5 were truncated.
  const std::uint32_t before = sound_flags(game, SOUND).value_or(0);
  for (double bit : {32.0, 2.5, -1.0, nan}) {
    EXPECT_EQ(call("setsoundflag", {r(SOUND), n(bit), n(1)}), num(0));
    EXPECT_EQ(call("getsoundflag", {r(SOUND), n(bit)}), num(0));
  }
  EXPECT_EQ(sound_flags(game, SOUND), before);
  // Bit 31 is the highest one taken. It has to be set before the last query, which would otherwise
  // answer 0 even if 1000 were cut down to 31.
  EXPECT_EQ(call("setsoundflag", {r(SOUND), n(31), n(1)}), num(0));
  EXPECT_EQ(call("getsoundflag", {r(SOUND), n(31)}), num(1));
  EXPECT_EQ(call("getsoundflag", {r(SOUND), n(1000)}), num(0));  // not bit 255, nor bit 31
}

}  // namespace
}  // namespace ziz::game
