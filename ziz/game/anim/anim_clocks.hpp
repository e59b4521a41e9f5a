#pragma once
// The sequence clocks of actors' animations and the lookups the animation
// commands share: each actor's clock starts at its first reading and may be
// set to a time that runs on from then; sequences keep time offsets,
// frequencies and registered path lists.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/anim/anim_state.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The actor's animation clock in a view (1: the player's first-person
// clock). The first reading starts the actor's clock, and the player's
// first-person mark.
double reference_anim_clock(Game& game, FormId actor, std::uint8_t view);
// The actor's current animation time, by which running sequences re-base.
double anim_time_offset(Game& game, FormId actor);

// The sequence's time counts from 0 from now on.
void anim_sequence_stop(Game& game, FormId actor, std::string_view path);

// The finite frequency registered for the actor and the name, else for
// "*"; none else.
std::optional<float> anim_sequence_frequency(const Game& game, FormId actor, std::string_view name);
// The same as a playback speed: a negative frequency gives 0.
std::optional<float> anim_path_speed(const Game& game, FormId actor, std::string_view path);
// Brings the actor's running sequence clocks up to now at their current
// frequencies, so that a new frequency applies from here on.
void anim_sequence_rebase(Game& game, FormId actor);


// The element values of the array an argument names, in key order; none
// when the argument is missing, no array, or names none.
std::optional<std::vector<script::ScriptValue>> array_arg_values(std::span<const script::ScriptValue> args,
                                                                  std::size_t index,
                                                                  const script::ArrayStore& arrays);

// The receiver's own text keys, else those for all references, else the
// file's, else none.
std::vector<TextKey> anim_text_keys_in_force(const Game& game, bool has_receiver, FormId reference,
                                             std::string_view path);

}  // namespace ziz::game
