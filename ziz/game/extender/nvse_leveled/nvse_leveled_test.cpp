/*
 * Runs the leveled-list commands on a small built game and checks both their answers and where
 * each edit lands. The fixture holds lists known only to the game data, whose edits go to the
 * game's rewritten lists, and lists the world resolves, whose edits go to the world's overrides.
 * Most calls go straight to the module's entry through the fixture's helpers; some go by name
 * through the dispatcher. Edits are read back with the reading commands, so a wrong reader can
 * also fail an editing test. Within a test the state builds up, so the order of calls matters.
 */
#include "ziz/game/extender/nvse_leveled/nvse_leveled.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
namespace gs = testing::game_sample;

constexpr FormId ITEMS = 0x7A00;        // LVLI: A level 1 count 2, B level 5, A level 9
constexpr FormId WORLD_ITEMS = 0x7A01;  // LVLI the world resolves: A level 1
constexpr FormId CREATURES = 0x7A02;    // LVLC, empty
// LVLI the world resolves with more than the game data says: a chance-none
// global, an entry condition and two flags; the game data has A level 1.
constexpr FormId WORLD_RICH = 0x7A03;
constexpr FormId WORLD_ONLY = 0x7A04;  // LVLI only the world holds: A level 3
constexpr FormId CHANCE_GLOBAL = 0x7A05;
constexpr FormId SPARE_COUNTS = 0x7A06;  // LVLC with one entry and three counts
constexpr FormId ITEM_A = 0x7B00, ITEM_B = 0x7B01, ITEM_C = 0x7B02;
constexpr FormId BEAST = 0x7C00;  // CREA
constexpr FormId RAIDER = testing::sample::RAIDER;
// An argument that is a number and yet fails every ordered comparison, so range checks have to
// refuse it on purpose.
const double NaN = std::numeric_limits<double>::quiet_NaN();

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }

// Lays out the two sources a list can come from. ITEMS, CREATURES and SPARE_COUNTS have entries in
// the game data alone, WORLD_ONLY in the world's bases alone, and WORLD_ITEMS and WORLD_RICH in
// both. The tests tell the two stores apart by this split, so a list must not be moved from one
// source to the other.
DataParts leveled_parts() {
  DataParts p;
  snap::LeveledListData items;
  items.entries = {{1, ITEM_A}, {5, ITEM_B}, {9, ITEM_A}};
  // One count for three entries: entry 0 has 2, and entries 1 and 2 lie past the counts and read
  // as 1.
  items.counts = {2};
  items.chance_none = 30;
  // Bits 1 and 8. The 8 is none of the three flags the world's lists model (1, 2 and 4), so
  // reading 9 back shows that the whole byte is kept.
  items.list_flags = 0x9;
  p.data.leveled_lists[ITEMS] = items;
  p.set_type(ITEMS, "LVLI");
  snap::LeveledListData world_items;
  world_items.entries = {{1, ITEM_A}};
  p.data.leveled_lists[WORLD_ITEMS] = world_items;
  p.set_type(WORLD_ITEMS, "LVLI");
  snap::BaseRecord base;
  base.form_id = WORLD_ITEMS;
  base.signature = testing::sig("LVLI");
  snap::BaseLeveled sim_list;
  // The world's entries are written level, form, count, condition, while the game's LeveledEntry
  // starts with the form.
  sim_list.entries = {snap::BaseLeveledEntry{1, ITEM_A, 1, std::nullopt}};
  base.data = sim_list;
  p.sim.bases.insert_or_assign(WORLD_ITEMS, base);
  p.sim.form_types.insert_or_assign(WORLD_ITEMS, testing::sig("LVLI"));
  // Registers a list with the world and gives it a record type in the data, but adds nothing to
  // the data's leveled lists. WORLD_RICH gets its data entry separately below; WORLD_ONLY never
  // does.
  const auto world_list = [&](FormId id, snap::BaseLeveled list) {
    snap::BaseRecord b;
    b.form_id = id;
    b.signature = testing::sig("LVLI");
    b.data = std::move(list);
    p.sim.bases.insert_or_assign(id, b);
    p.sim.form_types.insert_or_assign(id, testing::sig("LVLI"));
    p.set_type(id, "LVLI");
  };
  snap::BaseLeveled rich;
  rich.chance_none = 25;
  rich.chance_none_global = CHANCE_GLOBAL;
  rich.all_levels = true;
  rich.use_all = true;
  // The count of 2 and the condition exist only here. The data's copy has the same form and level
  // without them, so a reader that took the wrong source would show it.
  rich.entries = {snap::BaseLeveledEntry{1, ITEM_A, 2, 0.5f}};
  world_list(WORLD_RICH, rich);
  snap::LeveledListData rich_data;
  rich_data.entries = {{1, ITEM_A}};
  p.data.leveled_lists[WORLD_RICH] = rich_data;
  snap::BaseLeveled only;
  only.chance_none = 40;
  only.entries = {snap::BaseLeveledEntry{3, ITEM_A, 1, std::nullopt}};
  world_list(WORLD_ONLY, only);
  p.data.leveled_lists[CREATURES] = snap::LeveledListData{};
  p.set_type(CREATURES, "LVLC");
  snap::LeveledListData spare;
  spare.entries = {{1, BEAST}};
  // Only the 4 belongs to an entry. An added second entry that simply indexed the counts would
  // read 6, and a third would read 8.
  spare.counts = {4, 6, 8};
  p.data.leveled_lists[SPARE_COUNTS] = spare;
  p.set_type(SPARE_COUNTS, "LVLC");
  // The actor commands check these types: an NPC is taken by the LVLN list and refused by the LVLC
  // one, and a creature the other way round.
  p.set_type(gs::LEVELED_ACTOR, "LVLN");
  p.set_type(gs::GUARD, "NPC_");
  p.set_type(RAIDER, "NPC_");
  p.set_type(BEAST, "CREA");
  for (FormId item : {ITEM_A, ITEM_B, ITEM_C}) p.set_type(item, "MISC");
  return p;
}

