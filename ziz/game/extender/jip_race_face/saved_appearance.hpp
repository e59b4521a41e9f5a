#pragma once
// How an actor looked before its first face copy, so the copy can be undone.

#include <cstdint>
#include <map>
#include <optional>

namespace ziz::game {

using FormId = std::uint32_t;

struct SavedAppearance {
  std::optional<FormId> race;
  bool female = false;
  std::uint64_t face_matches = 0;  // length of the actor's face-match list then
  friend bool operator==(const SavedAppearance&, const SavedAppearance&) = default;
};

// Not saved: a loaded game finds nothing to undo.
struct RaceFaceState {
  std::map<FormId, SavedAppearance> saved_appearances;
};

struct Game;
// The module's state in a game, made on first use.
RaceFaceState& race_face_state(Game& game);

}  // namespace ziz::game
