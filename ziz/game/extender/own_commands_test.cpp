/*
 * Calls the dispatcher's own commands by name on a small game built by parts(), and compares each
 * result with the expected value, neutral answers for bad indexes and wrong forms included. The
 * fixture is built anew for each test, so edits to lists, variables and override maps do not carry
 * over. Within one test the calls share that game and build on each other, so their order matters.
 * Arguments and receiver travel separately, because some commands accept the form either way and
 * others read only the receiver.
 */
#include "ziz/game/extender/own_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::compiled_script;
using testing::DataGame;
using testing::DataParts;

// parts() gives A to D no records, so what commands answer about them comes from the edits a test
// makes.
constexpr FormId LIST = 0x7300, A = 0x7301, B = 0x7302, C = 0x7303, D = 0x7304;
constexpr FormId SCRIPT = 0x7310, QUEST = 0x7311;
// NPC bases: TRAITS_CHILD takes its traits and factions from NPC, NPC's own
// template is a creature, which supplies nothing.
constexpr FormId NPC = 0x7320, TRAITS_CHILD = 0x7321, CREATURE = 0x7322;
// The digits of RACE must match the RNAM text in NPC's record. 0x7332 is also the race in the
// creature's record, so a walk that wrongly went on into the creature would not answer RACE.
constexpr FormId RACE = 0x7330, OVERRIDE_RACE = 0x7332;  // TRAITS_CHILD names 0x7331 itself
constexpr FormId FACTION_A = 0x7340, FACTION_B = 0x7341;
constexpr FormId PACKAGE_NEAR = 0x7350, PACKAGE_WANDER = 0x7351;
constexpr FormId HELMET = 0x7360, BOOTS = 0x7361;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }

// Lays out the data so that a wrong source gives a different answer: a base and its template
// differ in race and faction ranks, and the two armours share one biped bit.
DataParts parts() {
  DataParts p;
  p.data.plugin_names = {"FalloutNV.esm", "Mod.esp"};
  p.set_type(LIST, "FLST");
  // The variable names are in mixed case while the tests ask in lower or upper case, so the lookup
  // has to ignore case.
  p.add_script(SCRIPT, compiled_script("QuestScript", {{0, "Count", false}, {1, "Target", false}, {2, "Text", false}}));
  p.data.quests[QUEST].script = SCRIPT;
  // Objective 20 is entered before 10, yet the test expects 20 at index 1: the commands count by
  // ascending objective number.
  p.data.quests[QUEST].objectives[20] = {};
  p.data.quests[QUEST].objectives[10] = {};

  p.add_record(NPC, "NPC_", {{"RNAM", "\"0x00007330\""}});
  p.add_record(TRAITS_CHILD, "NPC_", {{"RNAM", "\"0x00007331\""}});
  p.add_record(CREATURE, "CREA", {{"RNAM", "\"0x00007332\""}});
  snap::ActorBaseData& npc = p.data.actor_bases[NPC];
  npc.signature = testing::sig("NPC_");
  // The rank is a signed byte: 0xFF is 255, and 255 - 256 gives the -1 that getbasenthrank
  // answers.
  npc.factions = {{FACTION_A, 2}, {FACTION_B, 0xFF}};
  npc.template_id = CREATURE;
  npc.template_traits = true;
  snap::ActorBaseData& child = p.data.actor_bases[TRAITS_CHILD];
  child.signature = testing::sig("NPC_");
  // Rank 9 differs from the 2 NPC holds for the same faction, so the two lists can be told apart.
  // With template_factions set, NPC's list must win.
  child.factions = {{FACTION_A, 9}};
  child.template_id = NPC;
  child.template_traits = true;
  child.template_factions = true;
  p.data.actor_bases[CREATURE].signature = testing::sig("CREA");

  // The alternative is picked by position, so reordering those of TargetKind changes what this
  // builds or stops it compiling.
  const snap::TargetKind object_type{std::in_place_index<4>, std::int64_t{0}};
  // The distance is negative to show that getpackagetargetdistance returns it with its sign.
  p.data.packages[PACKAGE_NEAR].target = snap::PackageTarget{object_type, -512};
  p.data.packages[PACKAGE_WANDER] = {};
  // Flags 4 is bit 2 alone, and flags 6 below is bits 1 and 2, so both items answer for slot 2 and
  // only the boots for slot 1.
  p.add_record(HELMET, "ARMO", {{"BMDT", R"({"biped_flags":4})"}});
  p.add_record(BOOTS, "ARMO", {{"BMDT", R"({"biped_flags":6})"}});
  return p;
}

