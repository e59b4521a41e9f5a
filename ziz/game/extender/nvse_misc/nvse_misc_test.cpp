/*
 * Runs the commands by name through call_function_by_name against a small built game and checks
 * both their answers and the state they leave. misc_parts adds form lists, a door pair, named
 * items, classes and actor-value records to the sample data, and the fixture builds a game from
 * them. The larger tests are tables of Step rows played in order on one game, so a row may rely on
 * what earlier rows wrote and moving one can change its answer. One test stands apart: it measures
 * CPU time at two sizes to catch quadratic growth.
 */
#include "ziz/game/extender/nvse_misc/nvse_misc_commands.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/base/chacha.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

// The first three helpers build script values for arguments, and the next three wrap the same
// kinds as whole command results for the expected side. Keeping the two apart lets a row tell an
// answered number from a failed command.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// A, B and C get no record in misc_parts. They serve as plain list members, and A also stands for
// a form that is no list.
constexpr FormId LIST = 0x00D70001, EMPTY_LIST = 0x00D70002, A = 0x00D70003, B = 0x00D70004, C = 0x00D70005;
constexpr FormId DOOR = 0x00D70006, OUT_DOOR_REF = 0x00D70007, IN_DOOR_REF = 0x00D70008, APPLE = 0x00D70009,
                 ZEBRA = 0x00D7000A;
constexpr FormId CLASS_A = 0x00D7000B, CLASS_B = 0x00D7000C, POWER_ARMOR = 0x00D7000D, AV_GUNS = 0x00D7000E,
                 AV_THROWING = 0x00D7000F;

testing::DataParts misc_parts() {
  testing::DataParts p;
  p.set_type(LIST, "FLST");
  p.set_type(EMPTY_LIST, "FLST");
  p.data.plugin_names = {"FalloutNV.esm", "My Mod.esp"};
  // A pair of load doors: one outside, one in the sample's interior.
  p.set_type(DOOR, "DOOR");
  // Each door's teleport names the other door's reference, so the cell a door leads to is the cell
  // its partner lies in. That is why the outside door answers the interior, and the inside door
  // answers 0.
  p.place(OUT_DOOR_REF, DOOR, "REFR", sample::CELL).extras.edit().teleport = snap::RefTeleport{.door = IN_DOOR_REF};
  p.place(IN_DOOR_REF, DOOR, "REFR", sample::INTERIOR).extras.edit().teleport = snap::RefTeleport{.door = OUT_DOOR_REF};
  p.set_type(APPLE, "MISC");
  p.set_type(ZEBRA, "MISC");
  // The two names differ in the case of their first letter on purpose. In byte order "Zebra" comes
  // before "apple" (0x5A against 0x61), so a comparison that minded case would turn the expected
  // signs around.
  p.data.display_names.insert_or_assign(APPLE, "apple");
  p.data.display_names.insert_or_assign(ZEBRA, "Zebra");
  p.set_type(CLASS_A, "CLAS");
  p.set_type(CLASS_B, "CLAS");
  // The class is set on the actor's base and not on the placed reference, so getclass on
  // RAIDER_REF has to go through the base to find it.
  p.data.actor_bases[sample::RAIDER].class_id = CLASS_A;
  // This armor is power armor by its own record, while a later test marks the hat through the
  // game's power_armor set. The two together cover both sources of the ispowerarmor answer.
  snap::BaseRecord armor;
  armor.form_id = POWER_ARMOR;
  armor.signature = testing::sig("ARMO");
  armor.data = snap::BaseItem{.kind = snap::ItemKind::Armor, .armor_class = snap::ArmorClass::Heavy,
                              .power_armor = true};
  p.sim.bases[POWER_ARMOR] = armor;
  p.set_type(POWER_ARMOR, "ARMO");
  // Actor-value info records, filed under the names the records use.
  for (const auto& [id, editor_id, full] : {std::tuple{AV_GUNS, "avsmallguns", "Small Arms"},
                                            std::tuple{AV_THROWING, "avthrowing", "Thrown Things"}}) {
    p.set_type(id, "AVIF");
    // The editor ids differ from the names scripts use: the tests ask for "Guns" and "Survival"
    // and expect the records filed here as avsmallguns and avthrowing. Filing them under the
    // script names would miss that mapping.
    p.data.forms_by_editor_id.insert_or_assign(editor_id, id);
    p.data.display_names.insert_or_assign(id, full);
  }
  return p;
}

