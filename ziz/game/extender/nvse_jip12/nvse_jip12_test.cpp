/*
 * Runs the module's script commands against a small sample game and checks both what they answer
 * and what they leave behind in the game and in the JIP module state. Calls mostly go by name
 * through the general dispatcher, so name lookup is tested along with the command itself. Arrays
 * come back as ids, which the fixture looks up in the game's array store. The fixture is built
 * anew for each test, so nothing carries over between tests, but inside a test the calls build on
 * one another and their order matters.
 */
#include "ziz/game/extender/nvse_jip12/nvse_jip12.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/menu_host.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/cell_helpers.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

// num, ref and str build whole command answers to compare with, while n, r and s below build bare
// script values to pass as arguments.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// NotMine is how a module says that a name is not in its list, as opposed to answering 0 for a
// call it knows but cannot carry out.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }
// Array id 0 stands for no array at all. A command that finds nothing may instead answer a real
// array with no entries, and the tests keep the two apart.
const CommandResult NO_ARRAY{ScriptValue::array(0)};

// CLIMATE and RECIPE get record types in parts(). The two modifier ids get none, as they are only
// put into the game's modifier list and read back.
constexpr FormId CLIMATE = 0x7D00, RECIPE = 0x7D01, IMOD_A = 0x7D02, IMOD_B = 0x7D03;

// Two typed forms let each serve as the wrong kind for the other's commands. Condition functions
// 72 and 14 get parameter kinds here and function 99 gets none, a difference the recipe test
// relies on.
testing::ActorParts parts() {
  testing::ActorParts p;
  p.set_type(CLIMATE, "CLMT");
  p.set_type(RECIPE, "RCPE");
  p.data.condition_param_kinds[72] = {"ptInventoryObject"};
  p.data.condition_param_kinds[14] = {"ptActorValue", "ptInteger"};
  return p;
}

// The member order matters: game refers into g and jip is fetched from game, and C++ initialises
// members in the order they are declared.
struct WorldMenus : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  JipModuleState& jip = jip_state(game);

  // Without a calling reference the dispatcher is told so by the flag, and the id 0 passed beside
  // it is only a filler. The arguments are held by value, so the span over them lives for the
  // whole call.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt, CommandContext context = {}) {
    return call_function_by_name(game, context, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // Gives null when the answer is not a value or the value is not an array, so a test can assert
  // on the pointer before it reads entries.
  const script::ArrayEntry* array_of(const CommandResult& c) {
    const auto* v = std::get_if<ScriptValue>(&c.v);
    if (v == nullptr || v->as_array() == nullptr) return nullptr;
    return script::array_get(game.arrays, v->as_array()->id);
  }
  // Drops the keys and keeps entry order. A missing array and an empty one both give an empty
  // list, so a test that must tell them apart also asks array_of.
  std::vector<ScriptValue> values(const CommandResult& c) {
    std::vector<ScriptValue> out;
    if (const script::ArrayEntry* a = array_of(c))
      for (const auto& e : a->entries) out.push_back(e.second);
    return out;
  }
};

// A listed name called with no arguments and no reference must still be claimed by the module,
// whatever it answers. The second loop tries names that differ from listed ones by a missing or
// extra ending, so matching by prefix would fail here.
TEST_F(WorldMenus, TheModuleTakesItsThirtyFourNames) {
  EXPECT_EQ(NVSE_JIP12_NAMES.size(), 34u);
  for (std::string_view name : NVSE_JIP12_NAMES)
    EXPECT_FALSE(not_mine(nvse_jip12_commands(game, DispatchCall{{}, name}))) << name;
  for (std::string_view other : {"forceclimat", "getstringhashes", "getactiveimod", "getlightamountatpoints"})
    EXPECT_TRUE(not_mine(nvse_jip12_commands(game, DispatchCall{{}, other}))) << other;
  EXPECT_EQ(call("getstringhash", {s("anything")}), num(0));
  EXPECT_EQ(command_entry_of("getstringhash"), 50);
}