class OwnCommands : public ::testing::Test {
 protected:
  OwnCommands() : g(parts()) { form_list_mut(g.game, LIST) = {A, B, C}; }
  // Without a receiver the flag is false and the id 0, so the dispatcher can tell a missing
  // receiver from a given one.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0), args);
  }
  // Returns a copy, so a comparison cannot change the list.
  FormList list() { return form_list_mut(g.game, LIST); }
  DataGame g;
};

TEST_F(OwnCommands, LoadOrder) {
  EXPECT_EQ(call("getnumloadedmods", {}), num(2));
  EXPECT_EQ(call("getnthmodname", {ScriptValue::num(1)}), str("Mod.esp"));
  // Indexes start at 0, so with two plugins 2 is the first one past the end.
  EXPECT_EQ(call("getnthmodname", {ScriptValue::num(2)}), str(""));
  EXPECT_EQ(call("getnthmodname", {ScriptValue::num(-1)}), str(""));
}

TEST_F(OwnCommands, FormListEdits) {
  const ScriptValue list_arg = ScriptValue::ref(LIST);
  // Index 100 lies past the three forms, so D is appended and the answer is the index it got, 3.
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(D), ScriptValue::num(100)}), num(3));
  EXPECT_EQ(list(), (FormList{A, B, C, D}));
  // With -1 as the index nothing is added.
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(D), ScriptValue::num(-1)}), num(-1));
  // Index 0 is usable here, but with the fourth argument set a form already in the list is turned
  // down.
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(D), ScriptValue::num(0), ScriptValue::num(1)}), num(-1));
  // Index -2 appends. A goes in a second time, at index 4, so without the fourth argument a
  // duplicate is accepted.
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(A), ScriptValue::num(-2)}), num(4));
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::num(0)}), num(-1));
  EXPECT_EQ(list(), (FormList{A, B, C, D, A}));
  EXPECT_EQ(call("listgetformindex", {list_arg, ScriptValue::ref(A)}), num(0));
  // Removes only the first A and answers the index it had, which leaves B, C, D, A.
  EXPECT_EQ(call("listremoveform", {list_arg, ScriptValue::ref(A)}), num(0));
  EXPECT_EQ(call("listgetnthform", {list_arg, ScriptValue::num(1)}), ref(C));
  EXPECT_EQ(call("listgetnthform", {list_arg, ScriptValue::num(9)}), ref(0));
  // Without an index the last form goes, here the second A. The call after it takes B from the
  // front.
  EXPECT_EQ(call("listremoventhform", {list_arg}), ref(A));
  EXPECT_EQ(call("listremoventhform", {list_arg, ScriptValue::num(0)}), ref(B));
  EXPECT_EQ(list(), (FormList{C, D}));
  EXPECT_EQ(call("listclear", {list_arg}), num(0));
  EXPECT_EQ(call("listremoventhform", {list_arg}), ref(0));
  EXPECT_EQ(call("listgetformindex", {list_arg, ScriptValue::ref(A)}), num(-1));
}

