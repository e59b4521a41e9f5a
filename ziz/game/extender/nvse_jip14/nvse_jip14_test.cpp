/*
 * Runs the commands of table entry 47 against a small world and checks both the answer and what
 * the call leaves in the game. A test calls the table's entry directly through the fixture's run,
 * or goes through call_function_by_name where the route by name, the caller's key or an explicit
 * receiver matters. Many commands answer 0 whether or not they did anything, so the evidence is in
 * jip14_state, pending_actions, recent_sounds and the like. State that no command here creates,
 * such as live projectiles, VATS targets or running sequences, is planted by hand before the call.
 */
#include "ziz/game/extender/nvse_jip14/jip14_state.hpp"
#include "ziz/game/extender/nvse_jip14/nvse_jip14.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/copying_save.hpp"
#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/anim/anim_clocks.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
// NotMine is the table's way to say that a name is not one of its own, as opposed to a command
// that ran and failed or answered 0.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// These ids name the extra records and references that parts() adds, apart from PROJECTILE and the
// two list ids, which a test has to fill in itself before they mean anything.
constexpr FormId MARKER = 0x4801, SWITCH = 0x4802, SPELL = 0x4803, EFFECT = 0x4804, PROJECTILE = 0x4805,
                 SWITCH_REF = 0x4810, MARKER_REF = 0x4811;
// An NPC whose race grants an ability, in a loaded cell.
constexpr FormId GHOUL = 0x4820, GHOUL_RACE = 0x4821, RAD_REGEN = 0x4822, GHOUL_REF = 0x4823, ABILITY_LIST = 0x4824,
                 OTHER_LIST = 0x4825;

// Builds the records that the tests need beyond the sample ones. The marker is a STAT, not an
// activator, and carries the editor id CollisionMarker; the primitives test relies on it taking
// kind 3 where SWITCH does not. GHOUL gets its ability only through its race, so a test that finds
// RAD_REGEN on GHOUL_REF proves that the race was consulted.
testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(SWITCH, "ACTI");
  p.set_type(SPELL, "SPEL");
  p.set_type(EFFECT, "MGEF");
  p.data.editor_ids[MARKER] = "CollisionMarker";
  p.set_type(MARKER, "STAT");
  p.place(SWITCH_REF, SWITCH, "REFR", CELL);
  p.place(MARKER_REF, MARKER, "REFR", CELL);
  snap::ActorBaseData ghoul;
  ghoul.signature = snap::NPC_SIGNATURE;
  ghoul.race = GHOUL_RACE;
  p.data.actor_bases.emplace(GHOUL, ghoul);
  // The field's value is JSON text, so the form id is wrapped in its own quotes: RAD_REGEN becomes
  // "0x00004822" with the quotes included.
  p.add_record(GHOUL_RACE, "RACE", {{"SPLO", fmt::format("\"0x{:08X}\"", RAD_REGEN)}});
  p.set_type(RAD_REGEN, "SPEL");
  p.data.equip_types.insert_or_assign(RAD_REGEN, 4);  // an ability
  // The ability needs at least one effect to put on an actor; without this list there would be
  // nothing active for IsSpellTargetList to find.
  p.data.effect_lists.insert_or_assign(RAD_REGEN, std::vector{snap::EffectItem{.effect = EFFECT, .magnitude = 1}});
  // GHOUL_REF stands in INTERIOR, which is why the tests that ask about its effects put that cell
  // in loaded_cells first.
  p.place(GHOUL_REF, GHOUL, "ACHR", INTERIOR);
  return p;
}

// Each test gets a fresh world, so nothing recorded by one is seen by another. The reference game
// is bound to a member of g, so g has to stay declared before it.
struct Jip14 : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  // Calls the table with the receiver marked as implicit and its plain id left at 0, even when one
  // is given in on. Commands that look at the explicit flag therefore need a call of their own, as
  // in the keyword test. RAIDER_REF is the receiver unless a test says otherwise; std::nullopt
  // means none.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> on = RAIDER_REF) {
    return nvse_jip14_commands(game, DispatchCall{CommandContext{}, name, false, 0, on, args});
  }
};

// Names have to match as a whole. The strangers include beginnings of real names, such as playidle
// for playidleex and getanimsequencefrequenc, one letter short, so a lookup that accepted a prefix
// would fail here.
TEST_F(Jip14, NamesOfTheTable) {
  EXPECT_EQ(NVSE_JIP14_NAMES.size(), 32u);
  for (std::string_view other : {"playidle", "playidlee", "attachlines", "getanimsequencefrequenc", "addnew"})
    EXPECT_TRUE(not_mine(run(other))) << other;
  // Each listed name is run without arguments on RAIDER_REF. The answer itself does not matter,
  // only that the name reaches a handler and that the handler copes with an empty argument list.
  for (std::string_view name : NVSE_JIP14_NAMES) EXPECT_FALSE(not_mine(run(name))) << name;
  // The route by name has to arrive at the same table. With no arguments the command answers array
  // id 0, not a new empty array.
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "getblocktextureset", false, 0, {}),
            CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(command_entry_of("getblocktextureset"), 47);
}

