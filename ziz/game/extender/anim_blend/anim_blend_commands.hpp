#pragma once
// Table entry 61: the animation plugins' blend, weight, clock, text-key,
// additive, attack, fire, copy and attribute commands. It keeps nothing of
// its own: everything lands in the game's animation tables, and animations
// start through entry 74's "activateanim".

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult anim_blend_commands(Game& game, const DispatchCall& call);

// The weight of a sequence, clamped to 0..1, also on its active record.
void set_anim_weight(Game& game, FormId actor, std::uint8_t view, std::string_view path, double weight);
// Makes the animation's current time the given one from now on.
void set_anim_time(Game& game, FormId actor, std::uint8_t view, std::string_view path, double time);
// Gives the follower the lead's phase; false when the lead is not playing.
bool sync_anim_phase(Game& game, FormId actor, std::uint8_t view, std::string_view lead, std::string_view follower);

bool is_anim_playing_in_view(const Game& game, FormId actor, std::uint8_t view, std::string_view path);
bool is_anim_playing(const Game& game, FormId actor, std::string_view path);

// -1 unknown, 0 an idle group, 1 another group: the actor's current
// sequence only.
int actor_sequence_type(const Game& game, bool enabled, FormId actor, std::string_view path);
// A new string map of what is known of the sequence.
script::ScriptValue anim_sequence_attributes(Game& game, bool has_receiver, FormId actor, std::string_view path);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> anim_blend_command_list();
extern const CommandNames ANIM_BLEND_COMMAND_NAMES;

}  // namespace ziz::game
