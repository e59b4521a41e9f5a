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

script::CommandResult anim_blend_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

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

inline constexpr CommandNames ANIM_BLEND_COMMAND_NAMES{
    "\x0b" "blendtoanim" "\x13" "blendtoanimfrompose" "\x0e" "crossfadeanims" "\x0d" "setanimweight"
    "\x0c" "getanimattrs" "\x16" "getanimationattributes" "\x0d" "getanimbytype"
    "\x1c" "getplayinganimbysequencetype" "\x11" "getglobalanimtime" "\x11" "setglobalanimtime"
    "\x12" "getanimcurrenttime" "\x12" "setanimcurrenttime" "\x0e" "addanimtextkey" "\x0f" "setanimtextkeys"
    "\x0f" "setanimadditive" "\x0b" "allowattack" "\x0f" "forcefireweapon" "\x14" "copyanimationstoform"};
static_assert(ANIM_BLEND_COMMAND_NAMES.well_formed() && ANIM_BLEND_COMMAND_NAMES.size() == 18);

}  // namespace ziz::game
