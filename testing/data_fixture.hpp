#pragma once
// A cooked game for the game-data tests: the sample game's three parts,
// which a test extends with the forms, scripts, records and placed
// references it needs, written and read back, with a new game over them.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_gamedata2_writer.hpp"

namespace ziz::testing {

struct DataParts {
  snap::SimData sim = sample_game_sim_data();
  snap::WorldData world = sample_game_world_data();
  snap::GameData data = sample_game_data();
  std::vector<StoredRecord> records;

  // A compiled script of the game data under `id`, in list order.
  snap::CompiledScript& add_script(std::uint32_t id, snap::CompiledScript unit);
  // A record whose subrecords are given as decoded JSON text, in order.
  void add_record(std::uint32_t id, std::string_view signature,
                  std::vector<std::pair<std::string, std::string>> subrecords);
  // A placed reference of `base` in `cell`, listed in the cell's references.
  snap::PlacedRef& place(std::uint32_t id, std::uint32_t base, std::string_view signature, std::uint32_t cell);
  void set_type(std::uint32_t id, std::string_view signature);
};

// The parts written and read back, and a game over what was read.
struct DataGame {
  std::unique_ptr<CookedGame> cooked;
  game::Game game;

  explicit DataGame(const DataParts& parts, const game::GameConfig& config = game::GameConfig::conversion());
};

snap::Signature sig(std::string_view four);

// A compiled script named `name` with variables (index, name, integer?),
// reference-list entries (0 for a local-variable entry) and blocks.
snap::CompiledScript compiled_script(std::string name,
                                     std::vector<std::tuple<std::uint32_t, std::string, bool>> vars = {},
                                     std::vector<std::uint32_t> refs = {},
                                     std::vector<script::ScriptBlock> blocks = {},
                                     std::vector<script::Stmt> top = {});

// A call statement of `opcode` on reference-list entry `on` (0: none) with
// the given reference-list entries as its arguments.
script::Stmt call_stmt(std::uint16_t opcode, std::uint16_t on = 0, std::vector<std::uint16_t> ref_args = {});

}  // namespace ziz::testing
