/*
 * Runs short console scripts against a small sample world and checks the lock, open, destroyed and
 * activation commands through their results. The fixture names and places the references, and each
 * test lists its cases in a table that run goes through one by one. Where a script's result can't
 * show the effect, a case adds a check that looks into the game's state or its event log.
 */
#include "ziz/game/functions/locks.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId TERMINAL_REF = 0x6900;  // of the sample terminal, in the sample cell
constexpr FormId OPEN_TERMINAL = 0x6910;  // a terminal whose record starts unlocked
constexpr FormId OPEN_TERMINAL_REF = 0x6911;

// A case holds the script, the number ActorsResult must end with, an optional change to the game
// beforehand and an optional check afterwards. Scripts that never set ActorsResult expect 0.
class Locks : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  Locks() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::DOOR_REF, "DoorRef", "REFR");
    parts.name(sample::SAFE_REF, "SafeRef", "REFR");
    parts.name(TERMINAL_REF, "TerminalRef", "REFR");
    snap::TerminalData terminal;
    terminal.byte_a = 40;  // the record's lock level
    parts.data.terminals.insert_or_assign(sample::TERMINAL, terminal);
    parts.place(TERMINAL_REF, sample::TERMINAL, "REFR", sample::CELL);
    // The same local record is altered and stored again under a second id, so both terminals have
    // level 40 in byte_a and differ only in byte_b. The first insertion made its own copy and is
    // not affected.
    terminal.byte_b = 0x02;  // starts unlocked
    parts.data.terminals.insert_or_assign(OPEN_TERMINAL, terminal);
    parts.set_type(OPEN_TERMINAL, "TERM");
    parts.place(OPEN_TERMINAL_REF, OPEN_TERMINAL, "REFR", sample::CELL);
    parts.name(OPEN_TERMINAL_REF, "OpenTerminalRef", "REFR");
    for (const char* f : {"Lock", "SetDestroyed", "SetOpenState"}) parts.declare(f, {"Integer"});
    parts.declare("Activate", {"form", "Integer"});
    parts.declare("EnterTrigger", {"form"});
    // Named but not placed by this fixture, so a script can mention it while the sim's lookup
    // fails; the error cases of ActivateAndTheOpenState depend on that.
    parts.name(GHOST_REF, "GhostRef", "REFR");
  }

  using Case = testing::ConsoleCase;
  // Every case runs with the sample cell loaded.
  void run(const Case& c) const {
    // The cell is loaded before the case's own setup runs, so a case can clear loaded_cells again
    // to test a terminal out of the loaded cells.
    testing::run_console_case(parts, c, [](Game& g) { g.loaded_cells.insert(sample::CELL); });
  }
  static std::function<void(Game&)> lock_is(FormId ref, std::optional<sim::RefLock> want) {
    // Captures by value because the check runs after lock_is has returned.
    return [ref, want](Game& game) { EXPECT_EQ((*sim::ref_mut(game.sim, ref))->lock, want); };
  }
  static std::function<void(Game&)> terminal_lock_is(TerminalLock want) {
    // Uses at, so a case in which no script lock was stored fails instead of comparing a default
    // entry.
    return [want](Game& game) { EXPECT_EQ(game.terminal_locks.at(TERMINAL_REF), want); };
  }
};