TEST_F(OwnCommands, QuestScriptVariables) {
  const ScriptValue quest = ScriptValue::ref(QUEST);
  EXPECT_EQ(call("hasvariable", {ScriptValue::str("count"), quest}), num(1));
  EXPECT_EQ(call("hasvariable", {ScriptValue::str("missing"), quest}), num(0));
  EXPECT_EQ(call("setvariable", {ScriptValue::str("COUNT"), ScriptValue::num(0.5), quest}), num(0));
  EXPECT_EQ(call("getvariable", {ScriptValue::str("count"), quest}), num(0.5));
  // Count holds 0.5, a plain number, so reading it as a form gives form 0.
  EXPECT_EQ(call("getrefvariable", {ScriptValue::str("count"), quest}), ref(0));
  EXPECT_EQ(call("setrefvariable", {ScriptValue::str("target"), ScriptValue::ref(A), quest}), num(0));
  // A form variable read as a number gives the form's id: 0x7301 is 29441.
  EXPECT_EQ(call("getvariable", {ScriptValue::str("target"), quest}), num(A));
  EXPECT_EQ(call("getrefvariable", {ScriptValue::str("target"), quest}), ref(A));
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str(""));
  EXPECT_EQ(call("setstringvariable", {ScriptValue::str("text"), ScriptValue::str("hello"), quest}), num(0));
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str("hello"));
  // The count is taken after Text got its first string, so the next call must reuse that string's
  // id instead of adding an entry.
  const std::size_t strings = g.game.arrays.strings.size();
  EXPECT_EQ(call("setstringvariable", {ScriptValue::str("text"), ScriptValue::str("again"), quest}), num(0));
  EXPECT_EQ(g.game.arrays.strings.size(), strings);  // the string it names is replaced
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str("again"));
  // Without the quest's script the neutral answers.
  EXPECT_EQ(call("getrefvariable", {ScriptValue::str("target")}), ref(0));
  // The neutral answer is an array value with id 0, not a number or a form.
  EXPECT_EQ(call("getarrayvariable", {ScriptValue::str("target")}), CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(call("getvariable", {ScriptValue::str("count")}, QUEST), num(0.5));  // the receiver's quest
}

// A new string takes the id the interpreter's string variables would: never
// one whose text another variable holds, even once the counter went round.
TEST_F(OwnCommands, SetStringVariableNeverTakesAnotherVariablesText) {
  const ScriptValue quest = ScriptValue::ref(QUEST);
  g.game.arrays.strings[1] = "other";
  // This is the top of the 32-bit range, so the counter goes round. Id 1 already holds "other",
  // and the counter ends on 2.
  g.game.arrays.next = 0xFFFFFFFF;
  EXPECT_EQ(call("setstringvariable", {ScriptValue::str("text"), ScriptValue::str("hello"), quest}), num(0));
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str("hello"));
  EXPECT_EQ(g.game.arrays.strings.at(1), "other");
  EXPECT_EQ(g.game.arrays.next, 2u);
}

TEST_F(OwnCommands, QuestObjectivesAndFactionRanks) {
  // The key is faction, rank and whether the title is the female one.
  g.game.rank_titles[{A, 1, false}] = "Boss";
  g.game.rank_titles[{A, 2, true}] = "Matriarch";
  EXPECT_EQ(call("getnthfactionrankname", {ScriptValue::ref(A), ScriptValue::num(1)}), str("Boss"));
  // Rank 1 has only a male title, and it does not stand in for the missing female one.
  EXPECT_EQ(call("getnthfactionrankname", {ScriptValue::ref(A), ScriptValue::num(1), ScriptValue::num(1)}), str(""));
  // A female title scripts set answers only when the female one is asked.
  EXPECT_EQ(call("getnthfactionrankname", {ScriptValue::ref(A), ScriptValue::num(2), ScriptValue::str("f")}),
            str("Matriarch"));
  EXPECT_EQ(call("getnthfactionrankname", {ScriptValue::ref(A), ScriptValue::num(2)}), str(""));
  // Titles set by scripts do not add to the number of ranks.
  EXPECT_EQ(call("getnumranks", {ScriptValue::ref(A)}), num(0));
  EXPECT_EQ(call("getquestobjectivecount", {ScriptValue::ref(QUEST)}), num(2));
  EXPECT_EQ(call("getnthquestobjective", {ScriptValue::ref(QUEST), ScriptValue::num(1)}), num(20));
  EXPECT_EQ(call("getnthquestobjective", {ScriptValue::ref(QUEST), ScriptValue::num(2)}), num(-1));
  // A missing index is not taken as 0 here, unlike in getinventoryobject, which then answers the
  // first item.
  EXPECT_EQ(call("getnthquestobjective", {ScriptValue::ref(QUEST)}), num(-1));
  const CommandResult names = call("getfactionranknames", {ScriptValue::ref(A)});
  // std::get throws if the command was declined, since the result then holds NotMine instead of a
  // value.
  const auto* array = std::get<ScriptValue>(names.v).as_array();
  ASSERT_NE(array, nullptr);
  EXPECT_NE(array->id, 0u);  // an empty array, never array id 0
}

