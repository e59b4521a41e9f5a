/*
 * Checks that a world can be saved and rebuilt without losing anything that later play depends on.
 * The tests fill a `SimState` by hand or save a changed `World`, rebuild a world from it, and
 * compare containers, JSON text, query answers and the random words drawn next.
 * `testing::snapshot_world` leaves the world usable, while `take_snapshot_world` moves the
 * reference states out, so a test that uses both takes last. Several tests write to the world's
 * containers directly and so have to keep `live_refs` and `live_ids` in step themselves.
 */
#include "ziz/sim/world/world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "testing/copying_save.hpp"
#include "testing/sim_state_text.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

class WorldState : public ::testing::Test {
 protected:
  // Worlds hold pointers into the static data, so this has to live as long as any world a test
  // builds from it.
  testing::SnapWorld snap = testing::sample_snap_world();

  // The state is passed as const, so a test can still compare it or build from it again
  // afterwards.
  Result<World> rebuilt(const SimState& s) { return testing::build_world(snap.sim, snap.world, s); }
};

TEST_F(WorldState, NewWorldsStartEmpty) {
  World a = new_world(snap.sim, snap.world, {.seed = 5});
  World b = new_world(snap.sim, snap.world, {.seed = 5});
  // Each new world starts its stamps 2^32 above those of the one before, which holds here only
  // because no other world is made between the two. The change, journal and lock counters below
  // start from the same stamp.
  EXPECT_EQ(b.instance_stamp - a.instance_stamp, std::uint64_t{1} << 32);
  EXPECT_EQ(a.change_stamp, a.instance_stamp);
  EXPECT_EQ(a.journal_reset_stamp, a.instance_stamp);
  EXPECT_EQ(a.lock_changes, a.instance_stamp);
  EXPECT_EQ(a.game_hour_id, GAME_HOUR);
  EXPECT_EQ(a.days_passed_id, DAYS_PASSED);
  EXPECT_EQ(a.next_dynamic, DYNAMIC_FIRST);
  EXPECT_EQ(a.dynamic_object_changes, 1u);
  // Of the maps, only refs, globals and detached_cells are written when empty; the others are left
  // out. 4278190080 is DYNAMIC_FIRST, 0xFF000000, in decimal.
  EXPECT_EQ(testing::sim_state_text(take_snapshot_world(a)),
            R"({"format":"ziz.sim.state/1","config":{"seed":5,"player_level":1,"hardcore":false,)"
            R"("respawn_hours":null},"rng_word_pos":"0","next_dynamic":4278190080,"refs":{},)"
            R"("globals":{},"detached_cells":{}})");
}

TEST_F(WorldState, FormatAndWordPositionGate) {
  struct Case {
    std::string format;
    std::string pos;
    const char* error;  // nullptr: accepted
  };
  // The position is a decimal number of up to 128 bits: 2^128 - 1 is accepted and one more is
  // refused. A leading plus and any run of leading zeros are allowed, but at least one digit is
  // needed. The format has to match exactly and is looked at first, so the row with position "x"
  // reports the format.
  const Case cases[] = {
      {"ziz.sim.state/1", "0", nullptr},
      {"ziz.sim.state/1", "+12", nullptr},
      {"ziz.sim.state/1", std::string(33, '0'), nullptr},
      {"ziz.sim.state/1", "340282366920938463463374607431768211455", nullptr},
      {"ziz.sim.state/1", "340282366920938463463374607431768211456",
       "bad rng_word_pos 340282366920938463463374607431768211456"},
      {"ziz.sim.state/1", "", "bad rng_word_pos "},
      {"ziz.sim.state/1", "+", "bad rng_word_pos +"},
      {"ziz.sim.state/1", "-1", "bad rng_word_pos -1"},
      {"ziz.sim.state/1", "12a", "bad rng_word_pos 12a"},
      {"ziz.sim.state/2", "x", "unsupported snapshot format ziz.sim.state/2"},
      {"ziz.sim.state/1 ", "0", "unsupported snapshot format ziz.sim.state/1 "},
      {"Ziz.sim.state/1", "0", "unsupported snapshot format Ziz.sim.state/1"},
  };
  for (const Case& c : cases) {
    SimState s;
    s.format = c.format;
    s.rng_word_pos = c.pos;
    // The check alone and a full build have to agree, down to the message.
    auto checked = check_sim_state(s);
    auto built = rebuilt(s);
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << c.pos;
      EXPECT_TRUE(built) << c.pos;
    } else {
      ASSERT_FALSE(checked) << c.pos;
      EXPECT_EQ(checked.error().message, c.error);
      ASSERT_FALSE(built) << c.pos;
      EXPECT_EQ(built.error().message, c.error);
    }
  }
}