class LeveledCommands : public ::testing::Test {
 protected:
  LeveledCommands() : g(leveled_parts()) {}
  // Calls the module's entry directly, without the dispatcher. A result that is not a script value
  // fails the test but still returns -999, which no case expects, so the rest of the test can go
  // on.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args) {
    CommandResult r = nvse_leveled_commands(*game, DispatchCall{{}, name, false, 0, std::nullopt, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : ScriptValue::num(-999);
  }
  double n(std::string_view name, std::vector<ScriptValue> args) {
    const ScriptValue v = call(name, std::move(args));
    EXPECT_NE(v.as_num(), nullptr) << name;
    return v.as_num() != nullptr ? v.as_num()->value : -999;
  }
  // 0xDEAD marks an answer that is no reference at all, which keeps it apart from the null
  // reference 0 that a bad index gives.
  FormId form_at(FormId list, double i) {
    const ScriptValue v = call("getnthlevitem", {ref(list), num(i)});
    return v.as_ref() != nullptr ? v.as_ref()->id : 0xDEAD;
  }
  // Reads the list through the commands and not from the stores, so the same helper works for the
  // game data, a rewritten list, the world's copy and a loaded game.
  std::vector<FormId> forms(FormId list) {
    std::vector<FormId> out;
    const double count = n("getnumlevitems", {ref(list)});
    for (double i = 0; i < count; ++i) out.push_back(form_at(list, i));
    return out;
  }
  DataGame g;
  // A pointer, so that a test can aim the helpers at a game it has loaded. g.game stays the one
  // the fixture built.
  Game* game = &g.game;  // the game the calls run on
};

TEST_F(LeveledCommands, ReadersAnswerTheListAsTheGameSeesIt) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    double expected;
  };
  // Indexes lose their fraction: 2.9 reads entry 2, at level 9, while -1 and 3 lie outside the
  // three entries and answer 0. A search gives the first match, so ITEM_A, held at 0 and 2,
  // answers 0. A form may come as a plain number, as ITEM_B does. A search that finds nothing
  // answers -1, but a list argument that names no form answers 0 even there.
  const std::vector<Case> cases = {
      {"getnumlevitems", {ref(ITEMS)}, 3},
      {"getnthlevitemcount", {ref(ITEMS), num(0)}, 2},
      {"getnthlevitemcount", {ref(ITEMS), num(1)}, 1},  // past the record's counts
      {"getnthlevitemlevel", {ref(ITEMS), num(2.9)}, 9},
      {"getnthlevitemlevel", {ref(ITEMS), num(-0.5)}, 1},  // integer part toward zero
      {"getnthlevitemcount", {ref(ITEMS), num(-1)}, 0},
      {"getnthlevitemcount", {ref(ITEMS), num(3)}, 0},
      {"getnthlevitemcount", {ref(ITEMS), ref(0)}, 0},
      {"getchancenone", {ref(ITEMS)}, 30},
      {"getleveledlistflags", {ref(ITEMS)}, 9},
      {"getlevitemindexbyform", {ref(ITEMS), ref(ITEM_A)}, 0},
      {"getlevitemindexbyform", {ref(ITEMS), num(ITEM_B)}, 1},
      {"getlevitemindexbyform", {ref(ITEMS), ref(ITEM_C)}, -1},
      {"getlevitemindexbyform", {ref(ITEMS), num(0.5)}, -1},
      {"getlevitemindexbyform", {ref(ITEM_A), ref(ITEM_A)}, -1},  // no leveled list
      {"getlevitemindexbylevel", {ref(ITEMS), num(5.7)}, 1},
      {"getlevitemindexbylevel", {ref(ITEMS)}, -1},
      {"getlevitemindexbylevel", {ref(ITEMS), num(70000)}, -1},
      {"getlevitemindexbylevel", {ref(ITEM_A), num(1)}, -1},
      {"getnumlevitems", {ref(ITEM_A)}, 0},
      {"getnumlevitems", {}, 0},
      {"getlevitemindexbyform", {num(1.5), ref(ITEM_A)}, 0},  // a bad list answers 0 for all
      {"leveledlisthasformdeep", {ref(ITEMS), ref(ITEM_B)}, 1},
      {"leveledlisthasformdeep", {ref(ITEMS), ref(ITEM_C)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(n(c.name, c.args), c.expected) << c.name;
  EXPECT_EQ(form_at(ITEMS, 1), ITEM_B);
  // Just below and just past the three entries: both answer the null reference.
  for (double bad : {-1.0, 3.0}) EXPECT_EQ(form_at(ITEMS, bad), 0u);
  EXPECT_EQ(form_at(ITEM_A, 0), 0u);
  // Nothing read is stored.
  EXPECT_TRUE(g.game.rewritten_leveled_lists.empty());
}

TEST_F(LeveledCommands, EditsGoToTheGamesCopyAndAreReadBack) {
  // SetNthLevItem and its count and level; bad indexes and forms change nothing.
  n("setnthlevitem", {ref(ITEMS), num(1), ref(ITEM_C)});
  // Index 7 is past the end and -3 names no form, so only the first call changes the list.
  n("setnthlevitem", {ref(ITEMS), num(7), ref(ITEM_C)});
  n("setnthlevitem", {ref(ITEMS), num(0), num(-3)});
  EXPECT_EQ(forms(ITEMS), (std::vector<FormId>{ITEM_A, ITEM_C, ITEM_A}));
  // A count too large for 16 bits stops at 65535; it does not wrap round to 4464.
  n("setnthlevitemcount", {ref(ITEMS), num(1), num(70000)});
  EXPECT_EQ(n("getnthlevitemcount", {ref(ITEMS), num(1)}), 65535);
  // A count left out is stored as 1.
  n("setnthlevitemcount", {ref(ITEMS), num(1)});
  EXPECT_EQ(n("getnthlevitemcount", {ref(ITEMS), num(1)}), 1);
  // A negative level stops at 0.
  n("setnthlevitemlevel", {ref(ITEMS), num(2), num(-4)});
  EXPECT_EQ(n("getnthlevitemlevel", {ref(ITEMS), num(2)}), 0);

  struct Chance {
    double value;
    double after;
  };
  // The rows depend on their order, because a refused value leaves the one before it. 100 is the
  // highest accepted; 100.5 and -1 leave it at 100; 42.9 is cut to 42; NaN then leaves 42.
  for (const Chance c : {Chance{100, 100}, Chance{100.5, 100}, Chance{-1, 100}, Chance{42.9, 42}, Chance{NaN, 42}}) {
    n("setchancenone", {ref(ITEMS), num(c.value)});
    EXPECT_EQ(n("getchancenone", {ref(ITEMS)}), c.after) << c.value;
  }
  struct Flags {
    std::vector<ScriptValue> args;
    double after;
  };
  // Flags keep the low eight bits of the integer part: 257 gives 1, -1 gives 255 and 6.9 gives 6.
  // Without an argument they become 0.
  for (const Flags& f : {Flags{{ref(ITEMS), num(257)}, 1}, Flags{{ref(ITEMS), num(-1)}, 255},
                         Flags{{ref(ITEMS)}, 0}, Flags{{ref(ITEMS), num(6.9)}, 6}}) {
    n("setleveledlistflags", f.args);
    EXPECT_EQ(n("getleveledlistflags", {ref(ITEMS)}), f.after);
  }
  // A plain number serves as the global's form id, and the string after it names no form, which
  // clears the global.
  n("setchancenoneglobal", {ref(ITEMS), num(0x7777)});
  EXPECT_EQ(g.game.rewritten_leveled_lists.at(ITEMS).chance_none_global, 0x7777u);
  n("setchancenoneglobal", {ref(ITEMS), ScriptValue::str("x")});
  EXPECT_EQ(g.game.rewritten_leveled_lists.at(ITEMS).chance_none_global, std::nullopt);

  // Additions go to the front; an item list refuses levels the player has not reached.
  g.game.player.level = 10;
  // With the player at level 10, an entry of level 11 is refused and one of level 10 is taken, so
  // the limit itself is allowed.
  n("leveledlistaddform", {ref(ITEMS), ref(ITEM_B), num(11)});
  EXPECT_EQ(n("getnumlevitems", {ref(ITEMS)}), 3);
  n("leveledlistaddform", {ref(ITEMS), ref(ITEM_B), num(10), num(3), num(0.5)});
  // Added last, so it comes first. With level, count and condition left out, the entry gets level
  // 1, count 1 and condition 0, as entry 0 shows below.
  n("leveledlistaddform", {ref(ITEMS), ref(ITEM_C)});
  EXPECT_EQ(forms(ITEMS), (std::vector<FormId>{ITEM_C, ITEM_B, ITEM_A, ITEM_C, ITEM_A}));
  const LeveledListView& copy = g.game.rewritten_leveled_lists.at(ITEMS);
  EXPECT_EQ(copy.entries[0], (LeveledEntry{ITEM_C, 1, 1, 0}));
  // The game's entry holds the condition as the raw bits of a float, so 0.5 is compared by its bit
  // pattern.
  EXPECT_EQ(copy.entries[1], (LeveledEntry{ITEM_B, 10, 3, std::bit_cast<std::uint32_t>(0.5f)}));
  // Level 50 is far above the player's 10 and still goes in, since the level check holds for item
  // lists alone.
  n("leveledlistaddform", {ref(gs::LEVELED_ACTOR), ref(RAIDER), num(50)});  // not an item list
  EXPECT_EQ(form_at(gs::LEVELED_ACTOR, 0), RAIDER);

  // Removal counts what it took; replacement needs both forms.
  EXPECT_EQ(n("leveledlistremoveform", {ref(ITEMS), ref(ITEM_A)}), 2);
  // The list was C, B, A, C, A; both As went and the rest kept their order.
  EXPECT_EQ(forms(ITEMS), (std::vector<FormId>{ITEM_C, ITEM_B, ITEM_C}));
  // A replacement of 0 names no form and changes nothing. The next call replaces both Cs at once.
  n("leveledlistreplaceform", {ref(ITEMS), ref(ITEM_C), num(0)});
  n("leveledlistreplaceform", {ref(ITEMS), ref(ITEM_C), ref(ITEM_A)});
  EXPECT_EQ(forms(ITEMS), (std::vector<FormId>{ITEM_A, ITEM_B, ITEM_A}));
  // The second removal command counts in the same way: A, B, A loses two and leaves B alone.
  EXPECT_EQ(n("removeformfromleveledlist", {ref(ITEMS), ref(ITEM_A)}), 2);
  // Only entry 0 is left, so index 1 removes nothing and the next call empties the list.
  n("removenthlevitem", {ref(ITEMS), num(1)});
  n("removenthlevitem", {ref(ITEMS), num(0)});
  EXPECT_EQ(forms(ITEMS), std::vector<FormId>{});
  n("leveledlistaddform", {ref(ITEMS), ref(ITEM_A)});
  n("leveledlistclear", {ref(ITEMS)});
  EXPECT_EQ(n("getnumlevitems", {ref(ITEMS)}), 0);

  // A form that is no list changes nothing.
  n("setchancenone", {ref(ITEM_A), num(5)});
  // The refused edits must not even leave an unchanged copy behind, because a stored copy would
  // make ITEM_A look like a list.
  n("leveledlistclear", {ref(ITEM_A)});
  EXPECT_FALSE(g.game.rewritten_leveled_lists.contains(ITEM_A));
}

TEST_F(LeveledCommands, AListTheWorldResolvesKeepsItsWholeFlagByteBesideTheWorldsCopy) {
  // 0xFB has the bits 1 and 2 set and 4 clear, plus five higher bits for which the world's list
  // has no field.
  n("setleveledlistflags", {ref(WORLD_ITEMS), num(0xFB)});
  n("leveledlistaddform", {ref(WORLD_ITEMS), ref(ITEM_B), num(1), num(2), num(0.25)});
  EXPECT_FALSE(g.game.rewritten_leveled_lists.contains(WORLD_ITEMS));
  const sim::LeveledList& w = g.game.sim.leveled_overrides.at(WORLD_ITEMS);
  EXPECT_TRUE(w.all_levels);
  EXPECT_TRUE(w.each_count);
  EXPECT_FALSE(w.use_all);
  ASSERT_EQ(w.entries.size(), 2u);
  // The new entry comes first here too. The world keeps the condition as an optional float and not
  // as raw bits.
  EXPECT_EQ(w.entries[0], (sim::LeveledEntry{1, ITEM_B, 2, 0.25f}));
  // The three flags in the world's copy account for 3 at most here, so the remaining 0xF8 must
  // have been kept apart from it and joined on again by the reader.
  EXPECT_EQ(n("getleveledlistflags", {ref(WORLD_ITEMS)}), 0xFB);
  EXPECT_EQ(forms(WORLD_ITEMS), (std::vector<FormId>{ITEM_B, ITEM_A}));
}

// A list the world holds reads as the world resolves it, and its first
// edit keeps all of that.
TEST_F(LeveledCommands, AListTheWorldHoldsIsReadAndEditedAsTheWorldsOwn) {
  // An entry that the world added at run time, held apart from the list's own entries.
  g.game.sim.leveled_added[WORLD_RICH].push_back(sim::LeveledEntry{2, ITEM_C, 3, std::nullopt});
  // Goes through the dispatcher by name, so these reads also cover the way from the command table
  // to the module.
  const auto value = [&](std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    return v != nullptr && v->as_num() != nullptr ? v->as_num()->value : -999;
  };
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    double expected;
  };
  // Wherever the sources differ, the world's answer is expected: chance 25 and count 2 for
  // WORLD_RICH, and flags 5, which is 1 for all levels plus 4 for use all. WORLD_ONLY has no entry
  // in the data's leveled lists and must still answer.
  const std::vector<Case> cases = {
      {"getnumlevitems", {ref(WORLD_RICH)}, 2},  // the world's added entry follows its own
      {"getnthlevitemcount", {ref(WORLD_RICH), num(0)}, 2},
      {"getnthlevitemcount", {ref(WORLD_RICH), num(1)}, 3},
      {"getnthlevitemlevel", {ref(WORLD_RICH), num(1)}, 2},
      {"getchancenone", {ref(WORLD_RICH)}, 25},
      {"getleveledlistflags", {ref(WORLD_RICH)}, 5},
      {"getnumlevitems", {ref(WORLD_ONLY)}, 1},
      {"getnthlevitemlevel", {ref(WORLD_ONLY), num(0)}, 3},
      {"getchancenone", {ref(WORLD_ONLY)}, 40},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.name, c.args), c.expected) << c.name << " " << c.args[0].as_ref()->id;

  // Changes a single field. The checks below show that the stored copy took over the rest: the
  // global, the flags, the condition and the entry the world had added.
  value("setchancenone", {ref(WORLD_RICH), num(10)});
  const sim::LeveledList& w = g.game.sim.leveled_overrides.at(WORLD_RICH);
  EXPECT_EQ(w.chance_none, 10);
  EXPECT_EQ(w.chance_none_global, CHANCE_GLOBAL);
  EXPECT_TRUE(w.all_levels && w.use_all && !w.each_count);
  EXPECT_EQ(w.entries, (std::vector<sim::LeveledEntry>{{1, ITEM_A, 2, 0.5f}, {2, ITEM_C, 3, std::nullopt}}));
  EXPECT_EQ(value("getnumlevitems", {ref(WORLD_RICH)}), 2);  // the added entry is not read twice

  value("leveledlistaddform", {ref(WORLD_ONLY), ref(ITEM_B)});
  EXPECT_EQ(forms(WORLD_ONLY), (std::vector<FormId>{ITEM_B, ITEM_A}));
  // The chance of 40 came from the world's base, so the copy made for the addition started from
  // there and not from an empty list.
  EXPECT_EQ(g.game.sim.leveled_overrides.at(WORLD_ONLY).chance_none, 40);
}

