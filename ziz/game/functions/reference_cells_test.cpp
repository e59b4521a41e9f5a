/*
 * Checks the location functions on the actors' sample world, calling most handlers by opcode and a
 * few through script text. The fixture gives three cells editor ids chosen to exercise the name
 * matching of GetInCell. The co-op test then varies the script a call comes from and expects the
 * same question about the player to change its answer.
 */
#include "ziz/game/functions/reference_cells.hpp"

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::ref_arg;
namespace sample = testing::sample;

constexpr std::uint16_t GET_IN_CELL = 0x1043, GET_IN_SAME_CELL = 0x1020, GET_IN_WORLDSPACE = 0x1136,
                        GET_IN_ZONE = 0x11be, IS_IN_INTERIOR = 0x112c, GET_IN_CELL_PARAM = 0x10e6;
constexpr FormId NAMELESS = 0x6900;  // a cell whose editor id is empty

// Holds the parts and the game built from them.
struct ReferenceCellsTest : ::testing::Test {
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;
  ReferenceCellsTest() {
    // The ids must be in the parts before the game is made from them. They form a prefix pair
    // differing in case, plus an empty id that begins any other.
    parts.data.editor_ids.insert_or_assign(sample::CELL, "GoodspringsNorth");
    parts.data.editor_ids.insert_or_assign(sample::CELL_WEST, "GOODSPRINGS");
    parts.data.editor_ids.insert_or_assign(NAMELESS, "");
    g.emplace(parts);
  }
  // Calls a handler as the given receiver and returns its number. A failed call reports its
  // message and returns -1, which no case expects.
  double on(std::uint16_t opcode, FormId receiver, std::optional<FormId> arg = std::nullopt) {
    std::vector<script::CallArg> args;
    if (arg) args.push_back(ref_arg(*arg));
    const CallResult r = vanilla_function_by_opcode(opcode)->handler(g->game, testing::call_on(receiver, opcode), args);
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return r ? r->number : -1;
  }
};

TEST_F(ReferenceCellsTest, WhereAReferenceIs) {
  struct Case {
    std::uint16_t opcode;
    FormId receiver;
    std::optional<FormId> arg;
    double expected;
  };
  // GHOST_REF is in no cell, so it answers 0 throughout, even to being in the same cell as itself
  // and to being in an interior.
  const Case cases[] = {
      {GET_IN_CELL, SETTLER_REF, sample::CELL, 1},
      {GET_IN_CELL, SETTLER_REF, sample::CELL_WEST, 1},  // its editor id begins the other's, case folded
      {GET_IN_CELL, SETTLER_REF, sample::INTERIOR, 0},
      {GET_IN_CELL, SETTLER_REF, NAMELESS, 1},
      {GET_IN_CELL, sample::SAFE_REF, NAMELESS, 0},  // the interior has no editor id
      {GET_IN_CELL, GHOST_REF, NAMELESS, 0},
      {GET_IN_SAME_CELL, SETTLER_REF, DOG_REF, 1},
      {GET_IN_SAME_CELL, SETTLER_REF, sample::SAFE_REF, 0},
      {GET_IN_SAME_CELL, GHOST_REF, GHOST_REF, 0},
      {GET_IN_WORLDSPACE, SETTLER_REF, sample::WORLDSPACE, 1},
      {GET_IN_WORLDSPACE, sample::SAFE_REF, sample::WORLDSPACE, 0},
      {GET_IN_ZONE, SETTLER_REF, sample::ZONE_MATCH, 1},
      {GET_IN_ZONE, SETTLER_REF, sample::ZONE_MIN10, 0},
      {IS_IN_INTERIOR, sample::SAFE_REF, std::nullopt, 1},
      {IS_IN_INTERIOR, SETTLER_REF, std::nullopt, 0},
      {IS_IN_INTERIOR, GHOST_REF, std::nullopt, 0},
  };
  // The opcode and receiver are printed in decimal on a mismatch, to tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(on(c.opcode, c.receiver, c.arg), c.expected) << c.opcode << " " << c.receiver;
  // Reading a cell never makes a placed reference live.
  EXPECT_FALSE(g->game.sim.is_live(DOG_REF));
}

