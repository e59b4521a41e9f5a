/*
 * Runs IsWeaponOut through the console for an ordinary actor, a creature and the player, each row
 * preparing the game state that its answer depends on.
 */
#include "ziz/game/actors/weapon_out_functions.hpp"

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

TEST(WeaponOutFunctions, IsWeaponOut) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name(PLAYER_REF, "PlayerRef", "ACHR");
  // Makes a setup step for a row. The actor is captured by value because the step runs after this
  // outer lambda has returned.
  const auto alerted = [](FormId actor) { return [=](Game& g) { actor_entry_mut(g, actor).alerted = true; }; };
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to SettlerRef.IsWeaponOut", 0},
      {"set ActorsResult to SettlerRef.IsWeaponOut", 1, alerted(SETTLER_REF)},
      {"set ActorsResult to SettlerRef.IsWeaponOut", 0,
       [](Game& g) {
         // Alerted alone gives 1 in the row above, so setting both flags shows that death
         // overrides it.
         actor_entry_mut(g, SETTLER_REF).alerted = true;
         actor_entry_mut(g, SETTLER_REF).dead = true;
       }},
      // A creature that wields nothing never has it out.
      {"set ActorsResult to DogRef.IsWeaponOut", 0, alerted(DOG_REF)},
      // The player answers from the weapon it drew, else its own flag.
      {"set ActorsResult to PlayerRef.IsWeaponOut", 0, alerted(PLAYER_REF)},
      {"set ActorsResult to PlayerRef.IsWeaponOut", 1, [](Game& g) { g.player_weapon_override = 0x100; }},
      {"set ActorsResult to PlayerRef.IsWeaponOut", 1, [](Game& g) { actor_entry_mut(g, PLAYER_REF).weapon_out = true; }},
  };
  for (const testing::ConsoleCase& c : cases) testing::run_console_case(parts, c);
  // Without a reference before the dot there is no actor to ask, which is an error and not a 0.
  testing::run_console_error(parts, "set ActorsResult to IsWeaponOut", "no calling reference");
}

}  // namespace
}  // namespace ziz::game