// Every call in the list answers 0, accepted or refused, so the state compared afterwards is what
// tells the two apart. Refused calls are mixed in with accepted ones to show that they leave no
// entry behind.
TEST_F(Jip14, ActorAndReferenceCommandsRecordInCallOrder) {
  struct Call {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
  };
  // The calls run in this order on one game, and the expected lists depend on it. Dismemberment
  // takes 13.9 as part 13, while 14 and -0.5 record nothing; -0.5 in particular is not rounded to
  // part 0. A weapon argument that is text fires nothing.
  const Call calls[] = {
      {"playidleex", {}, RAIDER_REF},
      {"playidleex", {}, RAIDER_REF},  // listed once
      {"playidleex", {}, std::nullopt},
      {"dismemberlimb", {n(13.9), n(1)}, RAIDER_REF},
      {"dismemberlimb", {n(14)}, RAIDER_REF},
      {"dismemberlimb", {n(-0.5)}, RAIDER_REF},
      {"fireweaponex", {r(PISTOL), s("Bip01 R Hand")}, RAIDER_REF},
      {"fireweaponex", {s("x")}, RAIDER_REF},
      {"setnogunwobble", {}, RAIDER_REF},
      {"setnogunwobble", {}, ROCK_REF},
      {"setnogunwobble", {n(0)}, ROCK_REF},
      {"setvatstargetable", {n(0)}, RAIDER_REF},
      {"setvatstargetable", {}, ROCK_REF},
      {"setrefrmodelpath", {s("MESHES/Clutter/Box.NIF")}, ROCK_REF},
      {"setrefrmodelpath", {s("")}, RAIDER_REF},
      {"swaptextureex", {r(ROCK), s("Box:0"), s("a.dds")}, std::nullopt},  // three arguments
      {"swaptextureex", {r(ROCK), s("Box:0"), s("a.dds"), n(1)}, std::nullopt},
      {"updateplayer3d", {}, std::nullopt},
  };
  for (const Call& c : calls) EXPECT_EQ(run(c.name, c.args, c.on), num(0)) << c.name;
  // Two requests for the same actor leave one entry, and the call without a receiver adds none.
  EXPECT_EQ(game.idle_pick_requests, std::vector<FormId>{RAIDER_REF});
  // The shot is recorded although no model is loaded to hold the named node: its flag is false and
  // its position empty. The two actions stand in the order in which they were called.
  EXPECT_EQ(game.pending_actions,
            (std::vector<PendingAction>{DismemberActor{RAIDER_REF, 13, std::nullopt},
                                        FireWeaponAction{RAIDER_REF, PISTOL, false, {}}}));
  // ROCK_REF is absent at the end because its last call passed 0, while RAIDER_REF was switched on
  // with no argument at all.
  EXPECT_EQ(jip14_state(game).no_gun_wobble_refs, std::set<FormId>{RAIDER_REF});
  // The set holds the references that cannot be targeted, so passing 0 puts one in and the call
  // without an argument leaves ROCK_REF out.
  EXPECT_EQ(jip14_state(game).vats_untargetable_refs, std::set<FormId>{RAIDER_REF});
  // A path loses its leading MESHES folder whatever the case, and its slashes become backslashes,
  // but the rest keeps its capitals: MESHES/Clutter/Box.NIF gives Clutter\Box.NIF. An empty path
  // is still recorded, as an entry without a value, which differs from having no entry.
  EXPECT_EQ(jip14_state(game).model_path_overrides,
            (std::map<FormId, std::optional<std::string>>{{RAIDER_REF, std::nullopt},
                                                          {ROCK_REF, "Clutter\\Box.NIF"}}));
  // Neither of the two SwapTextureEx calls, with three arguments or with four, may leave a swap.
  EXPECT_TRUE(game.texture_swaps.empty());
  EXPECT_TRUE(jip14_state(game).player_3d_update);

  // ROCK_REF is planted first, and entry 0 of the answer has to be that reference.
  jip14_state(game).vats_targets = {ROCK_REF, RAIDER_REF};
  const CommandResult targets = run("getvatstargets", {}, std::nullopt);
  // The command answers only an array id; the entries live in the game's array store and have to
  // be looked up there.
  const script::ArrayEntry* a = script::array_get(game.arrays, std::get<ScriptValue>(targets.v).as_array()->id);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->entries.size(), 2u);
  EXPECT_EQ(a->entries[0].second, r(ROCK_REF));
  jip14_state(game).vats_targets.clear();
  const CommandResult none = run("getvatstargets", {}, std::nullopt);
  // No targets still gives a real, empty array with an id of its own, unlike the id 0 that
  // GetBlockTextureSet answers above.
  EXPECT_NE(std::get<ScriptValue>(none.v).as_array()->id, 0u);
}

