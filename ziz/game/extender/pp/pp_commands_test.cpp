/*
 * Calls the pp commands by name on a small game and checks their answers, the stored state and the
 * event log. pp_parts supplies the records, and PpGame builds a fresh game from them for each of
 * its tests, so nothing carries over from one test to the next. Handlers are registered under ids
 * that are no function scripts; each run then leaves a failure in the log, which shows what ran
 * and in which order. Two tests also save the game, load it and repeat commands on the loaded
 * copy.
 */
#include "ziz/game/extender/pp/pp_commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "ziz/game/extender/pp/pp_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

// n, r and s build script values for arguments; num, ref and str below wrap the same values as
// whole command results, for comparing with what run returns.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// The ammunition list holds items the world knows, so the player can carry them.
constexpr FormId AMMO_1 = sample::STIMPAK, AMMO_2 = sample::HOLOTAPE, AMMO_3 = sample::HAT;
// UNKNOWN gets no type in pp_parts, so it stands for an id the game data does not know.
constexpr FormId MOD_A = 0x00D70001, MOD_B = 0x00D70002, MOD_C = 0x00D70003, RIFLE = 0x00D70004, AMMO_LIST = 0x00D70008,
                 WORN_GUN = 0x00D70009, INFO = 0x00D7000A, UNKNOWN = 0x00D7FFFF;

// The shared records: a pistol with two slot mods, a rifle with an ammunition list, a gun with its
// own degradation multiplier and a dialogue info with a prompt. Many expected values below come
// from here.
testing::DataParts pp_parts() {
  testing::DataParts p;
  // The pistol's record names mods for its first two slots.
  p.add_record(sample::PISTOL, "WEAP", {{"WMI1", R"("0x00D70001")"}, {"WMI2", R"("0x00D70002")"}});
  for (FormId mod : {MOD_A, MOD_B, MOD_C}) p.set_type(mod, "IMOD");
  // NAM0 names AMMO_LIST by its id as text; that is how findweaponammo gets from the rifle to the
  // list.
  p.add_record(RIFLE, "WEAP", {{"NAM0", R"("0x00D70008")"}});
  p.set_type(AMMO_LIST, "FLST");
  // The order matters: the findweaponammo cases expect the search to go through it and wrap round.
  p.data.form_lists[AMMO_LIST] = {AMMO_1, AMMO_2, AMMO_3};
  // 129 is 0x81, so the 0x80 bit that makes the record's own multiplier count is set.
  p.add_record(WORN_GUN, "WEAP", {{"DNAM", R"({"flags2":129,"override_damage_to_weapon_mult":0.75})"}});
  p.set_type(INFO, "INFO");
  p.data.dialogue_entries[INFO].prompt = "Tell me more";
  return p;
}

struct PpGame : ::testing::Test {
  testing::DataGame g{pp_parts()};
  Game& game = g.game;

  // No receiver is passed as false with id 0, which the commands see as different from a receiver.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Returns 0 for a result that is not a reference, so a failed creation shows up in the id checks
  // that follow.
  FormId made(std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult c = run(name, std::move(args));
    const ScriptValue* v = std::get_if<ScriptValue>(&c.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : 0;
  }
  const script::ArrayEntry* array(const CommandResult& c) {
    const ScriptValue* v = std::get_if<ScriptValue>(&c.v);
    return v != nullptr && v->as_array() != nullptr ? script::array_get(game.arrays, v->as_array()->id) : nullptr;
  }
  // Gives an empty list both for an empty array and for a result that is no array; tests that care
  // compare against expected contents.
  std::vector<ScriptValue> values(const CommandResult& c) {
    std::vector<ScriptValue> out;
    if (const script::ArrayEntry* a = array(c))
      for (const auto& [k, v] : a->entries) out.push_back(v);
    return out;
  }
  // A string map as (key, mod) pairs.
  std::vector<std::pair<std::string, FormId>> mod_map(const CommandResult& c) {
    std::vector<std::pair<std::string, FormId>> out;
    const script::ArrayEntry* a = array(c);
    // An empty map still has to be a string map, so a command that answers 0 instead fails here
    // and not just by its contents.
    EXPECT_TRUE(a != nullptr && a->kind == script::ArrayKind::StringMap);
    if (a != nullptr)
      for (const auto& [k, v] : a->entries) out.emplace_back(*k.as_str(), v.as_ref()->id);
    return out;
  }
  // Picks the script failures out of the event log in log order and passes over other events, so a
  // test can compare the whole list.
  std::vector<std::pair<std::string, std::string>> failures() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const LoggedEvent& e : game.event_log)
      if (const auto* f = e.event.as<event::ScriptFailure>()) out.emplace_back(f->source, f->message);
    return out;
  }
  PpState& pp() { return pp_state(game); }
  // The temporary inventory reference of one of the player's items.
  FormId held(FormId item, std::int32_t count) {
    // Adds to whatever the player already carries, so the stack behind the reference may hold more
    // than count units.
    EXPECT_TRUE(sim::add_item(game.sim, PLAYER_REF, item, count, sim::AddCondition::keep()));
    const Result<std::optional<FormId>> id = held_item_ref(game, PLAYER_REF, item);
    EXPECT_TRUE(id && *id);
    return id && *id ? **id : 0;
  }
  const sim::ItemStacks& stacks(FormId item) {
    return (*sim::inventory_mut(game.sim, PLAYER_REF))->items.at(item);
  }
};

