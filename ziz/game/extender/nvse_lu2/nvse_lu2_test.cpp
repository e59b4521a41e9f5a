/*
 * Each test runs commands by name through call_function_by_name against a small game built from
 * lu2_parts, then checks the answer or the state the command left in the game. The Lu2Game fixture
 * is built anew for each test, so edits made in one test do not reach another. Within a test the
 * calls build on each other: a getter reads what the setters before it left, so rows and
 * statements have to stay in order. Setters that refuse their input are checked by reading the old
 * value back.
 */
#include "ziz/game/extender/nvse_lu2/nvse_lu2_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/actors/map_markers.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

// n and r_ make arguments, num and ref wrap the same values as a command's answer, so a result can
// be compared with == in the step tables.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

// POS is not placed in the test data: it only has to come back unchanged as the radio's position
// reference.
constexpr FormId MARKER = 0x00D50001, PLAIN_MARKER = 0x00D50002, RADIO = 0x00D50003, GUN_A = 0x00D50004,
                 GUN_B = 0x00D50005, BULLETS = 0x00D50006, DRINK = 0x00D50007, POS = 0x00D50008;

testing::DataParts lu2_parts() {
  testing::DataParts p;
  // Flags 3 hold the two low bits and flags 4 only the third: in the marker test the first marker
  // allows travel, the second answers as hidden and closed to travel.
  p.place(MARKER, sample::ROCK, "REFR", sample::CELL).extras.edit().map_marker =
      snap::MapMarkerData{.flags = 3, .kind = 5};
  p.place(PLAIN_MARKER, sample::ROCK, "REFR", sample::CELL).extras.edit().map_marker =
      snap::MapMarkerData{.flags = 4, .kind = 1};
  // The radio has no marker data and the markers no radio data, so each serves as the wrong kind
  // of reference for the other's commands. 0.5 is exact in a float, so it can be compared with a
  // double.
  p.place(RADIO, sample::ROCK, "REFR", sample::CELL).extras.edit().radio =
      snap::RefRadio{.radius = 100, .broadcast_type = 1, .static_level = 0.5f, .pos_ref = POS};
  p.set_type(GUN_A, "WEAP");
  p.set_type(GUN_B, "WEAP");
  p.set_type(BULLETS, "AMMO");
  p.set_type(DRINK, "ALCH");
  return p;
}

// One row of a table: without a value in on, the command is called with no reference at all.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

struct Lu2Game : ::testing::Test {
  testing::DataGame g{lu2_parts()};
  // Whether there is a reference is passed apart from its id, so a call without one differs from a
  // call on reference 0.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // The elements get the keys 0, 1, 2 and so on. The array is stored in this game's arrays and the
  // value refers to it there, so it means nothing to another game.
  ScriptValue list(std::vector<ScriptValue> values) {
    std::vector<script::ArrayElement> e;
    for (std::size_t i = 0; i < values.size(); ++i) e.emplace_back(static_cast<double>(i), values[i]);
    return ScriptValue::array(script::new_array(g.game.arrays, script::ArrayKind::List, std::move(e)));
  }
  // A value that is no array and an id with no array behind it both give an empty vector, like an
  // empty array.
  std::vector<ScriptValue> values(const ScriptValue& v) {
    std::vector<ScriptValue> out;
    if (const auto* a = v.as_array())
      if (const auto* e = script::array_get(g.game.arrays, a->id))
        for (const auto& [k, x] : e->entries) out.push_back(x);
    return out;
  }
  // Slots count from 1, as in the commands, while the stores count from 0. A slot of 0 would wrap
  // round to a huge index, so pass 1 to 8.
  std::optional<HotkeyDetails> details(std::size_t slot) { return data_modules_state(g.game).hotkey_details[slot - 1]; }
  std::optional<FormId> item(std::size_t slot) { return module_state(g.game).hotkeys[slot - 1]; }
};

