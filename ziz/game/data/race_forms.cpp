/*
 * Finds a race's older or younger race, in the script edits first and in the game data's links
 * second; the edits live in the game's module store.
 */
#include "ziz/game/data/race_forms.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

RaceFormEdits& race_form_edits(Game& game) { return game.modules.get<RaceFormEdits>(); }

const RaceFormEdits& race_form_edits(const Game& game) { return game.modules.get_or_empty<RaceFormEdits>(); }

std::optional<FormId> age_race_of(const Game& game, FormId race, bool younger) {
  // A clone's own edit first, then its source's, as for every record.
  const FormId r = clone_source(game, race);
  const auto& edits = race_form_edits(game).race_form_overrides;
  // For the younger race of clone 0x30 with source 0x20, the order is {0x30, 0, 1}, {0x20, 0, 1},
  // then the authored link of 0x20.
  for (const FormId key : {race, r})
    if (auto it = edits.find({key, 0, younger ? 1 : 0}); it != edits.end()) return it->second;
  const auto& links = younger ? game.data.younger_races : game.data.older_races;
  if (auto it = links.find(r); it != links.end()) return it->second;
  return std::nullopt;
}

}  // namespace ziz::game