// No cell is loaded at first, so the settler counts only after its cell is added. The other two
// stay out: one is in a different cell and one in none.
TEST_F(ReferenceCellsTest, LoadedCells) {
  EXPECT_FALSE(in_loaded_cell(g->game, SETTLER_REF));
  g->game.loaded_cells.insert(sample::CELL);
  EXPECT_TRUE(in_loaded_cell(g->game, SETTLER_REF));
  EXPECT_FALSE(in_loaded_cell(g->game, sample::SAFE_REF));
  EXPECT_FALSE(in_loaded_cell(g->game, GHOST_REF));
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// A co-op script asks whether any of the players is in the cell; other
// scripts ask of the host's player alone.
TEST_F(ReferenceCellsTest, CoopScriptsFindTheGuestsInTheCell) {
  constexpr FormId COOP_SCRIPT = 0x6a00;
  Game& game = g->game;
  // Only the guest is in the interior, not the host's player, so a 1 below can come from nowhere
  // but the co-op rule.
  game.coop_players.insert_or_assign(sample::SAFE_REF, 2);  // a guest in the interior
  // Gives the rock's base the script, so that a call made from ROCK_REF is traced to COOP_SCRIPT.
  game.script_overrides.insert_or_assign(sample::ROCK, COOP_SCRIPT);
  // An empty list, so the test alone decides which scripts follow the rule.
  game.coop_player_scripts.emplace();
  // GetInCell on the player, and GetInCellParam naming the player, from
  // the same script: both follow the co-op rule.
  struct Asked {
    std::uint16_t opcode;
    std::optional<FormId> receiver;
    std::vector<script::CallArg> args;
  };
  const Asked asked[] = {
      {GET_IN_CELL, PLAYER_REF, {ref_arg(sample::INTERIOR)}},
      {GET_IN_CELL_PARAM, std::nullopt, {ref_arg(sample::INTERIOR), ref_arg(PLAYER_REF)}},
  };
  for (const Asked& a : asked) {
    SCOPED_TRACE(a.opcode);
    // The previous round put the script in the list; without this the first expectation of the
    // next round would fail.
    game.coop_player_scripts->clear();
    ScriptCall call = testing::call_on(a.receiver.value_or(SETTLER_REF), a.opcode);
    call.receiver = a.receiver;
    const auto in_cell = [&] {
      const CallResult r = vanilla_function_by_opcode(a.opcode)->handler(game, call, a.args);
      EXPECT_TRUE(r) << (r ? "" : r.error().message);
      return r ? r->number : -1;
    };
    call.self_ref = sample::ROCK_REF;
    EXPECT_EQ(in_cell(), 0);  // not a co-op script
    game.coop_player_scripts->insert(COOP_SCRIPT);
    EXPECT_EQ(in_cell(), 1);
    // The script is still listed, but a call that names no reference of its own cannot be traced
    // to it, so the guest no longer counts.
    call.self_ref.reset();
    EXPECT_EQ(in_cell(), 0);
  }
  // The reference argument is read first; the cell comes after it.
  for (const auto& [args, error] : std::vector<std::pair<std::vector<script::CallArg>, const char*>>{
           {{ref_arg(sample::INTERIOR)}, "parameter 2 is not a form"},
           {{testing::num_arg(0.5), ref_arg(PLAYER_REF)}, "parameter 1 is not a form"}}) {
    // The call is blank, yet neither error is about a missing receiver, since this function gets
    // its reference from the arguments.
    const CallResult r = vanilla_function_by_opcode(GET_IN_CELL_PARAM)->handler(game, ScriptCall{}, args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, error);
  }
}

// Repeats the worldspace and zone questions with names in script text, including a reference that
// stands in an interior.
TEST(ReferenceCellScripts, WorldspacesAndZones) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name(sample::WORLDSPACE, "Wasteland", "WRLD");
  parts.name(sample::ZONE_MATCH, "SettlerZone", "ECZN");
  parts.name(sample::ZONE_MIN10, "RaiderZone", "ECZN");
  parts.name(sample::SAFE_REF, "SafeRef", "REFR");
  parts.name(sample::CELL, "SampleCell", "CELL");
  for (const char* f : {"GetInWorldspace", "GetInZone"}) parts.declare(f, {"form"});
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to SettlerRef.GetInWorldspace Wasteland", 1},
      {"set ActorsResult to SafeRef.GetInWorldspace Wasteland", 0},  // an interior
      {"set ActorsResult to SettlerRef.GetInZone SettlerZone", 1},
      {"set ActorsResult to SettlerRef.GetInZone RaiderZone", 0},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
  // The first call names a cell where a zone belongs, which is simply no match; the error comes
  // from the second call, which has no receiver.
  testing::run_console_error(parts, "set ActorsResult to SettlerRef.GetInZone SampleCell + GetInZone SettlerZone",
                             "no calling reference");
}

}  // namespace
}  // namespace ziz::game
