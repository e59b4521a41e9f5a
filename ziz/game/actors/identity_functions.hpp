#pragma once
// What an actor is, as scripts ask it: sex, race, class, voice, creature and
// record type, the animation type of its weapon; and the few changes of it
// (SexChange, AgeRace, SetActorFullName).

#include <array>
#include <cstdint>
#include <optional>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The record type number of a signature as GetIsObjectType counts it; none
// for a signature the game does not number.
std::optional<std::uint16_t> form_type_number(const std::array<std::uint8_t, 4>& signature);

// Whether the actor's race is a child race, as IsChild answers.
bool actor_is_child(const Game& game, FormId actor);

FunctionFamily identity_functions();

}  // namespace ziz::game