// Collision primitives depend on what the reference was placed from: the activator takes kind 2
// but not kind 3, the marker takes kind 3, and the plain rock takes none.
TEST_F(Jip14, Primitives) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double want;
  };
  // The cases share one game and run in order. Without a primitive, reading a bound answers -1 and
  // setting one answers 0. The second HasPrimitive on ROCK_REF proves that the refused additions
  // before it left nothing there. Kind 2.9 is cut to 2.
  const Case cases[] = {
      {"hasprimitive", {}, ROCK_REF, 0},
      {"getprimitivebound", {n(0)}, ROCK_REF, -1},
      {"setprimitivebound", {n(0), n(5)}, ROCK_REF, 0},
      {"addprimitive", {n(1), n(1), n(2), n(3)}, ROCK_REF, 0},  // neither an activator nor the marker
      {"addprimitive", {n(1), n(1), n(2)}, ROCK_REF, 0},
      {"addprimitive", {n(0), n(1), n(2), n(3)}, ROCK_REF, 0},
      {"addprimitive", {n(4), n(1), n(2), n(3)}, ROCK_REF, 0},
      {"hasprimitive", {}, ROCK_REF, 0},
      {"addprimitive", {n(3), n(1), n(2), n(3)}, SWITCH_REF, 0},  // kind 3 only on the marker
      {"addprimitive", {n(2.9), n(1), n(2), n(3)}, SWITCH_REF, 1},
      {"addprimitive", {n(3), n(4), n(5), n(6)}, MARKER_REF, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args, c.on), num(c.want)) << c.name;
  // A primitive holds its three bounds and then its kind, while the command takes the kind first:
  // arguments 2.9, 1, 2, 3 are stored as bounds {1, 2, 3} and kind 2.
  EXPECT_EQ(jip14_state(game).primitives, (std::map<FormId, Primitive>{{SWITCH_REF, {{1, 2, 3}, 2}}, {MARKER_REF, {{4, 5, 6}, 3}}}));
  // AddPrimitive refuses this reference, so the primitive is planted directly. Reading and setting
  // bounds need only the entry and do not ask again what the reference was placed from.
  jip14_state(game).primitives[ROCK_REF] = Primitive{{1, 2, 3}, 1};
  EXPECT_EQ(run("hasprimitive", {}, ROCK_REF), num(1));
  // An axis may be given as a character code or as text of either case: 121 is the letter y, so it
  // reads the second bound, as "Y" does on the next line.
  EXPECT_EQ(run("getprimitivebound", {n(121)}, ROCK_REF), num(2));
  EXPECT_EQ(run("getprimitivebound", {s("Y")}, ROCK_REF), num(2));
  // A reference names no axis. The answer is then 0, not the -1 that stands for a missing
  // primitive.
  EXPECT_EQ(run("getprimitivebound", {r(ROCK)}, ROCK_REF), num(0));
  // The bound is kept in single precision and the answer is the value as stored, so the expected
  // number has to pass through float too; a plain 0.1 would not compare equal.
  EXPECT_EQ(run("setprimitivebound", {s("z"), n(0.1)}, ROCK_REF), num(static_cast<float>(0.1)));
  EXPECT_EQ(jip14_state(game).primitives.at(ROCK_REF), (Primitive{{1, 2, static_cast<float>(0.1)}, 1}));
}

