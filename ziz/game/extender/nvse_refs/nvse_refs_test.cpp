/*
 * Runs the reference commands by name against two small built worlds and compares the ids they
 * answer. RefsGame places a few boxes and asks for owner, worldspace and permanence of one
 * reference; Walks lays a grid of cells around the player, so that type filter, depth and distance
 * each change which ids come back. Both go through call_function_by_name, so reading the arguments
 * is tested along with the gathering. The running walk is held in the game's data-modules state,
 * not per script, so a getfirstref in a test decides what the following getnextref answers.
 */
#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

// TRADER and GUILD serve only as owner ids and get no record of their own. KEY has a type but is
// never placed: it exists only inside the box's inventory.
constexpr FormId BOX = 0x00D20001, BOX_REF = 0x00D20002, OWNED_REF = 0x00D20003, OUT_REF = 0x00D20004,
                 OUTSIDE = 0x00D20005, WORLD = 0x00D20006, KEY = 0x00D20007, TRADER = 0x00D20008,
                 GUILD = 0x00D20009;

testing::DataParts refs_parts() {
  testing::DataParts p;
  p.add_record(BOX, "CONT", {});
  p.set_type(KEY, "KEYM");
  p.place(BOX_REF, BOX, "REFR", testing::sample::INTERIOR);
  p.place(OWNED_REF, BOX, "REFR", testing::sample::INTERIOR).set_owner(GUILD);
  p.place(OUT_REF, BOX, "REFR", OUTSIDE);
  // Only OUTSIDE is given a worldspace here. The interior gets none, which is why BOX_REF answers
  // 0 to getparentworldspace.
  p.world.cell_worldspaces.insert_or_assign(OUTSIDE, WORLD);
  return p;
}

struct RefsGame : ::testing::Test {
  testing::DataGame g{refs_parts()};
  // A missing receiver is passed as the flag false with id 0, so a command can tell "called on
  // nothing" from a reference.
  CommandResult run(std::string_view name, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), {});
  }
};

TEST_F(RefsGame, NextRefHandsOutTheWalkOnce) {
  EXPECT_EQ(run("getnextref"), ref(0));
  // The walk is set by hand, so this test depends on the hand-out alone and not on what
  // getfirstref gathers. It must come out front to back.
  data_modules_state(g.game).ref_walk = {BOX_REF, OUT_REF};
  EXPECT_EQ(run("getnextref"), ref(BOX_REF));
  EXPECT_EQ(run("getnextref", OUT_REF), ref(OUT_REF));  // one walk whoever asks
  EXPECT_EQ(run("getnextref"), ref(0));
  EXPECT_TRUE(data_modules_state(g.game).ref_walk.empty());
}

TEST_F(RefsGame, OwnerOfPlacedLiveAndInventoryReferences) {
  EXPECT_EQ(run("getowner"), ref(0));
  EXPECT_EQ(run("getowner", BOX_REF), ref(0));
  EXPECT_EQ(run("getowner", OWNED_REF), ref(GUILD));
  // No reference has this id; the answer is 0 like that of an unowned one, not a failure.
  EXPECT_EQ(run("getowner", 0x00D2FFFF), ref(0));
  // Once live, the world's owner speaks, also for having none.
  sim::ref_mut(g.game.sim, OWNED_REF).value()->extra.owner = std::nullopt;
  EXPECT_EQ(run("getowner", OWNED_REF), ref(0));
  // BOX_REF was placed without an owner, so TRADER can only come from the live state.
  sim::ref_mut(g.game.sim, BOX_REF).value()->extra.owner = TRADER;
  EXPECT_EQ(run("getowner", BOX_REF), ref(TRADER));

  // An inventory reference: the container's first stack of the item, else
  // the inventory reference's own (none).
  sim::RefState* box = sim::ref_mut(g.game.sim, BOX_REF).value();
  // The inventory exists now but holds no stack of KEY, so the first question below finds no
  // owner.
  box->inventory.emplace();
  // Each entry pairs a container with an item. The first entry answers to 0xFE400000, the next
  // would answer to 0xFE400001.
  g.game.temp_inventory_refs = {{BOX_REF, KEY}};
  EXPECT_EQ(run("getowner", 0xFE400000), ref(0));
  // Two stacks with different owners show that the first decides: GUILD, not TRADER.
  box->inventory->items[KEY] = {snap::ItemStack{1, {.owner = GUILD}}, snap::ItemStack{1, {.owner = TRADER}}};
  EXPECT_EQ(run("getowner", 0xFE400000), ref(GUILD));
  EXPECT_EQ(run("getowner", 0xFE400001), ref(0));  // no such slot
}