TEST_F(WorldState, SavedPositionReproducesTheWords) {
  World fresh = new_world(snap.sim, snap.world, {.seed = 77});
  SimState zero;
  zero.config.seed = 77;
  World from_zero = *rebuilt(zero);
  // Position 0 with the same seed has to give the stream of a new world.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(fresh.rng.next_u32(), from_zero.rng.next_u32());

  // 100 words drawn: partway into the second buffer of four blocks.
  SimState later = testing::snapshot_world(fresh);
  // A buffer is 4 blocks of 16 words, 64 in all, so word 100 lies 36 words into the second one.
  // The rebuilt generator has to find its place within a buffer, and the next 100 words then cross
  // the buffer ends at 128 and 192.
  EXPECT_EQ(later.rng_word_pos, "100");
  World resumed = *rebuilt(later);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(fresh.rng.next_u32(), resumed.rng.next_u32());
}

TEST_F(WorldState, ClockPairsHoldOnlyWhileTheirGlobalsMatch) {
  struct Case {
    const char* name;
    std::optional<std::string> hour;
    float hour_global;
    bool restored;
  };
  // A text comes back only if it is a finite number that narrows to the global's own float. Plain
  // rounding would turn 23.9999999 into 24, so the hour narrows to the last float below it,
  // 23.999998. The text "24" is refused even against that float.
  const Case cases[] = {
      {"just below 24", "23.9999999", 23.999998f, true},
      {"a plain hour", "13.25", 13.25f, true},
      {"24 never", "24", 23.999998f, false},
      {"another hour", "13.25", 13.5f, false},
      {"not a number", "noon", 13.5f, false},
      {"NaN", "nan", 13.5f, false},
      {"infinity", "inf", 13.5f, false},
      {"trailing text", "13.25h", 13.25f, false},
      {"absent", std::nullopt, 13.5f, false},
  };
  for (const Case& c : cases) {
    SimState s;
    s.globals[GAME_HOUR] = c.hour_global;
    s.clock_hour = c.hour;
    // The state sets no global for the days, so this text is held against the value in the sample
    // data. It has to come back in each row, whatever happens to the hour.
    s.clock_days_passed = "3.25";
    auto w = rebuilt(s);
    ASSERT_TRUE(w) << c.name;
    EXPECT_EQ(w->clock_hour.has_value(), c.restored) << c.name;
    if (c.restored) {
      EXPECT_EQ(w->clock_hour->second, c.hour_global);
    }
    EXPECT_EQ(w->clock_days_passed, (ClockPair{3.25, 3.25f})) << c.name;
  }
  // Without all five clock globals neither pair comes back.
  snap::SimData no_year = testing::sample_sim_data();
  // Neither pair is taken for the year, yet its absence is enough to drop both.
  no_year.global_values.erase(GAME_YEAR);
  SimState s;
  s.clock_hour = "13.5";
  s.clock_days_passed = "3.25";
  auto w = testing::build_world(no_year, snap.world, s);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->clock_hour);
  EXPECT_FALSE(w->clock_days_passed);
}