// Cameras are kept under their lower-cased, trimmed name, at most eight at a time. A successful
// attach or detach moves the stamp on by one, and a refused call does not.
TEST_F(Jip14, ExtraCameras) {
  // Fills all eight places. The blanks around the camera and node names are there to be trimmed,
  // as the later lookups of cam0, cam1 and Head show.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(run("attachextracamera", {s(" Cam" + std::to_string(i) + " "), n(1), s(" Head ")}), num(1));
  EXPECT_EQ(run("attachextracamera", {s("cam8"), n(1)}), num(0));  // a ninth
  // CAM0 is the same camera as Cam0, so it is attached again even though all the places are taken,
  // and the count stays at eight.
  EXPECT_EQ(run("attachextracamera", {s("CAM0"), n(1)}, ROCK_REF), num(1));  // re-attached
  EXPECT_EQ(jip14_state(game).extra_cameras.size(), 8u);
  const ExtraCamera& cam = jip14_state(game).extra_cameras.at("cam0");
  // Attaching again replaces the whole entry: the new spelling of the name, the new reference, and
  // no node, since this call gave none although the first one gave Head.
  EXPECT_EQ(cam.name, "CAM0");
  EXPECT_EQ(cam.ref, ROCK_REF);
  EXPECT_EQ(cam.node, std::nullopt);
  // The first eight attachments took stamps 1 to 8 and the refused ninth took none, so this one
  // gets 9.
  EXPECT_EQ(cam.stamp, 9u);
  EXPECT_EQ(jip14_state(game).extra_cameras.at("cam1").node, "Head");
  // A name of blanks alone is empty after trimming and is refused.
  EXPECT_EQ(run("attachextracamera", {s("   "), n(1)}), num(0));
  // A second argument of 0 detaches. It answers 1 when there was a camera to remove, so the same
  // call repeated answers 0.
  EXPECT_EQ(run("attachextracamera", {s("cam7"), n(0)}), num(1));
  EXPECT_EQ(run("attachextracamera", {s("cam7"), n(0)}), num(0));
  // Ten successful changes: eight attachments, one attached again and one detached. The blank name
  // and the second detach do not count.
  EXPECT_EQ(jip14_state(game).extra_camera_stamp, 10u);
  // An infinite field of view is a number above 0, kept at the widest.
  EXPECT_EQ(run("projectextracamera", {s("cam1"), s("*sky"), n(std::numeric_limits<double>::infinity())}), num(1));
  EXPECT_EQ(jip14_state(game).extra_cameras.at("cam1").fov, 170.0f);
  // NaN is not above 0, so it is refused where infinity was accepted.
  EXPECT_EQ(run("projectextracamera", {s("cam1"), s("*sky"), n(std::numeric_limits<double>::quiet_NaN())}), num(0));
}

// A reference placed from a TempCloneForm copy of an activator or of the
// collision marker takes primitives as one placed from the form copied;
// SetProjectileRefWeapon tests the weapon's own record type, so a copy of
// a weapon arms no projectile while the weapon copied does.
TEST_F(Jip14, ClonesTakePrimitivesButArmNoProjectile) {
  // TempCloneForm is needed beside this table's own commands, so the calls go through the route by
  // name. A receiver that is given counts as explicit.
  const auto by_name = [&](std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  };
  // Makes a copy and checks that it has an id different from its source. When that fails it
  // answers 0 instead of following a null pointer, so the remaining checks still run and report.
  const auto clone_of = [&](FormId source) {
    const CommandResult made = by_name("tempcloneform", {r(source)}, std::nullopt);
    const ScriptValue* v = std::get_if<ScriptValue>(&made.v);
    EXPECT_TRUE(v != nullptr && v->as_ref() != nullptr && v->as_ref()->id != source);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : FormId{0};
  };
  const FormId cloned_switch = clone_of(SWITCH), cloned_marker = clone_of(MARKER), cloned_pistol = clone_of(PISTOL);
  const auto placed_from = [&](FormId base) {
    // ASSERT_TRUE returns from this lambda, not from the test. That is enough to keep the next
    // line from using an empty result, but the test itself goes on.
    ASSERT_TRUE(sim::ref_mut(game.sim, ROCK_REF).has_value());
    (*sim::ref_mut(game.sim, ROCK_REF))->base = base;
  };
  // ROCK_REF is turned into a reference to the copy by changing its base alone. The refusal of
  // kind 3 below shows that a copied activator follows the activator's rule, not the marker's.
  placed_from(cloned_switch);
  EXPECT_EQ(by_name("addprimitive", {n(1), n(1), n(2), n(3)}, ROCK_REF), num(1));
  EXPECT_EQ(by_name("addprimitive", {n(3), n(1), n(2), n(3)}, ROCK_REF), num(0));
  placed_from(cloned_marker);
  // ROCK_REF has taken a primitive already, and that does not stop it from taking another.
  EXPECT_EQ(by_name("addprimitive", {n(3), n(1), n(2), n(3)}, ROCK_REF), num(1));

  jip14_state(game).projectiles[PROJECTILE] = LiveProjectile{};
  // The refused copy answers a null reference and leaves the projectile's weapon at 0. The same
  // call with PISTOL then succeeds, so the refusal is due to the form and not to the projectile.
  EXPECT_EQ(by_name("setprojectilerefweapon", {r(cloned_pistol)}, PROJECTILE), CommandResult{r(0)});
  EXPECT_EQ(jip14_state(game).projectiles.at(PROJECTILE).weapon, FormId{0});
  EXPECT_EQ(by_name("setprojectilerefweapon", {r(PISTOL)}, PROJECTILE), CommandResult{r(PISTOL)});
  EXPECT_EQ(jip14_state(game).projectiles.at(PROJECTILE).weapon, PISTOL);
}

