#pragma once
// The voice types and age races scripts set on races (SetRaceVoice,
// SetRaceAgeRace). A write replaces the value under the same key. Not saved.

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace ziz::game {

using FormId = std::uint32_t;

struct RaceFormEdits {
  // (race, is-voice, female or younger) -> voice type or age race.
  std::map<std::tuple<FormId, std::uint8_t, std::uint8_t>, FormId> race_form_overrides;
  friend bool operator==(const RaceFormEdits&, const RaceFormEdits&) = default;
};

struct Game;
// The edits in a game, made on first use; a game where no command touched
// them reads as empty.
RaceFormEdits& race_form_edits(Game& game);
const RaceFormEdits& race_form_edits(const Game& game);

// The race's older race (younger when `younger`), after the clone rule: the
// one a script set, else the game data's link; none when neither has one.
std::optional<FormId> age_race_of(const Game& game, FormId race, bool younger);

}  // namespace ziz::game
