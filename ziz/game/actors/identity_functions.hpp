#pragma once
// What an actor is, as scripts ask it: sex, race, class, voice, creature and
// record type, the animation type of its weapon; and the few changes of it
// (SexChange, AgeRace, SetActorFullName).

#include <array>
#include <cstdint>
#include <optional>

#include "ziz/game/data/identity.hpp"
#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;


FunctionFamily identity_functions();

}  // namespace ziz::game