TEST_F(Jip14, ProjectilesAndEffects) {
  // The answer is -1 both for an id that is no live projectile and, after the next line, for a
  // live one that has no timer.
  EXPECT_EQ(run("getdetonationtimer", {}, PROJECTILE), num(-1));
  jip14_state(game).projectiles[PROJECTILE] = LiveProjectile{};
  EXPECT_EQ(run("getdetonationtimer", {}, PROJECTILE), num(-1));
  // Setting a timer queues a request and does not write detonation_timers. The negative time is
  // raised to 0, and the call on ROCK_REF, which is no projectile, queues nothing.
  run("setdetonationtimer", {n(-5)}, PROJECTILE);
  run("setdetonationtimer", {n(2)}, ROCK_REF);
  EXPECT_EQ(jip14_state(game).pending_detonation_timers, (std::vector<std::pair<FormId, float>>{{PROJECTILE, 0}}));
  // The getter reads this map and not the queue: it answers 1.5 although a request for 0 is still
  // waiting.
  jip14_state(game).detonation_timers[PROJECTILE] = 1.5f;
  EXPECT_EQ(run("getdetonationtimer", {}, PROJECTILE), num(1.5));
  // HAT is no weapon, so the answer is a null reference; an accepted weapon is answered back.
  EXPECT_EQ(run("setprojectilerefweapon", {r(HAT)}, PROJECTILE), CommandResult{r(0)});
  EXPECT_EQ(run("setprojectilerefweapon", {r(PISTOL)}, PROJECTILE), CommandResult{r(PISTOL)});
  EXPECT_EQ(jip14_state(game).projectiles.at(PROJECTILE).weapon, PISTOL);

  // These three calls are refused with -1: the first form is a weapon, the fourth argument is
  // missing, or the second form is a spell instead of a magic effect.
  EXPECT_EQ(run("addneweffect", {r(PISTOL), r(EFFECT), n(1), n(2)}), num(-1));  // a weapon
  EXPECT_EQ(run("addneweffect", {r(SPELL), r(EFFECT), n(1)}), num(-1));
  EXPECT_EQ(run("addneweffect", {r(SPELL), r(SPELL), n(1), n(2)}), num(-1));
  // Argument 2 is the duration, 3 the magnitude and 5 the area. The first call gives duration 10,
  // magnitude 20 and area -3, which is stored as 0; the second gives area 5.
  run("addneweffect", {r(SPELL), r(EFFECT), n(10), n(20), n(0), n(-3)});
  run("addneweffect", {r(SPELL), r(EFFECT), n(11), n(21), n(0), n(5)});
  const AddedEffectLists& lists = game.added_effects.at(SPELL);
  // Both effects are kept, though they share a spell and a magic effect, in the order in which
  // they were added.
  ASSERT_EQ(lists.front.size(), 2u);
  EXPECT_EQ(lists.front[0].magnitude, 20u);
  EXPECT_EQ(lists.front[0].area, 0u);
  EXPECT_EQ(lists.front[0].duration, 10u);
  EXPECT_EQ(lists.front[1].area, 5u);
}

// The abilities an actor's race grants are among its active effects as soon
// as the list is asked about, without another refresh first.
TEST_F(Jip14, SpellTargetListsSeeTheRacesAbilities) {
  game.loaded_cells = {INTERIOR};
  // Both lists hold SPELL, which no one here is under, so only RAD_REGEN can turn the answer from
  // 0 to 1.
  game.form_lists[ABILITY_LIST] = FormList{SPELL, RAD_REGEN};
  game.form_lists[OTHER_LIST] = FormList{SPELL};
  struct Case {
    FormId list;
    std::optional<FormId> on;
    double answer;
  };
  // The same list answers 1 for the ghoul and 0 for the raider, which rules out an answer drawn
  // from the list alone. Without a receiver the answer is 0.
  for (const Case& c : {Case{OTHER_LIST, GHOUL_REF, 0}, Case{ABILITY_LIST, GHOUL_REF, 1},
                        Case{ABILITY_LIST, RAIDER_REF, 0}, Case{ABILITY_LIST, std::nullopt, 0}}) {
    const std::vector<ScriptValue> args{r(c.list)};
    EXPECT_EQ(call_function_by_name(game, CommandContext{}, "isspelltargetlist", c.on.has_value(), c.on.value_or(0),
                                    args),
              num(c.answer))
        << c.list << " on " << c.on.value_or(0);
  }
}

// A form that is no list has no member to match: the answer is 0 and the
// actor's effects are not refreshed, so the saved game stays as it was.
TEST_F(Jip14, ASpellTargetListOfNoListChangesNothing) {
  game.loaded_cells = {INTERIOR};
  // Writes the whole game out as saved text, so that a change in any saved part shows up as a
  // difference, not only one in the effects. A failed save is reported and gives empty text.
  const auto saved_text = [&] {
    auto saved = testing::save_game(game);
    EXPECT_TRUE(saved) << saved.error().message;
    return saved ? testing::game_json_text(*saved).value_or("") : std::string();
  };
  const std::string before = saved_text();
  // A weapon, a spell and an actor base: the test covers other kinds of record, including the
  // spell that the lists of the test above contain.
  for (const FormId form : {PISTOL, SPELL, GHOUL}) {
    const std::vector<ScriptValue> args{r(form)};
    EXPECT_EQ(call_function_by_name(game, CommandContext{}, "isspelltargetlist", true, GHOUL_REF, args), num(0))
        << form;
    EXPECT_EQ(saved_text(), before) << form;
  }
}