TEST_F(PpGame, InstancesTakeTheCloneCounterAndNameThemselvesInOrder) {
  EXPECT_EQ(run("createforminstance", {n(sample::PISTOL), s("k")}), ref(0));  // a number is no reference
  EXPECT_EQ(run("createforminstance", {r(UNKNOWN)}), ref(0));               // no record type
  // The next id takes sequence number 5, hence 0xFE000005 below, while the names still start at
  // Inst1: ids and names count separately.
  game.clone_sequence_floor = 4;
  // A reference makes an instance of its base; any record type will do.
  const FormId first = made("createforminstance", {r(sample::PISTOL_REF), n(2.5)});
  // The second argument is dropped by this command, so the stored key is expected to be empty.
  const FormId second = made("newweaponinstance", {r(sample::PISTOL), s("ignored")});
  const FormId rock = made("createforminstance", {r(sample::ROCK), s("stone")});
  EXPECT_EQ(first, 0xFE000005u);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(rock, first + 2);
  // The number 2.5 given as a key is stored as the text "2.5".
  EXPECT_EQ(game.form_instances.at(first), (FormInstance{sample::PISTOL, "2.5", "Inst1"}));
  EXPECT_EQ(game.form_instances.at(second), (FormInstance{sample::PISTOL, "", "Inst2"}));
  EXPECT_EQ(game.form_instances.at(rock), (FormInstance{sample::ROCK, "stone", "Inst3"}));
  EXPECT_EQ(game.runtime_editor_ids.at(second), "Inst2");
  EXPECT_EQ(game.instance_parents.at(first), sample::PISTOL);
  // The answer is 0 and no id is used up: the clone made next gets the one right after the rock's
  // instance.
  EXPECT_EQ(run("createforminstance", {r(first)}), ref(0));  // already an instance

  // A temporary clone between two instances takes an id of the same counter.
  const FormId clone = made("tempcloneform", {r(sample::PISTOL)});
  EXPECT_EQ(clone, rock + 1);
  // A clone, unlike an instance, may be instanced, and the parent recorded is the clone itself and
  // not the pistol behind it.
  EXPECT_EQ(made("newweaponinstance", {r(clone)}), clone + 1);
  EXPECT_EQ(game.form_instances.at(clone + 1).parent, clone);
  // The clone is kept beside the instances but is none itself.
  EXPECT_EQ(run("isforminstance", {r(clone)}), num(0));
  EXPECT_EQ(run("getweaponbase", {r(clone)}), ref(clone));

  // Covers argument against receiver: a reference argument or a receiver will do, a number with
  // the same value as an id will not, and with neither the answer is 0.
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult answer;
  } cases[] = {
      {"isforminstance", {r(first)}, {}, num(1)},
      {"isweaponinstance", {}, second, num(1)},
      {"isforminstance", {r(sample::PISTOL)}, {}, num(0)},
      {"isforminstance", {n(first)}, {}, num(0)},
      {"isforminstance", {}, {}, num(0)},
      {"getweaponbase", {r(first)}, {}, ref(sample::PISTOL)},
      {"getstaticform", {}, rock, ref(sample::ROCK)},
      {"getweaponbase", {r(sample::PISTOL_REF)}, {}, ref(sample::PISTOL)},  // no instance: its base
      {"getstaticform", {r(UNKNOWN)}, {}, ref(UNKNOWN)},
      {"getweaponbase", {}, {}, ref(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, c.args, c.on), c.answer) << c.name;
}

TEST_F(PpGame, NoInstanceOnceTheCounterIsUsedUp) {
  // Leaves one number: the next is 0x1FFFFF, which makes the id 0xFE1FFFFF, and after it nothing
  // can be made.
  game.clone_sequence_floor = 0x1FFFFE;
  EXPECT_EQ(made("newweaponinstance", {r(sample::PISTOL)}), 0xFE1FFFFFu);
  EXPECT_EQ(run("newweaponinstance", {r(sample::PISTOL)}), ref(0));
  // A refused creation must leave the counter, the instances and the name count as they were.
  EXPECT_EQ(game.clone_sequence_floor, 0x1FFFFFu);
  EXPECT_EQ(game.form_instances.size(), 1u);
  EXPECT_EQ(game.instance_counter, 1u);
}

