#pragma once
// The game's active sets: a reference a script moved runs its script there,
// and an actor moved there gets an actor entry.

#include <optional>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// Puts a reference that was moved into a cell at a position into the
// scripted references (when it has a script), the moved actors, and, for an
// actor base, the actor entries.
void activate_actor(Game& game, FormId reference, std::optional<FormId> cell, const Vec3& position);

}  // namespace ziz::game