TEST_F(LeveledCommands, DumpWritesOneLinePerEntry) {
  // An empty list writes no line at all, not even a heading.
  n("dumplevlist", {ref(CREATURES)});
  EXPECT_TRUE(g.game.console_output.empty());
  n("dumplevlist", {ref(ITEMS)});
  EXPECT_EQ(g.game.console_output, (std::vector<std::string>{"0: 0x00007B00 level 1 count 2",
                                                             "1: 0x00007B01 level 5 count 1",
                                                             "2: 0x00007B00 level 9 count 1"}));
}

TEST_F(LeveledCommands, PlacedLeveledActorsFollowAStoredBackList) {
  // Checked first, so that the change below can only come from the edit. The sample's placed
  // reference starts out as the guard.
  ASSERT_EQ(g.game.sim.placed_actor_bases.at(gs::LEVELED_REF), gs::GUARD);
  // Storing the list resolves the placed actor again at once; no separate update is called.
  n("setnthlevitem", {ref(gs::LEVELED_ACTOR), num(0), ref(RAIDER)});
  EXPECT_EQ(g.game.sim.placed_actor_bases.at(gs::LEVELED_REF), RAIDER);
}

TEST_F(LeveledCommands, ActorAdditionsAreCheckedAndSavedWhileOtherEditsAreNot) {
  struct Refused {
    const char* name;
    std::vector<ScriptValue> args;
  };
  // The rows give an actor of the wrong kind for the list, a list of the wrong kind, a missing
  // level, a NaN level, a form that is no actor, and a list the game data lacks. Each must answer
  // 0 and leave nothing to be saved.
  const std::vector<Refused> refused = {
      {"addnpctoleveledlist", {ref(gs::LEVELED_ACTOR), ref(BEAST), num(3)}},  // a creature on an NPC list
      {"addnpctoleveledlist", {ref(CREATURES), ref(RAIDER), num(3)}},         // a creature list
      {"addnpctoleveledlist", {ref(gs::LEVELED_ACTOR), ref(RAIDER)}},
      {"addnpctoleveledlist", {ref(gs::LEVELED_ACTOR), ref(RAIDER), num(NaN)}},
      {"addnpctoleveledlist", {ref(gs::LEVELED_ACTOR), ref(ITEM_A), num(3)}},
      {"addcreaturetoleveledlist", {ref(CREATURES), ref(RAIDER), num(3)}},
      {"addcreaturetoleveledlist", {ref(0x7F00), ref(BEAST), num(3)}},  // not in the game data
  };
  for (const Refused& r : refused) EXPECT_EQ(n(r.name, r.args), 0) << r.name;
  EXPECT_TRUE(g.game.forms.actor_list_additions.empty());

  // Level 0 is stored as 1, as the saved addition below shows.
  n("addnpctoleveledlist", {ref(gs::LEVELED_ACTOR), ref(RAIDER), num(0)});
  // 65543 keeps its low 16 bits, which are 7. This differs from the count setter, which stops at
  // the maximum.
  n("addcreaturetoleveledlist", {ref(CREATURES), ref(BEAST), num(65536 + 7)});  // low 16 bits
  n("addcreaturetoleveledlist", {ref(CREATURES), ref(CREATURES), num(1)});     // a nested list
  EXPECT_EQ(g.game.forms.actor_list_additions.at(gs::LEVELED_ACTOR),
            (std::vector<std::pair<std::uint16_t, FormId>>{{1, RAIDER}}));
  // Actor additions go to the end of the list in the order they were made, while
  // leveledlistaddform puts its entry at the front.
  EXPECT_EQ(forms(CREATURES), (std::vector<FormId>{BEAST, CREATURES}));
  EXPECT_EQ(n("getnthlevitemlevel", {ref(CREATURES), num(0)}), 7);
  EXPECT_EQ(n("getnthlevitemcount", {ref(CREATURES), num(0)}), 1);

  // A rewritten list gets the addition too.
  n("leveledlistaddform", {ref(ITEMS), ref(ITEM_C)});
  // Gives CREATURES a rewritten copy. The next addition has to reach that copy, to be read now,
  // and the saved additions, to be read after a load.
  n("setchancenone", {ref(CREATURES), num(20)});
  n("addcreaturetoleveledlist", {ref(CREATURES), ref(BEAST), num(2)});
  EXPECT_EQ(forms(CREATURES), (std::vector<FormId>{BEAST, CREATURES, BEAST}));

  GameSnapshot s = testing::snapshot_game(g.game);
  // A load needs a world rebuilt from the same cooked data and the snapshot's world part;
  // load_game then takes it over.
  auto world = testing::build_world(g.cooked->sim, g.cooked->world, s.sim);
  ASSERT_TRUE(world);
  auto loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), s);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->forms.actor_list_additions, g.game.forms.actor_list_additions);
  EXPECT_TRUE(loaded->rewritten_leveled_lists.empty());
  // The helpers now read the loaded game, which lives until the end of this test body.
  game = &*loaded;
  // The entry added to ITEMS and the chance of 20 on CREATURES were plain edits, so both are gone.
  EXPECT_EQ(forms(ITEMS), (std::vector<FormId>{ITEM_A, ITEM_B, ITEM_A}));
  EXPECT_EQ(n("getchancenone", {ref(CREATURES)}), 0);
  // The third entry was added while a rewritten copy existed. It survives because it was also
  // recorded as an addition.
  EXPECT_EQ(forms(CREATURES), (std::vector<FormId>{BEAST, CREATURES, BEAST}));
  // The guard comes from the game data and the raider from the saved additions, which follow the
  // record's own entries.
  EXPECT_EQ(forms(gs::LEVELED_ACTOR), (std::vector<FormId>{gs::GUARD, RAIDER}));
}

