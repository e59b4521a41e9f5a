/*
 * Runs the commands by name on a small built game and compares their answers. parts() builds the
 * data and the OtherGame fixture makes a new game from it for each test, so nothing carries over
 * between tests. Within a test the rows of a Step table run in order on the same game, and many
 * rows depend on what earlier ones wrote. After the rows, tests look straight into the game or its
 * module state for effects that the answers do not show.
 */
#include "ziz/game/extender/nvse_other/nvse_other_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// num, ref and str build whole command answers to compare with.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
// n, r and s build bare values, used as arguments and as array elements.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

constexpr FormId CELL = 0x00A00001;
constexpr FormId NPC_BASE = 0x00A10001;
constexpr FormId ACTOR = 0x00A10002;
constexpr FormId SCRIPT_A = 0x00A20001;
constexpr FormId SCRIPT_B = 0x00A20002;
constexpr FormId SCRIPT_C = 0x00A20003;  // a GameMode block calling 0x1005 in an if, an OnAdd block calling 0x1006
constexpr FormId ITEM_C = 0x00A20004;    // runs SCRIPT_C
constexpr FormId ITEM = 0x00A30001;
constexpr FormId PACK_1 = 0x00A40001;
constexpr FormId PACK_2 = 0x00A40002;
constexpr FormId PACK_3 = 0x00A40003;
constexpr FormId PACK_4 = 0x00A40004;
constexpr FormId FACTION = 0x00A50001;

testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(NPC_BASE, "NPC_");
  p.place(ACTOR, NPC_BASE, "ACHR", CELL);
  // Three reference slots, where the 0 in the middle stands for a variable. The tests use it to
  // show that such a slot is counted but answers the null reference.
  p.add_script(SCRIPT_A, testing::compiled_script("ScriptA", {}, {0x14, 0, ITEM}));
  p.add_script(SCRIPT_B, testing::compiled_script("ScriptB"));
  {
    // The call to 0x1005 sits inside an if, so finding it takes a search below the top level of
    // the block.
    script::Stmt::If branch;
    branch.arms.push_back(script::Arm{{}, {testing::call_stmt(0x1005, 1)}});
    // The two blocks have different events, 0 and 7, and different opcodes, so a search with the
    // wrong block type must come back empty.
    p.add_script(SCRIPT_C, testing::compiled_script("ScriptC", {}, {0x14},
                                                    {script::ScriptBlock{.event = 0, .body = {script::Stmt{branch}}},
                                                     script::ScriptBlock{.event = 7, .body = {testing::call_stmt(0x1006)}}}));
    p.set_type(ITEM_C, "MISC");
    // Ties the item to the script through the loaded data, with no SetScript involved, so that a
    // form's own script can be tested too.
    p.data.base_scripts.insert_or_assign(ITEM_C, SCRIPT_C);
  }
  p.set_type(ITEM, "MISC");
  for (FormId pack : {PACK_1, PACK_2, PACK_3, PACK_4}) p.set_type(pack, "PACK");
  p.set_type(FACTION, "FACT");
  // The second entry is empty on purpose: it tells an empty entry inside the list from an index
  // past its end, though both answer null.
  p.data.default_objects = {0x14, std::nullopt};
  // PACK_1 has package data without a place, so the setters have to create one.
  p.data.packages.insert_or_assign(PACK_1, snap::PackageData{});
  snap::PackageData placed;
  // PACK_2 starts with a place at ACTOR and radius 30, so writing the same values again can be
  // shown to store nothing.
  placed.location = snap::PackageLocation{snap::LocationKind(std::in_place_index<0>, ACTOR), 30};
  p.data.packages.insert_or_assign(PACK_2, placed);
  return p;
}