TEST_F(OwnCommands, NamesAndCellsOfForms) {
  g.game.name_edits.insert_or_assign(A, "Thing");
  EXPECT_EQ(call("getname", {ScriptValue::ref(A)}), str("Thing"));
  EXPECT_EQ(call("getname", {}, A), str("Thing"));
  EXPECT_EQ(call("getparentcell", {ScriptValue::ref(testing::sample::ROCK_REF)}), ref(0));  // receiver only
  EXPECT_EQ(call("getparentcell", {}, testing::sample::ROCK_REF), ref(testing::sample::CELL));
  EXPECT_EQ(call("getparentcellowner", {}, testing::sample::ROCK_REF), ref(0));
  g.game.owning_rank_overrides.insert_or_assign(testing::sample::ROCK_REF, 3);
  EXPECT_EQ(call("getowningfactionrequiredrank", {}, testing::sample::ROCK_REF), num(3));
  // The rank override belongs to the reference, but without a receiver the argument is ignored and
  // the answer stays 0.
  EXPECT_EQ(call("getowningfactionrequiredrank", {ScriptValue::ref(testing::sample::ROCK_REF)}), num(0));
  EXPECT_EQ(call("isscripted", {ScriptValue::ref(A)}), num(0));
  g.game.script_overrides.insert_or_assign(A, SCRIPT);
  EXPECT_EQ(call("getscript", {ScriptValue::ref(A)}), ref(SCRIPT));
  EXPECT_EQ(call("isscripted", {ScriptValue::ref(A)}), num(1));
  // An unknown name must come back as NotMine, which differs from the zero or empty answer of a
  // known command.
  EXPECT_EQ(call("getsomething", {}), CommandResult{CommandResult::NotMine{}});
}

// TRAITS_CHILD names 0x7331 in its own record but takes traits from NPC, so it answers NPC's
// 0x7330. The walk stops at NPC, whose template is a creature.
TEST_F(OwnCommands, RacesOfBasesAndActors) {
  // A base that resolves to nothing: its NPC record's race, through the
  // templates that supply traits, but never through a creature.
  EXPECT_EQ(call("getrace", {ScriptValue::ref(TRAITS_CHILD)}), ref(RACE));
  EXPECT_EQ(call("getrace", {ScriptValue::ref(NPC)}), ref(RACE));
  EXPECT_EQ(call("getrace", {}, NPC), ref(RACE));
  EXPECT_EQ(call("getrace", {ScriptValue::ref(LIST)}), ref(0));
  EXPECT_EQ(call("getrace", {}), ref(0));
  // A reference: the actor's race.
  g.game.race_overrides.insert_or_assign(testing::sample::RAIDER_REF, OVERRIDE_RACE);
  EXPECT_EQ(call("getrace", {ScriptValue::ref(testing::sample::RAIDER_REF)}), ref(OVERRIDE_RACE));
}

TEST_F(OwnCommands, FactionsOfTheBaseThatSuppliesThem) {
  struct Case {
    FormId base;
    std::vector<ScriptValue> index;
    CommandResult faction, rank;
  };
  // Indexes run from the end of the record's list and fractions are cut off, so 1.7 reads entry 1,
  // FACTION_A with rank 2. An index out of range or given as text yields form 0 and rank 0.
  const Case cases[] = {
      {NPC, {ScriptValue::num(0)}, ref(FACTION_B), num(-1)},  // the last record entry first
      {NPC, {ScriptValue::num(1.7)}, ref(FACTION_A), num(2)},
      {NPC, {ScriptValue::num(2)}, ref(0), num(0)},
      {NPC, {ScriptValue::num(-1)}, ref(0), num(0)},
      {NPC, {ScriptValue::str("0")}, ref(0), num(0)},
      {TRAITS_CHILD, {ScriptValue::num(0)}, ref(FACTION_B), num(-1)},  // its template's list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    std::vector<ScriptValue> args = c.index;
    if (args.empty()) args.push_back(ScriptValue::num(0));
    // The base follows the index in these two commands, while getbasenumfactions takes it as its
    // first argument.
    args.push_back(ScriptValue::ref(c.base));
    EXPECT_EQ(call("getbasenthfaction", args), c.faction);
    EXPECT_EQ(call("getbasenthrank", args), c.rank);
  }
  EXPECT_EQ(call("getbasenumfactions", {ScriptValue::ref(TRAITS_CHILD)}), num(2));
  EXPECT_EQ(call("getbasenumfactions", {}, NPC), num(2));
  EXPECT_EQ(call("getbasenumfactions", {ScriptValue::ref(CREATURE)}), num(0));
  EXPECT_EQ(call("getbasenthfaction", {ScriptValue::num(0)}, NPC), ref(FACTION_B));  // the receiver's
}