TEST_F(Lu2Game, HotkeysSetSavedClearedAndRestored) {
  // sethotkey takes only what the player carries, so the stimpaks have to be added first; the hat
  // below is refused for want of this.
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, sample::STIMPAK, 2, sim::AddCondition::keep()));
  for (double slot : {0.0, 9.0}) run("sethotkey", {n(slot), r_(sample::STIMPAK)});
  run("sethotkey", {n(2), r_(sample::HAT)});  // not carried
  EXPECT_EQ(item(2), std::nullopt);
  // A slot number is cut, not rounded: 3.7 sets slot 3. Without the optional arguments the details
  // become -1 and 0.
  run("sethotkey", {n(3.7), r_(sample::STIMPAK)});
  EXPECT_EQ(item(3), sample::STIMPAK);
  EXPECT_EQ(details(3), (HotkeyDetails{-1, 0}));
  // The last argument is clamped: 9 becomes 7, where keeping the low three bits would have given
  // 1.
  run("sethotkey", {n(1), r_(sample::STIMPAK), n(0.5), n(9)});
  EXPECT_EQ(details(1), (HotkeyDetails{0.5f, 7}));

  // The answer holds one inner list for each slot: the form, then the two details. An empty slot
  // is saved as reference 0, -1 and 0.
  const ScriptValue saved = std::get<ScriptValue>(run("savehotkeys").v);
  const std::vector<ScriptValue> slots = values(saved);
  ASSERT_EQ(slots.size(), 8u);
  EXPECT_EQ(values(slots[0]), (std::vector<ScriptValue>{r_(sample::STIMPAK), n(0.5), n(7)}));
  EXPECT_EQ(values(slots[1]), (std::vector<ScriptValue>{r_(0), n(-1), n(0)}));
  run("clearallhotkeys");
  EXPECT_EQ(item(1), std::nullopt);
  // The saved array is separate from the slots, so it outlasts the clearing. The reference 0 saved
  // for slot 2 restores to an empty slot with no details, not to details of -1 and 0.
  run("restorehotkeys", {saved});
  EXPECT_EQ(item(1), sample::STIMPAK);
  EXPECT_EQ(details(1), (HotkeyDetails{0.5f, 7}));
  EXPECT_EQ(item(2), std::nullopt);
  EXPECT_EQ(details(2), std::nullopt);

  // Restoring takes no inventory test and keeps flags up to 255; a number
  // leaves its slot; elements past the eighth are ignored.
  std::vector<ScriptValue> ten{list({r_(sample::HAT), n(0.25), n(9)}), n(5)};
  // Indexes 2 to 7 fill slots 3 to 8, and 8 and 9 are the surplus. These lists hold only a form,
  // so slot 8 ends with the details -1 and 0.
  for (int i = 2; i < 10; ++i) ten.push_back(list({r_(sample::PISTOL)}));
  run("restorehotkeys", {list(ten)});
  EXPECT_EQ(item(1), sample::HAT);
  EXPECT_EQ(details(1), (HotkeyDetails{0.25f, 9}));
  EXPECT_EQ(item(2), std::nullopt);
  EXPECT_EQ(item(3), sample::PISTOL);
  EXPECT_EQ(details(8), (HotkeyDetails{-1, 0}));
  EXPECT_EQ(run("restorehotkeys", {n(1)}), num(0));
}