// Holds the game under test and two helpers, one to run a command and one to unpack an array it
// answers.
struct OtherGame : ::testing::Test {
  testing::DataGame g{parts()};
  // When on is left out, the command runs without a receiver, which is not the same as running on
  // form 0.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Gives an empty vector when the answer is not an array or its id is unknown, so tests check the
  // size before they index into it.
  std::vector<ScriptValue> elements(const CommandResult& result) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    if (v == nullptr || !v->is_array()) return out;
    const script::ArrayEntry* entry = script::array_get(g.game.arrays, v->as_array()->id);
    if (entry == nullptr) return out;
    for (const auto& [key, value] : entry->entries) out.push_back(value);
    return out;
  }
};

// One row of a command table: name, arguments, optional receiver and the expected answer.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

// Checks the table from both sides: each listed name reaches a handler, and names close to a
// listed one do not.
TEST_F(OtherGame, EveryNameOfTheTableIsAnsweredAndNoOther) {
  // Pins the number of commands, so adding or dropping a table entry has to be matched here.
  EXPECT_EQ(NVSE_OTHER_NAMES.size(), 82u);
  for (const std::string_view name : NVSE_OTHER_NAMES) {
    const CommandResult result =
        nvse_other_commands(g.game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, {}});
    // The call has no arguments and no receiver, so this also shows that each handler copes with
    // an empty call. The answer itself does not matter as long as it is not NotMine.
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(result.v)) << name;
  }
  // A shorter vanilla name, a name that mixes two real ones, a cut-off one and one in mixed case.
  // The last shows that matching here is case-sensitive, so names must be in lower case before
  // they arrive.
  for (const char* other : {"addspell", "getpackagelocationreference", "getflagslo", "GetFlagsLow"})
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
        nvse_other_commands(g.game, DispatchCall{CommandContext{}, other, false, 0, std::nullopt, {}}).v))
        << other;
}

// Without a script argument the explicit references are those of the
// script whose command is running, as the script host records it.
TEST_F(OtherGame, ExplicitReferencesOfTheCallingScript) {
  // Works on copies of the compiled unit, because the owner is what the cases vary and the game's
  // own script must stay as it is.
  snap::CompiledScript unit = *script_by_id(g.game.data, SCRIPT_A);
  unit.header.owner = script::UnitOwner::Script{SCRIPT_A};
  snap::CompiledScript stage_result = unit;
  // The same references under a quest stage as owner. A count of 0 for it shows that the answer
  // follows the owning script form, not the unit that happens to be running.
  stage_result.header.owner = script::UnitOwner::QuestStage{0x00A60001, 10, 0};
  const script::CallReceiver none{script::CallReceiver::None{}};
  const struct {
    const snap::CompiledScript* running;
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  } cases[] = {
      {&unit, "GetNumExplicitRefs", {}, num(3)},
      {&unit, "GetNthExplicitRef", {n(2)}, ref(ITEM)},
      {&unit, "GetNthExplicitRef", {n(0)}, ref(0x14)},
      {&unit, "GetNthExplicitRef", {n(3)}, ref(0)},
      {&unit, "GetNumExplicitRefs", {r(SCRIPT_B)}, num(0)},  // a script named wins
      {&stage_result, "GetNumExplicitRefs", {}, num(0)},    // no script form runs
      {&stage_result, "GetNthExplicitRef", {n(0)}, ref(0)},
  };
  for (const auto& c : cases) {
    // A new host run for each case sets the running unit again, so no case sees the calling script
    // of the one before.
    testing::HostRun run(g.game, *c.running);
    EXPECT_EQ(run.host.call_command(c.name, none, c.args), c.answer) << c.name << ::testing::PrintToString(c.args);
  }
}

