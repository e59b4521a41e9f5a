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
#include "ziz/game/runs/script_call.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"

namespace ziz::game {
struct RunContext;
}  // namespace ziz::game

namespace ziz::testing {

namespace actors_sample {
inline constexpr std::uint32_t SETTLER = 0x6000;    // NPC_, attributes 5 each, no template
inline constexpr std::uint32_t DOG = 0x6001;        // CREA, attributes 4 each
inline constexpr std::uint32_t SETTLER_REF = 0x6100;  // ACHR of SETTLER in CELL
inline constexpr std::uint32_t DOG_REF = 0x6101;      // ACRE of DOG in CELL
inline constexpr std::uint32_t GHOST_REF = 0x6102;    // a reference the world does not know
// The global where script text leaves what it read: "ActorsResult".
inline constexpr std::uint32_t RESULT_GLOBAL = 0x6200;
}  // namespace actors_sample

struct ActorParts : DataParts {
  ActorParts();

  // An actor base both in the world's base forms (with its attributes) and
  // in the game data's actor records.
  snap::ActorBaseData& add_actor_base(std::uint32_t id, std::string_view signature,
                                      std::optional<std::array<std::uint8_t, 7>> attributes);
  void set_setting(std::string_view name, float value);

  // Script text compiles against the game: the built-in functions with the
  // parameters given by `declare` (or none), the actor-value names, the
  // result global, and editor ids for the sample actors ("SettlerRef",
  // "DogRef", "Settler", "Dog").
  void add_script_library();
  // The parameter types of a built-in function: "actor_value" an actor-value
  // name, "anim_group" an animation group's name, "axis" an axis letter,
  // "string" a text, "form" a form or reference, anything else a number.
  void declare(std::string_view function, std::vector<std::string_view> params);
  // Editor ids for the sample world's items and containers: "Stimpak",
  // "Pistol", "Hat", "Rock", "Loot" (the leveled list), "ChestRef", "RockRef".
  void name_sample_items();
  // An editor id for a form, with its record type.
  void name(std::uint32_t id, std::string_view editor_id, std::string_view signature);
};

// One run of console statements over the game, on `self` when given: what
// failed (a compile or run error), the errors of the built-in functions
// called, the run's warnings, and the result global afterwards.
struct ScriptOutcome {
  std::optional<std::string> error;
  std::vector<std::string> function_errors;
  std::vector<std::string> warnings;  // what the run reported and went past
  float result = 0;
};
ScriptOutcome run_console(game::Game& game, const std::string& source, std::optional<std::uint32_t> self = std::nullopt);
// The same with the run's own, action and quest references given.
ScriptOutcome run_console(game::Game& game, const std::string& source, const game::RunContext& context);

// One script-extender command by its lower-case name, as a script's call
// reaches the dispatcher: on `receiver`, written before the command, when
// given; the run's own reference is `self`.
script::CommandResult call_by_name(game::Game& game, std::string_view name, std::vector<script::ScriptValue> args,
                                   std::optional<std::uint32_t> receiver = std::nullopt,
                                   std::optional<std::uint32_t> self = std::nullopt);

// Calls of built-in functions straight into a handler; the argument values
// they take are the functions fixture's shorthands.

game::ScriptCall call_on(std::optional<std::uint32_t> receiver, std::uint16_t opcode = 0);

}  // namespace ziz::testing