// The forced climate and the current-climate override exclude each other: setting one clears the
// other. The test plants the opposite value by hand before a call so that the clearing can be
// seen.
TEST_F(WorldMenus, ClimateWindAndMoon) {
  EXPECT_EQ(call("forceclimate", {r(CLIMATE)}), num(0));
  // The first number is an on flag and the second the climate.
  EXPECT_EQ(jip.forced_climate, (std::pair<std::uint32_t, FormId>{1, CLIMATE}));
  jip.current_climate_override = std::pair(CLIMATE, sample::WORLDSPACE);
  EXPECT_EQ(call("forceclimate", {r(CLIMATE)}), num(0));
  EXPECT_EQ(jip.current_climate_override, std::nullopt);
  // A form that is not a climate switches the forcing off instead of being ignored.
  EXPECT_EQ(call("forceclimate", {r(RECIPE)}), num(0));
  EXPECT_EQ(jip.forced_climate.first, 0u);

  // The override is stored together with the worldspace of the player's cell, so the test works
  // out that worldspace for itself.
  const std::optional<FormId> world = sim::cell_worldspace(*game.sim.world_data, sample::CELL);
  ASSERT_TRUE(world);
  EXPECT_EQ(call("setcurrentclimate", {r(CLIMATE)}), num(0));
  EXPECT_EQ(jip.current_climate_override, std::nullopt);  // the player is in no cell yet
  const sim::SimResult<sim::RefState*> player = sim::ref_mut(game.sim, PLAYER_REF);
  ASSERT_TRUE(player);
  (*player)->cell = sample::CELL;
  // Set by hand, so that the next call has a forced climate to drop.
  jip.forced_climate.first = 1;
  EXPECT_EQ(call("setcurrentclimate", {r(CLIMATE)}), num(0));
  EXPECT_EQ(jip.forced_climate.first, 0u);
  EXPECT_EQ(jip.current_climate_override, std::pair(CLIMATE, *world));
  EXPECT_EQ(call("setcurrentclimate", {r(RECIPE)}), num(0));  // no climate: cleared
  EXPECT_EQ(jip.current_climate_override, std::nullopt);

  // Only the first and third of these calls change anything: a text is no wind direction, moon
  // index 8 is out of range, and index 3 comes without a path.
  const std::pair<const char*, std::vector<ScriptValue>> sets[] = {
      {"setwinddirection", {n(400)}}, {"setwinddirection", {s("1")}}, {"setmoontexture", {n(2.7), s("a.dds")}},
      {"setmoontexture", {n(8), s("b.dds")}}, {"setmoontexture", {n(3)}}};
  // Read before the sets run, so this is the answer while no direction has been given.
  EXPECT_EQ(call("getwinddirection"), num(-57.295780181884766));
  for (const auto& [name, args] : sets) EXPECT_EQ(call(name, args), num(0)) << name;
  // 400 comes back as it went in, not wrapped to a circle, and the later text argument has not
  // disturbed it.
  EXPECT_EQ(call("getwinddirection"), num(400));
  // Indexes lose their fraction, so 2.7 wrote the slot that 2 and 2.9 read. Out-of-range and
  // non-number indexes answer an empty text, and slot 3, which was never set, still gives its
  // standard path.
  const std::pair<std::vector<ScriptValue>, CommandResult> moons[] = {
      {{n(2)}, str("a.dds")},   {{n(2.9)}, str("a.dds")}, {{n(8)}, str("")},
      {{n(-1)}, str("")},       {{s("2")}, str("")},      {{n(3)}, str(moon_texture_path(3))},
  };
  for (const auto& [args, answer] : moons) EXPECT_EQ(call("getmoontexture", args), answer);
}

TEST_F(WorldMenus, CellsMarkersAndPurging) {
  EXPECT_EQ(values(call("getbufferedcells")), std::vector<ScriptValue>{});
  EXPECT_NE(array_of(call("getbufferedcells")), nullptr);  // an empty array, not array 0
  // One exterior and one interior cell are loaded. Without an argument the command lists the
  // exterior one, and with 1 the interior one.
  game.loaded_cells = {sample::CELL, sample::INTERIOR};
  EXPECT_EQ(values(call("getbufferedcells")), std::vector<ScriptValue>{r(sample::CELL)});
  EXPECT_EQ(values(call("getbufferedcells", {n(1)})), std::vector<ScriptValue>{r(sample::INTERIOR)});
  EXPECT_EQ(call("getcellbuffered", {r(sample::CELL)}), num(1));
  EXPECT_EQ(call("getcellbuffered", {}, sample::SAFE_REF), num(1));  // the interior it stands in
  EXPECT_EQ(call("getcellbuffered", {r(sample::CELL_WEST)}), num(0));

  // With a second argument the command writes the mark and answers 0; without it, it answers the
  // mark as it stands.
  EXPECT_EQ(call("setinternalmarker", {r(sample::ROCK), n(1)}), num(0));
  EXPECT_EQ(call("setinternalmarker", {r(sample::ROCK)}), num(1));
  EXPECT_EQ(call("setinternalmarker", {r(sample::ROCK), n(0)}), num(0));
  EXPECT_EQ(call("setinternalmarker", {r(sample::ROCK)}), num(0));

  EXPECT_EQ(call("togglepurgeonunload", {n(1)}, sample::ROCK_REF), num(0));  // placed: never purged
  EXPECT_FALSE(game.purge_on_unload.contains(sample::ROCK_REF));
  // This id is not among the placed references, so it can be marked. Each call answers the state
  // from before it: switching on answers 0, switching off answers 1, and a call without an
  // argument changes nothing.
  const FormId made = 0xFF000010;
  EXPECT_EQ(call("togglepurgeonunload", {n(1)}, made), num(0));
  EXPECT_EQ(call("togglepurgeonunload", {}, made), num(1));
  EXPECT_EQ(call("togglepurgeonunload", {n(0)}, made), num(1));
  EXPECT_EQ(call("togglepurgeonunload", {}, made), num(0));
}

