#pragma once
// The functions that steer and question an actor's AI packages: script
// packages, package durations, AI resets, looking at things, and what the
// actor is doing now as GetCurrentAIPackage and GetCurrentAIProcedure
// report it.

#include <cstdint>
#include <optional>

#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/game_ops.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What an actor does: the type (0..16) of its current package, or one of
// the states that override it.
inline constexpr std::uint8_t ACTIVITY_CONVERSATION = 17;
inline constexpr std::uint8_t ACTIVITY_COMBAT = 18;
inline constexpr std::uint8_t ACTIVITY_FLEEING = 19;
inline constexpr std::uint8_t ACTIVITY_ALERTED = 20;
inline constexpr std::uint8_t ACTIVITY_RECENT_PAIR = 21;

// None when the actor runs no package with a record.
std::optional<std::uint8_t> current_ai_activity(Game& game, FormId actor);


// Whether the actor offers its services now: its package says so and it is
// neither the player, dead, fighting nor in a conversation.
bool actor_package_flag(Game& game, FormId actor);

// Makes the package the actor's script package, as AddScriptPackage does;
// a package given from elsewhere (a travel order) takes the same steps.
void give_script_package(Game& game, FormId actor, FormId package);

FunctionFamily package_functions();

}  // namespace ziz::game
