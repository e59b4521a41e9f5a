/*
 * Runs the module's commands by name against a small sample game and compares the answers and the
 * state they leave behind. `parts` adds map markers and a second cell to the sample data, the
 * fixture builds a `DataGame` from it, and `run` packs arguments and receiver into a
 * `DispatchCall`. Array tests make their input with `array` and read results back with `elements`.
 * The steps of one test share a game, so their order matters: later checks rely on records, flags
 * and loaded cells set earlier.
 */
#include "ziz/game/extender/save_array_misc/save_array_misc.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/translit.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ArrayKey;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

const double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr FormId PLAYER = 0x14, SCRIPT = 0x9000, MARKER_REF = 0x9100, FAR_CELL = 0x2010, FAR_REF = 0x9101;

// Short makers for script values; `num` and `str` wrap such a value in a whole command result,
// ready to compare with what `run` returns.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue a(std::uint32_t id) { return ScriptValue::array(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// One marker goes into CELL and one into FAR_CELL, which is entered in the grid at (5, 5), so that
// a small radius can take in the first and leave out the second.
testing::DataParts parts() {
  testing::DataParts p;
  p.place(MARKER_REF, ROCK, "REFR", CELL).extras.edit().map_marker = snap::MapMarkerData{};
  p.world.cell_grid[WORLDSPACE].insert_or_assign({5, 5}, FAR_CELL);
  p.world.cell_worldspaces[FAR_CELL] = WORLDSPACE;
  p.place(FAR_REF, ROCK, "REFR", FAR_CELL).extras.edit().map_marker = snap::MapMarkerData{};
  return p;
}

class SaveArrayMisc : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  // Has to stay below `g`: members are initialised in the order of their declaration, and this
  // reference binds to a part of `g`.
  Game& game = g.game;
  // A missing receiver is passed as false, 0 and an empty optional together, so the three cannot
  // disagree.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> receiver = std::nullopt, CommandContext context = {}) {
    return save_array_misc_commands(
        game, DispatchCall{context, name, receiver.has_value(), receiver.value_or(0), receiver, args});
  }
  std::uint32_t array(ArrayKind kind, std::vector<script::ArrayElement> elements) {
    return script::new_array(game.arrays, kind, std::move(elements));
  }
  // A value that is no array, or an array the game does not know, gives an empty list. A result
  // that holds no value at all makes `std::get` throw, which fails the test.
  std::vector<std::pair<ArrayKey, ScriptValue>> elements(const CommandResult& c) {
    const ScriptValue& v = std::get<ScriptValue>(c.v);
    const script::ArrayEntry* e = v.is_array() ? script::array_get(game.arrays, v.as_array()->id) : nullptr;
    return e == nullptr ? std::vector<std::pair<ArrayKey, ScriptValue>>{} : e->entries;
  }
};

TEST_F(SaveArrayMisc, SavesAndMarkedScripts) {
  // These calls come before the test makes any module state, so they check the answers for an
  // absent record.
  EXPECT_EQ(run("getsavename", {n(1)}), str(""));
  EXPECT_EQ(run("getsavename"), str(""));
  EXPECT_EQ(run("getsavedsavesize"), num(-1));
  EXPECT_EQ(run("getloadedsavesize"), num(-1));
  // `st` refers to the state inside the game, so the records written here are what the commands
  // read, and the set can be inspected at the end.
  auto& st = save_array_misc_state(game);
  st.last_saved_save = SaveRecord{"Save 2", 2048};
  st.last_loaded_save = SaveRecord{"Save 1", 1024};
  EXPECT_EQ(run("getsavename", {n(1)}), str("Save 1"));
  EXPECT_EQ(run("getsavename", {n(2)}), str("Save 2"));
  // Only 1 selects the loaded save, so NaN ends up at the saved one, just as 2 does.
  EXPECT_EQ(run("getsavename", {n(NaN)}), str("Save 2"));
  EXPECT_EQ(run("getsavedsavesize"), num(2048));
  EXPECT_EQ(run("getsavedsavesize", {n(0.5)}), num(2048));
  EXPECT_EQ(run("getsavedsavesize", {n(1)}), num(0));
  // Text is not read as a number, so "1" acts like a missing unit and the full size comes back.
  EXPECT_EQ(run("getloadedsavesize", {s("1")}), num(1024));

  EXPECT_EQ(run("isscriptmarkedonload", {n(SCRIPT)}), num(0));
  EXPECT_EQ(run("markscriptonload", {r(SCRIPT)}), num(1));
  // The text marks nothing although the answer is 1; the set compared at the end holds SCRIPT
  // alone.
  EXPECT_EQ(run("markscriptonload", {s("x")}), num(1));
  EXPECT_EQ(run("isscriptmarkedonload", {n(SCRIPT)}), num(1));
  EXPECT_EQ(run("isscriptmarkedonload", {r(SCRIPT)}), num(1));
  // A whole number and a reference with the same id name the same form, but a number with a
  // fraction names none.
  EXPECT_EQ(run("isscriptmarkedonload", {n(SCRIPT + 0.5)}), num(0));
  EXPECT_EQ(run("isscriptmarkedonload"), num(0));
  EXPECT_EQ(st.scripts_marked_on_load, (std::set<FormId>{SCRIPT}));
}