TEST_F(OtherGame, ScriptsFlagsAndFormData) {
  // The rows form one chain. ITEM goes from no script to SCRIPT_A, then SCRIPT_B, then none, and
  // each answer is the script before that step. The flag rows build on each other too: the low
  // half becomes 0xFFFF, the high half 3, and the low half must still read 0xFFFF.
  const Step steps[] = {
      // The previous script comes back; a text for the script removes it.
      {"setscript", {r(SCRIPT_A), r(ITEM)}, {}, ref(0)},
      // A form's script is the one it now runs.
      {"getnumexplicitrefs", {r(ITEM)}, {}, num(3)},
      {"setscript", {r(SCRIPT_B), r(ITEM)}, {}, ref(SCRIPT_A)},
      {"setscript", {s("x")}, ITEM, ref(SCRIPT_B)},
      {"removescript", {r(ITEM)}, {}, ref(0)},
      {"getnumexplicitrefs", {r(SCRIPT_A)}, {}, num(3)},
      {"getnthexplicitref", {n(0), r(SCRIPT_A)}, {}, ref(0x14)},
      {"getnthexplicitref", {n(1), r(SCRIPT_A)}, {}, ref(0)},  // a variable, not a form
      {"getnthexplicitref", {n(3), r(SCRIPT_A)}, {}, ref(0)},  // the count itself
      {"getnthexplicitref", {n(2), r(SCRIPT_A)}, {}, ref(ITEM)},
      {"hasscriptcommand", {n(-1), r(SCRIPT_A)}, {}, num(0)},
      {"hasscriptcommand", {n(5), r(SCRIPT_A), s("x")}, {}, num(0)},
      // A call nested in an if of any block; the block type narrows it.
      {"hasscriptcommand", {n(0x1005), r(SCRIPT_C)}, {}, num(1)},
      {"hasscriptcommand", {n(0x1006), r(ITEM_C)}, {}, num(1)},
      {"hasscriptcommand", {n(0x1005), r(SCRIPT_C), n(0)}, {}, num(1)},
      {"hasscriptcommand", {n(0x1005), r(SCRIPT_C), n(7)}, {}, num(0)},
      {"hasscriptcommand", {n(0x1006), r(SCRIPT_C), n(7)}, {}, num(1)},
      {"hasscriptcommand", {n(0x1007), r(SCRIPT_C)}, {}, num(0)},
      {"hasscriptcommand", {n(0x1005 + 0.5), r(SCRIPT_C)}, {}, num(1)},
      {"hasscriptcommand", {n(0x1005 + 65536.0), r(SCRIPT_C)}, {}, num(0)},
      // Flags: the low half cut to 16 bits, the id taken as given.
      {"setflagslow", {n(65536), r(ACTOR)}, {}, num(0)},
      {"getflagslow", {r(ACTOR)}, {}, num(0)},
      {"setflagslow", {n(-1)}, ACTOR, num(0)},
      {"getflagslow", {}, ACTOR, num(0xFFFF)},
      {"setflagshigh", {n(3), r(ACTOR)}, {}, num(0)},
      {"getflagshigh", {r(ACTOR)}, {}, num(3)},
      {"getflagslow", {r(ACTOR)}, {}, num(0xFFFF)},
      // The receiver must be a reference, the type exact.
      {"getisformtype", {s("NPC_")}, ACTOR, num(1)},
      {"getisformtype", {s("npc_")}, ACTOR, num(0)},
      {"getisformtype", {s("NPC_")}, NPC_BASE, num(0)},
      {"getnthdefaultform", {n(0)}, {}, ref(0x14)},
      {"getnthdefaultform", {n(1)}, {}, ref(0)},
      {"getnthdefaultform", {n(-1)}, {}, ref(0)},
      {"setnthdefaultform", {n(5), r(ITEM)}, {}, num(0)},
      {"getnthdefaultform", {n(4)}, {}, ref(0)},
      {"getnthdefaultform", {n(5)}, {}, ref(ITEM)},
      {"getnthdefaultform", {n(6)}, {}, ref(0)},
      {"setiscontrol", {n(65536), n(1)}, {}, num(0)},
      {"setiscontrol", {n(-1), n(1)}, {}, num(0)},
      {"setiscontrol", {n(42), n(1)}, {}, num(0)},
      {"setnthfactionranknameex", {s("Boss"), r(FACTION), n(2), n(1)}, {}, num(0)},
      {"setnthfactionranknameex", {s("Nobody"), r(FACTION), n(-1)}, {}, num(0)},
      {"seteditorid", {r(ITEM), s("NewName")}, {}, num(0)},
      {"getpaired", {n(1)}, {}, num(0)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  Game& game = g.game;
  // Removing a script leaves an entry with an empty value. at() would throw if the entry had been
  // erased instead.
  EXPECT_EQ(game.script_overrides.at(ITEM), std::nullopt);
  EXPECT_FALSE(game.script_overrides.contains(ACTOR));
  run("removescript", {r(SCRIPT_B)});  // a form without a script: nothing written
  EXPECT_FALSE(game.script_overrides.contains(SCRIPT_B));
  // Read through form_flags as well, to show that the command changed the flags the rest of the
  // game reads.
  EXPECT_EQ(form_flags(game, ACTOR) >> 16, 3u);
  const ExtenderModuleState& side = *module_state_if(game);
  // Only 42 got in. Had 65536 been cast without the range check, a 0 would be in the set, and -1
  // would have left 65535.
  EXPECT_EQ(side.control_keys, (std::set<std::uint16_t>{42}));
  EXPECT_EQ(game.runtime_editor_ids.at(ITEM), "NewName");
  // The title for rank -1 was refused, so one entry remains, stored under the flag the fourth
  // argument gave.
  EXPECT_EQ(game.rank_titles.size(), 1u);
  EXPECT_EQ(game.rank_titles.at({FACTION, 2, true}), "Boss");
  const std::vector<ScriptValue> defaults = elements(run("getdefaultforms"));
  // The highest edit is at index 5, so the list has six entries: two loaded, three empty ones
  // between and the edit. The empty ones arrive as null references.
  ASSERT_EQ(defaults.size(), 6u);
  EXPECT_EQ(defaults[0], r(0x14));
  EXPECT_EQ(defaults[3], r(0));
  EXPECT_EQ(defaults[5], r(ITEM));
}

// Tries the last index an array can hold and several beyond it, then checks that reading one entry
// stays cheap when the list is as long as it can be.
TEST_F(OtherGame, DefaultFormIndicesStopAtTheArrayCap) {
  const double last = static_cast<double>(script::ARRAY_ELEMENT_CAP - 1);
  struct Case {
    double index;
    bool kept;
  };
  // 1e12 fits a 64-bit integer but lies past the cap. 9.3e18 and infinity do not fit and are
  // saturated first, and the cap then refuses them as well.
  const Case cases[] = {
      {last, true}, {last + 1, false}, {1e12, false}, {9.3e18, false}, {INFINITY, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("setnthdefaultform", {n(c.index), r(ITEM)}), num(0)) << c.index;
    // Only the first, the last index an array can hold, is kept.
    ASSERT_NE(module_state_if(g.game), nullptr);
    // The same single entry is expected on each pass, since the first case stored it and the later
    // ones must add nothing.
    EXPECT_EQ(module_state_if(g.game)->default_form_edits,
              (std::map<std::uint64_t, FormId>{{script::ARRAY_ELEMENT_CAP - 1, ITEM}}))
        << c.index;
    // Reading a refused index answers the null reference, as for any index past the end.
    EXPECT_EQ(run("getnthdefaultform", {n(c.index)}), ref(c.kept ? ITEM : 0)) << c.index;
  }
  // Reading one entry of a list that long costs the entry, not the list.
  const auto start = ziz::testing::process_cpu_time();
  // The edit at the last index makes the merged list as long as the cap, so building it for each
  // of these 10,000 reads would run far past the limit below. The index before the last is a gap
  // and answers null.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(run("getnthdefaultform", {n(0)}), ref(0x14));
    ASSERT_EQ(run("getnthdefaultform", {n(last - 1)}), ref(0));
  }
  // Measures processor time of the process, so a busy machine that keeps the test waiting does not
  // fail it.
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(5));
  // Asks for the whole list once, to show that the far edit still counts towards its length.
  EXPECT_EQ(elements(run("getdefaultforms")).size(), script::ARRAY_ELEMENT_CAP);
}