// A record may hold more counts than entries; those belong to no entry, so
// an actor a script adds is one, as it is in a list the commands rewrote.
TEST_F(LeveledCommands, AnAddedActorCountsOneWhateverCountsTheRecordHoldsPastItsEntries) {
  // By name like the helper in the world's test, but on the game the fixture's pointer names.
  const auto by_name = [&](std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult r = call_function_by_name(*game, CommandContext{}, name, false, 0, args);
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    return v != nullptr && v->as_num() != nullptr ? v->as_num()->value : -999.0;
  };
  // Two additions, so that both spare counts, 6 and 8, would show up if they were matched to the
  // new entries.
  by_name("addcreaturetoleveledlist", {ref(SPARE_COUNTS), ref(BEAST), num(2)});
  by_name("addcreaturetoleveledlist", {ref(SPARE_COUNTS), ref(BEAST), num(3)});
  EXPECT_EQ(by_name("getnumlevitems", {ref(SPARE_COUNTS)}), 3);
  EXPECT_EQ(by_name("getnthlevitemcount", {ref(SPARE_COUNTS), num(0)}), 4);
  EXPECT_EQ(by_name("getnthlevitemcount", {ref(SPARE_COUNTS), num(1)}), 1);
  EXPECT_EQ(by_name("getnthlevitemcount", {ref(SPARE_COUNTS), num(2)}), 1);
}

TEST_F(LeveledCommands, TheTableTakesItsNamesOnly) {
  const ScriptValue args[] = {ref(ITEMS)};
  // The name lacks its final s. A near match must be handed back as not this module's, so that the
  // dispatcher can go on looking.
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
      nvse_leveled_commands(g.game, DispatchCall{{}, "getnumlevitem", false, 0, std::nullopt, args}).v));
  const CommandResult r = call_function_by_name(g.game, {}, "getnumlevitems", false, 0, {ref(ITEMS)});
  EXPECT_EQ(std::get<ScriptValue>(r.v), ScriptValue::num(3));
}

}  // namespace
}  // namespace ziz::game