TEST_F(WorldState, ClockTextsArePlainShortestDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  // Large and small values are written out in full, without an exponent, and whole numbers without
  // a decimal point.
  const Case cases[] = {
      {13.0, "13"},
      {7.5, "7.5"},
      {23.9999999, "23.9999999"},
      {-2.25, "-2.25"},
      {1e20, "100000000000000000000"},
      {1e-7, "0.0000001"},
      {0.0, "0"},
      {0.1, "0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_decimal(c.value), c.text);
    // The text has to be exact as well as short: reading it back gives the same double.
    EXPECT_EQ(std::stod(plain_decimal(c.value)), c.value);
  }
  World w = new_world(snap.sim, snap.world, {});
  // A clock value that is not a number gets no text at all, and the other pair is saved
  // regardless.
  w.clock_hour = ClockPair{std::nan(""), 13.5f};
  w.clock_days_passed = ClockPair{3.0, 3.0f};
  SimState s = take_snapshot_world(w);
  EXPECT_EQ(s.clock_hour, std::nullopt);
  EXPECT_EQ(s.clock_days_passed, "3");
}

TEST_F(WorldState, BuildRebuildsDynamicBookkeeping) {
  SimState s;
  // Puts the state straight into the saved form, so all the bookkeeping checked below has to come
  // from the build.
  auto dyn = [&](FormId id, FormId base, bool deleted) {
    RefState r;
    r.base = base;
    r.cell = CELL;
    r.pos = {1, 2, 3};
    r.deleted = deleted;
    s.refs[id] = r;
  };
  dyn(0xFF000001, RAIDER, false);  // NPC_
  dyn(0xFF000002, ROCK, false);    // STAT
  dyn(0xFF000003, 0x7777, false);  // no signature
  dyn(0xFF000004, RAIDER, true);
  dyn(0x0000F000, RAIDER, false);  // not dynamic
  s.refs[0xFF000005] = s.refs[0xFF000001];
  // This one brings its own place of making, which differs from its cell and position, so
  // overwriting it would show.
  s.refs[0xFF000005].rare.edit().made_at = MadeAt{std::nullopt, Vec3{9, 9, 9}};
  s.next_dynamic = 0x10;  // taken as it was saved
  World w = *rebuilt(s);
  EXPECT_EQ(w.next_dynamic, 0x10u);
  // Dynamic references that are not actors belong here, including the one whose base has no
  // signature. The actors 1, 4 and 5 stay out, as does 0xF000, which lies below the dynamic range.
  EXPECT_EQ(w.dynamic_object_refs, (std::set<FormId>{0xFF000002, 0xFF000003}));
  // Still the starting value, although the build found two objects.
  EXPECT_EQ(w.dynamic_object_changes, 1u);
  // A live dynamic actor saved without a place of making gets its current cell and position. The
  // next three lines cover those that get none: an object, a deleted actor and an actor outside
  // the dynamic range.
  EXPECT_EQ(w.live_refs.at(0xFF000001).rare->made_at, (MadeAt{CELL, Vec3{1, 2, 3}}));
  EXPECT_EQ(w.live_refs.at(0xFF000002).rare->made_at, std::nullopt);
  EXPECT_EQ(w.live_refs.at(0xFF000004).rare->made_at, std::nullopt);
  EXPECT_EQ(w.live_refs.at(0x0000F000).rare->made_at, std::nullopt);
  EXPECT_EQ(w.live_refs.at(0xFF000005).rare->made_at, (MadeAt{std::nullopt, Vec3{9, 9, 9}}));
  EXPECT_EQ(w.live_ids.size(), w.live_refs.size());
  // Ids in use are passed over even though the saved counter points below them.
  EXPECT_EQ(*take_dynamic_id(w), 0xFF000000u);
  // The saved counter 0x10 lies below the range, so the first id was the bottom of the range. Ids
  // 1 to 5 are in use, the deleted 4 among them, which makes 6 the next.
  EXPECT_EQ(*take_dynamic_id(w), 0xFF000006u);

  SimState empty;
  World none = *rebuilt(empty);
  EXPECT_TRUE(none.live_refs.empty());
  EXPECT_TRUE(none.live_ids.empty());
}

TEST_F(WorldState, DeletedCreatedReferencesLeaveTheirEntriesBehind) {
  World w = new_world(snap.sim, snap.world, {});
  RefState made;
  made.base = ROCK;
  // A state put in by hand needs its id entered in `live_ids` too; in a rebuilt world the two have
  // the same size.
  w.live_refs[0xFF000001] = made;
  w.live_ids.insert(0xFF000001);
  made.deleted = true;
  w.live_refs[0xFF000002] = made;
  w.live_ids.insert(0xFF000002);
  // Both references get the same four entries, so whatever is missing from the saved form is
  // missing because of the deletion.
  for (FormId id : {FormId{0xFF000001}, FormId{0xFF000002}}) {
    w.ref_levels[id] = {3, false};
    w.death_items[id] = HAT;
    w.default_open[id] = true;
    w.created_inventory_sources[id] = CHEST;
  }
  w.created_inventory_sources[0xFF000009] = CHEST;  // never live
  SimState s = testing::snapshot_world(w);
  // Only the id and the base of the deleted one survive.
  EXPECT_EQ(s.deleted_created, (std::map<FormId, FormId>{{0xFF000002, ROCK}}));
  EXPECT_EQ(s.refs.size(), 1u);
  EXPECT_TRUE(s.refs.contains(0xFF000001));
  EXPECT_EQ(s.ref_levels.size(), 1u);
  EXPECT_EQ(s.death_items.size(), 1u);
  EXPECT_EQ(s.default_open.size(), 1u);
  // The entry of 0xFF000009 goes too, since no live state stands behind it.
  EXPECT_EQ(s.created_inventory_sources, (std::map<FormId, FormId>{{0xFF000001, CHEST}}));
  // A taking finds the deleted ones in its own walk over the pool, and
  // leaves the same entries behind.
  EXPECT_EQ(take_snapshot_world(w), s);
  // The rebuilt world still knows the id as deleted, so asking for it gives that error and not one
  // for an unknown reference.
  World back = *rebuilt(s);
  EXPECT_EQ(ref_mut(back, 0xFF000002).error(), SimError::deleted(0xFF000002));
}

// The saved states come out in ascending id whatever order the world holds
// them in, each with its own state: ids apart in every byte, runs that share
// their upper bytes, and created ones, deleted ones among them left out.
TEST_F(WorldState, SnapshotsKeepEveryStateUnderItsOwnId) {
  World w = new_world(snap.sim, snap.world, {});
  SavedRefs expected;
  std::uint32_t mix = 0x9E3779B9u;
  for (int i = 0; i < 3000; ++i) {
    // A fixed sequence, so each run tests the same ids; the unsigned product is meant to wrap.
    mix = mix * 1664525u + 1013904223u;
    // By turns an id from the whole 32-bit range, one of 4096 ids from 0x00120000 up, and one of
    // 2^20 ids at the start of the dynamic range. The narrow runs can hit the same id twice.
    FormId id = i % 3 == 0 ? mix : (i % 3 == 1 ? 0x00120000u + (mix >> 20) : 0xFF000000u | (mix >> 12));
    if (id == 0) id = 1;
    RefState r;
    // The base follows from the id, so a state saved under the wrong id shows. The count tells
    // apart two states given to the same id.
    r.base = id ^ 0x5A5A5A5Au;
    r.count = i;
    // Only created references are deleted here, since those are the ones a save leaves out.
    r.deleted = id >= DYNAMIC_FIRST && i % 7 == 0;
    w.live_refs.insert_or_assign(id, r);
    w.live_ids.insert(id);
    if (!r.deleted) expected.insert_or_assign(id, r);
    else expected.erase_if([id](const auto& e) { return e.first == id; });
  }
  EXPECT_EQ(testing::snapshot_world(w).refs, expected);
  // Has to follow the copying save, as it empties the world of its references.
  EXPECT_EQ(take_snapshot_world(w).refs, expected);
}

TEST_F(WorldState, ReferenceJsonKeepsItsKeyOrder) {
  SimState s;
  RefState r;
  r.base = CHEST;
  r.cell = std::nullopt;
  // The negative zero has to keep its sign in the text, and 0.1f has to appear as 0.1 and not as
  // its longer value as a double.
  r.pos = {1.5f, -0.0f, 0.1f};
  r.count = -2;
  Inventory inv;
  insert_items(inv, STIMPAK, 7, {});
  ItemExtra worn;
  worn.equipped = true;
  worn.condition = 0.5f;
  // An empty magazine is written as 0, unlike an unset one, which has no key.
  worn.magazine = 0;
  insert_items(inv, PISTOL, 1, worn);
  // Inserted after the worn pistol, yet written first among the groups, under a total of 1 + 2 =
  // 3. The stimpaks, a single stack with nothing extra, are written as a bare 7.
  insert_items(inv, PISTOL, 2, {});
  r.inventory = inv;
  r.lock = RefLock{20, std::nullopt, true};
  r.extra.mods = 2;
  r.rare.edit().actor_values["Health"] = 50;
  r.rare.edit().equip_locks[PISTOL] = EquipLock::NoEquip;
  r.rare.edit().made_at = MadeAt{std::nullopt, Vec3{0, 0, 0}};
  r.shot = true;
  s.refs[0x14] = r;
  // The false flag is left out of the text, which holds the level alone.
  s.ref_levels[0x14] = {4, false};
  // The first entry has no condition and is written without the key; the second shows it.
  s.leveled_added[LOOT_LIST] = {{3, HAT, 1, std::nullopt}, {4, HAT, 2, 0.25f}};
  // Setting one rule writes the whole set, with unset rules as null, unlike the optional parts
  // above that are left out.
  s.weight_rules[0x14].light = std::pair{1.0f, 2.0f};
  s.power_armor_training = true;
  EXPECT_EQ(
      testing::sim_state_text(s),
      R"({"format":"ziz.sim.state/1","config":{"seed":0,"player_level":1,"hardcore":false,)"
      R"("respawn_hours":null},"rng_word_pos":"0","next_dynamic":4278190080,)"
      R"("refs":{"0x00000014":{"base":"0x00000400","cell":null,"pos":[1.5,-0.0,0.1],)"
      R"("rot":[0.0,0.0,0.0],"enabled":true,"deleted":false,"count":-2,)"
      R"("inventory":{"0x00000100":{"count":3,"groups":[{"count":2},)"
      R"({"count":1,"condition":0.5,"equipped":true,"magazine":0}]},"0x00000103":7},)"
      R"("lock":{"level":20,"key":null,"locked":true},"open":false,"extra":{"mods":2},)"
      R"("actor_values":{"Health":50.0},"equip_locks":{"0x00000100":"NoEquip"},)"
      R"("made_at":[null,[0.0,0.0,0.0]],"shot":true}},"globals":{},"detached_cells":{},)"
      R"("leveled_added":{"0x00000300":[{"level":3,"item":"0x00000102","count":1},)"
      R"({"level":4,"item":"0x00000102","count":2,"condition":0.25}]},)"
      R"("ref_levels":{"0x00000014":{"level":4}},"power_armor_training":true,)"
      R"("weight_rules":{"0x00000014":{"light":[1.0,2.0],"heavy_weapons":null,"weightless":0,)"
      R"("weightless_worn_armor":false,"weightless_worn_power_armor":false,"ammo_weight":null}}})");
}

// A value that is not finite is written as null.
TEST_F(WorldState, EndlessFloatsAreWrittenAsNull) {
  SimState s;
  // An unset value reads null as well, so the text does not tell the two apart.
  s.config.respawn_hours = -std::numeric_limits<float>::infinity();
  EXPECT_NE(testing::sim_state_text(s).find(R"("respawn_hours":null)"), std::string::npos);
}

// A global set to a form id is written as its whole number, and every
// float exactly as before; the rebuilt world holds the same values.
TEST_F(WorldState, GlobalsKeepAWholeFormIdThroughTheSavedForm) {
  World w = new_world(snap.sim, snap.world, {});
  // 0x0100ABCD is 16821197, odd and above 2^24, so a float would round it to an even neighbour.
  // 0xFF000801 lies where floats are 256 apart and would lose its low bits.
  ASSERT_TRUE(set_global_form_id(w, GAME_HOUR, 0x0100ABCD));
  ASSERT_TRUE(set_global_form_id(w, DAYS_PASSED, 0xFF000801));
  ASSERT_TRUE(set_global_form_id(w, CHANCE_GLOBAL, 0xABC));  // a float holds it: written as one
  // The same size as a large id but set as a float, so it is written with its ".0".
  ASSERT_TRUE(set_global(w, GAME_YEAR, 16777216.0f));
  ASSERT_TRUE(set_global(w, GAME_MONTH, 2.7f));
  const std::string text = testing::sim_state_text(testing::snapshot_world(w));
  EXPECT_NE(text.find(R"("globals":{"0x00000035":16777216.0,"0x00000036":2.7,)"
                      R"("0x00000038":16821197,"0x00000039":4278192129,"0x0000003A":2748.0})"),
            std::string::npos)
      << text;
  auto back = rebuilt(testing::snapshot_world(w));
  ASSERT_TRUE(back) << back.error().message;
  for (FormId id : {GAME_YEAR, GAME_MONTH, GAME_HOUR, DAYS_PASSED, CHANCE_GLOBAL})
    EXPECT_EQ(global_value(*back, id), global_value(w, id)) << id;
  // The comparison above would pass if both worlds had rounded alike; this pins the number itself.
  EXPECT_EQ(global_value(*back, GAME_HOUR), 16821197.0);
  EXPECT_EQ(testing::sim_state_text(testing::snapshot_world(*back)), text);
}

// A world changed through the world's operations, saved and rebuilt answers
// as before and saves the same text again.
TEST_F(WorldState, RoundTripThroughTheSavedForm) {
  // No setting here has its default value, so one lost on the way would show.
  World w = new_world(snap.sim, snap.world,
                      {.seed = 1234, .player_level = 12, .hardcore = true, .respawn_hours = 72.5f});
  // Live references and their contents (draws words for the chest's list).
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  RefState* player = *ref_inventory(w, PLAYER_REF);
  ItemExtra tape;
  tape.owner = RAIDER_REF;
  tape.magazine = 12;
  insert_items(*player->inventory, HOLOTAPE, 2, tape);
  set_live_units(*player->inventory, STIMPAK, 1);
  player->rare.edit().actor_values["Karma"] = 250;
  player->rare.edit().equip_locks[PIP_BOY] = EquipLock::NoUnequip;
  ASSERT_TRUE(set_enabled(w, DOOR_REF, true));
  // A deleted placed reference, in contrast to the created one deleted further down, of which only
  // the id and base are saved.
  ASSERT_TRUE(set_deleted(w, ROCK_REF, true));
  (*ref_mut(w, PISTOL_REF))->scale = 1.5f;
  // Created references, one deleted.
  FormId made = *take_dynamic_id(w);
  RefState r;
  r.base = RAIDER;
  r.cell = CELL;
  r.pos = {5, 6, 7};
  // Needed for equal texts: a live created actor without this would get it during the build, and
  // the second save would then differ from the first.
  r.rare.edit().made_at = MadeAt{CELL, Vec3{5, 6, 7}};
  w.live_refs[made] = r;
  w.live_ids.insert(made);
  w.created_inventory_sources[made] = RAIDER;
  FormId gone = *take_dynamic_id(w);
  r.base = ROCK;
  w.live_refs[gone] = r;
  w.live_ids.insert(gone);
  ASSERT_TRUE(set_deleted(w, gone, true));
  // Globals, the clock, lists, zones and levels.
  ASSERT_TRUE(set_global(w, GAME_HOUR, 14.25f));
  // The float has to equal the global set just above, or the pair would not come back.
  w.clock_hour = ClockPair{14.25, 14.25f};
  // 3.2500001 narrows to 3.25f, so the pair is valid while holding more than the global can.
  w.clock_days_passed = ClockPair{3.2500001, 3.25f};
  ASSERT_TRUE(add_to_leveled_list(w, LOOT_LIST, {10, HAT, 1, 0.75f}));
  ASSERT_TRUE(add_death_item(w, RAIDER_REF, LOOT_LIST));
  ASSERT_TRUE(fix_zone_level(w, ZONE_MIN10, w.player_level()));
  w.zone_respawns[ZONE_MATCH] = true;
  w.ref_levels[SAFE_REF] = {20, true};
  w.detached_cells[INTERIOR] = 3.0f;
  w.quest_objects[STIMPAK] = true;
  w.default_open[CHEST_REF] = true;
  w.power_armor_training = true;
  set_carry_bonus(w, PLAYER_REF, 25.5);
  WeightRules rules;
  rules.heavy_weapons = std::pair{0.5f, 0.25f};
  rules.weightless = 2;
  rules.ammo_weight = true;
  set_weight_rules(w, PLAYER_REF, rules);
  (void)*resolve_leveled_items(w, LOOT_LIST, 12);

  SimState saved = testing::snapshot_world(w);
  // Words were drawn before the save, so the comparison of random words at the end starts from a
  // real position.
  EXPECT_NE(saved.rng_word_pos, "0");
  const std::string text = testing::sim_state_text(saved);
  auto back = rebuilt(saved);
  ASSERT_TRUE(back) << back.error().message;
  // From here on, whatever is done to one world is done to the other, so that their counters and
  // random positions stay in step.
  World& v = *back;

  // The same state again, text for text.
  EXPECT_EQ(testing::sim_state_text(testing::snapshot_world(v)), text);
  // The same answers.
  for (FormId id : {CHEST_REF, DOOR_REF, ROCK_REF, RAIDER_REF, PISTOL_REF, made})
    EXPECT_EQ(ref_enabled(v, id), ref_enabled(w, id)) << id;
  for (FormId id : {GAME_HOUR, DAYS_PASSED, CHANCE_GLOBAL})
    EXPECT_EQ(global_value(v, id), global_value(w, id));
  EXPECT_EQ(v.clock_hour, w.clock_hour);
  EXPECT_EQ(v.clock_days_passed, w.clock_days_passed);
  // The deletion has to survive although no state was saved for this reference.
  EXPECT_EQ(ref_mut(v, gone).error(), SimError::deleted(gone));
  for (FormId id : {SAFE_REF, RAIDER_REF, CHEST_REF})
    EXPECT_EQ(ref_level_now(v, id), ref_level_now(w, id)) << id;
  ASSERT_TRUE(zone_of(v, CELL));
  EXPECT_EQ(encounter_zone(v, *zone_of(v, CELL))->never_resets, encounter_zone(w, *zone_of(w, CELL))->never_resets);
  EXPECT_EQ(is_quest_item(v, STIMPAK), true);
  const Inventory& a = *w.live_refs.at(PLAYER_REF).inventory;
  const Inventory& b = *v.live_refs.at(PLAYER_REF).inventory;
  EXPECT_EQ(a, b);  // the equipped index is rebuilt from the stacks
  EXPECT_EQ(v.live_refs.at(made).rare->made_at, (MadeAt{CELL, Vec3{5, 6, 7}}));
  // Both worlds hand out an id here, so the comparison moves both counters alike.
  EXPECT_EQ(*take_dynamic_id(v), *take_dynamic_id(w));
  // The random position is part of the state: both go on with the same words.
  auto rolled_w = resolve_leveled_items(w, LOOT_LIST, 12);
  auto rolled_v = resolve_leveled_items(v, LOOT_LIST, 12);
  EXPECT_EQ(rolled_v, rolled_w);
  // Getting a first live state can draw random words, as it did for the chest, so both worlds do
  // this before the last words are compared.
  RefState* raider_w = *ref_mut(w, RAIDER_REF);
  RefState* raider_v = *ref_mut(v, RAIDER_REF);
  EXPECT_EQ(*raider_v, *raider_w);
  // Shows that the rolls above used equally many words in both worlds, which equal results alone
  // would not prove.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(v.rng.next_u32(), w.rng.next_u32());
}

}  // namespace
}  // namespace ziz::sim