TEST_F(OtherGame, PackageListsOfActors) {
  Game& game = g.game;
  const std::vector<FormId> three{PACK_1, PACK_2, PACK_3};
  // The list belongs to the base while the commands run on ACTOR, so the rows also show that a
  // reference edits its base's list.
  game.package_list_overrides[NPC_BASE] = three;
  // The list starts as packages 1, 2, 3. The first append answers 2, the old last index, while an
  // insert at the length answers 3, the place taken. Removing index 0 from 1, 2, 3, 4 answers
  // PACK_2, the package that moves into the freed place, and removing the last answers null
  // because nothing follows it.
  const Step steps[] = {
      {"addpackageat", {r(PACK_4)}, ACTOR, num(2)},  // the index that was last before the append
      {"removepackageat", {}, ACTOR, ref(0)},        // the last removed
      {"addpackageat", {r(PACK_4), n(3)}, ACTOR, num(3)},  // at the length: appended
      {"addpackageat", {r(PACK_4), n(9)}, ACTOR, num(-1)},
      {"addpackageat", {r(ITEM), n(0)}, ACTOR, num(0)},  // not a package
      {"removepackageat", {n(0)}, ACTOR, ref(PACK_2)},
      {"removepackageat", {n(7)}, ACTOR, ref(0)},
      {"removeallpackages", {r(ACTOR)}, ACTOR, num(0)},
      {"addpackageat", {r(PACK_1)}, ACTOR, num(0)},  // on an empty list
  };
  for (const Step& step : steps) {
    EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
    // Looks at the list right after index 9 was refused, since later rows change it and the final
    // check could not show that the refusal left it alone.
    if (std::string_view(step.name) == "addpackageat" && step.args.size() == 2 && step.args[1] == n(9)) {
      EXPECT_EQ(game.package_list_overrides.at(NPC_BASE), (std::vector<FormId>{PACK_1, PACK_2, PACK_3, PACK_4}));
    }
  }
  // The list was cleared and then given PACK_1, so exactly that one entry must remain.
  EXPECT_EQ(game.package_list_overrides.at(NPC_BASE), (std::vector<FormId>{PACK_1}));
}