TEST_F(PpGame, InstancesAndTheirCountSurviveSaveAndLoad) {
  const FormId a = made("createforminstance", {r(sample::PISTOL), s("a")});
  const FormId b = made("createforminstance", {r(sample::ROCK), s("b")});
  // The check on the saved counter below holds only without retired scene bases, so that condition
  // is asserted first.
  ASSERT_TRUE(game.retired_scene_bases.empty());
  auto saved = testing::save_game(game);
  ASSERT_TRUE(saved) << saved.error().message;
  // The game keeps no clone counter of its own without retired scene bases:
  // the instances carry it.
  EXPECT_FALSE(saved->clone_sequence_floor);
  const Result<std::string> text = testing::game_json_text(*saved);
  ASSERT_TRUE(text);
  // Pins the saved form: ids as hex text, entries in id order, and parent, key and editor id for
  // each.
  EXPECT_NE(text->find(R"("form_instances":[["0xFE000001",{"parent":"0x00000100","key":"a","edid":"Inst1"}],)"
                       R"(["0xFE000002",{"parent":"0x00000600","key":"b","edid":"Inst2"}]])"),
            std::string::npos);

  // The world is built from the saved simulation state first, because load_game takes it over by
  // move.
  auto world = testing::build_world(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->form_instances, game.form_instances);
  EXPECT_EQ(loaded->instance_counter, 2u);
  // The save held no counter, so 2 must come from the instance ids, the highest being 0xFE000002.
  EXPECT_EQ(loaded->clone_sequence_floor, 2u);
  // Runs commands on the loaded game; run would still ask the fixture's own.
  const auto on_loaded = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(*loaded, CommandContext{}, name, false, 0, args);
  };
  EXPECT_EQ(on_loaded("getweaponbase", {r(b)}), ref(sample::ROCK));
  EXPECT_EQ(on_loaded("isforminstance", {r(a)}), num(1));
  // The third instance continues both the id and the name count, which shows that both were
  // restored.
  EXPECT_EQ(on_loaded("createforminstance", {r(sample::PISTOL), s("c")}), ref(0xFE000003));
  EXPECT_EQ(loaded->form_instances.at(0xFE000003).edid, "Inst3");
}

// An instance's editor id is one of the game's run-time editor ids: the
// editor-id commands read it as they read a name SetEditorID gave, also
// once the game is saved and loaded.
TEST_F(PpGame, InstancesAnswerToTheirEditorIds) {
  const FormId a = made("createforminstance", {r(sample::PISTOL), s("a")});
  const FormId b = made("newweaponinstance", {r(sample::ROCK)});
  const std::uint32_t pair = script::new_array(game.arrays, script::ArrayKind::List, {{0.0, r(b)}, {1.0, r(a)}});
  // The rows run in order on one game: after the rename in the middle, the later rows see the new
  // name. Lookups also ignore case.
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  } cases[] = {
      {"geteditorid", {r(a)}, CommandResult{s("Inst1")}},
      {"geteditorid", {r(b)}, CommandResult{s("Inst2")}},
      {"editoridtoformid", {s("INST2")}, ref(b)},
      {"editoridtoformid", {s("inst1")}, ref(a)},
      {"seteditorid", {r(b), s("Alpha")}, num(0)},
      {"geteditorid", {r(b)}, CommandResult{s("Alpha")}},
      {"editoridtoformid", {s("Inst2")}, ref(0)},  // the new name stands in for the old
      {"editoridtoformid", {s("alpha")}, ref(b)},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, c.args), c.answer) << c.name;
  EXPECT_EQ(values(run("ar_sorteditor", {ScriptValue::array(pair)})), (std::vector{r(b), r(a)}));  // alpha, inst1
  // A 1 as second argument turns the sorting order round.
  EXPECT_EQ(values(run("ar_sorteditor", {ScriptValue::array(pair), n(1)})), (std::vector{r(a), r(b)}));

  auto saved = save_game_taking_refs(game);
  ASSERT_TRUE(saved) << saved.error().message;
  auto world = sim::build_world_taking_refs(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  const auto on_loaded = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(*loaded, CommandContext{}, name, false, 0, args);
  };
  EXPECT_EQ(on_loaded("geteditorid", {r(a)}), CommandResult{s("Inst1")});
  // The name SetEditorID gave is not carried through the save, so Inst2 answers again here.
  EXPECT_EQ(on_loaded("editoridtoformid", {s("inst2")}), ref(b));  // the instance's own name comes back
}

