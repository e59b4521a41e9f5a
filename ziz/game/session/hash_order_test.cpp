// Two games built from the same "game.snap", each with every table under
// another hash key, save the same state: nothing a saved game holds depends
// on the order its hash tables keep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/base/hash.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

constexpr FormId FIRST_ROCK = 0x10000;
constexpr std::uint32_t ROCKS = 2000;

struct Played {
  std::string saved;
  std::vector<FormId> order;  // a run-time table's own order
};

// Everything, from reading the snapshot on, is made under `key`.
Played play(const HashKey& key) {
  ScopedHashKey scope(key);
  snap::WorldData placed = testing::sample_game_world_data();
  for (std::uint32_t i = 0; i < ROCKS; ++i) {
    snap::PlacedRef p;
    p.signature = testing::sig("REFR");
    p.base = sample::ROCK;
    p.set_cell(i % 2 ? sample::CELL : sample::CELL_WEST);
    p.pos = {static_cast<float>(i), static_cast<float>(i % 17), 0};
    placed.refs.emplace(FIRST_ROCK + i, p);
    placed.cell_refs.append(*p.cell(), FIRST_ROCK + i);
  }
  const auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), placed,
                                                   testing::sample_game_data(), testing::sample_records(1));
  Game g = cooked->new_game();
  for (std::uint32_t i = 0; i < ROCKS; ++i) {
    const FormId id = FIRST_ROCK + i;
    if (i % 3 == 0) {
      EXPECT_TRUE(sim::set_enabled(g.sim, id, false));
    }
    if (i % 5 == 0) {
      EXPECT_TRUE(sim::ref_mut(g.sim, id));
    }
    if (i % 6 == 0) g.owner_overrides[id] = FACTION;
    if (i % 7 == 0) g.said.insert({id, i % 3 + 1});
    if (i % 11 == 0) g.extra[id].dead = true;
  }

  Played out;
  const auto snapshot = testing::save_game(g);
  EXPECT_TRUE(snapshot) << (snapshot ? "" : snapshot.error().message);
  if (!snapshot) return out;
  const auto text = testing::game_json_text(*snapshot);
  EXPECT_TRUE(text);
  if (text) out.saved = *text;
  for (const auto& [id, owner] : g.owner_overrides) out.order.push_back(id);
  return out;
}

TEST(HashOrder, TwoKeysSaveTheSameGame) {
  const Played a = play(HashKey{0x0123456789ABCDEFull, 0x0F1E2D3C4B5A6978ull});
  const Played b = play(HashKey{0xFEDCBA9876543210ull, 0x1122334455667788ull});
  // The tables really hold their entries in two orders ...
  ASSERT_EQ(a.order.size(), b.order.size());
  EXPECT_NE(a.order, b.order);
  // ... and the saved games are the same text.
  ASSERT_FALSE(a.saved.empty());
  EXPECT_EQ(a.saved, b.saved);
  EXPECT_NE(a.saved.find("\"0x00003200\""), std::string::npos);  // an owner given in play
}

}  // namespace
}  // namespace ziz::game
