// Seeds and dictionary of the saved world state's fuzz program: the states of
// the sample world as built and after a round of world operations, each
// checked to read and to build a world again.

#include <string>

#include "testing/fuzz_seeds.hpp"
#include "testing/json_words.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/clock.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/state.hpp"

namespace {

using namespace ziz;
using namespace ziz::sim;
using namespace ziz::testing::sample;

void add_state(testing::FuzzSeeds& s, const testing::SnapWorld& snap, const char* name, const World& w) {
  const std::string text = write_sim_state(snapshot_world(w));
  s.add("sim_state", name, text);
  auto state = read_sim_state(text);
  s.expect(state && build_world(snap.sim, snap.world, *state).has_value(), "sim_state", name,
           "does not read or build");
  for (const auto& word : testing::json_words(text)) s.word("sim_state", word);
}

}  // namespace

int main(int argc, char** argv) {
  testing::FuzzSeeds seeds(argc, argv);
  // The world the fuzz program builds its states over.
  const testing::SnapWorld snap = testing::sample_snap_world();
  add_state(seeds, snap, "new_world", new_world(snap.sim, snap.world, {.seed = 1, .player_level = 3}));

  World w = new_world(snap.sim, snap.world, {.seed = 77, .player_level = 4, .hardcore = true, .respawn_hours = 72});
  (void)place_at(w, ROCK, CELL, {1, 2, 3}, {0, 0, 1}, 3);
  (void)place_at(w, RAIDER, CELL, {4, 5, 6}, {}, 1);
  (void)add_item(w, PLAYER_REF, LOOT_LIST, 2, AddCondition::set(0.5f));
  (void)add_item_plain(w, PLAYER_REF, HAT, 1, {});
  (void)add_item_plain(w, CHEST_REF, STIMPAK, 4, {});
  (void)equip_item(w, PLAYER_REF, PISTOL, {}, false);
  (void)set_equip_lock(w, PLAYER_REF, PISTOL, EquipLock::NoUnequip);
  (void)drop_items(w, PLAYER_REF, HAT, 1, {});
  (void)set_lock_key(w, ROCK_REF, 0x777);
  (void)unlock_ref(w, CHEST_REF);
  (void)set_default_open(w, SAFE_REF, false);
  (void)set_special_value(w, PLAYER_REF, "Luck", 9);
  (void)advance_clock_globals(w, 30.5);
  add_state(seeds, snap, "changed_world", w);
  return seeds.finish();
}