TEST_F(WorldMenus, QuantityAndTextInputMenus) {
  EXPECT_EQ(call("showquantitymenu", {n(1), n(5)}), num(0));  // a number is no callback
  EXPECT_EQ(jip.quantity_menu, std::nullopt);
  // The count 0 is raised to 1, and the starting amount, not given here, is 1 as well.
  EXPECT_EQ(call("showquantitymenu", {r(0x9000), n(0)}), num(0));
  EXPECT_EQ(game.menu, 1016);
  EXPECT_EQ(jip.quantity_menu, (QuantityMenu{r(0x9000), 1, 1}));
  EXPECT_EQ(call("showquantitymenu", {r(0x9001), n(10), n(50)}), num(0));  // a menu is open
  EXPECT_EQ(jip.quantity_menu->callback, r(0x9000));
  // Clearing the open menu is what allows the next one. The old quantity state stays until then
  // and is replaced as a whole; its starting amount of 50 is cut to the maximum of 10.
  game.menu.reset();
  EXPECT_EQ(call("showquantitymenu", {r(0x9001), n(10), n(50)}), num(0));
  EXPECT_EQ(jip.quantity_menu, (QuantityMenu{r(0x9001), 10, 10}));

  game.menu.reset();
  // Text set before the menu was ever shown is dropped and does not turn up later.
  EXPECT_EQ(call("settextinputstring", {s("lost")}), num(0));  // no menu yet
  EXPECT_EQ(call("showtextinputmenu", {s("MyCallback"), n(10), n(20)}), num(0));
  EXPECT_EQ(game.menu, 1051);
  ASSERT_TRUE(jip.text_input_menu);
  EXPECT_EQ(jip.text_input_menu->position, (std::array<float, 2>{10, 20}));
  EXPECT_EQ(call("settextinputstring", {s("h\xc3\xa9llo")}), num(0));
  // The second set moves the first text into previous, which is checked on the next line.
  EXPECT_EQ(call("settextinputstring", {s("h\xc3\xa9llo world")}), num(0));
  EXPECT_EQ(jip.text_input_menu->previous, "h\xc3\xa9llo");
  // The fourth argument is the maximum length and cuts the text already there. The negative third
  // argument is stored as 0 and the 7 as style 3.
  EXPECT_EQ(call("settextinputextendedprops", {n(1), n(2), n(-3), n(3), n(7)}), num(0));
  EXPECT_EQ(jip.text_input_menu->text, "h\xc3\xa9l");  // three characters, four bytes
  EXPECT_EQ(jip.text_input_menu->third, 0u);
  EXPECT_EQ(jip.text_input_menu->style, 3);
  // Called without arguments, the command puts its defaults back, the maximum length among them.
  EXPECT_EQ(call("settextinputextendedprops", {}), num(0));
  EXPECT_EQ(jip.text_input_menu->max_length, 32767u);
  EXPECT_EQ(jip.text_input_menu->third, 1u);
}

