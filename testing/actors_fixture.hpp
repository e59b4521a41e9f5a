#pragma once
// A written game with actors for the actor-function tests: the sample game
// with the player's attributes, an NPC and a creature base with their
// attributes, and one actor of each placed in the sample cell. A test adds
// what it needs (factions, templates, settings) to the parts before the
// game is built.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "testing/functions_fixture.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/functions/script_call.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"

namespace ziz::testing {

namespace actors_sample {
inline constexpr std::uint32_t SETTLER = 0x6000;    // NPC_, attributes 5 each, no template
inline constexpr std::uint32_t DOG = 0x6001;        // CREA, attributes 4 each
inline constexpr std::uint32_t SETTLER_REF = 0x6100;  // ACHR of SETTLER in CELL
inline constexpr std::uint32_t DOG_REF = 0x6101;      // ACRE of DOG in CELL
inline constexpr std::uint32_t GHOST_REF = 0x6102;    // a reference the world does not know
}  // namespace actors_sample

struct ActorParts : DataParts {
  ActorParts();

  // An actor base both in the world's base forms (with its attributes) and
  // in the game data's actor records.
  snap::ActorBaseData& add_actor_base(std::uint32_t id, std::string_view signature,
                                      std::optional<std::array<std::uint8_t, 7>> attributes);
  void set_setting(std::string_view name, float value);
};

// Calls of built-in functions straight into a handler; the argument values
// they take are the functions fixture's shorthands.

game::ScriptCall call_on(std::optional<std::uint32_t> receiver, std::uint16_t opcode = 0);

}  // namespace ziz::testing