TEST_F(SaveArrayMisc, RandomKeys) {
  const std::uint32_t one = array(ArrayKind::Map, {{ArrayKey(3.0), n(9)}});
  const std::uint32_t named = array(ArrayKind::StringMap, {{ArrayKey("k"), n(9)}});
  EXPECT_EQ(run("ar_getrandomkeymap", {a(one)}), str("3.000000"));
  // The array is given by its id as a plain number here, which has to work like the array value.
  EXPECT_EQ(run("ar_getrandomkey", {n(one)}), num(3));
  // The only key is a text, so the numeric command answers 0 and not the 9 stored under that key.
  EXPECT_EQ(run("ar_getrandomkey", {a(named)}), num(0));
  EXPECT_EQ(run("ar_getrandomkeymap", {a(named)}), str("k"));
  EXPECT_EQ(run("ar_getrandomkeymap", {a(9999)}), str(""));
  EXPECT_EQ(run("ar_getrandomkey"), num(0));
  // The draw is the game's random word modulo the count of keys.
  const std::uint32_t three =
      array(ArrayKind::List, {{ArrayKey(0.0), n(0)}, {ArrayKey(1.0), n(0)}, {ArrayKey(2.0), n(0)}});
  // The copy is taken right before the loop and advances in step with the game's generator, so a
  // command that drew more or less than one word per call would break the match. The keys equal
  // their positions, so the remainder is itself the expected key.
  ChaCha8 copy = game.rng;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(run("ar_getrandomkey", {a(three)}), num(copy.next_u32() % 3));
}

TEST_F(SaveArrayMisc, FloatsAndInvalidRefs) {
  std::vector<script::ArrayElement> twelve;
  for (int i = 0; i < 12; ++i) twelve.emplace_back(ArrayKey(static_cast<double>(i)), n(i * 10));
  const auto floats = elements(run("ar_setfloatsfrom", {a(array(ArrayKind::List, twelve))}));
  // The leading 0 and ten copied entries make 11. The last one comes from position 9, so it holds
  // 90 under key 10; positions 10 and 11 are cut off.
  ASSERT_EQ(floats.size(), 11u);
  EXPECT_EQ(floats.back(), (std::pair<ArrayKey, ScriptValue>{ArrayKey(10.0), n(90)}));
  const auto mixed = elements(
      run("ar_setfloatsfrom", {a(array(ArrayKind::List, {{ArrayKey(0.0), n(1)}, {ArrayKey(1.0), s("x")}}))}));
  // The text at position 1 is dropped, which leaves the leading 0 and the first number.
  EXPECT_EQ(mixed, (std::vector<std::pair<ArrayKey, ScriptValue>>{{ArrayKey(0.0), n(0)}, {ArrayKey(1.0), n(1)}}));
  EXPECT_EQ(elements(run("ar_setfloatsfrom")).size(), 1u);

  // Holds a placed reference, the player, a base form and a number. The number 0 is no reference,
  // so it is not checked and does not count as invalid.
  const std::uint32_t good = array(ArrayKind::List, {{ArrayKey(0.0), r(ROCK_REF)}, {ArrayKey(1.0), r(PLAYER)},
                                                     {ArrayKey(2.0), r(PISTOL)}, {ArrayKey(3.0), n(0)}});
  // The invalid id comes second, so the check has to go on past a valid element to find it.
  const std::uint32_t bad = array(ArrayKind::List, {{ArrayKey(0.0), r(ROCK_REF)}, {ArrayKey(1.0), r(0)}});
  const std::uint32_t unknown = array(ArrayKind::List, {{ArrayKey(0.0), r(0xABCDEF)}});
  const std::uint32_t outer = array(ArrayKind::Map, {{ArrayKey(2.0), a(bad)}, {ArrayKey(5.0), a(good)}});
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(good)}), num(0));
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(bad)}), num(1));
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(unknown)}), num(1));
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(outer), n(2)}), num(1));
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(outer), n(5)}), num(0));
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(outer), n(7)}), num(0));
  // Without a key the outer array itself is checked. It holds only arrays and no references, so
  // the bad one inside goes unnoticed.
  EXPECT_EQ(run("ar_hasinvalidrefs", {a(outer)}), num(0));
  EXPECT_EQ(run("ar_hasinvalidrefs"), num(0));
}