// Builds a tiny tile tree in place of the real menu, to show that the text commands write to the
// visible tile and not only to the module state.
TEST_F(WorldMenus, TheOpenTextEditMenuShowsTheInputText) {
  ui::Ui& tree = *game.ui;
  const ui::TileId menu = ui::add_tile(tree, "menu", "TEM", std::nullopt);
  tree.roots.push_back(menu);
  testing::MenuHost host;
  ASSERT_TRUE(ui::inject_text(tree, host, "TEM",
                              "<rect name=\"TEM_MainRect\"><text name=\"textedit_text\"><string>-</string></text></rect>"));
  ui::set_trait(tree, menu, "class", ui::Entity{"TextEditMenu"});
  const auto shown = [&] {
    const ui::Trait* t = ui::trait_at_path(tree, "TEM/TEM_MainRect/textedit_text/string");
    return t ? ui::value_to_text(t->value) : "<none>";
  };
  game.menu.reset();
  EXPECT_EQ(call("settextinputstring", {s("lost")}), num(0));  // no text-input state yet
  EXPECT_EQ(shown(), "-");
  EXPECT_EQ(call("showtextinputmenu", {s("MyCallback")}), num(0));
  EXPECT_EQ(call("settextinputstring", {s("Alphonse")}), num(0));
  EXPECT_EQ(shown(), "Alphonse");
  EXPECT_EQ(call("settextinputextendedprops", {n(0), n(0), n(1), n(3)}), num(0));
  EXPECT_EQ(shown(), "Alp");  // the new maximum length cuts what the menu shows at once
  EXPECT_EQ(call("settextinputstring", {s("Bobby")}), num(0));
  EXPECT_EQ(shown(), "Bob");  // the menu shows the text cut to its maximum length
}

TEST_F(WorldMenus, MenuItemFiltersAndLists) {
  // With no filters stored the answer still depends on the menu: 1 for menu 1002 and -1 for menu
  // 1008.
  EXPECT_EQ(call("getmenuitemfilter", {n(1002)}), num(1));
  EXPECT_EQ(call("getmenuitemfilter", {n(1008)}), num(-1));
  EXPECT_EQ(call("getmenuitemlistrefs", {n(1)}), NO_ARRAY);
  MenuItemFilters f;
  f.filters = std::array<std::uint8_t, 2>{4, 9};
  // The first list is valid and has one shown and one hidden entry; the second is marked invalid.
  // The command's second argument picks between them.
  f.lists = std::array<MenuItemList, 2>{
      MenuItemList{sample::CHEST_REF, false, {{sample::STIMPAK, 2, true}, {sample::PISTOL, 1, false}}},
      MenuItemList{PLAYER_REF, true, {}}};
  jip.menu_item_filters[1008] = f;
  EXPECT_EQ(call("getmenuitemfilter", {n(1008), n(1)}), num(9));
  EXPECT_EQ(call("getmenuitemlistrefs", {n(0), n(1)}), NO_ARRAY);  // the list is invalid
  const script::ArrayEntry* shown = array_of(call("getmenuitemlistrefs", {n(0), n(0)}));
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->entries.size(), 1u);
  // The key is the entry's count, here 2 stimpaks, and not its position in the list.
  EXPECT_EQ(shown->entries[0].first, script::ArrayKey(2.0));
  // Asking again for the same owner and item gives the same temporary reference, so it can be
  // compared with the one in the array.
  const Result<FormId> stim = temp_inventory_ref(game, sample::CHEST_REF, sample::STIMPAK);
  ASSERT_TRUE(stim);
  EXPECT_EQ(shown->entries[0].second, r(*stim));
  // With 1 as the first argument the hidden pistol is listed too.
  EXPECT_EQ(values(call("getmenuitemlistrefs", {n(1), n(0)})).size(), 2u);
  jip.menu_item_filters[1009].lists = f.lists;  // two menus with lists: none is taken
  EXPECT_EQ(call("getmenuitemlistrefs", {n(1), n(0)}), NO_ARRAY);
}

// A long list where many entries share a count: under each count stands the
// reference of the last such entry in the list's order.
TEST_F(WorldMenus, MenuItemListRefsKeepTheLastEntryOfEachCount) {
  constexpr FormId FIRST_ITEM = 0x7E00;
  constexpr int ENTRIES = 64;
  MenuItemList list{sample::CHEST_REF, false, {}};
  // Multiplying by 7 spreads the counts 0 to 4 over the list in mixed order: entries 0 to 4 have
  // the counts 0, 2, 4, 1 and 3, and then the pattern repeats.
  for (int i = 0; i < ENTRIES; ++i)
    list.entries.push_back({FIRST_ITEM + static_cast<FormId>(i), (i * 7) % 5, true});
  MenuItemFilters f;
  f.lists = std::array<MenuItemList, 2>{list, MenuItemList{}};
  jip.menu_item_filters[1008] = f;

  const script::ArrayEntry* got = array_of(call("getmenuitemlistrefs", {n(1), n(0)}));
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->entries.size(), 5u);
  for (int count = 0; count < 5; ++count) {
    int last = 0;
    // Finds the expected winner by plain search. For count 0 that is entry 60, for count 1 entry
    // 63.
    for (int i = 0; i < ENTRIES; ++i)
      if ((i * 7) % 5 == count) last = i;
    const Result<FormId> want = temp_inventory_ref(game, sample::CHEST_REF, FIRST_ITEM + static_cast<FormId>(last));
    ASSERT_TRUE(want);
    // Array entries stand in key order, so the entry for a count is found at that same position.
    const auto& [key, value] = got->entries[static_cast<std::size_t>(count)];
    EXPECT_EQ(key, script::ArrayKey(static_cast<double>(count)));
    ASSERT_NE(value.as_ref(), nullptr);
    EXPECT_EQ(value.as_ref()->id, *want) << "count " << count;
  }
}