// One command call and its expected result. An empty "on" means a call without a receiver, which
// several commands answer differently from a call on a reference.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

// GoogleTest builds a new fixture object for each test, so edits to lists, settings or classes do
// not leak from one test into the next.
struct MiscCommands : ::testing::Test {
  testing::DataGame g{misc_parts()};
  // Passes the presence of a receiver apart from its id, so a call with no receiver arrives as
  // false with id 0 and not as a call on form 0.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  const std::vector<FormId>& list(FormId id) { return form_list_mut(g.game, id); }
};

// The rows edit one list step by step. From A, B, C, the rock is appended and the pistol goes in
// at 1, since 1.7 is cut to 1, giving A, pistol, B, C, rock. The chest then takes B's place at 2,
// B replaces the last member, and C replaces the first. This leaves C, pistol, chest, C, B. The
// refused rows, such as index 9 or 7, must change nothing, or the final comparison fails.
TEST_F(MiscCommands, FormListReadsAndEdits) {
  form_list_mut(g.game, LIST) = {A, B, C};
  const Step steps[] = {
      {"listaddreference", {r_(LIST)}, sample::ROCK_REF, num(2)},  // the old length less one
      {"listaddreference", {r_(LIST), n(9)}, sample::PISTOL_REF, num(-1)},
      {"listaddreference", {r_(LIST), n(1), n(1)}, sample::ROCK_REF, num(-1)},  // held already
      {"listaddreference", {r_(LIST), n(1.7)}, sample::PISTOL_REF, num(1)},
      {"listaddreference", {r_(EMPTY_LIST), n(0)}, sample::ROCK_REF, num(0)},
      {"listaddreference", {r_(EMPTY_LIST)}, {}, num(-1)},
      {"listaddreference", {r_(A)}, sample::ROCK_REF, num(-1)},  // no form list
      {"isrefinlist", {r_(LIST), r_(B)}, {}, num(2)},
      {"isrefinlist", {r_(LIST), r_(sample::CHEST_REF)}, {}, num(-1)},
      {"listreplaceform", {r_(LIST), r_(sample::CHEST_REF), r_(B)}, {}, num(2)},
      {"listreplaceform", {r_(LIST), r_(C), r_(B)}, {}, num(-1)},
      {"listreplacenthform", {r_(LIST), r_(B)}, {}, ref(sample::ROCK_REF)},  // the last one
      {"listreplacenthform", {r_(LIST), r_(C), n(0)}, {}, ref(A)},
      {"listreplacenthform", {r_(LIST), r_(C), n(7)}, {}, ref(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
  EXPECT_EQ(list(LIST), (std::vector<FormId>{C, sample::PISTOL_REF, sample::CHEST_REF, C, B}));
  EXPECT_EQ(list(EMPTY_LIST), (std::vector<FormId>{sample::ROCK_REF}));
  // getlistforms answers a script array, so its entries are read back from the game's array store
  // by id. The keys are dropped, and the values must come in list order, with C present twice.
  const CommandResult forms = run("getlistforms", {r_(LIST)});
  std::vector<ScriptValue> got;
  for (const auto& [k, v] : script::array_get(g.game.arrays, std::get<ScriptValue>(forms.v).as_array()->id)->entries)
    got.push_back(v);
  EXPECT_EQ(got, (std::vector<ScriptValue>{r_(C), r_(sample::PISTOL_REF), r_(sample::CHEST_REF), r_(C), r_(B)}));
  // Pins the number of packed names, so adding or removing a command means changing this figure
  // too.
  EXPECT_EQ(NVSE_MISC_NAMES.size(), 26u);
}

// A temporary clone of a form list, and a clone of that clone, is a form
// list that takes references as its source does, into its own members.
TEST_F(MiscCommands, AClonedListTakesReferences) {
  // Yields the new form's id. std::get throws if the command failed, which ends the test there
  // instead of letting it go on with a bad id.
  const auto clone = [&](FormId of) { return std::get<ScriptValue>(run("tempcloneform", {r_(of)}).v).as_ref()->id; };
  const FormId copy = clone(EMPTY_LIST);
  // Both clones are taken while the source is still empty, so whatever each holds later comes from
  // its own edits. One gets the rock and the other the pistol, and the source must stay empty,
  // which shows that the three share no members.
  const FormId copy_of_copy = clone(copy);
  // Appending to an empty list answers 0. The old length less one would be -1, which is the answer
  // for a refused call.
  EXPECT_EQ(run("listaddreference", {r_(copy)}, sample::ROCK_REF), num(0));
  EXPECT_EQ(run("listaddreference", {r_(copy_of_copy), n(0)}, sample::PISTOL_REF), num(0));
  EXPECT_EQ(run("isrefinlist", {r_(copy), r_(sample::ROCK_REF)}), num(0));
  EXPECT_EQ(list(copy_of_copy), std::vector<FormId>{sample::PISTOL_REF});
  EXPECT_TRUE(list(EMPTY_LIST).empty());
  EXPECT_EQ(run("listaddreference", {r_(clone(sample::ROCK))}, sample::PISTOL_REF), num(-1));  // a clone of no list
}

TEST_F(MiscCommands, PickOneOfDrawsACarriedMember) {
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, sample::STIMPAK, 1, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, sample::HAT, 1, sim::AddCondition::keep()));
  form_list_mut(g.game, LIST) = {sample::HAT, sample::STIMPAK, sample::PIP_BOY};
  // The generator is copied just before the call, so the copy's next word is the one the command
  // will draw. The Pip-Boy is listed too but is not among the expected candidates, hence the
  // remainder by 2: an even word picks the hat, an odd one the stimpak.
  ChaCha8 copy = g.game.rng;
  // Candidates in ascending item id: the hat (0x102) before the stimpak (0x103).
  const FormId expected = copy.next_u32() % 2 == 0 ? sample::HAT : sample::STIMPAK;
  EXPECT_EQ(run("pickoneof", {r_(LIST)}, PLAYER_REF), ref(expected));
  EXPECT_EQ(run("pickoneof", {r_(LIST)}), ref(0));
  EXPECT_EQ(run("pickoneof", {r_(EMPTY_LIST)}, PLAYER_REF), ref(0));
}

// PickOneOf looks each carried item up among the list's members: a list and
// an inventory eight times as long cost about eight times as much, not 64 times.
TEST(MiscCommandCost, PickOneOfGrowsWithTheListAndTheInventory) {
  // Builds a fresh game for each size and times the command call alone, leaving the setup out of
  // the measurement.
  const auto pick_time = [](std::uint32_t count) {
    testing::DataGame g{misc_parts()};
    std::vector<FormId>& members = form_list_mut(g.game, LIST);
    sim::Inventory& inventory = **sim::inventory_mut(g.game.sim, PLAYER_REF);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Members are added in descending id order, so the list does not come ready sorted. For a
      // count of 2000 the offsets run from 4000 down to 2001, well below the carried ids that
      // start at 0x00E80000. With no match between the two sets, a search cannot stop early.
      members.push_back(0x00E00000 + 2 * count - i);  // nothing carried is listed
      sim::insert_items(inventory, 0x00E80000 + i, 1, {});
    }
    const std::vector<ScriptValue> args{r_(LIST)};
    const auto start = ziz::testing::process_cpu_time();
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "pickoneof", true, PLAYER_REF, args), ref(0));
    return ziz::testing::process_cpu_time() - start;
  };
  const auto small = pick_time(2000);
  const auto large = pick_time(16000);
  // The large case is eight times the small one. Linear work gives a ratio near 8 and quadratic
  // work near 64, so a limit of 24 leaves threefold room for timing noise and still catches the
  // quadratic case. The lower bound on the small time keeps a reading of zero from making the
  // limit zero.
  EXPECT_LT(large, 24 * ziz::testing::at_least_a_tick(small));
}