TEST_F(SaveArrayMisc, NextFrameCalls) {
  struct Case {
    std::vector<ScriptValue> args;
    // Empty when the call must queue nothing, which is the case for a plain number and for a
    // reference with id 0.
    std::optional<std::uint64_t> frames;
    std::uint8_t flag;
  };
  // The counts cover both ends of the range: 0 and -5 rise to 1, 5000 falls to 1000, and NaN alone
  // gives 0. A third argument of -0.0 compares equal to 0 and so sets the flag.
  const std::vector<Case> cases = {
      {{r(SCRIPT)}, 1, 0},          {{r(SCRIPT), n(0)}, 1, 0},     {{r(SCRIPT), n(-5)}, 1, 0},
      {{r(SCRIPT), n(5000)}, 1000, 0}, {{r(SCRIPT), n(NaN)}, 0, 0}, {{r(SCRIPT), n(3), n(-0.0)}, 3, 1},
      {{r(SCRIPT), n(3), n(1)}, 3, 0}, {{n(SCRIPT)}, std::nullopt, 0}, {{r(0)}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the expected size of 1 speaks for this case alone.
    game.main_loop_callbacks.clear();
    EXPECT_EQ(run("callfunctionnextframe", c.args, ROCK_REF), num(0));
    if (!c.frames) {
      EXPECT_TRUE(game.main_loop_callbacks.empty());
      continue;
    }
    ASSERT_EQ(game.main_loop_callbacks.size(), 1u);
    const MainLoopCallback& call = game.main_loop_callbacks[0];
    EXPECT_EQ(call.callable, r(SCRIPT));
    EXPECT_EQ(call.trigger.v, decltype(call.trigger.v)(DeferredTrigger::AfterFrames{*c.frames}));
    EXPECT_EQ(call.receiver, ROCK_REF);
    EXPECT_EQ(call.second_flag, c.flag);
  }
  game.main_loop_callbacks.clear();
  // Without a receiver, the reference in the calling context has to take its place.
  run("callfunctionnextframe", {r(SCRIPT)}, std::nullopt, CommandContext{CHEST_REF, std::nullopt, std::nullopt});
  EXPECT_EQ(game.main_loop_callbacks[0].receiver, CHEST_REF);
}

TEST_F(SaveArrayMisc, PickpocketFlagAndKillAll) {
  EXPECT_EQ(run("setcaughtpcpickpocketting", {n(1)}, PLAYER), num(0));
  // The player may have no entry at all, so a missing entry passes as well as an unset flag.
  EXPECT_EQ(actor_entry(game, PLAYER) == nullptr || !actor_entry(game, PLAYER)->caught_pickpocket, true);
  EXPECT_EQ(run("setcaughtpcpickpocketting", {}, RAIDER_REF), num(0));
  // NaN switches the flag on, the next call reads it back without changing it, and the text after
  // that switches it off.
  EXPECT_EQ(run("setcaughtpcpickpocketting", {n(NaN)}, RAIDER_REF), num(1));
  EXPECT_EQ(run("setcaughtpcpickpocketting", {}, RAIDER_REF), num(1));
  EXPECT_EQ(run("setcaughtpcpickpocketting", {s("1")}, RAIDER_REF), num(0));
  EXPECT_EQ(run("setcaughtpcpickpocketting", {n(1)}), num(0));
  // Nobody fights the player: nobody dies.
  EXPECT_EQ(run("killall2"), num(0));
  EXPECT_EQ(run("killallalt"), num(0));
  EXPECT_TRUE(actor_entry(game, RAIDER_REF) == nullptr || !actor_entry(game, RAIDER_REF)->dead);
  // A raider fighting the player is handed to KillActor, which this game
  // data does not define: the run's failure is the answer.
  game.loaded_cells.insert(CELL);
  game.awareness[RAIDER_REF].state = AwarenessLevel::Combat;
  // The target completes what the kill loop asks for: the raider is in a loaded cell, in combat
  // and aimed at the player.
  game.forced_combat_targets[RAIDER_REF] = PLAYER;
  const CommandResult failed = run("killall2");
  ASSERT_TRUE(std::holds_alternative<CommandResult::Failed>(failed.v));
  EXPECT_FALSE(std::get<CommandResult::Failed>(failed.v).text.empty());
  // Teammates, the dead and disabled actors are spared before any run.
  game.extra[RAIDER_REF].teammate = true;
  // The raider still fights the player, so an answer of 0 where the same setup failed before shows
  // that the teammate check stops it ahead of the run.
  EXPECT_EQ(run("killallalt"), num(0));
  EXPECT_EQ(run("allocateplayer"), num(0));
  // A name that is not in the table must come back as NotMine and not as a value.
  EXPECT_TRUE(not_mine(run("killall")));
}

TEST_F(SaveArrayMisc, TransliterationAndNearCells) {
  EXPECT_EQ(run("translittext", {s("\xd0\x96\xd1\x83\xd0\xba \xd1\x89\xd1\x8e \xd0\xb5\xd1\x8a\xd1\x8c! ok")}),
            str("Zhuk shchyu e! ok"));
  EXPECT_EQ(run("translittext", {n(1)}), str(""));
  // Pairs of input and expected output. Text that the transliteration does not cover has to come
  // back byte for byte, even a byte that is not valid UTF-8.
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"\xd0\x81\xd0\xb6\xd0\xb8\xd0\xba", "Yozhik"},
      {"\xd0\xa9\xd1\x83\xd0\xba\xd0\xb0", "Shchuka"},
      {"\xd0\xbe\xd0\xb1\xd1\x8a\xd1\x91\xd0\xbc", "obyom"},
      {"\xd0\x9a\xd0\xb8\xd1\x97\xd0\xb2", "Kiyiv"},
      {"\xd0\x84 \xd1\x96 \xd0\x8e \xd2\x90", "Ye i W G"},
      {"Route 66, \xc3\x89t\xc3\xa9", "Route 66, \xc3\x89t\xc3\xa9"},
      {"\xd1\x92\xd0\x82 \xff", "\xd1\x92\xd0\x82 \xff"},  // letters outside the table, a stray byte
  };
  for (const auto& [from, to] : texts) EXPECT_EQ(transliterate_text(from), to) << from;

  // The player needs a cell first, because the search for nearby cells is centred on it.
  auto player = sim::ref_mut(game.sim, PLAYER);
  ASSERT_TRUE(player);
  (*player)->cell = CELL;
  // Only loaded cells count.
  EXPECT_EQ(loaded_cells_near_player(game, -1), std::vector<FormId>{});
  game.loaded_cells.insert(CELL);
  game.loaded_cells.insert(FAR_CELL);
  const std::vector<FormId> near = loaded_cells_near_player(game, 1);
  EXPECT_TRUE(std::ranges::find(near, CELL) != near.end());
  EXPECT_TRUE(std::ranges::find(near, FAR_CELL) == near.end());
  // A negative radius sets no limit, so the far cell appears as soon as it is loaded; NaN is
  // expected to give the same list.
  const std::vector<FormId> all = loaded_cells_near_player(game, -1);
  EXPECT_TRUE(std::ranges::find(all, FAR_CELL) != all.end());
  EXPECT_EQ(loaded_cells_near_player(game, NaN), all);
  std::vector<ScriptValue> cells;
  // 1.9 has to act like a radius of 1, whose cells are already in `near`.
  for (const auto& [key, value] : elements(run("getnearcells", {n(1.9)}))) cells.push_back(value);
  EXPECT_EQ(cells.size(), near.size());
  std::vector<ScriptValue> markers;
  for (const auto& [key, value] : elements(run("getnearmapmarkers", {n(1)}))) markers.push_back(value);
  EXPECT_EQ(markers, (std::vector<ScriptValue>{r(MARKER_REF)}));
  markers.clear();
  for (const auto& [key, value] : elements(run("getnearmapmarkers", {n(-1)}))) markers.push_back(value);
  // Without a limit the far cell counts too, so its marker joins the one in the player's cell.
  EXPECT_EQ(markers.size(), 2u);
}