TEST_F(WorldMenus, BarterAndRecipes) {
  EXPECT_EQ(call("getbarteritems"), NO_ARRAY);
  EXPECT_EQ(call("getbartergoldalt"), num(0));
  EXPECT_EQ(call("getbarterpricemult"), num(0));
  EXPECT_EQ(call("setbarterpricemult", {n(1), n(0.5)}), num(0));
  EXPECT_EQ(game.barter_factor_overrides[1], std::nullopt);  // no barter open

  // The lists are the player's goods and then the trader's, followed by the two price factors, the
  // trader's gold and the trader's reference.
  jip.barter_state = BarterState{{sample::STIMPAK}, {sample::PISTOL, sample::HAT}, {1.5f, 0.25f}, 120,
                                 sample::RAIDER_REF};
  EXPECT_EQ(call("getbartergoldalt"), num(120));
  const std::vector<ScriptValue> theirs = values(call("getbarteritems"));
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_EQ(values(call("getbarteritems")), theirs);  // the slots are reused
  // A temporary reference id is an offset into the table of owner and item pairs, so subtracting
  // the first id gives the slot.
  EXPECT_EQ(game.temp_inventory_refs.pairs().at(theirs[1].as_ref()->id - TEMP_INVENTORY_REF_FIRST),
            (std::pair<FormId, FormId>{sample::RAIDER_REF, sample::HAT}));
  const std::vector<ScriptValue> mine = values(call("getbarteritems", {n(1)}));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(game.temp_inventory_refs.pairs().at(mine[0].as_ref()->id - TEMP_INVENTORY_REF_FIRST).first, PLAYER_REF);

  EXPECT_EQ(call("getbarterpricemult"), num(1.5));
  EXPECT_EQ(call("getbarterpricemult", {n(1)}), num(0.25));
  // Factor 1 is held between 0 and 1, so 3 becomes 1 and -2 becomes 0. Factor 0 is at least 1, so
  // 0.5 becomes 1. Values are kept as floats, which is why 2.1 reads back slightly lower.
  const std::pair<std::vector<ScriptValue>, std::pair<std::size_t, double>> sets[] = {
      {{n(1), n(3)}, {1, 1}}, {{n(1), n(-2)}, {1, 0}}, {{n(0), n(0.5)}, {0, 1}}, {{n(0), n(2.1)}, {0, 2.0999999046325684}}};
  for (const auto& [args, stored] : sets) {
    EXPECT_EQ(call("setbarterpricemult", args), num(0));
    EXPECT_EQ(call("getbarterpricemult", {n(static_cast<double>(stored.first))}), num(stored.second));
  }

  EXPECT_EQ(call("getrecipemenucategory"), ref(0));
  jip.recipe_menu_state = RecipeMenuState{RECIPE, std::nullopt};
  EXPECT_EQ(call("getrecipemenucategory"), ref(RECIPE));
  EXPECT_EQ(call("getrecipemenuselection"), ref(0));
  // The function number may carry an offset of 0x1000, which is taken off, so this is stored as
  // function 72.
  EXPECT_EQ(call("addrecipecondition", {r(RECIPE), n(0x1000 + 72), r(sample::STIMPAK), n(3), n(2)}), num(0));
  EXPECT_EQ(call("addrecipecondition", {r(RECIPE), n(72), s("x"), n(6), n(2)}), num(0));   // comparison 6
  EXPECT_EQ(call("addrecipecondition", {r(CLIMATE), n(72), s("x"), n(1), n(2)}), num(0));  // no recipe
  // The text names no actor value. The condition is still stored, with its parameter left empty.
  EXPECT_EQ(call("addrecipecondition", {r(RECIPE), n(14), s("x"), n(0), n(1)}), num(0));
  // The first parameter as its type reads it: a reference, an actor value's
  // code, or a plain number for a function the game data has no types for.
  EXPECT_EQ(call("addrecipecondition", {r(RECIPE), n(14), n(0x10012), n(0), n(1)}), num(0));
  EXPECT_EQ(call("addrecipecondition", {r(RECIPE), n(99), n(5), n(1), n(0)}), num(0));
  using Arg = script::CallArg;
  // Four of the six calls leave a condition, in call order. The number 0x10012 is kept as the code
  // 0x12.
  EXPECT_EQ(jip.recipe_conditions.at(RECIPE),
            (std::vector<RecipeCondition>{
                {3, 72, 2, Arg{Arg::Number{true, sample::STIMPAK, static_cast<double>(sample::STIMPAK)}}},
                {0, 14, 1, std::nullopt},
                {0, 14, 1, Arg{Arg::Code{0x12}}},
                {1, 99, 0, Arg{Arg::Number{false, 0, 5}}}}));
}

