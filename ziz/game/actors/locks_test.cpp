/*
 * Runs short console scripts against a small sample world and checks what the lock, open-state,
 * destroyed, delete and parent functions answer and leave behind. The fixture describes the world
 * once in its constructor, and each case then builds its own game from that description. A case
 * can prepare the game before its script and inspect it afterwards, since some effects, such as a
 * stored lock level, do not show in the script's result. Locks are looked up in two places: on the
 * simulated reference for ordinary objects and in the game's terminal_locks for a terminal.
 */
#include "ziz/game/actors/locks.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId TERMINAL_REF = 0x6900;  // of the sample terminal, in the sample cell

class Locks : public ::testing::Test {
 protected:
  // The shared description of the world; it has to be complete before run() builds a game from it.
  testing::ActorParts parts;

  // Scripts address references by name, so each one used below needs a name as well as a
  // placement. The terminal also needs a data record for its base object, and its reference is
  // placed here because the sample does not supply it.
  Locks() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::DOOR_REF, "DoorRef", "REFR");
    parts.name(sample::SAFE_REF, "SafeRef", "REFR");
    parts.name(TERMINAL_REF, "TerminalRef", "REFR");
    parts.data.terminals.insert_or_assign(sample::TERMINAL, snap::TerminalData{});
    parts.place(TERMINAL_REF, sample::TERMINAL, "REFR", sample::CELL);
    for (const char* f : {"Lock", "SetDestroyed"}) parts.declare(f, {"Integer"});
  }

  // One script with its expected result. A script that never sets ActorsResult is expected to give
  // 0, so such rows rely on their check instead.
  struct Case {
    const char* source;
    float result = 0;
    std::function<void(Game&)> before = {};
    std::function<void(Game&)> check = {};
  };
  void run(const Case& c) {
    SCOPED_TRACE(c.source);
    testing::DataGame g(parts);
    // The cell is loaded before the case's own preparation, so that a case can unload it again.
    // The last lock row does: with no cell loaded, locking the terminal has no effect and
    // GetLocked stays 0.
    g.game.loaded_cells.insert(sample::CELL);
    if (c.before) c.before(g.game);
    const testing::ScriptOutcome out = testing::run_console(g.game, c.source);
    ASSERT_FALSE(out.error) << *out.error;
    // The message is built only when the expectation fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
    EXPECT_EQ(out.result, c.result);
    if (c.check) c.check(g.game);
  }
  // The wanted lock is captured by value because the returned function runs after this call has
  // ended. An empty optional would ask for no lock at all.
  static std::function<void(Game&)> lock_is(FormId ref, std::optional<sim::RefLock> want) {
    return [ref, want](Game& game) { EXPECT_EQ((*sim::ref_mut(game.sim, ref))->lock, want); };
  }
  static std::function<void(Game&)> terminal_lock_is(TerminalLock want) {
    return [want](Game& game) { EXPECT_EQ(game.terminal_locks.at(TERMINAL_REF), want); };
  }
};

// GetLocked gives 0 for unlocked and 1 for locked, but 2 for a locked chest whose lock is broken
// and for a terminal at level 5. Levels are held to a range: 300 becomes 255 on an object, while a
// terminal turns 7 into 5 and -3 into 0. Unlocking keeps an object's level, so Lock 40, Unlock,
// Lock 0 ends locked at 40; a terminal's level drops to -1.
TEST_F(Locks, LockAndUnlock) {
  using sample::CHEST_REF, sample::ROCK_REF;
  const auto broken = [](Game& g) { g.locks.broken.insert(CHEST_REF); };
  const Case cases[] = {
      {"ChestRef.Unlock\nset ActorsResult to ChestRef.GetLocked", 0},
      {"ChestRef.Unlock\nChestRef.Lock\nset ActorsResult to ChestRef.GetLocked", 1},
      {"ChestRef.Unlock\nChestRef.Lock\nset ActorsResult to ChestRef.GetLocked", 2, broken},
      {"set ActorsResult to ChestRef.GetIsLockBroken", 1, broken},
      {"set ActorsResult to RockRef.GetLocked", 0},
      {"RockRef.Lock\nset ActorsResult to RockRef.GetLocked", 1, {}, lock_is(ROCK_REF, sim::RefLock{0, std::nullopt, true})},
      {"RockRef.Lock 40\nRockRef.Unlock\nRockRef.Lock 0", 0, {}, lock_is(ROCK_REF, sim::RefLock{40, std::nullopt, true})},
      {"RockRef.Lock 300", 0, {}, lock_is(ROCK_REF, sim::RefLock{255, std::nullopt, true})},
      {"TerminalRef.Lock 7\nset ActorsResult to TerminalRef.GetLocked", 2, {}, terminal_lock_is({true, 5})},
      {"TerminalRef.Lock -3\nset ActorsResult to TerminalRef.GetLocked", 1, {}, terminal_lock_is({true, 0})},
      {"TerminalRef.Lock 3\nTerminalRef.Unlock\nset ActorsResult to TerminalRef.GetLocked", 0, {},
       terminal_lock_is({false, -1})},
      {"TerminalRef.Lock 3\nset ActorsResult to TerminalRef.GetLocked", 0, [](Game& g) { g.loaded_cells.clear(); }},
  };
  for (const Case& c : cases) run(c);
}

// An actor, the player included, answers open state 0 and the chest answers 3. SetDestroyed
// without an argument means 1, and a later 0 takes it back. A missing parent or linked reference
// reads as 0; a found one comes back as its form id in a float, which holds every whole number up
// to 16,777,216 exactly.
TEST_F(Locks, OpenStateFlagsAndParents) {
  using sample::ROCK_REF;
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetOpenState", 0},
      {"set ActorsResult to player.GetOpenState", 0},
      {"set ActorsResult to ChestRef.GetOpenState", 3},
      {"set ActorsResult to SafeRef.GetDefaultOpen", 1},
      {"set ActorsResult to ChestRef.GetDefaultOpen", 0},
      {"RockRef.SetDestroyed\nset ActorsResult to RockRef.GetDestroyed", 1},
      {"RockRef.SetDestroyed 1\nRockRef.SetDestroyed 0\nset ActorsResult to RockRef.GetDestroyed", 0},
      {"set ActorsResult to RockRef.GetDestroyed", 0, {},
       [](Game& g) { EXPECT_EQ(actor_entry(g, ROCK_REF), nullptr); }},  // reading makes no entry
      {"RockRef.MarkForDelete", 0, {},
       [](Game& g) {
         // The deletion has to reach both records, the game's entry for the reference and the
         // simulated reference itself.
         EXPECT_TRUE(actor_entry(g, ROCK_REF)->marked_for_delete);
         // Ends the check on a null reference, which the next line would dereference.
         ASSERT_NE(g.sim.live_ref(ROCK_REF), nullptr);
         EXPECT_TRUE(g.sim.live_ref(ROCK_REF)->deleted);
       }},
      {"set ActorsResult to DoorRef.GetParentRef", static_cast<float>(ROCK_REF)},
      {"set ActorsResult to RockRef.GetParentRef", 0},
      {"set ActorsResult to RockRef.GetLinkedRef", 0},
  };
  for (const Case& c : cases) run(c);
  // The command name is matched without regard to case but as a whole, so a longer name that
  // begins with it is refused.
  EXPECT_TRUE(is_set_default_open("setdefaultOPEN"));
  EXPECT_FALSE(is_set_default_open("SetDefaultOpenX"));
}

}  // namespace
}  // namespace ziz::game