TEST_F(OwnCommands, PackagesOfTheReceiver) {
  constexpr FormId RAIDER_REF = testing::sample::RAIDER_REF;
  // The override is stored under the actor's base, while the commands are called on the reference,
  // so they must go from one to the other.
  g.game.package_list_overrides[testing::sample::RAIDER] = {PACKAGE_WANDER, PACKAGE_NEAR};
  EXPECT_EQ(call("getpackagecount", {}, RAIDER_REF), num(2));
  EXPECT_EQ(call("getpackagecount", {ScriptValue::ref(RAIDER_REF)}), num(0));  // receiver only
  EXPECT_EQ(call("getnthpackage", {ScriptValue::num(1)}, RAIDER_REF), ref(PACKAGE_NEAR));
  EXPECT_EQ(call("getnthpackage", {ScriptValue::num(2)}, RAIDER_REF), ref(0));
  EXPECT_EQ(call("getnthpackage", {ScriptValue::num(-1)}, RAIDER_REF), ref(0));
  EXPECT_EQ(call("getnthpackage", {ScriptValue::num(0)}), ref(0));
  EXPECT_EQ(call("getpackagetargetdistance", {ScriptValue::ref(PACKAGE_NEAR)}), num(-512));
  EXPECT_EQ(call("getpackagetargetdistance", {ScriptValue::ref(PACKAGE_WANDER)}), num(0));  // no target
  EXPECT_EQ(call("getpackagetargetdistance", {ScriptValue::ref(LIST)}), num(0));
}

TEST_F(OwnCommands, EquippedAndCarriedItems) {
  constexpr FormId PLAYER = PLAYER_REF;
  auto inventory = sim::inventory_mut(g.game.sim, PLAYER);
  ASSERT_TRUE(inventory.has_value());
  (*inventory)->items.clear();
  (*inventory)->equipped_index.clear();
  sim::ItemExtra worn;
  worn.equipped = true;
  sim::insert_items(**inventory, BOOTS, 1, {});
  sim::insert_items(**inventory, HELMET, 1, worn);
  sim::insert_items(**inventory, testing::sample::PISTOL, 1, worn);
  // The equipped index is kept apart from the worn flag on the item, so it is brought up to date
  // for each worn item after the inserts.
  sim::sync_equipped_index(**inventory, HELMET);
  sim::sync_equipped_index(**inventory, testing::sample::PISTOL);
  struct Case {
    std::vector<ScriptValue> slot;
    FormId item;
  };
  // The slot is a bit number in the biped flags. Slot 2 fits both armours, and the helmet wins
  // with the lower id, 0x7360 against 0x7361. Slot 5 gives the worn pistol.
  const Case equipped[] = {
      {{ScriptValue::num(5)}, testing::sample::PISTOL},
      {{ScriptValue::num(2)}, HELMET},  // the inventory's first item in id order with the bit
      {{ScriptValue::num(1)}, BOOTS},   // whether it is worn or not
      {{ScriptValue::num(3)}, 0},
      {{ScriptValue::num(32)}, 0},
      {{ScriptValue::num(-1)}, 0},
  };
  for (const Case& c : equipped) EXPECT_EQ(call("getequippedobject", c.slot, PLAYER), ref(c.item));
  EXPECT_EQ(call("getequippedobject", {ScriptValue::num(2)}, testing::sample::ROCK_REF), ref(0));  // no inventory

  // No index means 0, and the three items end at index 2, so 3 answers form 0.
  const Case carried[] = {
      {{}, testing::sample::PISTOL},  // ascending ids
      {{ScriptValue::num(1)}, HELMET},
      {{ScriptValue::num(2)}, BOOTS},
      {{ScriptValue::num(3)}, 0},
      {{ScriptValue::num(-1)}, 0},
  };
  for (const Case& c : carried) EXPECT_EQ(call("getinventoryobject", c.slot, PLAYER), ref(c.item));
  EXPECT_EQ(call("getinventoryobject", {}), ref(0));  // form 0 has no inventory
}

}  // namespace
}  // namespace ziz::game