TEST_F(PpGame, FixedAnswersAndNamesNotItsOwn) {
  const struct {
    const char* name;
    CommandResult answer;
  } cases[] = {
      {"isakimboform", num(0)}, {"hasakimboset", num(0)}, {"getformtrait", num(0)}, {"hasformtrait", num(0)},
      {"getformtraitsize", num(0)}, {"getformtraittype", num(-1)},
  };
  // Every command gets the same arguments, as the fixed answers depend on none of them.
  for (const auto& c : cases) EXPECT_EQ(run(c.name, {r(sample::PISTOL), n(1)}), c.answer) << c.name;

  const CommandResult first = run("getakimboweaponsalt");
  EXPECT_EQ(values(first), (std::vector<ScriptValue>{n(0), r(0), r(0)}));
  // The contents are equal, so the difference can only be the array's identity.
  EXPECT_NE(run("getakimboweaponsalt"), first);  // a new array every time

  game.first_person = true;
  // The argument and the receiver are there to show that only the game's camera mode counts.
  EXPECT_EQ(run("isthirdperson", {n(1)}, sample::RAIDER_REF), num(0));
  game.first_person = false;
  EXPECT_EQ(run("isthirdperson"), num(1));

  // Near misses of listed names, a letter too many or too few. The module is called directly, so
  // that no other handler of names can answer in its place.
  for (std::string_view name : {"ax_sets", "callloops", "isakimbofor", "getformtraits", "getweapondegradationmul",
                                "newweaponinstancex", "attachmo"}) {
    const CommandResult c = nvse_pp_commands(game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, {}});
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(c.v)) << name;
  }
}

TEST_F(PpGame, RecordSlotModsAreAttachedOnTheItemsStack) {
  // Slot mods are bits on an item stack, so the test needs a reference to a carried pistol; the
  // base form has no such stack.
  const FormId item = held(sample::PISTOL, 1);
  // The pistol's record names MOD_A for slot 1 and MOD_B for slot 2, and each row breaks one
  // condition for attaching.
  const struct {
    std::vector<ScriptValue> args;
    CommandResult answer;
  } refused[] = {
      {{r(item), s("2"), r(MOD_C)}, num(0)},       // not the record's slot-2 mod
      {{r(item), s("3")}, num(0)},                 // the record names no slot-3 mod
      {{r(sample::PISTOL), s("1")}, num(0)},       // a base form has no stack
      {{n(item), s("1")}, num(0)},                 // a number is no weapon
      {{r(item), s("4"), r(MOD_A)}, num(0)},       // the named path; no named slots
      {{r(item), s("0"), r(MOD_A)}, num(0)},
  };
  for (const auto& c : refused) EXPECT_EQ(run("attachmod", c.args), c.answer);
  // The refusals must not have set a bit on the way out.
  EXPECT_EQ(stacks(sample::PISTOL).front().extra.mods, 0u);

  // A slot text is read as a byte: leading zeros and a plus sign are part
  // of the number, not a named slot.
  EXPECT_EQ(run("attachmod", {r(item), s(" +0002 "), r(MOD_B)}), num(1));
  // Slot 2 is bit 0x2 and slot 1 is bit 0x1, so attaching both gives 0x3.
  EXPECT_EQ(stacks(sample::PISTOL).front().extra.mods, 0x2u);
  // The slot may be a number, and with no mod given the one the record names is attached.
  EXPECT_EQ(run("attachmod", {r(item), n(1)}), num(1));
  EXPECT_EQ(stacks(sample::PISTOL).front().extra.mods, 0x3u);
  // The unit was changed in place: one pistol went in and one remains.
  EXPECT_EQ(stacks(sample::PISTOL).front().count, 1);

  EXPECT_EQ(run("getattachedmod", {r(item), n(1)}), ref(MOD_A));
  EXPECT_EQ(run("getallattachedweaponmods", {r(item), s("2")}), ref(MOD_B));
  EXPECT_EQ(run("getattachedmod", {r(sample::PISTOL), n(1)}), ref(0));  // the base carries no bits
  EXPECT_EQ(run("getattachedmod", {}), ref(0));
  using Mods = std::vector<std::pair<std::string, FormId>>;
  EXPECT_EQ(mod_map(run("getallattachedmods", {r(item)})), (Mods{{"1", MOD_A}, {"2", MOD_B}}));
  EXPECT_EQ(mod_map(run("getallattachedmods", {r(sample::PISTOL)})), Mods{});
  EXPECT_EQ(mod_map(run("getallattachedmods")), Mods{});
  // The slot lists read the record whatever is attached.
  EXPECT_EQ(mod_map(run("getallslotmods", {r(sample::PISTOL), s("")})), (Mods{{"1", MOD_A}, {"2", MOD_B}}));
  EXPECT_EQ(mod_map(run("getallmodsinslot", {r(sample::PISTOL), n(1)})), (Mods{{"1", MOD_A}}));
  EXPECT_EQ(mod_map(run("getallslotmods", {})), Mods{});

  EXPECT_EQ(run("hasextendedmods", {r(sample::PISTOL)}), num(0));
  // A second argument other than 0, NaN included, makes the record's slot mods count as well. The
  // base pistol has them though nothing is attached; the rifle's record names none.
  EXPECT_EQ(run("hasextendedmods", {r(sample::PISTOL), n(1)}), num(1));
  EXPECT_EQ(run("hasextendedmods", {r(sample::PISTOL), n(std::nan(""))}), num(1));
  EXPECT_EQ(run("hasextendedmods", {r(RIFLE), n(1)}), num(0));
}