// Covers both spellings of each command, which act on the same values. A sequence that the actor
// has but nobody set reads 1, and an unknown one reads -1.
TEST_F(Jip14, SequenceFrequencies) {
  jip14_state(game).ref_anim_sequences[RAIDER_REF] = {"walk"};
  EXPECT_EQ(run("getanimseqfreq", {s("WALK")}), num(1));
  EXPECT_EQ(run("getanimsequencefrequency", {s("run")}), num(-1));
  run("setanimseqfreq", {s("Walk"), n(0.5)});
  // A star is not taken as every sequence, nor stored as a name: walk still reads 0.5 below and
  // the star itself reads -1.
  run("setanimsequencefrequency", {s("*"), n(2)});
  // A name that the actor's sequences do not include can still be given a frequency. The value -3
  // is raised to 0, so run reads 0 from here on and no longer -1.
  run("setanimseqfreq", {s("run"), n(-3)});
  EXPECT_EQ(run("getanimseqfreq", {s("walk")}), num(0.5));
  EXPECT_EQ(run("getanimseqfreq", {s("*")}), num(-1));
  EXPECT_EQ(run("getanimseqfreq", {s("run")}), num(0));
  // Such a number is ignored and not capped, so the 0 from before stays.
  run("setanimseqfreq", {s("run"), n(1e300)});  // beyond single precision
  EXPECT_EQ(run("getanimseqfreq", {s("run")}), num(0));
  // A frequency that is no finite number changes nothing.
  run("setanimseqfreq", {s("walk"), n(-std::numeric_limits<double>::infinity())});
  run("setanimseqfreq", {s("walk"), n(std::numeric_limits<double>::quiet_NaN())});
  EXPECT_EQ(run("getanimseqfreq", {s("walk")}), num(0.5));
}

// A frequency is found by its name, whatever the slashes and case it was
// set with, and without a walk over every name the actor was given: a
// script that sets thousands of sequence names pays for each read alone.
TEST_F(Jip14, SequenceFrequencyReadsDoNotGrowWithTheNames) {
  run("setanimseqfreq", {s("Anims/Walk.KF"), n(3)});
  EXPECT_EQ(run("getanimseqfreq", {s("anims\\walk.kf")}), num(3));
  // The function that other code uses to ask for a frequency has to fold names the same way as the
  // command does.
  EXPECT_EQ(anim_sequence_frequency(game, RAIDER_REF, "ANIMS/WALK.kf"), 3.0f);
  // Times one read with the given count of names set on CHEST_REF. The names are padded to seven
  // digits, so they all have the same length, and the one asked for was set last, which is the
  // worst case for a walk from the front.
  const auto per_read = [&](int names) {
    game.anim_sequence_frequencies.clear();
    for (int i = 0; i < names; ++i) run("setanimseqfreq", {s(fmt::format("seq{:07}", i)), n(1)}, CHEST_REF);
    const std::vector<ScriptValue> asked{s(fmt::format("seq{:07}", names - 1))};
    return testing::cpu_time_per_call([&] { EXPECT_EQ(run("getanimseqfreq", asked, CHEST_REF), num(1)); });
  };
  // The second count is 200 times the first. A walk over the names would make reads slower by
  // something near that factor, so a limit of 8 leaves wide room for noise and still catches it.
  const auto few = per_read(50);
  const auto many = per_read(10000);
  // Each is the average over many reads: no clock tick to allow for.
  EXPECT_LT(many, 8 * few) << few.count() << " ns against " << many.count() << " ns";
}