TEST_F(RefsGame, ParentWorldspaceAndPermanence) {
  EXPECT_EQ(run("getparentworldspace", OUT_REF), ref(WORLD));
  EXPECT_EQ(run("getparentworldspace", BOX_REF), ref(0));  // an interior
  EXPECT_EQ(run("getparentworldspace"), ref(0));
  EXPECT_EQ(run("getparentworldspace", 0x00D2FFFF), ref(0));
  // Without a receiver the answer is 0; the player counts as permanent.
  EXPECT_EQ(run("ispersistent"), CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(run("ispersistent", PLAYER_REF), CommandResult{ScriptValue::num(1)});
}

// A 9 x 9 worldspace grid from (-4, -4) to (4, 4); a one-cell worldspace
// beside it and an interior. The player stands at the origin of (0, 0).
constexpr FormId SPACE = 0x00D30000, OTHER_SPACE = 0x00D30001, OTHER_CELL = 0x00D30002, ROOM = 0x00D30003,
                 GRID = 0x00D30100;
// One row of 16 ids per x, with y + 4 running from 0 to 8, so no two cells of the grid share an
// id. Cell (-4, -4) is GRID itself, (0, 0) is GRID + 68 and (4, 4) is GRID + 136.
constexpr FormId cell_at(int x, int y) { return GRID + static_cast<FormId>((x + 4) * 16 + (y + 4)); }
constexpr FormId NPC = 0x00D31000, GUN = 0x00D31001, ROCK = 0x00D31002;
// In (0, 0) unless said.
constexpr FormId NPC_REF = 0x00D32000, GUN_REF = 0x00D32001, TAKEN_GUN = 0x00D32002, ROCK_REF = 0x00D32003,
                 NEXT_ROCK = 0x00D32010 /* (1, 0) */, FAR_ROCK = 0x00D32020 /* (3, 0) */,
                 FAR_KEPT = 0x00D32021 /* (3, 0), persistent */, OTHER_ROCK = 0x00D32030 /* OTHER_CELL */,
                 ROOM_ROCK = 0x00D32040;

// Builds the world of the Walks tests. The order of the placements within a cell is also the order
// the expected lists use.
testing::DataParts walk_parts() {
  testing::DataParts p;
  for (int x = -4; x <= 4; ++x)
    for (int y = -4; y <= 4; ++y) {
      // The two tables are each other's inverse, cell to worldspace and coordinates to cell, and
      // must agree for a neighbour to be found. ROOM is entered in neither, which makes it an
      // interior.
      p.world.cell_worldspaces.insert_or_assign(cell_at(x, y), SPACE);
      p.world.cell_grid[SPACE].insert_or_assign({x, y}, cell_at(x, y));
    }
  p.world.cell_worldspaces.insert_or_assign(OTHER_CELL, OTHER_SPACE);
  p.world.cell_grid[OTHER_SPACE].insert_or_assign({0, 0}, OTHER_CELL);
  // The world's form types, which the type codes read.
  p.sim.form_types.insert_or_assign(NPC, testing::sig("NPC_"));
  p.sim.form_types.insert_or_assign(GUN, testing::sig("WEAP"));
  p.sim.form_types.insert_or_assign(ROCK, testing::sig("STAT"));
  // Only x varies, so with the player at the origin a reference's distance is simply its x. The
  // placed reference is returned so that a call can go on to mark it persistent.
  const auto at = [&](FormId id, FormId base, const char* kind, FormId cell, float x) -> snap::PlacedRef& {
    snap::PlacedRef& placed = p.place(id, base, kind, cell);
    placed.pos = {x, 0, 0};
    return placed;
  };
  at(NPC_REF, NPC, "ACHR", cell_at(0, 0), 100);
  at(GUN_REF, GUN, "REFR", cell_at(0, 0), 400);
  // Placed like the others; the Walks constructor deletes it, which is what makes it a taken one.
  at(TAKEN_GUN, GUN, "REFR", cell_at(0, 0), 50);
  at(ROCK_REF, ROCK, "REFR", cell_at(0, 0), 2000);
  at(NEXT_ROCK, ROCK, "REFR", cell_at(1, 0), 4200);
  at(FAR_ROCK, ROCK, "REFR", cell_at(3, 0), 12000);
  // Same cell and position as FAR_ROCK, so persistence alone explains why one is found and the
  // other is not.
  at(FAR_KEPT, ROCK, "REFR", cell_at(3, 0), 12000).set_persistent(true);
  // Its x of 10 would be near the player if worldspaces were ignored, which the distance test
  // relies on.
  at(OTHER_ROCK, ROCK, "REFR", OTHER_CELL, 10).set_persistent(true);
  at(ROOM_ROCK, ROCK, "REFR", ROOM, 0);
  return p;
}

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct Walks : ::testing::Test {
  testing::DataGame g{walk_parts()};
  // The player needs a cell before any command runs, since the commands without a cell argument
  // gather around it.
  Walks() {
    sim::RefState* player = sim::ref_mut(g.game.sim, PLAYER_REF).value();
    player->cell = cell_at(0, 0);
    player->pos = {0, 0, 0};
    EXPECT_TRUE(sim::set_deleted(g.game.sim, TAKEN_GUN, true));  // picked up
  }
  CommandResult run(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // The references of a list array, checking its keys run 0, 1, 2 ...
  std::vector<FormId> array_refs(const CommandResult& c) {
    // Anything but a list array becomes the single id 0xBAD, which no reference here has, so the
    // comparison fails visibly instead of passing as an empty list.
    const ScriptValue::Array* a = std::get<ScriptValue>(c.v).as_array();
    if (a == nullptr) return {0xBAD};
    const script::ArrayEntry* e = script::array_get(g.game.arrays, a->id);
    if (e == nullptr || e->kind != script::ArrayKind::List) return {0xBAD};
    std::vector<FormId> out;
    for (std::size_t i = 0; i < e->entries.size(); ++i) {
      const ScriptValue::Ref* id = e->entries[i].second.as_ref();
      // Both the key and the kind of value must be right: a gap in the keys or an entry that is no
      // reference leaves 0xBAD in that place.
      out.push_back(e->entries[i].first == script::ArrayKey(double(i)) && id != nullptr ? id->id : 0xBAD);
    }
    return out;
  }
  // GetFirstRef's answer followed by the walk it left, drained.
  std::vector<FormId> walked(std::string_view name, std::vector<ScriptValue> args) {
    std::vector<FormId> out;
    // The arguments are moved into the first call only; the later getnextref calls take none.
    // Reference 0 ends the walk, so it can never be one of the results.
    for (CommandResult c = run(name, std::move(args)); c != ref(0); c = run("getnextref", {})) {
      const ScriptValue::Ref* id = std::get<ScriptValue>(c.v).as_ref();
      out.push_back(id != nullptr ? id->id : 0xBAD);
      // The cap keeps a walk that never reaches 0 from hanging the test. The longest expected list
      // has five entries.
      if (id == nullptr || out.size() > 20) break;
    }
    return out;
  }
};

// The count, the array and the walk gather the same references, whichever
// way the arguments come.
TEST_F(Walks, CountArrayAndWalkGatherAlike) {
  // The references of cell (0, 0) in gathering order, without TAKEN_GUN, which is deleted.
  const std::vector<FormId> here{NPC_REF, GUN_REF, ROCK_REF};
  struct Case {
    const char* what;
    bool in_cell;
    std::vector<ScriptValue> args;
    std::vector<FormId> refs;
  };
  // The arguments are type, depth and whether to include taken ones. The in-cell commands put a
  // cell before them, so there the type is second and the depth third.
  const Case cases[] = {
      {"no arguments: the player's cell, never the player", false, {}, here},
      {"taken ones asked for", false, {n(0), n(0), n(1)}, {NPC_REF, GUN_REF, TAKEN_GUN, ROCK_REF}},
      {"an include flag of 0.5 is cut to 0", false, {n(0), n(0), n(0.5)}, here},
      {"actors", false, {n(200)}, {NPC_REF}},
      {"items, 201.7 cut to 201", false, {n(201.7)}, {GUN_REF}},
      {"a form-type number, 40.9 cut to 40", false, {n(40.9), n(0), n(1)}, {GUN_REF, TAKEN_GUN}},
      {"a negative type matches no form type", false, {n(-1)}, {}},
      {"a type that is no number counts as 0", false, {ScriptValue::str("200"), n(NaN)}, here},
      {"depth 1: the neighbour after the centre", false, {n(0), n(1)}, {NPC_REF, GUN_REF, ROCK_REF, NEXT_ROCK}},
      {"depth 3: outside the loaded area only the persistent", false, {n(0), n(3.9)},
       {NPC_REF, GUN_REF, ROCK_REF, NEXT_ROCK, FAR_KEPT}},
      {"a given cell", true, {r(cell_at(3, 0))}, {FAR_KEPT}},
      {"a given cell with its own filter", true, {r(cell_at(0, 0)), n(200)}, {NPC_REF}},
      {"cell 0 is the player's", true, {r(0), n(201)}, {GUN_REF}},
      {"no cell argument at all", true, {}, here},
      {"a number is no cell, yet fills the cell's place", true, {n(cell_at(3, 0)), n(200)}, {NPC_REF}},
      {"an interior away from the player", true, {r(ROOM)}, {}},
      {"another worldspace", true, {r(OTHER_CELL), n(0), n(2)}, {OTHER_ROCK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string suffix = c.in_cell ? "incell" : "";
    // The count is expected from the length of the list, so the three commands cannot drift apart.
    // The arguments are copied for each of them.
    EXPECT_EQ(run("getnumrefs" + suffix, c.args), CommandResult{n(static_cast<double>(c.refs.size()))});
    EXPECT_EQ(array_refs(run("getrefs" + suffix, c.args)), c.refs);
    EXPECT_EQ(walked("getfirstref" + suffix, c.args), c.refs);
  }
}

TEST_F(Walks, AWalkIsReplacedAndSharedByEveryScript) {
  // Handing out NPC_REF leaves GUN_REF and ROCK_REF in the walk.
  EXPECT_EQ(run("getfirstref", {}), ref(NPC_REF));
  EXPECT_EQ(run("getnextref", {}, ROCK_REF), ref(GUN_REF));  // one walk whoever asks
  // A walk that finds nothing still ends the one running.
  EXPECT_EQ(run("getfirstrefincell", {r(ROOM)}), ref(0));
  // ROCK_REF was still waiting before the empty walk; an answer of ROCK_REF here would mean the
  // old walk had survived.
  EXPECT_EQ(run("getnextref", {}), ref(0));
  EXPECT_TRUE(data_modules_state(g.game).ref_walk.empty());
  // A new walk starts over rather than continuing.
  EXPECT_EQ(run("getfirstref", {n(0), n(1)}), ref(NPC_REF));
  EXPECT_EQ(run("getfirstref", {n(200)}), ref(NPC_REF));
  // The actor filter found NPC_REF alone, so nothing is left. Had the earlier depth 1 walk gone
  // on, GUN_REF would come here.
  EXPECT_EQ(run("getnextref", {}), ref(0));
}

TEST_F(Walks, GetRefsKeepsThoseWithinTheMaximumDistance) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    std::vector<FormId> refs;
  };
  // Type, depth and the taken flag are all 0, so only the maximum distance appended after them
  // changes the result.
  const std::vector<ScriptValue> all{n(0), n(0), n(0)};
  // Takes the list by value, so the shared one keeps its three entries for the next case.
  const auto with = [](std::vector<ScriptValue> v, ScriptValue last) {
    v.push_back(std::move(last));
    return v;
  };
  // Distances from the player are 100 for NPC_REF, 400 for GUN_REF and 2000 for ROCK_REF. Measured
  // from ROCK_REF they are 1900, 1600 and 0, so a maximum of 1700 keeps the gun and the rock
  // itself but drops the actor.
  const Case cases[] = {
      {"around the player", "getrefs", with(all, n(500)), {}, {NPC_REF, GUN_REF}},
      {"the bound itself is near", "getrefs", with(all, n(400)), {}, {NPC_REF, GUN_REF}},
      {"just short of it", "getrefs", with(all, n(399.5)), {}, {NPC_REF}},
      {"around the receiver", "getrefs", with(all, n(1700)), ROCK_REF, {GUN_REF, ROCK_REF}},
      {"0 keeps every one", "getrefs", with(all, n(0)), {}, {NPC_REF, GUN_REF, ROCK_REF}},
      {"a negative maximum keeps every one", "getrefs", with(all, n(-5)), {}, {NPC_REF, GUN_REF, ROCK_REF}},
      {"a text keeps every one", "getrefs", with(all, ScriptValue::str("5")), {}, {NPC_REF, GUN_REF, ROCK_REF}},
      {"close coordinates in another worldspace are not near", "getrefsincell",
       with({r(OTHER_CELL), n(0), n(0), n(0)}, n(500)), {}, {}},
      {"unless the receiver is there too", "getrefsincell", with({r(OTHER_CELL), n(0), n(0), n(0)}, n(500)),
       OTHER_ROCK, {OTHER_ROCK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(array_refs(run(c.name, c.args, c.on)), c.refs);
  }
  // A reference placed at no number is within no maximum.
  sim::ref_mut(g.game.sim, GUN_REF).value()->pos[0] = NAN;
  // GUN_REF was within 500 before its x became NaN. A comparison with NaN is false, so the
  // distance test has to keep what is near rather than drop what is far.
  EXPECT_EQ(array_refs(run("getrefs", with(all, n(500)))), std::vector<FormId>{NPC_REF});
}

TEST_F(Walks, APlayerInNoCellGathersNothingButAGivenCell) {
  sim::ref_mut(g.game.sim, PLAYER_REF).value()->cell = std::nullopt;
  EXPECT_EQ(run("getnumrefs", {}), CommandResult{n(0)});
  const CommandResult a = run("getrefs", {}), b = run("getrefs", {});
  EXPECT_EQ(array_refs(a), std::vector<FormId>{});
  // Array values compare by their array, not their contents, so two empty ones still differ.
  EXPECT_NE(a, b);  // a new array every time
  // A given cell does not need the player's. With no cell for the player FAR_ROCK stays out, and
  // only the persistent reference is found.
  EXPECT_EQ(walked("getfirstrefincell", {r(cell_at(3, 0))}), std::vector<FormId>{FAR_KEPT});
}

}  // namespace
}  // namespace ziz::game