TEST_F(Locks, LockAndUnlock) {
  using sample::CHEST_REF, sample::ROCK_REF;
  // Puts the chest's lock in the broken set directly. The mark outlives Unlock and Lock, so the
  // relocked chest reads 2 where the same script without this setup reads 1.
  const auto broken = [](Game& g) { g.locks.broken.insert(CHEST_REF); };
  // The rock starts without a lock, which shows how one is made: Lock alone gives level 0, Lock
  // 300 gives 255, and Lock 0 after Lock 40 and Unlock keeps 40. Terminals are held to 0 through
  // 5, so 7 is stored as 5 and -3 as 0.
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

// A terminal's lock: what scripts set, then the lockout the game recorded,
// then the terminal record's own lock.
TEST_F(Locks, TerminalLocksAndLevels) {
  // Builds a setup for the given terminal, so the same lockout can be tried on the one that starts
  // locked and the one that starts unlocked.
  const auto locked_out = [](FormId ref) {
    return [ref](Game& g) { g.terminals.insert_or_assign(ref, TerminalState::LockedOut); };
  };
  // Each pair of sources is set against each other. OpenTerminalRef reads 0 from its record but 2
  // once a lockout is recorded, so the lockout outranks the record. TerminalRef reads 0 after
  // Unlock despite a lockout, so the script's setting outranks both. Levels follow suit: 40 from
  // the record, 3 after Lock 3.
  const Case cases[] = {
      {"set ActorsResult to TerminalRef.GetLocked", 1},
      {"set ActorsResult to TerminalRef.GetLockLevel", 40},
      {"set ActorsResult to OpenTerminalRef.GetLocked", 0},
      {"TerminalRef.Lock 3\nset ActorsResult to TerminalRef.GetLockLevel", 3},
      {"TerminalRef.Unlock\nset ActorsResult to TerminalRef.GetLockLevel", 0},  // not the stored -1
      {"set ActorsResult to OpenTerminalRef.GetLocked", 2, locked_out(OPEN_TERMINAL_REF)},
      {"TerminalRef.Lock 2\nset ActorsResult to TerminalRef.GetLocked", 2, locked_out(TERMINAL_REF)},
      {"TerminalRef.Unlock\nset ActorsResult to TerminalRef.GetLocked", 0, locked_out(TERMINAL_REF)},
      // A hacked terminal is not locked out.
      {"set ActorsResult to OpenTerminalRef.GetLocked", 0,
       [](Game& g) { g.terminals.insert_or_assign(OPEN_TERMINAL_REF, TerminalState::Hacked); }},
      {"set ActorsResult to TerminalRef.GetLockLevel", 0, [](Game& g) { g.loaded_cells.clear(); }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Locks, OpenStateFlagsAndParents) {
  using sample::ROCK_REF;
  // The open state tells actors (0) from a closed container (3). SetDestroyed is tried without an
  // argument, which destroys, and with 1 then 0, which must undo it. Reference results are
  // compared as floats because ActorsResult is a number, and a missing parent or link reads 0.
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
         // The entry can be dereferenced because marking goes through actor_entry_mut.
         EXPECT_TRUE(actor_entry(g, ROCK_REF)->marked_for_delete);
         // An ASSERT, since the next line dereferences the pointer; on failure it leaves this
         // lambda before that happens.
         ASSERT_NE(g.sim.live_ref(ROCK_REF), nullptr);
         EXPECT_TRUE(g.sim.live_ref(ROCK_REF)->deleted);
       }},
      {"set ActorsResult to DoorRef.GetParentRef", static_cast<float>(ROCK_REF)},
      {"set ActorsResult to RockRef.GetParentRef", 0},
      {"set ActorsResult to RockRef.GetLinkedRef", 0},
  };
  for (const Case& c : cases) run(c);
  EXPECT_TRUE(is_set_default_open("setdefaultOPEN"));
  EXPECT_FALSE(is_set_default_open("SetDefaultOpenX"));
}

// Who used what, as the activation events record it.
std::vector<std::pair<FormId, FormId>> activations(const Game& g) {
  // Pairs keep the order of the event log, and events of other kinds are skipped, so comparing the
  // whole vector also catches an extra or repeated activation.
  std::vector<std::pair<FormId, FormId>> out;
  for (const auto& e : g.event_log)
    if (const auto* a = e.event.as<event::ReferenceActivated>()) out.emplace_back(a->activator, a->target);
  return out;
}