// The player at (3, 5) of a grid whose cells (2, 4) to (4, 6) are loaded,
// with more cells around them that are not.
TEST(LoadedCellsNearPlayer, AWindowOfLoadedCellsOrderedAlongTheSecondAxis) {
  constexpr FormId GRID_SPACE = 0x7700;
  // Gives each grid position an id of its own: (3, 5) becomes 0x7800 + 11 * 32 + 13 = 0x796D. Ids
  // stay distinct as long as y + 8 lies in 0 to 31.
  const auto cell_at = [](std::int32_t x, std::int32_t y) { return static_cast<FormId>(0x7800 + (x + 8) * 32 + (y + 8)); };
  testing::DataParts p;
  // The grid holds 7 by 7 cells, of which the inner 3 by 3 are loaded below. A radius of 5 reaches
  // past those, so it shows that existing but unloaded cells are left out.
  for (std::int32_t x = 0; x <= 6; ++x)
    for (std::int32_t y = 2; y <= 8; ++y) {
      p.world.cell_grid[GRID_SPACE].insert_or_assign({x, y}, cell_at(x, y));
      p.world.cell_worldspaces[cell_at(x, y)] = GRID_SPACE;
    }
  testing::DataGame g{std::move(p)};
  for (std::int32_t x = 2; x <= 4; ++x)
    for (std::int32_t y = 4; y <= 6; ++y) g.game.loaded_cells.insert(cell_at(x, y));
  auto player = sim::ref_mut(g.game.sim, PLAYER);
  ASSERT_TRUE(player);
  (*player)->cell = cell_at(3, 5);
  // x runs in the inner loop, so the expected order is (2, 4), (3, 4), (4, 4), then (2, 5) and so
  // on. The vectors are compared in order, not as sets.
  std::vector<FormId> window;
  for (std::int32_t y = 4; y <= 6; ++y)
    for (std::int32_t x = 2; x <= 4; ++x) window.push_back(cell_at(x, y));
  EXPECT_EQ(loaded_cells_near_player(g.game, 1), window);
  EXPECT_EQ(loaded_cells_near_player(g.game, 1.9), window);
  EXPECT_EQ(loaded_cells_near_player(g.game, 5), window);
  EXPECT_EQ(loaded_cells_near_player(g.game, -1), window);
  EXPECT_EQ(loaded_cells_near_player(g.game, 0), std::vector<FormId>{cell_at(3, 5)});
  // -0.5 must not be cut to 0 first: it counts as negative and gives the whole window, where 0
  // gives one cell.
  EXPECT_EQ(loaded_cells_near_player(g.game, -0.5), window);
  // An interior: the player's cell whatever the radius.
  (*player)->cell = CELL + 0x100000;
  // The test never adds this cell to `loaded_cells`, yet it is the expected answer.
  EXPECT_EQ(loaded_cells_near_player(g.game, 3), std::vector<FormId>{CELL + 0x100000});
  (*player)->cell.reset();
  // Without a cell there is no centre to search from, so the list is empty.
  EXPECT_EQ(loaded_cells_near_player(g.game, 3), std::vector<FormId>{});
}

}  // namespace
}  // namespace ziz::game