TEST_F(Lu2Game, FormsTypesAndIngestibles) {
  // An argument that is no form answers array id 0.
  EXPECT_EQ(run("getformmods", {n(0.5)}), CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(values(std::get<ScriptValue>(run("getformmods", {r_(0x00D5FFFF)}).v)), std::vector<ScriptValue>{});
  // The 5 is no form and is passed over: type 40 counts the two guns and type 41 the bullets.
  const ScriptValue forms = list({r_(GUN_A), r_(GUN_B), r_(BULLETS), n(5)});
  EXPECT_EQ(run("getformcounttype", {forms, n(40)}), num(2));
  EXPECT_EQ(run("getformcounttype", {forms, n(41)}), num(1));
  EXPECT_EQ(run("getformcounttype", {forms}), num(0));
  // The array may also be given as its bare id number, and the type 40.9 is cut to 40.
  EXPECT_EQ(run("getformcounttype", {n(forms.as_array()->id), n(40.9)}), num(2));
  // A clone of a weapon, and a clone of that clone, are weapons too.
  const ScriptValue gun_clone = std::get<ScriptValue>(run("tempcloneform", {r_(GUN_A)}).v);
  const ScriptValue clone_of_clone = std::get<ScriptValue>(run("tempcloneform", {gun_clone}).v);
  EXPECT_EQ(run("getformcounttype", {list({gun_clone, clone_of_clone, r_(BULLETS)}), n(40)}), num(2));
  EXPECT_EQ(run("isskillmagazine", {n(0)}), num(0));

  // The flags are read first because the drink was given only a record type; the checks below then
  // compare changes, not fixed values.
  const std::uint8_t before = magic_item_flags(g.game, DRINK);
  run("setingestibleflag", {r_(DRINK), n(4), n(1)});
  EXPECT_EQ(magic_item_flags(g.game, DRINK), before | 4);
  run("setingestibleflag", {r_(DRINK), n(1), n(1)});  // not a flag scripts set
  run("setingestibleflag", {r_(GUN_A), n(2), n(1)});
  EXPECT_EQ(magic_item_flags(g.game, DRINK), before | 4);
  // Left out, the third argument means off, so the bit 4 set above is cleared again.
  run("setingestibleflag", {r_(DRINK), n(4)});
  EXPECT_EQ(magic_item_flags(g.game, DRINK), before & ~4);

  EXPECT_EQ(run("getshowquestitems"), num(1));
  run("setshowquestitems", {n(0)});
  EXPECT_EQ(run("getshowquestitems"), num(0));
  // Here a missing argument means on, unlike in setingestibleflag.
  run("setshowquestitems");
  EXPECT_EQ(run("getshowquestitems"), num(1));
  // The number of command names: adding or removing a command changes it.
  EXPECT_EQ(NVSE_LU2_NAMES.size(), 27u);
}

TEST_F(Lu2Game, MapMarkersAsScriptsChangeThem) {
  // The type stays 5 through 15, -1 and a missing argument, then 3.9 is cut to 3. The setters
  // answer 0 whether they change anything or not, so each is followed by a getter.
  const Step steps[] = {
      {"ismapmarker", {}, MARKER, num(1)},
      {"ismapmarker", {}, RADIO, num(0)},
      {"ismapmarker", {}, {}, num(0)},
      {"getmapmarkertype", {}, MARKER, num(5)},
      {"setmapmarkertype", {n(15)}, MARKER, num(0)},
      {"setmapmarkertype", {n(-1)}, MARKER, num(0)},
      {"setmapmarkertype", {}, MARKER, num(0)},
      {"getmapmarkertype", {}, MARKER, num(5)},
      {"setmapmarkertype", {n(3.9)}, MARKER, num(0)},
      {"getmapmarkertype", {}, MARKER, num(3)},
      {"getmapmarkertravel", {}, MARKER, num(1)},
      {"setmapmarkervisible", {n(0)}, MARKER, num(0)},
      {"getmapmarkertravel", {}, MARKER, num(1)},  // placed flags 3 still allow it
      {"setmapmarkertravel", {n(0)}, MARKER, num(0)},
      {"getmapmarkertravel", {}, MARKER, num(0)},  // now the explicit bit decides
      {"setmapmarkertravel", {n(1)}, MARKER, num(0)},
      {"getmapmarkertravel", {}, MARKER, num(1)},
      {"setmapmarkerhidden", {n(1)}, RADIO, num(0)},
      {"getmapmarkerhidden", {}, RADIO, num(0)},
      {"getmapmarkerhidden", {}, PLAIN_MARKER, num(1)},
      {"getmapmarkertravel", {}, PLAIN_MARKER, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
  // The two setters that took effect each marked their own bit as explicit; the type calls and the
  // getters added none.
  EXPECT_EQ(g.game.marker_explicit_bits.at(MARKER), MARKER_VISIBLE | MARKER_TRAVEL);

  // Every marker shown and open: a hidden one only while hidden ones count.
  g.game.player.all_markers = MarkerOptions{.shown = true, .travel = true, .skip_hidden = false};
  EXPECT_EQ(run("getmapmarkertravel", {}, PLAIN_MARKER), num(1));
  g.game.player.all_markers->skip_hidden = true;
  EXPECT_EQ(run("getmapmarkertravel", {}, PLAIN_MARKER), num(0));
  // With the hidden flag cleared the marker counts again, although skip_hidden is still on.
  run("setmapmarkerhidden", {n(0)}, PLAIN_MARKER);
  EXPECT_EQ(run("getmapmarkertravel", {}, PLAIN_MARKER), num(1));

  // Hiding a marker also has to take it out of the player's own set.
  g.game.player.map_markers.insert(MARKER);
  run("setmapmarkervisible", {n(0)}, MARKER);
  EXPECT_FALSE(g.game.player.map_markers.contains(MARKER));
}

TEST_F(Lu2Game, RadioDataAsScriptsChangeIt) {
  // A radius of -5, a type of 7 and a NaN static leave the old value, while 1e40 and 1e300, too
  // large for a float, are held at the largest float. A position that is no form reads back as
  // reference 0. Setting a radius on the marker must not turn it into a radio.
  const Step steps[] = {
      {"isradioref", {}, RADIO, num(1)},
      {"getradioradius", {}, RADIO, num(100)},
      {"getradiostatic", {}, RADIO, num(0.5)},
      {"getradiobroadcasttype", {}, RADIO, num(1)},
      {"getradioposref", {}, RADIO, ref(POS)},
      {"setradioradius", {n(-5)}, RADIO, num(0)},
      {"getradioradius", {}, RADIO, num(100)},
      {"setradioradius", {n(250.5)}, RADIO, num(0)},
      {"getradioradius", {}, RADIO, num(250.5)},
      {"setradiobroadcasttype", {n(7)}, RADIO, num(0)},
      {"setradiobroadcasttype", {n(3.5)}, RADIO, num(0)},
      {"getradiobroadcasttype", {}, RADIO, num(3)},
      {"setradiostatic", {n(std::nan(""))}, RADIO, num(0)},
      {"getradiostatic", {}, RADIO, num(0.5)},
      {"setradiostatic", {n(1e40)}, RADIO, num(0)},
      {"getradiostatic", {}, RADIO, num(std::numeric_limits<float>::max())},
      {"setradioradius", {n(1e300)}, RADIO, num(0)},
      {"getradioradius", {}, RADIO, num(std::numeric_limits<float>::max())},
      {"setradioradius", {n(250.5)}, RADIO, num(0)},
      {"setradiostatic", {n(0.5)}, RADIO, num(0)},
      {"setradioposref", {n(0.5)}, RADIO, num(0)},
      {"getradioposref", {}, RADIO, ref(0)},
      {"setradioradius", {n(10)}, MARKER, num(0)},
      {"isradioref", {}, MARKER, num(0)},
      {"getradioradius", {}, {}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
}

}  // namespace
}  // namespace ziz::game