// The keyword follows a form in argument 0, else stands alone; a receiver
// the script did not name is never tested.
TEST_F(Jip14, KeywordConditionChoosesItsForm) {
  // The keyword is stored in lower case, while the cases also ask for LEVER and Lever, so the
  // command has to fold what it is given.
  game.form_keywords[SWITCH] = {"lever"};
  // The fixture's run marks its receiver as implicit, so this calls the table itself to be able to
  // set that flag.
  const auto cond = [&](std::vector<ScriptValue> args, bool explicit_receiver, std::optional<FormId> on) {
    return nvse_jip14_commands(game, DispatchCall{{}, "haskeywordcond", explicit_receiver, on.value_or(0), on, args});
  };
  struct Case {
    std::vector<ScriptValue> args;
    bool explicit_receiver;
    std::optional<FormId> on;
    double want;
  };
  // The cases differ in which form ends up tested. Argument 0 wins when it is a form, even one
  // without the keyword: 5 answers 0 although the receiver would match. 5.5, 0 and a null
  // reference are no forms, so the explicit receiver is tested instead and answers 1.
  const Case cases[] = {
      {{r(SWITCH_REF), s("LEVER")}, false, std::nullopt, 1},  // a reference stands for its base
      {{r(SWITCH), s("lever")}, false, std::nullopt, 1},
      {{r(MARKER_REF), s("lever")}, false, std::nullopt, 0},
      {{s("Lever")}, true, SWITCH_REF, 1},
      {{s("lever")}, false, SWITCH_REF, 0},                  // implicit receiver
      {{n(5.5), s("lever")}, true, SWITCH_REF, 1},           // argument 0 no form: the receiver
      {{r(0), s("lever")}, true, SWITCH_REF, 1},             // nor is a null reference
      {{n(0), s("lever")}, true, SWITCH_REF, 1},
      {{n(5), s("lever")}, true, SWITCH_REF, 0},             // a whole number is a form id
      {{n(SWITCH), s("lever")}, false, std::nullopt, 1},
      {{n(SWITCH_REF), s("lever")}, false, std::nullopt, 1},
      {{n(1e300), s("lever")}, true, SWITCH_REF, 0},         // the id caps at 0xFFFFFFFF
      {{r(SWITCH), n(3)}, false, std::nullopt, 0},            // keyword of the wrong kind
      {{}, true, SWITCH_REF, 0},
      {{r(SWITCH), s("")}, false, std::nullopt, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cond(cases[i].args, cases[i].explicit_receiver, cases[i].on), num(cases[i].want)) << "case " << i;
}

TEST_F(Jip14, SelfAsInventoryReference) {
  // With neither a receiver nor a running block's owner there is nothing to refer to, and the
  // command fails with a message instead of answering a null reference.
  EXPECT_EQ(run("getselfasinventoryref", {}, std::nullopt),
            CommandResult{CommandResult::Failed{"getselfasinventoryref called on no reference"}});
  // From here the script runs as the one on an item, a STIMPAK held by CHEST_REF. That owner takes
  // the place of the receiver, which is still missing.
  game.current_block_owner = InstanceOwner{OwnerKind::Item, CHEST_REF, STIMPAK};
  const CommandResult first = run("getselfasinventoryref", {}, std::nullopt);
  const auto* v = std::get_if<ScriptValue>(&first.v);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->as_ref(), nullptr);
  // The id has to lie in the range kept for temporary inventory references, so it does not read as
  // a placed one.
  EXPECT_GE(v->as_ref()->id, TEMP_INVENTORY_REF_FIRST);
  // Asking again gives the same reference and not a fresh one for each call.
  EXPECT_EQ(run("getselfasinventoryref", {}, std::nullopt), first);
}