TEST_F(WorldMenus, SettingsModifiersMarksAndLight) {
  const script::ArrayEntry* all = array_of(call("getgamesettings"));
  ASSERT_NE(all, nullptr);
  EXPECT_FALSE(all->entries.empty());
  for (const auto& [key, value] : all->entries) EXPECT_TRUE(value.as_num() != nullptr || value.as_str() != nullptr);
  // The argument 1 narrows the settings to numeric ones, while 4 is no known choice and gives no
  // array.
  const script::ArrayEntry* numbers = array_of(call("getgamesettings", {n(1)}));
  ASSERT_NE(numbers, nullptr);
  for (const auto& [key, value] : numbers->entries) EXPECT_NE(value.as_num(), nullptr);
  EXPECT_EQ(call("getgamesettings", {n(4)}), NO_ARRAY);

  // The same modifier is listed twice to show that duplicates and order are kept.
  game.image_modifiers = {{IMOD_A, 0}, {IMOD_B, 1}, {IMOD_A, 2}};
  EXPECT_EQ(values(call("getactiveimods")), (std::vector<ScriptValue>{r(IMOD_A), r(IMOD_B), r(IMOD_A)}));

  EXPECT_EQ(call("getwheeldisabled", {}, sample::RAIDER_REF), num(0));
  game.reference_marks.insert({sample::RAIDER_REF, "no_wheel"});
  EXPECT_EQ(call("getwheeldisabled", {}, sample::RAIDER_REF), num(1));
  EXPECT_EQ(call("getwheeldisabled"), num(0));

  EXPECT_EQ(call("getlightamountatpoint", {n(0), n(0), n(0)}), num(0));
  // At x = 5 only the first light counts, as the second is 95 units away. The expected sum is 100
  // * (0.25 + 0.375) = 62.5.
  jip.light_probe = LightState{{{0, 0, 0, 10, 0.5f}, {100, 0, 0, 5, 1}}, 1, {0.25, 0.75}};
  EXPECT_EQ(call("getlightamountatpoint", {n(5), n(0), n(0)}), num(100 * (0.25 + 0.75 * 0.5)));
  jip.light_probe->selector = 0;
  EXPECT_EQ(call("getlightamountatpoint", {n(5), n(0), n(0)}), num(100));  // clamped
}

// The module state holds one running travel count, and each caller is compared with the count it
// last saw. A quest that has been told of a travel therefore gets 0 until the count grows, without
// using up the actor's report.
TEST_F(WorldMenus, FastTravelIsReportedOncePerCaller) {
  const CommandContext quest{std::nullopt, std::nullopt, 0x9100};
  const CommandContext actor{sample::RAIDER_REF, std::nullopt, std::nullopt};
  EXPECT_EQ(call("getpcfasttravelled", {}, std::nullopt, quest), num(0));
  jip.fast_travel_count = 1;
  EXPECT_EQ(call("getpcfasttravelled", {}, std::nullopt, quest), num(1));
  EXPECT_EQ(call("getpcfasttravelled", {}, std::nullopt, quest), num(0));
  EXPECT_EQ(call("getpcfasttravelled", {}, std::nullopt, actor), num(1));
  jip.fast_travel_count = 2;
  EXPECT_EQ(call("getpcfasttravelled", {}, std::nullopt, quest), num(1));
}

}  // namespace
}  // namespace ziz::game