TEST_F(PpGame, NamedSlotsRaiseDetachBeforeAttach) {
  // Named slots are accepted only from this list, so it has to be filled before the first attach.
  pp().attachment_slot_names = {"scope"};
  const FormId gun = sample::PISTOL;
  run("onattachitemmod", {n(0), r(0x9A01)});
  run("ondetachitemmod", {n(0), r(0x9D01)});
  // The handlers name no function script, so each run shows as its failure.
  const std::pair<std::string, std::string> ATTACH{"item mod handler", "0x00009A01 is not a function script"},
      DETACH{"item mod handler", "0x00009D01 is not a function script"};
  using Events = std::vector<std::pair<std::string, std::string>>;
  // Clears the log first, so the expected events are those of this one call.
  const auto step = [&](std::vector<ScriptValue> args, double answer, Events events) {
    game.event_log.clear();
    EXPECT_EQ(run("attachmod", args), num(answer));
    EXPECT_EQ(failures(), events);
  };
  step({r(gun), s("barrel"), r(MOD_A)}, 0, {});  // not an accepted slot
  EXPECT_TRUE(pp().weapon_attachments.empty());
  step({r(gun), s("Scope"), r(MOD_A)}, 1, {ATTACH});
  // Putting another mod in an occupied slot raises the detach for the old one before the attach
  // for the new one. Slot names match whatever their case.
  step({r(gun), s("SCOPE"), r(MOD_B)}, 1, {DETACH, ATTACH});
  // The mod already sits there: the answer is 1, but no handler runs.
  step({r(gun), s("scope"), r(MOD_B)}, 1, {});
  EXPECT_EQ(run("getattachedmod", {r(gun), s("sCoPe")}), ref(MOD_B));
  EXPECT_EQ(run("hasextendedmods", {r(gun)}), num(1));
  // Leaving the mod out empties the slot; with nothing left to remove, the next call answers 0 and
  // raises nothing.
  step({r(gun), s("scope")}, 1, {DETACH});
  step({r(gun), s("scope")}, 0, {});
  EXPECT_EQ(run("hasextendedmods", {r(gun)}), num(0));

  // The slot text is kept as given and compared untrimmed.
  step({r(gun), s(" Scope "), r(MOD_C)}, 1, {ATTACH});
  // The padded slot was accepted above, yet only the same padding finds it again.
  EXPECT_EQ(run("getattachedmod", {r(gun), s("scope")}), ref(0));
  EXPECT_EQ(run("getattachedmod", {r(gun), s(" SCOPE ")}), ref(MOD_C));
  using Mods = std::vector<std::pair<std::string, FormId>>;
  // Named and record slots share one map, in which the padded key comes before the digits because
  // a space sorts lower.
  EXPECT_EQ(mod_map(run("getallslotmods", {r(gun)})), (Mods{{" Scope ", MOD_C}, {"1", MOD_A}, {"2", MOD_B}}));
}

TEST_F(PpGame, ItemModHandlersRunByPriorityAndFilter) {
  pp().attachment_slot_names = {"grip"};
  const auto msg = [](FormId id) { return fmt::format("0x{:08X} is not a function script", id); };
  // Takes the messages and empties the log, so each check sees the runs since the one before.
  const auto ran = [&] {
    std::vector<std::string> out;
    for (const auto& [source, message] : failures()) out.push_back(message);
    game.event_log.clear();
    return out;
  };
  run("onattachitemmod", {n(5), r(0x9001)});
  run("onattachitemmod", {n(10), r(0x9002)});
  // The fourth argument chooses the filter: 1 compares the fifth with the mod, 2 with the weapon.
  // The padding shows that the text is trimmed.
  run("onattachitemmod", {n(5), r(0x9003), n(0), s(" 1 "), r(MOD_B)});  // only for MOD_B
  run("onattachitemmod", {n(20), r(0x9004), n(0), s("2"), r(RIFLE)});   // only for the rifle
  EXPECT_EQ(run("attachmod", {r(sample::PISTOL), s("grip"), r(MOD_A)}), num(1));
  // Priority 10 runs before priority 5, and both filtered handlers stay silent.
  EXPECT_EQ(ran(), (std::vector<std::string>{msg(0x9002), msg(0x9001)}));
  run("attachmod", {r(sample::PISTOL), s("grip"), r(MOD_B)});
  // Handlers of equal priority run in the order they were registered, so 0x9001 comes before
  // 0x9003.
  EXPECT_EQ(ran(), (std::vector<std::string>{msg(0x9002), msg(0x9001), msg(0x9003)}));

  // Registering again replaces, with the later priority; a reference and 0
  // removes the callable's registrations of that kind.
  run("onattachitemmod", {n(1), r(0x9002)});
  // Still four entries, since the second registration of 0x9002 took the place of the first and
  // moved to the end.
  ASSERT_EQ(pp().item_mod_handlers.size(), 4u);
  EXPECT_EQ(pp().item_mod_handlers.back().priority, 1);
  run("onattachitemmod", {r(0x9001), n(0)});
  run("ondetachitemmod", {r(0x9003), n(0)});  // another kind: kept
  run("onattachitemmod", {r(0x9003), n(1)});  // not 0: nothing
  // Of the three calls only the first removed something.
  EXPECT_EQ(pp().item_mod_handlers.size(), 3u);
  run("attachmod", {r(RIFLE), s("grip"), r(MOD_B)});
  // Priorities 20, 5 and 1, in that order.
  EXPECT_EQ(ran(), (std::vector<std::string>{msg(0x9004), msg(0x9003), msg(0x9002)}));

  // A weapon filter answers for instances of the weapon, not for a clone
  // part-way along the instance's chain.
  const FormId clone = made("tempcloneform", {r(RIFLE)});
  const FormId instance = made("newweaponinstance", {r(clone)});
  // Starts from an empty list so that only the two weapon filters below can answer.
  pp().item_mod_handlers.clear();
  run("onattachitemmod", {n(20), r(0x9004), n(0), s("2"), r(RIFLE)});
  run("onattachitemmod", {n(30), r(0x9005), n(0), s("2"), r(clone)});
  run("attachmod", {r(instance), s("grip"), r(MOD_A)});
  // 0x9005 has the higher priority but is filtered on the clone, so its absence comes from the
  // filter and not from the order.
  EXPECT_EQ(ran(), (std::vector<std::string>{msg(0x9004)}));
}