// Reads and writes alternate in this table. Font 3 must be read before setfontfile replaces it,
// and each setting is read back right after it is written. The value 16777217 is 2^24 + 1, the
// first whole number a 32-bit float cannot hold.
TEST_F(MiscCommands, ReferencesSettingsPluginsAndFonts) {
  g.game.active_quest = testing::game_sample::START_QUEST;
  // These two entries answer to the ids 0xFE400000 and 0xFE400001 in the rows below. The first has
  // no holder and counts as 1, while the second counts the stimpaks in the chest.
  g.game.temp_inventory_refs = {{0, sample::STIMPAK}, {sample::CHEST_REF, sample::STIMPAK}};
  // The chest's count is read from the simulation and not written as a figure, so the row stays
  // right if the sample's contents change.
  const std::int32_t stimpaks = sim::item_count(g.game.sim, sample::CHEST_REF, sample::STIMPAK).value_or(0);
  const Step steps[] = {
      {"getbaseform", {}, sample::ROCK_REF, ref(sample::ROCK)},
      {"getbaseform", {}, {}, ref(0)},
      {"getrefcount", {}, sample::PISTOL_REF, num(5)},
      {"getrefcount", {}, sample::ROCK_REF, num(1)},
      {"getrefcount", {}, 0xFE400000, num(1)},
      {"getrefcount", {}, 0xFE400001, num(stimpaks)},
      {"getrefcount", {}, 0x00D7FFFF, num(0)},
      {"getcurrentquest", {}, {}, ref(testing::game_sample::START_QUEST)},
      {"getrawformidstring", {r_(0xAB)}, {}, str("000000AB")},
      {"getrawformidstring", {n(1e12)}, {}, str("FFFFFFFF")},
      {"getrawformidstring", {s("x")}, {}, str("00000000")},
      {"getnumericgamesetting", {s("iBarterLevel")}, {}, num(5)},
      {"setnumericgamesetting", {s("IBARTERLEVEL"), n(7.9)}, {}, num(1)},  // an integer by its name
      {"getnumericgamesetting", {s("ibarterlevel")}, {}, num(7)},
      // An integer setting reads back whole, past what a 32-bit float holds.
      {"setnumericgamesetting", {s("iBarterLevel"), n(16777217)}, {}, num(1)},
      {"getnumericgamesetting", {s("iBarterLevel")}, {}, num(16777217)},
      {"setnumericgamesetting", {s("iBarterLevel"), n(2147483647)}, {}, num(1)},
      {"getnumericgamesetting", {s("iBarterLevel")}, {}, num(2147483647)},
      {"setnumericgamesetting", {s("fLeveledActorMultHard"), n(0.1)}, {}, num(1)},
      {"getnumericgamesetting", {s("fLeveledActorMultHard")}, {}, num(0.1f)},
      {"getstringgamesetting", {s("fLeveledActorMultHard")}, {}, str("")},
      {"getstringgamesetting", {s("sGreeting")}, {}, str("Howdy")},
      {"getnumericgamesetting", {s("sGreeting")}, {}, num(0)},
      {"setnumericgamesetting", {s("sGreeting"), n(1)}, {}, num(0)},
      {"setnumericgamesetting", {s("fNoSuchSetting"), n(1)}, {}, num(0)},
      {"ismodloaded", {s("my mod.ESP")}, {}, num(1)},
      {"ismodloaded", {s("Other.esp")}, {}, num(0)},
      {"getfontfile", {n(3)}, {}, str("Textures\\Fonts\\Glow_Monofonto_Medium.fnt")},
      {"getfontfile", {n(9)}, {}, str("")},
      {"getfontfile", {n(10)}, {}, str("")},
      {"getfontfile", {}, {}, str("")},
      // A font file a script set wins over the built-in one.
      {"setfontfile", {n(3), s("Fonts\\Mine.fnt")}, {}, num(1)},
      {"getfontfile", {n(3)}, {}, str("Fonts\\Mine.fnt")},
      {"setfontfile", {n(42), s("Fonts\\Other.fnt")}, {}, num(1)},
      {"getfontfile", {n(42)}, {}, str("Fonts\\Other.fnt")},
      {"isloaddoor", {}, OUT_DOOR_REF, num(1)},
      {"isloaddoor", {}, sample::ROCK_REF, num(0)},
      {"getlinkeddoor", {}, OUT_DOOR_REF, ref(IN_DOOR_REF)},
      {"getteleportcell", {}, OUT_DOOR_REF, ref(sample::INTERIOR)},
      {"getteleportcell", {}, IN_DOOR_REF, ref(0)},  // it leads into a worldspace
      {"getteleportcell", {}, {}, ref(0)},
      {"comparenames", {r_(ZEBRA), r_(APPLE)}, {}, num(-1)},  // letter case does not count
      {"comparenames", {r_(APPLE)}, ZEBRA, num(1)},
      {"comparenames", {r_(APPLE), r_(APPLE)}, {}, num(0)},
      {"comparenames", {r_(APPLE)}, {}, num(-1)},  // no name sorts first
      {"isplayable", {r_(APPLE)}, {}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
}

// The refused setclass rows come first, and the getclass after them still finds CLASS_A, which
// proves that they changed nothing. CLASS_B is then set through the reference and read through the
// base, so the change belongs to the base. The setname row stands near the end because it alters
// the name that the earlier "Guns" rows expect.
TEST_F(MiscCommands, ClassesFlagsAndActorValueNames) {
  g.game.power_armor.insert(sample::HAT);
  // A form of the wrong type, or no argument, fails the command with this message, while a missing
  // receiver or one without an actor record gives a plain 0.
  const CommandResult no_class{CommandResult::Failed{"setclass requires a CLAS form"}};
  const Step steps[] = {
      {"getclass", {}, sample::RAIDER_REF, ref(CLASS_A)},
      {"getclass", {n(0)}, {}, ref(0)},
      {"setclass", {r_(sample::PISTOL)}, sample::RAIDER_REF, no_class},
      {"setclass", {n(sample::PISTOL)}, sample::RAIDER_REF, no_class},
      {"setclass", {}, sample::RAIDER_REF, no_class},
      {"setclass", {r_(CLASS_B)}, {}, num(0)},  // no receiver: nothing changes
      {"getclass", {r_(sample::RAIDER)}, {}, ref(CLASS_A)},
      {"setclass", {n(CLASS_B)}, sample::RAIDER_REF, num(0)},
      {"getclass", {}, sample::RAIDER_REF, ref(CLASS_B)},
      {"getclass", {r_(sample::RAIDER)}, sample::ROCK_REF, ref(CLASS_B)},  // the argument before the receiver
      {"setclass", {r_(CLASS_A)}, sample::ROCK_REF, num(0)},  // a rock has no actor record to take it
      {"getclass", {}, sample::ROCK_REF, ref(0)},
      {"isquestitem", {r_(sample::HOLOTAPE)}, {}, num(1)},
      {"isquestitem", {}, sample::PISTOL_REF, num(0)},
      {"isquestitem", {}, {}, num(0)},
      {"ispowerarmor", {n(POWER_ARMOR)}, {}, num(1)},
      {"ispowerarmor", {r_(sample::HAT)}, {}, num(1)},  // set by a script
      {"ispowerarmor", {r_(sample::PIP_BOY)}, {}, num(0)},
      {"ispowerarmor", {}, {}, num(0)},
      {"actorvaluetostring", {s("Guns")}, {}, str("Small Arms")},
      {"actorvaluetostringc", {n(41)}, {}, str("Small Arms")},
      {"actorvaluetostring", {n(41.9)}, {}, str("Small Arms")},
      {"actorvaluetostring", {s("Survival")}, {}, str("Thrown Things")},
      {"actorvaluetostring", {n(33)}, {}, str("")},  // Big Guns: no record
      {"actorvaluetostring", {n(77)}, {}, str("")},
      {"actorvaluetostring", {n(-1)}, {}, str("")},
      {"actorvaluetostring", {s("No Such Value")}, {}, str("")},
      {"actorvaluetostringc", {r_(AV_GUNS)}, {}, str("")},
      {"actorvaluetostring", {}, {}, str("")},
      // The value's record as a script renamed it (SetName) gives the name.
      {"setname", {s("Firearms"), r_(AV_GUNS)}, {}, num(0)},
      {"actorvaluetostring", {s("Guns")}, {}, str("Firearms")},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
}

}  // namespace
}  // namespace ziz::game