TEST_F(Locks, ActivateAndTheOpenState) {
  using sample::CHEST_REF, sample::ROCK_REF;
  using Used = std::vector<std::pair<FormId, FormId>>;
  const auto used = [](Used want) { return [want](Game& g) { EXPECT_EQ(activations(g), want); }; };
  // Stands in for an earlier use of the rock, the last place activate looks when neither an
  // argument nor an action reference names the activator.
  const auto settler_used_the_rock = [](Game& g) { g.last_activators.insert_or_assign(ROCK_REF, SETTLER_REF); };
  const auto settler_disabled = [](Game& g) { ASSERT_TRUE(sim::set_enabled(g.sim, SETTLER_REF, false)); };
  // Activate is tried with both modes, and either way the log must show exactly one use, with the
  // activator first and the rock second.
  const Case cases[] = {
      {"ChestRef.SetOpenState 1\nset ActorsResult to ChestRef.GetOpenState", 1},
      {"ChestRef.SetOpenState 1\nChestRef.SetOpenState 0\nset ActorsResult to ChestRef.GetOpenState", 3},
      {"RockRef.Activate player", 0, {}, used({{PLAYER_REF, ROCK_REF}})},
      {"RockRef.Activate SettlerRef 1", 0, {}, used({{SETTLER_REF, ROCK_REF}})},
      // Without an activator named, the one that used the rock last uses it again.
      {"RockRef.Activate", 0, settler_used_the_rock, used({{SETTLER_REF, ROCK_REF}})},
      // A disabled actor uses nothing.
      {"RockRef.Activate SettlerRef", 0, settler_disabled,
       [](Game& g) {
         EXPECT_TRUE(activations(g).empty());
         // The handler returns before activate_reference, so a refused use must not be remembered
         // as the rock's last one either.
         EXPECT_FALSE(g.last_activators.contains(ROCK_REF));
       }},
  };
  for (const Case& c : cases) run(c);

  struct Failing {
    const char* source;
    std::string error;
  };
  testing::DataGame g(parts);
  // Taken from the sim itself, so the test holds SetOpenState to passing on the sim's message
  // whatever its wording is.
  const std::string unknown = sim::ref_mut(g.game.sim, GHOST_REF).error().message();
  const Failing failing[] = {
      {"RockRef.Activate", "no action reference"},
      {"GhostRef.SetOpenState 1", unknown},
  };
  for (const Failing& f : failing) {
    SCOPED_TRACE(f.source);
    // A new game for each script, so no last activator left by an earlier one can stand in for the
    // missing argument.
    testing::DataGame fresh(parts);
    const testing::ScriptOutcome out = testing::run_console(fresh.game, f.source);
    // The script as a whole must run through; a failing command is reported in function_errors and
    // does not end up in error.
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_EQ(out.function_errors, std::vector<std::string>{f.error});
  }
}

// Entering a trigger runs its OnTriggerEnter blocks with the one entering
// as the action reference: here the block uses the trigger on its behalf.
TEST_F(Locks, EnterTriggerRunsTheTriggersBlocks) {
  using sample::ROCK, sample::ROCK_REF;
  // Static because the captureless lambda below passes it by reference, which it could not do with
  // an ordinary local.
  static constexpr FormId TRIGGER_SCRIPT = 0x6960;
  constexpr std::uint16_t ON_TRIGGER_ENTER = 26, ACTIVATE = 0x100d;
  // The block holds a bare Activate, with neither a receiver nor an argument. It can only produce
  // the expected pair if EnterTrigger supplies the settler as action reference and the rock as the
  // reference running the script.
  parts.add_script(TRIGGER_SCRIPT,
                   testing::compiled_script("TriggerScript", {}, {},
                                            {script::ScriptBlock{ON_TRIGGER_ENTER, std::nullopt,
                                                                 {testing::call_stmt(ACTIVATE)}}}));
  // The script is attached to the rock's base, not to the placed reference.
  const auto scripted = [](Game& g) { g.script_overrides.insert_or_assign(ROCK, TRIGGER_SCRIPT); };
  // The second case enters the same rock without the script and expects no activation, which
  // proves that the first one's came from the block.
  const Case cases[] = {
      {"RockRef.EnterTrigger SettlerRef", 0, scripted,
       [](Game& g) { EXPECT_EQ(activations(g), (std::vector<std::pair<FormId, FormId>>{{SETTLER_REF, ROCK_REF}})); }},
      {"RockRef.EnterTrigger SettlerRef", 0, {}, [](Game& g) { EXPECT_TRUE(activations(g).empty()); }},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