TEST_F(PpGame, CallLoopsKeepTheirArgumentsAlive) {
  const std::uint32_t kept = script::new_array(game.arrays, script::ArrayKind::List, {{0.0, n(1)}});
  game.time = 100;
  // An interval without a callable is too few arguments and registers nothing.
  EXPECT_EQ(run("callloop", {n(2)}), num(0));
  EXPECT_TRUE(pp().call_loops.empty());
  run("callloop", {n(2), r(0x9001), ScriptValue::array(kept), s("x")});
  run("callloop", {n(3), r(0x9001), n(7)}, sample::RAIDER_REF);  // another receiver: another loop
  ASSERT_EQ(pp().call_loops.size(), 2u);
  // The entry is due at 102, the time 100 plus the interval 2, and belongs to the player because
  // no receiver was given.
  EXPECT_EQ(pp().call_loops[0],
            (CallLoopEntry{{ScriptValue::array(kept), s("x")}, r(0x9001), 2, 102, PLAYER_REF}));
  // The sweep drops new arrays that nothing holds; this one outlives it only because the loop
  // retained it.
  script::sweep_new_arrays(game.arrays);
  ASSERT_NE(script::array_get(game.arrays, kept), nullptr);

  run("callloop", {n(0), r(0x9001)});  // interval 0 replaces
  // The replacement has no arguments, so the old loop's hold was the last one and the array goes
  // at once.
  EXPECT_EQ(script::array_get(game.arrays, kept), nullptr);
  ASSERT_EQ(pp().call_loops.size(), 2u);
  // With interval 0 the loop is due at the current time, 100, and as a new entry it stands behind
  // the other receiver's loop.
  EXPECT_EQ(pp().call_loops[1], (CallLoopEntry{{}, r(0x9001), 0, 100, PLAYER_REF}));
  run("callloop", {n(-1), r(0x9001)}, sample::RAIDER_REF);  // negative only removes
  // NaN removes the player's loop, as a negative interval would.
  run("callloop", {n(std::nan("")), r(0x9001)});
  EXPECT_TRUE(pp().call_loops.empty());
}

// A loop of another callable is another entry: the game finds a loop's twin
// by its key, keeps as many loops as any handler list, and says once that
// the list is full. A twin still replaces itself and a removal still removes.
TEST_F(PpGame, CallLoopsStayWithinTheHandlerListLimit) {
  // Any value may serve as the callable; a different number each time keeps the entries from being
  // twins.
  for (std::size_t i = 0; i < HANDLER_LIST_LIMIT; ++i) run("callloop", {n(1), n(static_cast<double>(i))});
  ASSERT_EQ(pp().call_loops.size(), HANDLER_LIST_LIMIT);
  const std::uint32_t refused = script::new_array(game.arrays, script::ArrayKind::List, {{0.0, n(1)}});
  run("callloop", {n(1), s("one more"), ScriptValue::array(refused)});
  // The second refusal must add no second report, so one failure is expected below.
  run("callloop", {n(1), s("and another")});
  EXPECT_EQ(pp().call_loops.size(), HANDLER_LIST_LIMIT);
  EXPECT_EQ(failures(), (std::vector<std::pair<std::string, std::string>>{
                            {"handler registration", "a game keeps at most 65536 call loops; no more are registered"}}));
  script::sweep_new_arrays(game.arrays);
  EXPECT_EQ(script::array_get(game.arrays, refused), nullptr);  // a refused loop keeps no argument alive

  run("callloop", {n(5), n(7)});
  EXPECT_EQ(pp().call_loops.size(), HANDLER_LIST_LIMIT);
  // The twin was erased before the new entry went in, so a full list still takes it, at the end.
  EXPECT_EQ(pp().call_loops.back(), (CallLoopEntry{{}, n(7), 5, 5, PLAYER_REF}));
  run("callloop", {n(-1), n(0)});
  EXPECT_EQ(pp().call_loops.size(), HANDLER_LIST_LIMIT - 1);
}