// The actor may be given as its base form: the command edits the list the
// base has, never an empty one written over it.
TEST_F(OtherGame, PackageListOfABaseGivenAsItself) {
  Game& game = g.game;
  game.package_list_overrides[NPC_BASE] = {PACK_1, PACK_2, PACK_3};
  // With no receiver, the third argument names whose list to edit. The index equals the length, so
  // the package is appended and the answer is 3.
  EXPECT_EQ(run("addpackageat", {r(PACK_4), n(3), r(NPC_BASE)}), num(3));
  EXPECT_EQ(game.package_list_overrides.at(NPC_BASE), (std::vector<FormId>{PACK_1, PACK_2, PACK_3, PACK_4}));
  // PACK_2 is the new first entry after PACK_1 has gone.
  EXPECT_EQ(run("removepackageat", {n(0), r(NPC_BASE)}), ref(PACK_2));
  EXPECT_EQ(game.package_list_overrides.at(NPC_BASE), (std::vector<FormId>{PACK_2, PACK_3, PACK_4}));
}

TEST_F(OtherGame, PackagePlacesAndTargets) {
  Game& game = g.game;
  // The rows for PACK_1 build on each other. 1e12 is saturated to 2147483647, the largest 32-bit
  // integer, and the place created with that radius keeps it when a reference is set later.
  const Step steps[] = {
      {"getpackagelocation", {r(PACK_2)}, {}, ref(ACTOR)},
      {"getpackagelocationradius", {r(PACK_2)}, {}, num(30)},
      {"getpackagelocation", {r(PACK_1)}, {}, ref(0)},
      {"getpackagelocationradius", {r(PACK_1)}, {}, num(0)},
      // A package without a place gets one of kind 2, which names no reference.
      {"setpackagelocationradius", {r(PACK_1), n(1e12)}, {}, num(0)},
      {"getpackagelocationradius", {r(PACK_1)}, {}, num(2147483647)},
      {"getpackagelocation", {r(PACK_1)}, {}, ref(0)},
      {"setpackagelocationreference", {r(PACK_1), r(ITEM)}, {}, num(0)},
      {"getpackagelocation", {r(PACK_1)}, {}, ref(ITEM)},
      {"getpackagelocationradius", {r(PACK_1)}, {}, num(2147483647)},  // the radius stays
      {"setpackagetargetreference", {r(PACK_1)}, ACTOR, num(0)},
      {"getpackagelocation", {n(0.5)}, {}, ref(0)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  // The target row gave no reference argument, so the receiver, ACTOR, became the target. No
  // command here reads the target back, hence the look into package_edits.
  ASSERT_TRUE(game.package_edits.at(PACK_1).target.has_value());
  EXPECT_EQ(game.package_edits.at(PACK_1).target->kind, snap::TargetKind(std::in_place_index<0>, ACTOR));
  // A change that leaves the record as it was stores nothing.
  run("setpackagelocationreference", {r(PACK_2), r(ACTOR)});
  // PACK_2 was loaded with ACTOR and 30, so neither of these calls changes anything and no edit
  // may appear for it.
  run("setpackagelocationradius", {r(PACK_2), n(30)});
  EXPECT_FALSE(game.package_edits.contains(PACK_2));
}

TEST_F(OtherGame, ModelAndIconPaths) {
  Game& game = g.game;
  // The biped number picks the field. The model written under 1 is the one GetScopeModelPath
  // reads, the one under 2 lands in MOD2, and an icon written under 3 is read back under 1. A
  // number given as text finds no path, and the last row reads the icon that was set through ACTOR
  // on its base.
  const Step steps[] = {
      {"setmodelpath", {s("a.nif"), r(ITEM)}, {}, num(1)},
      {"setmodelpath", {n(1), r(ITEM)}, {}, num(0)},  // no path
      {"settexturepath", {s("i.dds")}, ACTOR, num(0)},  // on the base
      {"setbipedmodelpath", {s("m3.nif"), n(1), r(ITEM)}, {}, num(0)},
      {"setbipedmodelpath", {s("m2.nif"), n(2), r(ITEM)}, {}, num(0)},
      {"setbipedmodelpath", {s("none.nif"), n(4), r(ITEM)}, {}, num(0)},
      {"setbipediconpath", {s("f.dds"), n(3), r(ITEM)}, {}, num(0)},
      {"getscopemodelpath", {r(ITEM)}, {}, str("m3.nif")},
      {"getbipediconpath", {n(1), r(ITEM)}, {}, str("f.dds")},
      {"getbipediconpath", {s("1"), r(ITEM)}, {}, str("")},
      {"getbipediconpath", {n(0)}, ACTOR, str("i.dds")},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  EXPECT_EQ(get_form_field(game, ITEM, "MODL", ""), ScriptValue::str("a.nif"));
  EXPECT_EQ(get_form_field(game, ITEM, "MOD2", ""), ScriptValue::str("m2.nif"));
  // Number 4 picks no field, and the row that used it must not have created one.
  EXPECT_EQ(get_form_field(game, ITEM, "MOD4", ""), std::nullopt);
  // A base a temporary scene placed keeps its model and script.
  game.sim.scene_copies[ITEM] = sim::SceneSource{};
  // The refusal comes as a failure with a message, not as the 0 that a missing path gives.
  EXPECT_EQ(run("setmodelpath", {s("b.nif"), r(ITEM)}),
            CommandResult{CommandResult::Failed{"model replacement after temporary scene placement is not supported yet"}});
  // The limit covers models and scripts but not icons, so this call goes through for the same
  // item.
  EXPECT_EQ(run("settexturepath", {s("j.dds"), r(ITEM)}), num(0));
  EXPECT_EQ(run("setscript", {r(SCRIPT_A), r(ITEM)}),
            CommandResult{CommandResult::Failed{"script changes after temporary scene placement are not supported yet"}});
  // The refused model change must leave the earlier path in place.
  EXPECT_EQ(get_form_field(game, ITEM, "MODL", ""), ScriptValue::str("a.nif"));
}

TEST_F(OtherGame, ControlsDisabledByScripts) {
  Game& game = g.game;
  // Controls are held under the name of the calling source, so changing the name makes the next
  // commands act as another script.
  auto from = [&](std::string name) { game.calling_source.name = std::move(name); };
  // A source without an entry reads as seven zeros. For that reason the tests use contains where
  // the entry itself must be gone.
  auto held = [&](const std::string& key) {
    auto it = game.controls_disabled_sources.find(key);
    return it == game.controls_disabled_sources.end() ? std::array<std::uint8_t, 7>{} : it->second;
  };
  from("a");
  run("disableplayercontrolsalt");
  // Without arguments the first four controls are disabled and the other three left alone.
  EXPECT_EQ(held("a"), (std::array<std::uint8_t, 7>{1, 1, 1, 1, 0, 0, 0}));
  run("enableplayercontrolsalt");
  // Once a source holds no control, its entry is erased and not kept as zeros.
  EXPECT_FALSE(game.controls_disabled_sources.contains("a"));
  run("disableplayercontrolsaltex", {n(2)});  // mask bit 1 is control 4
  EXPECT_EQ(held("a"), (std::array<std::uint8_t, 7>{0, 0, 0, 0, 1, 0, 0}));
  // An empty mask names no control, so control 4 stays disabled.
  run("enableplayercontrolsaltex", {n(0)});
  EXPECT_EQ(held("a"), (std::array<std::uint8_t, 7>{0, 0, 0, 0, 1, 0, 0}));
  run("enableplayercontrolsaltex", {n(2)});
  EXPECT_FALSE(game.controls_disabled_sources.contains("a"));
  run("disableplayercontrolsalt", {n(1), n(0)});  // control 1 as it was, 2 and 3 by default
  EXPECT_EQ(held("a"), (std::array<std::uint8_t, 7>{1, 0, 1, 1, 0, 0, 0}));

  // From here b asks while a still holds controls 0, 2 and 3, which separates a source's own holds
  // from those of another.
  from("b");
  // The first argument chooses whose holds count: 0 finds nothing because b holds none, while 1
  // finds what a holds. The arguments after it narrow the question to certain controls.
  const Step asks[] = {
      {"getplayercontrolsdisabledalt", {n(0)}, {}, num(0)},
      {"getplayercontrolsdisabledalt", {n(1)}, {}, num(1)},
      {"getplayercontrolsdisabledalt", {n(1), n(0), n(1)}, {}, num(0)},  // only control 1, which is free
      {"gpcdex", {n(1), n(8)}, {}, num(1)},                              // mask bit 3: control 2
      {"getplayercontrolsdisabledaltex", {n(1), n(4)}, {}, num(0)},      // bit 2: control 1
      {"getplayercontrolsdisabledaltex", {n(1), n(2)}, {}, num(0)},      // bit 1: control 4
  };
  for (const Step& step : asks)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  game.controls_disabled_sources.clear();
  // This sets the player's own flag with no script source behind it, so asking with 2 finds it and
  // asking with 1 does not.
  game.player.controls_disabled[5] = true;
  EXPECT_EQ(run("getplayercontrolsdisabledalt", {n(2)}), num(1));
  EXPECT_EQ(run("getplayercontrolsdisabledalt", {n(1)}), num(0));
}

TEST_F(OtherGame, HotkeysDoorsAndConsoleState) {
  Game& game = g.game;
  // Rows in order on one game. Hotkeys 0 and 9 are out of range and answer the number 0, while 3
  // is a valid but empty key and answers the null reference. SetConsoleEcho without an argument
  // switches echo on, and its answer is the state before the call.
  const Step steps[] = {
      {"gethotkeyitem", {n(0)}, {}, num(0)},
      {"gethotkeyitem", {n(9)}, {}, num(0)},
      {"gethotkeyitem", {n(3)}, {}, ref(0)},
      {"sethotkeyitem", {n(3), r(ITEM)}, {}, num(0)},  // the player carries none
      {"gethotkeyitem", {n(3)}, {}, ref(0)},
      {"getconsoleecho", {}, {}, num(0)},
      {"setconsoleecho", {}, {}, num(0)},
      {"getconsoleecho", {}, {}, num(1)},
      {"setconsoleecho", {n(0)}, {}, num(1)},
      {"hasconsoleoutputfilename", {}, {}, num(0)},
      {"getconsoleoutputfilename", {}, {}, str("")},
      {"setdoorteleport", {r(ACTOR), n(1), n(2), n(3), n(90)}, ACTOR, num(0)},
      {"getdoorteleportx", {}, ACTOR, num(1)},
      {"getdoorteleportz", {}, ACTOR, num(3)},
      {"getdoorteleportrot", {}, {}, num(0)},  // no receiver
      {"getfalloutdirectory", {}, {}, str("")},
      {"objectunderreticle", {n(0), n(100)}, {}, ref(0)},  // no camera pose
      {"getcurrentobjective", {}, {}, num(0)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  // Compared with a tolerance, because the angle does not have to come back as exactly 90.
  const auto rot = std::get<ScriptValue>(run("getdoorteleportrot", {}, ACTOR).v).as_num()->value;
  EXPECT_NEAR(rot, 90, 1e-4);
  // A rotation given as text counts as 0, so the earlier 90 is replaced and not kept.
  run("setdoorteleport", {r(ACTOR), n(1), n(2), n(3), s("x")}, ACTOR);
  EXPECT_EQ(run("getdoorteleportrot", {}, ACTOR), num(0));
  run("endvatscam");
  // The command answers nothing useful, so the flags it leaves in the module state are checked
  // directly.
  EXPECT_EQ(module_state_if(game)->vats_flags, (std::array<bool, 2>{false, true}));
  game.current_objective = 7;
  EXPECT_EQ(run("getcurrentobjective"), num(7));
}

TEST_F(OtherGame, ObjectUnderReticleCastsThroughTheThreadsService) {
  Game& game = g.game;
  // With this pose the casts run along x, so the first coordinate of each end is enough to show
  // where a cast starts and how far it goes.
  module_state(game).camera_pose = std::array<float, 6>{0, 0, 0, 1, 0, 0};
  std::vector<std::pair<float, float>> casts;
  auto caster = std::make_shared<ReticleRayCaster>();
  // Records both ends of each cast and then reports a hit, so a null answer from the command means
  // that no cast was made.
  caster->cast = [&](const std::array<float, 3>& from, const std::array<float, 3>& to) -> std::optional<FormId> {
    casts.emplace_back(from[0], to[0]);
    return ACTOR;
  };
  ThreadHooks hooks;
  hooks.scene_query = caster;
  // The hooks hold for this scope, so the commands below find the caster and later tests do not.
  ScopedThreadHooks scoped(hooks);
  // The two numbers are the nearest and the farthest distance. 100000 is cut to 50000, a far end
  // nearer than the near end makes no cast, and a negative start becomes 0.
  EXPECT_EQ(run("objectunderreticle", {n(0), n(100000)}), ref(ACTOR));
  EXPECT_EQ(run("objectunderreticle", {n(10), n(5)}), ref(0));
  EXPECT_EQ(run("objectunderreticle", {n(-3), n(20)}), ref(ACTOR));
  // Two entries for three calls confirm that the reversed range was refused before any ray was
  // cast.
  EXPECT_EQ(casts, (std::vector<std::pair<float, float>>{{0, 50000}, {0, 20}}));
}

}  // namespace
}  // namespace ziz::game
