#pragma once
// Table entry 28: JohnnyGuitar's Alt forms of the actor-value functions,
// the per-reference and per-actor callback walks, cell state (visited,
// expired, lighting template), hotkey slots, the perks offered at level-up,
// placed primitives, temporary ingestible effects and a handful of actor
// queries (life state, furniture, dialogue, talking activators).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg6_commands(Game& game, const DispatchCall& call);

// Whether a reference's base matches a form-type code of the reference
// walks: 0 any, 200 an actor (or the player), 201 an inventory item, else
// the record type at that place of the form-type list. An ARMA base
// matches 24 only, so code 96 matches nothing.
bool form_type_matches(const Game& game, FormId reference, std::int64_t code);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jg6_command_list();
extern const CommandNames NVSE_JG6_NAMES;

}  // namespace ziz::game