TEST_F(PpGame, ConditionsPromptsAndHandlers) {
  EXPECT_EQ(run("evaluatestring", {s("3 > 2")}), num(1));
  EXPECT_EQ(run("evaluatestring", {s("3 < 2")}), num(0));
  EXPECT_TRUE(failures().empty());
  // Text left over after a complete condition makes the whole text fail to compile, which is
  // logged and answered with 0.
  EXPECT_EQ(run("evaluatestring", {s("3 < 2 End")}), num(0));
  EXPECT_EQ(failures(), (std::vector<std::pair<std::string, std::string>>{
                            {"EvaluateString", "3 < 2 End does not compile"}}));

  EXPECT_EQ(run("gettopicprompt", {r(INFO)}), str("Tell me more"));
  EXPECT_EQ(run("gettopicprompt", {r(UNKNOWN)}), str(""));
  EXPECT_EQ(run("gettopicprompt", {n(INFO)}), str(""));

  // The priority 3.9 would be kept as 3, but the next call matches it once the filter is
  // lowercased and replaces it with -2.
  run("setoninstancedeconstruct", {n(3.9), r(0x9001), s("WEAP")});
  run("setoninstancedeconstruct", {n(-2), r(0x9001), s("weap")});  // the same registration
  run("setoninstancereconstruct", {n(1), r(0x9001)});
  // Without a callable nothing is registered, and the entry made just before stays.
  run("setoninstancereconstruct", {n(1)});
  EXPECT_EQ(pp().instance_handlers,
            (std::vector<InstanceHandler>{{"weap", r(0x9001), -2, InstanceEvent::Deconstruct},
                                          {std::nullopt, r(0x9001), 1, InstanceEvent::Reconstruct}}));
}

TEST_F(PpGame, WeaponAmmunitionAndItemReplacement) {
  // The player holds the first and third kinds of the rifle's list but not the second, so the
  // search has something to skip.
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, AMMO_1, 5, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, AMMO_3, 5, sim::AddCondition::keep()));
  const struct {
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    FormId answer;
  } cases[] = {
      {{r(RIFLE)}, PLAYER_REF, AMMO_1},
      {{r(RIFLE), r(AMMO_3)}, PLAYER_REF, AMMO_1},  // after the last, the first
      {{r(RIFLE), r(AMMO_1)}, PLAYER_REF, AMMO_3},  // the second is not held
      {{r(RIFLE), r(MOD_A)}, PLAYER_REF, AMMO_1},   // not in the list: from the start
      {{r(RIFLE)}, {}, 0},
      {{r(RIFLE)}, sample::ROCK_REF, 0},
      {{r(sample::PISTOL)}, PLAYER_REF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(run("findweaponammo", c.args, c.on), ref(c.answer));

  // The condition of 0.5 marks the units, so the stacks below show whether their data was kept.
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, sample::PISTOL, 3, sim::AddCondition::set(0.5f)));
  const FormId item = *held_item_ref(game, PLAYER_REF, sample::PISTOL).value();
  EXPECT_EQ(run("replaceitemininventory", {r(RIFLE)}), num(0));                     // no receiver
  EXPECT_EQ(run("replaceitemininventory", {r(RIFLE)}, PLAYER_REF), num(0));         // not an inventory reference
  EXPECT_EQ(run("replaceitemininventory", {r(RIFLE), n(1), n(0)}, item), num(0));   // none moved
  // The third argument limits the swap to one unit, and the second keeps its condition.
  EXPECT_EQ(run("replaceitemininventory", {r(RIFLE), n(1), n(1)}, item), num(1));
  EXPECT_EQ(stacks(RIFLE), (sim::ItemStacks{{1, {.condition = 0.5f}}}));
  EXPECT_EQ(run("replaceitemininventory", {r(RIFLE)}, item), num(1));  // every unit, data dropped
  // The other two pistols arrive without a condition and therefore form a stack of their own
  // beside the first.
  EXPECT_EQ(stacks(RIFLE), (sim::ItemStacks{{2, {}}, {1, {.condition = 0.5f}}}));
  EXPECT_FALSE((*sim::inventory_mut(game.sim, PLAYER_REF))->items.contains(sample::PISTOL));
  EXPECT_EQ(run("replaceitemininventory", {r(RIFLE)}, item), num(0));

  // The equipped flag goes with the units, kept data or not (the player
  // carries five hats already).
  const FormId hat = held(sample::HAT, 1);
  // One of the six hats is worn, so two stacks are taken, and the result shows one equipped unit
  // beside five plain ones.
  ASSERT_TRUE(sim::equip_item(game.sim, PLAYER_REF, sample::HAT, {}, false));
  EXPECT_EQ(run("replaceitemininventory", {r(MOD_A), n(0)}, hat), num(1));
  EXPECT_EQ(stacks(MOD_A), (sim::ItemStacks{{5, {}}, {1, {.equipped = true}}}));
  // The index of worn items has to follow the swap as well: the new item in, the hat out.
  const std::vector<FormId>& worn = (*sim::inventory_mut(game.sim, PLAYER_REF))->equipped_index;
  EXPECT_NE(std::ranges::find(worn, MOD_A), worn.end());
  EXPECT_EQ(std::ranges::find(worn, sample::HAT), worn.end());
}