// The condition reads a variable's name from a string variable whose id a
// quest's script variable holds, and finds the value under the name as the
// store keeps it: a private name carries the calling plugin's key.
TEST_F(Jip14, AuxVarConditionLooksNamesUpAsStored) {
  // The number equals GHOUL's. Here it serves only as the owner of script variables, so the record
  // behind it plays no part.
  constexpr FormId QUEST = 0x4820;
  // Sets up the chain that the condition follows: the text goes into the string store under
  // string_id, and the quest's variable var holds that id, either as a number or as a reference.
  const auto name_in = [&](std::uint16_t var, std::uint32_t string_id, std::string text, bool as_ref = false) {
    game.arrays.strings[string_id] = std::move(text);
    game.instances[InstanceOwner::quest(QUEST)].vars[var] =
        as_ref ? ScriptVarValue::ref(string_id) : ScriptVarValue::num(string_id);
  };
  name_in(0, 0x901, "Score");
  name_in(1, 0x902, "*Fast");
  name_in(2, 0x903, "_Shared", true);
  name_in(3, 0x904, "Label");
  name_in(4, 0x905, "Bare");
  game.instances[InstanceOwner::quest(QUEST)].vars[5] = ScriptVarValue::num(0x999);  // no such string
  // A private name is stored as the lower-cased name, the character 1 and the plugin's key; a
  // public or bare one has no suffix. A \x escape swallows every hex digit after it, so a plugin
  // name that began with a digit or with a to f would need its literal split in two.
  game.arrays.jip.aux[RAIDER_REF] = {{"score\x01mymod.esp", {n(7), n(8)}},
                                     {"score\x01other.esp", {n(9)}},
                                     {"_shared", {n(3)}},
                                     {"label\x01mymod.esp", {s("seven")}},
                                     {"bare", {n(5)}},
                                     {"*fast\x01mymod.esp", {n(99)}}};
  // The permanent store above holds the same *fast key with 99. Reading 2.5 therefore proves that
  // the star sends the lookup to the temporary store.
  game.arrays.jip_temp.aux[RAIDER_REF] = {{"*fast\x01mymod.esp", {n(2.5)}}};
  struct Case {
    const char* what;
    std::vector<ScriptValue> args;
    std::optional<std::string> key;
    std::optional<FormId> on;
    double want;
  };
  // In the first case variable 0 holds 0x901, whose text is Score. With the key mymod.esp this
  // finds {7, 8} and answers the first value, 7. Index 1.9 is cut to variable 1. A failure
  // anywhere along the chain answers 0 and is no error.
  const Case cases[] = {
      {"private, the caller's plugin: the first value", {r(QUEST), n(0)}, "mymod.esp", RAIDER_REF, 7},
      {"private, another plugin", {r(QUEST), n(0)}, "third.esp", RAIDER_REF, 0},
      {"'*' and capitals: the temporary store, lower-cased", {r(QUEST), n(1.9)}, "mymod.esp", RAIDER_REF, 2.5},
      {"public, any caller; the id held as a reference", {r(QUEST), n(2)}, "third.esp", RAIDER_REF, 3},
      {"a text value reads 0", {r(QUEST), n(3)}, "mymod.esp", RAIDER_REF, 0},
      {"a keyless caller finds the bare name", {r(QUEST), n(4)}, std::nullopt, RAIDER_REF, 5},
      {"a keyed caller does not", {r(QUEST), n(4)}, "mymod.esp", RAIDER_REF, 0},
      {"no string of that id", {r(QUEST), n(5)}, "mymod.esp", RAIDER_REF, 0},
      {"another owner of the variable", {r(0x4821), n(0)}, "mymod.esp", RAIDER_REF, 0},
      {"no index", {r(QUEST)}, "mymod.esp", RAIDER_REF, 0},
      // An index that is no finite number is missing, not variable 0 or 65535.
      {"a NaN index", {r(QUEST), n(std::numeric_limits<double>::quiet_NaN())}, "mymod.esp", RAIDER_REF, 0},
      {"an infinite index", {r(QUEST), n(-std::numeric_limits<double>::infinity())}, "mymod.esp", RAIDER_REF, 0},
      {"no receiver", {r(QUEST), n(0)}, "mymod.esp", std::nullopt, 0},
      {"another receiver", {r(QUEST), n(0)}, "mymod.esp", ROCK_REF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call_function_by_name(game, CommandContext{{}, {}, {}, c.key}, "auxvargetfltcond", c.on.has_value(),
                                    c.on.value_or(0), c.args),
              num(c.want));
  }
}

// A named node of the receiver's loaded model is asked of the block tree: the
// shot and the sound start at its world position, and an unknown node gives
// none.
TEST_F(Jip14, FiringAndSoundsFromANodeTakeItsWorldPosition) {
  // The tree has two blocks, with gun as a child of block 0. Each translation is relative to the
  // parent, so a lookup that ignored the parent or the reference's own position would miss the
  // expected point.
  NifBlock root;
  root.name = "Scene Root";
  root.translation = {10, 0, 0};
  NifBlock gun;
  gun.name = "Gun";
  gun.parent = 0;
  gun.translation = {1, 2, 3};
  // The parent index counts within this list, so root has to come first.
  game.nif_blocks.models[NifModelKey{RAIDER_REF, 0}] = NifBlockList{root, gun};
  auto raider = sim::ref_mut(game.sim, RAIDER_REF);
  ASSERT_TRUE(raider);
  (*raider)->pos = {100, 200, 300};
  (*raider)->rot = {0, 0, 0};
  // Position, root and gun add up axis by axis, since nothing is rotated: 100 + 10 + 1 = 111, 200
  // + 0 + 2 = 202, 300 + 0 + 3 = 303.
  const std::array<float, 3> at{111, 202, 303};
  const auto call = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(game, CommandContext{}, name, true, RAIDER_REF, args);
  };
  EXPECT_EQ(call("fireweaponex", {r(PISTOL), s("Gun")}), num(0));
  EXPECT_EQ(call("fireweaponex", {r(PISTOL), s("Barrel")}), num(0));
  // The unknown node Barrel does not stop the shot; it is recorded with its flag false and no
  // position.
  EXPECT_EQ(game.pending_actions, (std::vector<PendingAction>{FireWeaponAction{RAIDER_REF, PISTOL, true, at},
                                                              FireWeaponAction{RAIDER_REF, PISTOL, false, {}}}));
  EXPECT_EQ(call("playsound3dnode", {r(PISTOL), s("Gun")}), num(0));
  ASSERT_FALSE(game.recent_sounds.empty());
  EXPECT_EQ(game.recent_sounds.back().position, at);
  // As with the shot, an unknown node leaves the sound without a position and does not cancel it.
  EXPECT_EQ(call("playsound3dnode", {r(PISTOL), s("Barrel")}), num(0));
  EXPECT_EQ(game.recent_sounds.back().position, std::nullopt);
}

}  // namespace
}  // namespace ziz::game