TEST_F(PpGame, TheSightingNodeHoldsForTheWeaponInHand) {
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, sample::PISTOL, 1, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::equip_item(game.sim, PLAYER_REF, sample::PISTOL, {}, false));
  EXPECT_EQ(run("getcurrentsightingnode"), str("##SightingNode"));
  run("setsightingnode", {s("ScopeNode")});
  EXPECT_EQ(run("getcurrentsightingnode"), str("ScopeNode"));
  run("setsightingnode", {s("Other")});  // in force for this weapon: kept
  EXPECT_EQ(run("getcurrentsightingnode"), str("ScopeNode"));
  ASSERT_TRUE(sim::unequip_item(game.sim, PLAYER_REF, sample::PISTOL));
  EXPECT_EQ(run("getcurrentsightingnode"), str("##SightingNode"));
  // The read just before dropped the name; taking the pistol up again would not restore it.
  EXPECT_FALSE(pp().sighting_node_override.name);
  // A name can also be set with empty hands, and a number is stored as its text.
  run("setsightingnode", {n(12)});
  EXPECT_EQ(run("getcurrentsightingnode"), str("12"));
}

TEST_F(PpGame, CameraRotationInDegrees) {
  (*sim::ref_mut(game.sim, PLAYER_REF))->rot = {0.5f, 0, -1};
  const std::vector<ScriptValue> v = values(run("getplayercamerarotation"));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], n(0));
  // 0.5 radians times 57.29577951308232. Both 0.5 and -1 are exact as floats, so the results can
  // be compared as doubles.
  EXPECT_DOUBLE_EQ(v[1].as_num()->value, 28.64788975654116);
  EXPECT_EQ(v[2], n(0));
  EXPECT_DOUBLE_EQ(v[3].as_num()->value, -57.29577951308232);
}

TEST_F(PpGame, DegradationMultipliers) {
  EXPECT_EQ(run("getweapondegradationmult", {r(sample::PISTOL)}), num(0.2));  // no setting: the default
  // The leading number is passed over in the search for a weapon, and the getter does not store
  // it.
  EXPECT_EQ(run("getweapondegradationmult", {n(1), r(WORN_GUN)}), num(0.75));  // the record's own
  // With no weapon at all the answer is 0 and not the default of 0.2.
  EXPECT_EQ(run("getweapondegradationmult"), num(0));

  // An instance stands for its parent; the number may come first.
  const FormId instance = made("newweaponinstance", {r(sample::PISTOL)});
  // The value is stored under the pistol, the instance's parent, which is why the pistol itself
  // answers 0.5 next.
  EXPECT_EQ(run("setweapondegradationmult", {n(0.5), r(instance)}), num(0));
  EXPECT_EQ(run("getweapondegradationmult", {r(sample::PISTOL)}), num(0.5));
  EXPECT_EQ(run("setweapondegradationmult", {r(sample::PISTOL_REF)}), num(0.5));  // no number: reads
  // One entry under the pistol shows that neither the instance nor the placed reference got an
  // entry of its own.
  EXPECT_EQ(pp().degradation_overrides, (std::map<FormId, double>{{sample::PISTOL, 0.5}}));
}

// An integer setting counts with its whole value, which a 32-bit float
// would round from 2^24 up.
TEST(PpSettings, DegradationFallsBackOnTheGameSetting) {
  struct Case {
    snap::Setting setting;
    double want;
  };
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold; a detour through
  // float would give 16777216.
  const Case cases[] = {
      {snap::Setting{0.25f}, 0.25},
      {snap::Setting{std::int32_t{2}}, 2},
      {snap::Setting{std::int32_t{16777217}}, 16777217},
      {snap::Setting{std::string{"0.5"}}, 0.2},  // not numeric: the default
  };
  for (const Case& c : cases) {
    testing::DataParts parts = pp_parts();
    // The setting is stored under a lowercase name while the code asks for it in mixed case, so
    // the lookup has to ignore case.
    parts.sim.settings["fdamagetoweaponvalue"] = c.setting;
    testing::DataGame g(parts);
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getweapondegradationmult", true, sample::PISTOL_REF, {}),
              num(c.want));
    // The record's own multiplier comes before the setting, whatever the setting holds.
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getweapondegradationmult", false, 0, {r(WORN_GUN)}),
              num(0.75));
  }
}

}  // namespace
}  // namespace ziz::game
